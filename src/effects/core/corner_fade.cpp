// The four-corner crossfade.
#include <tubefx/core.h>

#include "base/packed.h"
#include "core/checked.h"
#include "core/core_private.h"
#include "simd/simd.h"

// Each floating-point step is rounded as written, never fused into a
// multiply-add: this pragma for the compilers that honour it, and
// -ffp-contract=off (set on the target) for GCC, which does not.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

// The weights are signed 32-bit fixed point with 16 fraction bits, the whole
// weight being value >> 16.  A corner c enters as trunc(c * S); S is 65535/8
// (16-bit) or 65535 (32-bit), so that a corner of 256 gives whole weight 31
// or 255 and every value between the corners stays within the blend's range.
// The accumulators add on uint32_t (wrapping) and are read as int32_t.

namespace tubefx {

namespace {

// trunc(v) as a 32-bit word; values beyond the int32_t range saturate (they
// come only from corners far outside 0..256, whose result is unspecified).
uint32_t fixed_trunc(double v)
{
   if (v >= 2147483648.0)
      return 0x7FFFFFFFu;
   if (v <= -2147483649.0)
      return 0x80000000u;
   return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// Corner values, edge steps and the row loop shared by both pixel sizes.
struct fade_edges {
   uint32_t left, right;             // values at column 0 and column W of the row
   uint32_t left_step, right_step;   // added after each row
};

fade_edges start_edges(double scale, int h, int top_left, int top_right, int bottom_right, int bottom_left)
{
   const double q = scale / h;
   // Differences in 64 bits: exact for every pair of ints.
   const double dl = static_cast<double>(int64_t{bottom_left} - top_left);
   const double dr = static_cast<double>(int64_t{bottom_right} - top_right);
   return {fixed_trunc(top_left * scale), fixed_trunc(top_right * scale), fixed_trunc(dl * q),
           fixed_trunc(dr * q)};
}

// (right - left) / W, truncated, on the signed 32-bit values.
uint32_t pixel_step(const fade_edges &e, int w)
{
   const int32_t d = static_cast<int32_t>(e.right - e.left);
   return static_cast<uint32_t>(d / w);
}

void next_row(fade_edges &e)
{
   e.left += e.left_step;
   e.right += e.right_step;
}

// The edges at row y: y steps added, modulo 2^32 as next_row() adds them.
void skip_rows(fade_edges &e, int y)
{
   e.left += static_cast<uint32_t>(y) * e.left_step;
   e.right += static_cast<uint32_t>(y) * e.right_step;
}

// Rows y0 .. y1 - 1 of the crossfade of the whole w x h area, in both pixel
// sizes: blend16 or blend32 (a[x], b[x], v >> 16), w x h src1's (16-bit) or
// dst's (32-bit).  The weights are those of the whole (the edges start at
// row y0 as the whole call reaches it), so bands of rows, done in any order
// or at once, give the whole call's pixels.
template <class T>
void fade_rows(const picture &dst, const picture &src1, const picture &src2, int top_left, int top_right,
               int bottom_right, int bottom_left, int y0, int y1)
{
   constexpr bool wide = sizeof(T) == 4;
   const int w = wide ? dst.w : src1.w, h = wide ? dst.h : src1.h;
   if (w <= 0 || h <= 0 || y0 >= y1)
      return;
   fade_edges e = start_edges(wide ? 65535.0 : 8191.875, h, top_left, top_right, bottom_right, bottom_left);
   skip_rows(e, y0);
   for (int y = y0; y < y1; y++, next_row(e)) {
      const T *a = row_of<const T>(src1, y), *b = row_of<const T>(src2, y);
      T *out = row_of<T>(dst, y);
      const uint32_t step = pixel_step(e, w);
      bool done;
      if constexpr (wide)
         done = fade_row32_simd(a, b, out, w, e.left, step);
      else
         done = fade_row16_simd(a, b, out, w, e.left, step);
      if (!done)
         fade_pixels(a, b, out, 0, w, e.left, step);
   }
}

}   // namespace

void core_corner_fade16(const picture &dst, const picture &src1, const picture &src2, int top_left,
                        int top_right, int bottom_right, int bottom_left)
{
   fade_rows<uint16_t>(dst, src1, src2, top_left, top_right, bottom_right, bottom_left, 0, src1.h);
}

void core_corner_fade32(const picture &dst, const picture &src1, const picture &src2, int top_left,
                        int top_right, int bottom_right, int bottom_left)
{
   fade_rows<uint32_t>(dst, src1, src2, top_left, top_right, bottom_right, bottom_left, 0, dst.h);
}

void core_corner_fade_rows16(const picture &dst, const picture &src1, const picture &src2, int top_left,
                             int top_right, int bottom_right, int bottom_left, int y0, int y1)
{
   fade_rows<uint16_t>(dst, src1, src2, top_left, top_right, bottom_right, bottom_left, y0, y1);
}

void core_corner_fade_rows32(const picture &dst, const picture &src1, const picture &src2, int top_left,
                             int top_right, int bottom_right, int bottom_left, int y0, int y1)
{
   fade_rows<uint32_t>(dst, src1, src2, top_left, top_right, bottom_right, bottom_left, y0, y1);
}

}   // namespace tubefx

using namespace tubefx;

void tubefx_corner_fade16(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                          int top_left, int top_right, int bottom_right, int bottom_left)
{
   CHECK_FADE16(dst, src1, src2);
   core_corner_fade16(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right, bottom_right,
                      bottom_left);
}

void tubefx_corner_fade32(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                          int top_left, int top_right, int bottom_right, int bottom_left)
{
   CHECK_FADE32(dst, src1, src2);
   core_corner_fade32(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right, bottom_right,
                      bottom_left);
}

void tubefx_corner_fade_rows16(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                               int top_left, int top_right, int bottom_right, int bottom_left, int y0, int y1)
{
   CHECK_FADE16(dst, src1, src2);
   CHECK_ROWS(y0, y1, src1->h, "src1");
   core_corner_fade_rows16(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right,
                           bottom_right, bottom_left, y0, y1);
}

void tubefx_corner_fade_rows32(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                               int top_left, int top_right, int bottom_right, int bottom_left, int y0, int y1)
{
   CHECK_FADE32(dst, src1, src2);
   CHECK_ROWS(y0, y1, dst->h, "dst");
   core_corner_fade_rows32(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right,
                           bottom_right, bottom_left, y0, y1);
}
