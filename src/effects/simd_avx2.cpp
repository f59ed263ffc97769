// AVX2 kernels: sixteen 5-6-5 pixels or eight 8-8-8 pixels per step.  This
// file alone is built with -mavx2 and uses intrinsics only (see simd.h for
// the arithmetic, the same as in simd_sse2.cpp).
#include <immintrin.h>

#include "simd.h"

namespace {

// blend16 of sixteen pixels; s the scaled weights (0..32) per lane, s6 = s << 6.
inline __m256i blend16x16(__m256i a, __m256i b, __m256i s, __m256i s6)
{
   const __m256i m_red = _mm256_set1_epi16(static_cast<short>(0xF800));
   const __m256i m_green = _mm256_set1_epi16(0x07E0);
   const __m256i m_blue = _mm256_set1_epi16(0x001F);
   const __m256i dr = _mm256_sub_epi16(_mm256_srli_epi16(b, 11), _mm256_srli_epi16(a, 11));
   const __m256i dg32 = _mm256_sub_epi16(_mm256_and_si256(b, m_green), _mm256_and_si256(a, m_green));
   const __m256i db = _mm256_sub_epi16(_mm256_and_si256(b, m_blue), _mm256_and_si256(a, m_blue));
   // Multiplying by s * 64 puts floor(dr * s / 32) straight into bits 11-15, and the mask drops
   // the fraction. With dr = -1 and s = 16 the product is 0xFC00, masked to 0xF800, which is -1 in
   // the red field.
   const __m256i red = _mm256_and_si256(_mm256_mullo_epi16(dr, s6), m_red);
   // dg32 is the green difference times 32, so the high half of the product is floor(difference *
   // s / 32): a difference of 3 at s = 16 gives 96 * 1024 = 98304, whose high half is 1.
   const __m256i green = _mm256_slli_epi16(_mm256_mulhi_epi16(dg32, s6), 5);
   // Blue's rounding follows the sign of a 16-bit sum built from all three differences, not from
   // db alone, so the red and green terms cannot be dropped.
   const __m256i low = _mm256_add_epi16(dr, _mm256_srai_epi16(db, 15));
   const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(dg32, s), low);
   const __m256i up = _mm256_and_si256(_mm256_srai_epi16(top, 15), m_blue);
   // When up is 31 the shift rounds up instead of down: db = -1 at s = 16 gives (-16 + 31) >> 5 =
   // 0, where the bare shift would give -1.
   const __m256i blue = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(db, s), up), 5);
   // Each field ends between its values in a and b, so borrows from negative steps cancel in the
   // full sum and a carry out of bit 15 just drops.
   return _mm256_add_epi16(_mm256_add_epi16(a, red), _mm256_add_epi16(green, blue));
}

// blend32 of eight pixels; s the scaled weights (0..256) per lane.
inline __m256i blend8_32(__m256i a, __m256i b, __m256i s)
{
   const __m256i m_rb = _mm256_set1_epi32(0x00FF00FF);
   const __m256i m_g = _mm256_set1_epi32(0x0000FF00);
   const __m256i d1 = _mm256_sub_epi32(_mm256_and_si256(b, m_rb), _mm256_and_si256(a, m_rb));
   const __m256i d2 = _mm256_sub_epi32(_mm256_and_si256(b, m_g), _mm256_and_si256(a, m_g));
   // Two channels share this product, which can wrap at large weights; after the shift the lost
   // bits lie above bit 23, where m_rb clears them.
   const __m256i p1 = _mm256_mullo_epi32(d1, s);
   // trunc_shift(p1, 8); p2 is a multiple of 256, so its shift is exact.
   const __m256i q1 =
      _mm256_srai_epi32(_mm256_add_epi32(p1, _mm256_srli_epi32(_mm256_srai_epi32(p1, 31), 24)), 8);
   const __m256i q2 = _mm256_srai_epi32(_mm256_mullo_epi32(d2, s), 8);
   // The whole of a is added before masking, so its other channel and the fraction bits can carry
   // into the byte kept; masking a first would change pixels. The top byte comes out 0.
   return _mm256_or_si256(_mm256_and_si256(_mm256_add_epi32(a, q1), m_rb),
                          _mm256_and_si256(_mm256_add_epi32(a, q2), m_g));
}

