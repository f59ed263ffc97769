// Sub-pixel splats and anti-aliased lines against their worked examples and
// against a reference built from the splat and line steps on the per-channel
// blends.
#include "support.h"

#include "core/core_private.h"
#include <tubefx/effects.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

using namespace tubefx;

namespace {

// ---- reference ---------------------------------------------------------------

// A copy of a bitmap's pixels and clip rectangle, drawn on by the reference.
struct image {
   int bits, w, h, cl, ct, cr, cb;
   std::vector<uint32_t> px;
   uint32_t &at(int64_t x, int64_t y)
   {
      return px[size_t(y) * size_t(w) + size_t(x)];
   }
};

image snapshot(const BITMAP *bmp)
{
   image im{
      bitmap_color_depth(const_cast<BITMAP *>(bmp)), bmp->w, bmp->h, bmp->cl, bmp->ct, bmp->cr, bmp->cb, {}};
   im.px = pixels(bmp);
   return im;
}

// "" when the bitmap holds the image, else the first differing pixel.
std::string difference(const BITMAP *bmp, image &im)
{
   ::testing::AssertionResult same = same_pixels(pixels(bmp), im.px, im.w);
   return same ? "" : same.message();
}

// "" when no pixel outside the clip rectangle differs from `before`.
std::string outside_clip_changed(const BITMAP *bmp, image &before)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
         bool inside = x >= before.cl && x < before.cr && y >= before.ct && y < before.cb;
         if (!inside && get_px(bmp, x, y) != before.at(x, y))
            return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                   ") outside the clip rectangle changed";
      }
   return "";
}

uint32_t ref_mix(int bits, uint32_t a, uint32_t b, int w)
{
   return bits == 16 ? ref_blend16(a, b & 0xFFFF, w) : ref_blend32(a, b, w);
}

// A splat from its steps (coordinates within the int range).
int ref_splat(image &im, float x, float y, uint32_t colour)
{
   int64_t ix = int64_t(std::trunc(double(x))), iy = int64_t(std::trunc(double(y)));
   if (ix < im.cl || ix >= im.cr - 1 || iy < im.ct || iy >= im.cb - 1)
      return 1;
   int m = im.bits == 16 ? 31 : 255, s = im.bits == 16 ? 5 : 8;
   int fx = int(uint64_t(int64_t(std::trunc(double(x) * (m + 1)))) & uint64_t(m));
   int fy = int(uint64_t(int64_t(std::trunc(double(y) * (m + 1)))) & uint64_t(m));
   struct {
      int64_t x, y;
      int w;
   } block[] = {
      {ix, iy, ((m - fx) * (m - fy)) >> s},
      {ix + 1, iy, ((m - fy) * fx) >> s},
      {ix + 1, iy + 1, (fx * fy) >> s},
      {ix, iy + 1, ((m - fx) * fy) >> s},
   };
   for (auto &p : block)
      im.at(p.x, p.y) = ref_mix(im.bits, im.at(p.x, p.y), colour, p.w);
   return 0;
}

// A line from its steps (short lines only: every step is taken).
int ref_line(image &im, float x1, float y1, float x2, float y2, uint32_t colour)
{
   auto passes = [&](float x, float y) {
      return double(im.cl) <= x && x < double(im.cr - 1) && double(im.ct) <= y && y < double(im.cb - 1);
   };
   if (!passes(x1, y1) && !passes(x2, y2))
      return 1;
   double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
   int64_t nx = std::llabs(int64_t(std::trunc(dx + 0.5))), ny = std::llabs(int64_t(std::trunc(dy + 0.5)));
   int64_t n = std::max(nx, ny);
   if (n == 0) {
      if (im.bits == 16)
         ref_splat(im, x1, y1, colour);
      return 0;
   }
   float sx = float(dx / double(n)), sy = float(dy / double(n));
   float cx = x1, cy = y1;
   for (int64_t i = 0; i < n; i++) {
      ref_splat(im, cx, cy, colour);
      cx = cx + sx;
      cy = cy + sy;
   }
   return 0;
}

int splat(BITMAP *bmp, float x, float y, uint32_t colour)
{
   return bitmap_color_depth(bmp) == 16 ? splat16(bmp, x, y, uint16_t(colour))
                                        : splat32(bmp, x, y, int(colour));
}

int aa_line(BITMAP *bmp, float x1, float y1, float x2, float y2, uint32_t colour)
{
   return bitmap_color_depth(bmp) == 16 ? aa_line16(bmp, x1, y1, x2, y2, uint16_t(colour))
                                        : aa_line32(bmp, x1, y1, x2, y2, int(colour));
}

std::string at(float x, float y)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "(%.9g, %.9g)", double(x), double(y));
   return buf;
}

