// NEON kernels: eight 5-6-5 pixels or four 8-8-8 pixels per vector.  NEON is
// part of every aarch64 CPU, so this file is built for the aarch64 baseline;
// the kernels themselves are kernels_tpl.h.
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace tubefx::neon {

namespace {

// A register type for each lane width (x86 has one for both): the kernels
// pass a vec16 where a vec32 is wanted only through as16 and as32, which
// reinterpret NEON's typed vectors at no cost.
using vec16 = uint16x8_t;
using vec32 = uint32x4_t;
using vecf = float32x4_t;
constexpr int lanes16 = 8, lanes32 = 4;
constexpr bool mul32_native = true;
// mulhi16 is one multiply (vqdmulhq_s16 on b / 2).
constexpr bool mulhi16_native = true;
constexpr bool unroll_rows = false;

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
inline uint16x8_t bits16(uint16x8_t m, uint16x8_t a, uint16x8_t b)
{
   return vbslq_u16(m, a, b);
}
inline uint16x8_t add_where_gt16(uint16x8_t x, uint16x8_t p, uint16x8_t q, uint16x8_t k)
{
   return vaddq_u16(x, vandq_u16(vcgtq_s16(vreinterpretq_s16_u16(p), vreinterpretq_s16_u16(q)), k));
}
inline uint16x8_t avg16(uint16x8_t a, uint16x8_t b)
{
   return vrhaddq_u16(a, b);
}
inline uint16x8_t cmpgt16(uint16x8_t a, uint16x8_t b)
{
   return vcgtq_s16(vreinterpretq_s16_u16(a), vreinterpretq_s16_u16(b));
}
inline uint16x8_t cmple16u(uint16x8_t a, uint16x8_t b)
{
   return vcleq_u16(a, b);
}
// The compiler keeps constants in registers across a loop here.
inline uint16x8_t pin16(uint16x8_t v)
{
   return v;
}
inline uint16x8_t opaque16(uint16x8_t v)
{
   asm volatile("" : "+w"(v));
   return v;
}

inline uint16x8_t as16(uint32x4_t v)
{
   return vreinterpretq_u16_u32(v);
}
inline uint32x4_t as32(uint16x8_t v)
{
   return vreinterpretq_u32_u16(v);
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
inline uint32x4_t xor32(uint32x4_t a, uint32x4_t b)
{
   return veorq_u32(a, b);
}
inline uint32x4_t clear32(uint32x4_t a, uint32x4_t m)
{
   return vbicq_u32(a, m);
}
inline uint32x4_t set4_32(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3)
{
   const uint32_t x[4] = {x0, x1, x2, x3};
   return vld1q_u32(x);
}
inline uint32x4_t mullo32(uint32x4_t a, uint32x4_t b)
{
   return vmulq_u32(a, b);
}
// The 64-bit products of the low and the high two lanes; their high halves
// are the odd 32-bit elements (little-endian lanes).
inline uint32x4_t mulhi32u(uint32x4_t a, uint32x4_t b)
{
   const uint64x2_t lo = vmull_u32(vget_low_u32(a), vget_low_u32(b));
   const uint64x2_t hi = vmull_high_u32(a, b);
   return vuzp2q_u32(vreinterpretq_u32_u64(lo), vreinterpretq_u32_u64(hi));
}
inline uint32x4_t cmpeq32(uint32x4_t a, uint32x4_t b)
{
   return vceqq_u32(a, b);
}
inline uint32x4_t cmpgt32(uint32x4_t a, uint32x4_t b)
{
   return vcgtq_s32(vreinterpretq_s32_u32(a), vreinterpretq_s32_u32(b));
}
// A table lookup of bytes: lane i's four bytes from 4 * idx[i] on.
inline uint32x4_t permute4_32(uint32x4_t v, uint32x4_t idx)
{
   const uint32x4_t bytes =
      vaddq_u32(vmulq_n_u32(vandq_u32(idx, vdupq_n_u32(3)), 0x04040404u), vdupq_n_u32(0x03020100u));
   return vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(v), vreinterpretq_u8_u32(bytes)));
}
template <int k>
inline uint32x4_t sll32(uint32x4_t a)
{
   return vshlq_n_u32(a, k);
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
inline uint32x4_t select32(uint32x4_t m, uint32x4_t a, uint32x4_t b)
{
   return vbslq_u32(m, a, b);
}
inline bool any32(uint32x4_t m)
{
   return vmaxvq_u32(m) != 0;
}

// aarch64's float arithmetic is IEEE's, subnormals kept (FPCR's flush bit
// is clear), as x86's is.
inline float32x4_t loadf(const float *p)
{
   return vld1q_f32(p);
}
inline float32x4_t set1f(float x)
{
   return vdupq_n_f32(x);
}
inline float32x4_t mulf(float32x4_t a, float32x4_t b)
{
   return vmulq_f32(a, b);
}
inline float32x4_t subf(float32x4_t a, float32x4_t b)
{
   return vsubq_f32(a, b);
}
inline float32x4_t roundzf(float32x4_t a)
{
   return vrndq_f32(a);
}
// NEON's conversion saturates (and gives 0 for NaN); x86's 0x80000000 is put
// wherever |a| < 2^31 fails, NaN included.
inline uint32x4_t cvttf(float32x4_t a)
{
   const uint32x4_t fits = vcaltq_f32(a, vdupq_n_f32(0x1p31f));
   return vbslq_u32(fits, vreinterpretq_u32_s32(vcvtq_s32_f32(a)), vdupq_n_u32(0x80000000u));
}

// NEON has no gather: lane by lane.
inline uint32x4_t gather32(const unsigned char *base, uint32x4_t off)
{
   const int32x4_t o = vreinterpretq_s32_u32(off);
   uint32_t w0, w1, w2, w3;
   std::memcpy(&w0, base + vgetq_lane_s32(o, 0), 4);
   std::memcpy(&w1, base + vgetq_lane_s32(o, 1), 4);
   std::memcpy(&w2, base + vgetq_lane_s32(o, 2), 4);
   std::memcpy(&w3, base + vgetq_lane_s32(o, 3), 4);
   uint32x4_t r = vdupq_n_u32(w0);
   r = vsetq_lane_u32(w1, r, 1);
   r = vsetq_lane_u32(w2, r, 2);
   return vsetq_lane_u32(w3, r, 3);
}
inline void store_narrow16(uint16_t *p, uint32x4_t v)
{
   vst1_u16(p, vmovn_u32(v));
}

inline uint32x4_t load_block16(const uint16_t *top, const uint16_t *bottom)
{
   uint32_t t, b;
   std::memcpy(&t, top, 4);
   std::memcpy(&b, bottom, 4);
   return vmovl_u16(vreinterpret_u16_u32(vset_lane_u32(b, vdup_n_u32(t), 1)));
}
inline uint32x4_t load_block32(const uint32_t *top, const uint32_t *bottom)
{
   return vcombine_u32(vld1_u32(top), vld1_u32(bottom));
}
inline void store_block16(uint16_t *top, uint16_t *bottom, uint32x4_t v)
{
   const uint32x2_t w = vreinterpret_u32_u16(vmovn_u32(v));
   const uint32_t t = vget_lane_u32(w, 0), b = vget_lane_u32(w, 1);
   std::memcpy(top, &t, 4);
   std::memcpy(bottom, &b, 4);
}
inline void store_block32(uint32_t *top, uint32_t *bottom, uint32x4_t v)
{
   vst1_u32(top, vget_low_u32(v));
   vst1_u32(bottom, vget_high_u32(v));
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

}   // namespace

}   // namespace tubefx::neon

// The kernels, in tubefx::neon.
#define SIMD_ISA neon
#include "simd/kernels_tpl.h"
