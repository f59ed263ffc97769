/*
 * Blends b into a in place, calling the public pixel function for each pixel. Only a's size bounds
 * the loops, so b must be at least as large and have the depth the function names.
 */
#include <allegro.h>
#include <stdint.h>

#include "blend_loop.h"
#include <tubefx/effects.h>

void c_blend_loop16(BITMAP *a, const BITMAP *b, int weight)
{
   int x, y;
   for (y = 0; y < a->h; y++) {
      uint16_t *out = (uint16_t *)a->line[y];
      const uint16_t *in = (const uint16_t *)b->line[y];
      for (x = 0; x < a->w; x++)
         out[x] = (uint16_t)blend16(out[x], in[x], weight);
   }
}

void c_blend_loop32(BITMAP *a, const BITMAP *b, int weight)
{
   int x, y;
   for (y = 0; y < a->h; y++) {
      uint32_t *out = (uint32_t *)a->line[y];
      const uint32_t *in = (const uint32_t *)b->line[y];
      for (x = 0; x < a->w; x++)
         out[x] = (uint32_t)blend32((int)out[x], (int)in[x], weight);
   }
}
