#include <allegro.h>

#include <climits>
#include <cmath>

#include "aa_line_counted.h"
#include "batch.h"
#include "checked.h"
#include "effects.h"
#include "packed.h"
#include "simd.h"

// Each floating-point step is rounded as written, never fused into a
// multiply-add: this pragma for the compilers that honour it, and
// -ffp-contract=off (set on the target) for GCC, which does not.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace {

// trunc(v) for a clip test, saturated to the int range; NaN gives INT_MIN,
// which lies left of (above) every clip rectangle.
int trunc_clip(float v)
{
   if (v >= -2147483648.0f && v < 2147483648.0f)
      return static_cast<int>(v);
   return v > 0.0f ? INT_MAX : INT_MIN;
}

// Low bits of trunc(v * scale) for a position that has passed a clip test:
// the clip rectangle lies inside the bitmap, so |v| < 2^31 and the scaled
// value fits an int64.
uint32_t fraction(float v, float scale, uint32_t mask)
{
   return static_cast<uint32_t>(static_cast<int64_t>(v * scale)) & mask;
}

bool block_outside(const BITMAP *bmp, int ix, int iy)
{
   return ix < bmp->cl || ix >= bmp->cr - 1 || iy < bmp->ct || iy >= bmp->cb - 1;
}

// Line end-point test, in floating point (not truncated).
bool end_point_inside(const BITMAP *bmp, float x, float y)
{
   return bmp->cl <= x && x < bmp->cr - 1 && bmp->ct <= y && y < bmp->cb - 1;
}

// |trunc(d + 0.5)|, a line's step count along one axis.  Beyond 2^62 (only
// far outside the coordinate range) it is capped at 2^62; NaN counts 0.
int64_t axis_steps(double d)
{
   double t = std::fabs(std::trunc(d + 0.5));
   if (t < 0x1p62)
      return static_cast<int64_t>(t);
   return std::isnan(t) ? 0 : int64_t{1} << 62;
}

// Whether the clip test along one axis fails at position c and at every later
// position c + step, c + step + step, ...  Float sums of a fixed step move
// monotonically and trunc is monotone, so a test that fails on the side the
// position moves away from, or where adding the step no longer changes the
// position, fails for good.
bool axis_out_for_good(float c, float step, int lo, int hi)
{
   int i = trunc_clip(c);
   bool stuck = c + step == c;
   return (i < lo && (step <= 0.0f || stuck)) || (i >= hi - 1 && (step >= 0.0f || stuck));
}

// Whether the splat at (cx, cy) and every later splat of the line are dropped.
// Ending the line there changes nothing it draws; it only bounds the work when
// the step count is far larger than the clip rectangle (a far-away start, or
// a position stuck because the step is lost in rounding).
bool line_out_for_good(const BITMAP *bmp, float cx, float cy, float sx, float sy)
{
   if (std::isnan(cx) || std::isnan(cy))
      return true;
   return axis_out_for_good(cx, sx, bmp->cl, bmp->cr) || axis_out_for_good(cy, sy, bmp->ct, bmp->cb);
}

// Where a line's position (x, y) is sure to fail the splat's clip test: x <
// cl - 1 truncates below cl and x >= cr to cr - 1 or beyond, whatever the
// signs (likewise y).  The float bounds are those values rounded outward, so
// the test stays sure for any clip rectangle.
struct clip_band {
   float x_lo, x_hi, y_lo, y_hi;
};

float float_at_most(double v)
{
   float f = static_cast<float>(v);
   return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}

