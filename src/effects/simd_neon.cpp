// NEON kernels: eight 5-6-5 pixels or four 8-8-8 pixels per vector.  NEON is
// part of every aarch64 CPU, so this file is built for the aarch64 baseline;
// the kernels themselves are simd_kernels.inl.
#include <arm_neon.h>

#include "simd.h"

namespace tubefx {

namespace {

// One register type for both lane widths, as on x86: the kernels pass a
// vec16 where a vec32 is wanted only through these ops, and NEON's typed
// vectors are reinterpreted at no cost.
using vec16 = uint16x8_t;
using vec32 = uint32x4_t;
constexpr int lanes16 = 8, lanes32 = 4;

inline uint16x8_t load16(const uint16_t *p)
{
   return vld1q_u16(p);
}
inline uint32x4_t load32(const uint32_t *p)
{
   return vld1q_u32(p);
}
inline void store16(uint16_t *p, uint16x8_t v)
{
   vst1q_u16(p, v);
}
inline void store32(uint32_t *p, uint32x4_t v)
{
   vst1q_u32(p, v);
}

inline uint16x8_t set1_16(uint32_t x)
{
   return vdupq_n_u16(static_cast<uint16_t>(x));
}
inline uint16x8_t add16(uint16x8_t a, uint16x8_t b)
{
   return vaddq_u16(a, b);
}
inline uint16x8_t sub16(uint16x8_t a, uint16x8_t b)
{
   return vsubq_u16(a, b);
}
inline uint16x8_t and16(uint16x8_t a, uint16x8_t b)
{
   return vandq_u16(a, b);
}
// The low half of a product is the same signed or unsigned.
inline uint16x8_t mullo16(uint16x8_t a, uint16x8_t b)
{
   return vmulq_u16(a, b);
}
// NEON has no plain high-half multiply; its doubling one gives
// (2 * a * c) >> 16 = (a * b) >> 16 for c = b / 2 when b is even, and never
// saturates for b within 0..2048 (saturation needs a = c = -32768).
inline uint16x8_t mulhi16(uint16x8_t a, uint16x8_t b)
{
   const int16x8_t half = vreinterpretq_s16_u16(vshrq_n_u16(b, 1));
   return vreinterpretq_u16_s16(vqdmulhq_s16(vreinterpretq_s16_u16(a), half));
}
inline uint16x8_t cmpeq16(uint16x8_t a, uint16x8_t b)
{
   return vceqq_u16(a, b);
}
template <int k>
inline uint16x8_t sll16(uint16x8_t a)
{
   return vshlq_n_u16(a, k);
}
template <int k>
inline uint16x8_t srl16(uint16x8_t a)
{
   return vshrq_n_u16(a, k);
}
template <int k>
inline uint16x8_t sra16(uint16x8_t a)
{
   return vreinterpretq_u16_s16(vshrq_n_s16(vreinterpretq_s16_u16(a), k));
}

inline uint32x4_t set1_32(uint32_t x)
{
   return vdupq_n_u32(x);
}
inline uint32x4_t add32(uint32x4_t a, uint32x4_t b)
{
   return vaddq_u32(a, b);
}
inline uint32x4_t sub32(uint32x4_t a, uint32x4_t b)
{
   return vsubq_u32(a, b);
}
inline uint32x4_t and32(uint32x4_t a, uint32x4_t b)
{
   return vandq_u32(a, b);
}
inline uint32x4_t or32(uint32x4_t a, uint32x4_t b)
{
   return vorrq_u32(a, b);
}
inline uint32x4_t mullo32(uint32x4_t a, uint32x4_t b)
{
   return vmulq_u32(a, b);
}
inline uint32x4_t cmpeq32(uint32x4_t a, uint32x4_t b)
{
   return vceqq_u32(a, b);
}
template <int k>
inline uint32x4_t srl32(uint32x4_t a)
{
   return vshrq_n_u32(a, k);
}
template <int k>
inline uint32x4_t sra32(uint32x4_t a)
{
   return vreinterpretq_u32_s32(vshrq_n_s32(vreinterpretq_s32_u32(a), k));
}

inline uint32x4_t ramp32(uint32_t v, uint32_t step)
{
   const uint32_t offsets[4] = {0, step, 2 * step, 3 * step};
   return vaddq_u32(vdupq_n_u32(v), vld1q_u32(offsets));
}
// Pixels 0-3 in lo, 4-7 in hi.
inline void ramp32_pair(uint32_t v, uint32_t step, uint32x4_t &lo, uint32x4_t &hi)
{
   lo = ramp32(v, step);
   hi = vaddq_u32(lo, vdupq_n_u32(4 * step));
}
// The high halves of the eight values, in pixel order: the odd 16-bit
// elements of lo, then of hi (little-endian lanes).
inline uint16x8_t narrow_high16(uint32x4_t lo, uint32x4_t hi)
{
   return vuzp2q_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi));
}

// lanes16 x lanes16 16-bit values (v[i] lane j) transposed in place: zips
// of 16-, 32- and 64-bit elements, the same network as the x86 unpacks.
inline void transpose16(uint16x8_t *v)
{
   uint16x8_t a[8];
   uint32x4_t b[8];
   for (int i = 0; i < 4; i++) {
      a[2 * i] = vzip1q_u16(v[2 * i], v[2 * i + 1]);
      a[2 * i + 1] = vzip2q_u16(v[2 * i], v[2 * i + 1]);
   }
   for (int i = 0; i < 2; i++) {
      const uint32x4_t a0 = vreinterpretq_u32_u16(a[4 * i]), a1 = vreinterpretq_u32_u16(a[4 * i + 1]);
      const uint32x4_t a2 = vreinterpretq_u32_u16(a[4 * i + 2]), a3 = vreinterpretq_u32_u16(a[4 * i + 3]);
      b[4 * i] = vzip1q_u32(a0, a2);
      b[4 * i + 1] = vzip2q_u32(a0, a2);
      b[4 * i + 2] = vzip1q_u32(a1, a3);
      b[4 * i + 3] = vzip2q_u32(a1, a3);
   }
   for (int i = 0; i < 4; i++) {
      const uint64x2_t lo = vreinterpretq_u64_u32(b[i]), hi = vreinterpretq_u64_u32(b[i + 4]);
      v[2 * i] = vreinterpretq_u16_u64(vzip1q_u64(lo, hi));
      v[2 * i + 1] = vreinterpretq_u16_u64(vzip2q_u64(lo, hi));
   }
}
// lanes32 x lanes32 32-bit values transposed in place.
inline void transpose32(uint32x4_t *v)
{
   const uint32x4_t a0 = vzip1q_u32(v[0], v[1]), a1 = vzip2q_u32(v[0], v[1]);
   const uint32x4_t a2 = vzip1q_u32(v[2], v[3]), a3 = vzip2q_u32(v[2], v[3]);
   const uint64x2_t b0 = vreinterpretq_u64_u32(a0), b1 = vreinterpretq_u64_u32(a1);
   const uint64x2_t b2 = vreinterpretq_u64_u32(a2), b3 = vreinterpretq_u64_u32(a3);
   v[0] = vreinterpretq_u32_u64(vzip1q_u64(b0, b2));
   v[1] = vreinterpretq_u32_u64(vzip2q_u64(b0, b2));
   v[2] = vreinterpretq_u32_u64(vzip1q_u64(b1, b3));
   v[3] = vreinterpretq_u32_u64(vzip2q_u64(b1, b3));
}

#include "simd_kernels.inl"

}   // namespace

SIMD_ENTRY_POINTS(neon)

}   // namespace tubefx
