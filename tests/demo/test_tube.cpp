// The tube's numbers: its tables, its first frames, the scroll wrap, the far
// box rules and long runs, each against values worked out here on their own.
#include "support.h"

#include "tube.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

const int light_table[8] = {88, 166, 230, 255, 230, 166, 88, 24};
const int texture_table[8] = {0, 146, 292, 438, 585, 731, 877, 1023};
const float depth_table[8] = {180, 555, 930, 1305, 1680, 2055, 2430, 2805};

// One vertex from the tube's formulas, for the frame with animation time t
// and scroll position u_mod (0..2047), written apart from the library code.
V3D_f formula_vertex(int64_t t, int u_mod, int i, int j)
{
   double td = double(t);
   float twist = float(2 * (std::sin(td * 0.0078125) * std::sin(td * 0.0025) * 3.141592653589793));
   double sway_x = std::cos(td * 0.0085900390625);
   double sway_y = std::pow(std::sin(td * 0.030678710937500003), 3.0);
   float hd = 188.67962646484375f;
   double profile = std::sin(i * 0.49085937500000004);
   float off_x = float((sway_x * hd) * (3.0 * profile));
   float off_y = float((2 * (sway_y * hd)) * profile);
   float z = depth_table[i];
   float angle = twist;
   for (int k = 0; k < j; k++)
      angle = float(double(angle) + 0.7853749990463257);
   float px = float(300.0 * std::cos(double(angle)) + double(off_x));
   float py = float(300.0 * std::sin(double(angle)) + double(off_y));
   V3D_f v;
   v.x = float(160.0 + (double(px) * 180.0) / double(z));
   v.y = float(100.0 - (double(py) * 158.4) / double(z));
   v.z = z;
   v.u = float(u_mod + 128 * i);
   v.v = float(texture_table[j]);
   v.c = light_table[i];
   return v;
}

std::string show(const V3D_f &v)
{
   char buf[160];
   std::snprintf(buf, sizeof buf, "{x %.9g y %.9g z %.9g u %.9g v %.9g c %d}", v.x, v.y, v.z, v.u, v.v, v.c);
   return buf;
}

bool same_bits(float a, float b)
{
   return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_vertex(const V3D_f &a, const V3D_f &b)
{
   return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z) && same_bits(a.u, b.u) &&
          same_bits(a.v, b.v) && a.c == b.c;
}

// Every vertex of the current tube_verts against the formulas.
void expect_formula_frame(int64_t t, int u_mod)
{
   for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
         V3D_f want = formula_vertex(t, u_mod, i, j);
         ASSERT_TRUE(same_vertex(tube_verts[i][j], want))
            << "t " << t << " ring " << i << " vertex " << j << ": got " << show(tube_verts[i][j]) << " want "
            << show(want);
      }
}

class tube : public ::testing::Test {
 protected:
   void SetUp() override
   {
      init_tube();
      anim_time = 0;
      u_scroll = 0;
   }
};

TEST_F(tube, half_diagonal_is_rounded_to_float)
{
   EXPECT_EQ(double(half_diagonal), 188.67962646484375);
}

TEST_F(tube, light_and_texture_tables)
{
   // The light table is the formula's value; v_7 is 1023 although the product
   // rounded to double would give 1024.
   for (int i = 0; i < 8; i++) {
      double s = std::sin((i - 3) * 0.31415000000000004);
      EXPECT_EQ(int(255.0 - std::pow(s, 2.0) * 255.0), light_table[i]) << "ring " << i;
   }
   EXPECT_EQ(int(7 * 146.28571428571428), 1024);

   for (int frame = 1; frame <= 3; frame++) {
      update_tube();
      for (int i = 0; i < 8; i++)
         for (int j = 0; j < 8; j++) {
            EXPECT_EQ(tube_verts[i][j].c, light_table[i]) << "ring " << i;
            EXPECT_EQ(tube_verts[i][j].v, float(texture_table[j])) << "vertex " << j;
            EXPECT_EQ(tube_verts[i][j].z, depth_table[i]) << "ring " << i;
         }
   }
}

