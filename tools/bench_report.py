#!/usr/bin/python3
"""Writes the performance report (Markdown) and its chart (PNG) from one or
more runs of bench/bench_effects (Google Benchmark JSON, every repetition
kept).

    bench_report.py --md OUT.md --png OUT.png [--quick] [--core N]
                    [--compile-commands BUILD/compile_commands.json] RUN.json...

In each run a figure is the median of that run's rounds (repetitions,
interleaved at random).  A goal is judged in each run on the ratio of two
figures of that run, and the report states only what every run agrees on:
the worst ratio of all runs against the goal, with the range of the runs.
"""

import argparse
import json
import os
import platform
import shlex
import statistics
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SMALL, HD, UHD = "320x200", "1920x1080", "3840x2160"
SIZES = (SMALL, HD, UHD)
# The report's hand-written sections, in their order at its end: kept as
# they are when the report is written again.
HAND_WRITTEN = ("Why the other goals are not met", "What binds each routine", "AVX-512", "64-bit ARM", "Showing a frame", "In a web browser",
                "Bands across cores")
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

# Each goal: title, our benchmark (operation, size), the figure it is held
# against, the kind ("within": ours / other <= target; "faster": other / ours
# >= target), the target, and the others drawn beside it in its panel.
# "{p}" stands for the path in force.
GOALS = [
    ("trail_blend16, 320x200", "tubefx[{p}]:trail_blend16/" + SMALL, "floor:read2_write1_16/" + SMALL,
     "within", 1.5, ["sdl2:blit565_alpha/" + SMALL, "pixman:over_565_solid_mask/" + SMALL,
                     "allegro:draw_trans_sprite16/" + SMALL]),
    ("tint16, 1920x1080", "tubefx[{p}]:tint16/" + HD, "floor:read1_write1_16/" + HD, "within", 1.3,
     ["pixman:over_solid_565/" + HD, "sdl2:fill_rect_blend565/" + HD]),
    ("corner_fade16, 320x200", "tubefx[{p}]:corner_fade16/" + SMALL, "floor:read2_write1_16/" + SMALL,
     "within", 2.0, ["pixman:over_565_a8_mask/" + SMALL, "sdl2:blit565_alpha/" + SMALL]),
    ("corner_fade32, 320x200", "tubefx[{p}]:corner_fade32/" + SMALL, "floor:read2_write1_32/" + SMALL,
     "within", 2.0, ["pixman:over_x888_a8_mask/" + SMALL, "sdl2:blit8888_alpha/" + SMALL]),
    ("corner_fade16, 1920x1080", "tubefx[{p}]:corner_fade16/" + HD, "floor:read2_write1_16/" + HD,
     "within", 1.3, ["pixman:over_565_a8_mask/" + HD, "sdl2:blit565_alpha/" + HD]),
    ("corner_fade32, 1920x1080", "tubefx[{p}]:corner_fade32/" + HD, "floor:read2_write1_32/" + HD,
     "within", 1.3, ["pixman:over_x888_a8_mask/" + HD, "sdl2:blit8888_alpha/" + HD]),
    ("smear_rows16, 1920x1080", "tubefx[{p}]:smear_rows16/" + HD, "floor:read1_write1_16/" + HD,
     "within", 4.0, []),
    ("smear_rows32, 1920x1080", "tubefx[{p}]:smear_rows32/" + HD, "floor:read1_write1_32/" + HD,
     "within", 4.0, []),
    ("sample_wrap_row16, rotozoom over 1920x1080", "tubefx[{p}]:sample_wrap_row16/" + HD,
     "pixman:bilinear_repeat_565/" + HD, "faster", 1.5, ["floor:gather16/" + HD]),
    ("sample_wrap_row32, rotozoom over 1920x1080", "tubefx[{p}]:sample_wrap_row32/" + HD,
     "pixman:bilinear_repeat_x888/" + HD, "faster", 1.5, ["floor:gather32/" + HD]),
    ("splats16, 100,000 over 3840x2160", "tubefx[{p}]:splats16/" + UHD, "floor:touch_splats16/" + UHD,
     "within", 2.5, []),
    ("splats32, 100,000 over 3840x2160", "tubefx[{p}]:splats32/" + UHD, "floor:touch_splats32/" + UHD,
     "within", 2.5, []),
    ("aa_line16, 10,000 lines over 1920x1080", "tubefx[{p}]:aa_line16/" + HD, "floor:touch_lines16/" + HD,
     "within", 2.5, ["sdl2_gfx:aaline_565/" + HD, "cairo:line_565/" + HD]),
    ("aa_line32, 10,000 lines over 1920x1080", "tubefx[{p}]:aa_line32/" + HD, "floor:touch_lines32/" + HD,
     "within", 2.5, ["sdl2_gfx:aaline_8888/" + HD, "cairo:line_rgb24/" + HD]),
    ("C loop of blend16, 1920x1080", "c_loop:blend16/" + HD, "floor:read2_write1_16/" + HD, "within", 4.0,
     ["tubefx[{p}]:corner_fade16/" + HD, "sdl2:blit565_alpha/" + HD]),
    ("C loop of blend32, 1920x1080", "c_loop:blend32/" + HD, "floor:read2_write1_32/" + HD, "within", 4.0,
     ["tubefx[{p}]:corner_fade32/" + HD, "sdl2:blit8888_alpha/" + HD]),
]

