/* The examples' scene: see scene.h. */
#include "scene.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Renders one animated picture in 16-bit and 32-bit form side by side, with the same geometry and
   timing for both. scene_init allocates the buffers and runs the particles ahead. Each scene_draw
   call then layers its effects into the caller's views and keeps a copy of the result. The next
   call blends against that copy and moves the particles on from where they were, so frames can't
   be skipped or drawn out of order. scene_write_ppm only reads finished views, and scene_free
   releases what scene_init allocated. */
#define TEXTURE_SIZE 128
#define GROUPS 4
#define LINES 6

/* 8-8-8 to 5-6-5: the top bits of each channel. */
static uint16_t to565(uint32_t c)
{
   return tubefx_rgb16(tubefx_red32(c), tubefx_green32(c), tubefx_blue32(c));
}

static tubefx_view view_of(void *pixels, int w, int h, int depth)
{
   tubefx_view v;
   v.pixels = pixels;
   /* Pitch is in bytes: 320 pixels give 640 at depth 16 and 1280 at depth 32. */
   v.pitch = (ptrdiff_t)w * depth / 8;
   v.w = w;
   v.h = h;
   v.depth = depth;
   return v;
}

/* The signed pitch lets a bottom-up view work: row 0 is at pixels and later rows lie at lower
   addresses. */
static void *row_of(const tubefx_view *v, int y)
{
   return (char *)v->pixels + (ptrdiff_t)y * v->pitch;
}

/* Goes row by row because the two pitches may differ. Both views need the same depth, and dst must
   be at least as large as src. */
static void copy_view(const tubefx_view *dst, const tubefx_view *src)
{
   int y;
   for (y = 0; y < src->h; y++)
      memcpy(row_of(dst, y), row_of(src, y), (size_t)src->w * (size_t)src->depth / 8);
}

/* xorshift32: the same particles on every run and every machine. */
static uint32_t next_random(struct scene *s)
{
   /* The state must not be 0, as the shifts and XORs would then give 0 forever; scene_init seeds
      it with a nonzero value. */
   uint32_t x = s->random;
   x ^= x << 13;
   x ^= x >> 17;
   x ^= x << 5;
   s->random = x;
   return x;
}

static float random_between(struct scene *s, float lo, float hi)
{
   /* The remainder runs from 0 to 9999, so results start at lo and stop just short of hi. With
      -3.9 and -2.2, a remainder of 5000 gives -3.05. */
   return lo + (hi - lo) * (float)(next_random(s) % 10000u) / 10000.0f;
}

static void launch(struct scene *s, struct particle *p)
{
   /* Takes three random numbers in a fixed order: x, vx, vy. Changing the order or the count
      changes every later particle. */
   p->x = SCENE_W / 2.0f + random_between(s, -3.0f, 3.0f);
   p->y = SCENE_H - 12.0f;
   p->vx = random_between(s, -1.4f, 1.4f);
   p->vy = random_between(s, -3.9f, -2.2f);
}

static void move_particles(struct scene *s)
{
   int i;
   for (i = 0; i < SCENE_PARTICLES; i++) {
      struct particle *p = &s->particles[i];
      p->x += p->vx;
      p->y += p->vy;
      p->vy += 0.04f;
      /* The top edge isn't tested, since gravity brings a particle back: the fastest launch, -3.9,
         rises about 192 pixels from y = 188 and briefly leaves the picture. */
      if (p->y > SCENE_H - 2.0f || p->x < 0.0f || p->x > SCENE_W - 2.0f)
         launch(s, p);
   }
}

/* The texture made here: a checkerboard of XOR stripes with rings about
 * the middle; it tiles. */
