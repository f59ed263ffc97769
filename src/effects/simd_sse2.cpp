// SSE2 kernels: eight 5-6-5 pixels or four 8-8-8 pixels per step.  Built for
// the x86-64 baseline, intrinsics only (see simd.h for the arithmetic).
#include <emmintrin.h>

#include "simd.h"

namespace {

// blend16 of eight pixels; s the scaled weights (0..32) per lane, s6 = s << 6.
inline __m128i blend8(__m128i a, __m128i b, __m128i s, __m128i s6)
{
   const __m128i m_red = _mm_set1_epi16(static_cast<short>(0xF800));
   const __m128i m_green = _mm_set1_epi16(0x07E0);
   const __m128i m_blue = _mm_set1_epi16(0x001F);
   // Channel differences: red and blue as plain numbers, green times 32.
   const __m128i dr = _mm_sub_epi16(_mm_srli_epi16(b, 11), _mm_srli_epi16(a, 11));
   const __m128i dg32 = _mm_sub_epi16(_mm_and_si128(b, m_green), _mm_and_si128(a, m_green));
   const __m128i db = _mm_sub_epi16(_mm_and_si128(b, m_blue), _mm_and_si128(a, m_blue));
   // floor(dr * s / 32) << 11: bits 5-9 of dr * s moved to 11-15.
   const __m128i red = _mm_and_si128(_mm_mullo_epi16(dr, s6), m_red);
   // floor(dg * s / 32) << 5: the high half of dg * 32 * s * 64.
   const __m128i green = _mm_slli_epi16(_mm_mulhi_epi16(dg32, s6), 5);
   // Sign of the wrapped spread product (see simd.h): bit 15 of
   // dg * 32 * s + dr - (db < 0).
   const __m128i low = _mm_add_epi16(dr, _mm_srai_epi16(db, 15));
   const __m128i top = _mm_add_epi16(_mm_mullo_epi16(dg32, s), low);
   const __m128i up = _mm_and_si128(_mm_srai_epi16(top, 15), m_blue);
   const __m128i blue = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(db, s), up), 5);
   return _mm_add_epi16(_mm_add_epi16(a, red), _mm_add_epi16(green, blue));
}

// blend32 of four pixels; s2 the scaled weight (0..256) in both 16-bit halves
// of each lane.
inline __m128i mul32(__m128i d, __m128i s2)
{
   // d * s mod 2^32 for s below 2^16: low half * s, plus the high half * s
   // and the carry of the low product, both in the upper 16 bits.
   return _mm_add_epi32(_mm_mullo_epi16(d, s2), _mm_slli_epi32(_mm_mulhi_epu16(d, s2), 16));
}

inline __m128i blend4_32(__m128i a, __m128i b, __m128i s2)
{
   const __m128i m_rb = _mm_set1_epi32(0x00FF00FF);
   const __m128i m_g = _mm_set1_epi32(0x0000FF00);
   const __m128i d1 = _mm_sub_epi32(_mm_and_si128(b, m_rb), _mm_and_si128(a, m_rb));
   const __m128i d2 = _mm_sub_epi32(_mm_and_si128(b, m_g), _mm_and_si128(a, m_g));
   const __m128i p1 = mul32(d1, s2);
   // trunc_shift(p1, 8); p2 is a multiple of 256, so its shift is exact.
   const __m128i q1 = _mm_srai_epi32(_mm_add_epi32(p1, _mm_srli_epi32(_mm_srai_epi32(p1, 31), 24)), 8);
   const __m128i q2 = _mm_srai_epi32(mul32(d2, s2), 8);
   return _mm_or_si128(_mm_and_si128(_mm_add_epi32(a, q1), m_rb), _mm_and_si128(_mm_add_epi32(a, q2), m_g));
}

}   // namespace

int blend_row16_sse2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const __m128i vs = _mm_set1_epi16(static_cast<short>(s));
   const __m128i vs6 = _mm_set1_epi16(static_cast<short>(s << 6));
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), blend8(va, vb, vs, vs6));
   }
   return x;
}

int tint_row16_sse2(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const __m128i va = _mm_set1_epi16(static_cast<short>(colour & 0xFFFF));
   const __m128i vs = _mm_set1_epi16(static_cast<short>(s));
   const __m128i vs6 = _mm_set1_epi16(static_cast<short>(s << 6));
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), blend8(va, vb, vs, vs6));
   }
   return x;
}

int fade_row16_sse2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   const __m128i st = _mm_set1_epi32(static_cast<int>(step));
   // Lanes 0-3 and 4-7 of the row's running values.
   __m128i v_lo = _mm_add_epi32(
      _mm_set1_epi32(static_cast<int>(v)),
      _mm_set_epi32(static_cast<int>(3 * step), static_cast<int>(2 * step), static_cast<int>(step), 0));
   __m128i v_hi = _mm_add_epi32(v_lo, _mm_slli_epi32(st, 2));
   const __m128i inc = _mm_slli_epi32(st, 3);
   const __m128i top = _mm_set1_epi16(31);
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      // Whole weights 0..31, scaled: 31 becomes 32.
      const __m128i w = _mm_packs_epi32(_mm_srai_epi32(v_lo, 16), _mm_srai_epi32(v_hi, 16));
      const __m128i vs = _mm_sub_epi16(w, _mm_cmpeq_epi16(w, top));
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), blend8(va, vb, vs, _mm_slli_epi16(vs, 6)));
      v_lo = _mm_add_epi32(v_lo, inc);
      v_hi = _mm_add_epi32(v_hi, inc);
   }
   return x;
}

int fade_row32_sse2(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   __m128i vv = _mm_add_epi32(
      _mm_set1_epi32(static_cast<int>(v)),
      _mm_set_epi32(static_cast<int>(3 * step), static_cast<int>(2 * step), static_cast<int>(step), 0));
   const __m128i inc = _mm_set1_epi32(static_cast<int>(4 * step));
   const __m128i top = _mm_set1_epi32(255);
   int x = 0;
   for (; x + 4 <= n; x += 4) {
      // Whole weights 0..255, scaled: 255 becomes 256; in both 16-bit halves.
      const __m128i w = _mm_srai_epi32(vv, 16);
      const __m128i vs = _mm_sub_epi32(w, _mm_cmpeq_epi32(w, top));
      const __m128i s2 = _mm_or_si128(vs, _mm_slli_epi32(vs, 16));
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), blend4_32(va, vb, s2));
      vv = _mm_add_epi32(vv, inc);
   }
   return x;
}
