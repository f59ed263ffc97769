#include <allegro.h>

#include <climits>
#include <cmath>

#include "effects.h"
#include "packed.h"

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