static void make_texture(uint32_t *t)
{
   int x, y;
   for (y = 0; y < TEXTURE_SIZE; y++)
      for (x = 0; x < TEXTURE_SIZE; x++) {
         int cx = x - TEXTURE_SIZE / 2, cy = y - TEXTURE_SIZE / 2;
         /* Squared distance over 64, modulo 8: distance 8 gives ring 1, and distance 24 gives 576
            / 64 = 9, so ring 1 again. Rings get narrower outward and match at opposite edges, as
            the distance is symmetric about the middle. */
         int ring = ((cx * cx + cy * cy) >> 6) & 7;
         int check = ((x >> 4) ^ (y >> 4)) & 1;
         int stripes = (x ^ y) & 31;
         /* With stripes at most 31 and ring at most 7, all six formulas stay within 0 to 255, so
            no clamping is needed. */
         int r = check ? 230 - stripes * 3 : 40 + ring * 24;
         int g = check ? 120 + ring * 16 : 60 + stripes * 5;
         int b = check ? 40 + stripes * 2 : 250 - ring * 20;
         t[y * TEXTURE_SIZE + x] = tubefx_rgb32(r, g, b);
      }
}

/* The crossfade's second picture: a dusk gradient, deep blue to violet,
 * lighter toward the bottom. */
static void make_pattern(uint32_t *p)
{
   int x, y;
   for (y = 0; y < SCENE_H; y++)
      for (x = 0; x < SCENE_W; x++)
         p[y * SCENE_W + x] = tubefx_rgb32(20 + x * 140 / (SCENE_W - 1), 10 + y * 70 / (SCENE_H - 1),
                                  90 + (SCENE_W - 1 - x) * 140 / (SCENE_W - 1));
}

/* The header's next number, past blanks and # comments. */
static int read_number(FILE *f, int *out)
{
   int c, n = 0, digits = 0;
   while ((c = getc(f)) != EOF) {
      if (c == '#') {
         while ((c = getc(f)) != EOF && c != '\n')
            ;
      } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
         break;
      }
   }
   while (c >= '0' && c <= '9') {
      /* Tested before the multiplication, so n can't exceed 1000009 and the int doesn't overflow. */
      if (n > 100000)
         return -1;
      n = n * 10 + (c - '0');
      digits++;
      c = getc(f);
   }
   /* One blank ends the number (after maxval, the last one before the pixels). */
   if (digits == 0 || (c != ' ' && c != '\t' && c != '\n' && c != '\r'))
      return -1;
   *out = n;
   return 0;
}

