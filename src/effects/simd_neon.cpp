// NEON kernels: eight 5-6-5 pixels or four 8-8-8 pixels per step.  NEON is
// part of every aarch64 CPU; intrinsics only (see simd.h for the arithmetic).
#include <arm_neon.h>

#include "simd.h"

namespace {

// The high 16 bits of each signed 16 x 16-bit product.
inline int16x8_t mulhi16(int16x8_t a, int16x8_t b)
{
   const int32x4_t lo = vmull_s16(vget_low_s16(a), vget_low_s16(b));
   const int32x4_t hi = vmull_high_s16(a, b);
   return vuzp2q_s16(vreinterpretq_s16_s32(lo), vreinterpretq_s16_s32(hi));
}

// blend16 of eight pixels; s the scaled weights (0..32) per lane, s6 = s << 6.
inline uint16x8_t blend8(uint16x8_t a, uint16x8_t b, int16x8_t s, int16x8_t s6)
{
   const uint16x8_t m_red = vdupq_n_u16(0xF800);
   const uint16x8_t m_green = vdupq_n_u16(0x07E0);
   const uint16x8_t m_blue = vdupq_n_u16(0x001F);
   // Channel differences: red and blue as plain numbers, green times 32.
   const int16x8_t dr = vreinterpretq_s16_u16(vsubq_u16(vshrq_n_u16(b, 11), vshrq_n_u16(a, 11)));
   const int16x8_t dg32 = vreinterpretq_s16_u16(vsubq_u16(vandq_u16(b, m_green), vandq_u16(a, m_green)));
   const int16x8_t db = vreinterpretq_s16_u16(vsubq_u16(vandq_u16(b, m_blue), vandq_u16(a, m_blue)));
   // floor(dr * s / 32) << 11: bits 5-9 of dr * s moved to 11-15.
   const uint16x8_t red = vandq_u16(vreinterpretq_u16_s16(vmulq_s16(dr, s6)), m_red);
   // floor(dg * s / 32) << 5: the high half of dg * 32 * s * 64.
   const uint16x8_t green = vreinterpretq_u16_s16(vshlq_n_s16(mulhi16(dg32, s6), 5));
   // Sign of the wrapped spread product (see simd.h): bit 15 of
   // dg * 32 * s + dr - (db < 0).
   const int16x8_t low = vaddq_s16(dr, vshrq_n_s16(db, 15));
   const int16x8_t top = vaddq_s16(vmulq_s16(dg32, s), low);
   const int16x8_t up = vandq_s16(vshrq_n_s16(top, 15), vdupq_n_s16(0x001F));
   const uint16x8_t blue = vreinterpretq_u16_s16(vshrq_n_s16(vaddq_s16(vmulq_s16(db, s), up), 5));
   return vaddq_u16(vaddq_u16(a, red), vaddq_u16(green, blue));
}

// blend32 of four pixels; s the scaled weight (0..256) per lane.
inline uint32x4_t blend4_32(uint32x4_t a, uint32x4_t b, uint32x4_t s)
{
   const uint32x4_t m_rb = vdupq_n_u32(0x00FF00FF);
   const uint32x4_t m_g = vdupq_n_u32(0x0000FF00);
   const uint32x4_t p1 = vmulq_u32(vsubq_u32(vandq_u32(b, m_rb), vandq_u32(a, m_rb)), s);
   const uint32x4_t p2 = vmulq_u32(vsubq_u32(vandq_u32(b, m_g), vandq_u32(a, m_g)), s);
   // trunc_shift(p1, 8); p2 is a multiple of 256, so its shift is exact.
   const int32x4_t sp1 = vreinterpretq_s32_u32(p1);
   const uint32x4_t bias = vshrq_n_u32(vreinterpretq_u32_s32(vshrq_n_s32(sp1, 31)), 24);
   const uint32x4_t q1 = vreinterpretq_u32_s32(vshrq_n_s32(vreinterpretq_s32_u32(vaddq_u32(p1, bias)), 8));
   const uint32x4_t q2 = vreinterpretq_u32_s32(vshrq_n_s32(vreinterpretq_s32_u32(p2), 8));
   return vorrq_u32(vandq_u32(vaddq_u32(a, q1), m_rb), vandq_u32(vaddq_u32(a, q2), m_g));
}

}   // namespace

int blend_row16_neon(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const int16x8_t vs = vdupq_n_s16(static_cast<int16_t>(s));
   const int16x8_t vs6 = vdupq_n_s16(static_cast<int16_t>(s << 6));
   int x = 0;
   for (; x + 8 <= n; x += 8)
      vst1q_u16(out + x, blend8(vld1q_u16(a + x), vld1q_u16(b + x), vs, vs6));
   return x;
}

int tint_row16_neon(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const uint16x8_t va = vdupq_n_u16(static_cast<uint16_t>(colour & 0xFFFF));
   const int16x8_t vs = vdupq_n_s16(static_cast<int16_t>(s));
   const int16x8_t vs6 = vdupq_n_s16(static_cast<int16_t>(s << 6));
   int x = 0;
   for (; x + 8 <= n; x += 8)
      vst1q_u16(out + x, blend8(va, vld1q_u16(b + x), vs, vs6));
   return x;
}

int fade_row16_neon(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   const uint32_t first[4] = {0, step, 2 * step, 3 * step};
   // Lanes 0-3 and 4-7 of the row's running values.
   uint32x4_t v_lo = vaddq_u32(vdupq_n_u32(v), vld1q_u32(first));
   uint32x4_t v_hi = vaddq_u32(v_lo, vdupq_n_u32(4 * step));
   const uint32x4_t inc = vdupq_n_u32(8 * step);
   const uint16x8_t top = vdupq_n_u16(31);
   int x = 0;
   for (; x + 8 <= n; x += 8) {
      // Whole weights 0..31 (the high halves), scaled: 31 becomes 32.
      const uint16x8_t w = vuzp2q_u16(vreinterpretq_u16_u32(v_lo), vreinterpretq_u16_u32(v_hi));
      const int16x8_t vs = vreinterpretq_s16_u16(vsubq_u16(w, vceqq_u16(w, top)));
      vst1q_u16(out + x, blend8(vld1q_u16(a + x), vld1q_u16(b + x), vs, vshlq_n_s16(vs, 6)));
      v_lo = vaddq_u32(v_lo, inc);
      v_hi = vaddq_u32(v_hi, inc);
   }
   return x;
}

int fade_row32_neon(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   const uint32_t first[4] = {0, step, 2 * step, 3 * step};
   uint32x4_t vv = vaddq_u32(vdupq_n_u32(v), vld1q_u32(first));
   const uint32x4_t inc = vdupq_n_u32(4 * step);
   const uint32x4_t top = vdupq_n_u32(255);
   int x = 0;
   for (; x + 4 <= n; x += 4) {
      // Whole weights 0..255, scaled: 255 becomes 256.
      const uint32x4_t w = vshrq_n_u32(vv, 16);
      const uint32x4_t vs = vsubq_u32(w, vceqq_u32(w, top));
      vst1q_u32(out + x, blend4_32(vld1q_u32(a + x), vld1q_u32(b + x), vs));
      vv = vaddq_u32(vv, inc);
   }
   return x;
}
