#include <allegro.h>

#include <climits>
#include <cmath>

#include "batch.h"
#include "effects.h"
#include "packed.h"
#ifdef TUBEFX_HAVE_SIMD
#include "simd.h"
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

}   // namespace

int splat16(BITMAP *bmp, float x, float y, uint16_t colour)
{
   int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(bmp, ix, iy))
      return 1;
   uint32_t fx = fraction(x, 32.0f, 31), fy = fraction(y, 32.0f, 31);
   uint32_t s_tl = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fx) * (31 - fy)) >> 5)));
   uint32_t s_tr = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fy) * fx) >> 5)));
   uint32_t s_br = static_cast<uint32_t>(scale5(static_cast<int32_t>((fx * fy) >> 5)));
   uint32_t s_bl = static_cast<uint32_t>(scale5(static_cast<int32_t>(((31 - fx) * fy) >> 5)));
   uint32_t sc = spread16(colour);
   uint16_t *top = reinterpret_cast<uint16_t *>(bmp->line[iy]) + ix;
   uint16_t *bottom = reinterpret_cast<uint16_t *>(bmp->line[iy + 1]) + ix;
   // Top-left, top-right, bottom-right, bottom-left; weight 0 rewrites too.
   top[0] = static_cast<uint16_t>(pack16(blend_spread16(spread16(top[0]), sc, s_tl)));
   top[1] = static_cast<uint16_t>(pack16(blend_spread16(spread16(top[1]), sc, s_tr)));
   bottom[1] = static_cast<uint16_t>(pack16(blend_spread16(spread16(bottom[1]), sc, s_br)));
   bottom[0] = static_cast<uint16_t>(pack16(blend_spread16(spread16(bottom[0]), sc, s_bl)));
   return 0;
}

int splat32(BITMAP *bmp, float x, float y, int colour)
{
   int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(bmp, ix, iy))
      return 1;
   uint32_t fx = fraction(x, 256.0f, 255), fy = fraction(y, 256.0f, 255);
   uint32_t s_tl = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fx) * (255 - fy)) >> 8)));
   uint32_t s_tr = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fy) * fx) >> 8)));
   uint32_t s_br = static_cast<uint32_t>(scale8(static_cast<int32_t>((fx * fy) >> 8)));
   uint32_t s_bl = static_cast<uint32_t>(scale8(static_cast<int32_t>(((255 - fx) * fy) >> 8)));
   uint32_t c = static_cast<uint32_t>(colour);
   uint32_t *top = reinterpret_cast<uint32_t *>(bmp->line[iy]) + ix;
   uint32_t *bottom = reinterpret_cast<uint32_t *>(bmp->line[iy + 1]) + ix;
   top[0] = blend_scaled32(top[0], c, s_tl);
   top[1] = blend_scaled32(top[1], c, s_tr);
   bottom[1] = blend_scaled32(bottom[1], c, s_br);
   bottom[0] = blend_scaled32(bottom[0], c, s_bl);
   return 0;
}

int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour)
{
   if (!end_point_inside(bmp, x1, y1) && !end_point_inside(bmp, x2, y2))
      return 1;
   line_steps st = steps_of(x1, y1, x2, y2);
   if (st.n == 0) {
      splat16(bmp, x1, y1, colour);
      return 0;
   }
   float cx = x1, cy = y1;
   for (int64_t i = 0; i < st.n; i++) {
      if (splat16(bmp, cx, cy, colour) != 0 && line_out_for_good(bmp, cx, cy, st.sx, st.sy))
         break;
      cx = cx + st.sx;
      cy = cy + st.sy;
   }
   return 0;
}

int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour)
{
   if (!end_point_inside(bmp, x1, y1) && !end_point_inside(bmp, x2, y2))
      return 1;
   line_steps st = steps_of(x1, y1, x2, y2);
   float cx = x1, cy = y1;
   for (int64_t i = 0; i < st.n; i++) {
      if (splat32(bmp, cx, cy, colour) != 0 && line_out_for_good(bmp, cx, cy, st.sx, st.sy))
         break;
      cx = cx + st.sx;
      cy = cy + st.sy;
   }
   return 0;
}

