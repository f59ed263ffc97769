// AVX-512 kernels (F, BW and VL): thirty-two 5-6-5 pixels or sixteen 8-8-8
// pixels per vector.  This file alone is built with -mavx512f -mavx512bw
// -mavx512vl; the kernels themselves are kernels_tpl.h.
//
// Built with TUBEFX_AVX512_EMULATED (the CMake option of that name, a test
// build), the same operations run on any AVX2 CPU: the instructions come from
// SIMDe's portable definitions, and the few that SIMDe lacks from the plain
// lane-by-lane definitions below, written from the instruction set's manual.
// The kernels are then checked on CPUs without AVX-512; they run far slower.
//
// GCC 12's AVX-512 unpacks start from an "undefined" vector that it makes by
// setting a variable to itself, and then warns that it is, or may be,
// uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#ifdef TUBEFX_AVX512_EMULATED
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#else
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#ifdef TUBEFX_AVX512_EMULATED

namespace tubefx::emulated {

inline simde__m512i_private lanes(simde__m512i v)
{
   return simde__m512i_to_private(v);
}

// Lane i: the 32-bit word at base + off[i] * scale, off[i] signed.
inline simde__m512i i32gather_epi32(simde__m512i off, const void *base, int scale)
{
   const simde__m512i_private o = lanes(off);
   simde__m512i_private r;
   for (int i = 0; i < 16; i++) {
      int32_t w;
      std::memcpy(&w, static_cast<const unsigned char *>(base) + int64_t{o.i32[i]} * scale, 4);
      r.i32[i] = w;
   }
   return simde__m512i_from_private(r);
}

// Lane i: the low 16 bits of 32-bit lane i.
inline simde__m256i cvtepi32_epi16(simde__m512i v)
{
   const simde__m512i_private a = lanes(v);
   simde__m256i_private r;
   for (int i = 0; i < 16; i++)
      r.u16[i] = static_cast<uint16_t>(a.u32[i]);
   return simde__m256i_from_private(r);
}

// Bit i set where 16-bit lane i of a is above (equals) that of b, signed.
inline simde__mmask32 cmpgt_epi16_mask(simde__m512i a, simde__m512i b)
{
   const simde__m512i_private x = lanes(a), y = lanes(b);
   uint32_t m = 0;
   for (int i = 0; i < 32; i++)
      m |= uint32_t{x.i16[i] > y.i16[i]} << i;
   return m;
}
inline simde__mmask32 cmpeq_epi16_mask(simde__m512i a, simde__m512i b)
{
   const simde__m512i_private x = lanes(a), y = lanes(b);
   uint32_t m = 0;
   for (int i = 0; i < 32; i++)
      m |= uint32_t{x.i16[i] == y.i16[i]} << i;
   return m;
}

// Each 32-bit lane shifted right by k (0..31), copies of its sign bit in.
inline simde__m512i srai_epi32(simde__m512i v, unsigned k)
{
   simde__m512i_private a = lanes(v);
   for (int i = 0; i < 16; i++)
      a.i32[i] >>= k;
   return simde__m512i_from_private(a);
}

// Each float truncated to int32; NaN and values outside the range give
// 0x80000000, the "integer indefinite".
inline simde__m512i cvttps_epi32(simde__m512 v)
{
   const simde__m512_private a = simde__m512_to_private(v);
   simde__m512i_private r;
   for (int i = 0; i < 16; i++) {
      const float f = a.f32[i];
      r.i32[i] = f > -2147483904.0f && f < 2147483648.0f ? static_cast<int32_t>(f) : INT32_MIN;
   }
   return simde__m512i_from_private(r);
}

// Each float rounded to a whole number (scale 0) toward zero, the one form
// the kernels use (imm 0x0B); NaN and infinities as they are.  (SIMDe's
// reads the no-exceptions bit as part of the scale.)
inline simde__m512 roundscale_ps(simde__m512 v, int imm)
{
   simde__m512_private a = simde__m512_to_private(v);
   if (imm != (_MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC))
      std::abort();
   for (int i = 0; i < 16; i++)
      a.f32[i] = std::trunc(a.f32[i]);
   return simde__m512_from_private(a);
}

// Within each 128-bit quarter, lane i from lane idx[i] & 3 of its quarter.
inline simde__m512 permutevar_ps(simde__m512 v, simde__m512i idx)
{
   const simde__m512_private a = simde__m512_to_private(v);
   const simde__m512i_private k = lanes(idx);
   simde__m512_private r;
   for (int i = 0; i < 16; i++)
      r.f32[i] = a.f32[(i & ~3) + (k.u32[i] & 3)];
   return simde__m512_from_private(r);
}

}   // namespace tubefx::emulated

