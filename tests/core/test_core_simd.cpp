// The SSE2 and AVX2 paths (NEON on aarch64) against the per-channel
// reference (row kernels) and against the scalar path (the public routines),
// byte for byte, for every path this build and CPU have (none in a build
// without kernels), and the choice of path.
#include "support.h"

#include "effects.h"
#include "simd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace tubefx;

namespace {

#if defined(__aarch64__)
const int path_values[] = {simd_neon};
#else
const int path_values[] = {simd_sse2, simd_avx2, simd_avx512};
#endif

// Every width from 0 to two AVX2 vectors of 16-bit pixels plus 3.
const int max_width = 2 * 16 + 3;

// Runs a test body on one path and puts the best path back afterwards.
class on_path : public ::testing::TestWithParam<int> {
 protected:
   void SetUp() override
   {
      if (set_simd_path(GetParam()) != GetParam())
         GTEST_SKIP() << "this build or CPU has no " << simd_name(GetParam());
   }
   void TearDown() override
   {
      set_simd_path(simd_best());
   }
};

std::string path_param_name(const ::testing::TestParamInfo<int> &info)
{
   return simd_name(info.param);
}

// Pixels in a buffer with guard pixels on both sides of the row, which starts
// at a random (often odd) offset.
template <class T>
struct row_buf {
   std::vector<T> px;
   int off;
   T *row()
   {
      return px.data() + off;
   }
};

template <class T>
row_buf<T> make_row(rng_t &rng, int n, bool wide)
{
   row_buf<T> r{std::vector<T>(size_t(n) + 24), int(rng() % 8)};
   for (T &p : r.px)
      p = T(wide ? biased32(rng) : biased16(rng));
   return r;
}

// The first pixel where got differs from want, or -1; guards compared whole.
template <class T>
::testing::AssertionResult same_rows(const row_buf<T> &got, const std::vector<T> &want, int n)
{
   for (size_t i = 0; i < want.size(); i++)
      if (got.px[i] != want[i]) {
         const long x = long(i) - got.off;
         return ::testing::AssertionFailure()
                << "width " << n << ": pixel " << x << (x < 0 || x >= n ? " (a guard)" : "") << " is "
                << hex(got.px[i]) << ", want " << hex(want[i]);
      }
   return ::testing::AssertionSuccess();
}

// ---- row kernels against the per-channel reference ------------------------

TEST_P(on_path, blend_rows16)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   // Every width up to max_width, then long runs, which start with scalar
   // pixels up to a vector boundary of out.
   std::vector<int> widths;
   for (int n = 0; n <= max_width; n++)
      widths.push_back(n);
   for (int n : {1024, 1024 + 17, 2000})
      widths.push_back(n);
   for (int rep = 0; rep < 20; rep++)
      for (int n : widths) {
         const int weight = biased_int(rng, 0, 31);
         const uint32_t s = weight == 31 ? 32 : uint32_t(weight);
         row_buf<uint16_t> a = make_row<uint16_t>(rng, n, false), b = make_row<uint16_t>(rng, n, false);
         row_buf<uint16_t> out = make_row<uint16_t>(rng, n, false);
         // In place, as trail_blend16 calls it, every other time.
         const bool in_place = rep & 1;
         row_buf<uint16_t> &dst = in_place ? a : out;
         std::vector<uint16_t> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = uint16_t(ref_blend16(a.row()[x], b.row()[x], weight));
         ASSERT_TRUE(blend_row16_simd(a.row(), b.row(), dst.row(), n, s));
         ASSERT_TRUE(same_rows(dst, want, n)) << " weight " << weight << (in_place ? " in place" : "");
      }
}

