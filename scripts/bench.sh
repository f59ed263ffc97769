#!/usr/bin/env bash
# Builds the benchmarks (Release, no -march flags, in build-bench), runs them
# once side by side and writes docs/performance.md with docs/performance.png.
#   scripts/bench.sh [extra Google Benchmark flags]
# Each figure is the median of 5 repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages test

jobs=$(nproc)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTUBEFX_BENCH=ON -DTUBEFX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target bench_effects

json=build-bench/bench.json
build-bench/bench/bench_effects --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
   --benchmark_min_time=0.2 --benchmark_out="$json" --benchmark_out_format=json "$@"

mkdir -p docs
python3 - "$json" docs/performance.md docs/performance.png <<'EOF'
import json, os, platform, subprocess, sys

src, md_path, png_path = sys.argv[1:4]
data = json.load(open(src))
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}   # to microseconds

times, errors = {}, {}
for b in data["benchmarks"]:
    name = b.get("run_name", b["name"])
    if b.get("error_occurred"):
        errors[name] = b.get("error_message", "error")
        continue
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    times[name] = b["real_time"] * scale[b["time_unit"]]

def t(name):
    return times.get(name)

paths = [p for p in ("avx2", "sse2") if t(f"tubefx[{p}]:trail_blend16/320x200")]
best = paths[0] if paths else "scalar"
ours = lambda op, size, path=best: t(f"tubefx[{path}]:{op}/{size}")

SMALL, LARGE = "320x200", "1920x1080"
peers16 = [("SDL2 565 surface alpha", "sdl2:blit565_alpha"),
           ("pixman OVER, solid mask, r5g6b5", "pixman:over_565_solid_mask"),
           ("Allegro draw_trans_sprite, 16-bit", "allegro:draw_trans_sprite16"),
           ("memcpy of the frame", "memcpy:16bpp")]
peers32 = [("pixman OVER, a8 mask, x8r8g8b8", "pixman:over_x888_a8_mask"),
           ("SDL2 8888 surface alpha", "sdl2:blit8888_alpha"),
           ("memcpy of the frame", "memcpy:32bpp")]

def ratio(a, b):
    return None if a is None or b is None else b / a

def fmt_t(v):
    return "n/a" if v is None else (f"{v:.1f}" if v >= 10 else f"{v:.2f}")

def fmt_r(v):
    return "n/a" if v is None else f"{v:.2f}x"

# Goals: (what, ours, peer, peer label, kind, target); kind "faster": peer/ours >= target,
# "within": ours/peer <= target.
goals = [
    ("trail_blend16, 320x200", ours("trail_blend16", SMALL), t(f"sdl2:blit565_alpha/{SMALL}"),
     "SDL2 565 surface alpha", "faster", 3.0),
    ("trail_blend16, 320x200", ours("trail_blend16", SMALL), t(f"memcpy:16bpp/{SMALL}"),
     "memcpy of the frame", "within", 4.0),
    ("tint16, 1920x1080", ours("tint16", LARGE), t(f"sdl2:blit565_alpha/{LARGE}"),
     "SDL2 565 surface alpha", "faster", 2.0),
    ("corner_fade16, 1920x1080", ours("corner_fade16", LARGE), t(f"sdl2:blit565_alpha/{LARGE}"),
     "SDL2 565 surface alpha", "faster", 2.0),
    ("corner_fade32, 1920x1080", ours("corner_fade32", LARGE), t(f"pixman:over_x888_a8_mask/{LARGE}"),
     "pixman OVER, a8 mask", "faster", 2.0),
]

cpu = platform.processor() or platform.machine()
try:
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
except OSError:
    pass
try:
    cxx = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
except (OSError, IndexError):
    cxx = "unknown compiler"
ctx = data.get("context", {})

out = []
w = out.append
w("# Performance")
w("")
w("Written by `scripts/bench.sh` from one run of `bench/bench_effects` (Google Benchmark): "
  "every routine beside its peers in the same binary, Release build without `-march` flags, "
    "each figure the median of 5 repetitions, in microseconds.")
w("")
w(f"- Machine: {cpu}, {ctx.get('num_cpus', '?')} CPUs; {cxx}; run {ctx.get('date', '')}.")
w(f"- Path chosen at run time: **{best}** (the SSE2 and scalar paths are timed too, forced through the "
  "same switch as `TUBEFX_SIMD=off|sse2|avx2`).")
w("- Before timing, each benchmark checks its output: ours byte for byte against the scalar path, each peer "
  "against the scalar `blend16`/`blend32` of the same pixels, within 1 channel step (2 of 255 for pixman's 8888, "
  "which divides by 255).")
w("")
w("## Goals")
w("")
w("| routine | against | ours (us) | theirs (us) | ratio | goal | met |")
w("|---|---|---:|---:|---:|---|---|")
for what, a, b, label, kind, target in goals:
    if kind == "faster":
        r = ratio(a, b)
        goal, met = f"at least {target:g}x faster", r is not None and r >= target
        shown = fmt_r(r) + " faster"
    else:
        r = ratio(b, a)
        goal, met = f"at most {target:g}x its time", r is not None and r <= target
        shown = fmt_r(r) + " its time"
    w(f"| {what} | {label} | {fmt_t(a)} | {fmt_t(b)} | {shown} | {goal} | {'yes' if met else '**no**'} |")
frame = t("demo:compose_frame/320x200")
if frame is not None:
    w(f"| the demo's frame (update_tube, draw_tube, trail_blend16) | the 70 Hz budget, 14286 us | "
      f"{fmt_t(frame)} | 14286 | {100 * frame / (1e6 / 70):.1f}% of it | measured | - |")
