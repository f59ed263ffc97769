// Splats, batches of splats and anti-aliased lines over views of every
// shape, with no clip and with clip rectangles, on every SIMD path, against
// a reference built from the splat recipe of core.h on the per-channel
// blends (a line is the splats of its recipe); nothing outside the clip
// rectangle written.
#include "core_support.h"

#include "simd/simd.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The clip rectangle as the recipe reads it: columns cl .. cr - 1, rows
// ct .. cb - 1; the whole view for no clip.
struct bounds {
   int64_t cl, ct, cr, cb;
};

bounds bounds_of(const tubefx_view &v, const tubefx_rect *clip)
{
   if (!clip)
      return {0, 0, v.w, v.h};
   return {clip->x, clip->y, int64_t{clip->x} + clip->w, int64_t{clip->y} + clip->h};
}

// A coordinate's whole part, beyond the int range the nearest int.
int64_t whole(float v)
{
   const double t = std::trunc(double(v));
   if (t > double(std::numeric_limits<int>::max()))
      return std::numeric_limits<int>::max();
   if (t < double(std::numeric_limits<int>::min()))
      return std::numeric_limits<int>::min();
   return int64_t(t);
}

// A splat from its recipe, on a copy of the view's pixels (rows of v.w).
int ref_splat(const tubefx_view &v, const bounds &b, std::vector<uint32_t> &px, float x, float y, uint32_t colour)
{
   if (std::isnan(x) || std::isnan(y))
      return 1;
   const int64_t ix = whole(x), iy = whole(y);
   if (ix < b.cl || ix >= b.cr - 1 || iy < b.ct || iy >= b.cb - 1)
      return 1;
   const int m = v.depth == 16 ? 31 : 255, s = v.depth == 16 ? 5 : 8;
   const int fx = int(int64_t(std::trunc(double(x) * (m + 1))) & m);
   const int fy = int(int64_t(std::trunc(double(y) * (m + 1))) & m);
   const struct {
      int64_t x, y;
      int weight;
   } block[] = {
      {ix, iy, ((m - fx) * (m - fy)) >> s},
      {ix + 1, iy, ((m - fy) * fx) >> s},
      {ix + 1, iy + 1, (fx * fy) >> s},
      {ix, iy + 1, ((m - fx) * fy) >> s},
   };
   for (const auto &p : block) {
      uint32_t &q = px[size_t(p.y) * size_t(v.w) + size_t(p.x)];
      q = v.depth == 16 ? ref_blend16(q, colour & 0xFFFF, p.weight) : ref_blend32(q, colour, p.weight);
   }
   return 0;
}

// A line from its recipe (short lines: every splat is made).
int ref_line(const tubefx_view &v, const bounds &b, std::vector<uint32_t> &px, float x1, float y1, float x2, float y2,
             uint32_t colour)
{
   const auto passes = [&](float x, float y) {
      return float(b.cl) <= x && x < float(b.cr - 1) && float(b.ct) <= y && y < float(b.cb - 1);
   };
   if (!passes(x1, y1) && !passes(x2, y2))
      return 1;
   const double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
   const int64_t n = std::max(std::llabs(int64_t(std::trunc(dx + 0.5))), std::llabs(int64_t(std::trunc(dy + 0.5))));
   if (n == 0) {
      if (v.depth == 16)
         ref_splat(v, b, px, x1, y1, colour);
      return 0;
   }
   const float sx = float(dx / double(n)), sy = float(dy / double(n));
   float x = x1, y = y1;
   for (int64_t i = 0; i < n; i++) {
      ref_splat(v, b, px, x, y, colour);
      x = x + sx;
      y = y + sy;
   }
   return 0;
}

int splat(const tubefx_view &v, const tubefx_rect *clip, float x, float y, uint32_t colour)
{
   return v.depth == 16 ? tubefx_splat16(&v, clip, x, y, uint16_t(colour)) : tubefx_splat32(&v, clip, x, y, colour);
}

