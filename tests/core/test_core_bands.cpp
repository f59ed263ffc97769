// Bands of rows: the routines whose rows are independent (the mixes, the
// tints, the smears), run over views of horizontal bands of their views,
// each band from a thread of its own, give the pixels of one call on the
// whole; the corner fade's band form, tubefx_corner_fade_rows16/32, gives
// rows y0 .. y1 - 1 of the whole call and writes nothing else.  Band counts
// 1, 2, 3, 7 and 8 over odd heights, with bands of 0 and 1 rows among them,
// on every SIMD path.
#include "core_support.h"

#include <algorithm>
#include <barrier>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

namespace {

enum routine {
   r_mix,                     // dst, a, b apart
   r_mix_in_place,            // dst = a
   r_tint,                    // dst, src apart
   r_tint_in_place,           // dst = src
   r_smear,                   // in place, as always
   r_corner_fade,             // dst, src1, src2 apart
   r_corner_fade_in_place,    // dst = src1
   routine_count
};

const char *routine_name(int r, int depth)
{
   static const char *const names[routine_count] = {
      "mix", "mix (dst = a)", "tint", "tint (dst = src)", "smear_rows", "corner_fade", "corner_fade (dst = src1)",
   };
   static std::string name;
   name = std::string(names[r]) + (depth == 16 ? " 16" : " 32");
   return name.c_str();
}

struct inputs {
   int weight, level, corners[4];
   uint32_t colour;
};

// Corners for the fade: within 0..256, and far outside, where the running
// edge values wrap modulo 2^32 over the rows (the pixels are unspecified
// there, but a band's are still the whole call's).
const int far_corners[][4] = {
   {-300000, 280000, -1, 300000},
   {2000000000, -2000000000, 5, -2000000000},
};

inputs random_inputs(rng_t &rng, int depth, int case_number)
{
   inputs in;
   in.weight = biased_int(rng, 0, depth == 16 ? 31 : 255);
   in.level = biased_int(rng, 0, 255);
   in.colour = depth == 16 ? biased16(rng) : biased32(rng);
   const int far = case_number % 4 == 3 ? 1 + case_number / 4 % 2 : 0;
   for (int i = 0; i < 4; i++)
      in.corners[i] = far ? far_corners[far - 1][i] : biased_int(rng, 0, 256);
   return in;
}

// A routine's views: dst, and its sources (dst itself where in place).
struct views {
   tubefx_view dst, a, b;
};

tubefx_view rows_of(const tubefx_view &v, int y0, int y1)
{
   const tubefx_rect r = {0, y0, v.w, y1 - y0};
   return tubefx_sub_view(&v, &r);
}

// One call on the whole views.
void run_whole(int depth, int r, const views &v, const inputs &in)
{
   const int *c = in.corners;
   const bool d16 = depth == 16;
   switch (r) {
   case r_mix:
   case r_mix_in_place:
      (d16 ? tubefx_mix16 : tubefx_mix32)(&v.dst, &v.a, &v.b, in.weight);
      break;
   case r_tint:
   case r_tint_in_place:
      if (d16)
         tubefx_tint16(&v.a, &v.dst, uint16_t(in.colour), in.level);
      else
         tubefx_tint32(&v.a, &v.dst, in.colour, in.level);
      break;
   case r_smear:
      (d16 ? tubefx_smear_rows16 : tubefx_smear_rows32)(&v.dst, in.level);
      break;
   default:
      (d16 ? tubefx_corner_fade16 : tubefx_corner_fade32)(&v.dst, &v.a, &v.b, c[0], c[1], c[2], c[3]);
      break;
   }
}

// Rows y0 .. y1 - 1: the routine on views of that band, or the fade's band
// form on the whole views.
void run_band(int depth, int r, const views &v, const inputs &in, int y0, int y1)
{
   const int *c = in.corners;
   const bool d16 = depth == 16;
   if (r == r_corner_fade || r == r_corner_fade_in_place) {
      (d16 ? tubefx_corner_fade_rows16 : tubefx_corner_fade_rows32)(&v.dst, &v.a, &v.b, c[0], c[1], c[2], c[3],
                                                                     y0, y1);
      return;
   }
   const views band = {rows_of(v.dst, y0, y1), rows_of(v.a, y0, y1), rows_of(v.b, y0, y1)};
   run_whole(depth, r, band, in);
}

// Band boundaries 0 = b[0] <= b[1] <= ... <= b[n] = h.  Even: b[i] = i * h / n
// (bands of 0 rows where h < n).  Uneven: a band of 0 rows and one of 1 row
// (from three bands on), the rest cut at random, in a random order.
std::vector<int> split_rows(int h, int n, bool even, rng_t &rng)
{
   std::vector<int> b(size_t(n) + 1);
   if (even) {
      for (int i = 0; i <= n; i++)
         b[size_t(i)] = int(int64_t{i} * h / n);
      return b;
   }
   std::vector<int> rows;
   int rest = h;
   if (n >= 3) {
      rows = {0, 1};
      rest -= 1;
   }
   std::vector<int> cuts = {0, rest};
   for (int i = int(rows.size()) + 1; i < n; i++)
      cuts.push_back(int(rng() % uint64_t(rest + 1)));
   std::sort(cuts.begin(), cuts.end());
   for (size_t i = 1; i < cuts.size(); i++)
      rows.push_back(cuts[i] - cuts[i - 1]);
   std::shuffle(rows.begin(), rows.end(), rng);
   for (int i = 0; i < n; i++)
      b[size_t(i) + 1] = b[size_t(i)] + rows[size_t(i)];
   return b;
}

std::string bands_text(const std::vector<int> &b)
{
   std::string s = "band rows";
   for (size_t i = 1; i < b.size(); i++) {
      s += ' ';
      s += std::to_string(b[i] - b[i - 1]);
   }
   return s;
}

constexpr int band_counts[] = {1, 2, 3, 7, 8};
constexpr int max_bands = *std::max_element(std::begin(band_counts), std::end(band_counts));
const int heights[] = {1, 2, 5, 37, 61};
const int dst_shapes[] = {shape_tight, shape_padded, shape_bottom_up, shape_sub_near, shape_sub_far};

// A thread of its own for each band, the same ones for every case: started
// once, handed each case's bands between two meetings at a barrier, ended
// however the test leaves.  A fresh thread per band would be some 3,000 per
// test, and under qemu-user (the aarch64 run) each start costs milliseconds
// and qemu 7.2 keeps about 300 KB of every thread that has ended: 0.9 GB for
// this program.
struct band_crew {
   std::barrier<> meeting{max_bands + 1};
   std::function<void(int)> band;   // band i of the case at hand; empty: stop
   std::vector<std::thread> threads;

