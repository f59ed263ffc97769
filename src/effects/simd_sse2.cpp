// SSE2 kernels: eight 5-6-5 pixels or four 8-8-8 pixels per vector.  Built
// for the x86-64 baseline; the kernels themselves are simd_kernels.inl.
#include <emmintrin.h>

#include "simd.h"

namespace tubefx {

namespace {

using vec16 = __m128i;
using vec32 = __m128i;
constexpr int lanes16 = 8, lanes32 = 4;

inline __m128i load16(const uint16_t *p)
{
   return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline __m128i load32(const uint32_t *p)
{
   return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline void store16(uint16_t *p, __m128i v)
{
   _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}
inline void store32(uint32_t *p, __m128i v)
{
   _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

inline __m128i set1_16(uint32_t x)
{
   return _mm_set1_epi16(static_cast<short>(x & 0xFFFF));
}
inline __m128i add16(__m128i a, __m128i b)
{
   return _mm_add_epi16(a, b);
}
inline __m128i sub16(__m128i a, __m128i b)
{
   return _mm_sub_epi16(a, b);
}
inline __m128i and16(__m128i a, __m128i b)
{
   return _mm_and_si128(a, b);
}
inline __m128i mullo16(__m128i a, __m128i b)
{
   return _mm_mullo_epi16(a, b);
}
inline __m128i mulhi16(__m128i a, __m128i b)
{
   return _mm_mulhi_epi16(a, b);
}
inline __m128i cmpeq16(__m128i a, __m128i b)
{
   return _mm_cmpeq_epi16(a, b);
}
template <int k>
inline __m128i sll16(__m128i a)
{
   return _mm_slli_epi16(a, k);
}
template <int k>
inline __m128i srl16(__m128i a)
{
   return _mm_srli_epi16(a, k);
}
template <int k>
inline __m128i sra16(__m128i a)
{
   return _mm_srai_epi16(a, k);
}

inline __m128i set1_32(uint32_t x)
{
   return _mm_set1_epi32(static_cast<int>(x));
}
inline __m128i add32(__m128i a, __m128i b)
{
   return _mm_add_epi32(a, b);
}
inline __m128i sub32(__m128i a, __m128i b)
{
   return _mm_sub_epi32(a, b);
}
inline __m128i and32(__m128i a, __m128i b)
{
   return _mm_and_si128(a, b);
}
inline __m128i or32(__m128i a, __m128i b)
{
   return _mm_or_si128(a, b);
}
// SSE2 has no 32-bit multiply: for b below 2^16, a * b mod 2^32 is the low
// half of a times b, plus the high half times b and the carry of the low
// product, both in the upper 16 bits.
inline __m128i mullo32(__m128i a, __m128i b)
{
   const __m128i b2 = _mm_or_si128(b, _mm_slli_epi32(b, 16));   // b in both halves
   return _mm_add_epi32(_mm_mullo_epi16(a, b2), _mm_slli_epi32(_mm_mulhi_epu16(a, b2), 16));
}
inline __m128i cmpeq32(__m128i a, __m128i b)
{
   return _mm_cmpeq_epi32(a, b);
}
template <int k>
inline __m128i srl32(__m128i a)
{
   return _mm_srli_epi32(a, k);
}
template <int k>
inline __m128i sra32(__m128i a)
{
   return _mm_srai_epi32(a, k);
}

inline __m128i ramp32(uint32_t v, uint32_t step)
{
   return _mm_add_epi32(
      _mm_set1_epi32(static_cast<int>(v)),
      _mm_set_epi32(static_cast<int>(3 * step), static_cast<int>(2 * step), static_cast<int>(step), 0));
}
// Pixels 0-3 in lo, 4-7 in hi.
inline void ramp32_pair(uint32_t v, uint32_t step, __m128i &lo, __m128i &hi)
{
   lo = ramp32(v, step);
   hi = _mm_add_epi32(lo, _mm_set1_epi32(static_cast<int>(4 * step)));
}
// The shifted values fit 16 bits, so the saturating pack keeps them.
inline __m128i narrow_high16(__m128i lo, __m128i hi)
{
   return _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
}

// lanes16 x lanes16 16-bit values (v[i] lane j) transposed in place.
inline void transpose16(__m128i *v)
{
   __m128i a[8], b[8];
   for (int i = 0; i < 4; i++) {
      a[2 * i] = _mm_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
      a[2 * i + 1] = _mm_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
   }
   for (int i = 0; i < 2; i++) {
      b[4 * i] = _mm_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
      b[4 * i + 1] = _mm_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
      b[4 * i + 2] = _mm_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
      b[4 * i + 3] = _mm_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
   }
   for (int i = 0; i < 4; i++) {
      v[2 * i] = _mm_unpacklo_epi64(b[i], b[i + 4]);
      v[2 * i + 1] = _mm_unpackhi_epi64(b[i], b[i + 4]);
   }
}
// lanes32 x lanes32 32-bit values transposed in place.
inline void transpose32(__m128i *v)
{
   const __m128i a0 = _mm_unpacklo_epi32(v[0], v[1]), a1 = _mm_unpackhi_epi32(v[0], v[1]);
   const __m128i a2 = _mm_unpacklo_epi32(v[2], v[3]), a3 = _mm_unpackhi_epi32(v[2], v[3]);
   v[0] = _mm_unpacklo_epi64(a0, a2);
   v[1] = _mm_unpackhi_epi64(a0, a2);
   v[2] = _mm_unpacklo_epi64(a1, a3);
   v[3] = _mm_unpackhi_epi64(a1, a3);
}

#include "simd_kernels.inl"

}   // namespace

SIMD_ENTRY_POINTS(sse2)

}   // namespace tubefx
