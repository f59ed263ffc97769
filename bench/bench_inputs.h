// The work the benchmarks time, with no library beyond the C++ one: the
// sizes, the routines' inputs, the pictures' pixels, the splats' and lines'
// positions and the rotozoom's.  bench_common.h gives them to the native
// benchmarks, and web/bench_web.cpp to the same routines compiled to
// WebAssembly, so that both time the same work.
#ifndef TUBEFX_BENCH_INPUTS_H
#define TUBEFX_BENCH_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The pixels of a picture (bench_common.h's picture()), at first_row, its
// rows pitch bytes apart.
void fill_picture(int depth, int w, int h, unsigned seed, void *first_row, std::ptrdiff_t pitch);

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

#endif
