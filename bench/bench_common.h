// What the benchmark files share: sizes, pictures, the inputs of the point
// and line routines, the checks every benchmark makes before it is timed,
// and the switch between the toolkit's paths.
//
// Names: "<who>:<operation>/<w>x<h>", who being tubefx[<path>], the path's
// name as TUBEFX_SIMD takes it (avx2, sse2, off for the plain loops, ...)
// (our routines forced onto that path: the Allegro 4 layer's under their names, the
// core's own on views as mix16, mix32, tint32 and, for one call per sample or
// per splat, sample_wrap16_calls, splat16_calls and their 32-bit twins), floor (a loop that moves or touches the same
// bytes and does no other work), pixman, sdl2, sdl2_gfx, cairo, allegro or
// demo.  tools/bench_report.py reads them.
#ifndef TUBEFX_BENCH_COMMON_H
#define TUBEFX_BENCH_COMMON_H

#include <allegro.h>

#include <benchmark/benchmark.h>
#include <tubefx/core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "simd/simd.h"

// ---- pictures ------------------------------------------------------------------

// Smooth gradients with noise on top, so that no peer meets only its fast
// cases (all-equal or all-zero pixels); never the 16-bit mask colour 0xF81F.
BITMAP *picture(int depth, int w, int h, unsigned seed);
BITMAP *copy_of(BITMAP *src);
int pixel_bytes(BITMAP *b);
int pitch(BITMAP *b);
uint32_t px(BITMAP *b, int x, int y);
// A view of a memory bitmap's pixels (its rows lie one pitch apart), for the
// core's routines.
tubefx_view view_of(BITMAP *b);

// The largest difference of one channel between two bitmaps of one depth
// (5-6-5 channels in their own steps, 8-8-8 in 1/255).
int max_channel_diff(BITMAP *a, BITMAP *b);
bool same_pixels(BITMAP *a, BITMAP *b);
// How many pixels differ between two bitmaps of one size and depth.
long changed_pixels(BITMAP *a, BITMAP *b);

// What a check before timing found: an error (empty when none) and counters
// to report with the timings.
struct check_result {
   std::string error;
   benchmark::UserCounters counters;
};
// Runs check the first time a benchmark named key runs and gives its result
// on every later run (repetitions set a benchmark up again): adds its
// counters, or skips the benchmark with its error.  Returns whether to time.
bool check_once(benchmark::State &state, const std::string &key, const std::function<check_result()> &check);

// A peer's result against ours: at most `steps` apart in every channel.
void peer_close(check_result &r, BITMAP *got, BITMAP *want, int steps);
// A line peer's result: it changed between 1/4 and 4 times the pixels that
// ours changed on the same picture.
void peer_drew_alike(check_result &r, long theirs, long ours);

// The timed loop: run, then a compiler barrier, once per iteration.
template <class Run>
void time_runs(benchmark::State &state, Run run)
{
   for (auto _ : state) {
      run();
      benchmark::ClobberMemory();
   }
}

// Counters of a benchmark over a w x h area (pixels, frames).
void set_pixels(benchmark::State &state, size2 s);
// Counters of a benchmark of n items (splats, lines).
void set_items(benchmark::State &state, int n);

// ---- the paths -------------------------------------------------------------------

// Our routines by their names here (op: "tint16", "smear_rows32"; each the
// core's tubefx_<op>, the Allegro 4 layer's of the same name taking the same
// path) and the paths they take.  tubefx::simd_name names the paths
// (simd/simd.h), "off" for the plain loops.
//   routine_path   the path op takes unforced, as tubefx_simd_path_of says
//                  (the path in force for an op that names no routine of
//                  core.h, such as the single calls' loops)
//   routine_paths  every path op takes when one is forced, each once, the
//                  plain loops first: the ones it is timed on
//   path_in_force  the highest the CPU and TUBEFX_SIMD allow (simd_path())
//   use_path       forces a path on every routine (the ones they take then)
//   use_chosen_paths  back to each routine's own path
// All but use_path and use_chosen_paths are read before any benchmark forces
// a path.
int routine_path(const std::string &op);
std::vector<int> routine_paths(const std::string &op);
int path_in_force();
void use_path(int path);
void use_chosen_paths();
// "<op> <path>, ..." for the ops given: each one's routine_path.
std::string routine_path_list(const std::vector<std::string> &ops);

#endif