TEST_P(on_path, tint_rows16)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int rep = 0; rep < 20; rep++)
      for (int n = 0; n <= max_width; n++) {
         const int weight = biased_int(rng, 0, 31);
         const uint32_t s = weight == 31 ? 32 : uint32_t(weight);
         const uint32_t colour = biased16(rng, true);   // only the low 16 bits count
         row_buf<uint16_t> b = make_row<uint16_t>(rng, n, false), out = make_row<uint16_t>(rng, n, false);
         row_buf<uint16_t> &dst = rep & 1 ? b : out;
         std::vector<uint16_t> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = uint16_t(ref_blend16(colour & 0xFFFF, b.row()[x], weight));
         ASSERT_TRUE(tint_row16_simd(colour, b.row(), dst.row(), n, s));
         ASSERT_TRUE(same_rows(dst, want, n)) << " colour " << hex(colour) << " weight " << weight;
      }
}

// A running value and step whose whole weights stay within 0..top over n
// pixels, ramping either way, often starting or ending at an end of the range.
void fade_ramp(rng_t &rng, int n, int top, uint32_t &v, uint32_t &step)
{
   const int64_t limit = (int64_t{top} + 1) << 16;
   const int64_t first = biased_int(rng, 0, int(limit - 1));
   const int64_t last = biased_int(rng, 0, int(limit - 1));
   v = uint32_t(first);
   step = n > 1 ? uint32_t(int32_t((last - first) / (n - 1))) : uint32_t(rng());
}

int whole_weight(uint32_t v, int x, uint32_t step)
{
   return int32_t(v + uint32_t(x) * step) >> 16;
}

// A fade row kernel (pixels T, whole weights 0..top) against ref_blend over
// every width up to max_width, writing to a, to b or to a row of its own.
template <class T, class Kernel, class Ref>
void check_fade_rows(int top, Kernel fade_row, Ref ref_blend)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   const bool wide = sizeof(T) == 4;
   for (int rep = 0; rep < 20; rep++)
      for (int n = 0; n <= max_width; n++) {
         uint32_t v, step;
         fade_ramp(rng, n, top, v, step);
         row_buf<T> a = make_row<T>(rng, n, wide), b = make_row<T>(rng, n, wide);
         row_buf<T> out = make_row<T>(rng, n, wide);
         row_buf<T> &dst = rep % 3 == 0 ? a : rep % 3 == 1 ? b : out;
         std::vector<T> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = T(ref_blend(a.row()[x], b.row()[x], whole_weight(v, x, step)));
         ASSERT_EQ(fade_row(a.row(), b.row(), dst.row(), n, v, step), n > 0);
         ASSERT_TRUE(same_rows(dst, want, n)) << " v " << hex(v) << " step " << hex(step);
      }
}

TEST_P(on_path, fade_rows16)
{
   check_fade_rows<uint16_t>(31, fade_row16_simd, ref_blend16);
}

TEST_P(on_path, fade_rows32)
{
   check_fade_rows<uint32_t>(255, fade_row32_simd, ref_blend32);
}

// A row whose weights leave the blend's range anywhere is left to the scalar
// loop: the row function declines it and writes nothing.
TEST_P(on_path, fade_rows_out_of_range_are_declined)
{
   struct ramp_case {
      int top;
      uint32_t v, step;
      int n;
   };
   const ramp_case cases[] = {
      {31, 32u << 16, 0, 40},              // starts at weight 32
      {31, (31u << 16) + 0xFFFF, 1, 40},   // passes 31 at the second pixel
      {31, 0, uint32_t(-1), 40},           // goes below 0
      {31, 0x7FFFFFFF, 0x10000, 40},       // wraps to negative
      {255, 256u << 16, 0, 40},
      {255, 0, 0x10000, 257},            // reaches 256 at the last pixel
      {255, 0xFFFF0000u, 0x10000, 40},   // starts at -1
   };
   for (const ramp_case &c : cases) {
      SCOPED_TRACE("v " + hex(c.v) + " step " + hex(c.step));
      std::vector<uint16_t> a16(size_t(c.n), 0x1234), b16(size_t(c.n), 0xFFFF), out16(size_t(c.n), 0xAAAA);
      std::vector<uint32_t> a32(size_t(c.n), 0x123456), b32(size_t(c.n), 0xFFFFFF),
         out32(size_t(c.n), 0xAAAA);
      if (c.top == 31)
         EXPECT_FALSE(fade_row16_simd(a16.data(), b16.data(), out16.data(), c.n, c.v, c.step));
      else
         EXPECT_FALSE(fade_row32_simd(a32.data(), b32.data(), out32.data(), c.n, c.v, c.step));
      EXPECT_TRUE(std::all_of(out16.begin(), out16.end(), [](uint16_t p) { return p == 0xAAAA; }));
      EXPECT_TRUE(std::all_of(out32.begin(), out32.end(), [](uint32_t p) { return p == 0xAAAA; }));
   }
   // The edges of the range itself are taken.
   std::vector<uint16_t> a(300, 0), b(300, 0xFFFF), out(300);
   EXPECT_TRUE(fade_row16_simd(a.data(), b.data(), out.data(), 32, 0, 0x10000 - 1));   // 0 .. 30.99
   EXPECT_TRUE(fade_row16_simd(a.data(), b.data(), out.data(), 32, (31u << 16) + 0xFFFF, 0));
}

