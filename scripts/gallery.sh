#!/usr/bin/env bash
# Draws every effect of the toolkit again and rewrites OUT_DIR/*.png.
#   scripts/gallery.sh [OUT_DIR]        (OUT_DIR: docs/gallery by default)
# Look at each picture before committing them.  BUILD_DIR picks the build
# directory (default build).
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../docs/gallery}")
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test   # ImageMagick's convert is among them

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target gallery texture

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/tools/gallery" "$build/XMetal.pcx" "$tmp"
mkdir -p "$out"
rm -f "$out"/*.png
for f in "$tmp"/*.bmp; do
   name=$(basename "${f%.bmp}")
   # No time stamps: the same pixels give the same file.
   convert "$f" -strip -define png:exclude-chunks=date,time "$out/$name.png"
done
ls -l "$out"