float float_at_least(double v)
{
   float f = static_cast<float>(v);
   return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

clip_band band_of(const BITMAP *bmp)
{
   return {float_at_most(double(bmp->cl) - 1.0), float_at_least(double(bmp->cr)),
           float_at_most(double(bmp->ct) - 1.0), float_at_least(double(bmp->cb))};
}

// True for NaN, whose splat the clip test refuses anyway.
bool in_band(const clip_band &b, float x, float y)
{
   return !(x < b.x_lo || x >= b.x_hi || y < b.y_lo || y >= b.y_hi);
}

// Whether a position outside the band, reached from the position before by
// one more step, stays outside for good: it lies beyond a side and moves
// away from it, or no longer moves (float sums of a fixed step are monotone,
// and a sum that leaves the position as it was always will).
bool band_left_for_good(const clip_band &b, float x, float y, float x_before, float y_before, float sx,
                        float sy)
{
   bool stuck_x = x == x_before, stuck_y = y == y_before;
   return (x < b.x_lo && (sx <= 0.0f || stuck_x)) || (x >= b.x_hi && (sx >= 0.0f || stuck_x)) ||
          (y < b.y_lo && (sy <= 0.0f || stuck_y)) || (y >= b.y_hi && (sy >= 0.0f || stuck_y));
}

struct line_steps {
   int64_t n;
   float sx, sy;
};

// Step count n = max(|trunc(dx + 0.5)|, |trunc(dy + 0.5)|) with the
// differences in double; steps dx / n and dy / n stored as float.
line_steps steps_of(float x1, float y1, float x2, float y2)
{
   double dx = static_cast<double>(x2) - static_cast<double>(x1);
   double dy = static_cast<double>(y2) - static_cast<double>(y1);
   int64_t nx = axis_steps(dx), ny = axis_steps(dy);
   line_steps st{nx > ny ? nx : ny, 0.0f, 0.0f};
   if (st.n > 0) {
      st.sx = static_cast<float>(dx / static_cast<double>(st.n));
      st.sy = static_cast<float>(dy / static_cast<double>(st.n));
   }
   return st;
}

// The splats, inlined into the lines' loops as well.
// The four pixels of a splat's block, from column ix of rows iy (top) and
// iy + 1 (bottom), blended toward the colour by the weights of the fractions
// fx and fy: top-left, top-right, bottom-right, bottom-left; weight 0
// rewrites too.
[[gnu::always_inline]] inline void blend_block16(uint16_t *top, uint16_t *bottom, uint32_t fx, uint32_t fy,
                                                 uint16_t colour)
{
   uint32_t s_tl = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fx) * (31 - fy)) >> 5)));
   uint32_t s_tr = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fy) * fx) >> 5)));
   uint32_t s_br = static_cast<uint32_t>(scale5(static_cast<int32_t>((fx * fy) >> 5)));
   uint32_t s_bl = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fx) * fy) >> 5)));
   uint32_t sc = spread16(colour);
   top[0] = static_cast<uint16_t>(pack16(blend_spread16(spread16(top[0]), sc, s_tl)));
   top[1] = static_cast<uint16_t>(pack16(blend_spread16(spread16(top[1]), sc, s_tr)));
   bottom[1] = static_cast<uint16_t>(pack16(blend_spread16(spread16(bottom[1]), sc, s_br)));
   bottom[0] = static_cast<uint16_t>(pack16(blend_spread16(spread16(bottom[0]), sc, s_bl)));
}

[[gnu::always_inline]] inline void blend_block32(uint32_t *top, uint32_t *bottom, uint32_t fx, uint32_t fy,
                                                 int colour)
{
   uint32_t s_tl = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fx) * (255 - fy)) >> 8)));
   uint32_t s_tr = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fy) * fx) >> 8)));
   uint32_t s_br = static_cast<uint32_t>(scale8(static_cast<int32_t>((fx * fy) >> 8)));
   uint32_t s_bl = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fx) * fy) >> 8)));
   uint32_t c = static_cast<uint32_t>(colour);
   top[0] = blend_scaled32(top[0], c, s_tl);
   top[1] = blend_scaled32(top[1], c, s_tr);
   bottom[1] = blend_scaled32(bottom[1], c, s_br);
   bottom[0] = blend_scaled32(bottom[0], c, s_bl);
}

[[gnu::always_inline]] inline int splat16_at(BITMAP *bmp, float x, float y, uint16_t colour)
{
   int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(bmp, ix, iy))
      return 1;
   blend_block16(reinterpret_cast<uint16_t *>(bmp->line[iy]) + ix,
                 reinterpret_cast<uint16_t *>(bmp->line[iy + 1]) + ix, fraction(x, 32.0f, 31),
                 fraction(y, 32.0f, 31), colour);
   return 0;
}

[[gnu::always_inline]] inline int splat32_at(BITMAP *bmp, float x, float y, int colour)
{
   int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(bmp, ix, iy))
      return 1;
   blend_block32(reinterpret_cast<uint32_t *>(bmp->line[iy]) + ix,
                 reinterpret_cast<uint32_t *>(bmp->line[iy + 1]) + ix, fraction(x, 256.0f, 255),
                 fraction(y, 256.0f, 255), colour);
   return 0;
}

}   // namespace

int splat16(BITMAP *bmp, float x, float y, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   return splat16_at(bmp, x, y, colour);
}

