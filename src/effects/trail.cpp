#include <allegro.h>

#include "checked.h"
#include "effects.h"
#include "packed.h"
#include "simd.h"

// The region and the weight are fixed: the demo's 320x200 frame, moved
// 22/32 of the way toward the frame shown before.
static const int trail_w = 320;
static const int trail_h = 200;
static const int trail_weight = 22;

void trail_blend16(const BITMAP *trail, BITMAP *frame)
{
   CHECK_SIZED(trail, 16, trail_w, trail_h, "the blended area", "both bitmaps at least 320x200");
   CHECK_SIZED(frame, 16, trail_w, trail_h, "the blended area", "both bitmaps at least 320x200");
   const uint32_t s = static_cast<uint32_t>(scale5(trail_weight));
   if (blend_rows16_simd(frame->line, trail->line, frame->line, trail_w, trail_h, s))
      return;
   for (int y = 0; y < trail_h; y++) {
      const uint16_t *t = reinterpret_cast<const uint16_t *>(trail->line[y]);
      uint16_t *f = reinterpret_cast<uint16_t *>(frame->line[y]);
      for (int x = 0; x < trail_w; x++)
         f[x] = static_cast<uint16_t>(blend_scaled16(f[x], t[x], s));
   }
}
