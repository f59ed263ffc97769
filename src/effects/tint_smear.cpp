#include <allegro.h>

#include "checked.h"
#include "effects.h"
#include "packed.h"
#include "simd.h"

// The blend16 weight of a level in the 16-bit routines: the share of the
// routine's own pixel, 31 (no effect) for levels 0..7 down to 0 (full
// effect) for 248..255.
static int32_t own_weight16(int level)
{
   return 31 - ((level & 255) >> 3);
}

void tint16(const BITMAP *src, BITMAP *dst, int colour, int level)
{
   CHECK_BITMAP(dst, 16);
   CHECK_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
   const uint32_t s = static_cast<uint32_t>(scale5(own_weight16(level)));
   const uint32_t sc = spread16(static_cast<uint32_t>(colour));
   const int w = dst->w;

   for (int y = 0; y < dst->h; y++) {
      const uint16_t *in = reinterpret_cast<const uint16_t *>(src->line[y]);
      uint16_t *out = reinterpret_cast<uint16_t *>(dst->line[y]);
      if (tint_row16_simd(static_cast<uint32_t>(colour), in, out, w, s))
         continue;
      // blend16(colour, in[x], k); in[x] is read before out[x] is written,
      // so src may be dst.
      for (int x = 0; x < w; x++)
         out[x] = static_cast<uint16_t>(pack16(blend_spread16(sc, spread16(in[x]), s)));
   }
}

void smear_rows16(BITMAP *bmp, int level)
{
   CHECK_BITMAP(bmp, 16);
   const uint32_t s = static_cast<uint32_t>(scale5(own_weight16(level)));
   const int w = bmp->w;
   if (w < 2 || smear_rows16_simd(bmp->line, w, bmp->h, s))
      return;

   for (int y = 0; y < bmp->h; y++) {
      uint16_t *row = reinterpret_cast<uint16_t *>(bmp->line[y]);
      // blend16(row[x - 1], row[x], k) with row[x - 1] already rewritten;
      // left holds its spread form.
      uint32_t left = spread16(row[0]);
      for (int x = 1; x < w; x++) {
         uint32_t r = blend_spread16(left, spread16(row[x]), s);
         row[x] = static_cast<uint16_t>(pack16(r));
         left = r & 0x07E0F81Fu;   // == spread16(pack16(r))
      }
   }
}

void smear_rows32(BITMAP *bmp, int level)
{
   CHECK_BITMAP(bmp, 32);
   const int32_t weight = level & 255;
   if (weight == 0)
      return;
   const uint32_t s = static_cast<uint32_t>(scale8(weight));
   const int w = bmp->w;
   if (w < 2 || smear_rows32_simd(bmp->line, w, bmp->h, s))
      return;

   for (int y = 0; y < bmp->h; y++) {
      uint32_t *row = reinterpret_cast<uint32_t *>(bmp->line[y]);
      // blend32(row[x], row[x - 1], level & 255), row[x - 1] already rewritten.
      uint32_t left = row[0];
      for (int x = 1; x < w; x++) {
         left = blend_scaled32(row[x], left, s);
         row[x] = left;
      }
   }
}
