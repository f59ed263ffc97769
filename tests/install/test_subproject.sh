#!/usr/bin/env bash
# Configures and builds tests/install/subproject, a C project that pulls tubefx in
# with add_subdirectory (it checks, while configuring, that tubefx added only
# its libraries), checks that its programs are compiled with none of
# tubefx's own flags and private headers and that the core's program links
# no Allegro, and runs them.
#
#   test_subproject.sh <source dir> <version> <cc> <c++> <cmake> <allegro ON/OFF>
#
# With allegro OFF, tubefx is added with -DTUBEFX_ALLEGRO=OFF as on a machine
# without Allegro's development files: pkg-config finds no module at all, and
# an <allegro.h> that stops the compiler comes first on the include path.
set -euo pipefail
source=$1 version=$2 cc=$3 cxx=$4 cmake=$5 allegro=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
   echo "test_subproject: $*" >&2
   exit 1
}

args=(-DTUBEFX_SOURCE_DIR="$source" -DTUBEFX_WANT_VERSION="$version" -DCMAKE_C_COMPILER="$cc"
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
programs=(use_core)
if [[ "$allegro" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]]; then
   programs+=(use)
   what="tubefx::core and tubefx::effects"
else
   mkdir -p "$work/stop" "$work/no-pkgconfig"
   printf '#error "<allegro.h> is included by a build without Allegro"\n' >"$work/stop/allegro.h"
   export PKG_CONFIG_LIBDIR=$work/no-pkgconfig PKG_CONFIG_PATH=
   args+=(-DTUBEFX_ALLEGRO=OFF -DCMAKE_C_FLAGS="-I$work/stop" -DCMAKE_CXX_FLAGS="-I$work/stop")
   what="tubefx::core alone (-DTUBEFX_ALLEGRO=OFF, no Allegro to be found)"
fi

"$cmake" -S "$source/tests/install/subproject" -B "$work/build" "${args[@]}" >"$work/log" 2>&1 || {
   cat "$work/log" >&2
   fail "the project that adds tubefx with add_subdirectory does not configure (see above)"
}
"$cmake" --build "$work/build" -j 4 >>"$work/log" 2>&1 || {
   cat "$work/log" >&2
   fail "the project that adds tubefx with add_subdirectory does not build (see above)"
}

for p in "${programs[@]}"; do
   # What tubefx sets for itself stays with its own targets.
   command=$(grep -E "\"command\": .*/$p\\.c\"" "$work/build/compile_commands.json") || fail "no compile command for $p.c"
   # (The public headers' folder, src/effects/include, is the users' own.)
   private=${command//"$source/src/effects/include"/}
   for leak in -ffp-contract -Wall -Wextra -fsanitize TUBEFX_HAVE_SIMD "$source/src"; do
      [[ "$private" != *"$leak"* ]] || fail "$p.c is compiled with tubefx's own $leak: $command"
   done
   out=$("$work/build/$p") || fail "its program $p fails: $out"
   [ "$out" = ok ] || fail "its program $p says: $out"
done

# tubefx::core brings no Allegro into a link.
link=$(find "$work/build/CMakeFiles/use_core.dir" -name link.txt -exec cat {} +)
[[ "$link" != *alleg* ]] || fail "use_core, which links tubefx::core alone, links Allegro: $link"
needed=$(readelf -d "$work/build/use_core" | grep NEEDED || true)
[[ "$needed" != *alleg* ]] || fail "use_core, which links tubefx::core alone, needs Allegro: $needed"

echo "a C project added tubefx $version with add_subdirectory and got $what"