   band_crew()
   {
      if (no_threads)
         return;
      for (int i = 0; i < max_bands; i++)
         threads.emplace_back([this, i] {
            for (;;) {
               meeting.arrive_and_wait();   // the case is set
               if (!band)
                  return;
               band(i);
               meeting.arrive_and_wait();   // every band of it is done
            }
         });
   }
   ~band_crew()
   {
      if (no_threads)
         return;
      band = nullptr;
      meeting.arrive_and_wait();
      for (std::thread &t : threads)
         t.join();
   }
   band_crew(const band_crew &) = delete;
   band_crew &operator=(const band_crew &) = delete;
};

// run(i) for every i < n at once, each on thread i of the crew (one after
// another where there are no threads, no_threads).
void run_bands(band_crew &crew, int n, const std::function<void(int)> &run)
{
   if (no_threads) {
      for (int i = 0; i < n; i++)
         run(i);
      return;
   }
   crew.band = [&](int i) {
      if (i < n)
         run(i);
   };
   crew.meeting.arrive_and_wait();
   crew.meeting.arrive_and_wait();
}

// Each routine over every band count, height and split: the bands, each
// from a thread of its own, against one call on a copy of the same pixels.
void check_bands_are_the_whole(int depth)
{
   SEEDED_RNG(rng);
   if (no_threads)
      std::printf("%s: the bands run one after another\n", no_threads);
   int case_number = 0;
   band_crew crew;
   for (int path : each_path()) {
      for (int r = 0; r < routine_count; r++)
         for (int h : heights)
            for (int n : band_counts)
               for (bool even : {true, false}) {
                  case_number++;
                  // The widest rows reach every head, body and tail; tight
                  // rows, back to back, let the mixes take them as one.
                  const int w = case_number % 3 == 0 ? 203 : max_row_width;
                  const int shape = dst_shapes[case_number % 5];
                  const inputs in = random_inputs(rng, depth, case_number);
                  const std::vector<int> b = split_rows(h, n, even, rng);
                  SCOPED_TRACE(std::string(simd_name(path)) + ", " + routine_name(r, depth) + ", " +
                               std::to_string(w) + "x" + std::to_string(h) + " " + shape_name(shape) + ", " +
                               bands_text(b) + ", weight " + std::to_string(in.weight) + ", level " +
                               std::to_string(in.level) + ", corners " + std::to_string(in.corners[0]) + " " +
                               std::to_string(in.corners[1]) + " " + std::to_string(in.corners[2]) + " " +
                               std::to_string(in.corners[3]));
                  canvas dst = make_canvas(depth, w, h, shape, rng);
                  // a as large as dst (corner_fade16 takes its size from
                  // src1), b larger (sources at least as large as dst).
                  canvas a = make_canvas(depth, w, h, shape_offset, rng);
                  canvas bsrc = make_canvas(depth, w + 1, h + 2, shape_bottom_up, rng);
                  const bool in_place = r == r_mix_in_place || r == r_tint_in_place || r == r_smear ||
                                        r == r_corner_fade_in_place;
                  guarded_buffer whole = dst.buf;
                  const tubefx_view whole_dst = same_place(dst.view, dst.buf, whole);
                  const views want = {whole_dst, in_place ? whole_dst : a.view, bsrc.view};
                  const views got = {dst.view, in_place ? dst.view : a.view, bsrc.view};
                  run_whole(depth, r, want, in);
                  run_bands(crew, n, [&](int i) { run_band(depth, r, got, in, b[size_t(i)], b[size_t(i) + 1]); });
                  ASSERT_TRUE(same_pixels(view_pixels(dst.view), view_pixels(whole_dst), w));
                  ASSERT_TRUE(untouched_outside(dst));
                  ASSERT_TRUE(untouched_outside(a.buf, {}));
                  ASSERT_TRUE(untouched_outside(bsrc.buf, {}));
               }
   }
}

TEST(core_bands, bands16_from_threads_are_one_whole_call)
{
   check_bands_are_the_whole(16);
}

TEST(core_bands, bands32_from_threads_are_one_whole_call)
{
   check_bands_are_the_whole(32);
}

// The fade's band form alone: rows y0 .. y1 - 1 are the whole call's, every
// other byte of dst's memory (rows outside the band, padding, guards) as it
// was.  Among the bands: none (y0 = y1, at 0, inside and at H), the whole,
// the first and the last row.
TEST(core_bands, corner_fade_rows_write_those_rows_of_the_whole_and_nothing_else)
{
   SEEDED_RNG(rng);
   const int w = max_row_width, h = 41;
   const int bands[][2] = {{0, 0}, {17, 17}, {h, h}, {0, h}, {0, 1}, {h - 1, h}, {1, h - 1}, {20, 23}, {5, 6}};
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (const auto &band : bands)
            for (int far = 0; far < 2; far++) {
               const int y0 = band[0], y1 = band[1];
               int c[4];
               for (int i = 0; i < 4; i++)
                  c[i] = far ? far_corners[0][i] : biased_int(rng, 0, 256);
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, rows " +
                            std::to_string(y0) + " to " + std::to_string(y1) + ", corners " + std::to_string(c[0]) +
                            " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " + std::to_string(c[3]));
               canvas dst = make_canvas(depth, w, h, shape_padded, rng);
               canvas s1 = make_canvas(depth, w, h, shape_bottom_up, rng);
               canvas s2 = make_canvas(depth, w + 3, h + 1, shape_offset, rng);
               guarded_buffer whole = dst.buf;
               const tubefx_view whole_dst = same_place(dst.view, dst.buf, whole);
               if (depth == 16) {
                  tubefx_corner_fade16(&whole_dst, &s1.view, &s2.view, c[0], c[1], c[2], c[3]);
                  tubefx_corner_fade_rows16(&dst.view, &s1.view, &s2.view, c[0], c[1], c[2], c[3], y0, y1);
               } else {
                  tubefx_corner_fade32(&whole_dst, &s1.view, &s2.view, c[0], c[1], c[2], c[3]);
                  tubefx_corner_fade_rows32(&dst.view, &s1.view, &s2.view, c[0], c[1], c[2], c[3], y0, y1);
               }
               // Expected: the memory as filled, with the band's rows of the whole.
               guarded_buffer expected = dst.buf;
               expected.words = dst.buf.saved;
               const tubefx_view expected_dst = same_place(dst.view, dst.buf, expected);
               for (int y = y0; y < y1; y++)
                  for (int x = 0; x < w; x++)
                     set_view_px(expected_dst, x, y, view_px(whole_dst, x, y));
               ASSERT_TRUE(same_pixels(view_pixels(dst.view), view_pixels(expected_dst), w));
               ASSERT_TRUE(dst.buf.words == expected.words) << "bytes outside the view changed";
               ASSERT_TRUE(untouched_outside(s1.buf, {}));
               ASSERT_TRUE(untouched_outside(s2.buf, {}));
            }
   }
}