int splats(const tubefx_view &v, const tubefx_rect *clip, const float *xy, int n, uint32_t colour)
{
   return v.depth == 16 ? tubefx_splats16(&v, clip, xy, n, uint16_t(colour))
                        : tubefx_splats32(&v, clip, xy, n, colour);
}

int line(const tubefx_view &v, const tubefx_rect *clip, float x1, float y1, float x2, float y2, uint32_t colour)
{
   return v.depth == 16 ? tubefx_aa_line16(&v, clip, x1, y1, x2, y2, uint16_t(colour))
                        : tubefx_aa_line32(&v, clip, x1, y1, x2, y2, colour);
}

std::string at(float x, float y)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "(%.9g, %.9g)", double(x), double(y));
   return buf;
}

std::string show(const tubefx_rect *clip)
{
   if (!clip)
      return "no clip";
   return "clip (" + std::to_string(clip->x) + ", " + std::to_string(clip->y) + ") " + std::to_string(clip->w) + "x" +
          std::to_string(clip->h);
}

// A clip rectangle within a w x h view: none, the whole view, a part of it,
// or one of no width or height (or less), which refuses every splat.
std::optional<tubefx_rect> random_clip(rng_t &rng, int w, int h)
{
   const int x = int(rng() % uint64_t(w + 1)), y = int(rng() % uint64_t(h + 1));
   switch (rng() % 6) {
   case 0:
   case 1: return std::nullopt;
   case 2: return tubefx_rect{0, 0, w, h};
   case 3: return tubefx_rect{x, y, int(rng() % 3) - 2, int(rng() % uint64_t(h - y + 1))};
   case 4: return tubefx_rect{x, y, int(rng() % uint64_t(w - x + 1)), -int(rng() % 3)};
   default: return tubefx_rect{x, y, int(rng() % uint64_t(w - x + 1)), int(rng() % uint64_t(h - y + 1))};
   }
}

// Around the view and a little beyond it; exact sub-pixel steps or any float.
float random_position(rng_t &rng, int size, int depth)
{
   const int steps = depth == 16 ? 32 : 256;
   switch (rng() % 8) {
   case 0: {
      const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3e9f, -3e9f, -0.0f, -0.5f, -1.0f};
      return odd[rng() % std::size(odd)];
   }
   case 1: return float(int(rng() % uint64_t(size + 5)) - 2);
   case 2:
   case 3: return float(double(int64_t(rng() % uint64_t((size + 4) * steps)) - 2 * steps) / steps);
   default: return float(double(int64_t(rng() % (uint64_t(size + 4) << 20)) - (int64_t(2) << 20)) / double(1 << 20));
   }
}

uint32_t random_colour(rng_t &rng, int depth)
{
   return depth == 16 ? biased16(rng) : biased32(rng);
}

// A view of random size below max_w x max_h with a random clip rectangle, on
// each path, of each depth and shape, `rounds` times: draw(v, clip, b, want)
// draws on it and keeps want, the view's pixels as the recipe makes them
// (bounds b of the clip); then nothing outside the view has changed.
struct clipped_view {
   int depth, w, h;
   const tubefx_rect *clip;
   canvas &v;
   const bounds &b;
   std::vector<uint32_t> &want;
};

template <class Draw>
void on_clipped_views(rng_t &rng, int rounds, int max_w, int max_h, Draw draw)
{
   for (int path : each_path())
      for (int depth : {16, 32})
         for (int shape = 0; shape < shape_count; shape++)
            for (int i = 0; i < rounds; i++) {
               const int w = int(rng() % uint64_t(max_w)), h = int(rng() % uint64_t(max_h));
               const std::optional<tubefx_rect> clip = random_clip(rng, w, h);
               const tubefx_rect *c = clip ? &*clip : nullptr;
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " + shape_name(shape) +
                            " " + std::to_string(w) + "x" + std::to_string(h) + ", " + show(c));
               canvas v = make_canvas(depth, w, h, shape, rng);
               const bounds b = bounds_of(v.view, c);
               std::vector<uint32_t> want = view_pixels(v.view);
               draw(clipped_view{depth, w, h, c, v, b, want});
               if (::testing::Test::HasFatalFailure())
                  return;
               ASSERT_TRUE(untouched_outside(v));
            }
}