int splat32(BITMAP *bmp, float x, float y, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   return splat32_at(bmp, x, y, colour);
}

namespace {

// From a refused position (x, y), step i of the line, adds the steps while
// the next position is sure to be refused too, without a splat call: gives
// the step whose position, stored at *x_at and *y_at, comes just before one
// that may land, or n when none of the later ones can.  Kept out of the
// line's loop, which rarely calls it.
[[gnu::noinline]] int64_t skip_refused(const BITMAP *bmp, const line_steps &st, int64_t i, float x, float y,
                                       float *x_at, float *y_at)
{
   *x_at = x;   // defined on every return, though only read on the first
   *y_at = y;
   if (line_out_for_good(bmp, x, y, st.sx, st.sy))
      return st.n;
   const clip_band band = band_of(bmp);
   for (; i + 1 < st.n; i++) {
      float nx = x + st.sx, ny = y + st.sy;
      if (in_band(band, nx, ny)) {
         *x_at = x;
         *y_at = y;
         return i;
      }
      if (band_left_for_good(band, nx, ny, x, y, st.sx, st.sy))
         return st.n;
      x = nx;
      y = ny;
   }
   return st.n;
}

// ---- a line's splats ------------------------------------------------------------

// A pixel as blended: the 16-bit spread form, or the 32-bit pixel.
inline uint32_t mixed_form(const uint16_t *p)
{
   return spread16(*p);
}
inline uint32_t mixed_form(const uint32_t *p)
{
   return *p;
}
inline void put_mixed(uint16_t *p, uint32_t v)
{
   *p = static_cast<uint16_t>(pack16(v));
}
inline void put_mixed(uint32_t *p, uint32_t v)
{
   *p = v;
}
// One pixel of a splat: *p moved weight s toward the colour c (spread for
// 16-bit).
inline void mix_into(uint16_t *p, uint32_t c, uint32_t s)
{
   put_mixed(p, blend_spread16(mixed_form(p), c, s));
}
inline void mix_into(uint32_t *p, uint32_t c, uint32_t s)
{
   put_mixed(p, blend_scaled32(mixed_form(p), c, s));
}

// A line's splat at (x, y), as splat16 / splat32 make it; 1 when refused.
// The weights are at most 30 (254), where scale5 (scale8) changes nothing, so
// they are used as they are.
template <class T>
[[gnu::always_inline]] inline int line_splat(BITMAP *bmp, float x, float y, uint32_t c)
{
   const int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(bmp, ix, iy))
      return 1;
   constexpr bool wide = sizeof(T) == 4;
   constexpr uint32_t m = wide ? 255 : 31;
   constexpr int shift = wide ? 8 : 5;
   const uint32_t fx = fraction(x, m + 1.0f, m), fy = fraction(y, m + 1.0f, m);
   T *top = reinterpret_cast<T *>(bmp->line[iy]) + ix;
   T *bottom = reinterpret_cast<T *>(bmp->line[iy + 1]) + ix;
   const uint32_t mc = wide ? c : spread16(c);
   // Top-left, top-right, bottom-right, bottom-left; weight 0 rewrites too.
   mix_into(top, mc, ((m - fx) * (m - fy)) >> shift);
   mix_into(top + 1, mc, ((m - fy) * fx) >> shift);
   mix_into(bottom + 1, mc, (fx * fy) >> shift);
   mix_into(bottom, mc, ((m - fx) * fy) >> shift);
   return 0;
}

// The splats at (x1, y1) and at the n - 1 float sums of the steps after it.
// After a refused splat the positions that are sure to be refused cost the
// additions only, and the line ends once every later splat would be
// refused; neither changes what is drawn.  Instantiated for each pixel size,
// so that each has its own loop with the splat inside.
template <class T>
line_run draw_line(BITMAP *bmp, float x1, float y1, float x2, float y2, uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   if (!end_point_inside(bmp, x1, y1) && !end_point_inside(bmp, x2, y2))
      return {1, 0};
   line_steps st = steps_of(x1, y1, x2, y2);
   if (st.n == 0) {
      // Less than one step: aa_line16 plots the start, aa_line32 nothing.
      if (wide)
         return {0, 0};
      splat16_at(bmp, x1, y1, static_cast<uint16_t>(colour));
      return {0, 1};
   }
   int64_t calls = 0;
   float cx = x1, cy = y1;
   for (int64_t i = 0; i < st.n; i++) {
      calls++;
      if (line_splat<T>(bmp, cx, cy, colour) != 0) {
         float x, y;   // not cx, cy themselves: those stay in registers
         i = skip_refused(bmp, st, i, cx, cy, &x, &y);
         cx = x;
         cy = y;
      }
      cx = cx + st.sx;
      cy = cy + st.sy;
   }
   return {0, calls};
}

}   // namespace

