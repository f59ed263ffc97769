// The Allegro 4 layer's routines on every SIMD path this build and CPU have
// against the scalar path, byte for byte, guards included: on guarded
// sub-bitmaps, and on bitmaps that share pixels (where the scalar loop reads
// what it has just written).  The row kernels themselves are tested against
// the per-channel reference in tests/core/test_core_simd.cpp.
#include "support.h"

#include <tubefx/effects.h>

#include <iterator>
#include <string>

#include "simd/simd.h"

using namespace tubefx;

namespace {

// Every width from 0 to two AVX2 vectors of 16-bit pixels plus 3.
const int max_width = 2 * 16 + 3;

// Runs fn on copies of the inputs, once on the scalar path and once on the
// path under test, and compares the whole parents (guards included).
struct twin {
   guarded scalar, simd;
};

twin make_twin(int depth, int w, int h, int guard, rng_t &rng)
{
   twin t{make_guarded(depth, w, h, guard), make_guarded(depth, w, h, guard)};
   fill_random(t.scalar.bmp, rng);
   blit(t.scalar.parent, t.simd.parent, 0, 0, 0, 0, t.scalar.parent->w, t.scalar.parent->h);
   return t;
}

void destroy_twin(twin &t)
{
   destroy_guarded(t.scalar);
   destroy_guarded(t.simd);
}

// Calls draw(&twin::scalar) on the scalar path, then draw(&twin::simd) on
// `path`: draw runs the routine on that side of each of its twins.
template <class Draw>
void on_both_paths(int path, Draw draw)
{
   set_simd_path(simd_none);
   draw(&twin::scalar);
   set_simd_path(path);
   draw(&twin::simd);
}

::testing::AssertionResult same_bitmaps(const twin &t)
{
   ::testing::AssertionResult same = same_bitmap(t.simd.parent, t.scalar.parent);
   if (!same)
      return same << " (parent coordinates, guard " << t.scalar.guard << "; want: the scalar path)";
   if (!guard_intact(t.simd))
      return ::testing::AssertionFailure() << "a guard pixel was written";
   return ::testing::AssertionSuccess();
}

TEST_P(on_path, trail_blend16_matches_scalar)
{
   SEEDED_RNG(rng);
   const int path = GetParam();
   for (int rep = 0; rep < 3; rep++) {
      // Larger than the 320 x 200 area, at an odd offset in its parent.
      const int guard = 1 + 2 * int(rng() % 3);
      twin frame = make_twin(16, 323, 201, guard, rng), trail = make_twin(16, 321, 200, guard + 1, rng);
      on_both_paths(path, [&](guarded twin::*side) { trail_blend16((trail.*side).bmp, (frame.*side).bmp); });
      EXPECT_TRUE(same_bitmaps(frame));
      EXPECT_TRUE(same_bitmaps(trail));
      destroy_twin(frame);
      destroy_twin(trail);
   }
   // Plain 320 x 200 bitmaps, whose rows follow one another: one long run.
   BITMAP *frame[2], *trail[2];
   for (int i = 0; i < 2; i++) {
      frame[i] = create_bitmap_ex(16, 320, 200);
      trail[i] = create_bitmap_ex(16, 320, 200);
   }
   fill_random(frame[0], rng);
   fill_random(trail[0], rng);
   blit(frame[0], frame[1], 0, 0, 0, 0, 320, 200);
   blit(trail[0], trail[1], 0, 0, 0, 0, 320, 200);
   set_simd_path(simd_none);
   trail_blend16(trail[0], frame[0]);
   set_simd_path(path);
   trail_blend16(trail[1], frame[1]);
   for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++)
         ASSERT_EQ(hex(get_px(frame[1], x, y)), hex(get_px(frame[0], x, y)))
            << "pixel (" << x << ", " << y << ")";
   for (int i = 0; i < 2; i++) {
      destroy_bitmap(frame[i]);
      destroy_bitmap(trail[i]);
   }
}

