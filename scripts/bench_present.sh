#!/usr/bin/env bash
# Times the copy of a frame to the screen (bench/bench_present.cpp) on a
# private 24-bit Xvfb at 1920x1080 and at 3840x2160, pinned to one core,
# the five ways interleaved, the median of many runs, and ends with the
# table of docs/performance.md's "Showing a frame" for this run (Markdown,
# in milliseconds, on stdout).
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

out=$(mktemp -d)
. scripts/xvfb.sh
trap 'xvfb_stop; rm -rf "$out"' EXIT

sizes=(1920x1080 3840x2160)
runs=()
for size in "${sizes[@]}"; do
   xvfb_start "${size}x24" || exit 1
   echo "== $size"
   taskset -c "$core" "$build/bench/bench_present" \
      --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
      --benchmark_out="$out/$size.json" --benchmark_out_format=json </dev/null
   runs+=("$out/$size.json")
   xvfb_stop
done

echo
python3 - "${runs[@]}" <<'PY'
# The medians of each run as the report's table: one row a screen, the
# demo's copy (real time until drawn and its thread's CPU time), the
# scaling alone and the three other ways, in milliseconds.
import json, re, sys

def ms(b, key):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b[key] * scale

def shown(v):
    if v is None:
        return "\u2014"
    return f"{v:.2f}" if v < 1 else f"{v:.1f}"

print("| screen, picture | demo's copy, until drawn | its thread's CPU time | scaling into the image alone "
      "| whole picture in one request (the way before) | through the library (memory bitmap, blit) "
      "| `stretch_blit` to the screen |")
print("|---|---:|---:|---:|---:|---:|---:|")
for path in sys.argv[1:]:
    size = re.sub(r"\.json$", "", path.rsplit("/", 1)[-1])
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    median = {b["run_name"].split("/")[0]: b for b in runs
              if b.get("aggregate_name") == "median" and not b.get("error_occurred")}
    where = size
    label = median.get("present_direct", {}).get("label", "")
    m = re.search(r"picture (\d+)x(\d+)", label)
    if m:
        where = f"{size}, {m.group(1)}x{m.group(2)} (k = {int(m.group(1)) // 320})"
    def real(name):
        return ms(median[name], "real_time") if name in median else None
    cpu = ms(median["present_direct"], "cpu_time") if "present_direct" in median else None
    cells = [real("present_direct"), cpu, real("present_scale_only"), real("present_direct_whole_picture"),
             real("present_through_library"), real("stretch_blit_to_screen")]
    print(f"| {where} | " + " | ".join(shown(c) for c in cells) + " |")
PY
