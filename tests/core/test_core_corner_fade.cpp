// The four-corner crossfades over views of every shape, on every SIMD path,
// against a straightforward reference of the fixed-point recipe of core.h
// mixing with the per-channel blends; nothing outside W x H written.
#include "core_support.h"

#include "simd/simd.h"

#include <cmath>

namespace {

struct corners {
   int top_left, top_right, bottom_right, bottom_left;
};

std::string show(const corners &c)
{
   return "corners " + std::to_string(c.top_left) + " " + std::to_string(c.top_right) + " " +
          std::to_string(c.bottom_right) + " " + std::to_string(c.bottom_left);
}

// The recipe: weights in 32-bit fixed point with 16 fraction bits, added
// modulo 2^32; the edges start at trunc(corner * S) and step by
// trunc((bottom - top) * (S / H)); each row steps by (right - left) / W.
std::vector<uint32_t> ref_fade(int depth, const tubefx_view &src1, const tubefx_view &src2, int w, int h,
                               const corners &c)
{
   std::vector<uint32_t> out;
   if (w <= 0 || h <= 0)
      return out;
   const double s = depth == 16 ? 8191.875 : 65535.0;
   uint32_t left = uint32_t(int32_t(std::trunc(c.top_left * s)));
   uint32_t right = uint32_t(int32_t(std::trunc(c.top_right * s)));
   const uint32_t left_step = uint32_t(int32_t(std::trunc(double(c.bottom_left - c.top_left) * (s / h))));
   const uint32_t right_step = uint32_t(int32_t(std::trunc(double(c.bottom_right - c.top_right) * (s / h))));
   for (int y = 0; y < h; y++) {
      const uint32_t step = uint32_t(int32_t(right - left) / w);
      uint32_t v = left;
      for (int x = 0; x < w; x++) {
         const int weight = int32_t(v) >> 16;
         const uint32_t a = view_px(src1, x, y), b = view_px(src2, x, y);
         out.push_back(depth == 16 ? ref_blend16(a, b, weight) : ref_blend32(a, b, weight));
         v += step;
      }
      left += left_step;
      right += right_step;
   }
   return out;
}

void fade(int depth, const tubefx_view &dst, const tubefx_view &src1, const tubefx_view &src2, const corners &c)
{
   if (depth == 16)
      tubefx_corner_fade16(&dst, &src1, &src2, c.top_left, c.top_right, c.bottom_right, c.bottom_left);
   else
      tubefx_corner_fade32(&dst, &src1, &src2, c.top_left, c.top_right, c.bottom_right, c.bottom_left);
}

corners random_corners(rng_t &rng, int lo, int hi)
{
   return {biased_int(rng, lo, hi), biased_int(rng, lo, hi), biased_int(rng, lo, hi), biased_int(rng, lo, hi)};
}

// The three views of a fade of W x H: the one that sets the size (src1 for
// 16-bit, dst for 32-bit) is W x H, the others sometimes larger.
struct fade_views {
   canvas dst, src1, src2;
};

fade_views make_fade(int depth, int w, int h, int shape, rng_t &rng)
{
   auto extra = [&] { return int(rng() % 3); };
   fade_views f;
   const bool by_src1 = depth == 16;
   f.dst = make_canvas(depth, w + (by_src1 ? extra() : 0), h + (by_src1 ? extra() : 0), shape, rng);
   f.src1 = make_canvas(depth, w + (by_src1 ? 0 : extra()), h + (by_src1 ? 0 : extra()), (shape + 1) % shape_count,
                        rng);
   f.src2 = make_canvas(depth, w + extra(), h + extra(), (shape + 2) % shape_count, rng);
   return f;
}

// Runs one fade and checks it: the W x H area of dst against the reference
// (when the corners are in 0..256), and nothing else of any buffer changed.
::testing::AssertionResult fade_matches(int depth, fade_views &f, int w, int h, const corners &c, bool in_range)
{
   const tubefx_rect area = {0, 0, w, h};
   const tubefx_view written = tubefx_sub_view(&f.dst.view, &area);
   const std::vector<uint32_t> want = ref_fade(depth, f.src1.view, f.src2.view, w, h, c);
   fade(depth, f.dst.view, f.src1.view, f.src2.view, c);
   if (in_range) {
      ::testing::AssertionResult same = same_pixels(view_pixels(written), want, w);
      if (!same)
         return same;
   }
   for (const guarded_buffer *b : {&f.src1.buf, &f.src2.buf}) {
      ::testing::AssertionResult kept = untouched_outside(*b, {});
      if (!kept)
         return kept << " (a source)";
   }
   return untouched_outside(f.dst.buf, {written});
}

void check_fades(int depth)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++)
         for (int w = 0; w <= max_row_width; w++) {
            const int h = 1 + int(rng() % 4);
            const corners c = random_corners(rng, 0, 256);
            SCOPED_TRACE(std::string(simd_name(path)) + ", dst " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", " + show(c));
            fade_views f = make_fade(depth, w, h, shape, rng);
            ASSERT_TRUE(fade_matches(depth, f, w, h, c, true));
         }
      // Taller areas: the edges' steps add up over the rows.
      for (int i = 0; i < 12; i++) {
         const int w = 1 + int(rng() % 90), h = 1 + int(rng() % 70);
         const corners c = random_corners(rng, 0, 256);
         SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                      show(c));
         fade_views f = make_fade(depth, w, h, i % shape_count, rng);
         ASSERT_TRUE(fade_matches(depth, f, w, h, c, true));
      }
   }
}

