#!/usr/bin/env bash
# Takes docs/screenshot.png: builds the demo if needed, runs it from the build
# directory on a private Xvfb for about two seconds, grabs the screen, crops
# it to the demo's 320x200 frame and ends the demo with a key.
#   BUILD_DIR   the build directory (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

build=${BUILD_DIR:-build}
out=docs/screenshot.png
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

xvfb_start 640x480x16 || exit 1

# The demo reads its key from a pipe held open here.
mkfifo "$tmp/keys"
(cd "$build" && exec ./tube_demo) <"$tmp/keys" &
demo=$!
exec 4>"$tmp/keys"
sleep 2
kill -0 "$demo" 2>/dev/null || { echo "screenshot.sh: the demo did not keep running" >&2; exit 1; }

# The visible 320x200 window that shows the frames, and where it lies.
geometry=""
for id in $(xwininfo -root -tree | grep -E ' 320x200\+' | grep -oE '0x[0-9a-f]+' ); do
   info=$(xwininfo -id "$id")
   if grep -q 'Map State: IsViewable' <<<"$info"; then
      x=$(awk '/Absolute upper-left X:/ {print $NF}' <<<"$info")
      y=$(awk '/Absolute upper-left Y:/ {print $NF}' <<<"$info")
      geometry="320x200+$x+$y"
      break
   fi
done
[ -n "$geometry" ] || { echo "screenshot.sh: no 320x200 window of the demo on $DISPLAY" >&2; exit 1; }

import -window root "$tmp/root.png"
mkdir -p docs
convert "$tmp/root.png" -crop "$geometry" +repage -strip "$out"

printf q >&4
exec 4>&-
status=0
wait "$demo" || status=$?
demo=""
[ "$status" -eq 0 ] || { echo "screenshot.sh: the demo ended with status $status" >&2; exit 1; }
echo "Wrote $out (frame at $geometry)"
