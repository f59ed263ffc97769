// Frames composed without a display through the tube library, into memory
// bitmaps: the white far box, the 112 triangles far to near with their
// types, the trail mixing in the frame shown before, and the buffer roles.
#include "demo_fixture.h"

#include "frame.h"
#include "tube.h"

#include <climits>

namespace {

BITMAP *copy_of(BITMAP *src)
{
   BITMAP *b = create_bitmap(src->w, src->h);
   blit(src, b, 0, 0, 0, 0, src->w, src->h);
   return b;
}

std::string show(const tube_box &b)
{
   return "box " + std::to_string(b.min_x) + "," + std::to_string(b.min_y) + " - " + std::to_string(b.max_x) +
          "," + std::to_string(b.max_y);
}

// How a test draws the tube itself, to compare with draw_tube.
struct drawing {
   int first_lit_ring;   // strips with a far ring i >= this are lit
   bool far_to_near;
   bool split_j_to_next;   // quads split from vertex j near to j' far
   bool box_first;
};
const drawing stated = {4, true, true, true};

void draw_by_hand(BITMAP *dest, BITMAP *tex, const drawing &d)
{
   auto box = [&] {
      rectfill(dest, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, makecol(255, 255, 255));
   };
   if (d.box_first)
      box();
   for (int n = 0; n < 7; n++) {
      int i = d.far_to_near ? 7 - n : 1 + n;
      int type = i >= d.first_lit_ring ? POLYTYPE_ATEX_LIT : POLYTYPE_PTEX;
      for (int j = 0; j < 8; j++) {
         int k = (j + 1) % 8;
         V3D_f *near_j = &tube_verts[i - 1][j], *near_k = &tube_verts[i - 1][k];
         V3D_f *far_j = &tube_verts[i][j], *far_k = &tube_verts[i][k];
         if (d.split_j_to_next) {
            triangle3d_f(dest, type, tex, near_j, near_k, far_k);
            triangle3d_f(dest, type, tex, near_j, far_j, far_k);
         } else {
            triangle3d_f(dest, type, tex, near_j, near_k, far_j);
            triangle3d_f(dest, type, tex, near_k, far_j, far_k);
         }
      }
   }
   if (!d.box_first)
      box();
}

class frame : public demo_bitmaps {
 protected:
   // Runs the tube on to the update of `frame` (counted from 1).
   void advance_to(int frame)
   {
      while (anim_time < 2 * (frame - 1))
         update_tube();
      update_tube();
   }
};

const int sample_frames[] = {1, 2, 40, 97, 133, 377, 1000};

TEST_F(frame, white_box_lies_where_ring_box_says)
{
   SEED_TRACE(seed);
   BITMAP *a = create_bitmap(320, 200), *on_x = create_bitmap(320, 200), *on_y = create_bitmap(320, 200);
   const uint32_t white = 0xFFFF;
   for (int f : sample_frames) {
      advance_to(f);
      SCOPED_TRACE("frame " + std::to_string(f) + " " + show(ring_box));
      ASSERT_LE(ring_box.min_x, 160);
      ASSERT_GE(ring_box.max_x, 160);
      ASSERT_LE(ring_box.min_y, 100);
      ASSERT_GE(ring_box.max_y, 100);
      clear_to_color(a, 0);
      draw_tube(a, texture);
      // The triangles alone over two different backgrounds: where the two
      // differ, no triangle covers the pixel (these types do not read it).
      clear_to_color(on_x, 0x1234);
      clear_to_color(on_y, 0x4321);
      drawing no_box = stated;
      no_box.box_first = true;
      tube_box saved = ring_box;
      ring_box = {0, 0, -1, -1};   // an empty box: rectfill draws nothing
      draw_by_hand(on_x, texture, no_box);
      draw_by_hand(on_y, texture, no_box);
      ring_box = saved;
      int white_seen = 0;
      for (int y = 0; y < 200; y++)
         for (int x = 0; x < 320; x++) {
            uint32_t got = get_px(a, x, y);
            bool covered = get_px(on_x, x, y) == get_px(on_y, x, y);
            bool in_box =
               x >= ring_box.min_x && x <= ring_box.max_x && y >= ring_box.min_y && y <= ring_box.max_y;
            uint32_t want = covered ? get_px(on_x, x, y) : in_box ? white : 0;
            ASSERT_EQ(hex(got), hex(want)) << "(" << x << ", " << y << ")"
                                           << (covered  ? " covered"
                                               : in_box ? " in the box"
                                                        : " outside");
            white_seen += !covered && in_box;
         }
      // Around frame 97 the tube runs straight and the box shows through its
      // open far end; when it bends, nearer strips hide the far end.
      if (f == 97) {
         EXPECT_GT(white_seen, 500);
         EXPECT_EQ(get_px(a, 160, 100), white);
      }
   }
   destroy_bitmap(a);
   destroy_bitmap(on_x);
   destroy_bitmap(on_y);
}

TEST_F(frame, tube_is_the_box_then_112_triangles_far_to_near)
{
   SEED_TRACE(seed);
   struct variant {
      drawing d;
      const char *name;
      bool differed;
   };
   variant wrong[] = {
      {{8, true, true, true}, "no strip lit", false},
      {{1, true, true, true}, "every strip lit", false},
      {{3, true, true, true}, "strip 2-3 lit too", false},
      {{5, true, true, true}, "strip 3-4 unlit", false},
      {{4, false, true, true}, "near to far", false},
      {{4, true, false, true}, "the other diagonal", false},
      {{4, true, true, false}, "box last", false},
   };
   BITMAP *start = create_bitmap(320, 200);
   for (int f : sample_frames) {
      advance_to(f);
      SCOPED_TRACE("frame " + std::to_string(f));
      fill_random(start, rng);
      BITMAP *a = copy_of(start), *b = copy_of(start);
      draw_tube(a, texture);
      draw_by_hand(b, texture, stated);
      EXPECT_TRUE(same_bitmap(a, b));
      for (variant &v : wrong) {
         blit(start, b, 0, 0, 0, 0, 320, 200);
         draw_by_hand(b, texture, v.d);
         v.differed |= !same_bitmap(a, b);
      }
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
   for (const variant &v : wrong)
      EXPECT_TRUE(v.differed) << v.name << " gives the same pixels, so the check above would not see it";
   destroy_bitmap(start);
}

TEST_F(frame, trail_mixes_22_32_of_the_frame_shown_before)
{
   SEED_TRACE(seed);
   // Buffers full of noise: pixels the tube misses keep it from two frames
   // back, so every pixel of the expected frame is checked.
   fill_random(frame_buffer[0], rng);
   fill_random(frame_buffer[1], rng);
   for (int k = 0; k < 6; k++) {
      SCOPED_TRACE("frame_count " + std::to_string(frame_count));
      BITMAP *old_draw = frame_buffer[frame_count & 1];
      BITMAP *shown = copy_of(frame_buffer[1 - (frame_count & 1)]);
      // The tube of this frame drawn over what the buffer held.
      BITMAP *drawn = copy_of(old_draw);
      int64_t t = anim_time;
      int u = u_scroll;
      update_tube();
      draw_tube(drawn, texture);
      anim_time = t;
      u_scroll = u;

      compose_frame();
      ASSERT_EQ(draw_buffer, old_draw);
      EXPECT_TRUE(same_bitmap(prev_buffer, shown)) << "the frame shown before was changed";
      int mixed = 0;
      for (int y = 0; y < 200; y++)
         for (int x = 0; x < 320; x++) {
            uint32_t want = ref_blend16(get_px(drawn, x, y), get_px(shown, x, y), 22);
            ASSERT_EQ(hex(get_px(draw_buffer, x, y)), hex(want))
               << "(" << x << ", " << y << ") drawn " << hex(get_px(drawn, x, y)) << " shown "
               << hex(get_px(shown, x, y));
            mixed += want != get_px(drawn, x, y);
         }
      EXPECT_GT(mixed, 32000);
      destroy_bitmap(shown);
      destroy_bitmap(drawn);
   }
}

TEST_F(frame, buffers_alternate_strictly)
{
   SEED_TRACE(seed);
   const unsigned starts[] = {0, UINT_MAX - 3};   // also across the counter's wrap
   for (unsigned first : starts) {
      frame_count = first;
      BITMAP *shown = nullptr;
      for (int n = 0; n < 8; n++) {
         unsigned k = frame_count;
         compose_frame();
         SCOPED_TRACE("frame_count " + std::to_string(k));
         EXPECT_EQ(frame_count, k + 1);
         EXPECT_EQ(draw_buffer, frame_buffer[k % 2]);
         EXPECT_EQ(prev_buffer, frame_buffer[1 - k % 2]);
         if (shown) {
            EXPECT_EQ(prev_buffer, shown) << "the buffer shown last is the previous one";
         }
         shown = draw_buffer;
      }
   }
   // Frame 0 draws into the buffer created first.
   frame_count = 0;
   compose_frame();
   EXPECT_EQ(draw_buffer, frame_buffer[0]);
}

}   // namespace