// Splat after splat on one view, each against the recipe: its return value,
// every pixel of the view, nothing outside it.
TEST(core_splat, each_splat_is_the_recipe)
{
   SEEDED_RNG(rng);
   on_clipped_views(rng, 12, 12, 9, [&](const clipped_view &cv) {
      for (int k = 0; k < 30; k++) {
         const float x = random_position(rng, cv.w, cv.depth), y = random_position(rng, cv.h, cv.depth);
         const uint32_t colour = random_colour(rng, cv.depth);
         const int want_result = ref_splat(cv.v.view, cv.b, cv.want, x, y, colour);
         ASSERT_EQ(splat(cv.v.view, cv.clip, x, y, colour), want_result) << at(x, y);
         ASSERT_TRUE(same_pixels(view_pixels(cv.v.view), cv.want, cv.w)) << "after the splat at " << at(x, y);
      }
   });
}

// A clip rectangle of no width or height, or less, refuses every splat.
TEST(core_splat, empty_clip_refuses_every_splat)
{
   rng_t rng(11);
   for (int depth : {16, 32}) {
      canvas v = make_canvas(depth, 8, 8, shape_padded, rng);
      const std::vector<uint32_t> before = view_pixels(v.view);
      const tubefx_rect clips[] = {{2, 2, 0, 4}, {2, 2, 4, 0}, {2, 2, -3, 4}, {2, 2, 4, -1}, {0, 0, 0, 0},
                                   {2, 2, 1, 4}, {2, 2, 4, 1}};
      for (const tubefx_rect &c : clips)
         for (float x = 0.0f; x < 8.0f; x += 0.375f)
            for (float y = 0.0f; y < 8.0f; y += 0.625f)
               ASSERT_EQ(splat(v.view, &c, x, y, 0xFFFFFFFF), 1) << show(&c) << " " << at(x, y);
      const float xy[4] = {3.5f, 3.5f, 4.0f, 4.0f};
      EXPECT_EQ(splats(v.view, &clips[0], xy, 2, 0xFFFFFFFF), 2);
      EXPECT_EQ(line(v.view, &clips[1], 3.0f, 3.0f, 5.0f, 5.0f, 0xFFFFFFFF), 1);
      EXPECT_TRUE(same_pixels(view_pixels(v.view), before, 8)) << depth << "-bit";
      EXPECT_TRUE(untouched_outside(v));
   }
}