// Where the whole is tall enough for the running edge values to wrap many
// times over (corners far outside 0..256 at 4K's height), a band deep down
// starts from the value y0 additions reach, modulo 2^32: 8 bands of a
// 5x2161 area, against the whole, the last band one row.
TEST(core_bands, corner_fade_rows_start_where_the_whole_call_reaches_after_wrapping)
{
   SEEDED_RNG(rng);
   const int w = 5, h = 2161;
   const int corners[][4] = {{-300000, 280000, -1, 300000}, {2000000000, -2000000000, 5, -2000000000},
                             {0, 256, 128, 64},             {-2147483647 - 1, 2147483647, 2147483647, -7}};
   const int b[] = {0, 1, 2, 700, 1081, 1082, 2000, 2160, 2161};
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (const auto &c : corners) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit, corners " +
                         std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                         std::to_string(c[3]));
            canvas dst = make_canvas(depth, w, h, shape_padded, rng);
            canvas s2 = make_canvas(depth, w, h, shape_tight, rng);
            guarded_buffer whole = dst.buf;
            const tubefx_view whole_dst = same_place(dst.view, dst.buf, whole);
            // dst = src1: each band reads the rows it writes.
            if (depth == 16)
               tubefx_corner_fade16(&whole_dst, &whole_dst, &s2.view, c[0], c[1], c[2], c[3]);
            else
               tubefx_corner_fade32(&whole_dst, &whole_dst, &s2.view, c[0], c[1], c[2], c[3]);
            for (size_t i = 0; i + 1 < std::size(b); i++) {
               if (depth == 16)
                  tubefx_corner_fade_rows16(&dst.view, &dst.view, &s2.view, c[0], c[1], c[2], c[3], b[i], b[i + 1]);
               else
                  tubefx_corner_fade_rows32(&dst.view, &dst.view, &s2.view, c[0], c[1], c[2], c[3], b[i], b[i + 1]);
            }
            ASSERT_TRUE(same_pixels(view_pixels(dst.view), view_pixels(whole_dst), w));
            ASSERT_TRUE(dst.buf.words == whole.words) << "bytes outside the view differ";
         }
   }
}

