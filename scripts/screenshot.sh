#!/usr/bin/env bash
# Takes OUT_DIR/screenshot.png (default docs/): builds the demo if needed,
# runs it from the build directory on a private 1920x1080 24-bit Xvfb for
# about two seconds, grabs the whole screen the demo fills and ends the demo
# with a key.
#   scripts/screenshot.sh [OUT_DIR]
#   BUILD_DIR   the build directory (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

build=${BUILD_DIR:-build}
out_dir=${1:-docs}
out=$out_dir/screenshot.png
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target tube_demo texture

tmp=$(mktemp -d)
. scripts/xvfb.sh
demo=""
cleanup() {
   exec 4>&- 2>/dev/null || true
   [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
   xvfb_stop
   wait 2>/dev/null || true
   rm -rf "$tmp"
}
trap cleanup EXIT

xvfb_start 1920x1080x24 || exit 1

# The demo reads its key from a pipe held open here.
mkfifo "$tmp/keys"
(cd "$build" && exec ./tube_demo) <"$tmp/keys" &
demo=$!
exec 4>"$tmp/keys"
sleep 2
kill -0 "$demo" 2>/dev/null || { echo "screenshot.sh: the demo did not keep running" >&2; exit 1; }

# The window that shows the frames covers the screen.
geometry=$(xwininfo -root -tree | grep -oE ' 1920x1080\+0\+0' | head -n1 | tr -d ' ')
[ -n "$geometry" ] || { echo "screenshot.sh: no full-screen window of the demo on $DISPLAY" >&2; exit 1; }

import -window root "$tmp/root.png"
mkdir -p "$out_dir"
convert "$tmp/root.png" -strip "$out"

printf q >&4
exec 4>&-
status=0
wait "$demo" || status=$?
demo=""
[ "$status" -eq 0 ] || { echo "screenshot.sh: the demo ended with status $status" >&2; exit 1; }
echo "Wrote $out ($geometry)"