TEST_P(on_path, tint16_matches_scalar)
{
   SEEDED_RNG(rng);
   const int path = GetParam();
   for (int w = 0; w <= max_width; w++) {
      const int h = 1 + int(rng() % 3);
      const int level = biased_int(rng, -300, 300);
      const int colour = int(biased16(rng, true));
      const bool same = w % 2;   // src == dst every other width
      SCOPED_TRACE("width " + std::to_string(w) + " level " + std::to_string(level) + " colour " +
                   hex(uint32_t(colour)) + (same ? " in place" : ""));
      twin src = make_twin(16, w + 2, h + 1, 1 + int(rng() % 4), rng), dst = make_twin(16, w, h, 3, rng);
      twin &out = same ? src : dst;
      on_both_paths(path,
                    [&](guarded twin::*side) { tint16((src.*side).bmp, (out.*side).bmp, colour, level); });
      EXPECT_TRUE(same_bitmaps(src));
      EXPECT_TRUE(same_bitmaps(dst));
      destroy_twin(src);
      destroy_twin(dst);
   }
}

TEST_P(on_path, corner_fades_match_scalar)
{
   SEEDED_RNG(rng);
   const int path = GetParam();
   for (int depth : {16, 32})
      for (int w = 0; w <= max_width; w++) {
         const int h = 1 + int(rng() % 4);
         // Mostly within 0..256; now and then beyond, where rows go scalar.
         const int lo = rng() % 8 ? 0 : -40, hi = rng() % 8 ? 256 : 300;
         const int c[4] = {biased_int(rng, lo, hi), biased_int(rng, lo, hi), biased_int(rng, lo, hi),
                           biased_int(rng, lo, hi)};
         const int which = int(rng() % 3);   // 0: separate dst, 1: dst is src1, 2: dst is src2
         SCOPED_TRACE(std::to_string(depth) + "-bit width " + std::to_string(w) + " corners " +
                      std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                      std::to_string(c[3]) + " dst " + std::to_string(which));
         // corner_fade32 takes its size from dst, which may be s2: s1 as wide.
         twin s1 = make_twin(depth, w + (depth == 32), h, 1 + int(rng() % 4), rng);
         twin s2 = make_twin(depth, w + 1, h, 1 + int(rng() % 4), rng);
         twin d = make_twin(depth, w, h, 3, rng);
         twin &out = which == 1 ? s1 : which == 2 ? s2 : d;
         auto fade = depth == 16 ? ::corner_fade16 : ::corner_fade32;
         on_both_paths(path, [&](guarded twin::*side) {
            fade((out.*side).bmp, (s1.*side).bmp, (s2.*side).bmp, c[0], c[1], c[2], c[3]);
         });
         EXPECT_TRUE(same_bitmaps(s1));
         EXPECT_TRUE(same_bitmaps(s2));
         EXPECT_TRUE(same_bitmaps(d));
         destroy_twin(s1);
         destroy_twin(s2);
         destroy_twin(d);
      }
}

// ---- bitmaps that share pixels: every path gives the scalar loop's pixels -----
// The scalar loops go pixel by pixel, so where a row written starts a little
// after a row read, they read pixels written moments before; whole vectors
// would read them before writing.  Rows that overlap other than exactly must
// still come out as the scalar loop has them, on every path.

// Where a source lies from the bitmap written, both sub-bitmaps of one parent
// (dx pixels right, dy rows down).
struct shift {
   const char *name;
   int dx, dy;
};
const shift shifts[] = {
   {"the same pixels", 0, 0},   // in place
   {"1 pixel right", 1, 0},     // dst starts before src: only unwritten pixels are read
   {"1 pixel left", -1, 0},     // dst starts inside src: the scalar loop reads back
   {"9 pixels left", -9, 0},    // past one SSE2 vector, within one AVX2 vector
   {"1 row down", 0, 1},        // dst a row before src
   {"1 row up", 0, -1},         // dst a row after src: row y reads row y - 1 as written
};
// Room around the bitmaps in their parent for every shift.
const int margin = 10;

std::vector<uint32_t> all_pixels(const BITMAP *bmp)
{
   std::vector<uint32_t> px;
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         px.push_back(get_px(bmp, x, y));
   return px;
}

