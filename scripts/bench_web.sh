#!/usr/bin/env bash
# The core's row and point routines in headless Chromium, in the page's two
# builds (plain WebAssembly and WebAssembly SIMD128), beside the same routines
# natively on the paths off, sse2 and avx2, all pinned to one core, in one
# table (Markdown, on stdout):
#   scripts/bench_web.sh [SESSIONS]        (3 sessions by default)
# Builds the preset web (build-web/, whose bench/ holds the browser's half)
# and bench_effects (BUILD_DIR, build-bench by default), then runs
# tools/bench_web.py: each session bench_effects once, then each build in
# the browser, batches of 50 ms or more a figure.  CORE picks the core (the
# idlest by default); SIZES the sizes (320x200,1920x1080,3840x2160);
# ROUTINES the routines (all by default, e.g. ROUTINES=mix16,tint16).
# About 3 minutes a session.
set -euo pipefail
sessions=${1:-3}
cd "$(dirname "$0")/.."

. scripts/deps.sh
need_packages test
need_packages web

build=${BUILD_DIR:-build-bench}
jobs=${JOBS:-$(nproc)}
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTUBEFX_BENCH=ON -DTUBEFX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bench_effects >/dev/null

args=(build-web "$build/bench/bench_effects" --sessions "$sessions")
[ -n "${CORE:-}" ] && args+=(--cpu "$CORE")
[ -n "${SIZES:-}" ] && args+=(--sizes "$SIZES")
[ -n "${ROUTINES:-}" ] && args+=(--routines "$ROUTINES")
# Debian's python3 (python3-websocket is installed for it).
exec /usr/bin/python3 tools/bench_web.py "${args[@]}"
