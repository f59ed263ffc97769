/* The tubefx core over bands of rows, one thread a band: a 3840x2160 frame
 * (16-bit and 32-bit) mixed, tinted, smeared and crossfaded, first in one
 * call on the whole frame, then split into horizontal bands, each done by a
 * thread of its own.  The pixels must be the same; the program prints both
 * times.  No display, no Allegro.
 *
 *   tubefx_bands [--threads=N] [--size=WxH] [--rounds=R]
 *
 * A band of a routine whose rows are independent (the mixes, the tints, the
 * smears) is the routine on views of those rows: tubefx_sub_view.  The
 * corner fade's weights depend on the whole frame, so a band of it is
 * tubefx_corner_fade_rows16/32 on the whole views with the band's rows.
 * The library starts no threads: the program does, and joins them.
 *
 * Exit status: 0 when every band split gave the whole call's pixels, 1 when
 * one did not or memory ran out, 2 for a bad option.
 */
#define _POSIX_C_SOURCE 200809L

#include <tubefx/core.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define PROGRAM "tubefx_bands"
#define MAX_THREADS 64

enum op { op_mix, op_tint, op_smear, op_fade, op_count };
static const char *const op_names[op_count] = {"mix", "tint", "smear_rows", "corner_fade"};

/* The frame the routine rewrites in place, the second source, and the
 * routine's inputs. */
struct work {
   enum op op;
   int depth;
   tubefx_view dst, src;
};

/* Rows y0 .. y1 - 1 of one routine: on views of the band, or the fade's band
 * form on the whole views. */
static void run_rows(const struct work *k, int y0, int y1)
{
   const tubefx_rect rows = {0, y0, k->dst.w, y1 - y0};
   const tubefx_view d = tubefx_sub_view(&k->dst, &rows), s = tubefx_sub_view(&k->src, &rows);
   if (k->depth == 16) {
      switch (k->op) {
      case op_mix: tubefx_mix16(&d, &d, &s, 22); break;
      case op_tint: tubefx_tint16(&d, &d, 0x8410, 100); break;
      case op_smear: tubefx_smear_rows16(&d, 100); break;
      default: tubefx_corner_fade_rows16(&k->dst, &k->dst, &k->src, 0, 256, 128, 64, y0, y1); break;
      }
   } else {
      switch (k->op) {
      case op_mix: tubefx_mix32(&d, &d, &s, 176); break;
      case op_tint: tubefx_tint32(&d, &d, 0x808080, 100); break;
      case op_smear: tubefx_smear_rows32(&d, 100); break;
      default: tubefx_corner_fade_rows32(&k->dst, &k->dst, &k->src, 0, 256, 128, 64, y0, y1); break;
      }
   }
}

/* The same routine in one call on the whole frame. */
static void run_whole(const struct work *k)
{
   if (k->depth == 16) {
      switch (k->op) {
      case op_mix: tubefx_mix16(&k->dst, &k->dst, &k->src, 22); break;
      case op_tint: tubefx_tint16(&k->dst, &k->dst, 0x8410, 100); break;
      case op_smear: tubefx_smear_rows16(&k->dst, 100); break;
      default: tubefx_corner_fade16(&k->dst, &k->dst, &k->src, 0, 256, 128, 64); break;
      }
   } else {
      switch (k->op) {
      case op_mix: tubefx_mix32(&k->dst, &k->dst, &k->src, 176); break;
      case op_tint: tubefx_tint32(&k->dst, &k->dst, 0x808080, 100); break;
      case op_smear: tubefx_smear_rows32(&k->dst, 100); break;
      default: tubefx_corner_fade32(&k->dst, &k->dst, &k->src, 0, 256, 128, 64); break;
      }
   }
}

struct band {
   const struct work *k;
   int y0, y1;
};

static void *band_thread(void *arg)
{
   const struct band *b = arg;
   run_rows(b->k, b->y0, b->y1);
   return NULL;
}

/* Band i of n: rows i * h / n .. (i + 1) * h / n - 1, each on its own thread,
 * the last on this one.  0 when every thread started and ended. */
static int run_bands(const struct work *k, int n)
{
   pthread_t threads[MAX_THREADS];
   struct band bands[MAX_THREADS];
   const int h = k->dst.h;
   int i, started = 0, failed = 0;
   for (i = 0; i < n; i++) {
      bands[i].k = k;
      bands[i].y0 = (int)((long long)i * h / n);
      bands[i].y1 = (int)((long long)(i + 1) * h / n);
   }
   for (i = 0; i + 1 < n; i++, started++)
      if (pthread_create(&threads[i], NULL, band_thread, &bands[i]) != 0) {
         /* Do the band here instead: the pixels stay right. */
         failed = 1;
         break;
      }
   for (i = started; i < n; i++)
      run_rows(k, bands[i].y0, bands[i].y1);
   for (i = 0; i < started; i++)
      pthread_join(threads[i], NULL);
   return failed;
}

