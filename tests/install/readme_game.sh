#!/usr/bin/env bash
# A new user's program of the core, built and run against an installed
# prefix exactly as the README says: its C program of the core alone (the
# ```c block after "on pixels of its own:") as game.c, then each of its
# commands that build game.c with pkg-config tubefx-core and each that runs
# ./game with LD_LIBRARY_PATH, word for word, in a scratch directory.
#   - Every command builds, and every ./game it makes runs and exits 0:
#     directly, or with the README's LD_LIBRARY_PATH command;
#   - against a shared install, the README's plain command's ./game stops at
#     its start, naming libtubefx-core.so.MAJOR.MINOR, as the README says
#     (the prefix is not one the dynamic linker searches), and the rpath
#     command's runs as it is.
#
#   readme_game.sh <source dir> <prefix> <cc> <static|shared> <soversion> [<flag for cc>...]
# "cc" in the commands is <cc> with the flags given (a sanitized build's).
set -euo pipefail
source=$1 prefix=$2 compiler=$3 kind=$4 soversion=$5
shift 5
extra=("$@")

fail() {
   echo "readme_game ($kind): $*" >&2
   exit 1
}
readme=$source/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk '/on pixels of its own:$/ { after = 1; next }
     after && /^```c$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" >"$work/game.c"
grep -q 'tubefx/core.h' "$work/game.c" || fail "README.md has no C program of the core after 'on pixels of its own:'"
mapfile -t builds < <(grep -E '^cc .*game\.c .*pkg-config --cflags --libs tubefx-core' "$readme")
mapfile -t runs < <(grep -E '^LD_LIBRARY_PATH=.*tubefx-core.* \./game$' "$readme")
[ ${#builds[@]} -ge 2 ] || fail "README.md gives ${#builds[@]} command(s) that build game.c with tubefx-core, want the plain one and the one with an rpath"
[ ${#runs[@]} -ge 1 ] || fail "README.md gives no command that runs ./game with LD_LIBRARY_PATH"

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
# The README's "cc" (a function named cc: the compiler's own path, found first).
compiler=$(command -v "$compiler") || fail "no compiler $3"
cc() { command "$compiler" "${extra[@]}" "$@"; }

cd "$work"
plain=0
for command in "${builds[@]}"; do
   rm -f game
   eval "$command" >build.log 2>&1 || { cat build.log >&2; fail "the README's command does not build: $command"; }
   [ -x game ] || fail "the README's command makes no ./game: $command"
   if [[ "$command" == *-rpath* ]]; then
      ./game >run.log 2>&1 || { cat run.log >&2; fail "./game of the README's '$command' does not run"; }
      continue
   fi
   plain=1
   if [ "$kind" = shared ]; then
      if ./game >run.log 2>&1; then
         fail "./game of '$command' runs against a shared install in $prefix without an rpath; the README says it stops"
      fi
      grep -q "libtubefx-core.so.$soversion: cannot open shared object file" run.log || {
         cat run.log >&2
         fail "./game of '$command' without an rpath does not stop for want of libtubefx-core.so.$soversion"
      }
   else
      ./game >run.log 2>&1 || { cat run.log >&2; fail "./game of the README's '$command' does not run"; }
   fi
   for run in "${runs[@]}"; do
      eval "$run" >run.log 2>&1 || { cat run.log >&2; fail "the README's '$run' does not run ./game of '$command'"; }
   done
done
[ $plain = 1 ] || fail "README.md gives no command without an rpath"
echo "readme_game: the README's program and its ${#builds[@]} build and ${#runs[@]} run commands work against a $kind install"
