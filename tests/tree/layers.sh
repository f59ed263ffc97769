#!/usr/bin/env bash
# Checks that the toolkit's includes run one way, from the Allegro 4 layer
# down to the pixel arithmetic, and that nothing below the layer includes
# Allegro:
#   include/tubefx/  the public headers: the C library's headers and
#                    <tubefx/...> alone
#   allegro/         the Allegro 4 layer: anything but simd/ (it is built on
#                    the core)
#   core/            the core's routines: <tubefx/core.h>, core/, simd/, base/
#   simd/            the dispatch and the kernels: simd/, base/; the kernels'
#                    files (kernels*) never base/packed.h, whose inline scalar
#                    code must not be compiled for a wider instruction set
#   base/            the pixel arithmetic and records: base/ alone
# and none of include/tubefx/, core/, simd/ or base/ includes <allegro.h>,
# <tubefx/effects.h> or anything of allegro/.  Every file of src/effects/ lies
# in one of these folders (or is its CMakeLists.txt or version.h.in).
#
#   layers.sh <source dir>
set -euo pipefail
effects=$1/src/effects
[ -d "$effects/core" ] || { echo "layers: no $effects/core" >&2; exit 2; }

failed=0
fail() {
   echo "layers: $*" >&2
   failed=1
}

# allowed <folder> <include>: whether a file of the folder may include it
# ("x/y.h" for a quoted include, <x.h> for a bracketed one).
allowed() {
   local folder=$1 inc=$2
   case "$inc" in
   '<allegro.h>' | '<tubefx/effects.h>' | '"allegro/'*)
      [ "$folder" = allegro ] ;;
   '<tubefx/'*)
      [ "$folder" = allegro ] || [ "$folder" = include ] ||
         { [ "$folder" = core ] && [ "$inc" = '<tubefx/core.h>' ]; } ;;
   '<'*)
      true ;;
   '"core/'*)
      [ "$folder" = allegro ] || [ "$folder" = core ] ;;
   '"simd/'*)
      [ "$folder" = core ] || [ "$folder" = simd ] ;;
   '"base/'*)
      [ "$folder" != include ] ;;
   *)
      false ;;
   esac
}

files=0
while IFS= read -r -d '' f; do
   rel=${f#"$effects"/}
   folder=${rel%%/*}
   case "$rel" in
   CMakeLists.txt | version.h.in) continue ;;
   include/tubefx/* | allegro/* | core/* | simd/* | base/*) ;;
   *) fail "$rel lies outside the layers' folders"; continue ;;
   esac
   files=$((files + 1))
   while IFS= read -r inc; do
      allowed "$folder" "$inc" || fail "$rel includes $inc, which $folder/ may not"
      if [[ "$rel" == simd/kernels* ]] && [ "$inc" = '"base/packed.h"' ]; then
         fail "$rel includes base/packed.h: the kernels' files use their vector operations alone"
      fi
   done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$f")
done < <(find "$effects" -type f -print0 | sort -z)

[ "$files" -gt 20 ] || fail "found only $files files under $effects"
[ "$failed" -eq 0 ] && echo "layers: the includes of $files files run one way; none below the layer includes Allegro"
exit "$failed"