// "<bits>-bit (x1, y1) -> (x2, y2): <shows>", a line case's trace.
std::string line_trace(int bits, float x1, float y1, float x2, float y2, const char *shows)
{
   return std::to_string(bits) + "-bit " + at(x1, y1) + " -> " + at(x2, y2) + ": " + shows;
}

const int depths[] = {16, 32};
const uint32_t colours[] = {0x5A3C, 0xC01A2B3C};   // 16-bit, 32-bit (top byte unused)

// ---- splat: worked weights ----------------------------------------------------------

struct splat_case {
   int bits;
   float x, y;
   int ix, iy;
   int tl, tr, br, bl;   // weights
   const char *shows;
};

const splat_case splat_cases[] = {
   {16, 3.0f, 4.0f, 3, 4, 30, 0, 0, 0, "whole coordinates: top-left only, 30 of 32"},
   {32, 3.0f, 4.0f, 3, 4, 254, 0, 0, 0, "whole coordinates: top-left only, 254 of 256"},
   {16, 3.5f, 4.5f, 3, 4, 7, 7, 8, 7, "k + 0.5"},
   {32, 3.5f, 4.5f, 3, 4, 63, 63, 64, 63, "k + 0.5"},
   {16, 3.96875f, 4.96875f, 3, 4, 0, 0, 30, 0, "fx = fy = 31: bottom-right only"},
   {32, 3.99609375f, 4.99609375f, 3, 4, 0, 0, 254, 0, "fx = fy = 255: bottom-right only"},
   {16, 3.25f, 4.75f, 3, 4, 5, 1, 6, 17, "fx = 8, fy = 24"},
   {32, 3.25f, 4.75f, 3, 4, 47, 15, 48, 143, "fx = 64, fy = 192"},
   {16, -0.25f, 2.0f, 0, 2, 6, 23, 0, 0, "x = -0.25: columns 0 and 1, fx = 24"},
   {32, -0.25f, 2.0f, 0, 2, 62, 191, 0, 0, "x = -0.25: columns 0 and 1, fx = 192"},
};

TEST(splat, worked_weights)
{
   for (const splat_case &c : splat_cases) {
      SCOPED_TRACE(std::to_string(c.bits) + "-bit at " + at(c.x, c.y) + ": " + c.shows);
      guarded g = make_guarded(c.bits, 10, 10);
      fill_uniform(g.bmp, 11);
      image want = snapshot(g.bmp);
      uint32_t colour = colours[c.bits == 32];
      struct {
         int x, y, w;
      } block[] = {
         {c.ix, c.iy, c.tl}, {c.ix + 1, c.iy, c.tr}, {c.ix + 1, c.iy + 1, c.br}, {c.ix, c.iy + 1, c.bl}};
      // All four are rewritten, weight 0 too (a 32-bit pixel loses its top byte).
      for (auto &p : block)
         want.at(p.x, p.y) = ref_mix(c.bits, want.at(p.x, p.y), colour, p.w);
      EXPECT_EQ(splat(g.bmp, c.x, c.y, colour), 0);
      EXPECT_EQ(difference(g.bmp, want), "");
      EXPECT_TRUE(guard_intact(g));
      destroy_guarded(g);
   }
}

TEST(splat, literal_pixels)
{
   guarded g = make_guarded(16, 4, 4);
   clear_to_color(g.bmp, 0);
   EXPECT_EQ(splat16(g.bmp, 1.0f, 1.0f, 0xFFFF), 0);
   EXPECT_EQ(hex(get_px(g.bmp, 1, 1)), hex(0xEF7E));   // 30/32 of the way to white
   EXPECT_EQ(hex(get_px(g.bmp, 2, 1)), hex(0));
   destroy_guarded(g);

   guarded h = make_guarded(32, 4, 4);
   clear_to_color(h.bmp, 0);
   put_px(h.bmp, 2, 2, 0xFF00FF00);
   EXPECT_EQ(splat32(h.bmp, 1.0f, 1.0f, int(0xFFFFFFFFu)), 0);
   EXPECT_EQ(hex(get_px(h.bmp, 1, 1)), hex(0xFDFDFE));   // 254/256 of the way to white
   EXPECT_EQ(hex(get_px(h.bmp, 2, 2)), hex(0x00FF00));   // weight 0: only the top byte goes
   destroy_guarded(h);
}

// ---- splat: clip edges --------------------------------------------------------------

struct clip_case {
   float x, y;
   int want;
   const char *shows;
};

