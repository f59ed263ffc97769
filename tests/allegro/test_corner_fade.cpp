// The four-corner crossfades against their worked examples and against a
// reference that interpolates the weights by the routine's steps and mixes
// with the independent per-channel blends.
#include "support.h"

#include <tubefx/effects.h>

#include <climits>
#include <cmath>

namespace {

const double scale16 = 8191.875, scale32 = 65535.0;

struct corners {
   int top_left, top_right, bottom_right, bottom_left;
};

std::string show(const corners &c)
{
   return "corners " + std::to_string(c.top_left) + " " + std::to_string(c.top_right) + " " +
          std::to_string(c.bottom_right) + " " + std::to_string(c.bottom_left);
}

// ---- reference ------------------------------------------------------------------

// The whole weight of every pixel of a w x h area, row by row: the edge
// values start at trunc(corner * scale) and grow by truncated steps made with
// one quotient scale / h; each row's pixel step is (right - left) / w,
// truncated.  64-bit arithmetic: nothing wraps for corners of moderate size.
std::vector<int> ref_weights(double scale, int w, int h, const corners &c)
{
   std::vector<int> out;
   int64_t left = int64_t(std::trunc(c.top_left * scale));
   int64_t right = int64_t(std::trunc(c.top_right * scale));
   double q = scale / h;
   int64_t left_step = int64_t(std::trunc(double(c.bottom_left - c.top_left) * q));
   int64_t right_step = int64_t(std::trunc(double(c.bottom_right - c.top_right) * q));
   for (int y = 0; y < h; y++) {
      int64_t step = (right - left) / w;
      int64_t v = left;
      for (int x = 0; x < w; x++) {
         out.push_back(int(v >> 16));
         v += step;
      }
      left += left_step;
      right += right_step;
   }
   return out;
}

// The packed blend steps for weights outside the blend's range, where the
// per-channel statements no longer hold (the channels spill into each other).
uint32_t steps_blend16(uint32_t a, uint32_t b, int weight)
{
   auto spread = [](uint32_t v) {
      v &= 0xFFFF;
      return (v | v << 16) & 0x07E0F81Fu;
   };
   int64_t s = int64_t(weight) * 32 / 31;
   int32_t p = int32_t(uint32_t(int64_t(int64_t(spread(b)) - spread(a)) * s));
   uint32_t r = uint32_t(spread(a) + int64_t(p / 32));
   return (r & 0xF81F) | ((r & 0x07E0F81Fu) >> 16);
}

uint32_t steps_blend32(uint32_t a, uint32_t b, int weight)
{
   int64_t s = int64_t(weight) * 256 / 255;
   int32_t p1 = int32_t(uint32_t((int64_t(b & 0x00FF00FF) - (a & 0x00FF00FF)) * s));
   int32_t p2 = int32_t(uint32_t((int64_t(b & 0x0000FF00) - (a & 0x0000FF00)) * s));
   uint32_t rb = uint32_t(a + int64_t(p1 / 256)) & 0x00FF00FF;
   uint32_t g = uint32_t(a + int64_t(p2 / 256)) & 0x0000FF00;
   return rb | g;
}

uint32_t ref_mix(int depth, uint32_t a, uint32_t b, int weight)
{
   int top = depth == 16 ? 31 : 255;
   if (weight < 0 || weight > top)
      return depth == 16 ? steps_blend16(a, b, weight) : steps_blend32(a, b, weight);
   return depth == 16 ? ref_blend16(a, b, weight) : ref_blend32(a, b, weight);
}

// The expected w x h area from the sources' pixels (taken before the call).
std::vector<uint32_t> ref_fade(int depth, const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                               int w, int h, const corners &c)
{
   std::vector<int> weights = ref_weights(depth == 16 ? scale16 : scale32, w, h, c);
   std::vector<uint32_t> out;
   for (size_t i = 0; i < weights.size(); i++)
      out.push_back(ref_mix(depth, a[i], b[i], weights[i]));
   return out;
}

void fade(int depth, BITMAP *dst, const BITMAP *src1, const BITMAP *src2, const corners &c)
{
   if (depth == 16)
      corner_fade16(dst, src1, src2, c.top_left, c.top_right, c.bottom_right, c.bottom_left);
   else
      corner_fade32(dst, src1, src2, c.top_left, c.top_right, c.bottom_right, c.bottom_left);
}

// Every pixel of bmp beyond its top-left w x h area as it was before.
::testing::AssertionResult outside_unchanged(const BITMAP *bmp, const std::vector<uint32_t> &before, int w,
                                             int h)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
         uint32_t was = before[size_t(y) * bmp->w + x];
         if ((x >= w || y >= h) && get_px(bmp, x, y) != was)
            return ::testing::AssertionFailure()
                   << "written outside the " << w << "x" << h << " area at (" << x << ", " << y
                   << "): " << hex(get_px(bmp, x, y)) << ", was " << hex(was);
      }
   return ::testing::AssertionSuccess();
}

