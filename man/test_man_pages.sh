#!/usr/bin/env bash
# Checks the manual pages (man/CMakeLists.txt runs it):
#   - each renders with man -l and groff's warnings on, and none comes;
#   - tubefx(3) names every public routine of <tubefx/core.h> and
#     <tubefx/effects.h>;
#   - tube_demo(6) and tube_demo_sdl2(6) name every option their program's
#     --help names and every environment variable the program and the
#     library read (getenv in src/);
#   - as a reader sees them, both list the SIMD paths as the core's table
#     of their names has them (a paragraph that names two or more paths
#     names every one) and name no tubefx_ routine the headers lack
#     (tests/tree/doc_lists.py, which also checks tubefx(3)'s table of
#     routines against the headers).
#
#   test_man_pages.sh <source dir> <dir of the configured pages> [tube_demo|-] [tube_demo_sdl2]
set -euo pipefail
source=$1 pages=$2 demo=${3:-} demo_sdl2=${4:-}
[ "$demo" != - ] || demo=""
[ "$demo_sdl2" != - ] || demo_sdl2=""

failed=0
fail() {
   echo "test_man_pages: $*" >&2
   failed=1
}

command -v man >/dev/null || { echo "test_man_pages: skipped: no man (Debian package man-db)"; exit 77; }

# The page as a reader sees it, 80 columns, plain text; what man and groff
# complain of goes to $2.
render() {
   LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 MAN_KEEP_FORMATTING=0 \
      man --warnings -E UTF-8 -l "$1" 2>"$2" | col -b
}

check_page() {
   local page=$1 text warnings
   warnings=$(mktemp)
   text=$(render "$page" "$warnings")
   if [ -s "$warnings" ]; then
      fail "$(basename "$page") renders with warnings:"
      cat "$warnings" >&2
   fi
   rm -f "$warnings"
   [ -n "$text" ] || fail "$(basename "$page") renders empty"
   printf '%s\n' "$text"
}

# ---- tubefx(3) ----------------------------------------------------------------
lib_text=$(check_page "$pages/tubefx.3")
# The public routines: every TUBEFX_API declaration's name.
. "$source/tests/tree/header_routines.sh"
routines=$(header_routines "$source/src/effects/include/tubefx/core.h" "$source/src/effects/include/tubefx/effects.h")
[ "$(wc -l <<<"$routines")" -ge 20 ] || fail "found only these routines in the headers: $routines"
for r in $routines; do
   grep -qw -- "$r" <<<"$lib_text" || fail "tubefx(3) does not name $r"
done

# ---- tube_demo(6) and tube_demo_sdl2(6) ---------------------------------------------
# check_demo_page <page> <program> <sources left out>: the page names every
# option the program's --help names, every environment variable read
# (getenv) in src/ but for the files left out (the other program's own), its
# sections and its texture.
check_demo_page() {
   local page=$1 program=$2 name text help options variables f
   local leave_out=()
   for f in $3; do
      leave_out+=(--exclude="$f")
   done
   name=$(basename "$page")
   text=$(check_page "$page")
   help=$("$program" --help)
   options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
   [ -n "$options" ] || fail "--help names no option: $help"
   for o in $options; do
      grep -q -- "$o" <<<"$text" || fail "$name does not name $o, which --help names"
   done
   variables=$(grep -rhoE 'getenv\("[A-Z_0-9]+"\)' "${leave_out[@]}" "$source/src" |
      sed 's/getenv("\(.*\)")/\1/' | sort -u)
   [ -n "$variables" ] || fail "no getenv found in $source/src"
   for v in $variables; do
      grep -qw -- "$v" <<<"$text" || fail "$name does not name $v, which the program reads"
   done
   for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS"; do
      grep -q "^$section" <<<"$text" || fail "$name has no section $section"
   done
   grep -q "XMetal.pcx" <<<"$text" || fail "$name does not name its texture"
}
[ -z "$demo" ] || check_demo_page "$pages/tube_demo.6" "$demo" main_sdl2.cpp
[ -z "$demo_sdl2" ] || check_demo_page "$pages/tube_demo_sdl2.6" "$demo_sdl2" "main.cpp xshow.cpp"

# ---- both, against the code's lists ------------------------------------------------
texts=$(mktemp -d)
trap 'rm -rf "$texts"' EXIT
printf '%s\n' "$lib_text" >"$texts/tubefx.3"
pages_given=(--man "tubefx(3)" "$texts/tubefx.3")
if [ -n "$demo" ]; then
   check_page "$pages/tube_demo.6" >"$texts/tube_demo.6"
   pages_given+=(--man "tube_demo(6)" "$texts/tube_demo.6")
fi
if [ -n "$demo_sdl2" ]; then
   check_page "$pages/tube_demo_sdl2.6" >"$texts/tube_demo_sdl2.6"
   pages_given+=(--man "tube_demo_sdl2(6)" "$texts/tube_demo_sdl2.6")
fi
python3 "$source/tests/tree/doc_lists.py" "$source" "${pages_given[@]}" || failed=1

[ "$failed" -eq 0 ] || exit 1
echo "test_man_pages: the pages render cleanly and name what they must"
