#!/usr/bin/env bash
# Installs tubefx's Debian packages (scripts/package.sh makes them) in a
# fresh Debian 12 root and uses them there as a user would; never on this
# machine itself:
#   - the root is debootstrap --variant=minbase bookworm from the Debian
#     mirror this machine's apt uses, made once into <work dir>/base and
#     copied afresh for each run; apt's downloads are kept in
#     <work dir>/apt-archives;
#   - apt-get install ./<the .deb files> brings in their dependencies alone
#     (no recommended packages); each package holds the files it should and
#     nothing else, its copyright file and a changelog of its version;
#   - the runtime packages (libtubefx-core0.1, libtubefx0.1: the sonames'
#     names) have shlibs files, the dynamic linker's cache has their
#     libraries (their ldconfig trigger ran), each -dev package depends on
#     its runtime package of the same version, and the installed reference
#     (the page tubefx(3) names) has every file it links to;
#   - with nothing else installed, every library tube_demo needs is there and
#     `tube_demo --version` answers;
#   - the demo run from / in a window of a private Xvfb for a second and
#     ended with a key on its stdin exits with status 0, having loaded the
#     installed texture (with the texture moved away it exits with status 1
#     and names the place it looked in);
#   - C programs built with `pkg-config tubefx-core`, with `pkg-config
#     tubefx` and with CMake's find_package(tubefx COMPONENTS effects) build
#     against the shared libraries, and with the -dev packages' static
#     archives, and give the right results (tests/install/subproject/use_core.c and
#     use.c);
#   - `man tube_demo` and `man 3 tubefx` find their pages; the desktop
#     entry's program and icon are installed;
#   - apt-get purge leaves none of the packages' files behind.
#
#   test_packages.sh <dir with the five .deb files> <work dir, in a build directory>
#
# Needs root (debootstrap, mount, chroot): skipped (status 77) without it.
# The root's /proc and /dev are mounted in a mount namespace of the test's
# own, and unmounted on every way out.  Ends with "N passed, M failed".

# dpkg-query's formats are its own, not the shell's:
# shellcheck disable=SC2016
set -euo pipefail

skip() {
   echo "test_packages: skipped: $*"
   exit 77
}
fatal() {
   echo "test_packages: $*" >&2
   exit 1
}

