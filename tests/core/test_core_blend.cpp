// The blends against their worked values and the per-channel reference, and
// the mixes and the trail over views of every shape, on every SIMD path,
// against the reference built from them; nothing outside the views written.
#include "core_support.h"

#include "simd/simd.h"

#include <climits>
#include <iterator>

namespace {

// The library's external definitions, reached through pointers so that no
// call is inlined from the header.
uint16_t (*volatile blend16_called)(uint16_t, uint16_t, int) = tubefx_blend16;
uint32_t (*volatile blend32_called)(uint32_t, uint32_t, int) = tubefx_blend32;

struct known_blend {
   int depth;
   uint32_t a, b;
   int weight;
   uint32_t want;
};

// clang-format off
const known_blend known_blends[] = {
   {16, 0x0000, 0xFFFF, 22, 0xAD76},
   {16, 0xFFFF, 0x0000, 22, 0x4A69},
   {16, 0x0000, 0xFFFF, 16, 0x7BEF},
   {16, 0xFFFF, 0x0000, 16, 0x7BF0},
   {16, 0xF800, 0x001F, 16, 0x7810},
   {16, 0x1234, 0xABCD, 0, 0x1234},
   {16, 0x1234, 0xABCD, 31, 0xABCD},
   {32, 0x000000, 0xFFFFFF, 128, 0x7F7F7F},
   {32, 0xFFFFFF, 0x000000, 128, 0x808080},
   {32, 0x000000, 0xFFFFFF, 254, 0xFDFDFE},
   {32, 0x00FF00, 0x010000, 128, 0x017F00},
   {32, 0xFF123456, 0x00ABCDEF, 0, 0x00123456},
   {32, 0xFF123456, 0x00ABCDEF, 255, 0x00ABCDEF},
};
// clang-format on

TEST(core_blend, known_values)
{
   for (const known_blend &k : known_blends) {
      SCOPED_TRACE(std::to_string(k.depth) + "-bit " + hex(k.a) + ", " + hex(k.b) + ", " + std::to_string(k.weight));
      if (k.depth == 16) {
         EXPECT_EQ(hex(tubefx_blend16(uint16_t(k.a), uint16_t(k.b), k.weight)), hex(k.want)) << "inline";
         EXPECT_EQ(hex(blend16_called(uint16_t(k.a), uint16_t(k.b), k.weight)), hex(k.want)) << "called";
         EXPECT_EQ(hex(ref_blend16(k.a, k.b, k.weight)), hex(k.want)) << "reference";
      } else {
         EXPECT_EQ(hex(tubefx_blend32(k.a, k.b, k.weight)), hex(k.want)) << "inline";
         EXPECT_EQ(hex(blend32_called(k.a, k.b, k.weight)), hex(k.want)) << "called";
         EXPECT_EQ(hex(ref_blend32(k.a, k.b, k.weight)), hex(k.want)) << "reference";
      }
   }
}

// Every weight of the range, on biased pixels (32-bit top bytes random):
// the inline and the called blend both give the per-channel reference.
TEST(core_blend, every_weight_matches_the_reference)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 20000; i++) {
      const uint32_t a16 = biased16(rng), b16 = biased16(rng), a32 = biased32(rng), b32 = biased32(rng);
      for (int w = 0; w < 32; w++) {
         const uint32_t want = ref_blend16(a16, b16, w);
         const uint16_t got = tubefx_blend16(uint16_t(a16), uint16_t(b16), w);
         if (got != want || blend16_called(uint16_t(a16), uint16_t(b16), w) != want)
            FAIL() << "blend16(" << hex(a16) << ", " << hex(b16) << ", " << w << ") = " << hex(got) << ", want "
                   << hex(want);
      }
      for (int w = 0; w < 256; w += 1 + int(rng() % 3)) {
         const uint32_t want = ref_blend32(a32, b32, w);
         const uint32_t got = tubefx_blend32(a32, b32, w);
         if (got != want || blend32_called(a32, b32, w) != want)
            FAIL() << "blend32(" << hex(a32) << ", " << hex(b32) << ", " << w << ") = " << hex(got) << ", want "
                   << hex(want);
      }
   }
}

const int wild_weights[] = {-1, -31, -256, 32, 33, 63, 256, 257, 1000, -100000, INT_MAX, INT_MIN, INT_MIN + 1};

