#!/usr/bin/env bash
# Checks a build configured with -DTUBEFX_ALLEGRO=OFF for any trace of
# Allegro 4: no Allegro program (tube_demo, the gallery, the examples), no
# compile command that names it, no link line and no built program or
# library that takes liballeg.  The texture and its generator are built, by
# our own PCX writer, and tube_demo_sdl2 where SDL2 is found.  (test_subproject.sh builds the core where
# pkg-config finds no Allegro and <allegro.h> stops the compiler.)
#
#   test_core_alone.sh <build dir>
set -euo pipefail
build=$1
failed=0
fail() {
   echo "test_core_alone: $*" >&2
   failed=1
}

[ -f "$build/CMakeCache.txt" ] || { echo "test_core_alone: no CMakeCache.txt in $build" >&2; exit 2; }
grep -q '^TUBEFX_ALLEGRO:BOOL=OFF$' "$build/CMakeCache.txt" || fail "$build is not configured with TUBEFX_ALLEGRO=OFF"

for p in tube_demo tools/gallery tools/make_icons examples/tubefx_example; do
   [ ! -e "$build/$p" ] || fail "$p is built without Allegro"
done
for p in tools/make_texture XMetal.pcx; do
   [ -s "$build/$p" ] || fail "$p is not built without Allegro"
done
# The demo on SDL2 needs no Allegro: it is built where SDL2 is found.
if grep -q '^TUBEFX_SDL2_DEMO:BOOL=ON$' "$build/CMakeCache.txt" && pkg-config --exists sdl2 2>/dev/null; then
   [ -x "$build/tube_demo_sdl2" ] || fail "tube_demo_sdl2 is not built without Allegro, though SDL2 is found"
fi

if [ -f "$build/compile_commands.json" ]; then
   if hits=$(grep -i alleg "$build/compile_commands.json"); then
      fail "compile commands name Allegro: $hits"
   fi
else
   echo "test_core_alone: no compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS is off); not checked"
fi

links=$(find "$build" -path "$build/_deps" -prune -o \( -name link.txt -o -name build.ninja \) -print)
for f in $links; do
   if grep -q -- '-lalleg\|liballeg' "$f"; then
      fail "$f links Allegro: $(grep -o -- '[^ ]*alleg[^ ]*' "$f" | sort -u | tr '\n' ' ')"
   fi
done

elves=0
while IFS= read -r -d '' f; do
   [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
   elves=$((elves + 1))
   if readelf -d "$f" 2>/dev/null | grep NEEDED | grep -q alleg; then
      fail "$f needs Allegro: $(readelf -d "$f" | grep NEEDED | grep alleg)"
   fi
done < <(find "$build" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
[ "$elves" -gt 0 ] || fail "no program or shared library found in $build"

[ "$failed" -eq 0 ] && echo "test_core_alone: $elves programs and libraries, none with a trace of Allegro"
exit "$failed"
