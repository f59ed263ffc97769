#!/usr/bin/env bash
# The public headers as a user's strict build sees them: header_use.c,
# which includes <tubefx/core.h> (and, where the Allegro 4 layer is built,
# <allegro.h> and then <tubefx/effects.h>) and calls every inline body,
# compiled at -O2 with -Werror by GCC and clang, as C89, C99, C11 and C17 and
# as C++11, C++14, C++17 and C++20, with the inline bodies and without
# (TUBEFX_NO_INLINE_BLENDS):
#   gcc     -pedantic -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow
#           -Wcast-qual -Wundef -Wstrict-prototypes -Wmissing-prototypes
#   clang   -pedantic -Weverything
#   g++     -Wall -Wextra -Wpedantic -Wold-style-cast -Wconversion
#           -Wsign-conversion -Wuseless-cast -Wshadow -Wcast-qual -Wundef
#           -Wzero-as-null-pointer-constant
#   clang++ -Weverything minus the C++98 compatibility families
# Allegro's headers come in as system headers (-isystem, or where they lie
# in /usr/include), so that their own warnings, which are not ours, do not
# count; ours come in with -I, so that every warning of theirs does.  A
# control file with one implicit narrowing must fail under each set of
# flags, so that a set that stopped warning is seen.
#
#   test_headers.sh <public include dirs, ;-separated> <allegro: ON/OFF> [<Allegro include dir>...]
# (the headers' folder, src/effects/include, and the build's, which holds
# the generated <tubefx/version.h>)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
IFS=';' read -r -a include_dirs <<<"$1"
allegro=$2
shift 2
allegro_dirs=("$@")
include=
include_flags=()
for d in "${include_dirs[@]}"; do
   [ -n "$d" ] || continue
   include_flags+=(-I"$d")
   [ -f "$d/tubefx/core.h" ] && include=$d
done

fail() {
   echo "test_headers: $*" >&2
   failed=1
}
failed=0
[ -n "$include" ] || { echo "test_headers: no tubefx/core.h in ${include_dirs[*]}" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c_flags_gcc=(-pedantic -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Wcast-qual -Wundef
             -Wstrict-prototypes -Wmissing-prototypes)
c_flags_clang=(-pedantic -Weverything)
cxx_flags_gcc=(-Wall -Wextra -Wpedantic -Wold-style-cast -Wconversion -Wsign-conversion -Wuseless-cast -Wshadow
               -Wcast-qual -Wundef -Wzero-as-null-pointer-constant)
cxx_flags_clang=(-Weverything -Wno-c++98-compat -Wno-c++98-compat-pedantic)

system_dirs=()
for d in "${allegro_dirs[@]}"; do
   [ -n "$d" ] && system_dirs+=(-isystem "$d")
done

# A file the flags must refuse: the control.
printf 'int narrow(long v);\nint narrow(long v)\n{\n   return v;\n}\n' >"$work/control.c"

compiled=0
# compiler language flags-name standards...
check() {
   local cc=$1 lang=$2 family=$3
   shift 3
   if ! command -v "$cc" >/dev/null; then
      echo "test_headers: $cc is not installed; its checks are left out"
      return
   fi
   local -n flags="${lang}_flags_${family}"
   local x=c
   [ "$lang" = cxx ] && x=c++
   local std variant headers log
   for std in "$@"; do
      if "$cc" -x "$x" -std="$std" "${flags[@]}" -Werror -O2 -c "$work/control.c" -o "$work/control.o" \
         >/dev/null 2>&1; then
         fail "$cc -std=$std ${flags[*]} -Werror accepts an implicit narrowing: the flags do not warn"
      fi
      for headers in core effects; do
         [ "$headers" = effects ] && [ "$allegro" != ON ] && continue
         for variant in inline declarations; do
            local defs=()
            [ "$headers" = effects ] && defs+=(-DUSE_EFFECTS)
            [ "$variant" = declarations ] && defs+=(-DTUBEFX_NO_INLINE_BLENDS)
            log=$work/out.log
            if "$cc" -x "$x" -std="$std" "${flags[@]}" -Werror -O2 "${defs[@]}" "${include_flags[@]}" "${system_dirs[@]}" \
               -c "$here/header_use.c" -o "$work/use.o" >"$log" 2>&1; then
               compiled=$((compiled + 1))
            else
               fail "$cc -std=$std ${flags[*]} -Werror ${defs[*]}: <tubefx/$headers.h> does not compile cleanly:"
               head -n 30 "$log" >&2
            fi
         done
      done
   done
   # Our headers, not an installed copy, are the ones compiled.
   if ! "$cc" -x "$x" "${include_flags[@]}" "${system_dirs[@]}" -M "$here/header_use.c" 2>/dev/null |
      tr ' \\' '\n\n' | grep -qx "$include/tubefx/core.h"; then
      fail "$cc does not find tubefx/core.h in $include"
   fi
}

check gcc c gcc c89 c99 c11 c17
check clang c clang c89 c99 c11 c17
check g++ cxx gcc c++11 c++14 c++17 c++20
check clang++ cxx clang c++11 c++14 c++17 c++20

[ "$compiled" -gt 0 ] || fail "no compiler was found"
if [ $failed = 0 ]; then
   echo "test_headers: $compiled compilations without a warning"
fi
exit $failed