static int load_ppm(struct scene *s, const char *file, char *why, size_t why_size)
{
   FILE *f = fopen(file, "rb");
   int w, h, maxval, i;
   unsigned char *bytes;
   if (!f) {
      snprintf(why, why_size, "cannot open %s: %s", file, strerror(errno));
      return -1;
   }
   /* The || chain reads the header strictly in order and stops at the first mismatch. The size
      limit also keeps w * h within 16777216, which the int loop counters can hold. */
   if (getc(f) != 'P' || getc(f) != '6' || read_number(f, &w) != 0 || read_number(f, &h) != 0 ||
       read_number(f, &maxval) != 0 || w < 1 || h < 1 || w > 4096 || h > 4096 || maxval != 255) {
      fclose(f);
      snprintf(why, why_size, "%s is not a binary PPM (P6) of at most 4096x4096 with maxval 255", file);
      return -1;
   }
   bytes = malloc((size_t)w * (size_t)h * 3);
   /* From here the texture buffers belong to s: the error paths below free only bytes, and
      scene_init calls scene_free for the rest. */
   s->texture32 = malloc((size_t)w * (size_t)h * sizeof *s->texture32);
   s->texture16 = malloc((size_t)w * (size_t)h * sizeof *s->texture16);
   if (!bytes || !s->texture32 || !s->texture16) {
      fclose(f);
      free(bytes);
      snprintf(why, why_size, "out of memory for a %dx%d texture", w, h);
      return -1;
   }
   if (fread(bytes, 3, (size_t)w * (size_t)h, f) != (size_t)w * (size_t)h) {
      fclose(f);
      free(bytes);
      snprintf(why, why_size, "%s ends before its %dx%d pixels", file, w, h);
      return -1;
   }
   fclose(f);
   for (i = 0; i < w * h; i++)
      s->texture32[i] = tubefx_rgb32(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
   free(bytes);
   s->texture_w = w;
   s->texture_h = h;
   return 0;
}

int scene_init(struct scene *s, const char *texture_file, char *why, size_t why_size)
{
   size_t n = (size_t)SCENE_W * SCENE_H;
   int i, j;
   /* Null pointers from the start let scene_free run after a failure at any stage, as free ignores
      them. */
   memset(s, 0, sizeof *s);
   if (texture_file) {
      if (load_ppm(s, texture_file, why, why_size) != 0) {
         scene_free(s);
         return -1;
      }
   } else {
      s->texture_w = s->texture_h = TEXTURE_SIZE;
      s->texture32 = malloc(TEXTURE_SIZE * TEXTURE_SIZE * sizeof *s->texture32);
      s->texture16 = malloc(TEXTURE_SIZE * TEXTURE_SIZE * sizeof *s->texture16);
      if (s->texture32)
         make_texture(s->texture32);
   }
   s->pattern16 = malloc(n * sizeof *s->pattern16);
   s->pattern32 = malloc(n * sizeof *s->pattern32);
   /* Zeroed, so frame 0 blends toward black rather than toward indeterminate memory. */
   s->trail16 = calloc(n, sizeof *s->trail16);
   s->trail32 = calloc(n, sizeof *s->trail32);
   if (!s->texture16 || !s->texture32 || !s->pattern16 || !s->pattern32 || !s->trail16 || !s->trail32) {
      scene_free(s);
      snprintf(why, why_size, "out of memory");
      return -1;
   }
   for (i = 0; i < s->texture_w * s->texture_h; i++)
      s->texture16[i] = to565(s->texture32[i]);
   make_pattern(s->pattern32);
   for (i = 0; i < (int)n; i++)
      s->pattern16[i] = to565(s->pattern32[i]);
   /* The fountain already in full flow at frame 0. */
   s->random = 0x2545F491u;
   for (i = 0; i < SCENE_PARTICLES; i++) {
      launch(s, &s->particles[i]);
      /* Ages each particle by 0 to 89 steps, with the same arithmetic as move_particles, so that
         they don't all rise in one burst. */
      for (j = (int)(next_random(s) % 90u); j > 0; j--) {
         struct particle *p = &s->particles[i];
         p->x += p->vx;
         p->y += p->vy;
         p->vy += 0.04f;
      }
      if (s->particles[i].y > SCENE_H - 2.0f)
         launch(s, &s->particles[i]);
   }
   return 0;
}

/* Needs a scene that scene_init has set up or that is all zero. Clearing the pointers means a
   second call frees nothing. */
void scene_free(struct scene *s)
{
   free(s->texture16);
   free(s->texture32);
   free(s->pattern16);
   free(s->pattern32);
   free(s->trail16);
   free(s->trail32);
   memset(s, 0, sizeof *s);
}

/* The rotozoom: each row's texture positions, sampled with bilinear
 * filtering and wrap-around straight into the row. */
static void rotozoom(const struct scene *s, const tubefx_view *v16, const tubefx_view *v32)
{
   tubefx_view tex16 = view_of(s->texture16, s->texture_w, s->texture_h, 16);
   tubefx_view tex32 = view_of(s->texture32, s->texture_w, s->texture_h, 32);
   float xs[SCENE_W], ys[SCENE_W];
   int t = s->frame, x, y;
   /* Zoom is in texels per screen pixel, 0.2 to 0.9, so a smaller value magnifies: at 0.2 one
      texel spans five pixels. */
   float angle = (float)t * 0.013f, zoom = 0.55f + 0.35f * sinf((float)t * 0.021f);
   float ca = cosf(angle) * zoom, sa = sinf(angle) * zoom;
   /* Kept positive and small: the texture drifts, its offset taken modulo
    * its size in whole numbers. */
   float u0 = 1024.0f + (float)(t * 7 % (10 * s->texture_w)) / 10.0f;
   /* At t = 200 with a 128-wide texture, 1400 % 1280 = 120 gives a drift of 12 texels. The
      farthest corner is about 189 pixels from the centre, or 170 texels at zoom 0.9, so the 1024
      keeps every coordinate positive. */
   float v0 = 1024.0f + (float)(t * 4 % (10 * s->texture_h)) / 10.0f;
   for (y = 0; y < SCENE_H; y++) {
      float dy = (float)(y - SCENE_H / 2);
      for (x = 0; x < SCENE_W; x++) {
         float dx = (float)(x - SCENE_W / 2);
         /* Rotates and scales about the screen centre, where dx and dy are 0 and the sample is
            exactly (u0, v0). */
         xs[x] = u0 + dx * ca - dy * sa;
         ys[x] = v0 + dx * sa + dy * ca;
      }
      tubefx_sample_wrap_row16(&tex16, xs, ys, SCENE_W, row_of(v16, y));
      tubefx_sample_wrap_row32(&tex32, xs, ys, SCENE_W, row_of(v32, y));
   }
}

void scene_draw(struct scene *s, const tubefx_view *dst16, const tubefx_view *dst32)
{
   static const uint32_t spark_colours[GROUPS] = {0xFFF0A0, 0xFF8040, 0x80FFFF, 0xFFFFFF};
   const tubefx_rect area = {0, 0, SCENE_W, SCENE_H};
   tubefx_view v16 = tubefx_sub_view(dst16, &area), v32 = tubefx_sub_view(dst32, &area);
   tubefx_view pattern16 = view_of(s->pattern16, SCENE_W, SCENE_H, 16);
   tubefx_view pattern32 = view_of(s->pattern32, SCENE_W, SCENE_H, 32);
   tubefx_view trail16 = view_of(s->trail16, SCENE_W, SCENE_H, 16);
   tubefx_view trail32 = view_of(s->trail32, SCENE_W, SCENE_H, 32);
   float xy[2 * SCENE_PARTICLES];
   int t = s->frame, i;
   float phase = (float)t * 0.02f;
   /* Swings between 10 and 110. */
   int level = 60 + (int)(50.0f * sinf((float)t * 0.037f));
   /* Changes every 240 frames: frames 0 to 239 use 0xFF3010, 240 to 479 use 0x2040FF. */
   uint32_t tint = (t / 240) & 1 ? 0x2040FF : 0xFF3010;
   /* The gradient's share at each corner, 0 to 160 of 256, sweeping round. */
   int tl = (int)(80.0f + 80.0f * sinf(phase)), tr = (int)(80.0f + 80.0f * sinf(phase + 1.6f));
   /* The phases are about a quarter turn apart, so opposite corners oppose each other: when tl
      peaks at 160, br is near 0. */
   int br = (int)(80.0f + 80.0f * sinf(phase + 3.1f)), bl = (int)(80.0f + 80.0f * sinf(phase + 4.7f));

   /* Must come first: it overwrites the whole area, so whatever the caller's views held before
      doesn't matter. */
   rotozoom(s, &v16, &v32);

   tubefx_tint16(&v16, &v16, to565(tint), level);
   tubefx_tint32(&v32, &v32, tint, level);

   tubefx_corner_fade16(&v16, &v16, &pattern16, tl, tr, br, bl);
   tubefx_corner_fade32(&v32, &v32, &pattern32, tl, tr, br, bl);

   /* The trail: 22/32 (176/256) of the way back to the frame before. */
   tubefx_trail_blend16(&trail16, &v16);
   /* Done before the lines and sparks so that new ones appear at full strength. What they leave
      behind keeps about 0.69 of its share after one frame and 0.47 after two. */
   tubefx_mix32(&v32, &v32, &trail32, 176);

   for (i = 0; i < LINES; i++) {
      /* 1.0472 is a sixth of a turn, which spaces the six lines evenly. */
      float a = (float)t * 0.031f + (float)i * 1.0472f;
      float r = 60.0f + 30.0f * sinf((float)t * 0.017f + (float)i);
      float x1 = SCENE_W / 2.0f + cosf(a) * 15.0f, y1 = SCENE_H / 2.0f + sinf(a) * 15.0f;
      /* r runs from 30 to 90, so the ends reach at most 144 pixels sideways and 90 up or down,
         inside the picture. */
      float x2 = SCENE_W / 2.0f + cosf(a) * r * 1.6f, y2 = SCENE_H / 2.0f + sinf(a) * r;
      uint32_t c = tubefx_rgb32(140 + 20 * i, 255 - 25 * i, 255);
      /* Two lines half a pixel apart make one a little bolder. */
      tubefx_aa_line16(&v16, NULL, x1, y1, x2, y2, to565(c));
      tubefx_aa_line16(&v16, NULL, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f, to565(c));
      tubefx_aa_line32(&v32, NULL, x1, y1, x2, y2, c);
      tubefx_aa_line32(&v32, NULL, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f, c);
   }

   move_particles(s);
   for (i = 0; i < SCENE_PARTICLES; i++) {
      xy[2 * i] = s->particles[i].x;
      xy[2 * i + 1] = s->particles[i].y;
   }
   for (i = 0; i < GROUPS; i++) {
      /* Each group is 64 particles of two floats, so group 1 starts at xy[128]. SCENE_PARTICLES
         must stay a multiple of GROUPS, or the remainder is never drawn. */
      const float *group = xy + 2 * i * (SCENE_PARTICLES / GROUPS);
      tubefx_splats16(&v16, NULL, group, SCENE_PARTICLES / GROUPS, to565(spark_colours[i]));
      tubefx_splats32(&v32, NULL, group, SCENE_PARTICLES / GROUPS, spark_colours[i]);
   }

   /* Copied last, so lines and sparks leave trails too. Having its own copy frees the next call
      from needing the same destination views. */
   copy_view(&trail16, &v16);
   copy_view(&trail32, &v32);
   s->frame++;
}

int scene_write_ppm(const char *file, const tubefx_view *pic16, const tubefx_view *pic32)
{
   FILE *f = fopen(file, "wb");
   unsigned char line[2 * SCENE_W * 3];
   int x, y, ok;
   if (!f)
      return -1;
   fprintf(f, "P6\n%d %d\n255\n", 2 * SCENE_W, SCENE_H);
   for (y = 0; y < SCENE_H; y++) {
      const uint16_t *p16 = row_of(pic16, y);
      const uint32_t *p32 = row_of(pic32, y);
      unsigned char *o = line;
      for (x = 0; x < SCENE_W; x++) {
         /* Repeating the top bits maps the full range: 31 becomes 248 | 7 = 255, 16 becomes 128 |
            4 = 132, and 0 stays 0. */
         unsigned r5 = p16[x] >> 11, g6 = p16[x] >> 5 & 63, b5 = p16[x] & 31;
         *o++ = (unsigned char)(r5 << 3 | r5 >> 2);
         *o++ = (unsigned char)(g6 << 2 | g6 >> 4);
         *o++ = (unsigned char)(b5 << 3 | b5 >> 2);
      }
      for (x = 0; x < SCENE_W; x++) {
         *o++ = (unsigned char)(p32[x] >> 16);
         *o++ = (unsigned char)(p32[x] >> 8);
         *o++ = (unsigned char)p32[x];
      }
      if (fwrite(line, 1, sizeof line, f) != sizeof line)
         break;
   }
   /* y reaches SCENE_H only if no row broke out of the loop. */
   ok = y == SCENE_H;
   /* fclose stands first so that the file is closed even after a failed write. Its own result
      counts too, since buffered data may only fail to reach the disk here. */
   if (fclose(f) != 0 || !ok) {
      if (errno == 0)
         errno = EIO;
      return -1;
   }
   return 0;
}