#undef _mm512_i32gather_epi32
#undef _mm512_cvtepi32_epi16
#undef _mm512_cmpgt_epi16_mask
#undef _mm512_cmpeq_epi16_mask
#undef _mm512_srai_epi32
#undef _mm512_cvttps_epi32
#undef _mm512_roundscale_ps
#undef _mm512_permutevar_ps
#define _mm512_i32gather_epi32 tubefx::emulated::i32gather_epi32
#define _mm512_cvtepi32_epi16 tubefx::emulated::cvtepi32_epi16
#define _mm512_cmpgt_epi16_mask tubefx::emulated::cmpgt_epi16_mask
#define _mm512_cmpeq_epi16_mask tubefx::emulated::cmpeq_epi16_mask
#define _mm512_srai_epi32 tubefx::emulated::srai_epi32
#define _mm512_cvttps_epi32 tubefx::emulated::cvttps_epi32
#define _mm512_roundscale_ps tubefx::emulated::roundscale_ps
#define _mm512_permutevar_ps tubefx::emulated::permutevar_ps

#endif

namespace tubefx::avx512 {

namespace {

using vec16 = __m512i;
using vec32 = __m512i;
using vecf = __m512;
constexpr int lanes16 = 32, lanes32 = 16;
constexpr bool mul32_native = true;
// mulhi16 is one instruction (vpmulhw).
constexpr bool mulhi16_native = true;
constexpr bool unroll_rows = false;

inline __m512i load16(const uint16_t *p)
{
   return _mm512_loadu_si512(p);
}
inline __m512i load32(const uint32_t *p)
{
   return _mm512_loadu_si512(p);
}
inline void store16(uint16_t *p, __m512i v)
{
   _mm512_storeu_si512(p, v);
}
inline void store32(uint32_t *p, __m512i v)
{
   _mm512_storeu_si512(p, v);
}

inline __m512i set1_16(uint32_t x)
{
   return _mm512_set1_epi16(static_cast<short>(x & 0xFFFF));
}
inline __m512i add16(__m512i a, __m512i b)
{
   return _mm512_add_epi16(a, b);
}
inline __m512i sub16(__m512i a, __m512i b)
{
   return _mm512_sub_epi16(a, b);
}
inline __m512i and16(__m512i a, __m512i b)
{
   return _mm512_and_si512(a, b);
}
inline __m512i mullo16(__m512i a, __m512i b)
{
   return _mm512_mullo_epi16(a, b);
}
inline __m512i mulhi16(__m512i a, __m512i b)
{
   return _mm512_mulhi_epi16(a, b);
}
// The comparisons give a mask register; the kernels take lanes of all ones.
inline __m512i cmpeq16(__m512i a, __m512i b)
{
   return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b));
}
template <int k>
inline __m512i sll16(__m512i a)
{
   return _mm512_slli_epi16(a, k);
}
template <int k>
inline __m512i srl16(__m512i a)
{
   return _mm512_srli_epi16(a, k);
}
template <int k>
inline __m512i sra16(__m512i a)
{
   return _mm512_srai_epi16(a, k);
}
// One ternary-logic instruction (m ? a : b bit by bit, a the operand it
// overwrites).
inline __m512i bits16(__m512i m, __m512i a, __m512i b)
{
   return _mm512_ternarylogic_epi32(a, b, m, 0xE4);
}
// A comparison into a mask register and an add under it.
inline __m512i add_where_gt16(__m512i x, __m512i p, __m512i q, __m512i k)
{
   return _mm512_mask_add_epi16(x, _mm512_cmpgt_epi16_mask(p, q), x, k);
}
inline __m512i avg16(__m512i a, __m512i b)
{
   return _mm512_avg_epu16(a, b);
}
inline __m512i cmpgt16(__m512i a, __m512i b)
{
   return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b));
}
inline __m512i cmple16u(__m512i a, __m512i b)
{
   return _mm512_movm_epi16(_mm512_cmple_epu16_mask(a, b));
}
// The compiler keeps constants in registers across a loop here.
inline __m512i pin16(__m512i v)
{
   return v;
}
inline __m512i opaque16(__m512i v)
{
#ifdef TUBEFX_AVX512_EMULATED
   asm volatile("" : "+m"(v));
#else
   asm volatile("" : "+v"(v));
#endif
   return v;
}

inline __m512i as16(__m512i v)
{
   return v;
}
inline __m512i as32(__m512i v)
{
   return v;
}

