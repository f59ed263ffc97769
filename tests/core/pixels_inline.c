/* The header's inline pixel helpers from C89 at -O2, where the calls below
 * are inlined, against the library's functions called through pointers the
 * compiler cannot see through (tests/core/test_core_pixels.cpp). */
#include <tubefx/core.h>

long pixels_inline_rgb_differs(int bits);
long pixels_inline_channels_differs(int bits);

static uint16_t (*volatile library_rgb16)(int, int, int) = &tubefx_rgb16;
static uint32_t (*volatile library_rgb32)(int, int, int) = &tubefx_rgb32;
static int (*volatile library_red16)(uint16_t) = &tubefx_red16;
static int (*volatile library_green16)(uint16_t) = &tubefx_green16;
static int (*volatile library_blue16)(uint16_t) = &tubefx_blue16;
static int (*volatile library_red32)(uint32_t) = &tubefx_red32;
static int (*volatile library_green32)(uint32_t) = &tubefx_green32;
static int (*volatile library_blue32)(uint32_t) = &tubefx_blue32;

/* The first r << 16 | g << 8 | b at which the inline tubefx_rgb16 (bits 16)
 * or tubefx_rgb32 (32) differs from the library's, or -1. */
long pixels_inline_rgb_differs(int bits)
{
   uint16_t (*rgb16)(int, int, int) = library_rgb16;
   uint32_t (*rgb32)(int, int, int) = library_rgb32;
   int r, g, b;
   for (r = 0; r < 256; r++)
      for (g = 0; g < 256; g++)
         for (b = 0; b < 256; b++)
            if (bits == 16 ? tubefx_rgb16(r, g, b) != rgb16(r, g, b) : tubefx_rgb32(r, g, b) != rgb32(r, g, b))
               return (long)r << 16 | (long)g << 8 | (long)b;
   return -1;
}

/* The first pixel at which an inline channel reader differs from the
 * library's: every 16-bit pixel, or every low 24 bits of a 32-bit one with
 * a top byte that changes along. */
long pixels_inline_channels_differs(int bits)
{
   int (*red16)(uint16_t) = library_red16, (*green16)(uint16_t) = library_green16;
   int (*blue16)(uint16_t) = library_blue16;
   int (*red32)(uint32_t) = library_red32, (*green32)(uint32_t) = library_green32;
   int (*blue32)(uint32_t) = library_blue32;
   uint32_t c;
   if (bits == 16) {
      for (c = 0; c <= 0xFFFFu; c++) {
         uint16_t p = (uint16_t)c;
         if (tubefx_red16(p) != red16(p) || tubefx_green16(p) != green16(p) || tubefx_blue16(p) != blue16(p))
            return (long)c;
      }
   } else {
      for (c = 0; c <= 0xFFFFFFu; c++) {
         uint32_t p = c | (c * 2654435761u) << 24;
         if (tubefx_red32(p) != red32(p) || tubefx_green32(p) != green32(p) || tubefx_blue32(p) != blue32(p))
            return (long)p;
      }
   }
   return -1;
}