w("")

def table(title, size, ops, peers):
    w(f"## {title}")
    w("")
    cols = ["ours (us)"] + (["SSE2 (us)"] if best == "avx2" else []) + ["scalar (us)"] + [p[0] for p in peers]
    w("| routine | " + " | ".join(cols) + " |")
    w("|---|" + "---:|" * len(cols))
    for op in ops:
        a = ours(op, size)
        cells = [fmt_t(a)]
        if best == "avx2":
            cells.append(fmt_t(ours(op, size, "sse2")))
        cells.append(fmt_t(ours(op, size, "scalar")))
        for label, key in peers:
            b = t(f"{key}/{size}")
            r = ratio(a, b)
            cells.append("n/a" if r is None else f"{fmt_t(b)} ({r:.2f}x)")
        w(f"| {op} | " + " | ".join(cells) + " |")
    w("")

w("## All figures")
w("")
w("Peers as time in microseconds and, in brackets, their time divided by ours (above 1: ours is faster; "
  "for memcpy, how many of our times one copy takes, so below 1).")
w("")
table("16-bit, 320x200", SMALL, ["trail_blend16", "tint16", "corner_fade16"], peers16)
table("16-bit, 1920x1080", LARGE, ["tint16", "corner_fade16"], peers16)
table("32-bit, 320x200", SMALL, ["corner_fade32"], peers32)
table("32-bit, 1920x1080", LARGE, ["corner_fade32"], peers32)
w("`trail_blend16` always works on the demo's 320x200 area, so it has no 1920x1080 figure. "
  "The SDL2, pixman and Allegro figures for a size serve every routine of that size: they blend with a constant "
  "weight of 22/32 (8888: 128/255), pixman's a8 mask carries `corner_fade32`'s own weights.")
if errors:
    w("")
    w("## Benchmarks that failed their check")
    w("")
    for n, e in sorted(errors.items()):
        w(f"- `{n}`: {e}")
w("")
w("![throughput](performance.png)")
w("")
w("Throughput in pixels per nanosecond, higher is better; one panel per goal.")
# The "64-bit ARM" section at the end is written by hand (nothing is timed
# there): carry it over.
old = open(md_path).read() if os.path.exists(md_path) else ""
arm = old.find("\n## 64-bit ARM\n")
open(md_path, "w").write("\n".join(out) + "\n" + (old[arm:] if arm >= 0 else ""))

# ---- the picture: one panel per goal, horizontal bars of pixels per ns ----
panels = [
    ("trail_blend16, 320x200", SMALL, [("tubefx " + best, ours("trail_blend16", SMALL))] +
     ([("tubefx sse2", ours("trail_blend16", SMALL, "sse2"))] if best == "avx2" else []) +
     [("tubefx scalar", ours("trail_blend16", SMALL, "scalar"))] +
     [(l, t(f"{k}/{SMALL}")) for l, k in peers16]),
    ("tint16, 1920x1080", LARGE, [("tubefx " + best, ours("tint16", LARGE)),
                                   ("tubefx scalar", ours("tint16", LARGE, "scalar"))] +
     [(l, t(f"{k}/{LARGE}")) for l, k in peers16]),
    ("corner_fade16, 1920x1080", LARGE, [("tubefx " + best, ours("corner_fade16", LARGE)),
                                          ("tubefx scalar", ours("corner_fade16", LARGE, "scalar"))] +
     [(l, t(f"{k}/{LARGE}")) for l, k in peers16]),
    ("corner_fade32, 1920x1080", LARGE, [("tubefx " + best, ours("corner_fade32", LARGE)),
                                          ("tubefx scalar", ours("corner_fade32", LARGE, "scalar"))] +
     [(l, t(f"{k}/{LARGE}")) for l, k in peers32]),
]
W, label_w, bar_w, row_h, head_h = 1000, 330, 520, 22, 34
H = sum(head_h + row_h * len(rows) + 14 for _, _, rows in panels) + 40
mvg = [f"viewbox 0 0 {W} {H}", "fill white", f"rectangle 0 0 {W} {H}", "font-size 13"]
y = 26
mvg += ["fill black", "font-size 15", f"text 12,{y} 'Pixels per nanosecond (higher is better), median of 5 runs'",
        "font-size 13"]
y += 14
for title, size, rows in panels:
    px = int(size.split("x")[0]) * int(size.split("x")[1])
    speeds = [(l, px / (v * 1000.0)) for l, v in rows if v]
    top = max(s for _, s in speeds) if speeds else 1.0
    mvg += ["fill black", f"text 12,{y + 22} '{title}'"]
    y += head_h
    for l, s in speeds:
        length = max(1, int(bar_w * s / top))
        colour = "#2b7bba" if l.startswith("tubefx " + best) else "#8fb9dc" if l.startswith("tubefx") else \
                 "#bbbbbb" if l.startswith("memcpy") else "#e08a3c"
        mvg += [f"fill {colour}", f"rectangle {label_w},{y + 3} {label_w + length},{y + row_h - 4}",
                "fill black", f"text 24,{y + row_h - 7} '{l}'",
                f"text {label_w + length + 6},{y + row_h - 7} '{s:.2f}'"]
        y += row_h
    y += 14
subprocess.run(["convert", "-size", f"{W}x{H}", "xc:white", "-draw", "\n".join(mvg[4:]), png_path], check=True)
print(f"wrote {md_path} and {png_path}")
EOF