// Clip rectangles of w or h INT_MIN (and others of 0 or less near the int
// limits), whose right or bottom edge x + w or y + h is INT_MIN itself,
// refuse every splat and line, on every path: the view, 10x10 at the start
// of a buffer of 1,200 padded rows, is the only part of it a splat could
// reach, and no byte of the buffer changes.
TEST(core_splat, clip_of_int_min_refuses_every_splat_and_line)
{
   const int imin = std::numeric_limits<int>::min();
   // clang-format off
   const tubefx_rect clips[] = {
      {0, 0, imin, imin}, {0, 0, 5, imin}, {0, 0, imin, 5}, {0, 0, 10, imin}, {0, 0, imin, 10},
      {3, 0, 4, imin}, {0, 2, imin, 3}, {0, 0, 0, imin}, {0, 0, imin, 0}, {1, 1, imin, imin},
      {0, 0, imin + 1, imin + 1}, {0, 0, 5, imin + 1}, {9, 9, imin, -1}, {0, 0, -1, imin},
   };
   // clang-format on
   const int w = 10, h = 10, rows = 1200, pad = 14;
   // Positions a splat passing a broken edge test would draw at: inside the
   // view, far below it, far right of it (row 1 of the buffer beyond the
   // view's columns), and both.
   const float points[][2] = {{3.0f, 50.0f}, {1.0f, 1000.0f}, {1000.0f, 1.0f}, {2.5f, 2.5f},
                              {0.25f, 8.5f}, {8.5f, 0.25f}, {100.0f, 100.0f}, {4.0f, 1100.5f}};
   std::vector<float> xy;
   for (int k = 0; k < 3; k++)   // more than a chunk of the batch
      for (const auto &p : points)
         for (int i = 0; i < 2; i++) {
            xy.push_back(p[0] + float(i));
            xy.push_back(p[1] + float(k));
         }
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32}) {
         const ptrdiff_t pitch = ptrdiff_t(w + pad) * (depth / 8);
         guarded_buffer buf = make_buffer(depth, size_t(pitch) * rows, rng);
         const tubefx_view v = buf.view(0, pitch, w, h);
         for (const tubefx_rect &c : clips) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, " + show(&c));
            const uint32_t colour = random_colour(rng, depth);
            for (const auto &p : points)
               EXPECT_EQ(splat(v, &c, p[0], p[1], colour), 1) << at(p[0], p[1]);
            EXPECT_EQ(splats(v, &c, xy.data(), int(xy.size() / 2), colour), int(xy.size() / 2));
            EXPECT_EQ(line(v, &c, 1.0f, 1.0f, 1.0f, 200.0f, colour), 1) << "down";
            EXPECT_EQ(line(v, &c, 1.0f, 1.0f, 200.0f, 1.0f, colour), 1) << "across";
            EXPECT_EQ(line(v, &c, 0.5f, 0.5f, 300.0f, 900.0f, colour), 1) << "both";
            EXPECT_EQ(line(v, &c, 2.0f, 2.0f, 2.25f, 2.25f, colour), 1) << "no length";
            ASSERT_TRUE(untouched_outside(buf, {}));
         }
      }
   }
}

// A batch is the splats one after the other: the count refused and the
// pixels; every count from 0 (and below) to two vectors and a tail, every
// path; the positions are only read.
TEST(core_splat, splats_are_single_splats_in_order)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int n = -2; n <= max_row_width; n++) {
            const int w = 1 + int(rng() % 16), h = 1 + int(rng() % 12), shape = (n + 2) % shape_count;
            const std::optional<tubefx_rect> clip = random_clip(rng, w, h);
            const tubefx_rect *c = clip ? &*clip : nullptr;
            const uint32_t colour = random_colour(rng, depth);
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " +
                         shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", " + show(c) + ", n " + std::to_string(n));
            canvas v = make_canvas(depth, w, h, shape, rng);
            const bounds b = bounds_of(v.view, c);
            std::vector<float> xy(2 * size_t(n > 0 ? n : 0) + 2);
            for (size_t i = 0; i + 2 < xy.size(); i += 2) {
               // Often on top of the one before, so that the order shows.
               xy[i] = i > 0 && rng() % 3 == 0 ? xy[i - 2] : random_position(rng, w, depth);
               xy[i + 1] = i > 0 && rng() % 3 == 0 ? xy[i - 1] : random_position(rng, h, depth);
            }
            const std::vector<float> xy_before = xy;
            std::vector<uint32_t> want = view_pixels(v.view);
            int want_refused = 0;
            for (int i = 0; i < n; i++)
               want_refused += ref_splat(v.view, b, want, xy[2 * size_t(i)], xy[2 * size_t(i) + 1], colour);
            ASSERT_EQ(splats(v.view, c, xy.data(), n, colour), want_refused);
            ASSERT_TRUE(same_pixels(view_pixels(v.view), want, w));
            ASSERT_TRUE(untouched_outside(v));
            ASSERT_EQ(std::memcmp(xy.data(), xy_before.data(), xy.size() * sizeof(float)), 0) << "xy written";
         }
   }
}

