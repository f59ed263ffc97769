/* Built against tubefx added with add_subdirectory: the headers under their
 * installed names, the routines linked from a C program, among them one that
 * chooses a SIMD path at its first call (tint16, over rows long enough for
 * the widest vectors). */
#include <allegro.h>
#include <tubefx/effects.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STR2(x) #x
#define STR(x) STR2(x)

/* 0 when every pixel of bmp is want, else 1 with the first that is not named. */
static int all_pixels16(const char *what, BITMAP *bmp, int want)
{
   int x, y;
   for (y = 0; y < bmp->h; y++)
      for (x = 0; x < bmp->w; x++)
         if (_getpixel16(bmp, x, y) != want) {
            fprintf(stderr, "%s: pixel (%d, %d) is 0x%X, want 0x%X\n", what, x, y, _getpixel16(bmp, x, y), want);
            return 1;
         }
   return 0;
}

int main(void)
{
   const char *parts = STR(TUBEFX_VERSION_MAJOR) "." STR(TUBEFX_VERSION_MINOR) "." STR(TUBEFX_VERSION_PATCH);
   int failures = 0;
   if (strcmp(TUBEFX_VERSION_STRING, WANT_VERSION) != 0 || strcmp(parts, WANT_VERSION) != 0) {
      fprintf(stderr, "version: TUBEFX_VERSION_STRING %s, parts %s, want %s\n", TUBEFX_VERSION_STRING, parts,
              WANT_VERSION);
      failures++;
   }
   if (blend16(0, 0xFFFF, 22) != 0xAD76) {
      fprintf(stderr, "blend16(0, 0xFFFF, 22): got 0x%X, want 0xAD76\n", blend16(0, 0xFFFF, 22));
      failures++;
   }
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "cannot start Allegro\n");
      return 1;
   }
   {
      BITMAP *src = create_bitmap_ex(16, 37, 3), *dst = create_bitmap_ex(16, 37, 3);
      if (!src || !dst) {
         fprintf(stderr, "out of memory\n");
         return 1;
      }
      clear_to_color(src, 0xFFFF);
      clear_to_color(dst, 0x1234);
      /* level 128: blend16(colour, src, 31 - 16) */
      tint16(src, dst, 0, 128);
      failures += all_pixels16("tint16(white, black, 128)", dst, 0x73AE);
      destroy_bitmap(src);
      destroy_bitmap(dst);
   }
   if (failures == 0)
      printf("ok\n");
   return failures != 0;
}
END_OF_MAIN()
