#!/usr/bin/env bash
# Builds the libraries shared (-DBUILD_SHARED_LIBS=ON, nothing else) into a
# scratch directory with the current build's settings, installs them into a
# scratch prefix and checks what a shared library promises: the sonames
# (libtubefx-core.so.MAJOR.MINOR while the major is 0), the exported names
# (test_names.sh: each library's nm -D is its header's functions, nothing
# else), the layer's own copy of the core's code (it takes no name from the
# core's library), the pkg-config files, C programs linked with pkg-config
# alone that run, and the README's program and commands for a shared install
# (readme_game.sh).
#
#   test_shared.sh <source dir> <version> <cc> <c++> <cmake> <nm> <build type> <allegro> <simd> <checked>
set -euo pipefail
source=$1 version=$2 cc=$3 cxx=$4 cmake=$5 nm=$6 build_type=$7 allegro=$8 simd=$9 checked=${10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
   echo "test_shared: $*" >&2
   exit 1
}
on() { [[ "$1" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]]; }

"$cmake" -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_C_COMPILER="$cc" \
   -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_SHARED_LIBS=ON -DTUBEFX_TESTS=OFF -DTUBEFX_DEMO=OFF -DTUBEFX_INSTALL=ON \
   -DTUBEFX_ALLEGRO="$allegro" -DTUBEFX_SIMD="$simd" -DTUBEFX_CHECKED="$checked" >"$work/log" 2>&1 &&
   "$cmake" --build "$work/build" -j 2 >>"$work/log" 2>&1 &&
   "$cmake" --install "$work/build" --prefix "$prefix" >>"$work/log" 2>&1 || {
   cat "$work/log" >&2
   fail "the shared build does not configure, build or install (see above)"
}

soversion=${version%.*}
libs=(tubefx-core)
on "$allegro" && libs+=(tubefx)
files=()
for l in "${libs[@]}"; do
   real=$prefix/lib/lib$l.so.$version
   [ -f "$real" ] && [ ! -L "$real" ] || fail "lib/lib$l.so.$version is not installed"
   [ "$(readlink "$prefix/lib/lib$l.so.$soversion")" = "lib$l.so.$version" ] ||
      fail "lib/lib$l.so.$soversion is not a link to lib$l.so.$version"
   [ "$(readlink "$prefix/lib/lib$l.so")" = "lib$l.so.$soversion" ] || fail "lib/lib$l.so is not a link to lib$l.so.$soversion"
   soname=$(readelf -d "$real" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
   [ "$soname" = "lib$l.so.$soversion" ] || fail "lib$l.so.$version has the soname '$soname', want lib$l.so.$soversion"
   [ ! -e "$prefix/lib/lib$l.a" ] || fail "a shared build installs lib$l.a"
   files+=("$real")
done
if on "$allegro"; then
   # The core's internal routines the layer calls are not exported: it is
   # built of their objects, and takes nothing from libtubefx-core.
   from_core=$("$nm" -D --undefined-only "$prefix/lib/libtubefx.so.$version" | grep -E ' (tubefx_|_ZN6tubefx)' || true)
   [ -z "$from_core" ] || fail "libtubefx.so takes names from the core's library: $from_core"
fi

bash "$source/tests/install/test_names.sh" "$nm" "$prefix/include/tubefx" "${files[@]}" || fail "stray or missing names (above)"

# A shared library brings the C++ runtime itself.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
pc_libs=$(pkg-config --libs tubefx-core)
[[ " $pc_libs " == *" -ltubefx-core "* && "$pc_libs" != *-lstdc++* ]] ||
   fail "pkg-config --libs tubefx-core of a shared build says '$pc_libs'"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -DWANT_VERSION="\"$version\"" "$source/tests/install/subproject/use_core.c" \
   -o "$work/use_core" $(pkg-config --cflags --libs tubefx-core) -Wl,-rpath,"$prefix/lib" ||
   fail "use_core.c does not build with pkg-config tubefx-core against the shared library"
readelf -d "$work/use_core" | grep -q "(NEEDED).*\[libtubefx-core.so.$soversion\]" ||
   fail "use_core does not need libtubefx-core.so.$soversion"
out=$("$work/use_core") || fail "use_core fails against the shared library: $out"
[ "$out" = ok ] || fail "use_core against the shared library says: $out"

bash "$source/tests/install/readme_game.sh" "$source" "$prefix" "$cc" shared "$soversion" ||
   fail "the README's program does not build or run against the shared install as the README says (above)"

if on "$allegro"; then
   unset PKG_CONFIG_LIBDIR
   export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
   # shellcheck disable=SC2046
   "$cc" -std=c99 -Wall -Wextra -Werror -DWANT_VERSION="\"$version\"" "$source/tests/install/subproject/use.c" \
      -o "$work/use" $(pkg-config --cflags --libs tubefx) -Wl,-rpath,"$prefix/lib" ||
      fail "use.c does not build with pkg-config tubefx against the shared libraries"
   out=$("$work/use") || fail "use fails against the shared libraries: $out"
   [ "$out" = ok ] || fail "use against the shared libraries says: $out"
fi

echo "shared: ${libs[*]} $version build, install, export only tubefx's names and run from C"