inline __m512i set1_32(uint32_t x)
{
   return _mm512_set1_epi32(static_cast<int>(x));
}
inline __m512i add32(__m512i a, __m512i b)
{
   return _mm512_add_epi32(a, b);
}
inline __m512i sub32(__m512i a, __m512i b)
{
   return _mm512_sub_epi32(a, b);
}
inline __m512i and32(__m512i a, __m512i b)
{
   return _mm512_and_si512(a, b);
}
inline __m512i or32(__m512i a, __m512i b)
{
   return _mm512_or_si512(a, b);
}
// (xor32 and set4_32 serve the splat kernels, which this path leaves to
// AVX2's: kept so that the operations stay the template's whole contract.)
[[maybe_unused]] inline __m512i xor32(__m512i a, __m512i b)
{
   return _mm512_xor_si512(a, b);
}
inline __m512i clear32(__m512i a, __m512i m)
{
   return _mm512_andnot_si512(m, a);
}
[[maybe_unused]] inline __m512i set4_32(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3)
{
   return _mm512_broadcast_i32x4(_mm_setr_epi32(static_cast<int>(x0), static_cast<int>(x1),
                                                static_cast<int>(x2), static_cast<int>(x3)));
}
inline __m512i mullo32(__m512i a, __m512i b)
{
   return _mm512_mullo_epi32(a, b);
}
// The products of the even lanes and of the odd lanes, their high halves
// interleaved back.
inline __m512i mulhi32u(__m512i a, __m512i b)
{
   const __m512i even = _mm512_mul_epu32(a, b);
   const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
   return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(even, 32), odd);
}
// Lanes of all ones from a mask register: a zero-masked move of all ones
// (AVX-512DQ's vpmovm2d is not among the instructions this path needs).
inline __m512i cmpeq32(__m512i a, __m512i b)
{
   return _mm512_maskz_mov_epi32(_mm512_cmpeq_epi32_mask(a, b), _mm512_set1_epi32(-1));
}
// (cmpgt32 and permute4_32 serve the line kernels, which this path leaves
// to AVX2's, as it does the splats.)
[[maybe_unused]] inline __m512i cmpgt32(__m512i a, __m512i b)
{
   return _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(a, b), _mm512_set1_epi32(-1));
}
// Within each 128-bit quarter (vpermilps), by the low two bits of each index.
[[maybe_unused]] inline __m512i permute4_32(__m512i v, __m512i idx)
{
   return _mm512_castps_si512(_mm512_permutevar_ps(_mm512_castsi512_ps(v), idx));
}
template <int k>
inline __m512i sll32(__m512i a)
{
   return _mm512_slli_epi32(a, k);
}
template <int k>
inline __m512i srl32(__m512i a)
{
   return _mm512_srli_epi32(a, k);
}
template <int k>
inline __m512i sra32(__m512i a)
{
   return _mm512_srai_epi32(a, k);
}
// Bit by bit a where m is 1, b where it is 0: one ternary-logic instruction.
inline __m512i select32(__m512i m, __m512i a, __m512i b)
{
   return _mm512_ternarylogic_epi32(m, a, b, 0xCA);
}
inline bool any32(__m512i m)
{
   return _mm512_test_epi32_mask(m, m) != 0;
}

inline __m512 loadf(const float *p)
{
   return _mm512_loadu_ps(p);
}
inline __m512 set1f(float x)
{
   return _mm512_set1_ps(x);
}
inline __m512 mulf(__m512 a, __m512 b)
{
   return _mm512_mul_ps(a, b);
}
inline __m512 subf(__m512 a, __m512 b)
{
   return _mm512_sub_ps(a, b);
}
// Scale 0 (whole numbers), toward zero, no exceptions.
inline __m512 roundzf(__m512 a)
{
   return _mm512_roundscale_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
inline __m512i cvttf(__m512 a)
{
   return _mm512_cvttps_epi32(a);
}

inline __m512i gather32(const unsigned char *base, __m512i off)
{
   return _mm512_i32gather_epi32(off, base, 1);
}
// Every lane fits 16 bits, so the truncating narrow keeps it.
inline void store_narrow16(uint16_t *p, __m512i v)
{
   _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_cvtepi32_epi16(v));
}

// Lane i: v + (first + i % 4 + stride * (i / 4)) * step, for 16 lanes.
inline __m512i ramp_quarters(uint32_t v, uint32_t step, uint32_t first, uint32_t stride)
{
   int r[16];
   for (uint32_t i = 0; i < 16; i++)
      r[i] = static_cast<int>(v + (first + i % 4 + stride * (i / 4)) * step);
   return _mm512_loadu_si512(r);
}
inline __m512i ramp32(uint32_t v, uint32_t step)
{
   return ramp_quarters(v, step, 0, 4);
}
// The pack works within each 128-bit quarter, so quarter k of lo holds
// pixels 8k to 8k + 3, and of hi pixels 8k + 4 to 8k + 7.
inline void ramp32_pair(uint32_t v, uint32_t step, __m512i &lo, __m512i &hi)
{
   lo = ramp_quarters(v, step, 0, 8);
   hi = ramp_quarters(v, step, 4, 8);
}
// The shifted values fit 16 bits, so the saturating pack keeps them.
inline __m512i narrow_high16(__m512i lo, __m512i hi)
{
   return _mm512_packs_epi32(_mm512_srai_epi32(lo, 16), _mm512_srai_epi32(hi, 16));
}