// A line is the splats of its recipe: the return value and the pixels, with
// no clip and with clip rectangles, lines across and beyond them, zero
// lengths (16-bit splats once, 32-bit draws nothing).
TEST(core_splat, line_is_the_splats_of_its_recipe)
{
   SEEDED_RNG(rng);
   on_clipped_views(rng, 16, 30, 20, [&](const clipped_view &cv) {
      for (int k = 0; k < 12; k++) {
         auto coordinate = [&](int size) {
            // Finite and near the view: the reference makes every splat.
            float p;
            do
               p = random_position(rng, size, cv.depth);
            while (!std::isfinite(p) || std::fabs(p) > 1e6f);
            return p;
         };
         const float x1 = coordinate(cv.w), y1 = coordinate(cv.h);
         float x2 = coordinate(cv.w), y2 = coordinate(cv.h);
         if (k % 4 == 0) {   // short: zero length, or a pixel or less
            x2 = x1 + float(int(rng() % 5) - 2) * 0.375f;
            y2 = y1 + float(int(rng() % 5) - 2) * 0.375f;
         }
         const uint32_t colour = random_colour(rng, cv.depth);
         const int want_result = ref_line(cv.v.view, cv.b, cv.want, x1, y1, x2, y2, colour);
         ASSERT_EQ(line(cv.v.view, cv.clip, x1, y1, x2, y2, colour), want_result) << at(x1, y1) << " -> " << at(x2, y2);
         ASSERT_TRUE(same_pixels(view_pixels(cv.v.view), cv.want, cv.w))
            << "after " << at(x1, y1) << " -> " << at(x2, y2);
      }
   });
}

// Lines of many splats, on every path and view shape, against the recipe:
// long ones (several of the kernels' chunks of 64 splats and a tail), steep
// and shallow ones in every direction, steps a little below and above a
// pixel (splats that land twice on a column or row, or skip one), and lines
// that cross, leave or enter a clip rectangle or run along its edge.
struct long_line_kind {
   const char *shows;
   // The line (x1, y1) -> (x2, y2) on a w x h view with clip rectangle c
   // (the whole view when there is none).
   void (*make)(rng_t &rng, int w, int h, const bounds &c, float *e);
};

float uniform(rng_t &rng, double lo, double hi)
{
   return float(lo + (hi - lo) * double(rng() % 1000003) / 1000003.0);
}