TEST_F(tube, first_frame)
{
   update_tube();
   EXPECT_EQ(anim_time, 2);
   EXPECT_EQ(u_scroll, 24);
   for (int i = 0; i < 8; i++)
      EXPECT_EQ(tube_verts[i][0].u, float(24 + 128 * i)) << "ring " << i;
   expect_formula_frame(2, 24);
}

TEST_F(tube, ring_0_is_an_octagon_of_300_by_264_round_the_centre)
{
   // Ring 0 has no sway offset, so its vertices lie on an ellipse of radii
   // 300 and 300 * 158.4 / 180 = 264, a quarter turn apart, starting at the
   // twist angle (about 0.00049 on the first frame).
   update_tube();
   double twist = 2 * std::sin(2 * 0.0078125) * std::sin(2 * 0.0025) * 3.141592653589793;
   EXPECT_NEAR(twist, 0.00049, 0.000005);
   for (int j = 0; j < 8; j++) {
      double angle = twist + j * 0.785375;
      const V3D_f &v = tube_verts[0][j];
      SCOPED_TRACE("vertex " + std::to_string(j) + " " + show(v));
      EXPECT_NEAR(v.x, 160.0 + 300.0 * std::cos(angle), 1e-3);
      EXPECT_NEAR(v.y, 100.0 - 264.0 * std::sin(angle), 1e-3);
      // Every vertex lies off the 320 x 200 screen, which the ring encloses.
      EXPECT_TRUE(v.x < 0 || v.x > 319 || v.y < 0 || v.y > 199);
   }
   // Exact to the bit, at several later frames too (the twist moves it round).
   for (int frame = 1; frame <= 400; frame++) {
      if (frame > 1)
         update_tube();
      for (int j = 0; j < 8; j++) {
         V3D_f want = formula_vertex(2 * frame, 24 * frame % 2048, 0, j);
         ASSERT_TRUE(same_vertex(tube_verts[0][j], want)) << "frame " << frame << " vertex " << j << ": got "
                                                          << show(tube_verts[0][j]) << " want " << show(want);
      }
   }
}

TEST_F(tube, every_vertex_follows_the_formulas)
{
   for (int frame = 1; frame <= 1000; frame++) {
      update_tube();
      ASSERT_EQ(anim_time, 2 * frame);
      expect_formula_frame(2 * frame, 24 * frame % 2048);
      if (HasFatalFailure())
         return;
   }
}

TEST_F(tube, u_scroll_wraps_between_frames_85_and_86)
{
   for (int frame = 1; frame <= 85; frame++)
      update_tube();
   for (int i = 0; i < 8; i++)
      EXPECT_EQ(tube_verts[i][3].u, float(2040 + 128 * i)) << "frame 85 ring " << i;
   update_tube();
   for (int i = 0; i < 8; i++)
      EXPECT_EQ(tube_verts[i][3].u, float(16 + 128 * i)) << "frame 86 ring " << i;
   EXPECT_EQ(anim_time, 172);
}

// ---- the far box ------------------------------------------------------------

struct box_case {
   tube_box start;
   float x, y;
   tube_box want;
   const char *shows;
};

const box_case box_cases[] = {
   {{160, 100, 160, 100}, 160.0f, 100.0f, {160, 100, 160, 100}, "the centre itself changes nothing"},
   {{160, 100, 160, 100}, 170.9f, 50.2f, {160, 50, 170, 100}, "truncation, not rounding"},
   {{160, 100, 160, 100}, -3.7f, 250.6f, {-3, 100, 160, 250}, "-3.7 truncates toward zero to -3"},
   {{160, 100, 160, 100}, -0.5f, -0.9f, {0, 0, 160, 100}, "just below zero gives 0"},
   {{10, 10, 20, 20}, 15.0f, 15.0f, {10, 10, 20, 20}, "inside changes nothing"},
   {{10, 10, 20, 20}, 9.5f, 20.5f, {9, 10, 20, 20}, "real comparison: 9.5 < 10, 20.5 > 20 but gives 20"},
   {{10, 10, 20, 20}, 10.0f, 20.0f, {10, 10, 20, 20}, "on the bounds"},
   // An inverted box shows the else-if: below the minimum, the maximum is
   // not tested for that coordinate.
   {{200, 100, 100, 100}, 150.0f, 100.0f, {150, 100, 100, 100}, "x below min: max not tested"},
   {{160, 200, 160, 100}, 160.0f, 150.0f, {160, 150, 160, 100}, "y below min: max not tested"},
   {{200, 200, 100, 100}, 150.0f, 150.0f, {150, 150, 100, 100}, "both"},
   {{300, 100, 100, 100}, 350.0f, 100.0f, {300, 100, 350, 100}, "above max and not below min"},
   // -3.5 is below -3 as a real, though trunc(-3.5) is not: the minimum
   // branch is taken (no change), so the maximum stays.
   {{-3, -3, -10, -10}, -3.5f, -3.5f, {-3, -3, -10, -10}, "comparison before truncation"},
};