// ---- reading the weight back ------------------------------------------------------
// Sources filled with a pair of pixels whose blends differ for every weight,
// so the destination tells which weight each pixel got.

struct probe {
   int depth;
   uint32_t a, b;
};

const probe probe16{16, 0x0000, 0xFFFF};           // green takes 32 distinct values
const probe probe32{32, 0x0000FF00, 0x00FF0000};   // red takes 256 distinct values

// The weight whose blend gives px, or -1.
int weight_of(const probe &p, uint32_t px)
{
   int top = p.depth == 16 ? 31 : 255;
   for (int w = 0; w <= top; w++)
      if (ref_mix(p.depth, p.a, p.b, w) == px)
         return w;
   return -1;
}

// Within the blend's range the packed steps agree with the per-channel
// reference, or they check nothing outside it.
TEST(corner_fade, blend_steps_agree_with_the_reference)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 100000; i++) {
      uint32_t a = biased16(rng), b = biased16(rng);
      int w = biased_int(rng, 0, 31);
      ASSERT_EQ(hex(steps_blend16(a, b, w)), hex(ref_blend16(a, b, w)))
         << hex(a) << " " << hex(b) << " " << w;
      uint32_t c = biased32(rng), d = biased32(rng);
      w = biased_int(rng, 0, 255);
      ASSERT_EQ(hex(steps_blend32(c, d, w)), hex(ref_blend32(c, d, w)))
         << hex(c) << " " << hex(d) << " " << w;
   }
}

TEST(corner_fade, probes_tell_every_weight)
{
   for (const probe &p : {probe16, probe32})
      for (int w = 0; w <= (p.depth == 16 ? 31 : 255); w++)
         ASSERT_EQ(weight_of(p, ref_mix(p.depth, p.a, p.b, w)), w) << p.depth;
}

// The weights that a fade of a w x h destination gives, read back.
std::vector<int> faded_weights(const probe &p, int w, int h, const corners &c)
{
   BITMAP *a = filled(p.depth, w, h, p.a), *b = filled(p.depth, w, h, p.b);
   BITMAP *dst = filled(p.depth, w, h, 0x12345678);
   fade(p.depth, dst, a, b, c);
   std::vector<int> out;
   for (uint32_t px : pixels(dst, w, h))
      out.push_back(weight_of(p, px));
   destroy_bitmap(a);
   destroy_bitmap(b);
   destroy_bitmap(dst);
   return out;
}

// ---- worked examples --------------------------------------------------------------

// The top-left pixel holds trunc(c * S) exactly: whole weight c - 1 in 32-bit
// (0 for c = 0), and 0 for c = 0..8, 1 for 9..16, ... 31 for 249..256 in 16-bit.
TEST(corner_fade, top_left_weight_of_every_corner_value)
{
   for (int c = 0; c <= 256; c++) {
      SCOPED_TRACE("corner " + std::to_string(c));
      EXPECT_EQ(faded_weights(probe16, 3, 2, {c, 0, 0, 0})[0], c == 0 ? 0 : (c - 1) / 8);
      EXPECT_EQ(faded_weights(probe32, 3, 2, {c, 0, 0, 0})[0], c == 0 ? 0 : c - 1);
   }
   EXPECT_EQ(faded_weights(probe16, 1, 1, {255, 0, 0, 0})[0], 31);
   EXPECT_EQ(faded_weights(probe32, 1, 1, {255, 0, 0, 0})[0], 254);
   EXPECT_EQ(faded_weights(probe16, 1, 1, {248, 0, 0, 0})[0], 30);
}