TEST(core_corner_fade, corner_fade16_follows_the_recipe)
{
   check_fades(16);
}

TEST(core_corner_fade, corner_fade32_follows_the_recipe)
{
   check_fades(32);
}

// Corners outside 0..256: the pixels are unspecified, but nothing outside
// W x H is touched, on any path.
TEST(core_corner_fade, corners_out_of_range_stay_inside_the_area)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int i = 0; i < 60; i++) {
            const int w = int(rng() % (max_row_width + 1)), h = 1 + int(rng() % 5);
            const corners c = random_corners(rng, -2000, 4000);
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " + std::to_string(w) +
                         "x" + std::to_string(h) + ", " + show(c));
            fade_views f = make_fade(depth, w, h, i % shape_count, rng);
            ASSERT_TRUE(fade_matches(depth, f, w, h, c, false));
         }
   }
}

// dst may be src1 or src2.
TEST(core_corner_fade, dst_may_be_a_source)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int which = 1; which <= 2; which++)
            for (int w : {1, 9, 16, 31, max_row_width}) {
               const int h = 5;
               const corners c = random_corners(rng, 0, 256);
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, dst is src" +
                            std::to_string(which) + ", width " + std::to_string(w) + ", " + show(c));
               check_in_place(depth, w, h, shape_sub_near, shape_offset, rng,
                              [&](const tubefx_view &d, const tubefx_view &o) {
                                 const tubefx_view &src1 = which == 1 ? d : o;
                                 const tubefx_view &src2 = which == 2 ? d : o;
                                 const std::vector<uint32_t> want = ref_fade(depth, src1, src2, w, h, c);
                                 fade(depth, d, src1, src2, c);
                                 return want;
                              });
               if (HasFatalFailure())
                  return;
            }
   }
}

// An area with no columns or no rows writes nothing.
TEST(core_corner_fade, empty_area_writes_nothing)
{
   rng_t rng(7);
   for (int depth : {16, 32})
      for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
         fade_views f = make_fade(depth, w, h, shape_padded, rng);
         EXPECT_TRUE(fade_matches(depth, f, w, h, {0, 256, 256, 0}, true)) << depth << "-bit " << w << "x" << h;
      }
}

}   // namespace
