// tint16 and the row smears against their worked examples and against a
// per-pixel reference built on the independent per-channel blends.
#include "support.h"

#include <tubefx/effects.h>

#include <algorithm>
#include <climits>

namespace {

// ---- reference ------------------------------------------------------------------

// The 16-bit routines' blend16 weight: the own pixel's share.
int ref_k(int level)
{
   return 31 - (level & 255) / 8;
}

// dst pixel (x, y) = blend16(colour, src pixel (x, y), k) over dst's area.
std::vector<uint32_t> ref_tint16(const std::vector<uint32_t> &src, int src_w, int w, int h, uint32_t colour,
                                 int level)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         out.push_back(ref_blend16(colour, src[size_t(y) * src_w + x], ref_k(level)));
   return out;
}

// Each pixel from column 1 on, left to right, mixed with its already
// rewritten left neighbour.
std::vector<uint32_t> ref_smear16(std::vector<uint32_t> px, int w, int h, int level)
{
   for (int y = 0; y < h; y++)
      for (int x = 1; x < w; x++) {
         uint32_t &p = px[size_t(y) * w + x];
         p = ref_blend16(px[size_t(y) * w + x - 1], p, ref_k(level));
      }
   return px;
}

std::vector<uint32_t> ref_smear32(std::vector<uint32_t> px, int w, int h, int level)
{
   int weight = level & 255;
   if (weight == 0)
      return px;
   for (int y = 0; y < h; y++)
      for (int x = 1; x < w; x++) {
         uint32_t &p = px[size_t(y) * w + x];
         p = ref_blend32(p, px[size_t(y) * w + x - 1], weight);
      }
   return px;
}

// A level biased toward 0 and 255, with random bits above the low 8.
int random_level(rng_t &rng)
{
   return biased_int(rng, 0, 255) + 256 * (int(rng() % 5) - 2);
}

BITMAP *row_bitmap(int depth, const std::vector<uint32_t> &row)
{
   BITMAP *bmp = create_bitmap_ex(depth, int(row.size()), 1);
   for (size_t x = 0; x < row.size(); x++)
      put_px(bmp, int(x), 0, row[x]);
   return bmp;
}

// ---- tint16 ---------------------------------------------------------------------------

struct tint_case {
   uint32_t src;
   int colour;
   int level;
   uint32_t want;
};

const tint_case tint_worked[] = {
   {0xFFFF, 0x0000, 128, 0x73AE},   // k = 15, toward black
   {0x07E0, 0xF800, 128, 0x83A0},
   {0x1234, 0xABCD, 0, 0x1234},
   {0x1234, 0xABCD, 7, 0x1234},     // k = 31: no effect
   {0x1234, 0xABCD, 8, 0x1A34},     // k = 30: already 2/32 of the way
   {0x1234, 0xABCD, 247, 0xA3AE},   // k = 1
   {0x1234, 0xABCD, 248, 0xABCD},   // k = 0: the colour
   {0x1234, 0xABCD, 255, 0xABCD},
   {0x1234, 0xABCD, 256, 0x1234},             // counts as 0
   {0x1234, 0xABCD, -1, 0xABCD},              // counts as 255
   {0x1234, int(0xDEADABCDu), 248, 0xABCD},   // only the colour's low 16 bits count
   {0x1234, int(0xDEADABCDu), 8, 0x1A34},
};

TEST(tint16, worked_examples)
{
   for (const tint_case &c : tint_worked) {
      SCOPED_TRACE("src " + hex(c.src) + " colour " + hex(uint32_t(c.colour)) + " level " +
                   std::to_string(c.level));
      BITMAP *src = filled(16, 3, 2, c.src);
      BITMAP *dst = filled(16, 3, 2, 0x5555);
      tint16(src, dst, c.colour, c.level);
      EXPECT_TRUE(same_pixels(pixels(dst), std::vector<uint32_t>(6, c.want), 3));
      EXPECT_TRUE(same_pixels(pixels(src), std::vector<uint32_t>(6, c.src), 3)) << "src was written";
      // The reference must agree with the examples too, or it checks nothing.
      EXPECT_EQ(hex(ref_blend16(uint32_t(c.colour), c.src, ref_k(c.level))), hex(c.want));
      destroy_bitmap(src);
      destroy_bitmap(dst);
   }
}

// Random bitmaps, src larger than dst, src == dst in a third of the cases;
// nothing outside dst's area (and nothing of a distinct src) is written.
TEST(tint16, matches_reference)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 300; i++) {
      int w = biased_int(rng, 0, 20) * 2 + 1, h = biased_int(rng, 0, 12) * 2 + 1;
      if (i < 4) {   // empty areas write nothing
         w = i & 1 ? 0 : 5;
         h = i & 1 ? 4 : 0;
      }
      uint32_t colour = biased16(rng, true);
      int level = random_level(rng);
      bool in_place = rng() % 3 == 0;
      SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(w) + "x" + std::to_string(h) +
                   " colour " + hex(colour) + " level " + std::to_string(level) +
                   (in_place ? " in place" : ""));

      guarded d = make_guarded(16, w, h);
      guarded s = make_guarded(16, w + int(rng() % 4), h + int(rng() % 4));
      fill_random(d.bmp, rng);
      fill_random(s.bmp, rng);
      BITMAP *src = in_place ? d.bmp : s.bmp;
      std::vector<uint32_t> before = pixels(src);
      std::vector<uint32_t> want = ref_tint16(before, src->w, w, h, colour, level);

      tint16(src, d.bmp, int(colour), level);

      ASSERT_TRUE(same_pixels(pixels(d.bmp), want, w));
      ASSERT_TRUE(guard_intact(d)) << "written outside dst";
      if (!in_place) {
         ASSERT_TRUE(same_pixels(pixels(s.bmp), before, s.bmp->w)) << "src was written";
      }
      ASSERT_TRUE(guard_intact(s));
   }
}

