// AVX2 bodies of sample_wrap_row16 and sample_wrap_row32: eight positions a
// step, the pixels fetched with gathers.  This file alone is built with
// -mavx2 for them and uses intrinsics only; each step gives, lane for lane,
// what sample_wrap16 / sample_wrap32 give.
//
// A gather takes 32-bit offsets from one base, so the rows must lie at one
// pitch from row 0 (true of views, and of memory bitmaps and their
// sub-bitmaps); a row table is checked once a call.
#include <immintrin.h>

#include <climits>
#include <cstddef>

#include "batch.h"

namespace tubefx {

namespace {

// Row y at row 0 + y * pitch for every y, and every byte offset of a pixel
// within int32.
bool one_pitch(const picture &pic, uint32_t h, int64_t row_size, int32_t &pitch)
{
   const auto at = [&pic](uint32_t y) {
      return static_cast<int64_t>(reinterpret_cast<uintptr_t>(row_bytes(pic, static_cast<int>(y))));
   };
   const int64_t p = h <= 1 ? 0 : pic.line ? at(1) - at(0) : static_cast<int64_t>(pic.pitch);
   const int64_t step = p < 0 ? -p : p;
   if (step > INT_MAX || step * int64_t{h - 1} + row_size > INT_MAX)
      return false;
   if (pic.line)
      for (uint32_t y = 2; y < h; y++)
         if (at(y) - at(y - 1) != p)
            return false;
   pitch = static_cast<int32_t>(p);
   return true;
}

// The constants of one side.
struct side_lanes {
   __m256i size, d, c, mask;
   bool pow2;
};

side_lanes lanes_of(const wrap_side &s)
{
   return {_mm256_set1_epi32(static_cast<int>(s.size)), _mm256_set1_epi32(static_cast<int>(s.d)),
           _mm256_set1_epi32(static_cast<int>(s.c)), _mm256_set1_epi32(static_cast<int>(s.d - 1)), s.pow2};
}

// trunc(v) & 0xFFFF for every float.  r = v - trunc(v / 65536) * 65536 is
// exact (v / 65536 and the product are; the difference by Sterbenz's lemma),
// below 65536 in magnitude and of v's sign, so trunc(v) = trunc(v / 65536) *
// 65536 + trunc(r) and the conversion of r keeps the low 16 bits of the exact
// whole number however large v is.  NaN and infinities end as NaN, whose
// conversion gives 0x80000000, low bits 0.
inline __m256i whole16(__m256 v)
{
   const __m256 t =
      _mm256_round_ps(_mm256_mul_ps(v, _mm256_set1_ps(0x1p-16f)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
   const __m256 r = _mm256_sub_ps(v, _mm256_mul_ps(t, _mm256_set1_ps(65536.0f)));
   return _mm256_and_si256(_mm256_cvttps_epi32(r), _mm256_set1_epi32(0xFFFF));
}

// u mod d, u = 0..65535: ((c * u mod 2^32) * d) >> 32 (see sample.cpp), or a
// mask for powers of two.
inline __m256i wrap_lanes(__m256i u, const side_lanes &s)
{
   if (s.pow2)
      return _mm256_and_si256(u, s.mask);
   const __m256i low = _mm256_mullo_epi32(s.c, u);
   const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(low, s.d), 32);
   const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(low, 32), s.d);
   return _mm256_blend_epi32(even, odd, 0xAA);
}

// The next column (row), 0 after the last.
inline __m256i next_lanes(__m256i i, const side_lanes &s)
{
   const __m256i n = _mm256_add_epi32(i, _mm256_set1_epi32(1));
   return _mm256_andnot_si256(_mm256_cmpeq_epi32(n, s.size), n);
}

// The scaled weight of a fraction: f for 0..top - 1, top + 1 for top
// (scale5 and scale8 of the weights that can occur).
inline __m256i scaled5(__m256i f)
{
   return _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_add_epi32(f, _mm256_set1_epi32(1)), 5));
}