// Clip rectangle columns 2..9, rows 3..8 (cl 2, cr 10, ct 3, cb 9) on 13 x 12.
const clip_case clip_cases[] = {
   {8.5f, 5.5f, 0, "ix = cr - 2: drawn"},
   {9.0f, 5.5f, 1, "ix = cr - 1: dropped whole, not cut"},
   {9.99f, 5.0f, 1, ""},
   {2.0f, 5.0f, 0, "ix = cl"},
   {1.99f, 5.0f, 1, "ix = cl - 1"},
   {-0.25f, 5.0f, 1, "ix = 0 < cl"},
   {5.0f, 7.5f, 0, "iy = cb - 2: drawn"},
   {5.0f, 8.0f, 1, "iy = cb - 1: dropped"},
   {5.0f, 3.0f, 0, "iy = ct"},
   {5.0f, 2.99f, 1, "iy = ct - 1"},
   {11.5f, 10.5f, 1, "inside the bitmap, outside the clip rectangle"},
   {40.0f, -7.0f, 1, "outside the bitmap"},
};

TEST(splat, clip_tests_whether_or_not_clipping_is_on)
{
   for (int bits : depths)
      for (int clipping = 0; clipping < 2; clipping++)
         for (const clip_case &c : clip_cases) {
            SCOPED_TRACE(std::to_string(bits) + "-bit, clipping " + (clipping ? "on" : "off") + ", at " +
                         at(c.x, c.y) + ": " + c.shows);
            guarded g = make_guarded(bits, 13, 12);
            fill_uniform(g.bmp, 3);
            set_clip_rect(g.bmp, 2, 3, 9, 8);
            set_clip_state(g.bmp, clipping);
            image before = snapshot(g.bmp), want = before;
            uint32_t colour = colours[bits == 32];
            EXPECT_EQ(ref_splat(want, c.x, c.y, colour), c.want);   // the reference agrees
            EXPECT_EQ(splat(g.bmp, c.x, c.y, colour), c.want);
            EXPECT_EQ(difference(g.bmp, want), "");
            EXPECT_EQ(outside_clip_changed(g.bmp, before), "");
            EXPECT_TRUE(guard_intact(g));
            destroy_guarded(g);
         }
}

// ---- random differentials -------------------------------------------------------------

int random_size(rng_t &rng)
{
   return rng() % 4 == 0 ? 2 + int(rng() % 3) : 3 + 2 * int(rng() % 19);   // odd, a few tiny
}