// Outside the range the inline bodies and the library's definitions agree.
TEST(core_blend, inline_and_called_agree_on_any_weight)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 2000; i++) {
      const uint16_t a16 = uint16_t(biased16(rng)), b16 = uint16_t(biased16(rng));
      const uint32_t a32 = biased32(rng), b32 = biased32(rng);
      for (int w : wild_weights) {
         ASSERT_EQ(tubefx_blend16(a16, b16, w), blend16_called(a16, b16, w)) << hex(a16) << " " << hex(b16) << " " << w;
         ASSERT_EQ(tubefx_blend32(a32, b32, w), blend32_called(a32, b32, w)) << hex(a32) << " " << hex(b32) << " " << w;
      }
   }
}

// ---- mixes ---------------------------------------------------------------------

void mix(int depth, const tubefx_view &dst, const tubefx_view &a, const tubefx_view &b, int weight)
{
   if (depth == 16)
      tubefx_mix16(&dst, &a, &b, weight);
   else
      tubefx_mix32(&dst, &a, &b, weight);
}

// dst(x, y) from the per-channel reference in range, else from single calls
// of the blend (the per-channel statements hold in range only).
std::vector<uint32_t> ref_mix(int depth, const tubefx_view &a, const tubefx_view &b, int w, int h, int weight)
{
   const int top = depth == 16 ? 31 : 255;
   std::vector<uint32_t> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const uint32_t pa = view_px(a, x, y), pb = view_px(b, x, y);
         if (weight >= 0 && weight <= top)
            out.push_back(depth == 16 ? ref_blend16(pa, pb, weight) : ref_blend32(pa, pb, weight));
         else
            out.push_back(depth == 16 ? blend16_called(uint16_t(pa), uint16_t(pb), weight)
                                      : blend32_called(pa, pb, weight));
      }
   return out;
}

// Every path, every shape of dst (the sources in other shapes, sometimes
// larger), every width up to two vectors and a tail: dst is the reference,
// the sources and everything around the views are as they were.
void check_mixes(int depth, bool wild)
{
   SEEDED_RNG(rng);
   const int top = depth == 16 ? 31 : 255;
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++)
         for (int w = 0; w <= max_row_width; w++) {
            const int h = 1 + int(rng() % 4);
            const int weight = wild ? wild_weights[rng() % std::size(wild_weights)] : biased_int(rng, 0, top);
            SCOPED_TRACE(std::string(simd_name(path)) + ", dst " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", weight " + std::to_string(weight));
            // Tight views of one size have rows that follow one another in all three.
            const bool all_tight = shape == shape_tight;
            canvas dst = make_canvas(depth, w, h, shape, rng);
            canvas a = all_tight ? make_canvas(depth, w, h, shape_tight, rng)
                                 : make_canvas(depth, w + int(rng() % 3), h + int(rng() % 2), (shape + 1) % shape_count, rng);
            canvas b = all_tight ? make_canvas(depth, w, h, shape_tight, rng)
                                 : make_canvas(depth, w + int(rng() % 3), h + int(rng() % 2), (shape + 2) % shape_count, rng);
            const std::vector<uint32_t> want = ref_mix(depth, a.view, b.view, w, h, weight);
            mix(depth, dst.view, a.view, b.view, weight);
            ASSERT_TRUE(same_pixels(view_pixels(dst.view), want, w));
            ASSERT_TRUE(untouched_outside(dst));
            ASSERT_TRUE(untouched_outside(a.buf, {}));
            ASSERT_TRUE(untouched_outside(b.buf, {}));
         }
   }
}

TEST(core_mix, mix16_is_the_blend_of_each_pixel)
{
   check_mixes(16, false);
}

TEST(core_mix, mix32_is_the_blend_of_each_pixel)
{
   check_mixes(32, false);
}

TEST(core_mix, mix16_out_of_range_is_the_single_blend)
{
   check_mixes(16, true);
}

TEST(core_mix, mix32_out_of_range_is_the_single_blend)
{
   check_mixes(32, true);
}

// dst may be a or b: the mix of each pixel with itself or the other.
TEST(core_mix, dst_may_be_a_source)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int which = 0; which < 3; which++)   // dst is a, b, or both
            for (int w : {1, 7, 16, 33, max_row_width}) {
               const int h = 3, weight = biased_int(rng, 0, depth == 16 ? 31 : 255);
               SCOPED_TRACE(std::string(simd_name(path)) + ", depth " + std::to_string(depth) + ", dst is " +
                            (which == 0 ? "a" : which == 1 ? "b" : "a and b") + ", width " + std::to_string(w));
               check_in_place(depth, w, h, shape_padded, shape_bottom_up, rng,
                              [&](const tubefx_view &d, const tubefx_view &o) {
                                 const tubefx_view &a = which == 1 ? o : d;
                                 const tubefx_view &b = which == 0 ? o : d;
                                 const std::vector<uint32_t> want = ref_mix(depth, a, b, w, h, weight);
                                 mix(depth, d, a, b, weight);
                                 return want;
                              });
               if (HasFatalFailure())
                  return;
            }
   }
}