// Runs draw(parent) on two copies of a random w x h parent, on the scalar
// path and on `path`, and compares the two parents whole.
template <class Draw>
::testing::AssertionResult same_as_scalar(int path, int depth, int w, int h, rng_t &rng, Draw draw)
{
   BITMAP *scalar = create_bitmap_ex(depth, w, h), *simd = create_bitmap_ex(depth, w, h);
   fill_random(scalar, rng);
   blit(scalar, simd, 0, 0, 0, 0, w, h);
   set_simd_path(simd_none);
   draw(scalar);
   set_simd_path(path);
   draw(simd);
   const ::testing::AssertionResult same = same_pixels(all_pixels(simd), all_pixels(scalar), w);
   destroy_bitmap(scalar);
   destroy_bitmap(simd);
   return same;
}

// Every level of both smears on guarded sub-bitmaps (rows apart in memory):
// every width from 0 to max_width and now and then a longer row, heights
// below, at and past the rows that one pass takes, two or four groups of a
// vector's lanes (16-bit: 16 and 32 rows on SSE2 and NEON, 32 and 64 on
// AVX2, 64 and 128 on AVX-512; 32-bit half as many), and past a pass of four
// and one of two after it.
TEST_P(on_path, smears_match_scalar)
{
   SEEDED_RNG(rng);
   const int path = GetParam();
   const int heights[] = {1,  2,  3,  4,  5,  7,  8,  9,  15, 16,  17,  24,  31,  32,  33,
                          47, 48, 49, 63, 64, 65, 80, 96, 97, 127, 128, 129, 160, 192, 193};
   for (int depth : {16, 32})
      for (int level = 0; level < 256; level++) {
         const int w = level % 8 == 7 ? 36 + int(rng() % 100) : level % (max_width + 1);
         const int h = heights[rng() % std::size(heights)];
         const int call_level = level + 256 * (int(rng() % 3) - 1);   // only the low 8 bits count
         SCOPED_TRACE(std::to_string(depth) + "-bit " + std::to_string(w) + "x" + std::to_string(h) +
                      " level " + std::to_string(call_level));
         twin t = make_twin(depth, w, h, 1 + int(rng() % 4), rng);
         auto smear = depth == 16 ? ::smear_rows16 : ::smear_rows32;
         on_both_paths(path, [&](guarded twin::*side) { smear((t.*side).bmp, call_level); });
         ASSERT_TRUE(same_bitmaps(t));
         destroy_twin(t);
      }
}

// Row tables other than a bitmap's own: rows running down memory, rows that
// share pixels (each a pixel past the one before: row y reads what row y - 1
// wrote) and rows out of order, each as the scalar loop leaves them.
TEST_P(on_path, smears_on_odd_row_tables_match_scalar)
{
   SEEDED_RNG(rng);
   struct table_case {
      const char *name;
      int row_of_y[6];   // the parent row of each row, or -1: all in parent row 0, a pixel apart
   };
   const table_case cases[] = {
      {"rows running down memory", {5, 4, 3, 2, 1, 0}},
      {"rows a pixel apart", {-1}},
      {"rows out of order", {2, 0, 5, 1, 4, 3}},
      {"one row twice", {0, 1, 2, 2, 3, 4}},
   };
   const int w = 2 * 16 + 7, h = 6;
   for (int depth : {16, 32})
      for (const table_case &c : cases) {
         SCOPED_TRACE(std::to_string(depth) + "-bit, " + c.name);
         const int level = 8 + int(rng() % 248);
         auto draw = [&](BITMAP *parent) {
            BITMAP *bmp = create_sub_bitmap(parent, 0, 0, w, h);
            for (int y = 0; y < h; y++)
               bmp->line[y] =
                  c.row_of_y[0] < 0 ? parent->line[0] + y * (depth / 8) : parent->line[c.row_of_y[y]];
            (depth == 16 ? ::smear_rows16 : ::smear_rows32)(bmp, level);
            destroy_bitmap(bmp);
         };
         EXPECT_TRUE(same_as_scalar(GetParam(), depth, w + h, h, rng, draw));
      }
}