// A random clip rectangle inside the bitmap, often away from its edges, and
// clipping randomly on or off.
void random_clip(BITMAP *bmp, rng_t &rng)
{
   int x1 = int(rng() % uint64_t(bmp->w)), x2 = int(rng() % uint64_t(bmp->w));
   int y1 = int(rng() % uint64_t(bmp->h)), y2 = int(rng() % uint64_t(bmp->h));
   if (rng() % 4 == 0)
      x1 = y1 = 0, x2 = bmp->w - 1, y2 = bmp->h - 1;
   set_clip_rect(bmp, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
   set_clip_state(bmp, int(rng() & 1));
}

// A guarded bitmap of random size and pixels with a random clip rectangle.
guarded random_bitmap(int bits, rng_t &rng)
{
   guarded g = make_guarded(bits, random_size(rng), random_size(rng));
   fill_random(g.bmp, rng);
   random_clip(g.bmp, rng);
   return g;
}

std::string size_of(const BITMAP *bmp)
{
   return std::to_string(bmp->w) + "x" + std::to_string(bmp->h);
}

// A coordinate around a bitmap side, biased to whole numbers, halves and
// the 1/32 or 1/256 grid.
float random_coord(rng_t &rng, int size)
{
   int64_t k = int64_t(rng() % uint64_t(size + 7)) - 3;
   switch (rng() % 5) {
   case 0: return float(k);
   case 1: return float(double(k) + 0.5);
   case 2: return float(double(k) + double(rng() % 32) / 32.0);
   case 3: return float(double(k) + double(rng() % 256) / 256.0);
   default: return float(double(k) + double(rng() % 1000003) / 1000003.0 - 0.5);
   }
}

uint32_t random_colour(int bits, rng_t &rng)
{
   return bits == 16 ? biased16(rng) : biased32(rng);
}

// Draws the line on bmp and on the reference image `want`: "" when both
// return the same and bmp then holds want, else what differs.
std::string line_mismatch(BITMAP *bmp, image &want, float x1, float y1, float x2, float y2, uint32_t colour)
{
   int r = ref_line(want, x1, y1, x2, y2, colour);
   int got = aa_line(bmp, x1, y1, x2, y2, colour);
   std::string diff = difference(bmp, want);
   if (got == r && diff.empty())
      return "";
   return at(x1, y1) + " -> " + at(x2, y2) + ": returned " + std::to_string(got) + ", want " +
          std::to_string(r) + "; " + diff;
}

TEST(splat, matches_the_reference_on_random_bitmaps)
{
   SEEDED_RNG(rng);
   for (int round = 0; round < 400; round++)
      for (int bits : depths) {
         guarded g = random_bitmap(bits, rng);
         image before = snapshot(g.bmp), want = before;
         for (int i = 0; i < 60; i++) {
            float x = random_coord(rng, g.bmp->w), y = random_coord(rng, g.bmp->h);
            uint32_t colour = random_colour(bits, rng);
            int r = ref_splat(want, x, y, colour);
            ASSERT_EQ(splat(g.bmp, x, y, colour), r) << bits << "-bit splat " << i << " at " << at(x, y);
         }
         std::string diff = difference(g.bmp, want), outside = outside_clip_changed(g.bmp, before);
         bool intact = guard_intact(g);
         std::string size = size_of(g.bmp);
         destroy_guarded(g);
         ASSERT_EQ(diff, "") << bits << "-bit " << size;
         ASSERT_EQ(outside, "") << bits << "-bit " << size;
         ASSERT_TRUE(intact) << bits << "-bit " << size;
      }
}

TEST(aa_line, matches_the_reference_on_random_bitmaps)
{
   SEEDED_RNG(rng);
   for (int round = 0; round < 300; round++)
      for (int bits : depths) {
         guarded g = random_bitmap(bits, rng);
         image before = snapshot(g.bmp), want = before;
         std::string size = size_of(g.bmp);
         for (int i = 0; i < 20; i++) {
            float x1 = random_coord(rng, g.bmp->w), y1 = random_coord(rng, g.bmp->h);
            float x2 = random_coord(rng, g.bmp->w), y2 = random_coord(rng, g.bmp->h);
            if (rng() % 8 == 0)
               x2 = x1 + float(double(rng() % 64) / 64.0 - 0.5);   // short: n = 0 or 1
            uint32_t colour = random_colour(bits, rng);
            if (std::string bad = line_mismatch(g.bmp, want, x1, y1, x2, y2, colour); !bad.empty()) {
               destroy_guarded(g);
               FAIL() << bits << "-bit " << size << ", line " << i << " " << bad;
            }
         }
         std::string outside = outside_clip_changed(g.bmp, before);
         bool intact = guard_intact(g);
         destroy_guarded(g);
         ASSERT_EQ(outside, "") << bits << "-bit " << size;
         ASSERT_TRUE(intact) << bits << "-bit " << size;
      }
}

// A line is the sequence of its splat calls, also where the row table points
// rows at one another (each row a pixel past the one before, so that a
// splat's top-right pixel is its bottom-left one): lines in every direction
// over such a table, against splat16 / splat32 called at each step.
TEST(aa_line, matches_its_splat_calls_on_overlapping_rows)
{
   SEEDED_RNG(rng);
   const int w = 24, h = 12;
   for (int bits : depths)
      for (int i = 0; i < 200; i++) {
         BITMAP *parent[2];
         for (BITMAP *&p : parent)
            p = create_bitmap_ex(bits, w + h, 1);
         fill_random(parent[0], rng);
         blit(parent[0], parent[1], 0, 0, 0, 0, w + h, 1);
         BITMAP *bmp[2];
         for (int k = 0; k < 2; k++) {
            // A w x h bitmap whose rows are moved into the parent's one row,
            // a pixel apart; its clip rectangle is the whole bitmap.
            bmp[k] = create_bitmap_ex(bits, w, h);
            for (int y = 0; y < h; y++)
               bmp[k]->line[y] = parent[k]->line[0] + y * (bits / 8);
         }
         const float x1 = float(rng() % 2048) / 64.0f - 4, y1 = float(rng() % 1024) / 64.0f - 2;
         const float x2 = float(rng() % 2048) / 64.0f - 4, y2 = float(rng() % 1024) / 64.0f - 2;
         const uint32_t colour = random_colour(bits, rng);
         // The splat calls, with the line's step rule.
         const bool start_in = 0 <= x1 && x1 < w - 1 && 0 <= y1 && y1 < h - 1;
         const bool end_in = 0 <= x2 && x2 < w - 1 && 0 <= y2 && y2 < h - 1;
         if (start_in || end_in) {
            const double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
            const int64_t n =
               std::max(std::llabs(int64_t(std::trunc(dx + 0.5))), std::llabs(int64_t(std::trunc(dy + 0.5))));
            if (n == 0 && bits == 16)
               splat(bmp[0], x1, y1, colour);
            float cx = x1, cy = y1;
            for (int64_t k = 0; k < n; k++) {
               splat(bmp[0], cx, cy, colour);
               cx = cx + float(dx / double(n));
               cy = cy + float(dy / double(n));
            }
         }
         EXPECT_EQ(aa_line(bmp[1], x1, y1, x2, y2, colour), start_in || end_in ? 0 : 1);
         for (int x = 0; x < w + h; x++)
            ASSERT_EQ(hex(getpixel(parent[1], x, 0)), hex(getpixel(parent[0], x, 0)))
               << bits << "-bit " << at(x1, y1) << " -> " << at(x2, y2) << ": pixel " << x;
         for (int k = 0; k < 2; k++) {
            destroy_bitmap(bmp[k]);
            destroy_bitmap(parent[k]);
         }
      }
}

// Row tables whose rows lie at distances other than a whole row, on every
// path: rows on top of one another, a pixel, two or three apart, running
// down memory or up it, or each at its own distance.  A line, and a batch of
// splats, is the sequence of its splat calls, which reach a shared pixel in
// their order (top-left, top-right, bottom-right, bottom-left).
struct row_layout {
   const char *shows;
   int step, spread;   // pixels from a row to the next: step + 0..spread - 1
};
const row_layout row_layouts[] = {
   {"every row the same pixels", 0, 1},
   {"a pixel apart", 1, 1},
   {"two pixels apart", 2, 1},
   {"three pixels apart", 3, 1},
   {"two apart, up memory", -2, 1},
   {"each row 0..3 pixels past the one before", 0, 4},
   {"each row 3..5 pixels past the one before", 3, 3},
};

TEST(aa_line, lines_and_splats_match_their_splat_calls_on_odd_row_tables)
{
   SEEDED_RNG(rng);
   const int w = 40, h = 14;
   for (int path : each_path())
      for (const row_layout &lay : row_layouts)
         for (int bits : depths)
            for (int i = 0; i < 60; i++) {
               // The rows' starts in pixels, within one parent row.
               std::vector<int> start(h);
               for (int y = 1; y < h; y++)
                  start[y] = start[y - 1] + lay.step + int(rng() % uint64_t(lay.spread));
               int lowest = 0, highest = 0;
               for (int y = 0; y < h; y++) {
                  lowest = std::min(lowest, start[y]);
                  highest = std::max(highest, start[y]);
               }
               const int row_px = highest - lowest + w;
               BITMAP *parent[2], *bmp[2];
               for (int k = 0; k < 2; k++) {
                  parent[k] = create_bitmap_ex(bits, row_px, 1);
                  bmp[k] = create_bitmap_ex(bits, w, h);
               }
               fill_random(parent[0], rng);
               blit(parent[0], parent[1], 0, 0, 0, 0, row_px, 1);
               for (int k = 0; k < 2; k++)
                  for (int y = 0; y < h; y++)
                     bmp[k]->line[y] = parent[k]->line[0] + (start[y] - lowest) * (bits / 8);
               const uint32_t colour = random_colour(bits, rng);
               std::string what;
               if (i % 3 == 0) {
                  // A batch of splats, often on top of the one before.
                  std::vector<float> xy(2 * 48);
                  for (size_t k = 0; k < xy.size(); k += 2) {
                     xy[k] = k > 0 && rng() % 3 == 0 ? xy[k - 2] + 0.5f : random_coord(rng, w);
                     xy[k + 1] = k > 0 && rng() % 3 == 0 ? xy[k - 1] : random_coord(rng, h);
                  }
                  int refused = 0;
                  for (size_t k = 0; k < xy.size(); k += 2)
                     refused += splat(bmp[0], xy[k], xy[k + 1], colour);
                  const int n = int(xy.size() / 2);
                  EXPECT_EQ(bits == 16 ? splats16(bmp[1], xy.data(), n, uint16_t(colour))
                                       : splats32(bmp[1], xy.data(), n, int(colour)),
                            refused);
                  what = "48 splats";
               } else {
                  // A line across the table, often longer than a chunk of
                  // the kernel (64 splats) and in every direction.
                  const float x1 = random_coord(rng, w), y1 = random_coord(rng, h);
                  const float len = float(rng() % 120), angle = float(rng() % 3600) / 3600.0f * 6.2831853f;
                  const float x2 = x1 + len * std::cos(angle), y2 = y1 + len * std::sin(angle);
                  const double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
                  const int64_t n = std::max(std::llabs(int64_t(std::trunc(dx + 0.5))),
                                             std::llabs(int64_t(std::trunc(dy + 0.5))));
                  const bool start_in = 0 <= x1 && x1 < w - 1 && 0 <= y1 && y1 < h - 1;
                  const bool end_in = 0 <= x2 && x2 < w - 1 && 0 <= y2 && y2 < h - 1;
                  if (start_in || end_in) {
                     if (n == 0 && bits == 16)
                        splat(bmp[0], x1, y1, colour);
                     float cx = x1, cy = y1;
                     for (int64_t k = 0; k < n; k++) {
                        splat(bmp[0], cx, cy, colour);
                        cx = cx + float(dx / double(n));
                        cy = cy + float(dy / double(n));
                     }
                  }
                  EXPECT_EQ(aa_line(bmp[1], x1, y1, x2, y2, colour), start_in || end_in ? 0 : 1);
                  what = "line " + at(x1, y1) + " -> " + at(x2, y2);
               }
               int x = 0;
               while (x < row_px && getpixel(parent[1], x, 0) == getpixel(parent[0], x, 0))
                  x++;
               const std::string diff = x == row_px
                                           ? ""
                                           : "pixel " + std::to_string(x) + " of the parent row is " +
                                                hex(uint32_t(getpixel(parent[1], x, 0))) + ", want " +
                                                hex(uint32_t(getpixel(parent[0], x, 0)));
               for (int k = 0; k < 2; k++) {
                  destroy_bitmap(bmp[k]);
                  destroy_bitmap(parent[k]);
               }
               ASSERT_EQ(diff, "") << simd_name(path) << ", " << bits << "-bit, rows " << lay.shows << ", "
                                   << what;
            }
}

// ---- lines: worked examples ----------------------------------------------------------

using points = std::vector<std::pair<float, float>>;

struct line_case {
   float x1, y1, x2, y2;
   int want;
   points at;         // where the splats land, in order
   bool none_in_32;   // n = 0: aa_line32 draws nothing
   const char *shows;
};

// A 10 x 10 bitmap, clip rectangle columns and rows 0..9.
// clang-format off
const line_case line_cases[] = {
   {0, 0, 4, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, "four splats, the end point not plotted"},
   {4, 0, 0, 0, 0, {{4, 0}, {2.6666665f, 0}, {1.3333331f, 0}}, false, "dx = -4 gives 3 steps of -1.3333334"},
   {0, 0, 0.4f, 0, 0, {{0, 0}}, true, "n = 0: aa_line16 one splat, aa_line32 none"},
   {0, 0, 0.6f, 0, 0, {{0, 0}}, false, "n = 1"},
   {5, 5, 1.6f, 5, 0, {{5, 5}, {3.29999995f, 5}}, false, "dx = -3.4 gives 2"},
   {3, 5, 3, 0.7f, 0, {{3, 5}, {3, 3.5666666f}, {3, 2.13333321f}}, false, "dy = -4.3 gives 3"},
   {0.0625f, 0, 6, 0, 0,
    {{0.0625f, 0}, {1.05208325f, 0}, {2.04166651f, 0}, {3.03124976f, 0}, {4.02083302f, 0}, {5.01041651f, 0}},
    false, "float sums: the fourth at 3.03124976 (fx 0/32, 7/256); exact or double sums give 3.03125"},
   {0, 2.5f, 9.375f, 2.5f, 0,
    {{0, 2.5f}, {1.04166663f, 2.5f}, {2.08333325f, 2.5f}, {3.125f, 2.5f}, {4.16666651f, 2.5f},
     {5.20833302f, 2.5f}, {6.24999952f, 2.5f}, {7.29166603f, 2.5f}, {8.33333302f, 2.5f}},
    false, "float sums: the seventh at 6.24999952 (fx 7/32, 63/256), not 6.25"},
   {-0.25f, 2, -0.25f, 6, 1, {}, false, "vertical at x = -0.25: both ends fail the floating-point test"},
   {-3, 5, 15, 5, 1, {}, false, "both ends outside on opposite sides"},
   {-3, 5, 5, 5, 0, {{-3, 5}, {-2, 5}, {-1, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}, false,
    "start outside, end inside: the splats outside dropped"},
   {-0.25f, 5, 0.1f, 5, 0, {{-0.25f, 5}}, true, "start fails, end passes, n = 0: aa_line16 plots the start"},
   {9, 5, 12, 5, 1, {}, false, "x = cr - 1 fails: the test is x < cr - 1"},
   {8.99f, 5, 12, 5, 0, {{8.98999977f, 5}, {9.99333286f, 5}, {10.996666f, 5}}, false,
    "later splats dropped one by one"},
};
// clang-format on

TEST(aa_line, worked_examples)
{
   for (int bits : depths)
      for (const line_case &c : line_cases) {
         SCOPED_TRACE(line_trace(bits, c.x1, c.y1, c.x2, c.y2, c.shows));
         guarded g = make_guarded(bits, 10, 10);
         fill_uniform(g.bmp, 21);
         image want = snapshot(g.bmp);
         uint32_t colour = colours[bits == 32];
         if (bits == 16 || !c.none_in_32)
            for (auto &p : c.at)
               ref_splat(want, p.first, p.second, colour);
         EXPECT_EQ(aa_line(g.bmp, c.x1, c.y1, c.x2, c.y2, colour), c.want);
         EXPECT_EQ(difference(g.bmp, want), "");
         EXPECT_TRUE(guard_intact(g));
         destroy_guarded(g);
      }
}

// ---- out of range ---------------------------------------------------------------------

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const float wild[] = {nan,     -nan,     inf,  -inf,  1e30f, -1e30f, FLT_MAX, -FLT_MAX,
                      0x1p31f, -0x1p31f, 3e9f, -3e9f, -2e9f, 1e10f,  0x1p40f};

// 12 x 9 of uniform random pixels from the seed, clip rectangle columns
// 0..9, rows 0..7 (cr 10, cb 8).
guarded clipped_12x9(int bits, uint64_t seed)
{
   guarded g = make_guarded(bits, 12, 9);
   fill_uniform(g.bmp, seed);
   set_clip_rect(g.bmp, 0, 0, 9, 7);
   return g;
}

TEST(splat, out_of_range_positions_draw_nothing)
{
   for (int bits : depths)
      for (int whole_clip = 0; whole_clip < 2; whole_clip++) {
         guarded g = make_guarded(bits, 12, 9);
         fill_uniform(g.bmp, 4);
         if (!whole_clip)
            set_clip_rect(g.bmp, 1, 1, 10, 7);
         image before = snapshot(g.bmp);
         for (float v : wild) {
            EXPECT_EQ(splat(g.bmp, v, 3.5f, colours[bits == 32]), 1) << bits << "-bit at " << at(v, 3.5f);
            EXPECT_EQ(splat(g.bmp, 3.5f, v, colours[bits == 32]), 1) << bits << "-bit at " << at(3.5f, v);
            EXPECT_EQ(splat(g.bmp, v, v, colours[bits == 32]), 1) << bits << "-bit at " << at(v, v);
         }
         EXPECT_EQ(difference(g.bmp, before), "");
         EXPECT_TRUE(guard_intact(g));
         destroy_guarded(g);
      }
}

// Lines with a wild end point or two: the return value follows the end-point
// test, nothing outside the clip rectangle is touched, and every call ends
// quickly (the whole test takes a few milliseconds).
TEST(aa_line, out_of_range_end_points_stay_inside_and_end)
{
   const float inside[][2] = {{5.5f, 4.25f}, {2.0f, 2.0f}};
   for (int bits : depths)
      for (int whole_clip = 0; whole_clip < 2; whole_clip++) {
         guarded g = make_guarded(bits, 12, 9);
         fill_uniform(g.bmp, 6);
         if (!whole_clip)
            set_clip_rect(g.bmp, 1, 1, 10, 7);
         image before = snapshot(g.bmp);
         uint32_t colour = colours[bits == 32];
         for (float v : wild)
            for (float u : wild) {
               for (auto &p : inside) {
                  EXPECT_EQ(aa_line(g.bmp, p[0], p[1], v, u, colour), 0)
                     << at(p[0], p[1]) << " -> " << at(v, u);
                  EXPECT_EQ(aa_line(g.bmp, v, u, p[0], p[1], colour), 0)
                     << at(v, u) << " -> " << at(p[0], p[1]);
                  EXPECT_EQ(aa_line(g.bmp, p[0], v, p[0], u, colour), 1)
                     << at(p[0], v) << " -> " << at(p[0], u);
               }
               EXPECT_EQ(aa_line(g.bmp, v, u, u, v, colour), 1) << at(v, u) << " -> " << at(u, v);
            }
         EXPECT_EQ(outside_clip_changed(g.bmp, before), "");
         EXPECT_TRUE(guard_intact(g));
         destroy_guarded(g);
      }
}

// In range but with a step count far beyond the clip rectangle: what is drawn
// is exactly what every step would draw.
TEST(aa_line, long_lines_draw_what_every_step_would)
{
   struct long_case {
      float x1, y1, x2, y2;
      points lands;   // the splats that land inside the clip rectangle
      const char *shows;
   };
   // Clip rectangle columns 0..9, rows 0..7 (cr 10, cb 8) on 12 x 9.
   const long_case cases[] = {
      {-16777215.0f,
       5,
       5,
       5,
       {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}},
       "16777215 steps of 1 outside, then five inside"},
      {-2e9f, 5, 5, 5, {}, "2e9 steps, the position stuck at -2e9 (the step is lost in rounding)"},
      {5.5f,
       4.25f,
       2e9f,
       4.25f,
       {{5.5f, 4.25f}, {6.5f, 4.25f}, {7.5f, 4.25f}, {8.5f, 4.25f}},
       "2e9 steps, leaving the clip rectangle after four"},
      {3.5f,
       2.5f,
       3.5f,
       -2e9f,
       {{3.5f, 2.5f}, {3.5f, 1.5f}, {3.5f, 0.5f}, {3.5f, -0.5f}},
       "upward; -0.5 still truncates to row 0"},
      {8.5f, 4.25f, 2e9f, 3e8f, {{8.5f, 4.25f}}, "moving away on both axes"},
   };
   for (int bits : depths) {
      uint32_t colour = colours[bits == 32];
      for (auto &c : cases) {
         SCOPED_TRACE(line_trace(bits, c.x1, c.y1, c.x2, c.y2, c.shows));
         guarded g = clipped_12x9(bits, 8);
         image want = snapshot(g.bmp);
         for (auto &p : c.lands)
            EXPECT_EQ(ref_splat(want, p.first, p.second, colour), 0);
         EXPECT_EQ(aa_line(g.bmp, c.x1, c.y1, c.x2, c.y2, colour), 0);
         EXPECT_EQ(difference(g.bmp, want), "");
         EXPECT_TRUE(guard_intact(g));
         destroy_guarded(g);
      }
   }
}

}   // namespace