inline __m256i scaled8(__m256i f)
{
   return _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_add_epi32(f, _mm256_set1_epi32(1)), 8));
}

// trunc(v * scale) & mask: where v * scale leaves the int32 range the
// conversion gives 0x80000000, and the exact whole number (a float that
// large is a multiple of 256) has low bits 0 as well; NaN and infinities 0.
inline __m256i fraction(__m256 v, float scale, int mask)
{
   return _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(v, _mm256_set1_ps(scale))),
                           _mm256_set1_epi32(mask));
}

// p / 2^5 and p / 2^8 truncated toward zero, p read as signed.
inline __m256i trunc_shift5(__m256i p)
{
   return _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_srli_epi32(_mm256_srai_epi32(p, 31), 27)), 5);
}

inline __m256i trunc_shift8(__m256i p)
{
   return _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_srli_epi32(_mm256_srai_epi32(p, 31), 24)), 8);
}

// ---- 16-bit: one 5-6-5 pixel in the low half of each 32-bit lane -----------

inline __m256i spread16(__m256i v)
{
   return _mm256_and_si256(_mm256_or_si256(v, _mm256_slli_epi32(v, 16)), _mm256_set1_epi32(0x07E0F81F));
}

// sa + trunc_shift((sb - sa) * s, 5) on spread forms.
inline __m256i blend_spread16(__m256i sa, __m256i sb, __m256i s)
{
   return _mm256_add_epi32(sa, trunc_shift5(_mm256_mullo_epi32(_mm256_sub_epi32(sb, sa), s)));
}

inline __m256i pack16(__m256i r)
{
   return _mm256_or_si256(_mm256_and_si256(r, _mm256_set1_epi32(0xF81F)),
                          _mm256_and_si256(_mm256_srli_epi32(r, 16), _mm256_set1_epi32(0x07E0)));
}

// Pixels x0 and x1 of the rows at byte offsets `row` from base, for x0 < w:
// the 32-bit word at x0 holds both, but at the last column (`edge`) it would
// pass the row's end, so there the word at x0 - 1 gives x0 in its high half
// and the row's first word gives x1 = 0.
inline void pair16(const int *base, __m256i row, __m256i x0, __m256i edge, bool any_edge, __m256i &p0,
                   __m256i &p1)
{
   const __m256i low = _mm256_set1_epi32(0xFFFF);
   const __m256i word = _mm256_i32gather_epi32(
      base, _mm256_add_epi32(row, _mm256_slli_epi32(_mm256_add_epi32(x0, edge), 1)), 1);
   p0 = _mm256_and_si256(word, low);
   p1 = _mm256_srli_epi32(word, 16);
   if (any_edge) {
      const __m256i first = _mm256_and_si256(_mm256_i32gather_epi32(base, row, 1), low);
      p0 = _mm256_blendv_epi8(p0, p1, edge);
      p1 = _mm256_blendv_epi8(p1, first, edge);
   }
}

// ---- 32-bit: one 8-8-8 pixel a lane ------------------------------------------

// (a + trunc_shift((lane(b) - lane(a)) * s, 8)) & lane for both lanes.  The
// green product is a multiple of 256, so its shift needs no rounding step.
inline __m256i blend_scaled32(__m256i a, __m256i b, __m256i s)
{
   const __m256i m_rb = _mm256_set1_epi32(0x00FF00FF);
   const __m256i m_g = _mm256_set1_epi32(0x0000FF00);
   const __m256i d1 = _mm256_sub_epi32(_mm256_and_si256(b, m_rb), _mm256_and_si256(a, m_rb));
   const __m256i d2 = _mm256_sub_epi32(_mm256_and_si256(b, m_g), _mm256_and_si256(a, m_g));
   const __m256i q1 = trunc_shift8(_mm256_mullo_epi32(d1, s));
   const __m256i q2 = _mm256_srai_epi32(_mm256_mullo_epi32(d2, s), 8);
   return _mm256_or_si256(_mm256_and_si256(_mm256_add_epi32(a, q1), m_rb),
                          _mm256_and_si256(_mm256_add_epi32(a, q2), m_g));
}

}   // namespace

