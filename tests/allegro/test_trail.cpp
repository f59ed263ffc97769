// The motion trail: 22/32 of the frame shown before mixed into the new one
// over exactly the 320x200 area, against the per-channel reference.
#include "support.h"

#include <tubefx/effects.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const int area_w = 320, area_h = 200;

TEST(trail_blend16, equal_frames_are_unchanged)
{
   SEEDED_RNG(rng);
   BITMAP *trail = create_bitmap_ex(16, area_w, area_h);
   BITMAP *frame = create_bitmap_ex(16, area_w, area_h);
   fill_random(trail, rng);
   blit(trail, frame, 0, 0, 0, 0, area_w, area_h);
   std::vector<uint32_t> before = pixels(frame);
   trail_blend16(trail, frame);
   EXPECT_TRUE(same_pixels(pixels(frame), before, area_w));
   destroy_bitmap(trail);
   destroy_bitmap(frame);
}

TEST(trail_blend16, white_and_black)
{
   struct row {
      uint32_t trail, frame, want;
   };
   const row rows[] = {
      {0xFFFF, 0x0000, 0xAD76},   // red 21, green 43, blue 22
      {0x0000, 0xFFFF, 0x4A69},   // red 9, green 19, blue 9
   };
   BITMAP *trail = create_bitmap_ex(16, area_w, area_h);
   BITMAP *frame = create_bitmap_ex(16, area_w, area_h);
   for (const row &r : rows) {
      SCOPED_TRACE("trail " + hex(r.trail) + " over frame " + hex(r.frame));
      clear_to_color(trail, int(r.trail));
      clear_to_color(frame, int(r.frame));
      trail_blend16(trail, frame);
      EXPECT_TRUE(same_pixels(pixels(frame), std::vector<uint32_t>(area_w * area_h, r.want), area_w));
      EXPECT_TRUE(same_pixels(pixels(trail), std::vector<uint32_t>(area_w * area_h, r.trail), area_w))
         << "the trail was written";
   }
   destroy_bitmap(trail);
   destroy_bitmap(frame);
}

// Each result is the next call's trail; the frame is set to the same image
// before every call.  The fixed point is reached after exactly 10 calls.
TEST(trail_blend16, repeated_application_settles_after_ten_calls)
{
   struct row {
      uint32_t start, image, settled;
   };
   const row rows[] = {
      {0x0000, 0xFFFF, make16(28, 60, 31)},   // never white
      {0xFFFF, 0x0000, make16(0, 0, 0)},
   };
   for (const row &r : rows) {
      SCOPED_TRACE("image " + hex(r.image) + " over start " + hex(r.start));
      BITMAP *a = create_bitmap_ex(16, area_w, area_h);
      BITMAP *b = create_bitmap_ex(16, area_w, area_h);
      clear_to_color(a, int(r.start));
      BITMAP *trail = a, *frame = b;
      for (int call = 1; call <= 40; call++) {
         clear_to_color(frame, int(r.image));
         trail_blend16(trail, frame);
         uint32_t got = get_px(frame, 0, 0);
         ASSERT_TRUE(same_pixels(pixels(frame), std::vector<uint32_t>(area_w * area_h, got), area_w))
            << "call " << call << ": the area is not uniform";
         if (call < 10)
            ASSERT_NE(got, r.settled) << "settled already after call " << call;
         else
            ASSERT_EQ(got, r.settled) << "after call " << call << " got " << hex(got);
         std::swap(trail, frame);
      }
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
}

// Bitmaps larger than the area, and a frame that is a sub-bitmap (rows not
// contiguous): exactly the 320x200 area follows the reference, nothing else
// of either bitmap changes.
TEST(trail_blend16, random_against_reference_and_nothing_outside_the_area)
{
   SEEDED_RNG(rng);
   struct row {
      int w, h;
      bool sub;
   };
   const row rows[] = {
      {area_w, area_h, true}, {area_w + 37, area_h + 11, false}, {area_w + 1, area_h + 1, true}};
   for (const row &r : rows) {
      SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + (r.sub ? " sub-bitmap" : ""));
      for (int round = 0; round < 3; round++) {
         guarded g = make_guarded(16, r.w, r.h, r.sub ? 5 : 0);
         BITMAP *frame = r.sub ? g.bmp : g.parent;
         BITMAP *trail = create_bitmap_ex(16, r.w + 3, r.h + 2);
         fill_random(frame, rng);
         fill_random(trail, rng);
         std::vector<uint32_t> before = pixels(frame), trail_before = pixels(trail);

         trail_blend16(trail, frame);

         ASSERT_TRUE(guard_intact(g));
         ASSERT_TRUE(same_pixels(pixels(trail), trail_before, trail->w)) << "the trail was written";
         for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++) {
               uint32_t f = before[size_t(y) * r.w + x];
               uint32_t want = x < area_w && y < area_h ? ref_blend16(f, get_px(trail, x, y), 22) : f;
               uint32_t got = get_px(frame, x, y);
               ASSERT_EQ(hex(got), hex(want)) << "at (" << x << ", " << y << "): frame " << hex(f)
                                              << ", trail " << hex(get_px(trail, x, y));
            }
         destroy_bitmap(trail);
      }
   }
}

}   // namespace