struct uniform_case {
   int corner;
   int want16, want32;
};

// Equal corners give one weight everywhere.
TEST(corner_fade, equal_corners)
{
   const uniform_case cases[] = {{0, 0, 0}, {256, 31, 255}, {128, 15, 127}, {255, 31, 254}, {248, 30, 247}};
   for (const uniform_case &c : cases) {
      SCOPED_TRACE("all corners " + std::to_string(c.corner));
      corners k{c.corner, c.corner, c.corner, c.corner};
      EXPECT_EQ(faded_weights(probe16, 7, 5, k), std::vector<int>(35, c.want16));
      EXPECT_EQ(faded_weights(probe32, 7, 5, k), std::vector<int>(35, c.want32));
   }
}

// Corners 0 copy the first source, corners 256 the second; 32-bit results
// have their top byte 0.
TEST(corner_fade, end_corners_copy_a_source)
{
   SEEDED_RNG(rng);
   for (int depth : {16, 32})
      for (int corner : {0, 256}) {
         SCOPED_TRACE(std::to_string(depth) + "-bit, all corners " + std::to_string(corner));
         BITMAP *a = create_bitmap_ex(depth, 9, 7), *b = create_bitmap_ex(depth, 9, 7);
         BITMAP *dst = create_bitmap_ex(depth, 9, 7);
         fill_random(a, rng);
         fill_random(b, rng);
         fade(depth, dst, a, b, {corner, corner, corner, corner});
         std::vector<uint32_t> want = pixels(corner == 0 ? a : b, 9, 7);
         for (uint32_t &p : want)
            p &= depth == 16 ? 0xFFFF : 0x00FFFFFF;
         EXPECT_TRUE(same_pixels(pixels(dst, 9, 7), want, 9));
         destroy_bitmap(a);
         destroy_bitmap(b);
         destroy_bitmap(dst);
      }
}

struct ramp_case {
   const probe *p;
   int w, h;
   corners c;
   int (*want)(int x, int y);
   const char *shows;
};

// Rows 0..12 of a descent whose row step is one short of -65535.
const int descent_one_short[13] = {12, 11, 10, 9, 8, 7, 6, 6, 5, 4, 3, 2, 1};

const ramp_case ramps[] = {
   {&probe32,
    256,
    3,
    {0, 256, 256, 0},
    [](int x, int) { return x == 0 ? 0 : x - 1; },
    "pixel step 65535: the last column gets 254"},
   {&probe32, 256, 3, {256, 0, 0, 256}, [](int x, int) { return 255 - x; }, "pixel step -65535"},
   {&probe16,
    320,
    3,
    {0, 256, 256, 0},
    [](int x, int) { return x * 6553 >> 16; },
    "pixel step 2097120 / 320 = 6553, the last column gets 31"},
   {&probe32,
    2,
    256,
    {0, 0, 256, 256},
    [](int, int y) { return y == 0 ? 0 : y - 1; },
    "row step trunc(256 * (65535 / 256)) = 65535"},
   {&probe16,
    2,
    200,
    {0, 0, 256, 256},
    [](int, int y) { return y * 10485 >> 16; },
    "row step trunc(256 * (8191.875 / 200)) = 10485"},
   // The quotient is formed first: trunc(-104 * 8191.875 / 13) would be -65535.
   {&probe16,
    3,
    13,
    {104, 104, 0, 0},
    [](int, int y) { return descent_one_short[y]; },
    "row step trunc(-104 * (8191.875 / 13)) = -65534"},
   {&probe32,
    3,
    13,
    {13, 13, 0, 0},
    [](int, int y) { return descent_one_short[y]; },
    "row step trunc(-13 * (65535 / 13)) = -65534"},
};