int sample_row16_avx2(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint16_t *out)
{
   int32_t pitch;
   if (w.size < 2 || !one_pitch(p, h.size, int64_t{w.size} * 2, pitch))
      return 0;
   const int *base = reinterpret_cast<const int *>(row_bytes(p, 0));
   const side_lanes lw = lanes_of(w), lh = lanes_of(h);
   const __m256i last = _mm256_set1_epi32(static_cast<int>(w.size - 1));
   const __m256i vpitch = _mm256_set1_epi32(pitch);
   const __m256i spread_mask = _mm256_set1_epi32(0x07E0F81F);
   int i = 0;
   for (; i + 8 <= n; i += 8) {
      const __m256 x = _mm256_loadu_ps(xs + i), y = _mm256_loadu_ps(ys + i);
      const __m256i x0 = wrap_lanes(whole16(x), lw);
      const __m256i y0 = wrap_lanes(whole16(y), lh);
      const __m256i y1 = next_lanes(y0, lh);
      const __m256i sx = scaled5(fraction(x, 32.0f, 31)), sy = scaled5(fraction(y, 32.0f, 31));
      const __m256i edge = _mm256_cmpeq_epi32(x0, last);
      const bool any_edge = !_mm256_testz_si256(edge, edge);
      __m256i a, b, c, d;
      pair16(base, _mm256_mullo_epi32(y0, vpitch), x0, edge, any_edge, a, b);
      pair16(base, _mm256_mullo_epi32(y1, vpitch), x0, edge, any_edge, c, d);
      // Both rows across with sx, then top toward bottom with sy;
      // spread16(pack16(r)) is r & 0x07E0F81F.
      const __m256i top = _mm256_and_si256(blend_spread16(spread16(a), spread16(b), sx), spread_mask);
      const __m256i bottom = _mm256_and_si256(blend_spread16(spread16(c), spread16(d), sx), spread_mask);
      const __m256i r = pack16(blend_spread16(top, bottom, sy));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                       _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1)));
   }
   return i;
}

int sample_row32_avx2(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint32_t *out)
{
   int32_t pitch;
   if (!one_pitch(p, h.size, int64_t{w.size} * 4, pitch))
      return 0;
   const int *base = reinterpret_cast<const int *>(row_bytes(p, 0));
   const side_lanes lw = lanes_of(w), lh = lanes_of(h);
   const __m256i vpitch = _mm256_set1_epi32(pitch);
   int i = 0;
   for (; i + 8 <= n; i += 8) {
      const __m256 x = _mm256_loadu_ps(xs + i), y = _mm256_loadu_ps(ys + i);
      const __m256i x0 = wrap_lanes(whole16(x), lw), x1 = next_lanes(x0, lw);
      const __m256i y0 = wrap_lanes(whole16(y), lh), y1 = next_lanes(y0, lh);
      const __m256i sx = scaled8(fraction(x, 256.0f, 255)), sy = scaled8(fraction(y, 256.0f, 255));
      const __m256i top_row = _mm256_mullo_epi32(y0, vpitch), bottom_row = _mm256_mullo_epi32(y1, vpitch);
      const __m256i c0 = _mm256_slli_epi32(x0, 2), c1 = _mm256_slli_epi32(x1, 2);
      const __m256i a = _mm256_i32gather_epi32(base, _mm256_add_epi32(top_row, c0), 1);
      const __m256i b = _mm256_i32gather_epi32(base, _mm256_add_epi32(top_row, c1), 1);
      const __m256i c = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom_row, c0), 1);
      const __m256i d = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom_row, c1), 1);
      const __m256i top = blend_scaled32(a, b, sx), bottom = blend_scaled32(c, d, sx);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), blend_scaled32(top, bottom, sy));
   }
   return i;
}

}   // namespace tubefx