// ---- the work of a line far outside ------------------------------------------------

namespace {

// The line as aa_line16 / aa_line32 draw it on the bitmap, with the count of
// the splats it tried.
line_run counted_line(BITMAP *bmp, float x1, float y1, float x2, float y2, uint32_t colour)
{
   const picture p{nullptr, 0, bmp->line, bmp->w, bmp->h};
   const clip_rect c{bmp->cl, bmp->ct, bmp->cr, bmp->cb};
   return bitmap_color_depth(bmp) == 16 ? core_aa_line16(p, c, x1, y1, x2, y2, uint16_t(colour))
                                        : core_aa_line32(p, c, x1, y1, x2, y2, colour);
}

}   // namespace

// A line that starts 1.67e7 pixels away takes 1.67e7 steps; those outside
// the clip rectangle cost the float additions only, not a splat call each.
// What is drawn is what every step would draw.
TEST(aa_line, positions_far_outside_call_no_splat)
{
   struct far_case {
      float x1, y1, x2, y2;
      const char *shows;
   };
   // Clip rectangle columns 0..9, rows 0..7 (cr 10, cb 8) on 12 x 9.  Steps
   // along the longer axis are about a pixel, so fewer than 10 + 8 positions
   // lie in or within a pixel of the clip rectangle.
   const int64_t most_calls = 10 + 8 + 4;
   const far_case cases[] = {
      {5, 1.67e7f, 5, 5, "1.67e7 rows below, coming up"},
      {1.67e7f, 4.5f, 5, 4.5f, "1.67e7 columns right, coming left"},
      {-1.67e7f, -1.67e7f, 5.25f, 5.5f, "far above left, coming in on both axes"},
      {-1.67e7f, 2.5f, 8.5f, 4.5f, "far left, the short axis inside all along"},
      {4.5f, 3.5f, -1.67e7f, 3.5f, "from inside, leaving: ends past the clip rectangle"},
   };
   for (int bits : depths) {
      uint32_t colour = colours[bits == 32];
      for (auto &c : cases) {
         SCOPED_TRACE(line_trace(bits, c.x1, c.y1, c.x2, c.y2, c.shows));
         guarded g = clipped_12x9(bits, 9);
         image want = snapshot(g.bmp);
         EXPECT_EQ(ref_line(want, c.x1, c.y1, c.x2, c.y2, colour), 0);
         line_run run = counted_line(g.bmp, c.x1, c.y1, c.x2, c.y2, colour);
         EXPECT_EQ(run.result, 0);
         EXPECT_LE(run.splat_calls, most_calls);
         EXPECT_GT(run.splat_calls, 0);
         EXPECT_EQ(difference(g.bmp, want), "");
         EXPECT_TRUE(guard_intact(g));
         destroy_guarded(g);
      }
   }
}