TEST(corner_fade, ramps)
{
   for (const ramp_case &r : ramps) {
      SCOPED_TRACE(std::to_string(r.p->depth) + "-bit " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                   " " + show(r.c) + ": " + r.shows);
      std::vector<int> want;
      for (int y = 0; y < r.h; y++)
         for (int x = 0; x < r.w; x++)
            want.push_back(r.want(x, y));
      EXPECT_EQ(faded_weights(*r.p, r.w, r.h, r.c), want);
      EXPECT_EQ(ref_weights(r.p->depth == 16 ? scale16 : scale32, r.w, r.h, r.c), want)
         << "the reference disagrees";
   }
   EXPECT_EQ(faded_weights(probe16, 320, 1, {0, 256, 256, 0}).back(), 31);
   EXPECT_EQ(faded_weights(probe32, 256, 1, {0, 256, 256, 0}).back(), 254);
}

// corner_fade16 takes its size from the first source: a larger destination
// is written only in the first source's area.  corner_fade32 takes it from
// the destination: larger sources are read only in the destination's area.
TEST(corner_fade, size_comes_from_src1_or_dst)
{
   SEEDED_RNG(rng);
   const corners c{0, 256, 128, 40};
   for (int depth : {16, 32}) {
      SCOPED_TRACE(std::to_string(depth) + "-bit");
      int w = 7, h = 5, big_w = 12, big_h = 9;
      BITMAP *a = create_bitmap_ex(depth, depth == 16 ? w : big_w, depth == 16 ? h : big_h);
      BITMAP *b = create_bitmap_ex(depth, big_w, big_h);
      guarded d = make_guarded(depth, depth == 16 ? big_w : w, depth == 16 ? big_h : h);
      fill_random(a, rng);
      fill_random(b, rng);
      fill_random(d.bmp, rng);
      std::vector<uint32_t> dst_before = pixels(d.bmp, d.bmp->w, d.bmp->h);
      std::vector<uint32_t> want = ref_fade(depth, pixels(a, w, h), pixels(b, w, h), w, h, c);

      fade(depth, d.bmp, a, b, c);

      EXPECT_TRUE(same_pixels(pixels(d.bmp, w, h), want, w));
      EXPECT_TRUE(guard_intact(d));
      EXPECT_TRUE(outside_unchanged(d.bmp, dst_before, w, h));
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
}

// ---- random differential ----------------------------------------------------------

// One random case: bitmaps of odd sizes with guards, the ones that are not
// measured possibly larger, the destination distinct or one of the sources.
void random_case(rng_t &rng, int depth, int w, int h, const corners &c)
{
   int mode = int(rng() % 3);   // 0: distinct, 1: dst is src1, 2: dst is src2
   SCOPED_TRACE(std::to_string(depth) + "-bit " + std::to_string(w) + "x" + std::to_string(h) + " " +
                show(c) +
                (mode == 1   ? " dst = src1"
                 : mode == 2 ? " dst = src2"
                             : ""));
   // The bitmap that gives the size is exactly w x h: src1 in 16-bit, dst
   // (and so the source it may be) in 32-bit; the others may be larger.
   bool exact1 = depth == 16 || mode == 1, exact2 = depth == 32 && mode == 2, exact_dst = depth == 32;
   auto extra = [&](bool exact) { return exact ? 0 : int(rng() % 3); };
   guarded g1 = make_guarded(depth, w + extra(exact1), h + extra(exact1));
   guarded g2 = make_guarded(depth, w + extra(exact2), h + extra(exact2));
   guarded gd = make_guarded(depth, w + extra(exact_dst), h + extra(exact_dst));
   fill_random(g1.bmp, rng);
   fill_random(g2.bmp, rng);
   fill_random(gd.bmp, rng);
   BITMAP *src1 = g1.bmp, *src2 = g2.bmp;
   BITMAP *dst = mode == 1 ? src1 : mode == 2 ? src2 : gd.bmp;
   std::vector<uint32_t> want = ref_fade(depth, pixels(src1, w, h), pixels(src2, w, h), w, h, c);
   std::vector<uint32_t> dst_before = pixels(dst, dst->w, dst->h);

   fade(depth, dst, src1, src2, c);

   ASSERT_TRUE(same_pixels(pixels(dst, w, h), want, w));
   ASSERT_TRUE(outside_unchanged(dst, dst_before, w, h));
   ASSERT_TRUE(guard_intact(g1) && guard_intact(g2) && guard_intact(gd)) << "written outside a bitmap";
}

// `count` random cases, 16- and 32-bit in turn, of odd sizes up to
// 2 max_w + 1 by 2 max_h + 1, every corner in lo..hi; stops at the first
// failure.
void random_cases(int count, int max_w, int max_h, int lo, int hi)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < count; i++) {
      int depth = i & 1 ? 32 : 16;
      int w = biased_int(rng, 0, max_w) * 2 + 1, h = biased_int(rng, 0, max_h) * 2 + 1;
      corners c{biased_int(rng, lo, hi), biased_int(rng, lo, hi), biased_int(rng, lo, hi),
                biased_int(rng, lo, hi)};
      SCOPED_TRACE("case " + std::to_string(i));
      random_case(rng, depth, w, h, c);
      if (::testing::Test::HasFatalFailure())
         return;
   }
}

