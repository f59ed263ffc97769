#!/usr/bin/env bash
# Runs the real demo in a private Xvfb server, lets it draw for a few
# seconds, ends it with one byte on its stdin pipe (a key) and fails on any
# leak that the libraries' suppressions do not name: under valgrind in a
# plain build, with LeakSanitizer in a sanitizer build.
#
#   demo_leaks.sh <tube_demo> <dir holding XMetal.pcx> <sanitize ON/OFF> <source dir> [seconds]
set -euo pipefail
demo=$1 dir=$2 sanitize=$3 source=$4 seconds=${5:-4}

fail() {
   echo "demo_leaks: $*" >&2
   exit 1
}
skip() {
   echo "demo_leaks: skipped: $*"
   exit 77
}

command -v Xvfb >/dev/null || skip "no Xvfb (scripts/deps.sh installs it)"
san=false
[[ "$sanitize" =~ ^(ON|on|1|TRUE|true|YES|yes)$ ]] && san=true
$san || command -v valgrind >/dev/null || skip "no valgrind (scripts/deps.sh installs it)"

work=$(mktemp -d)
. "$source/scripts/xvfb.sh"
cleanup() {
   xvfb_stop
   rm -rf "$work"
}
trap cleanup EXIT

xvfb_start 640x480x16 || fail "Xvfb did not start"

if $san; then
   # The sanitizers' settings come from the test preset (ctest --preset sanitize);
   # here full stacks besides, so that the suppressions see past the library's frames.
   [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]] ||
      fail "no LeakSanitizer suppressions in LSAN_OPTIONS: run it with ctest --preset sanitize"
   export LSAN_OPTIONS="$LSAN_OPTIONS:print_suppressions=1:fast_unwind_on_malloc=0"
   run=("$demo")
else
   run=(valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible
        --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 --num-callers=40
        --suppressions="$source/tests/demo/valgrind.supp" "$demo")
fi

start=$(date +%s.%N)
set +e
(sleep "$seconds"; printf k) | (cd "$dir" && timeout 120 "${run[@]}") >"$work/out.log" 2>&1
status=$?
set -e
end=$(date +%s.%N)
cat "$work/out.log"

[ "$status" -eq 0 ] || fail "the demo ended with status $status (see above)"
# It must have run until the key, not stopped early on its own.
awk -v s="$start" -v e="$end" -v want="$seconds" 'BEGIN { exit !(e - s >= want - 0.5) }' ||
   fail "the demo ended before the key was written"
if $san; then
   ! grep -q "ERROR: LeakSanitizer" "$work/out.log" || fail "LeakSanitizer found a leak"
else
   grep -q "definitely lost: 0 bytes" "$work/out.log" || grep -q "All heap blocks were freed" "$work/out.log" ||
      fail "valgrind reports lost memory"
fi
echo "demo_leaks: no leak after ${seconds} s of frames"