const long_line_kind long_line_kinds[] = {
   {"long, any direction, from inside to far outside",
    [](rng_t &rng, int w, int h, const bounds &, float *e) {
       const float a = uniform(rng, 0, 6.2831853), len = uniform(rng, 64, 400);
       e[0] = uniform(rng, 0, w - 1);
       e[1] = uniform(rng, 0, h - 1);
       e[2] = e[0] + len * std::cos(a);
       e[3] = e[1] + len * std::sin(a);
    }},
   {"steep: the rows change at every step, the columns seldom",
    [](rng_t &rng, int w, int h, const bounds &, float *e) {
       e[0] = uniform(rng, 0, w - 1);
       e[1] = uniform(rng, 0, h - 1);
       e[2] = e[0] + uniform(rng, -0.3, 0.3) * float(h);
       e[3] = rng() % 2 ? uniform(rng, -2, 1) : uniform(rng, h - 2, h + 1);
    }},
   {"steps a little below and above a pixel, along either axis",
    [](rng_t &rng, int w, int h, const bounds &, float *e) {
       const float d[] = {-0.49f, -0.26f, -0.02f, 0.0f, 0.02f, 0.26f, 0.49f};
       const float along = float(30 + rng() % 150) + d[rng() % 7], across = uniform(rng, -0.7, 0.7) * along;
       const bool flip = rng() % 2, back = rng() % 2;
       e[0] = uniform(rng, 0, w - 1);
       e[1] = uniform(rng, 0, h - 1);
       e[2] = e[0] + (flip ? across : back ? -along : along);
       e[3] = e[1] + (flip ? (back ? -along : along) : across);
    }},
   {"exact diagonals and axis lines on the sub-pixel grid",
    [](rng_t &rng, int w, int h, const bounds &, float *e) {
       const int n = 20 + int(rng() % 200), sx = int(rng() % 3) - 1, sy = int(rng() % 3) - 1;
       e[0] = float(int(rng() % uint64_t(w)) * 32 + int(rng() % 32)) / 32.0f;
       e[1] = float(int(rng() % uint64_t(h)) * 32 + int(rng() % 32)) / 32.0f;
       e[2] = e[0] + float(n * sx);
       e[3] = e[1] + float(n * (sx == 0 && sy == 0 ? 1 : sy));
    }},
   {"through the clip rectangle, from one side to beyond the other",
    [](rng_t &rng, int w, int h, const bounds &c, float *e) {
       const double x0 = double(c.cl) - 0.5, x1 = double(c.cr) - 1.5;
       e[0] = uniform(rng, x0, x1 + 1);
       e[1] = uniform(rng, double(c.ct), double(c.cb) - 1.01);
       e[2] = rng() % 2 ? uniform(rng, -40, 0) : uniform(rng, w, w + 40);
       e[3] = uniform(rng, -40, h + 40);
       if (rng() % 2) {   // the inside end second
          std::swap(e[0], e[2]);
          std::swap(e[1], e[3]);
       }
    }},
   {"along an edge of the clip rectangle, just inside or just outside it, from inside it",
    [](rng_t &rng, int w, int, const bounds &c, float *e) {
       const float edges[] = {float(c.ct), std::nextafter(float(c.ct), -1.0f),
                              std::nextafter(float(c.cb - 1), -1.0f), float(c.cb - 1)};
       e[1] = e[3] = edges[rng() % 4];
       e[0] = uniform(rng, double(c.cl), double(c.cr) - 1.01);
       e[2] = rng() % 2 ? uniform(rng, -40, 0) : uniform(rng, w - 1, w + 40);
       if (rng() % 2)
          std::swap(e[0], e[2]);
    }},
};

TEST(core_splat, long_steep_and_clipped_lines_are_the_splats_of_their_recipe)
{
   SEEDED_RNG(rng);
   for (int path : each_path())
      for (int depth : {16, 32})
         for (int shape = 0; shape < shape_count; shape++)
            for (const long_line_kind &kind : long_line_kinds) {
               const int w = 60 + int(rng() % 90), h = 40 + int(rng() % 60);
               // No clip, or a rectangle well inside the view.
               const int cx = int(rng() % 20), cy = int(rng() % 15);
               const tubefx_rect inner{cx, cy, w - cx - int(rng() % 20), h - cy - int(rng() % 15)};
               const tubefx_rect *c = rng() % 3 ? &inner : nullptr;
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " +
                            shape_name(shape) + " " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                            show(c) + ", " + kind.shows);
               canvas v = make_canvas(depth, w, h, shape, rng);
               const bounds b = bounds_of(v.view, c);
               std::vector<uint32_t> want = view_pixels(v.view);
               for (int k = 0; k < 8; k++) {
                  float e[4];
                  kind.make(rng, w, h, b, e);
                  const uint32_t colour = random_colour(rng, depth);
                  const int want_result = ref_line(v.view, b, want, e[0], e[1], e[2], e[3], colour);
                  ASSERT_EQ(line(v.view, c, e[0], e[1], e[2], e[3], colour), want_result)
                     << at(e[0], e[1]) << " -> " << at(e[2], e[3]);
                  ASSERT_TRUE(same_pixels(view_pixels(v.view), want, w))
                     << "after " << at(e[0], e[1]) << " -> " << at(e[2], e[3]);
               }
               ASSERT_TRUE(untouched_outside(v));
            }
}

