#!/usr/bin/env bash
# Takes docs/examples/sdl2.png and docs/examples/allegro5.png: each example
# built against the core installed from a build tree (as the tests build
# them, tests/install/examples/build_examples.sh), showing frame 150 at scale 2 in
# a private 24-bit Xvfb, its window read with ImageMagick's import.
#
#   docs/examples/screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR: a built tree (default build-release); OUT_DIR: where the
# pictures go (default docs/examples).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build-release}
out=${2:-$root/docs/examples}

. "$root/scripts/xvfb.sh"
work=$(mktemp -d)
pid=
cleanup() {
   [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
   xvfb_stop
   rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tests/install/examples/build_examples.sh" "$build" "$root" "$work" OFF "${CC:-cc}" cmake >/dev/null
mkdir -p "$out"
xvfb_start 1280x400x24
for name in sdl2 allegro5; do
   [ -x "$work/build-$name/tubefx_$name" ] || {
      echo "screenshots.sh: tubefx_$name is not built: $(cat "$work/$name.missing")" >&2
      exit 1
   }
   "$work/build-$name/tubefx_$name" --frame=150 --scale=2 </dev/null >/dev/null &
   pid=$!
   id=
   for ((i = 0; i < 100; i++)); do
      id=$(xdotool search --onlyvisible --name "^tubefx_$name " 2>/dev/null | head -n 1) || true
      [ -n "$id" ] && break
      sleep 0.1
   done
   [ -n "$id" ] || {
      echo "screenshots.sh: no window of tubefx_$name" >&2
      exit 1
   }
   sleep 1   # shown, and shown again, by now
   import -window "$id" "$out/$name.png"
   kill "$pid"
   wait "$pid" || true
   pid=
   echo "wrote $out/$name.png"
done