static double now_ms(void)
{
   struct timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A w x h frame of `depth`, rows tight, with a smooth pattern and noise. */
static void *new_frame(int depth, int w, int h, unsigned seed, tubefx_view *v)
{
   const size_t bytes = (size_t)w * (size_t)h * (size_t)(depth / 8);
   unsigned char *p = malloc(bytes ? bytes : 1);
   int x, y;
   if (!p)
      return NULL;
   v->pixels = p;
   v->pitch = (ptrdiff_t)w * (depth / 8);
   v->w = w;
   v->h = h;
   v->depth = depth;
   for (y = 0; y < h; y++)
      for (x = 0; x < w; x++) {
         seed = seed * 1103515245u + 12345u;
         if (depth == 16) {
            const unsigned r = (unsigned)(x * 31 / w), g = (unsigned)(y * 63 / h), b = seed >> 27;
            ((uint16_t *)(p + y * v->pitch))[x] = (uint16_t)(r << 11 | g << 5 | b);
         } else {
            const uint32_t r = (uint32_t)(x * 255 / w), g = (uint32_t)(y * 255 / h), b = seed >> 24;
            ((uint32_t *)(p + y * v->pitch))[x] = r << 16 | g << 8 | b;
         }
      }
   return p;
}

static int parse_int(const char *s, int lo, int hi, int *out)
{
   char *end;
   long v = strtol(s, &end, 10);
   if (end == s || *end || v < lo || v > hi)
      return 0;
   *out = (int)v;
   return 1;
}

static void usage(FILE *f)
{
   fprintf(f,
           "usage: %s [--threads=N] [--size=WxH] [--rounds=R]\n"
           "  Mixes, tints, smears and crossfades a frame in one call and over N bands of rows,\n"
           "  one thread a band, checks that the pixels are the same and prints both times.\n"
           "  --threads=N  1 to %d bands and threads (default 4)\n"
           "  --size=WxH   the frame, 1x1 to 16384x16384 (default 3840x2160)\n"
           "  --rounds=R   timed rounds of each, the fastest printed, 1 to 1000 (default 5)\n",
           PROGRAM, MAX_THREADS);
}

int main(int argc, char **argv)
{
   int threads = 4, w = 3840, h = 2160, rounds = 5, i, depth, op, bad = 0;
   for (i = 1; i < argc; i++) {
      const char *a = argv[i];
      if (strcmp(a, "--help") == 0) {
         usage(stdout);
         return 0;
      } else if (strncmp(a, "--threads=", 10) == 0) {
         if (!parse_int(a + 10, 1, MAX_THREADS, &threads)) {
            fprintf(stderr, "%s: bad thread count '%s' (1 to %d)\nTry '%s --help'.\n", PROGRAM, a + 10,
                    MAX_THREADS, PROGRAM);
            return 2;
         }
      } else if (strncmp(a, "--rounds=", 9) == 0) {
         if (!parse_int(a + 9, 1, 1000, &rounds)) {
            fprintf(stderr, "%s: bad number of rounds '%s' (1 to 1000)\nTry '%s --help'.\n", PROGRAM, a + 9,
                    PROGRAM);
            return 2;
         }
      } else if (strncmp(a, "--size=", 7) == 0) {
         char wpart[16];
         const char *x = strchr(a + 7, 'x');
         if (!x || x - (a + 7) >= (ptrdiff_t)sizeof wpart) {
            fprintf(stderr, "%s: bad size '%s' (WxH, e.g. 3840x2160)\nTry '%s --help'.\n", PROGRAM, a + 7,
                    PROGRAM);
            return 2;
         }
         memcpy(wpart, a + 7, (size_t)(x - (a + 7)));
         wpart[x - (a + 7)] = '\0';
         if (!parse_int(wpart, 1, 16384, &w) || !parse_int(x + 1, 1, 16384, &h)) {
            fprintf(stderr, "%s: bad size '%s' (WxH, each 1 to 16384)\nTry '%s --help'.\n", PROGRAM, a + 7,
                    PROGRAM);
            return 2;
         }
      } else {
         fprintf(stderr, "%s: bad option '%s'\nTry '%s --help'.\n", PROGRAM, a, PROGRAM);
         return 2;
      }
   }

   printf("%s: %dx%d, %d band%s on %d thread%s, SIMD path %s, fastest of %d rounds\n", PROGRAM, w, h, threads,
          threads == 1 ? "" : "s", threads, threads == 1 ? "" : "s", tubefx_simd_path(), rounds);
   for (depth = 16; depth <= 32; depth += 16) {
      tubefx_view start, src, whole, banded;
      void *mem[4];
      const size_t bytes = (size_t)w * (size_t)h * (size_t)(depth / 8);
      mem[0] = new_frame(depth, w, h, 1, &start);
      mem[1] = new_frame(depth, w, h, 2, &src);
      mem[2] = new_frame(depth, w, h, 3, &whole);
      mem[3] = new_frame(depth, w, h, 4, &banded);
      if (!mem[0] || !mem[1] || !mem[2] || !mem[3]) {
         fprintf(stderr, "%s: out of memory for %dx%d frames\n", PROGRAM, w, h);
         return 1;
      }
      for (op = 0; op < op_count; op++) {
         struct work kw = {(enum op)op, depth, whole, src}, kb = {(enum op)op, depth, banded, src};
         double best_whole = 1e300, best_bands = 1e300, t;
         int r, same;
         for (r = 0; r < rounds; r++) {
            memcpy(whole.pixels, start.pixels, bytes);
            t = now_ms();
            run_whole(&kw);
            t = now_ms() - t;
            if (t < best_whole)
               best_whole = t;
            memcpy(banded.pixels, start.pixels, bytes);
            t = now_ms();
            if (run_bands(&kb, threads))
               fprintf(stderr, "%s: could not start every thread; this thread did their bands\n", PROGRAM);
            t = now_ms() - t;
            if (t < best_bands)
               best_bands = t;
         }
         same = memcmp(whole.pixels, banded.pixels, bytes) == 0;
         printf("%-12s %d-bit: one call %7.3f ms, %d bands %7.3f ms, speed-up %.2f, %s\n", op_names[op],
                depth, best_whole, threads, best_bands, best_whole / best_bands,
                same ? "same pixels" : "PIXELS DIFFER");
         if (!same)
            bad = 1;
      }
      for (i = 0; i < 4; i++)
         free(mem[i]);
   }
   if (bad)
      fprintf(stderr, "%s: a band split gave other pixels than the whole call\n", PROGRAM);
   return bad;
}