// Lines from far outside, through, past and beside small clip rectangles:
// skipping the positions sure to be refused draws exactly what every step
// would.
TEST(aa_line, lines_from_far_outside_match_the_reference)
{
   SEEDED_RNG(rng);
   for (int round = 0; round < 200; round++)
      for (int bits : depths) {
         guarded g = random_bitmap(bits, rng);
         image want = snapshot(g.bmp);
         std::string size = size_of(g.bmp);
         for (int i = 0; i < 10; i++) {
            // One end near the bitmap, the other up to 300 pixels away, in
            // either order.
            float x1 = random_coord(rng, g.bmp->w), y1 = random_coord(rng, g.bmp->h);
            float x2 = x1 + float(int(rng() % 601) - 300) + float(rng() % 256) / 256.0f;
            float y2 = y1 + float(int(rng() % 601) - 300) + float(rng() % 32) / 32.0f;
            if (rng() & 1)
               std::swap(x1, x2), std::swap(y1, y2);
            uint32_t colour = random_colour(bits, rng);
            if (std::string bad = line_mismatch(g.bmp, want, x1, y1, x2, y2, colour); !bad.empty()) {
               destroy_guarded(g);
               FAIL() << bits << "-bit " << size << ", line " << i << " " << bad;
            }
         }
         bool intact = guard_intact(g);
         destroy_guarded(g);
         ASSERT_TRUE(intact) << bits << "-bit " << size;
      }
}