[ $# -eq 2 ] || fatal "usage: test_packages.sh <dir with the .deb files> <work dir>"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${TUBEFX_TEST_PACKAGES_NS:-}" ]; then
   [ "$(id -u)" -eq 0 ] || skip "needs root, for debootstrap, mount and chroot"
   command -v debootstrap >/dev/null || skip "no debootstrap (scripts/package.sh installs it)"
   chroot / true 2>/dev/null || skip "chroot is not allowed here"
   unshare --mount --propagation private true 2>/dev/null || skip "cannot make a mount namespace (unshare --mount)"
   # Mounts made in a namespace of our own go away with it, whatever happens.
   TUBEFX_TEST_PACKAGES_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

started=$SECONDS
debs_dir=$(cd "$1" && pwd)
work=$(realpath -m "$2")
# Within the source tree, the root is kept in a build directory only.
case "$work/" in
"$source_dir"/build-*/*) ;;
"$source_dir"/*) fatal "the work dir $work is in the source tree but not in a build-* directory" ;;
esac
mkdir -p "$work"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

# find_deb <package>: its one .deb file.
find_deb() {
   mapfile -t found < <(find "$debs_dir" -maxdepth 1 -name "${1}_*.deb")
   [ ${#found[@]} -eq 1 ] || fatal "want one ${1}_*.deb in $debs_dir, found ${#found[@]}"
   echo "${found[0]}"
}
version=$(dpkg-deb -f "$(find_deb tube-demo)" Version)
upstream=${version%-*}
# The runtime packages are named from the sonames, libtubefx-core.so.MAJOR.MINOR.
soversion=${upstream%.*}
core_runtime=libtubefx-core$soversion layer_runtime=libtubefx$soversion
packages=("$core_runtime" libtubefx-core-dev "$layer_runtime" libtubefx-dev tube-demo)
debs=()
for p in "${packages[@]}"; do
   debs+=("$(find_deb "$p")")
done

passed=0 failed=0
pass() {
   passed=$((passed + 1))
   echo "ok: $*"
}
bad() {
   failed=$((failed + 1))
   echo "FAIL: $*" >&2
}

# ---- the mirror ----------------------------------------------------------------

# The first URI this machine's apt takes a suite from (one-line and deb822
# sources alike).
apt_source() {
   local suite=$1 f
   {
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
         [ -r "$f" ] || continue
         sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk -v s="$suite" '$1 == "deb" && $3 == s { print $2 }'
      done
      for f in /etc/apt/sources.list.d/*.sources; do
         [ -r "$f" ] || continue
         awk -v s="$suite" 'BEGIN { RS = "" }
            { uri = ""; ok = 0; n = split($0, L, "\n")
              for (i = 1; i <= n; i++) {
                 if (L[i] ~ /^#/) continue
                 if (L[i] ~ /^URIs:/) { split(L[i], a, " "); uri = a[2] }
                 if (L[i] ~ /^Suites:/) { m = split(L[i], b, " "); for (j = 2; j <= m; j++) if (b[j] == s) ok = 1 }
                 if (L[i] ~ /^Enabled: *no/) ok = -1
              }
              if (ok == 1 && uri != "") print uri }' "$f"
      done
   } | head -n 1
}
mirror=$(apt_source bookworm || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
security=$(apt_source bookworm-security || true)

# ---- mounts and the way out -------------------------------------------------------

base=$work/base root=$work/root
mounts=()
mount_in_root() {
   mount "$@"
   mounts+=("${*: -1}")
}
# Unmounts whatever is mounted at or under a directory, deepest first.
unmount_under() {
   local dir=$1 m
   while read -r m; do
      umount "$m" 2>/dev/null || umount -l "$m" || true
   done < <(awk -v d="$dir" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r)
}
# Ends the processes that run in the root (ours: nothing else runs there).
end_root_processes() {
   local p
   for p in /proc/[0-9]*; do
      if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then
         kill -9 "${p#/proc/}" 2>/dev/null || true
      fi
   done
}
cleanup() {
   local i
   [ -d "$root" ] && end_root_processes
   for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
      umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
   done
   mounts=()
   unmount_under "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A directory under the work dir, removed without crossing into a mount.
remove_tree() {
   unmount_under "$1"
   if awk -v d="$1" '$5 == d || index($5, d "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
      fatal "$1 still has mounts; not removing it"
   fi
   rm -rf --one-file-system "$1"
}

# ---- the root -----------------------------------------------------------------------

key="bookworm minbase $mirror ${security:-no-security}"
if [ ! -d "$base" ] || [ "$(cat "$work/base.key" 2>/dev/null)" != "$key" ]; then
   remove_tree "$base"
   remove_tree "$base.new"
   echo "== debootstrap --variant=minbase bookworm from $mirror (cached in $base)"
   t=$SECONDS
   timeout 900 debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$work/debootstrap.log" 2>&1 || {
      tail -n 20 "$work/debootstrap.log" >&2
      fatal "debootstrap failed (log: $work/debootstrap.log)"
   }
   {
      echo "deb $mirror bookworm main"
      echo "deb $mirror bookworm-updates main"
      [ -z "$security" ] || echo "deb $security bookworm-security main"
   } >"$base.new/etc/apt/sources.list"
   # Nothing installed starts a service.
   printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
   chmod 755 "$base.new/usr/sbin/policy-rc.d"
   mv "$base.new" "$base"
   echo "$key" >"$work/base.key"
   echo "   made in $((SECONDS - t)) s"
fi

remove_tree "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$work/apt-archives/partial"
mount_in_root -t proc proc "$root/proc"
mount_in_root --bind /dev "$root/dev"
mount_in_root -t tmpfs -o mode=1777,size=256m shm "$root/dev/shm"
mount_in_root --bind "$work/apt-archives" "$root/var/cache/apt/archives"

in_root() {
   chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
   timeout 900 chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive apt-get -o Dpkg::Use-Pty=0 -o APT::Keep-Downloaded-Packages=true "$@"
}

echo "== apt-get update in the root"
apt_in_root update -qq >"$work/apt-update.log" 2>&1 || {
   cat "$work/apt-update.log" >&2
   fatal "apt-get update failed in the root"
}

# ---- install ----------------------------------------------------------------------

mkdir -p "$root/tmp/debs"
local_debs=()
for deb in "${debs[@]}"; do
   cp "$deb" "$root/tmp/debs/"
   local_debs+=("./$(basename "$deb")")
done
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/before-install.txt"
echo "== apt-get install ${local_debs[*]}"
in_root sh -c 'cd /tmp/debs && apt-get -o Dpkg::Use-Pty=0 install -y -qq --no-install-recommends "$@"' sh \
   "${local_debs[@]}" >"$work/apt-install.log" 2>&1 || {
   tail -n 30 "$work/apt-install.log" >&2
   fatal "apt-get install of the packages failed in a fresh root (log: $work/apt-install.log)"
}
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/after-install.txt"
echo "   $(comm -13 "$work/before-install.txt" "$work/after-install.txt" | wc -l) packages installed"
for p in "${packages[@]}"; do
   got=$(in_root dpkg-query -W -f='${Status} ${Version}' "$p" 2>/dev/null || true)
   if [ "$got" = "install ok installed $version" ]; then
      pass "$p $version installed"
   else
      bad "$p: dpkg says '$got', want 'install ok installed $version'"
   fi
done

# What each package holds, its directories aside.
for p in "${packages[@]}"; do
   in_root dpkg-query -L "$p" >"$work/$p.list"
   while read -r f; do
      [ -d "$root$f" ] && [ ! -L "$root$f" ] || echo "$f"
   done <"$work/$p.list" >"$work/$p.files"
done

# check_contents <package> <patterns that must each match a file>... [-- <patterns that may>...]:
# every file of the package matches one of them.
check_contents() {
   local p=$1 f pat ok=1 matched
   shift
   local must=() may=() in_may=0
   for pat in "$@"; do
      if [ "$pat" = -- ]; then
         in_may=1
      elif [ $in_may = 1 ]; then
         may+=("$pat")
      else
         must+=("$pat")
      fi
   done
   for pat in "${must[@]}"; do
      matched=0
      while read -r f; do
         # shellcheck disable=SC2053
         [[ "$f" == $pat ]] && matched=1 && break
      done <"$work/$p.files"
      [ $matched = 1 ] || {
         bad "$p has no $pat"
         ok=0
      }
   done
   while read -r f; do
      matched=0
      for pat in "${must[@]}" "${may[@]}"; do
         # shellcheck disable=SC2053
         [[ "$f" == $pat ]] && matched=1 && break
      done
      [ $matched = 1 ] || {
         bad "$p holds $f, which belongs to no part of it"
         ok=0
      }
   done <"$work/$p.files"
   [ $ok = 0 ] || pass "$p holds what it should: $(wc -l <"$work/$p.files") files"
}
lib=/usr/lib/$multiarch
doc() { echo "/usr/share/doc/$1/copyright /usr/share/doc/$1/changelog.Debian.gz"; }
# The examples' source a -dev package holds: examples <package> <file>...
examples() {
   local p=$1 f
   shift
   for f in "$@"; do echo "/usr/share/doc/$p/examples/$f"; done
}
reference=/usr/share/doc/libtubefx-core-dev/effects.md
# shellcheck disable=SC2046
check_contents "$core_runtime" "$lib/libtubefx-core.so.$soversion" "$lib/libtubefx-core.so.$upstream" \
   $(doc "$core_runtime")
# shellcheck disable=SC2046
check_contents libtubefx-core-dev "$lib"/libtubefx-core.so "$lib"/libtubefx-core.a /usr/include/tubefx/core.h \
   /usr/include/tubefx/version.h "$lib"/pkgconfig/tubefx-core.pc "$lib"/cmake/tubefx/tubefxConfig.cmake \
   "$lib"/cmake/tubefx/tubefxConfigVersion.cmake "$lib"/cmake/tubefx/tubefx-core-targets.cmake \
   "$lib/cmake/tubefx/tubefx-core-targets-*.cmake" /usr/share/man/man3/tubefx.3.gz "$reference" \
   "/usr/share/doc/libtubefx-core-dev/gallery/*.png" $(doc libtubefx-core-dev) \
   $(examples libtubefx-core-dev sdl2/main.c sdl2/CMakeLists.txt allegro5/main.c bands/main.c common/scene.c) -- "/usr/share/man/man3/*.3.gz" \
   "/usr/share/doc/libtubefx-core-dev/*.md" "/usr/share/doc/libtubefx-core-dev/*.png" \
   "/usr/share/doc/libtubefx-core-dev/examples/*"
# shellcheck disable=SC2046
check_contents "$layer_runtime" "$lib/libtubefx.so.$soversion" "$lib/libtubefx.so.$upstream" $(doc "$layer_runtime")
# shellcheck disable=SC2046
check_contents libtubefx-dev "$lib"/libtubefx.so "$lib"/libtubefx.a /usr/include/tubefx/effects.h \
   "$lib"/pkgconfig/tubefx.pc "$lib"/cmake/tubefx/tubefx-effects-targets.cmake \
   "$lib/cmake/tubefx/tubefx-effects-targets-*.cmake" $(doc libtubefx-dev) \
   $(examples libtubefx-dev CMakeLists.txt tubefx_example.c) -- "/usr/share/man/man3/*.3.gz"

# ---- the shared libraries' packages ------------------------------------------------------

for l in libtubefx-core libtubefx; do
   runtime=$l$soversion
   shlibs=$(in_root dpkg-query --control-show "$runtime" shlibs 2>/dev/null || true)
   if [ "$shlibs" = "$l $soversion $runtime (>= $version)" ]; then
      pass "$runtime's shlibs file says '$shlibs'"
   else
      bad "$runtime's shlibs file says '$shlibs', want '$l $soversion $runtime (>= $version)'"
   fi
   if in_root ldconfig -p | grep -q "^[[:space:]]*$l\.so\.$soversion "; then
      pass "the dynamic linker's cache has $l.so.$soversion (the ldconfig trigger ran)"
   else
      bad "the dynamic linker's cache has no $l.so.$soversion after the install"
   fi
   dev=$l-dev
   depends=$(in_root dpkg-query -W -f='${Depends}' "$dev")
   if [[ ", $depends, " == *", $runtime (= $version), "* ]]; then
      pass "$dev depends on $runtime (= $version)"
   else
      bad "$dev depends on '$depends', not on $runtime (= $version)"
   fi
done
# The reference tubefx(3) names, with every file its links lead to.
if zcat "$root/usr/share/man/man3/tubefx.3.gz" | sed 's/\\-/-/g' | grep -qF "$reference"; then
   pass "tubefx(3) names the installed reference, $reference"
else
   bad "tubefx(3) does not name $reference"
fi
dead=()
for d in "$root$reference" "$root/usr/share/doc/libtubefx-core-dev/performance.md"; do
   while read -r target; do
      [ -e "$(dirname "$d")/$target" ] || dead+=("$(basename "$d"): $target")
   done < <(grep -oE '\]\([^)#:]+' "$d" | sed 's/^](//' | sort -u)
done
if [ ${#dead[@]} -eq 0 ] && [ -f "$root$reference" ]; then
   pass "every link of the installed reference leads to an installed file"
else
   bad "links of the installed reference lead nowhere: ${dead[*]}"
fi
# shellcheck disable=SC2046
check_contents tube-demo /usr/bin/tube_demo /usr/share/tubefx/XMetal.pcx /usr/share/man/man6/tube_demo.6.gz \
   /usr/share/applications/tube_demo.desktop "/usr/share/icons/hicolor/*/apps/tube_demo.png" $(doc tube-demo) -- \
   "/usr/share/icons/hicolor/*/apps/tube_demo.*" "/usr/share/pixmaps/tube_demo.*" "/usr/share/metainfo/*.xml"

for p in "${packages[@]}"; do
   d=$root/usr/share/doc/$p
   first=$(zcat "$d/changelog.Debian.gz" 2>/dev/null | head -n 1 || true)
   if [[ "$first" == "tubefx ($version) "* ]]; then
      pass "$p's changelog starts at $version"
   else
      bad "$p's changelog.Debian.gz starts with '$first', want 'tubefx ($version) ...'"
   fi
   if grep -q '^License: Zlib$' "$d/copyright" 2>/dev/null &&
      grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$d/copyright"; then
      pass "$p's copyright file is machine-readable, License: Zlib"
   else
      bad "$p's copyright file is not in the machine-readable format with License: Zlib"
   fi
done

# ---- the demo with nothing else installed ----------------------------------------------

missing=$(in_root ldd /usr/bin/tube_demo 2>&1 | grep -i 'not found' || true)
if [ -z "$missing" ]; then
   pass "every library tube_demo needs is installed with it"
else
   bad "tube-demo's dependencies leave libraries of tube_demo out: $missing"
fi
if got=$(in_root tube_demo --version 2>&1) && [ "$got" = "tube_demo $upstream" ]; then
   pass "tube_demo --version says '$got'"
else
   bad "tube_demo --version says '$got', want 'tube_demo $upstream'"
fi

# ---- what the rest of the test needs ------------------------------------------------

echo "== apt-get install xvfb gcc libc6-dev pkg-config man-db cmake make (for the checks)"
apt_in_root install -y -qq --no-install-recommends xvfb gcc libc6-dev pkg-config man-db cmake make >"$work/apt-tools.log" 2>&1 ||
   {
      tail -n 30 "$work/apt-tools.log" >&2
      fatal "apt-get install of the test's tools failed in the root (log: $work/apt-tools.log)"
   }

# ---- the demo under Xvfb ----------------------------------------------------------------

cp "$source_dir/scripts/xvfb.sh" "$root/tmp/xvfb.sh"
cat >"$root/tmp/run_demo.sh" <<'EOF'
# Runs tube_demo --window from / on a private Xvfb, a key on its stdin after
# a second; prints its status and how long it ran, its output in /tmp/demo.*.
. /tmp/xvfb.sh
trap xvfb_stop EXIT
xvfb_start 640x480x16 || exit 90
cd /
start=$(date +%s%N)
(sleep 1; printf k) | timeout 60 tube_demo --window >/tmp/demo.out 2>/tmp/demo.err
status=$?
end=$(date +%s%N)
echo "$status $(( (end - start) / 1000000 ))"
EOF
run_demo() {
   local out
   out=$(in_root bash /tmp/run_demo.sh) || true
   demo_status=${out%% *} demo_ms=${out##* }
   demo_err=$(cat "$root/tmp/demo.err" 2>/dev/null || true)
}
run_demo
if [ "$demo_status" = 90 ]; then
   bad "Xvfb did not start in the root"
elif [ "$demo_status" = 0 ] && [ -z "$demo_err" ] && [ "$demo_ms" -ge 900 ]; then
   pass "tube_demo --window ran from / for ${demo_ms} ms on Xvfb and ended with status 0 at the key"
else
   bad "tube_demo --window from / ended with status $demo_status after ${demo_ms} ms (want 0, after the key at 1 s)${demo_err:+: $demo_err}"
fi
# The same without the installed texture: it was that file the demo loaded.
texture=/usr/share/tubefx/XMetal.pcx
if [ -f "$root$texture" ]; then
   mv "$root$texture" "$root/tmp/XMetal.pcx.away"
   run_demo
   mv "$root/tmp/XMetal.pcx.away" "$root$texture"
   if [ "$demo_status" = 1 ] && [[ "$demo_err" == *"share/tubefx/XMetal.pcx"* ]]; then
      pass "without $texture the demo exits with status 1 and names where it looked"
   else
      bad "without $texture the demo ended with status $demo_status${demo_err:+: $demo_err} (want 1, naming $texture)"
   fi
fi

# ---- C programs of the libraries --------------------------------------------------------

mkdir -p "$root/tmp/use"
cp "$source_dir/tests/install/subproject/use_core.c" "$source_dir/tests/install/subproject/use.c" "$root/tmp/use/"
# build_and_run <what> <shell commands run in /tmp/use in the root, which build ./prog>
build_and_run() {
   local what=$1 script=$2 out
   if ! out=$(in_root sh -c "cd /tmp/use && rm -rf prog build && { $script; } 2>&1"); then
      bad "$what does not build: $out"
      return
   fi
   if out=$(in_root sh -c 'cd /tmp/use && ./prog' 2>&1) && [ "$out" = ok ]; then
      pass "$what builds and runs"
   else
      bad "$what builds but gives: $out"
   fi
}
cflags="-std=c99 -Wall -Wextra -pedantic -Werror -DWANT_VERSION='\"$upstream\"'"
# needs <what> <library>: ./prog of the last build needs it (want yes or no).
needs() {
   local what=$1 l=$2 want=$3 got=no
   readelf -d "$root/tmp/use/prog" 2>/dev/null | grep -q "(NEEDED).*\[$l\]" && got=yes
   if [ "$got" = "$want" ]; then
      pass "$what: the program's need of $l is '$got'"
   else
      bad "$what: the program's need of $l is '$got', want '$want'"
   fi
}
what="a C program of the core, with pkg-config tubefx-core (shared)"
build_and_run "$what" "cc $cflags use_core.c -o prog \$(pkg-config --cflags --libs tubefx-core)"
needs "$what" "libtubefx-core.so.$soversion" yes
what="a C program of the Allegro 4 layer, with pkg-config tubefx (shared)"
build_and_run "$what" "cc $cflags use.c -o prog \$(pkg-config --cflags --libs tubefx)"
needs "$what" "libtubefx.so.$soversion" yes
# The -dev packages' archives, for a static link; the C++ runtime as
# pkg-config --static says.
what="a C program of the core, with libtubefx-core.a"
build_and_run "$what" "cc $cflags use_core.c -o prog \$(pkg-config --cflags tubefx-core) $lib/libtubefx-core.a \
   \$(pkg-config --static --libs-only-l tubefx-core | sed 's/-ltubefx-core//')"
needs "$what" "libtubefx-core.so.$soversion" no
what="a C program of the Allegro 4 layer, with libtubefx.a and libtubefx-core.a"
build_and_run "$what" "cc $cflags use.c -o prog \$(pkg-config --cflags tubefx) $lib/libtubefx.a $lib/libtubefx-core.a \
   \$(pkg-config --libs allegro) -lstdc++ -lm"
needs "$what" "libtubefx.so.$soversion" no
cat >"$root/tmp/use/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(use_tubefx LANGUAGES C)
find_package(tubefx $upstream REQUIRED COMPONENTS effects)
add_executable(prog use.c)
target_compile_definitions(prog PRIVATE WANT_VERSION="$upstream")
target_link_libraries(prog PRIVATE tubefx::effects)
EOF
build_and_run "a C program of the layer, with CMake's find_package(tubefx COMPONENTS effects)" \
   "cmake -S . -B build >/dev/null && cmake --build build >/dev/null && cp build/prog prog"

# ---- the manual page and the desktop entry --------------------------------------------------

if page=$(in_root man -w tube_demo 2>&1) && [ "$page" = /usr/share/man/man6/tube_demo.6.gz ] &&
   text=$(in_root env MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man -P cat tube_demo 2>&1) && [[ "$text" == *tube_demo* ]]; then
   pass "man tube_demo finds $page"
else
   bad "man tube_demo finds no page in the root: ${page:-nothing}"
fi

if page=$(in_root man -w 3 tubefx 2>&1) && [ "$page" = /usr/share/man/man3/tubefx.3.gz ]; then
   pass "man 3 tubefx finds $page"
else
   bad "man 3 tubefx finds no page in the root: ${page:-nothing}"
fi

desktop=$root/usr/share/applications/tube_demo.desktop
if [ -f "$desktop" ]; then
   exec_line=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
   icon=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
   if in_root sh -c "command -v '$exec_line'" >/dev/null; then
      pass "the desktop entry runs $exec_line, which is installed"
   else
      bad "the desktop entry's Exec=$exec_line is not an installed program"
   fi
   if grep -qx "/usr/share/icons/hicolor/[0-9]*x[0-9]*/apps/$icon.png" "$work/tube-demo.files"; then
      pass "the desktop entry's Icon=$icon is installed"
   else
      bad "the desktop entry's Icon=$icon is not installed"
   fi
else
   bad "tube-demo installs no /usr/share/applications/tube_demo.desktop"
fi

# ---- purge ----------------------------------------------------------------------------

echo "== apt-get purge ${packages[*]}"
apt_in_root purge -y -qq "${packages[@]}" >"$work/apt-purge.log" 2>&1 || {
   tail -n 30 "$work/apt-purge.log" >&2
   fatal "apt-get purge of the packages failed"
}
left=()
for p in "${packages[@]}"; do
   st=$(in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
   [ -z "$st" ] || [[ "$st" == *not-installed ]] || left+=("$p is still known to dpkg as '$st'")
   while read -r f; do
      [ "$f" != /. ] || continue
      [ -e "$root$f" ] || [ -L "$root$f" ] || continue
      if [ -d "$root$f" ] && [ ! -L "$root$f" ]; then
         # A directory stays only while another package has it too.
         in_root dpkg-query -S "$f" >/dev/null 2>&1 ||
            left+=("$f (a directory of no other package, holding: $(find "$root$f" -mindepth 1 -maxdepth 1 -printf '%f ' | head -c 200))")
      else
         left+=("$f")
      fi
   done <"$work/$p.list"
done
if [ ${#left[@]} -eq 0 ]; then
   pass "apt-get purge leaves none of the packages' files"
else
   bad "apt-get purge leaves behind: ${left[*]}"
fi

echo "test_packages: took $((SECONDS - started)) s"
echo "test_packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
