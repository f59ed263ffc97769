#include <allegro.h>

#include <cmath>

#include "checked.h"
#include "effects.h"
#include "packed.h"

// Each floating-point step is rounded as written, never fused into a
// multiply-add: this pragma for the compilers that honour it, and
// -ffp-contract=off (set on the target) for GCC, which does not.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace {

// trunc(v) as a 32-bit two's-complement value.  Where the truncated value fits
// an int32 this is the conversion itself.  Beyond it (a float that large is a
// whole number already) it is the low 32 bits of the exact whole number, so
// the low bits that the wrap and the fractions use stay those of unbounded
// integer arithmetic.  NaN and infinities give 0.
int32_t trunc_wrap(float v)
{
   if (v >= -2147483648.0f && v < 2147483648.0f)
      return static_cast<int32_t>(v);
   if (!std::isfinite(v))
      return 0;
   double low = std::fmod(static_cast<double>(v), 4294967296.0);   // exact, |low| < 2^32
   return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(low)));
}

// Column (row) of the whole part: trunc(v) taken to 16 bits unsigned, then
// modulo the size.
uint32_t wrap_whole(float v, int size)
{
   return (static_cast<uint32_t>(trunc_wrap(v)) & 0xFFFFu) % static_cast<uint32_t>(size);
}

}   // namespace

int16_t sample_wrap16(const BITMAP *bmp, float x, float y)
{
   CHECK_BITMAP(bmp, 16);
   if (bmp->w <= 0 || bmp->h <= 0)
      return 0;   // no pixel to wrap onto
   uint32_t x0 = wrap_whole(x, bmp->w), x1 = (x0 + 1) % static_cast<uint32_t>(bmp->w);
   uint32_t y0 = wrap_whole(y, bmp->h), y1 = (y0 + 1) % static_cast<uint32_t>(bmp->h);
   uint32_t sx = static_cast<uint32_t>(scale5(trunc_wrap(x * 32.0f) & 31));
   uint32_t sy = static_cast<uint32_t>(scale5(trunc_wrap(y * 32.0f) & 31));
   const uint16_t *top_row = reinterpret_cast<const uint16_t *>(bmp->line[y0]);
   const uint16_t *bottom_row = reinterpret_cast<const uint16_t *>(bmp->line[y1]);
   // Both rows across with fx first, then top toward bottom with fy.
   uint32_t top = blend_scaled16(top_row[x0], top_row[x1], sx);
   uint32_t bottom = blend_scaled16(bottom_row[x0], bottom_row[x1], sx);
   return static_cast<int16_t>(blend_scaled16(top, bottom, sy));
}

int sample_wrap32(const BITMAP *bmp, float x, float y)
{
   CHECK_BITMAP(bmp, 32);
   if (bmp->w <= 0 || bmp->h <= 0)
      return 0;
   uint32_t x0 = wrap_whole(x, bmp->w), x1 = (x0 + 1) % static_cast<uint32_t>(bmp->w);
   uint32_t y0 = wrap_whole(y, bmp->h), y1 = (y0 + 1) % static_cast<uint32_t>(bmp->h);
   uint32_t sx = static_cast<uint32_t>(scale8(trunc_wrap(x * 256.0f) & 255));
   uint32_t sy = static_cast<uint32_t>(scale8(trunc_wrap(y * 256.0f) & 255));
   const uint32_t *top_row = reinterpret_cast<const uint32_t *>(bmp->line[y0]);
   const uint32_t *bottom_row = reinterpret_cast<const uint32_t *>(bmp->line[y1]);
   uint32_t top = blend_scaled32(top_row[x0], top_row[x1], sx);
   uint32_t bottom = blend_scaled32(bottom_row[x0], bottom_row[x1], sx);
   return static_cast<int>(blend_scaled32(top, bottom, sy));
}
