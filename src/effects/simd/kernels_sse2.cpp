// SSE2 kernels: eight 5-6-5 pixels or four 8-8-8 pixels per vector.  Built
// for the x86-64 baseline; the kernels themselves are kernels_tpl.h.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace tubefx::sse2 {

namespace {

using vec16 = __m128i;
using vec32 = __m128i;
using vecf = __m128;
constexpr int lanes16 = 8, lanes32 = 4;
// mullo32 takes three 16-bit operations and a shift here (SSE2 has no
// 32-bit multiply), so the 32-bit blend works on 16-bit products.
constexpr bool mul32_native = false;
// mulhi16 is one instruction (pmulhw).
constexpr bool mulhi16_native = true;
constexpr bool unroll_rows = false;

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
// b ^ ((a ^ b) & m): three operations that overwrite none of the constants
// (an AND-NOT would overwrite m, which costs a copy).
inline __m128i bits16(__m128i m, __m128i a, __m128i b)
{
   return _mm_xor_si128(b, _mm_and_si128(_mm_xor_si128(a, b), m));
}
inline __m128i add_where_gt16(__m128i x, __m128i p, __m128i q, __m128i k)
{
   return _mm_add_epi16(x, _mm_and_si128(_mm_cmpgt_epi16(p, q), k));
}
inline __m128i avg16(__m128i a, __m128i b)
{
   return _mm_avg_epu16(a, b);
}
inline __m128i cmpgt16(__m128i a, __m128i b)
{
   return _mm_cmpgt_epi16(a, b);
}
// a <= b unsigned: nothing is left of a - b saturated at 0.
inline __m128i cmple16u(__m128i a, __m128i b)
{
   return _mm_cmpeq_epi16(_mm_subs_epu16(a, b), _mm_setzero_si128());
}
// The compiler keeps constants in registers across a loop here.
inline __m128i pin16(__m128i v)
{
   return v;
}
inline __m128i opaque16(__m128i v)
{
   asm volatile("" : "+x"(v));
   return v;
}

inline __m128i as16(__m128i v)
{
   return v;
}
inline __m128i as32(__m128i v)
{
   return v;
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
inline __m128i xor32(__m128i a, __m128i b)
{
   return _mm_xor_si128(a, b);
}
inline __m128i clear32(__m128i a, __m128i m)
{
   return _mm_andnot_si128(m, a);
}
inline __m128i set4_32(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3)
{
   return _mm_setr_epi32(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(x2),
                         static_cast<int>(x3));
}
// SSE2 has no 32-bit multiply: for b below 2^16, a * b mod 2^32 is the low
// half of a times b, plus the high half times b and the carry of the low
// product, both in the upper 16 bits.
inline __m128i mullo32(__m128i a, __m128i b)
{
   const __m128i b2 = _mm_or_si128(b, _mm_slli_epi32(b, 16));   // b in both halves
   return _mm_add_epi32(_mm_mullo_epi16(a, b2), _mm_slli_epi32(_mm_mulhi_epu16(a, b2), 16));
}
// The products of the even lanes and of the odd lanes, their high halves
// interleaved back.
inline __m128i mulhi32u(__m128i a, __m128i b)
{
   const __m128i even = _mm_mul_epu32(a, b);
   const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
   return _mm_or_si128(_mm_srli_epi64(even, 32), _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
}
inline __m128i cmpeq32(__m128i a, __m128i b)
{
   return _mm_cmpeq_epi32(a, b);
}
inline __m128i cmpgt32(__m128i a, __m128i b)
{
   return _mm_cmpgt_epi32(a, b);
}
// SSE2 has no shuffle by a vector of indices: lane by lane through memory.
inline __m128i permute4_32(__m128i v, __m128i idx)
{
   alignas(16) uint32_t a[4], i[4], r[4];
   _mm_store_si128(reinterpret_cast<__m128i *>(a), v);
   _mm_store_si128(reinterpret_cast<__m128i *>(i), idx);
   for (int k = 0; k < 4; k++)
      r[k] = a[i[k] & 3];
   return _mm_load_si128(reinterpret_cast<const __m128i *>(r));
}
template <int k>
inline __m128i sll32(__m128i a)
{
   return _mm_slli_epi32(a, k);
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
inline __m128i select32(__m128i m, __m128i a, __m128i b)
{
   return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
inline bool any32(__m128i m)
{
   return _mm_movemask_epi8(m) != 0;
}

inline __m128 loadf(const float *p)
{
   return _mm_loadu_ps(p);
}
inline __m128 set1f(float x)
{
   return _mm_set1_ps(x);
}
inline __m128 mulf(__m128 a, __m128 b)
{
   return _mm_mul_ps(a, b);
}
inline __m128 subf(__m128 a, __m128 b)
{
   return _mm_sub_ps(a, b);
}
// SSE2 has no rounding instruction: below 2^23 in magnitude a float goes
// through int32 and back (-0.5 comes back as +0, which no use here tells
// apart); from 2^23 on, NaN and infinities included, it is whole already.
inline __m128 roundzf(__m128 a)
{
   const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), a);
   const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(0x1p23f));
   const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(a));
   return _mm_or_ps(_mm_and_ps(small, t), _mm_andnot_ps(small, a));
}
inline __m128i cvttf(__m128 a)
{
   return _mm_cvttps_epi32(a);
}

// SSE2 has no gather: lane by lane.
inline __m128i gather32(const unsigned char *base, __m128i off)
{
   const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(off));
   const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(off, off)));
   const int32_t o[4] = {static_cast<int32_t>(lo), static_cast<int32_t>(lo >> 32), static_cast<int32_t>(hi),
                         static_cast<int32_t>(hi >> 32)};
   int w[4];
   for (int i = 0; i < 4; i++)
      std::memcpy(&w[i], base + o[i], 4);
   return _mm_setr_epi32(w[0], w[1], w[2], w[3]);
}
// The low halves of the lanes gathered into the low 64 bits.
inline __m128i narrow_low64(__m128i v)
{
   const __m128i h =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
   return _mm_shuffle_epi32(h, _MM_SHUFFLE(3, 1, 2, 0));
}
inline void store_narrow16(uint16_t *p, __m128i v)
{
   _mm_storel_epi64(reinterpret_cast<__m128i *>(p), narrow_low64(v));
}

inline __m128i load_block16(const uint16_t *top, const uint16_t *bottom)
{
   int t, b;
   std::memcpy(&t, top, 4);
   std::memcpy(&b, bottom, 4);
   return _mm_unpacklo_epi16(_mm_unpacklo_epi32(_mm_cvtsi32_si128(t), _mm_cvtsi32_si128(b)),
                             _mm_setzero_si128());
}
inline __m128i load_block32(const uint32_t *top, const uint32_t *bottom)
{
   return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(top)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bottom)));
}
inline void store_block16(uint16_t *top, uint16_t *bottom, __m128i v)
{
   const __m128i w = narrow_low64(v);
   const int t = _mm_cvtsi128_si32(w), b = _mm_cvtsi128_si32(_mm_srli_epi64(w, 32));
   std::memcpy(top, &t, 4);
   std::memcpy(bottom, &b, 4);
}
inline void store_block32(uint32_t *top, uint32_t *bottom, __m128i v)
{
   _mm_storel_epi64(reinterpret_cast<__m128i *>(top), v);
   _mm_storel_epi64(reinterpret_cast<__m128i *>(bottom), _mm_unpackhi_epi64(v, v));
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

}   // namespace

}   // namespace tubefx::sse2

// The kernels, in tubefx::sse2.
#define SIMD_ISA sse2
#include "simd/kernels_tpl.h"
