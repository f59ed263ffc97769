/* A C program of the core alone, over plain arrays: built against tubefx
 * added with add_subdirectory (tests/install/subproject), installed (pkg-config
 * tubefx-core, find_package(tubefx COMPONENTS core)) and shared.  It calls
 * routines that choose a SIMD path at their first call, over rows long
 * enough for the widest vectors, and checks results worked out by hand.
 * WANT_VERSION, when defined, is the version the header must say. */
#include <tubefx/core.h>

#include <stdio.h>
#include <string.h>

#define STR2(x) #x
#define STR(x) STR2(x)

/* 37 pixels per row (two AVX2 vectors and a tail), pitch 40 pixels, 3 rows,
 * one more row of guard pixels after the last. */
#define W 37
#define H 3
#define P 40

static int failures = 0;

static void check(const char *what, unsigned long got, unsigned long want)
{
   if (got != want) {
      fprintf(stderr, "%s: got 0x%lX, want 0x%lX\n", what, got, want);
      failures++;
   }
}

/* Every pixel of the w x h top-left of a 16-bit buffer of pitch P is want,
 * every other pixel of its (H + 1) x P guard. */
static void check_pixels16(const char *what, const uint16_t *buf, uint16_t want, uint16_t guard)
{
   int x, y;
   for (y = 0; y < H + 1; y++)
      for (x = 0; x < P; x++) {
         uint16_t expect = (y < H && x < W) ? want : guard;
         if (buf[y * P + x] != expect) {
            fprintf(stderr, "%s: pixel (%d, %d) is 0x%X, want 0x%X\n", what, x, y, buf[y * P + x], expect);
            failures++;
            return;
         }
      }
}

static void check_pixels32(const char *what, const uint32_t *buf, uint32_t want, uint32_t guard)
{
   int x, y;
   for (y = 0; y < H + 1; y++)
      for (x = 0; x < P; x++) {
         uint32_t expect = (y < H && x < W) ? want : guard;
         if (buf[y * P + x] != expect) {
            fprintf(stderr, "%s: pixel (%d, %d) is 0x%lX, want 0x%lX\n", what, x, y, (unsigned long)buf[y * P + x],
                    (unsigned long)expect);
            failures++;
            return;
         }
      }
}

static void fill16(uint16_t *buf, uint16_t v)
{
   int i;
   for (i = 0; i < (H + 1) * P; i++)
      buf[i] = v;
}

static void fill32(uint32_t *buf, uint32_t v)
{
   int i;
   for (i = 0; i < (H + 1) * P; i++)
      buf[i] = v;
}

int main(void)
{
   static uint16_t a16[(H + 1) * P], b16[(H + 1) * P], d16[(H + 1) * P];
   static uint32_t a32[(H + 1) * P], b32[(H + 1) * P], d32[(H + 1) * P];
   tubefx_view a, b, d, a4, b4, d4;
   const char *path;
   /* Through a pointer: the library's own definitions, not the header's inline ones. */
   uint16_t (*volatile blend16)(uint16_t, uint16_t, int) = tubefx_blend16;
   uint32_t (*volatile blend32)(uint32_t, uint32_t, int) = tubefx_blend32;

#ifdef WANT_VERSION
   {
      const char *parts = STR(TUBEFX_VERSION_MAJOR) "." STR(TUBEFX_VERSION_MINOR) "." STR(TUBEFX_VERSION_PATCH);
      if (strcmp(TUBEFX_VERSION_STRING, WANT_VERSION) != 0 || strcmp(parts, WANT_VERSION) != 0) {
         fprintf(stderr, "version: TUBEFX_VERSION_STRING %s, parts %s, want %s\n", TUBEFX_VERSION_STRING, parts,
                 WANT_VERSION);
         failures++;
      }
   }
#endif
   if (strcmp(tubefx_version(), TUBEFX_VERSION_STRING) != 0) {
      fprintf(stderr, "tubefx_version() is %s, the header says %s\n", tubefx_version(), TUBEFX_VERSION_STRING);
      failures++;
   }

   check("tubefx_blend16(0, 0xFFFF, 22)", tubefx_blend16(0, 0xFFFF, 22), 0xAD76);
   check("tubefx_blend32(0, 0xFFFFFF, 254)", tubefx_blend32(0, 0xFFFFFF, 254), 0xFDFDFE);
   check("tubefx_blend16 called through a pointer", blend16(0, 0xFFFF, 22), 0xAD76);
   check("tubefx_blend32 called through a pointer", blend32(0, 0xFFFFFF, 254), 0xFDFDFE);
   check("tubefx_blend32 of top bytes", blend32(0xFF123456, 0x00ABCDEF, 0), 0x123456);

   a.pixels = a16, b.pixels = b16, d.pixels = d16;
   a.pitch = b.pitch = d.pitch = P * 2;
   a.w = b.w = d.w = W;
   a.h = b.h = d.h = H;
   a.depth = b.depth = d.depth = 16;
   a4 = a, b4 = b, d4 = d;
   a4.pixels = a32, b4.pixels = b32, d4.pixels = d32;
   a4.pitch = b4.pitch = d4.pitch = P * 4;
   a4.depth = b4.depth = d4.depth = 32;

   /* tint16 at level 128: blend16(colour, src, 31 - 16). */
   fill16(a16, 0xFFFF);
   fill16(d16, 0x1234);
   tubefx_tint16(&a, &d, 0, 128);
   check_pixels16("tubefx_tint16(white, black, 128)", d16, 0x73AE, 0x1234);

   fill16(a16, 0);
   fill16(b16, 0xFFFF);
   fill16(d16, 0x1234);
   tubefx_mix16(&d, &a, &b, 22);
   check_pixels16("tubefx_mix16(black, white, 22)", d16, 0xAD76, 0x1234);

   fill32(a32, 0);
   fill32(b32, 0xFFFFFF);
   fill32(d32, 0x12345678);
   tubefx_mix32(&d4, &a4, &b4, 254);
   check_pixels32("tubefx_mix32(black, white, 254)", d32, 0xFDFDFE, 0x12345678);

   path = tubefx_simd_path();
   if (!path || (strcmp(path, "avx512") != 0 && strcmp(path, "avx2") != 0 && strcmp(path, "sse2") != 0 &&
                 strcmp(path, "neon") != 0 && strcmp(path, "wasm") != 0 && strcmp(path, "off") != 0)) {
      fprintf(stderr, "tubefx_simd_path() is %s\n", path ? path : "NULL");
      failures++;
   }

   if (failures == 0)
      printf("ok\n");
   return failures != 0;
}