TEST(corner_fade, matches_reference)
{
   random_cases(400, 30, 20, 0, 256);
}

// Corners outside 0..256 give weights outside the blend's range; the pixels
// are still the packed blend steps of those weights.
TEST(corner_fade, corners_out_of_range_match_the_blend_steps)
{
   random_cases(200, 20, 10, -700, 900);
}

// Extreme corners: the result is unspecified, but the call stays within the
// area (and, under the sanitizers, free of undefined behaviour).
TEST(corner_fade, extreme_corners_stay_inside)
{
   const int values[] = {INT_MIN, INT_MIN + 1, -(1 << 20), -257, 0, 256, 1 << 18, 1 << 20, INT_MAX};
   for (int depth : {16, 32})
      for (int tl : values)
         for (int br : values) {
            SCOPED_TRACE(std::to_string(depth) + "-bit corners " + std::to_string(tl) + " .. " +
                         std::to_string(br));
            guarded a = make_guarded(depth, 5, 4), b = make_guarded(depth, 5, 4),
                    d = make_guarded(depth, 5, 4);
            fade(depth, d.bmp, a.bmp, b.bmp, {tl, br, br, tl});
            fade(depth, d.bmp, a.bmp, b.bmp, {tl, tl, br, br});
            fade(depth, d.bmp, a.bmp, b.bmp, {tl, br, tl, br});
            ASSERT_TRUE(guard_intact(a) && guard_intact(b) && guard_intact(d));
         }
}

// A size of 0 writes nothing: W or H of src1 in 16-bit, of dst in 32-bit.
TEST(corner_fade, empty_size_writes_nothing)
{
   const int sizes[][2] = {{0, 4}, {4, 0}, {0, 0}};
   for (int depth : {16, 32})
      for (const auto &s : sizes) {
         SCOPED_TRACE(std::to_string(depth) + "-bit " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
         guarded measured = make_guarded(depth, s[0], s[1]);
         guarded other = make_guarded(depth, 5, 5), src2 = make_guarded(depth, 5, 5);
         std::vector<uint32_t> before = pixels(other.bmp, 5, 5);
         if (depth == 16)
            corner_fade16(other.bmp, measured.bmp, src2.bmp, 128, 128, 128, 128);
         else
            corner_fade32(measured.bmp, other.bmp, src2.bmp, 128, 128, 128, 128);
         EXPECT_TRUE(same_pixels(pixels(other.bmp, 5, 5), before, 5));
         EXPECT_TRUE(guard_intact(measured) && guard_intact(other) && guard_intact(src2));
      }
}

}   // namespace