// Worked lines: the counts of core.h's recipe and its return values.
TEST(core_splat, worked_lines)
{
   rng_t rng(5);
   for (int depth : {16, 32}) {
      canvas v = make_canvas(depth, 12, 12, shape_bottom_up, rng);
      const bounds b = bounds_of(v.view, nullptr);
      std::vector<uint32_t> want = view_pixels(v.view);
      struct {
         float x1, y1, x2, y2;
         int result;
      } cases[] = {
         {5.0f, 5.0f, 1.0f, 8.6f, 0},      // 4 splats
         {5.0f, 5.0f, 5.2f, 4.0f, 0},      // n = 0: 16-bit splats once, 32-bit nothing
         {20.0f, 3.0f, 3.0f, 3.0f, 0},     // the end point passes
         {20.0f, 3.0f, 3.0f, -9.0f, 1},    // neither passes, though it crosses
         {10.99f, 1.0f, 11.0f, 1.0f, 0},   // 10.99 < 12 - 1
         {11.0f, 1.0f, 11.0f, 30.0f, 1},
      };
      for (const auto &l : cases) {
         EXPECT_EQ(ref_line(v.view, b, want, l.x1, l.y1, l.x2, l.y2, 0x00FFFFFF), l.result);
         EXPECT_EQ(line(v.view, nullptr, l.x1, l.y1, l.x2, l.y2, 0x00FFFFFF), l.result)
            << depth << "-bit " << at(l.x1, l.y1) << " -> " << at(l.x2, l.y2);
      }
      EXPECT_TRUE(same_pixels(view_pixels(v.view), want, 12)) << depth << "-bit";
      EXPECT_TRUE(untouched_outside(v));
   }
}

// Rows further apart than 32-bit byte offsets reach: splats, batches and
// lines still draw on the rows the view names, on every path.  Only the
// rows' pages are touched.
TEST(core_splat, rows_beyond_32_bit_offsets)
{
   if (narrow_address_space)
      GTEST_SKIP() << narrow_address_space;
   const address_span span(size_t(3) << 30);
   if (!span.base)
      GTEST_SKIP() << "cannot map 3 GiB of address space";
   SEEDED_RNG(rng);
   unsigned char *base = span.base;
   for (int depth : {16, 32})
      for (ptrdiff_t pitch : {ptrdiff_t(1) << 30, -(ptrdiff_t(1) << 30) - 64, (ptrdiff_t(5) << 28) + 4}) {
         const int w = 21, h = 3;
         const ptrdiff_t top = pitch < 0 ? -pitch * (h - 1) : 0;
         const tubefx_view v = {base + top, pitch, w, h, depth};
         fill_view(v, rng);
         const bounds b = bounds_of(v, nullptr);
         for (int path : each_path()) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, pitch " +
                         std::to_string(pitch));
            std::vector<uint32_t> want = view_pixels(v);
            std::vector<float> xy;
            for (int i = 0; i < 2 * max_row_width; i++) {
               xy.push_back(random_position(rng, w, depth));
               xy.push_back(random_position(rng, h, depth));
            }
            const uint32_t colour = random_colour(rng, depth);
            int refused = 0;
            for (size_t i = 0; i < xy.size(); i += 2)
               refused += ref_splat(v, b, want, xy[i], xy[i + 1], colour);
            ASSERT_EQ(splats(v, nullptr, xy.data(), int(xy.size() / 2), colour), refused);
            ASSERT_TRUE(same_pixels(view_pixels(v), want, w)) << "splats";
            ASSERT_EQ(splat(v, nullptr, 3.25f, 1.5f, colour), ref_splat(v, b, want, 3.25f, 1.5f, colour));
            ASSERT_EQ(line(v, nullptr, 0.5f, 0.25f, 19.0f, 1.75f, ~colour),
                      ref_line(v, b, want, 0.5f, 0.25f, 19.0f, 1.75f, ~colour));
            ASSERT_TRUE(same_pixels(view_pixels(v), want, w)) << "a splat and a line";
         }
      }
}

}   // namespace