// v + i * step for i = first, first + 1, ..., first + 3 in each 128-bit half,
// the upper half starting `upper` steps further.
inline __m256i ramp(uint32_t v, uint32_t step, uint32_t first, uint32_t upper)
{
   // Unsigned arithmetic lets the running value wrap modulo 2^32.
   const uint32_t lo = v + first * step, hi = lo + upper * step;
   return _mm256_setr_epi32(static_cast<int>(lo), static_cast<int>(lo + step),
                            static_cast<int>(lo + 2 * step), static_cast<int>(lo + 3 * step),
                            static_cast<int>(hi), static_cast<int>(hi + step),
                            static_cast<int>(hi + 2 * step), static_cast<int>(hi + 3 * step));
}

}   // namespace

// Returns the pixels done, a multiple of 16 (n = 37 gives 32, n below 16 gives 0); the rest of out
// is untouched. s must be 0 to 32.
int blend_row16_avx2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const __m256i vs = _mm256_set1_epi16(static_cast<short>(s));
   const __m256i vs6 = _mm256_set1_epi16(static_cast<short>(s << 6));
   int x = 0;
   for (; x + 16 <= n; x += 16) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + x));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), blend16x16(va, vb, vs, vs6));
   }
   return x;
}

// The colour stands in for a, so s = 0 gives the colour and s = 32 gives b unchanged.
int tint_row16_avx2(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const __m256i va = _mm256_set1_epi16(static_cast<short>(colour & 0xFFFF));
   const __m256i vs = _mm256_set1_epi16(static_cast<short>(s));
   const __m256i vs6 = _mm256_set1_epi16(static_cast<short>(s << 6));
   int x = 0;
   for (; x + 16 <= n; x += 16) {
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), blend16x16(va, vb, vs, vs6));
   }
   return x;
}

int fade_row16_avx2(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   // packs works within each 128-bit half, so one vector holds the running
   // values of pixels 0-3 and 8-11, the other those of 4-7 and 12-15.
   __m256i v_lo = ramp(v, step, 0, 8);
   __m256i v_hi = ramp(v, step, 4, 8);
   const __m256i inc = _mm256_set1_epi32(static_cast<int>(16 * step));
   const __m256i top = _mm256_set1_epi16(31);
   int x = 0;
   for (; x + 16 <= n; x += 16) {
      const __m256i w = _mm256_packs_epi32(_mm256_srai_epi32(v_lo, 16), _mm256_srai_epi32(v_hi, 16));
      // Equal lanes compare as -1, so subtracting turns weight 31 into 32 and full weight reaches
      // b exactly. Nothing clamps here: the row's weights must already lie in 0 to 31.
      const __m256i vs = _mm256_sub_epi16(w, _mm256_cmpeq_epi16(w, top));
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + x));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                          blend16x16(va, vb, vs, _mm256_slli_epi16(vs, 6)));
      v_lo = _mm256_add_epi32(v_lo, inc);
      v_hi = _mm256_add_epi32(v_hi, inc);
   }
   // The running value is not handed back, so the pixels left over start from v + x * step.
   return x;
}

int fade_row32_avx2(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   __m256i vv = ramp(v, step, 0, 4);
   const __m256i inc = _mm256_set1_epi32(static_cast<int>(8 * step));
   const __m256i top = _mm256_set1_epi32(255);
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      const __m256i w = _mm256_srai_epi32(vv, 16);
      // The same step on the 8-bit scale: 255 becomes 256, and 254 stays as it is.
      const __m256i vs = _mm256_sub_epi32(w, _mm256_cmpeq_epi32(w, top));
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + x));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), blend8_32(va, vb, vs));
      vv = _mm256_add_epi32(vv, inc);
   }
   return x;
}