namespace {

// Whether a splat at (x, y) passes the clip test, and its block's top-left
// pixel (ix, iy) when it does.
bool block_at(const BITMAP *bmp, float x, float y, int &ix, int &iy)
{
   ix = trunc_clip(x);
   iy = trunc_clip(y);
   return !block_outside(bmp, ix, iy);
}

#ifdef TUBEFX_HAVE_SIMD
// The SSE2 batches take the splats a chunk at a time: the blocks of the next
// chunk are found and their rows prefetched while the blocks of this one are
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
      int ix, iy;
      if (!block_at(bmp, x, y, ix, iy))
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

int splats_sse2(BITMAP *bmp, const float *xy, int n, uint32_t colour, int bits)
{
   splat_block blocks[2][chunk];
   int found[2] = {0, 0}, dropped = 0;
   const size_t pixel_bytes = bits == 16 ? 2 : 4;
   const float scale = bits == 16 ? 32.0f : 256.0f;
   const uint32_t mask = bits == 16 ? 31 : 255;
   const auto find = [&](int from, int slot) {
      const int to = n - from > chunk ? from + chunk : n;
      found[slot] = find_blocks(bmp, xy, from, to, pixel_bytes, scale, mask, blocks[slot]);
      dropped += to - from - found[slot];
   };
   if (n > 0)
      find(0, 0);
   for (int from = 0, slot = 0; from < n; from += chunk, slot ^= 1) {
      if (n - from > chunk)
         find(from + chunk, slot ^ 1);
      if (bits == 16)
         splat_blocks16_sse2(blocks[slot], found[slot], colour);
      else
         splat_blocks32_sse2(blocks[slot], found[slot], colour);
      if (n - from <= chunk)
         break;
   }
   return dropped;
}
#endif

// How many splats ahead of the one drawn the plain batches prefetch: enough
// cache misses in flight to cover the memory's latency.
const int splats_ahead = 16;

}   // namespace

// The plain batches start fetching both rows of the block of the splat that
// comes splats_ahead later (the prefetches sit in the loops themselves: a
// function that only prefetches counts as doing nothing, and its calls are
// dropped).
int splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour)
{
#ifdef TUBEFX_HAVE_SIMD
   if (simd_path() >= simd_sse2)
      return splats_sse2(bmp, xy, n, colour, 16);
#endif
   int dropped = 0;
   for (int i = 0; i < n; i++) {
      const float *p = xy + 2 * static_cast<size_t>(i);
      int ix, iy;
      if (i < n - splats_ahead && block_at(bmp, p[2 * splats_ahead], p[2 * splats_ahead + 1], ix, iy)) {
         __builtin_prefetch(bmp->line[iy] + 2 * static_cast<size_t>(ix), 1);
         __builtin_prefetch(bmp->line[iy + 1] + 2 * static_cast<size_t>(ix), 1);
      }
      dropped += splat16(bmp, p[0], p[1], colour);
   }
   return dropped;
}

int splats32(BITMAP *bmp, const float *xy, int n, int colour)
{
#ifdef TUBEFX_HAVE_SIMD
   if (simd_path() >= simd_sse2)
      return splats_sse2(bmp, xy, n, static_cast<uint32_t>(colour), 32);
#endif
   int dropped = 0;
   for (int i = 0; i < n; i++) {
      const float *p = xy + 2 * static_cast<size_t>(i);
      int ix, iy;
      if (i < n - splats_ahead && block_at(bmp, p[2 * splats_ahead], p[2 * splats_ahead + 1], ix, iy)) {
         __builtin_prefetch(bmp->line[iy] + 4 * static_cast<size_t>(ix), 1);
         __builtin_prefetch(bmp->line[iy + 1] + 4 * static_cast<size_t>(ix), 1);
      }
      dropped += splat32(bmp, p[0], p[1], colour);
   }
   return dropped;
}