// dst, a and b side by side in the same rows of one buffer, or one above
// the other: sub-views that do not overlap but whose rows interleave.
TEST(core_mix, sub_views_of_one_buffer)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (bool side_by_side : {true, false})
            for (int w = 0; w <= max_row_width; w++) {
               const int h = 4, weight = biased_int(rng, 0, depth == 16 ? 31 : 255);
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, " +
                            (side_by_side ? "side by side" : "one above the other") + ", " + std::to_string(w) +
                            "x" + std::to_string(h) + ", weight " + std::to_string(weight));
               canvas whole = side_by_side ? make_canvas(depth, 3 * w + 2, h, shape_bottom_up, rng)
                                           : make_canvas(depth, w, 3 * h + 2, shape_tight, rng);
               auto part = [&](int i) {
                  const tubefx_rect r = side_by_side ? tubefx_rect{i * (w + 1), 0, w, h}
                                                     : tubefx_rect{0, i * (h + 1), w, h};
                  return tubefx_sub_view(&whole.view, &r);
               };
               const tubefx_view dst = part(1), a = part(2), b = part(0);
               const std::vector<uint32_t> want = ref_mix(depth, a, b, w, h, weight);
               mix(depth, dst, a, b, weight);
               ASSERT_TRUE(same_pixels(view_pixels(dst), want, w));
               ASSERT_TRUE(untouched_outside(whole.buf, {dst}));
            }
   }
}

// ---- the trail -------------------------------------------------------------------

// frame(x, y) = blend16(frame(x, y), trail(x, y), 22) over the top-left
// 320x200 of views of every shape, at least that large; nothing else of
// either changes.
TEST(core_trail, blends_the_top_left_320x200_at_22)
{
   SEEDED_RNG(rng);
   const tubefx_rect area = {0, 0, 320, 200};
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++) {
         SCOPED_TRACE(std::string(simd_name(path)) + ", frame " + shape_name(shape));
         canvas frame = make_canvas(16, 320 + int(rng() % 5), 200 + int(rng() % 3), shape, rng);
         canvas trail = make_canvas(16, 320 + int(rng() % 5), 200 + int(rng() % 3), (shape + 3) % shape_count, rng);
         const tubefx_view top_left = tubefx_sub_view(&frame.view, &area);
         const std::vector<uint32_t> want = ref_mix(16, frame.view, trail.view, 320, 200, 22);
         tubefx_trail_blend16(&trail.view, &frame.view);
         ASSERT_TRUE(same_pixels(view_pixels(top_left), want, 320));
         ASSERT_TRUE(untouched_outside(frame.buf, {top_left}));
         ASSERT_TRUE(untouched_outside(trail.buf, {}));
      }
   }
}

// The trail is tubefx_mix16 of the frame's top-left 320x200, the frame and
// the trail, at weight 22.
TEST(core_trail, is_mix16_at_22_over_the_top_left_320x200)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      SCOPED_TRACE(simd_name(path));
      canvas frame = make_canvas(16, 330, 205, shape_bottom_up, rng);
      canvas trail = make_canvas(16, 321, 200, shape_offset, rng);
      guarded_buffer mixed = frame.buf;
      const tubefx_rect area = {0, 0, 320, 200};
      const tubefx_view mixed_frame = same_place(frame.view, frame.buf, mixed);
      const tubefx_view mixed_area = tubefx_sub_view(&mixed_frame, &area);
      tubefx_mix16(&mixed_area, &mixed_frame, &trail.view, 22);
      tubefx_trail_blend16(&trail.view, &frame.view);
      ASSERT_TRUE(mixed.words == frame.buf.words) << "the trail differs from the mix";
      ASSERT_TRUE(untouched_outside(trail.buf, {}));
   }
}

// The frame may be the trail: each pixel mixed with itself stays.
TEST(core_trail, frame_may_be_the_trail)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      SCOPED_TRACE(simd_name(path));
      canvas frame = make_canvas(16, 320, 200, shape_sub_far, rng);
      const std::vector<uint32_t> want = ref_mix(16, frame.view, frame.view, 320, 200, 22);
      tubefx_trail_blend16(&frame.view, &frame.view);
      ASSERT_TRUE(same_pixels(view_pixels(frame.view), want, 320));
      ASSERT_TRUE(untouched_outside(frame));
   }
}

}   // namespace
