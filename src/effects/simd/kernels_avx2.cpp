// AVX2 kernels: sixteen 5-6-5 pixels or eight 8-8-8 pixels per vector.  This
// file alone is built with -mavx2; the kernels themselves are
// kernels_tpl.h.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace tubefx::avx2 {

namespace {

using vec16 = __m256i;
using vec32 = __m256i;
using vecf = __m256;
constexpr int lanes16 = 16, lanes32 = 8;
constexpr bool mul32_native = true;
// mulhi16 is one instruction (vpmulhw).
constexpr bool mulhi16_native = true;
constexpr bool unroll_rows = false;

inline __m256i load16(const uint16_t *p)
{
   return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
inline __m256i load32(const uint32_t *p)
{
   return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
inline void store16(uint16_t *p, __m256i v)
{
   _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}
inline void store32(uint32_t *p, __m256i v)
{
   _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

inline __m256i set1_16(uint32_t x)
{
   return _mm256_set1_epi16(static_cast<short>(x & 0xFFFF));
}
inline __m256i add16(__m256i a, __m256i b)
{
   return _mm256_add_epi16(a, b);
}
inline __m256i sub16(__m256i a, __m256i b)
{
   return _mm256_sub_epi16(a, b);
}
inline __m256i and16(__m256i a, __m256i b)
{
   return _mm256_and_si256(a, b);
}
inline __m256i mullo16(__m256i a, __m256i b)
{
   return _mm256_mullo_epi16(a, b);
}
inline __m256i mulhi16(__m256i a, __m256i b)
{
   return _mm256_mulhi_epi16(a, b);
}
inline __m256i cmpeq16(__m256i a, __m256i b)
{
   return _mm256_cmpeq_epi16(a, b);
}
template <int k>
inline __m256i sll16(__m256i a)
{
   return _mm256_slli_epi16(a, k);
}
template <int k>
inline __m256i srl16(__m256i a)
{
   return _mm256_srli_epi16(a, k);
}
template <int k>
inline __m256i sra16(__m256i a)
{
   return _mm256_srai_epi16(a, k);
}
inline __m256i bits16(__m256i m, __m256i a, __m256i b)
{
   return _mm256_or_si256(_mm256_and_si256(a, m), _mm256_andnot_si256(m, b));
}
inline __m256i add_where_gt16(__m256i x, __m256i p, __m256i q, __m256i k)
{
   return _mm256_add_epi16(x, _mm256_and_si256(_mm256_cmpgt_epi16(p, q), k));
}
inline __m256i avg16(__m256i a, __m256i b)
{
   return _mm256_avg_epu16(a, b);
}
inline __m256i cmpgt16(__m256i a, __m256i b)
{
   return _mm256_cmpgt_epi16(a, b);
}
// a <= b unsigned: nothing is left of a - b saturated at 0.
inline __m256i cmple16u(__m256i a, __m256i b)
{
   return _mm256_cmpeq_epi16(_mm256_subs_epu16(a, b), _mm256_setzero_si256());
}
// The compiler keeps constants in registers across a loop here.
inline __m256i pin16(__m256i v)
{
   return v;
}
inline __m256i opaque16(__m256i v)
{
   asm volatile("" : "+x"(v));
   return v;
}

inline __m256i as16(__m256i v)
{
   return v;
}
inline __m256i as32(__m256i v)
{
   return v;
}

inline __m256i set1_32(uint32_t x)
{
   return _mm256_set1_epi32(static_cast<int>(x));
}
inline __m256i add32(__m256i a, __m256i b)
{
   return _mm256_add_epi32(a, b);
}
inline __m256i sub32(__m256i a, __m256i b)
{
   return _mm256_sub_epi32(a, b);
}
inline __m256i and32(__m256i a, __m256i b)
{
   return _mm256_and_si256(a, b);
}
inline __m256i or32(__m256i a, __m256i b)
{
   return _mm256_or_si256(a, b);
}
inline __m256i xor32(__m256i a, __m256i b)
{
   return _mm256_xor_si256(a, b);
}
inline __m256i clear32(__m256i a, __m256i m)
{
   return _mm256_andnot_si256(m, a);
}
inline __m256i set4_32(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3)
{
   const int a = static_cast<int>(x0), b = static_cast<int>(x1), c = static_cast<int>(x2),
             d = static_cast<int>(x3);
   return _mm256_setr_epi32(a, b, c, d, a, b, c, d);
}
inline __m256i mullo32(__m256i a, __m256i b)
{
   return _mm256_mullo_epi32(a, b);
}
// The products of the even lanes and of the odd lanes, their high halves
// interleaved back.
inline __m256i mulhi32u(__m256i a, __m256i b)
{
   const __m256i even = _mm256_mul_epu32(a, b);
   const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
   return _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
}
inline __m256i cmpeq32(__m256i a, __m256i b)
{
   return _mm256_cmpeq_epi32(a, b);
}
inline __m256i cmpgt32(__m256i a, __m256i b)
{
   return _mm256_cmpgt_epi32(a, b);
}
// Within each 128-bit half (vpermilps), by the low two bits of each index.
inline __m256i permute4_32(__m256i v, __m256i idx)
{
   return _mm256_castps_si256(_mm256_permutevar_ps(_mm256_castsi256_ps(v), idx));
}
template <int k>
inline __m256i sll32(__m256i a)
{
   return _mm256_slli_epi32(a, k);
}
template <int k>
inline __m256i srl32(__m256i a)
{
   return _mm256_srli_epi32(a, k);
}
template <int k>
inline __m256i sra32(__m256i a)
{
   return _mm256_srai_epi32(a, k);
}
inline __m256i select32(__m256i m, __m256i a, __m256i b)
{
   return _mm256_blendv_epi8(b, a, m);
}
inline bool any32(__m256i m)
{
   return !_mm256_testz_si256(m, m);
}

inline __m256 loadf(const float *p)
{
   return _mm256_loadu_ps(p);
}
inline __m256 set1f(float x)
{
   return _mm256_set1_ps(x);
}
inline __m256 mulf(__m256 a, __m256 b)
{
   return _mm256_mul_ps(a, b);
}
inline __m256 subf(__m256 a, __m256 b)
{
   return _mm256_sub_ps(a, b);
}
inline __m256 roundzf(__m256 a)
{
   return _mm256_round_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
inline __m256i cvttf(__m256 a)
{
   return _mm256_cvttps_epi32(a);
}

inline __m256i gather32(const unsigned char *base, __m256i off)
{
   return _mm256_i32gather_epi32(reinterpret_cast<const int *>(base), off, 1);
}
// The pack works within each 128-bit half; the halves are packed together.
inline void store_narrow16(uint16_t *p, __m256i v)
{
   _mm_storeu_si128(reinterpret_cast<__m128i *>(p),
                    _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

// A block in the lower 128-bit half (SSE4.1 forms, VEX-encoded), the upper
// half 0.
inline __m256i load_block16(const uint16_t *top, const uint16_t *bottom)
{
   int t, b;
   std::memcpy(&t, top, 4);
   std::memcpy(&b, bottom, 4);
   return _mm256_zextsi128_si256(
      _mm_cvtepu16_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(t), _mm_cvtsi32_si128(b))));
}
inline __m256i load_block32(const uint32_t *top, const uint32_t *bottom)
{
   return _mm256_zextsi128_si256(
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(top)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bottom))));
}
inline void store_block16(uint16_t *top, uint16_t *bottom, __m256i v)
{
   const __m128i w = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_castsi256_si128(v));
   const int t = _mm_cvtsi128_si32(w), b = _mm_extract_epi32(w, 1);
   std::memcpy(top, &t, 4);
   std::memcpy(bottom, &b, 4);
}
inline void store_block32(uint32_t *top, uint32_t *bottom, __m256i v)
{
   const __m128i w = _mm256_castsi256_si128(v);
   _mm_storel_epi64(reinterpret_cast<__m128i *>(top), w);
   _mm_storel_epi64(reinterpret_cast<__m128i *>(bottom), _mm_unpackhi_epi64(w, w));
}

// v + i * step for i = first .. first + 3 in the lower 128-bit half, and
// `upper` steps further in the upper half.
inline __m256i ramp_halves(uint32_t v, uint32_t step, uint32_t first, uint32_t upper)
{
   const uint32_t lo = v + first * step, hi = lo + upper * step;
   return _mm256_setr_epi32(static_cast<int>(lo), static_cast<int>(lo + step),
                            static_cast<int>(lo + 2 * step), static_cast<int>(lo + 3 * step),
                            static_cast<int>(hi), static_cast<int>(hi + step),
                            static_cast<int>(hi + 2 * step), static_cast<int>(hi + 3 * step));
}
inline __m256i ramp32(uint32_t v, uint32_t step)
{
   return ramp_halves(v, step, 0, 4);
}
// The pack works within each 128-bit half, so lo holds pixels 0-3 and 8-11,
// hi pixels 4-7 and 12-15.
inline void ramp32_pair(uint32_t v, uint32_t step, __m256i &lo, __m256i &hi)
{
   lo = ramp_halves(v, step, 0, 8);
   hi = ramp_halves(v, step, 4, 8);
}
// The shifted values fit 16 bits, so the saturating pack keeps them.
inline __m256i narrow_high16(__m256i lo, __m256i hi)
{
   return _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
}

// lanes16 x lanes16 16-bit values (v[i] lane j) transposed in place: an 8 x 8
// transpose within each 128-bit half of rows 0-7 and of rows 8-15, then the
// halves exchanged.
inline void transpose16(__m256i *v)
{
   __m256i t[16];
   for (int h = 0; h < 16; h += 8) {
      __m256i a[8], b[8];
      for (int i = 0; i < 4; i++) {
         a[2 * i] = _mm256_unpacklo_epi16(v[h + 2 * i], v[h + 2 * i + 1]);
         a[2 * i + 1] = _mm256_unpackhi_epi16(v[h + 2 * i], v[h + 2 * i + 1]);
      }
      for (int i = 0; i < 2; i++) {
         b[4 * i] = _mm256_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
         b[4 * i + 1] = _mm256_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
         b[4 * i + 2] = _mm256_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
         b[4 * i + 3] = _mm256_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
      }
      for (int i = 0; i < 4; i++) {
         t[h + 2 * i] = _mm256_unpacklo_epi64(b[i], b[i + 4]);
         t[h + 2 * i + 1] = _mm256_unpackhi_epi64(b[i], b[i + 4]);
      }
   }
   // t[j] (j < 8) holds column j of rows 0-7 in its lower half and column
   // j + 8 in its upper half; t[8 + j] the same of rows 8-15.
   for (int j = 0; j < 8; j++) {
      v[j] = _mm256_permute2x128_si256(t[j], t[8 + j], 0x20);
      v[8 + j] = _mm256_permute2x128_si256(t[j], t[8 + j], 0x31);
   }
}
// lanes32 x lanes32 32-bit values transposed in place, the same way.
inline void transpose32(__m256i *v)
{
   __m256i a[8], b[8];
   for (int i = 0; i < 4; i++) {
      a[2 * i] = _mm256_unpacklo_epi32(v[2 * i], v[2 * i + 1]);
      a[2 * i + 1] = _mm256_unpackhi_epi32(v[2 * i], v[2 * i + 1]);
   }
   for (int i = 0; i < 2; i++) {
      b[4 * i] = _mm256_unpacklo_epi64(a[4 * i], a[4 * i + 2]);
      b[4 * i + 1] = _mm256_unpackhi_epi64(a[4 * i], a[4 * i + 2]);
      b[4 * i + 2] = _mm256_unpacklo_epi64(a[4 * i + 1], a[4 * i + 3]);
      b[4 * i + 3] = _mm256_unpackhi_epi64(a[4 * i + 1], a[4 * i + 3]);
   }
   // b[j] (j < 4) holds column j of rows 0-3 and column j + 4 in its upper
   // half; b[4 + j] the same of rows 4-7.
   for (int j = 0; j < 4; j++) {
      v[j] = _mm256_permute2x128_si256(b[j], b[4 + j], 0x20);
      v[4 + j] = _mm256_permute2x128_si256(b[j], b[4 + j], 0x31);
   }
}

}   // namespace

}   // namespace tubefx::avx2

// The kernels, in tubefx::avx2.
#define SIMD_ISA avx2
#include "simd/kernels_tpl.h"
