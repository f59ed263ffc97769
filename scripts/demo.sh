#!/usr/bin/env bash
# Builds a demo (the demo preset: Release, no tests, in build/) and runs it
# from the build directory, with the arguments given here:
#   scripts/demo.sh [--window] [--scale=K] [--aspect] ...          tube_demo (tube_demo --help)
#   scripts/demo.sh --sdl2 [--window] [--scale=K] [--aspect] ...   tube_demo_sdl2, the same frames
#                                                                  through SDL2, on X11 or Wayland
# Any key ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages demo

program=tube_demo sdl2_flag=
if [ "${1:-}" = --sdl2 ]; then
   program=tube_demo_sdl2 sdl2_flag=" --sdl2"
   shift
fi
cmake --preset demo
cmake --build build -j6 --target "$program"
if [ -z "${DISPLAY:-}" ] && { [ "$program" = tube_demo ] || [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
   if [ "$program" = tube_demo ]; then
      echo "No display: DISPLAY is not set. Run this from an X session, or start a virtual one:" >&2
   else
      echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run this from a desktop session, or start a virtual X server:" >&2
   fi
   echo "  Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 scripts/demo.sh${sdl2_flag}" >&2
   exit 1
fi
cd build
exec "./$program" "$@"
