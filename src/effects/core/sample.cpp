// Bilinear sampling with wrap-around, one position or a row of them.
#include <tubefx/core.h>

#include <cmath>

#include "base/batch.h"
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

namespace tubefx {

namespace {

// trunc(v) as a 32-bit two's-complement value.  Where the truncated value fits
// an int32 this is the conversion itself.  Beyond it (a float that large is a
// whole number already) it is the low 32 bits of the exact whole number, so
// the low bits that the wrap and the fractions use stay those of unbounded
// integer arithmetic.  NaN and infinities give 0.
int32_t trunc_wrap(float v)
{
   if (v >= -2147483648.0f && v < 2147483648.0f)
      return static_cast<int32_t>(v);
   if (!std::isfinite(v))
      return 0;
   double low = std::fmod(static_cast<double>(v), 4294967296.0);   // exact, |low| < 2^32
   return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(low)));
}

// Column (row) of the whole part: trunc(v) taken to 16 bits unsigned, then
// modulo the size.
uint32_t wrap_whole(float v, int size)
{
   return (static_cast<uint32_t>(trunc_wrap(v)) & 0xFFFFu) % static_cast<uint32_t>(size);
}

// blend16 / blend32 of two pixels of T held in words, s the scaled weight.
template <class T>
uint32_t blend_of(uint32_t a, uint32_t b, uint32_t s)
{
   if constexpr (sizeof(T) == 2)
      return blend_scaled16(a, b, s);
   else
      return blend_scaled32(a, b, s);
}

// The four pixels of T around (x0, y0), x1 and y1 their neighbours, mixed:
// both rows across with the scaled weight sx, then top toward bottom with sy.
template <class T>
uint32_t bilinear(const picture &p, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t sx,
                  uint32_t sy)
{
   const T *top_row = row_of<const T>(p, static_cast<int>(y0));
   const T *bottom_row = row_of<const T>(p, static_cast<int>(y1));
   const uint32_t top = blend_of<T>(top_row[x0], top_row[x1], sx);
   const uint32_t bottom = blend_of<T>(bottom_row[x0], bottom_row[x1], sx);
   return blend_of<T>(top, bottom, sy);
}

// The scaled weight of the fraction of v for pixels of T: scale5(trunc(v *
// 32) & 31) or scale8(trunc(v * 256) & 255).
template <class T>
uint32_t fraction_weight(float v)
{
   if constexpr (sizeof(T) == 2)
      return static_cast<uint32_t>(scale5(trunc_wrap(v * 32.0f) & 31));
   else
      return static_cast<uint32_t>(scale8(trunc_wrap(v * 256.0f) & 255));
}

// The whole part of v as a column (row) of the side, and its neighbour.
uint32_t wrap_index(float v, const wrap_side &s)
{
   return wrap_mod(static_cast<uint32_t>(trunc_wrap(v)) & 0xFFFFu, s);
}

uint32_t next_index(uint32_t i, const wrap_side &s)
{
   return i + 1 == s.size ? 0 : i + 1;
}

}   // namespace

// A side (width or height, 1 or more) for the batch's wrap: u mod d by a
// multiplication, u = 0..65535 and d = min(side, 65536).
//
// Why ((c * u mod 2^32) * d) >> 32 is u mod d, with c = ceil(2^32 / d):
// for d = 1, c is 2^32, 0 modulo 2^32, and the result 0.  For 2 <= d <= 65536
// write c * d = 2^32 + e, 0 <= e < d (e = 0 when d divides 2^32), and
// u = q * d + r, 0 <= r < d.  Then c * u = q * 2^32 + (q * e + c * r), and
// L = q * e + c * r = (r * 2^32 + e * u) / d  (multiply by d, use c * d and
// q * d = u - r).  As e * u < 2^32 (e <= 65534 when e > 0, u <= 65535) and
// r <= d - 1, L < 2^32: L is c * u mod 2^32 itself.  L * d = r * 2^32 + e * u
// with e * u < 2^32, so (L * d) >> 32 = r.
wrap_side wrap_side_of(int side)
{
   wrap_side s;
   s.size = static_cast<uint32_t>(side);
   s.d = side < 65536 ? s.size : 65536u;
   s.c = 0xFFFFFFFFu / s.d + 1u;   // ceil(2^32 / d), 2^32 wrapping to 0 for d = 1
   s.pow2 = (s.d & (s.d - 1)) == 0;
   return s;
}