TEST_P(on_path, tint16_on_overlapping_bitmaps_matches_scalar)
{
   SEEDED_RNG(rng);
   const int w = 2 * 16 + 13, h = 3;
   for (const shift &sh : shifts) {
      SCOPED_TRACE(std::string("src ") + sh.name + " of dst");
      const int level = 8 + int(rng() % 240), colour = int(biased16(rng));
      auto draw = [&](BITMAP *parent) {
         BITMAP *dst = create_sub_bitmap(parent, margin, margin, w, h);
         BITMAP *src = create_sub_bitmap(parent, margin + sh.dx, margin + sh.dy, w, h);
         tint16(src, dst, colour, level);
         destroy_bitmap(src);
         destroy_bitmap(dst);
      };
      EXPECT_TRUE(same_as_scalar(GetParam(), 16, w + 2 * margin, h + 2 * margin, rng, draw));
   }
}

TEST_P(on_path, corner_fades_on_overlapping_bitmaps_match_scalar)
{
   SEEDED_RNG(rng);
   const int w = 2 * 16 + 13, h = 3;
   for (int depth : {16, 32})
      for (int shifted = 1; shifted <= 2; shifted++)
         for (const shift &sh : shifts) {
            SCOPED_TRACE(std::to_string(depth) + "-bit, src" + std::to_string(shifted) + " " + sh.name +
                         " of dst");
            // Within 0..256, so that every row can take the vector kernels.
            const int c[4] = {biased_int(rng, 0, 256), biased_int(rng, 0, 256), biased_int(rng, 0, 256),
                              biased_int(rng, 0, 256)};
            auto draw = [&](BITMAP *parent) {
               // The other source lies apart, below.
               BITMAP *dst = create_sub_bitmap(parent, margin, margin, w, h);
               BITMAP *near = create_sub_bitmap(parent, margin + sh.dx, margin + sh.dy, w, h);
               BITMAP *apart = create_sub_bitmap(parent, margin, h + 2 * margin, w, h);
               auto fade = depth == 16 ? ::corner_fade16 : ::corner_fade32;
               if (shifted == 1)
                  fade(dst, near, apart, c[0], c[1], c[2], c[3]);
               else
                  fade(dst, apart, near, c[0], c[1], c[2], c[3]);
               destroy_bitmap(apart);
               destroy_bitmap(near);
               destroy_bitmap(dst);
            };
            EXPECT_TRUE(same_as_scalar(GetParam(), depth, w + 2 * margin, 2 * h + 3 * margin, rng, draw));
         }
}

TEST_P(on_path, trail_blend16_on_overlapping_bitmaps_matches_scalar)
{
   SEEDED_RNG(rng);
   for (const shift &sh : shifts) {
      SCOPED_TRACE(std::string("trail ") + sh.name + " of frame");
      // Sub-bitmaps of a wider parent: row by row.
      auto rows_apart = [&](BITMAP *parent) {
         BITMAP *frame = create_sub_bitmap(parent, margin, margin, 320, 200);
         BITMAP *trail = create_sub_bitmap(parent, margin + sh.dx, margin + sh.dy, 320, 200);
         trail_blend16(trail, frame);
         destroy_bitmap(trail);
         destroy_bitmap(frame);
      };
      EXPECT_TRUE(same_as_scalar(GetParam(), 16, 320 + 2 * margin, 200 + 2 * margin, rng, rows_apart));
      // Rows that follow one another, done as one run: sub-bitmaps of a parent
      // as wide, the trail's row table moved by dx pixels as a program may set it.
      auto one_run = [&](BITMAP *parent) {
         BITMAP *frame = create_sub_bitmap(parent, 0, margin, 320, 200);
         BITMAP *trail = create_sub_bitmap(parent, 0, margin + sh.dy, 320, 200);
         for (int y = 0; y < 200; y++)
            trail->line[y] += 2 * sh.dx;
         if (frame->line[199] != frame->line[0] + 199 * 640)
            ADD_FAILURE() << "the frame's rows do not follow one another";
         trail_blend16(trail, frame);
         destroy_bitmap(trail);
         destroy_bitmap(frame);
      };
      EXPECT_TRUE(same_as_scalar(GetParam(), 16, 320, 200 + 2 * margin, rng, one_run));
   }
}

ON_EACH_PATH(simd);

}   // namespace