// ---- smears ---------------------------------------------------------------------------

struct smear_case {
   int depth;
   int level;
   std::vector<uint32_t> row, want;
   const char *shows;
};

const smear_case smear_worked[] = {
   {16, 128, {0xFFFF, 0, 0, 0, 0}, {0xFFFF, 0x8431, 0x422A, 0x2126, 0x1084}, "k = 15"},
   {16, 7, {0xFFFF, 0, 0, 0, 0}, {0xFFFF, 0, 0, 0, 0}, "no effect"},
   {16, 255, {0xFFFF, 0, 0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "full effect"},
   {16, 8, {0xFFFF, 0, 0, 0, 0}, {0xFFFF, 0x0861, 0x0001, 0x0001, 0x0001}, "2/32, then blue stays at 1"},
   {16, 256 + 128, {0xFFFF, 0, 0, 0, 0}, {0xFFFF, 0x8431, 0x422A, 0x2126, 0x1084}, "low 8 bits count"},
   {16, 128, {0x1234}, {0x1234}, "one pixel wide"},
   {32, 128, {0x00FFFFFF, 0, 0, 0, 0}, {0x00FFFFFF, 0x007F7F7F, 0x003F3F3F, 0x001F1F1F, 0x000F0F0F}, ""},
   {32, 255, {0x00FFFFFF, 0, 0, 0, 0}, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, ""},
   {32,
    255,
    {0xAB123456, 0xFF000000, 0x00FFFFFF},
    {0xAB123456, 0x00123456, 0x00123456},
    "column 0 keeps its top byte"},
   {32, 0, {0xFF000000, 0xFF112233, 0xAA445566}, {0xFF000000, 0xFF112233, 0xAA445566}, "nothing written"},
   {32, 1, {0xFF000000, 0xFF112233, 0xAA445566}, {0xFF000000, 0x00112233, 0x00445566}, "top bytes cleared"},
   {32, 256, {0xFF000000, 0xFF112233, 0xAA445566}, {0xFF000000, 0xFF112233, 0xAA445566}, "counts as 0"},
   {32, -1, {0x00FFFFFF, 0, 0}, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, "counts as 255"},
   {32, 255, {0xFF123456}, {0xFF123456}, "one pixel wide"},
};

TEST(smear_rows, worked_examples)
{
   for (const smear_case &c : smear_worked) {
      SCOPED_TRACE(std::to_string(c.depth) + "-bit level " + std::to_string(c.level) + " " + c.shows);
      BITMAP *bmp = row_bitmap(c.depth, c.row);
      if (c.depth == 16)
         smear_rows16(bmp, c.level);
      else
         smear_rows32(bmp, c.level);
      int w = int(c.row.size());
      EXPECT_TRUE(same_pixels(pixels(bmp), c.want, w));
      std::vector<uint32_t> ref =
         c.depth == 16 ? ref_smear16(c.row, w, 1, c.level) : ref_smear32(c.row, w, 1, c.level);
      EXPECT_TRUE(same_pixels(ref, c.want, w)) << "the reference disagrees";
      destroy_bitmap(bmp);
   }
}

// Random guarded bitmaps of odd sizes (and a few empty ones), every level
// class of both routines.
TEST(smear_rows, match_reference)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 400; i++) {
      int depth = i & 1 ? 32 : 16;
      int w = biased_int(rng, 0, 30) * 2 + 1, h = biased_int(rng, 0, 10) * 2 + 1;
      if (i >= 2 && i < 6) {   // empty bitmaps: nothing to do
         w = i < 4 ? 0 : 7;
         h = i < 4 ? 3 : 0;
      }
      int level = random_level(rng);
      SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(depth) + "-bit " + std::to_string(w) +
                   "x" + std::to_string(h) + " level " + std::to_string(level));

      guarded g = make_guarded(depth, w, h);
      fill_random(g.bmp, rng);
      std::vector<uint32_t> before = pixels(g.bmp);
      std::vector<uint32_t> want;
      if (depth == 16) {
         want = ref_smear16(before, w, h, level);
         smear_rows16(g.bmp, level);
      } else {
         want = ref_smear32(before, w, h, level);
         smear_rows32(g.bmp, level);
      }
      ASSERT_TRUE(same_pixels(pixels(g.bmp), want, w));
      ASSERT_TRUE(guard_intact(g)) << "written outside the bitmap";
   }
}

}   // namespace
