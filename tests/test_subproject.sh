#!/usr/bin/env bash
# Configures and builds tests/subproject, a C project that pulls tubefx in
# with add_subdirectory (it checks, while configuring, that tubefx added only
# its library), checks that its program is compiled with none of tubefx's own
# flags and private headers, and runs it.
#
#   test_subproject.sh <source dir> <version> <cc> <c++> <cmake>
set -euo pipefail
source=$1 version=$2 cc=$3 cxx=$4 cmake=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
   echo "test_subproject: $*" >&2
   exit 1
}

"$cmake" -S "$source/tests/subproject" -B "$work/build" -DTUBEFX_SOURCE_DIR="$source" -DTUBEFX_WANT_VERSION="$version" \
   -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/log" 2>&1 || {
   cat "$work/log" >&2
   fail "the project that adds tubefx with add_subdirectory does not configure (see above)"
}
"$cmake" --build "$work/build" -j 4 >>"$work/log" 2>&1 || {
   cat "$work/log" >&2
   fail "the project that adds tubefx with add_subdirectory does not build (see above)"
}
# What tubefx sets for itself stays with its own targets.
command=$(grep -E '"command": .*/use\.c"' "$work/build/compile_commands.json") || fail "no compile command for use.c"
for leak in -ffp-contract -Wall -Wextra -fsanitize TUBEFX_HAVE_SIMD "$source/src"; do
   [[ "$command" != *"$leak"* ]] || fail "use.c is compiled with tubefx's own $leak: $command"
done

out=$("$work/build/use") || fail "its program fails: $out"
[ "$out" = ok ] || fail "its program says: $out"
echo "a C project added tubefx $version with add_subdirectory and got tubefx::effects alone"