TEST(tube_box, update_rules)
{
   for (const box_case &c : box_cases) {
      tube_box b = c.start;
      box_update(b, c.x, c.y);
      SCOPED_TRACE(std::string(c.shows) + " x " + std::to_string(c.x) + " y " + std::to_string(c.y));
      EXPECT_EQ(b.min_x, c.want.min_x);
      EXPECT_EQ(b.min_y, c.want.min_y);
      EXPECT_EQ(b.max_x, c.want.max_x);
      EXPECT_EQ(b.max_y, c.want.max_y);
   }
}

TEST_F(tube, ring_box_bounds_ring_7_and_the_centre_every_frame)
{
   // Starting at the centre each frame, the box is the centre widened to the
   // truncated extremes of ring 7; nothing carries over from earlier frames.
   for (int frame = 1; frame <= 3000; frame++) {
      update_tube();
      float lo_x = tube_verts[7][0].x, hi_x = lo_x, lo_y = tube_verts[7][0].y, hi_y = lo_y;
      for (int j = 1; j < 8; j++) {
         lo_x = std::min(lo_x, tube_verts[7][j].x);
         hi_x = std::max(hi_x, tube_verts[7][j].x);
         lo_y = std::min(lo_y, tube_verts[7][j].y);
         hi_y = std::max(hi_y, tube_verts[7][j].y);
      }
      tube_box want = {lo_x < 160 ? int(std::trunc(lo_x)) : 160, lo_y < 100 ? int(std::trunc(lo_y)) : 100,
                       hi_x > 160 ? int(std::trunc(hi_x)) : 160, hi_y > 100 ? int(std::trunc(hi_y)) : 100};
      ASSERT_EQ(ring_box.min_x, want.min_x) << "frame " << frame;
      ASSERT_EQ(ring_box.min_y, want.min_y) << "frame " << frame;
      ASSERT_EQ(ring_box.max_x, want.max_x) << "frame " << frame;
      ASSERT_EQ(ring_box.max_y, want.max_y) << "frame " << frame;
   }
}

// ---- long runs ------------------------------------------------------------------

TEST_F(tube, long_runs_keep_to_the_formulas)
{
   struct start {
      int64_t time;
      int scroll;
   };
   const start starts[] = {
      {INT_MAX - 1, 2047},               // a 32-bit anim_time would overflow here
      {int64_t(1) << 40, INT_MAX - 5},   // a scroll far past what was ever kept reduced
      {int64_t(3) << 50, 1000},
      {(int64_t(1) << 53) - 64, 0},   // the largest times still exact in a double
   };
   for (const start &s : starts) {
      anim_time = s.time;
      u_scroll = s.scroll;
      int64_t u = s.scroll;
      for (int frame = 1; frame <= 4; frame++) {
         update_tube();
         u += 24;
         ASSERT_EQ(anim_time, s.time + 2 * frame);
         ASSERT_GE(u_scroll, 0);
         ASSERT_LT(u_scroll, 2048);
         expect_formula_frame(s.time + 2 * frame, int(u % 2048));
         if (HasFatalFailure())
            return;
      }
   }
}

TEST_F(tube, u_scroll_stays_reduced_over_a_long_run)
{
   int64_t u = 0;
   for (int frame = 1; frame <= 100000; frame++) {
      update_tube();
      u += 24;
      ASSERT_EQ(u_scroll % 2048, u % 2048) << "frame " << frame;
      ASSERT_LT(u_scroll, 2048) << "frame " << frame;
   }
   EXPECT_EQ(tube_verts[5][0].u, float(u % 2048 + 640));
}

}   // namespace