uint32_t wrap_mod(uint32_t u, const wrap_side &s)
{
   if (s.pow2)
      return u & (s.d - 1);
   return static_cast<uint32_t>((uint64_t{s.c * u} * s.d) >> 32);
}

namespace {

// core_sample_wrap16 / 32: one position.
template <class T>
T sample_point(const picture &p, float x, float y)
{
   if (p.w <= 0 || p.h <= 0)
      return 0;   // no pixel to wrap onto
   const uint32_t x0 = wrap_whole(x, p.w), x1 = (x0 + 1) % static_cast<uint32_t>(p.w);
   const uint32_t y0 = wrap_whole(y, p.h), y1 = (y0 + 1) % static_cast<uint32_t>(p.h);
   return static_cast<T>(bilinear<T>(p, x0, x1, y0, y1, fraction_weight<T>(x), fraction_weight<T>(y)));
}

// core_sample_wrap_row16 / 32: the SIMD path's whole vectors, then the
// scalar loop for the rest, the wrap without a division.
template <class T>
void sample_row(const picture &p, const float *xs, const float *ys, int n, T *out)
{
   if (n <= 0)
      return;
   if (p.w <= 0 || p.h <= 0) {
      for (int i = 0; i < n; i++)
         out[i] = 0;
      return;
   }
   const wrap_side w = wrap_side_of(p.w), h = wrap_side_of(p.h);
   int i;
   if constexpr (sizeof(T) == 2)
      i = sample_row16_simd(p, w, h, xs, ys, n, out);
   else
      i = sample_row32_simd(p, w, h, xs, ys, n, out);
   for (; i < n; i++) {
      const uint32_t x0 = wrap_index(xs[i], w), y0 = wrap_index(ys[i], h);
      out[i] = static_cast<T>(bilinear<T>(p, x0, next_index(x0, w), y0, next_index(y0, h),
                                          fraction_weight<T>(xs[i]), fraction_weight<T>(ys[i])));
   }
}

}   // namespace

uint16_t core_sample_wrap16(const picture &p, float x, float y)
{
   return sample_point<uint16_t>(p, x, y);
}

uint32_t core_sample_wrap32(const picture &p, float x, float y)
{
   return sample_point<uint32_t>(p, x, y);
}

void core_sample_wrap_row16(const picture &p, const float *xs, const float *ys, int n, uint16_t *out)
{
   sample_row(p, xs, ys, n, out);
}

void core_sample_wrap_row32(const picture &p, const float *xs, const float *ys, int n, uint32_t *out)
{
   sample_row(p, xs, ys, n, out);
}

}   // namespace tubefx

using namespace tubefx;

uint16_t tubefx_sample_wrap16(const tubefx_view *view, float x, float y)
{
   CHECK_VIEW(view, 16);
   return core_sample_wrap16(picture_of(view), x, y);
}

uint32_t tubefx_sample_wrap32(const tubefx_view *view, float x, float y)
{
   CHECK_VIEW(view, 32);
   return core_sample_wrap32(picture_of(view), x, y);
}

void tubefx_sample_wrap_row16(const tubefx_view *view, const float *xs, const float *ys, int n, uint16_t *out)
{
   CHECK_VIEW(view, 16);
   CHECK_SAMPLE_ARRAYS(xs, ys, out, n);
   core_sample_wrap_row16(picture_of(view), xs, ys, n, out);
}

void tubefx_sample_wrap_row32(const tubefx_view *view, const float *xs, const float *ys, int n, uint32_t *out)
{
   CHECK_VIEW(view, 32);
   CHECK_SAMPLE_ARRAYS(xs, ys, out, n);
   core_sample_wrap_row32(picture_of(view), xs, ys, n, out);
}