// The checked build stops rows outside 0 <= y0 <= y1 <= H with one line; the
// edges themselves (y0 = y1 = 0, y0 = y1 = H, 0 to H) go through.
TEST(core_bands, checked_build_stops_rows_outside_the_whole)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   std::vector<uint32_t> p16(8 * 6 / 2 + 1), p32(8 * 6);
   const tubefx_view v16 = {p16.data(), 16, 8, 6, 16}, v32 = {p32.data(), 32, 8, 6, 32};
   struct misuse {
      int depth, y0, y1;
   } const misuses[] = {{16, -1, 3}, {16, 4, 3}, {16, 0, 7}, {32, -2, -1}, {32, 6, 7}, {32, 3, 2}};
   for (const misuse &m : misuses) {
      const std::string name = m.depth == 16 ? "tubefx_corner_fade_rows16" : "tubefx_corner_fade_rows32";
      const std::string message = "^" + name + ": y0, y1 are " + std::to_string(m.y0) + ", " + std::to_string(m.y1) +
                                  ", not within the 6 rows of " + (m.depth == 16 ? "src1" : "dst") + "; " + name +
                                  " needs 0 <= y0 <= y1 <= 6\n";
      SCOPED_TRACE(message);
      if (m.depth == 16)
         EXPECT_DEATH(tubefx_corner_fade_rows16(&v16, &v16, &v16, 0, 64, 128, 256, m.y0, m.y1), message);
      else
         EXPECT_DEATH(tubefx_corner_fade_rows32(&v32, &v32, &v32, 0, 64, 128, 256, m.y0, m.y1), message);
   }
   for (int y : {0, 6}) {
      tubefx_corner_fade_rows16(&v16, &v16, &v16, 0, 64, 128, 256, y, y);
      tubefx_corner_fade_rows32(&v32, &v32, &v32, 0, 64, 128, 256, y, y);
   }
   tubefx_corner_fade_rows16(&v16, &v16, &v16, 0, 64, 128, 256, 0, 6);
   tubefx_corner_fade_rows32(&v32, &v32, &v32, 0, 64, 128, 256, 0, 6);
}

}   // namespace