// Blue's rounding follows the sign of the wrapped 32-bit spread product, which
// the 16-bit lanes rebuild from the channel differences: every difference of
// every channel, under every weight, against the reference.
TEST_P(on_path, blue_rounding_for_every_difference_and_weight)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   std::vector<uint16_t> a, b;
   // a channel value such that a + d stays in range, random where there is room
   auto pick = [&rng](int d, int top) {
      return int(std::max(0, -d) + int(rng() % uint64_t(top + 1 - std::abs(d))));
   };
   for (int dr = -31; dr <= 31; dr++)
      for (int dg = -63; dg <= 63; dg++)
         for (int db = -31; db <= 31; db++) {
            const int ar = pick(dr, 31), ag = pick(dg, 63), ab = pick(db, 31);
            a.push_back(uint16_t(make16(ar, ag, ab)));
            b.push_back(uint16_t(make16(ar + dr, ag + dg, ab + db)));
         }
   const int n = int(a.size());
   std::vector<uint16_t> out(a.size());
   for (int weight = 0; weight <= 31; weight++) {
      SCOPED_TRACE("weight " + std::to_string(weight));
      ASSERT_TRUE(blend_row16_simd(a.data(), b.data(), out.data(), n, weight == 31 ? 32 : uint32_t(weight)));
      for (size_t i = 0; i < a.size(); i++) {
         const uint32_t want = ref_blend16(a[i], b[i], weight);
         if (out[i] != want)
            FAIL() << "a " << hex(a[i]) << " b " << hex(b[i]) << ": " << hex(out[i]) << ", want "
                   << hex(want);
      }
   }
}

// ---- the public routines: the SIMD path against the scalar path -----------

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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
// below, at and past the rows that a call takes at once (8 or 16 on SSE2, 16
// or 32 on AVX2, by pixel size).
TEST_P(on_path, smears_match_scalar)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   const int path = GetParam();
   const int heights[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 65};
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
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

INSTANTIATE_TEST_SUITE_P(simd, on_path, ::testing::ValuesIn(path_values), path_param_name);

// ---- choosing the path -------------------------------------------------------