# The core's own routines beside the floor of their shape, and the single
# calls beside their batch forms: listed with their ratios, no goal.  Each
# row: title, ours, the figure it is held against.
BESIDE = [(f"{op}, {size}", f"tubefx[{{p}}]:{op}/{size}", f"{other}/{size}")
          for op, other in (("mix16", "floor:read2_write1_16"), ("mix32", "floor:read2_write1_32"),
                            ("tint32", "floor:read1_write1_32"))
          for size in SIZES] + \
         [(f"{single}, {size}", f"tubefx[{{p}}]:{single}/{size}", f"tubefx[{{p}}]:{batch}/{size}")
          for single, batch in (("sample_wrap16_calls", "sample_wrap_row16"),
                                ("sample_wrap32_calls", "sample_wrap_row32"),
                                ("splat16_calls", "splats16"), ("splat32_calls", "splats32"))
          for size in SIZES]

# The core's own benchmarks, by operation.
CORE_WHAT = {
    "mix16": "tubefx_mix16 on views, in place, weight 22",
    "mix32": "tubefx_mix32 on views, in place, weight 176",
    "tint32": "tubefx_tint32 on a view, in place",
    "sample_wrap16_calls": "a loop of tubefx_sample_wrap16, one call per pixel (the rotozoom)",
    "sample_wrap32_calls": "a loop of tubefx_sample_wrap32, one call per pixel (the rotozoom)",
    "splat16_calls": "a loop of tubefx_splat16, one call per splat",
    "splat32_calls": "a loop of tubefx_splat32, one call per splat",
}

# What each benchmark is, for the tables.
WHAT = {
    "floor:read2_write1": "floor: read two, write one, in place",
    "floor:read1_write1": "floor: read one, write one, in place",
    "floor:touch_splats": "floor: touch each splat's 2x2 pixels",
    "floor:touch_lines": "floor: touch each line's splats' 2x2 pixels",
    "floor:gather": "floor: read each position's 2x2 texels, write one",
    "c_loop:blend": "a C loop calling the public blend once per pixel",
    "sdl2:blit565_alpha": "SDL2 565 blit, surface alpha 176",
    "sdl2:blit8888_alpha": "SDL2 8888 blit, surface alpha 176",
    "sdl2:fill_rect_blend565": "SDL2 blended rectangle fill, 565 (software renderer)",
    "pixman:over_solid_565": "pixman OVER, solid source, r5g6b5",
    "pixman:over_565_solid_mask": "pixman OVER, solid mask, r5g6b5",
    "pixman:over_565_a8_mask": "pixman OVER, a8 mask, r5g6b5",
    "pixman:over_x888_a8_mask": "pixman OVER, a8 mask, x8r8g8b8",
    "pixman:bilinear_repeat_565": "pixman SRC, bilinear, repeat, affine, r5g6b5",
    "pixman:bilinear_repeat_x888": "pixman SRC, bilinear, repeat, affine, x8r8g8b8",
    "sdl2_gfx:aaline_565": "SDL2_gfx aalineRGBA, 565 (software renderer)",
    "sdl2_gfx:aaline_8888": "SDL2_gfx aalineRGBA, 8888 (software renderer)",
    "cairo:line_565": "cairo antialiased stroke, RGB16_565",
    "cairo:line_rgb24": "cairo antialiased stroke, RGB24",
    "allegro:draw_trans_sprite16": "Allegro draw_trans_sprite, 16-bit",
    "demo:compose_frame": "the demo's frame: update_tube, draw_tube, trail_blend16",
}


