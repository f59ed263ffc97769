// Tint toward a colour, and the row smears.
#include <tubefx/core.h>

#include "base/packed.h"
#include "core/checked.h"
#include "core/core_private.h"
#include "simd/simd.h"

namespace tubefx {

namespace {

// The blend16 weight of a level in the 16-bit routines: the share of the
// routine's own pixel, 31 (no effect) for levels 0..7 down to 0 (full
// effect) for 248..255.
int32_t own_weight16(int level)
{
   return 31 - ((level & 255) >> 3);
}

}   // namespace

void core_tint16(const picture &src, const picture &dst, uint32_t colour, int level)
{
   if (dst.w <= 0 || dst.h <= 0)
      return;   // no pixel: no row to address, however many (their pixels may be NULL)
   const uint32_t s = static_cast<uint32_t>(scale5(own_weight16(level)));
   for (int y = 0; y < dst.h; y++) {
      const uint16_t *in = row_of<const uint16_t>(src, y);
      uint16_t *out = row_of<uint16_t>(dst, y);
      // blend16(colour, in[x], k); src may be dst.
      if (!tint_row16_simd(colour & 0xFFFFu, in, out, dst.w, s))
         tint_pixels16(colour, in, out, 0, dst.w, s);
   }
}

void core_tint32(const picture &src, const picture &dst, uint32_t colour, int level)
{
   if (dst.w <= 0 || dst.h <= 0)
      return;
   const uint32_t s = static_cast<uint32_t>(scale8(level & 255));
   for (int y = 0; y < dst.h; y++) {
      const uint32_t *in = row_of<const uint32_t>(src, y);
      uint32_t *out = row_of<uint32_t>(dst, y);
      // blend32(in[x], colour, level): the level is the colour's share.
      if (!tint_row32_simd(in, colour, out, dst.w, s))
         tint_pixels32(in, colour, out, 0, dst.w, s);
   }
}

void core_smear_rows16(const picture &p, int level)
{
   const uint32_t s = static_cast<uint32_t>(scale5(own_weight16(level)));
   if (p.w < 2 || smear_rows16_simd(p, s))
      return;
   for (int y = 0; y < p.h; y++) {
      uint16_t *row = row_of<uint16_t>(p, y);
      // blend16(row[x - 1], row[x], k) with row[x - 1] already rewritten;
      // left holds its spread form.
      uint32_t left = spread16(row[0]);
      for (int x = 1; x < p.w; x++) {
         uint32_t r = blend_spread16(left, spread16(row[x]), s);
         row[x] = static_cast<uint16_t>(pack16(r));
         left = r & 0x07E0F81Fu;   // == spread16(pack16(r))
      }
   }
}

void core_smear_rows32(const picture &p, int level)
{
   const int32_t weight = level & 255;
   if (weight == 0)
      return;
   const uint32_t s = static_cast<uint32_t>(scale8(weight));
   if (p.w < 2 || smear_rows32_simd(p, s))
      return;
   for (int y = 0; y < p.h; y++) {
      uint32_t *row = row_of<uint32_t>(p, y);
      // blend32(row[x], row[x - 1], level & 255), row[x - 1] already rewritten.
      uint32_t left = row[0];
      for (int x = 1; x < p.w; x++) {
         left = blend_scaled32(row[x], left, s);
         row[x] = left;
      }
   }
}

}   // namespace tubefx

using namespace tubefx;

void tubefx_tint16(const tubefx_view *src, const tubefx_view *dst, uint16_t colour, int level)
{
   CHECK_VIEW(dst, 16);
   CHECK_VIEW_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
   core_tint16(picture_of(src), picture_of(dst), colour, level);
}

void tubefx_tint32(const tubefx_view *src, const tubefx_view *dst, uint32_t colour, int level)
{
   CHECK_VIEW(dst, 32);
   CHECK_VIEW_SIZED(src, 32, dst->w, dst->h, "dst", "src at least as large as dst");
   core_tint32(picture_of(src), picture_of(dst), colour, level);
}

void tubefx_smear_rows16(const tubefx_view *view, int level)
{
   CHECK_VIEW(view, 16);
   core_smear_rows16(picture_of(view), level);
}

void tubefx_smear_rows32(const tubefx_view *view, int level)
{
   CHECK_VIEW(view, 32);
   core_smear_rows32(picture_of(view), level);
}
