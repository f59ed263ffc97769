// What the benchmark files share: sizes, pictures, the inputs of the point
// and line routines, the checks every benchmark makes before it is timed,
// and the switch between the toolkit's paths.
//
// Names: "<who>:<operation>/<w>x<h>", who being tubefx[<path>], the path's
// name as TUBEFX_SIMD takes it (avx2, sse2, off for the plain loops, ...)
// (our routines on that path: the Allegro 4 layer's under their names, the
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

#include "simd/simd.h"

struct size2 {
   int w, h;
};
// In L2, in the last-level cache (16-bit) or just past it (32-bit), in memory.
const size2 sizes[] = {{320, 200}, {1920, 1080}, {3840, 2160}};
std::string size_name(size2 s);

// ---- the work, shared by ours, the floors and the peers ------------------------

const int trail_weight = 22;      // trail_blend16's, out of 32
const int blend_alpha = 176;      // the same share out of 256 (22 * 8); not 128,
                                  // where SDL's 8888 blit takes a shortcut
const int tint_level = 100;       // k = 31 - 100 / 8 = 19: 13/32 of the colour
const int tint_colour = 0x8410;   // mid grey
const uint32_t tint_colour32 = 0x808080;
const int smear_level = 100;
const int fade_corners[4] = {0, 256, 128, 64};
const int splat_count = 100000;
const int line_count = 10000;
const float line_length = 50.0f;
const int texture_side = 512;   // the rotozoom's texture, 512 x 512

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

// ---- inputs ----------------------------------------------------------------------

// n splat positions (x, y pairs), uniformly random where the 2x2 block lies
// inside a w x h bitmap.
std::vector<float> splat_points(size2 s, int n, unsigned seed);
// n lines (x1, y1, x2, y2), line_length long in random directions, both ends
// at least one pixel inside a w x h bitmap.
std::vector<float> line_ends(size2 s, int n, unsigned seed);

// The rotozoom: output pixel (u, v) of row v samples the texture at
//   x = ox + a (u + 1/2) - b (v + 1/2) - 1/2,  y = oy + b (u + 1/2) + a (v + 1/2) - 1/2
// (the centre of the output pixel mapped into the texture, whose texel
// centres lie at whole numbers plus 1/2), a = zoom cos(angle), b = zoom
// sin(angle).  The offsets keep every position of a 3840x2160 output
// positive, where a truncated whole part is also the floor.
struct rotozoom {
   double a, b, ox, oy;
};
rotozoom rotozoom_of();
void rotozoom_row(const rotozoom &r, int v, int n, float *xs, float *ys);

// ---- the paths -------------------------------------------------------------------

// The paths to time ours on: every path of this CPU family that the build
// and CPU have, the plain loops ("off") first (tubefx::simd_name names them,
// simd/simd.h).  use_path forces one; path_in_force is the one the
// environment chose (simd_path()), which the report's goals use.
std::vector<int> paths_to_time();
void use_path(int path);
int path_in_force();

#endif
