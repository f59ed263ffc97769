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

. scripts/xvfb.sh
trap xvfb_stop EXIT

for size in 1920x1080 3840x2160; do
   xvfb_start "${size}x24" || exit 1
   echo "== $size"
   taskset -c "$core" "$build/bench/bench_present" \
      --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 </dev/null
   xvfb_stop
done