// The first test of the file, so that it is the first to ask for the path:
// the path in force is the one TUBEFX_SIMD asks for, read from the
// environment (ctest runs it unset, and off), and it is the path the row
// functions take.  On aarch64 the best path is NEON.
TEST(simd, path_in_force_follows_the_environment)
{
   const char *setting = std::getenv("TUBEFX_SIMD");
   const bool off = setting != nullptr && strcasecmp(setting, "off") == 0;
#if defined(TUBEFX_HAVE_SIMD) && defined(__aarch64__)
   EXPECT_EQ(simd_best(), simd_neon);
#endif
   if (off)
      EXPECT_EQ(simd_path(), simd_none);
   else if (setting == nullptr || *setting == '\0')
      EXPECT_EQ(simd_path(), simd_default(simd_best()));
   else
      EXPECT_EQ(simd_path(), simd_path_for(setting, simd_best())) << "TUBEFX_SIMD=" << setting;
   // A row of a whole vector and more is done by the kernel, or declined for
   // the scalar loop when no kernel path is in force.
   uint16_t px[40] = {};
   EXPECT_EQ(blend_row16_simd(px, px, px, 40, 16), simd_path() != simd_none);
   std::printf("path in force: %s (TUBEFX_SIMD=%s)\n", simd_name(simd_path()), setting ? setting : "(unset)");
}

TEST(simd, forced_paths_never_exceed_the_cpu)
{
   const int best = simd_best();
   EXPECT_EQ(set_simd_path(simd_none), simd_none);
   EXPECT_EQ(simd_path(), simd_none);
#if defined(__aarch64__)
   // One path besides none: whatever is asked above none gives the best.
   EXPECT_EQ(set_simd_path(simd_neon), best);
   EXPECT_EQ(set_simd_path(simd_sse2), best);
#else
   EXPECT_EQ(set_simd_path(simd_sse2), std::min(best, int(simd_sse2)));
   EXPECT_EQ(set_simd_path(simd_avx2), std::min(best, int(simd_avx2)));
   // The widest path is forced only where the CPU has it; NEON's number
   // gives the best.
   EXPECT_EQ(set_simd_path(simd_avx512), best);
   EXPECT_EQ(set_simd_path(simd_neon), best);
#endif
   EXPECT_EQ(set_simd_path(99), best);
   EXPECT_EQ(simd_path(), best);
   EXPECT_EQ(set_simd_path(-5), simd_none);
   // Declined without a path: the scalar loop does the row.
   uint16_t px[4] = {1, 2, 3, 4};
   EXPECT_FALSE(blend_row16_simd(px, px, px, 4, 16));
   set_simd_path(best);
}

// Each CPU family understands its own paths' names; another family's names
// are not understood and give the default path, the best one except that
// AVX-512 is taken only when asked for.
TEST(simd, environment_setting)
{
   struct env_case {
      const char *setting;
      int best, want;
   };
   const env_case cases[] = {
#if defined(__aarch64__)
      {nullptr, simd_neon, simd_neon}, {"", simd_neon, simd_neon},     {"off", simd_neon, simd_none},
      {"neon", simd_neon, simd_neon},  {"NEON", simd_neon, simd_neon}, {"neon", simd_none, simd_none},
      {"OFF", simd_none, simd_none},   {"sse2", simd_neon, simd_neon}, {"avx2", simd_neon, simd_neon},
      {"avx512", simd_neon, simd_neon},
#else
      {nullptr, simd_avx2, simd_avx2}, {"", simd_avx2, simd_avx2},     {"off", simd_avx2, simd_none},
      {"sse2", simd_avx2, simd_sse2},  {"avx2", simd_sse2, simd_sse2}, {"avx2", simd_avx2, simd_avx2},
      {"sse2", simd_none, simd_none},  {"AVX2", simd_sse2, simd_sse2}, {"neon", simd_avx2, simd_avx2},
      {nullptr, simd_avx512, simd_avx2}, {"", simd_avx512, simd_avx2}, {"avx512", simd_avx512, simd_avx512},
      {"AVX512", simd_avx512, simd_avx512}, {"avx2", simd_avx512, simd_avx2}, {"avx512", simd_avx2, simd_avx2},
      {"avx512", simd_sse2, simd_sse2}, {"avx-512", simd_avx512, simd_avx2}, {"neon", simd_avx512, simd_avx2},
#endif
   };
   for (const env_case &c : cases)
      EXPECT_EQ(simd_path_for(c.setting, c.best), c.want)
         << (c.setting ? c.setting : "(unset)") << " best " << c.best;
}

}   // namespace
