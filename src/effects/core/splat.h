// What the splats and the lines share (private): the clip test, the
// fractions and the blend of a 2x2 block, one body for both pixel sizes.
// Internal linkage, inlined into each loop that draws.
#ifndef TUBEFX_SPLAT_H
#define TUBEFX_SPLAT_H

#include <climits>
#include <cstdint>

#include "base/packed.h"
#include "base/picture.h"

namespace tubefx {

// trunc(v) for a clip test, saturated to the int range; NaN gives INT_MIN,
// which lies left of (above) every clip rectangle.
static inline int trunc_clip(float v)
{
   if (v >= -2147483648.0f && v < 2147483648.0f)
      return static_cast<int>(v);
   return v > 0.0f ? INT_MAX : INT_MIN;
}

// Low bits of trunc(v * scale) for a position that has passed a clip test:
// the clip rectangle lies inside the picture, so |v| < 2^31 and the scaled
// value fits an int64.
static inline uint32_t fraction(float v, float scale, uint32_t mask)
{
   return static_cast<uint32_t>(static_cast<int64_t>(v * scale)) & mask;
}

static inline bool block_outside(const clip_rect &c, int ix, int iy)
{
   return ix < c.cl || ix >= c.cr - 1 || iy < c.ct || iy >= c.cb - 1;
}

// A pixel as blended: the 16-bit spread form, or the 32-bit pixel; and the
// colour likewise.
static inline uint32_t mixed_form(const uint16_t *p)
{
   return spread16(*p);
}
static inline uint32_t mixed_form(const uint32_t *p)
{
   return *p;
}
template <class T>
static inline uint32_t mixed_colour(uint32_t colour)
{
   return sizeof(T) == 4 ? colour : spread16(colour);
}

// One pixel of a splat: *p moved weight s toward the colour c (mixed form).
static inline void mix_into(uint16_t *p, uint32_t c, uint32_t s)
{
   *p = static_cast<uint16_t>(pack16(blend_spread16(mixed_form(p), c, s)));
}
static inline void mix_into(uint32_t *p, uint32_t c, uint32_t s)
{
   *p = blend_scaled32(*p, c, s);
}

// The four pixels of a splat's block, from column 0 of top and of bottom,
// blended toward the colour (mixed form) by the weights of the fractions fx
// and fy: top-left, top-right, bottom-right, bottom-left; weight 0 rewrites
// too.  The weights are at most 30 (254), where scale5 (scale8) changes
// nothing, so they are used as they are.
template <class T>
[[gnu::always_inline]] static inline void blend_block(T *top, T *bottom, uint32_t fx, uint32_t fy, uint32_t mc)
{
   constexpr bool wide = sizeof(T) == 4;
   constexpr uint32_t m = wide ? 255 : 31;
   constexpr int shift = wide ? 8 : 5;
   mix_into(top, mc, ((m - fx) * (m - fy)) >> shift);
   mix_into(top + 1, mc, ((m - fy) * fx) >> shift);
   mix_into(bottom + 1, mc, (fx * fy) >> shift);
   mix_into(bottom, mc, ((m - fx) * fy) >> shift);
}

// splat16 / splat32 at (x, y), mc the colour's mixed form; 1 when refused.
template <class T>
[[gnu::always_inline]] static inline int splat_at(const picture &p, const clip_rect &c, float x, float y,
                                                  uint32_t mc)
{
   const int ix = trunc_clip(x), iy = trunc_clip(y);
   if (block_outside(c, ix, iy))
      return 1;
   constexpr uint32_t m = sizeof(T) == 4 ? 255 : 31;
   blend_block(row_of<T>(p, iy) + ix, row_of<T>(p, iy + 1) + ix, fraction(x, m + 1.0f, m),
               fraction(y, m + 1.0f, m), mc);
   return 0;
}

}   // namespace tubefx

#endif
