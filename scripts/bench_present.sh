#!/usr/bin/env bash
# Times the copy of a frame to the screen (bench/bench_present.cpp) on a
# private 24-bit Xvfb at 1920x1080 and at 3840x2160, pinned to one core,
# the four ways interleaved, the median of many runs.
#   BUILD_DIR   the build directory (default: build-bench)
#   CORE        the core to pin to (default: 2)
#   REPS        runs of each way (default: 30)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

build=${BUILD_DIR:-build-bench}
core=${CORE:-2}
reps=${REPS:-30}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTUBEFX_BENCH=ON -DTUBEFX_TESTS=OFF >/dev/null
cmake --build "$build" -j 6 --target bench_present >/dev/null

tmp=$(mktemp -d)
xvfb=""
cleanup() {
   [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
   wait 2>/dev/null || true
   rm -rf "$tmp"
}
trap cleanup EXIT

for size in 1920x1080 3840x2160; do
   rm -f "$tmp/display"
   Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
   xvfb=$!
   for _ in $(seq 100); do
      [ -s "$tmp/display" ] && break
      sleep 0.1
   done
   [ -s "$tmp/display" ] || { echo "bench_present.sh: Xvfb did not start" >&2; exit 1; }
   echo "== $size"
   DISPLAY=":$(head -n1 "$tmp/display")" taskset -c "$core" "$build/bench/bench_present" \
      --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 </dev/null
   kill "$xvfb"
   wait "$xvfb" 2>/dev/null || true
   xvfb=""
done