line_run aa_line16_counted(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour)
{
   return draw_line<uint16_t>(bmp, x1, y1, x2, y2, colour);
}

line_run aa_line32_counted(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour)
{
   return draw_line<uint32_t>(bmp, x1, y1, x2, y2, static_cast<uint32_t>(colour));
}

int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   return draw_line<uint16_t>(bmp, x1, y1, x2, y2, colour).result;
}

int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   return draw_line<uint32_t>(bmp, x1, y1, x2, y2, static_cast<uint32_t>(colour)).result;
}

namespace {

// The batches take the splats a chunk at a time: the blocks of the next chunk
// are found and their rows prefetched while the blocks of this one are
// blended, so the cache misses of a chunk overlap.
const int chunk = 32;

// The blocks of the splats `from` to `to` - 1 that pass the clip test, in
// order, with their rows prefetched; returns how many.
int find_blocks(const BITMAP *bmp, const float *xy, int from, int to, size_t pixel_bytes, float scale,
                uint32_t mask, splat_block *blocks)
{
   int k = 0;
   for (int i = from; i < to; i++) {
      const float x = xy[2 * static_cast<size_t>(i)], y = xy[2 * static_cast<size_t>(i) + 1];
      const int ix = trunc_clip(x), iy = trunc_clip(y);
      if (block_outside(bmp, ix, iy))
         continue;
      splat_block &b = blocks[k++];
      b.top = bmp->line[iy] + static_cast<size_t>(ix) * pixel_bytes;
      b.bottom = bmp->line[iy + 1] + static_cast<size_t>(ix) * pixel_bytes;
      b.fx = fraction(x, scale, mask);
      b.fy = fraction(y, scale, mask);
      __builtin_prefetch(b.top, 1);
      __builtin_prefetch(b.bottom, 1);
   }
   return k;
}

// Blends the blocks in order: the path's kernel, or blend_block16/32.
void blend_blocks(const splat_block *blocks, int n, uint32_t colour, bool wide)
{
   if (wide ? splat_blocks32_simd(blocks, n, colour) : splat_blocks16_simd(blocks, n, colour))
      return;
   for (int i = 0; i < n; i++) {
      const splat_block &b = blocks[i];
      if (wide)
         blend_block32(reinterpret_cast<uint32_t *>(b.top), reinterpret_cast<uint32_t *>(b.bottom), b.fx,
                       b.fy, static_cast<int>(colour));
      else
         blend_block16(reinterpret_cast<uint16_t *>(b.top), reinterpret_cast<uint16_t *>(b.bottom), b.fx,
                       b.fy, static_cast<uint16_t>(colour));
   }
}

// splats16 (wide false) or splats32: the splats in order, returning how many
// the clip test dropped.
int splat_chunks(BITMAP *bmp, const float *xy, int n, uint32_t colour, bool wide)
{
   splat_block blocks[2][chunk];
   int found[2] = {0, 0}, dropped = 0;
   const size_t pixel_bytes = wide ? 4 : 2;
   const float scale = wide ? 256.0f : 32.0f;
   const uint32_t mask = wide ? 255 : 31;
   const auto find = [&](int from, int slot) {
      const int to = n - from > chunk ? from + chunk : n;
      found[slot] = find_blocks(bmp, xy, from, to, pixel_bytes, scale, mask, blocks[slot]);
      dropped += to - from - found[slot];
   };
   if (n <= 0)
      return 0;
   find(0, 0);
   for (int from = 0, slot = 0;; from += chunk, slot ^= 1) {
      const bool last = n - from <= chunk;
      if (!last)
         find(from + chunk, slot ^ 1);
      blend_blocks(blocks[slot], found[slot], colour, wide);
      if (last)
         return dropped;
   }
}

}   // namespace

int splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   CHECK_ARRAY(xy, n);
   return splat_chunks(bmp, xy, n, colour, false);
}

int splats32(BITMAP *bmp, const float *xy, int n, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   CHECK_ARRAY(xy, n);
   return splat_chunks(bmp, xy, n, static_cast<uint32_t>(colour), true);
}