// A 4 x 4 transpose of 128-bit quarters: quarter k of r[m] becomes quarter
// m of r[k].
inline void transpose_quarters(__m512i &r0, __m512i &r1, __m512i &r2, __m512i &r3)
{
   const __m512i u0 = _mm512_shuffle_i32x4(r0, r1, 0x44), u1 = _mm512_shuffle_i32x4(r0, r1, 0xEE);
   const __m512i u2 = _mm512_shuffle_i32x4(r2, r3, 0x44), u3 = _mm512_shuffle_i32x4(r2, r3, 0xEE);
   r0 = _mm512_shuffle_i32x4(u0, u2, 0x88);
   r1 = _mm512_shuffle_i32x4(u0, u2, 0xDD);
   r2 = _mm512_shuffle_i32x4(u1, u3, 0x88);
   r3 = _mm512_shuffle_i32x4(u1, u3, 0xDD);
}

// lanes16 x lanes16 16-bit values (v[i] lane j) transposed in place: an 8 x 8
// transpose within each 128-bit quarter of each eight rows, then the
// quarters exchanged.
inline void transpose16(__m512i *v)
{
   __m512i t[32];
   for (int h = 0; h < 32; h += 8) {
      __m512i a[8], b[8];
      for (int i = 0; i < 4; i++) {
         a[2 * i] = _mm512_unpacklo_epi16(v[h + 2 * i], v[h + 2 * i + 1]);
         a[2 * i + 1] = _mm512_unpackhi_epi16(v[h + 2 * i], v[h + 2 * i + 1]);
      }
      for (int i = 0; i < 2; i++) {
         b[4 * i] = _mm512_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
         b[4 * i + 1] = _mm512_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
         b[4 * i + 2] = _mm512_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
         b[4 * i + 3] = _mm512_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
      }
      for (int i = 0; i < 4; i++) {
         t[h + 2 * i] = _mm512_unpacklo_epi64(b[i], b[i + 4]);
         t[h + 2 * i + 1] = _mm512_unpackhi_epi64(b[i], b[i + 4]);
      }
   }
   // Quarter k of t[h + j] holds column 8k + j of rows h to h + 7.
   for (int j = 0; j < 8; j++) {
      transpose_quarters(t[j], t[8 + j], t[16 + j], t[24 + j]);
      for (int k = 0; k < 4; k++)
         v[8 * k + j] = t[8 * k + j];
   }
}
// lanes32 x lanes32 32-bit values transposed in place, the same way: a 4 x 4
// transpose within each quarter of each four rows, then the quarters.
inline void transpose32(__m512i *v)
{
   __m512i t[16];
   for (int h = 0; h < 16; h += 4) {
      const __m512i a0 = _mm512_unpacklo_epi32(v[h], v[h + 1]), a1 = _mm512_unpackhi_epi32(v[h], v[h + 1]);
      const __m512i a2 = _mm512_unpacklo_epi32(v[h + 2], v[h + 3]),
                    a3 = _mm512_unpackhi_epi32(v[h + 2], v[h + 3]);
      t[h] = _mm512_unpacklo_epi64(a0, a2);
      t[h + 1] = _mm512_unpackhi_epi64(a0, a2);
      t[h + 2] = _mm512_unpacklo_epi64(a1, a3);
      t[h + 3] = _mm512_unpackhi_epi64(a1, a3);
   }
   // Quarter k of t[h + j] holds column 4k + j of rows h to h + 3.
   for (int j = 0; j < 4; j++) {
      transpose_quarters(t[j], t[4 + j], t[8 + j], t[12 + j]);
      for (int k = 0; k < 4; k++)
         v[4 * k + j] = t[4 * k + j];
   }
}

}   // namespace

}   // namespace tubefx::avx512

// The kernels, in tubefx::avx512, all but the splats': one 2x2 block per pass
// fills a quarter of a 512-bit register, which this width makes no faster,
// so the AVX-512 path takes AVX2's splat kernels (dispatch.cpp).
#define SIMD_ISA avx512
#define SIMD_NO_SPLATS
#include "simd/kernels_tpl.h"
