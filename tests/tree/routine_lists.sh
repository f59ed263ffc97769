#!/usr/bin/env bash
# Checks that every public routine of <tubefx/core.h> (the one list of them,
# read by header_routines.sh) is in every list that names the routines:
#   checked  the table of routines of the checked build's tests and of the
#            layer's test against the core (tests/core/routines.h): "tubefx_X"
#   guide    the guide's table of routines (docs/effects.md): a row whose
#            first cell is `tubefx_X`
#   page     the web page's panels (web/recipe.cpp): a call tubefx_X(
#   bench    the benchmarks (bench/): tubefx_X, or X where effects.h declares
#            it, the same routine on a bitmap's rows
# A routine stays out of a list only by name in the exemptions below, each
# with its reason (a line may name several routines, joined by commas); an
# exemption of a routine that is in the list, or that core.h does not
# declare, is an error too.
#
#   routine_lists.sh <source dir>
set -euo pipefail
source=$1
. "$(dirname "$0")/header_routines.sh"

# list      routine                    reason
exemptions='
checked     tubefx_version             takes nothing to check
checked     tubefx_simd_path           takes nothing to check
checked     tubefx_blend16             two pixels and a weight: every value is taken
checked     tubefx_blend32             two pixels and a weight: every value is taken
page        tubefx_blend16             the single-pixel blend that every panel'"'"'s routine is made of
page        tubefx_blend32             the single-pixel blend that every panel'"'"'s routine is made of
page        tubefx_corner_fade_rows16  the band form: its pixels are the corner fade'"'"'s, which its panel shows
page        tubefx_corner_fade_rows32  the band form: its pixels are the corner fade'"'"'s, which its panel shows
page        tubefx_sample_wrap16       one sample: the rotozoom panel shows the row form, bit for bit the same
page        tubefx_sample_wrap32       one sample: the rotozoom panel shows the row form, bit for bit the same
page        tubefx_splat16             one splat: the splat panel draws with the batch form, the same splats
page        tubefx_splat32             one splat: the splat panel draws with the batch form, the same splats
bench       tubefx_version             a constant string: nothing to time
bench       tubefx_simd_path           a value chosen once: nothing to time
checked     tubefx_rgb16,tubefx_rgb32  a colour'"'"'s channels: every value is taken
checked     tubefx_red16,tubefx_green16,tubefx_blue16,tubefx_red32,tubefx_green32,tubefx_blue32 a pixel: every value is taken
page        tubefx_red16,tubefx_green16,tubefx_blue16,tubefx_red32,tubefx_green32,tubefx_blue32 the page makes its colours (tubefx_rgb16/32) and shows pixels: it never takes one apart
bench       tubefx_rgb16,tubefx_rgb32  a few shifts on one colour, inline: nothing to time
bench       tubefx_red16,tubefx_green16,tubefx_blue16,tubefx_red32,tubefx_green32,tubefx_blue32 a few shifts on one pixel, inline: nothing to time
'

failed=0
fail() {
   echo "routine_lists: $*" >&2
   failed=1
}

routines=$(header_routines "$source/src/effects/include/tubefx/core.h")
layer_routines=$(header_routines "$source/src/effects/include/tubefx/effects.h")
[ "$(wc -l <<<"$routines")" -ge 20 ] || { echo "routine_lists: found only these routines in core.h: $routines" >&2; exit 2; }

# in_list <list> <routine>: whether the list names the routine.
in_list() {
   local r=$2 bare=${2#tubefx_}
   case "$1" in
   checked) grep -qF "\"$r\"" "$source/tests/core/routines.h" ;;
   guide) grep -qE "^\| *\`$r\` *\|" "$source/docs/effects.md" ;;
   page) grep -qE "\b$r\(" "$source/web/recipe.cpp" ;;
   bench)
      local names=$r
      grep -qx -- "$bare" <<<"$layer_routines" && names="$r|$bare"
      grep -qE "\b($names)\b" "$source"/bench/*.cpp "$source"/bench/*.c ;;
   esac
}

exempt() {
   awk -v list="$1" -v r="$2" '$1 == list { n = split($2, names, ","); for (i = 1; i <= n; i++) if (names[i] == r) found = 1 }
                               END { exit !found }' <<<"$exemptions"
}

for list in checked guide page bench; do
   missing=()
   for r in $routines; do
      if in_list "$list" "$r"; then
         exempt "$list" "$r" && fail "$r is exempt from the $list list, yet in it: drop its exemption"
      else
         exempt "$list" "$r" || missing+=("$r")
      fi
   done
   [ ${#missing[@]} -eq 0 ] || fail "the $list list lacks ${missing[*]} (add it there, or an exemption with its reason here)"
done
while read -r list names _; do
   [ -n "$list" ] || continue
   for r in ${names//,/ }; do
      grep -qx -- "$r" <<<"$routines" || fail "the exemption of $r from the $list list names no routine of core.h"
   done
done <<<"$exemptions"

[ "$failed" -eq 0 ] &&
   echo "routine_lists: each of the $(wc -l <<<"$routines") routines of core.h is in the checked, guide, page and bench lists, or exempt"
exit "$failed"
