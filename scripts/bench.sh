#!/usr/bin/env bash
# Times every routine of the toolkit beside the floor of its shape and its
# peers, and writes OUT_DIR/performance.md with its chart performance.png.
#   scripts/bench.sh [--quick] [OUT_DIR]        (OUT_DIR: docs by default)
# Builds bench_effects (Release, no -march flags, in BUILD_DIR, build-bench by
# default) and runs it RUNS times (5; --quick: 1), each run in one process
# pinned to one core (CORE: the last one this process may use), every
# benchmark's rounds (15; --quick: 3) interleaved at random with the others'.
# tools/bench_report.py states only what all runs agree on.  --quick times the
# 320x200 size alone, in about a minute, to show that everything runs; a full
# run takes about ten minutes.  The runs stay in BUILD_DIR/bench-run-N.json
# (and .txt); tools/bench_report.py writes the report again from them.
set -euo pipefail

quick=0
out=$(dirname "$0")/../docs
for arg in "$@"; do
   case "$arg" in
      --quick) quick=1 ;;
      -*) echo "bench.sh: unknown option $arg (usage: scripts/bench.sh [--quick] [OUT_DIR])" >&2; exit 2 ;;
      *) out=$arg ;;
   esac
done
out=$(realpath -m "$out")
cd "$(dirname "$0")/.."

. scripts/deps.sh
need_packages test

build=${BUILD_DIR:-build-bench}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTUBEFX_BENCH=ON -DTUBEFX_TESTS=OFF \
   -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target bench_effects >/dev/null

# Debian's Python, where python3-matplotlib is installed.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
core=${CORE:-$("$python" -c 'import os; print(max(os.sched_getaffinity(0)))')}

if [ "$quick" -eq 1 ]; then
   runs=${RUNS:-1}
   flags=(--benchmark_repetitions=3 --benchmark_min_time=0.01 --benchmark_filter='/320x200$')
else
   runs=${RUNS:-5}
   flags=(--benchmark_repetitions=15 --benchmark_min_time=0.03)
fi

files=()
for i in $(seq "$runs"); do
   json="$build/bench-run-$i.json"
   echo "bench.sh: run $i of $runs on core $core (log: $build/bench-run-$i.txt)"
   taskset -c "$core" "$build/bench/bench_effects" "${flags[@]}" --benchmark_enable_random_interleaving=true \
      --benchmark_display_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json \
      >"$build/bench-run-$i.txt" 2>&1 ||
      { echo "bench.sh: bench_effects failed; its output:" >&2; tail -n 20 "$build/bench-run-$i.txt" >&2; exit 1; }
   files+=("$json")
done

mkdir -p "$out"
report=(--md "$out/performance.md" --png "$out/performance.png" --core "$core"
        --compile-commands "$build/compile_commands.json")
[ "$quick" -eq 1 ] && report+=(--quick)
"$python" tools/bench_report.py "${report[@]}" "${files[@]}"
