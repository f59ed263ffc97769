#!/usr/bin/env bash
# Builds the demo (the demo preset: Release, no tests, in build/) and runs it
# from the build directory, with the arguments given here:
#   scripts/demo.sh [--window] [--scale=K] [--aspect] ...   (tube_demo --help)
# Any key ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages demo

cmake --preset demo
cmake --build --preset demo
if [ -z "${DISPLAY:-}" ]; then
   echo "No display: DISPLAY is not set. Run this from an X session, or start a virtual one:" >&2
   echo "  Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 scripts/demo.sh" >&2
   exit 1
fi
cd build
exec ./tube_demo "$@"