def describe(name):
    stem = name.split("/")[0]
    if stem.startswith("tubefx["):
        op = stem.split(":", 1)[1]
        path = stem[len("tubefx["):stem.index("]")]
        return "ours, " + ("the plain loops (off)" if path == "off" else path + " path") + \
            (": " + CORE_WHAT[op] if op in CORE_WHAT else "")
    for key, text in WHAT.items():
        if stem.startswith(key):
            return text
    return ""


def load_run(path):
    """{benchmark: [round times in us]}, {benchmark: error}, context."""
    with open(path) as f:
        data = json.load(f)
    rounds, errors = {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        if b.get("run_type") == "aggregate":
            continue
        rounds.setdefault(name, []).append(b["real_time"] * TO_US[b["time_unit"]])
    return rounds, errors, data.get("context", {})


def quartile_spread(xs):
    """(q3 - q1) / median of one run's rounds."""
    if len(xs) < 4:
        return (max(xs) - min(xs)) / statistics.median(xs)
    q = statistics.quantiles(xs, n=4)
    return (q[2] - q[0]) / q[1]


class Runs:
    def __init__(self, paths):
        self.runs = [load_run(p) for p in paths]
        self.contexts = [r[2] for r in self.runs]
        self.errors = {}
        for _, errs, _ in self.runs:
            self.errors.update(errs)
        self.names = sorted({n for rounds, _, _ in self.runs for n in rounds})

    def medians(self, name):
        """One median per run that has the benchmark."""
        return [statistics.median(r[name]) for r, _, _ in self.runs if name in r]

    def complete(self, name):
        return len(self.medians(name)) == len(self.runs)

    def figure(self, name):
        """(median of the run medians, lowest, highest), or None."""
        m = self.medians(name)
        if not m:
            return None
        return statistics.median(m), min(m), max(m)

    def spread(self, name):
        """The widest quartile spread of the rounds within one run."""
        s = [quartile_spread(r[name]) for r, _, _ in self.runs if name in r]
        return max(s) if s else None

    def ratios(self, a, b):
        """ours / other in each run that has both."""
        return [statistics.median(r[a]) / statistics.median(r[b]) for r, _, _ in self.runs if a in r and b in r]


def machine(args, contexts):
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    ctx = contexts[0] if contexts else {}
    cores = ctx.get("num_cpus", os.cpu_count())
    paths = sorted({c.get("tubefx_path", "?") for c in contexts})
    compiler, flags = "c++", ""
    if args.compile_commands and os.path.exists(args.compile_commands):
        with open(args.compile_commands) as f:
            for entry in json.load(f):
                if entry["file"].endswith("src/effects/core/mix.cpp"):
                    words = shlex.split(entry["command"])
                    compiler = words[0]
                    skip = False
                    kept = []
                    for w in words[1:]:
                        if skip:
                            skip = False
                        elif w in ("-o", "-c"):
                            skip = True
                        elif not w.startswith("-I") and not (w.startswith("-D") and w != "-DNDEBUG"):
                            kept.append(w)
                    flags = " ".join(kept)
                    break
    try:
        version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        version = compiler
    return {
        "cpu": cpu,
        "cores": cores,
        "path": "/".join(paths),
        "compiler": version,
        "flags": flags,
        "date": ctx.get("date", ""),
        "core": args.core,
    }


def fmt_us(v):
    if v is None:
        return "n/a"
    return f"{v:.0f}" if v >= 1000 else f"{v:.1f}" if v >= 10 else f"{v:.2f}"


def fmt_fig(f):
    if f is None:
        return "n/a"
    mid, lo, hi = f
    return f"{fmt_us(mid)} ({fmt_us(lo)}–{fmt_us(hi)})"


def judge(runs, goal, path):
    """(title, ratio shown, worst, range, met or None, note) of one goal."""
    title, ours, other, kind, target, _ = goal
    ours, other = ours.format(p=path), other.format(p=path)
    if not (runs.complete(ours) and runs.complete(other)):
        missing = [n for n in (ours, other) if not runs.complete(n)]
        why = "; ".join(f"`{n}`: " + runs.errors.get(n, "not timed" if not runs.medians(n) else "missing from a run")
                        for n in missing)
        return title, None, None, None, None, why
    r = runs.ratios(ours, other)
    if kind == "within":
        worst, met = max(r), max(r) <= target
    else:
        r = [1.0 / x for x in r]
        worst, met = min(r), min(r) >= target
    return title, r, worst, (min(r), max(r)), met, ""


def goal_text(kind, target, other):
    who = "its floor" if other.startswith("floor:") else other.split("/")[0]
    return f"at most {target:g}x {who}" if kind == "within" else f"at least {target:g}x faster than {who}"


def write_markdown(args, runs, info):
    path = info["path"]
    n = len(runs.runs)
    out = []
    w = out.append
    w("# Performance")
    w("")
    if args.quick:
        w("**A quick run** (few rounds, one size): it shows that the benchmarks run, not how fast anything is.")
        w("")
    w(f"Written by `scripts/bench.sh` from {n} run{'s' if n != 1 else ''} of `bench/bench_effects` (Google "
      "Benchmark), every routine beside the floor of its shape and its peers in one process, pinned to one "
      "core, the rounds of all benchmarks interleaved at random. In each run a figure is the median of its "
      "rounds; a ratio is taken between two figures of the same run. Times are in microseconds.")
    w("")
    w(f"- Machine: {info['cpu']}, {info['cores']} cores; pinned to core {info['core']}; run {info['date']}.")
    w(f"- Path in force: **{path}** (the other paths are timed at 1920x1080 and for the trail).")
    w(f"- Compiler: {info['compiler']}; library flags `{info['flags']}` (Release, no `-march`).")
    w("- Before timing, each benchmark checks its result: ours on each path byte for byte against the scalar "
      "path; each peer against ours within a stated number of channel steps (the peers round otherwise), "
      "the line peers by the number of pixels they change.")
    w("")
    w("## Goals")
    w("")
    if n > 1:
        w(f"Each ratio is the worst of the {n} runs, with the range of all {n} in brackets; a goal counts "
          "as met only when every run meets it.")
    else:
        w("One run: a goal met here is not yet one that repeated runs agree on.")
    w("")
    w("| work | against | ratio | goal | met |")
    w("|---|---|---:|---|---|")
    for goal in GOALS:
        title, r, worst, rng, met, note = judge(runs, goal, path)
        other = goal[2].format(p=path)
        against = "its floor (" + describe(other).replace("floor: ", "") + ")" if other.startswith("floor:") \
            else describe(other)
        text = goal_text(goal[3], goal[4], other)
        if r is None:
            w(f"| {title} | {against} | n/a | {text} | n/a: {note} |")
            continue
        unit = "x its time" if goal[3] == "within" else "x faster"
        shown = f"{worst:.2f}{unit}" + (f" ({rng[0]:.2f}–{rng[1]:.2f})" if n > 1 else "")
        w(f"| {title} | {against} | {shown} | {text} | {'yes' if met else '**no**'} |")
    frame = runs.figure("demo:compose_frame/" + SMALL)
    if frame:
        w("")
        w(f"The demo's frame (update_tube, draw_tube, trail_blend16) takes {fmt_us(frame[0])} us, "
          f"{100 * frame[0] / (1e6 / 70):.1f}% of a 70 Hz frame.")
    w("")
    w("![one panel per goal](performance.png)")
    w("")
    w("One panel per goal: ours, the floor and each peer doing the same work, median of the run medians, "
      "the bar's whiskers the lowest and highest run median; the dashed line is the goal.")
    w("")
    beside = [(t, a.format(p=path), b.format(p=path)) for t, a, b in BESIDE]
    beside = [(t, a, b) for t, a, b in beside if runs.complete(a) and runs.complete(b)]
    if beside:
        w("## The core's own routines, and single calls")
        w("")
        w("The core's routines that the Allegro 4 layer has no form of, on views, beside the floor of their "
          "shape; and a loop of single calls beside the batch form doing the same work. No goals: the ratio is "
          "the highest of the runs" + (f", the range of all {n} in brackets." if n > 1 else "."))
        w("")
        w("| work | against | ours (us) | ratio |")
        w("|---|---|---:|---:|")
        for title, a, b in beside:
            r = runs.ratios(a, b)
            against = describe(b).replace("floor: ", "its floor: ") if b.startswith("floor:") else \
                "`" + b.split(":", 1)[1].split("/")[0] + "`"
            shown = f"{max(r):.2f}x" + (f" ({min(r):.2f}–{max(r):.2f})" if n > 1 else "")
            w(f"| {title} | {against} | {fmt_us(runs.figure(a)[0])} | {shown} |")
        w("")
    w("## All figures")
    w("")
    w("Median of the run medians, in brackets the lowest and highest run median; \"rounds\" is the widest "
      "spread between the quartiles of one run's rounds, as a share of their median.")
    for size in SIZES:
        names = [m for m in runs.names if m.endswith("/" + size)]
        if not names:
            continue
        w("")
        w(f"### {size}")
        w("")
        w("| benchmark | what | time (us) | rounds |")
        w("|---|---|---:|---:|")
        for m in names:
            sp = runs.spread(m)
            w(f"| `{m.split('/')[0]}` | {describe(m)} | {fmt_fig(runs.figure(m))} | "
              f"{'n/a' if sp is None else f'{100 * sp:.0f}%'} |")
    others = [m for m in runs.names if not any(m.endswith("/" + s) for s in SIZES)]
    if others:
        w("")
        w("### Others")
        w("")
        w("| benchmark | time (us) |")
        w("|---|---:|")
        for m in others:
            w(f"| `{m}` | {fmt_fig(runs.figure(m))} |")
    if runs.errors:
        w("")
        w("## Benchmarks that failed their check")
        w("")
        for m, e in sorted(runs.errors.items()):
            w(f"- `{m}`: {e}")
    w("")
    w("Ours: `tubefx[<path>]`. The floors: `a[x] ^= b[x]` (read two, write one) and `a[x] ^= k` (read one, "
      "write one) over the rows, built with an AVX2 clone where the CPU has it; for splats and lines the same "
      "2x2 pixels found the same way and each rewritten once (`^=`); for sampling the same 2x2 texels read "
      "and one pixel written. The crossfades and the tint work in place (dst = src1, dst = src) as their "
      "peers do. The rotozoom's positions are made row by row in the timed loop, as a user's loop makes them; "
      "pixman makes its own. The C loops are built as C99 and call `blend16`/`blend32` from `effects.h`. "
      "`mix16`, `mix32`, `tint32` and the `_calls` loops are the core's routines (`<tubefx/core.h>`) on views of "
      "the same pictures; the others are the Allegro 4 layer's on the bitmaps.")
    # The sections at the end, from the first of these on, are written by
    # hand (from experiments outside this program's runs): carry them over.
    old = open(args.md).read() if os.path.exists(args.md) else ""
    kept = [i for i in (old.find("\n## " + h + "\n") for h in HAND_WRITTEN) if i >= 0]
    with open(args.md, "w") as f:
        f.write("\n".join(out) + "\n" + (old[min(kept):] if kept else ""))


def label_of(name, path):
    who, rest = name.split(":", 1)
    op = rest.split("/")[0]
    if who.startswith("tubefx["):
        return f"ours, {op}" + ("" if who == f"tubefx[{path}]" else f" ({who[7:-1]})")
    if who == "floor":
        return "floor"
    if who == "c_loop":
        return f"C loop, {op}"
    return describe(name) or name


def measured(runs, goal, path):
    """Whether the runs have a figure of the goal's own benchmark or of one beside it."""
    _, ours, other, _, _, extra = goal
    return any(runs.figure(m.format(p=path)) for m in [ours, other] + extra)


def draw_chart(args, runs, info):
    path = info["path"]
    # A panel for each goal the runs measured (a quick run times one size).
    goals = [g for g in GOALS if measured(runs, g, path)] or GOALS
    cols = min(4, len(goals))
    rows = (len(goals) + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(6.2 * cols, 2.9 * rows), squeeze=False)
    n = len(runs.runs)
    for ax, goal in zip(axes.flat, goals):
        title, ours, other, kind, target, extra = goal
        ours, other = ours.format(p=path), other.format(p=path)
        names = list(dict.fromkeys([ours] + [e.format(p=path) for e in extra] + [other]))
        figs = [(m, runs.figure(m)) for m in names]
        figs = [(m, f) for m, f in figs if f]
        _, r, worst, _, met, _ = judge(runs, goal, path)
        verdict = "n/a" if r is None else (
            f"{worst:.2f}x {'floor' if other.startswith('floor:') else 'its time'}" if kind == "within"
            else f"{worst:.2f}x faster")
        status = "" if met is None else (" — met" if met else " — not met")
        ax.set_title(f"{title}\n{verdict}; goal {goal_text(kind, target, other)}{status}", fontsize=9)
        if not figs:
            ax.text(0.5, 0.5, "not measured", ha="center", va="center", transform=ax.transAxes)
            ax.set_axis_off()
            continue
        ys = list(range(len(figs)))[::-1]
        mids = [f[0] for _, f in figs]
        lo = [f[0] - f[1] for _, f in figs]
        hi = [f[2] - f[0] for _, f in figs]
        colours = ["#2b7bba" if m == ours else "#9a9a9a" if m.startswith("floor:") else
                   "#8fb9dc" if m.startswith("tubefx") or m.startswith("c_loop") else "#e08a3c" for m, _ in figs]
        ax.barh(ys, mids, xerr=[lo, hi], color=colours, capsize=3, error_kw={"elinewidth": 1})
        ax.set_yticks(ys)
        ax.set_yticklabels([label_of(m, path) for m, _ in figs], fontsize=8)
        # A log scale: the peers lie up to a hundred times away from the floor.
        ax.set_xscale("log")
        ax.set_xlabel("microseconds, log scale (lower is better)", fontsize=8)
        ax.tick_params(axis="x", labelsize=8)
        for y, (_, f) in zip(ys, figs):
            ax.text(f[2] * 1.06, y, fmt_us(f[0]), va="center", fontsize=7)
        ref = runs.figure(other)
        if ref:
            line = ref[0] * target if kind == "within" else ref[0] / target
            ax.axvline(line, color="black", linestyle="--", linewidth=1)
        low = min(f[1] for _, f in figs)
        top = max(f[2] for _, f in figs)
        ax.set_xlim(low / 3, top * 4)
    for ax in list(axes.flat)[len(goals):]:
        ax.set_axis_off()
    kind = "quick run, not for publishing; " if args.quick else ""
    fig.suptitle(f"tubefx against its floors and peers ({kind}{n} run{'s' if n != 1 else ''}, "
                 f"median of each run's rounds, whiskers: lowest and highest run)\n"
                 f"{info['cpu']}, {info['cores']} cores, pinned to core {info['core']}; path {path}; "
                 f"{info['compiler']}; {info['flags']}", fontsize=11)
    fig.tight_layout(rect=(0, 0, 1, 0.95))
    fig.savefig(args.png, dpi=80, metadata={"Software": None})
    plt.close(fig)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--md", required=True)
    ap.add_argument("--png", required=True)
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--core", default="?")
    ap.add_argument("--compile-commands")
    ap.add_argument("runs", nargs="+")
    args = ap.parse_args()
    for p in args.runs:
        if not os.path.exists(p):
            print(f"bench_report.py: no such run file: {p}", file=sys.stderr)
            return 1
    try:
        runs = Runs(args.runs)
    except (OSError, ValueError, KeyError) as e:
        print(f"bench_report.py: cannot read the runs: {e}", file=sys.stderr)
        return 1
    if not runs.names:
        print("bench_report.py: the runs hold no benchmark results", file=sys.stderr)
        return 1
    info = machine(args, runs.contexts)
    write_markdown(args, runs, info)
    draw_chart(args, runs, info)
    print(f"wrote {args.md} and {args.png}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
