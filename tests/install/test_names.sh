#!/usr/bin/env bash
# Checks the names the libraries define for their users.
#
# A shared object exports the functions its header declares (TUBEFX_API in
# <tubefx/core.h> for libtubefx-core, in <tubefx/effects.h> for libtubefx),
# every one of them, and nothing else: no C++ name of the core's insides, no
# name of the compiler's or the linker's (_edata, _end, __bss_start).
#
# A static archive's global names can each clash with a name of the program
# that links it, whatever their visibility.  Allowed:
#   - names starting tubefx_ (the core's routines and anything else of ours
#     in C)
#   - in the Allegro 4 layer (libtubefx), the routines of <tubefx/effects.h>
#   - C++ names in namespace tubefx (and their guard variables, local
#     statics, typeinfo)
#   - what the compiler makes itself: DW.ref.__gxx_personality_v0, weak
#     instances of the standard library's templates
# and every function its header declares must be among them.  No name may
# be defined twice, in two libraries or two members of one archive.
#
#   test_names.sh <nm> <include/tubefx> <library>...
# A library named libtubefx-core.* is the core, any other the layer; the
# routines are read from core.h and effects.h in the include folder.
set -euo pipefail
nm=$1 headers=$2
shift 2
[ $# -gt 0 ] || { echo "usage: test_names.sh <nm> <include/tubefx> <library>..." >&2; exit 2; }

. "$(dirname "$0")/../tree/header_routines.sh"
core_routines=$(header_routines "$headers/core.h")
[ -n "$core_routines" ] || { echo "test_names: no function found in $headers/core.h" >&2; exit 2; }
# effects.h only where the layer is among the libraries (an install of the
# core alone has none).
layer_routines=
if [ -e "$headers/effects.h" ]; then
   layer_routines=$(header_routines "$headers/effects.h")
fi

demangle() {
   if command -v c++filt >/dev/null; then c++filt; else cat; fi
}

failed=0
strong_seen=$(mktemp)
trap 'rm -f "$strong_seen"' EXIT

for lib in "$@"; do
   base=$(basename "$lib")
   case "$base" in
   libtubefx-core.*) kind=core required=$core_routines ;;
   *)
      kind=layer required=$layer_routines
      [ -n "$layer_routines" ] || { echo "test_names: no function found in $headers/effects.h for $lib" >&2; exit 2; } ;;
   esac
   shared=0
   case "$base" in
   *.so | *.so.*) shared=1 listing=$("$nm" -D --defined-only "$lib") ;;
   *) listing=$("$nm" -g --defined-only "$lib") ;;
   esac

   # "member: type name" for every defined global name.
   entries=$(awk '
      /:$/ { member = substr($0, 1, length($0) - 1); next }
      NF == 3 { print (member == "" ? "-" : member) " " $2 " " $3 }
      NF == 2 { print (member == "" ? "-" : member) " " $1 " " $2 }' <<<"$listing")

   strays=()
   ours=0 compiler=0
   declare -A defined=()
   while read -r member type name; do
      [ -n "$name" ] || continue
      defined[$name]=1
      allowed=
      if [ $shared = 1 ]; then
         # Exported: the header's functions alone.
         if [[ " $(echo $required) " == *" $name "* ]]; then allowed=ours; fi
      else
         case "$name" in
         tubefx_*) allowed=ours ;;
         # tubefx::name, its local statics, guard variables, reference
         # temporaries, thread-local wrappers and typeinfo.
         _ZN6tubefx* | _ZNK6tubefx* | _ZZN6tubefx* | _ZGVN6tubefx* | _ZGVZN6tubefx* | _ZGRN6tubefx* | \
            _ZGRZN6tubefx* | _ZTHN6tubefx* | _ZTWN6tubefx* | _ZTIN6tubefx* | _ZTSN6tubefx* | _ZTVN6tubefx*)
            allowed=ours ;;
         DW.ref.__gxx_personality_v0 | __x86.get_pc_thunk.*) allowed=compiler ;;
         *)
            if [ "$kind" = layer ] && [[ " $(echo $layer_routines) " == *" $name "* ]]; then
               allowed=ours
            # Weak instances of std:: and __gnu_cxx:: templates, their guard
            # variables and typeinfo, which every user of the same template shares.
            elif [[ "$type" =~ ^[WVuvw]$ ]] && [[ "$name" =~ ^_Z(GV|GVZ|Z|TI|TS|TV|TH|TW)?N?K?(St|Sa|Sb|Ss|Si|So|Sd|9__gnu_cxx) ]]; then
               allowed=compiler
            fi ;;
         esac
      fi
      case "$allowed" in
      ours) ours=$((ours + 1)) ;;
      compiler) compiler=$((compiler + 1)) ;;
      *) strays+=("$name ($type, in $member)") ;;
      esac
      # Strong definitions, to find one defined in two libraries.
      if [[ "$type" =~ ^[TDBRGS]$ ]]; then
         echo "$name $base($member)" >>"$strong_seen"
      fi
   done <<<"$entries"

   missing=()
   for r in $required; do
      [ -n "${defined[$r]:-}" ] || missing+=("$r")
   done
   unset defined

   if [ ${#strays[@]} -gt 0 ]; then
      failed=1
      if [ $shared = 1 ]; then
         echo "test_names: $lib exports ${#strays[@]} name(s) its header does not declare:" >&2
      else
         echo "test_names: $lib defines ${#strays[@]} name(s) outside tubefx's:" >&2
      fi
      for s in "${strays[@]}"; do
         printf '   %s   %s\n' "$s" "$(echo "${s%% *}" | demangle)" >&2
      done
   fi
   if [ ${#missing[@]} -gt 0 ]; then
      failed=1
      echo "test_names: $lib does not define (or export) its public routine(s): ${missing[*]}" >&2
   fi
   echo "$lib: $ours names of tubefx's, $compiler made by the compiler, ${#strays[@]} others," \
      "${#missing[@]} public routines missing"
done

# A static link takes the first definition it meets and never sees the other.
twice=$(sort "$strong_seen" | awk '{ n[$1]++; where[$1] = where[$1] " " $2 } END { for (s in n) if (n[s] > 1) print s ":" where[s] }')
if [ -n "$twice" ]; then
   failed=1
   echo "test_names: defined more than once:" >&2
   sed 's/^/   /' <<<"$twice" >&2
fi
exit "$failed"
