// The Allegro 4 layer's batch forms against the per-point routines they
// stand for: the row samplers against sample_wrap16/32, the splat batches
// against splat16/32 called in order, on every SIMD path; and the header's
// inline blends against the library's blend16/blend32 (from C and C++, with
// a C link check at -O0).  The wrap without a division is tested in
// tests/core/test_core_sample.cpp.
#include "support.h"

#include <tubefx/effects.h>
#include "simd/simd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace tubefx;

extern "C" {
// batch_inline.c, built at -O2: the first (a, b, weight) at which an
// inline blend differs from the library's, or -1.
long long inline_blend16_differs(const int *as, int na, const int *bs, int nb, const int *ws, int nw);
long long inline_blend32_differs(const int *as, int na, const int *bs, int nb, const int *ws, int nw);
// batch_link.c, built at -O0 in three C dialects: the addresses of
// blend16 and blend32 seen there, and a call of each.
typedef int (*blend_fn)(int, int, int);
blend_fn link_c99_blend16(void), link_c99_blend32(void);
blend_fn link_gnu11_blend16(void), link_gnu11_blend32(void);
blend_fn link_gnu89_blend16(void), link_gnu89_blend32(void);
int link_c99_calls(void), link_gnu11_calls(void), link_gnu89_calls(void);
}

namespace {

// ---- coordinates ------------------------------------------------------------------

const float inf = std::numeric_limits<float>::infinity();
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// Values beyond the documented ranges and at their edges.
const float odd_values[] = {
   nan_f,          -nan_f,          inf,          -inf,          FLT_MAX,         -FLT_MAX,
   0x1p23f,        -0x1p23f,        0x1p26f,      -0x1p26f,      0x1p31f,         -0x1p31f,
   3e9f,           -3e9f,           0x1p32f,      0x1p32f + 512, -0x1p32f - 1024, 0x1p39f + 0x1p16f,
   1e30f,          -1e30f,          0.0f,         -0.0f,         FLT_MIN,         -FLT_TRUE_MIN,
   0x1p23f - 0.5f, -0x1p26f + 4.0f, 65535.96875f, -65536.5f};

// A coordinate for a side of `size`, biased toward the interesting ones.
float random_coord(rng_t &rng, int size)
{
   const double s = size;
   switch (rng() % 9) {
   case 0: return odd_values[rng() % (sizeof odd_values / sizeof odd_values[0])];
   case 1: return float(double(int64_t(rng() % 7) - 3) * s + double(rng() % 256) / 256.0);   // around 0
   case 2: return float(s - 1.0 + double(rng() % 256) / 256.0);                              // last column
   case 3:
      return float(double(int64_t(rng() % 7) - 3) * 65536.0 + double(int64_t(rng() % 9) - 4) +
                   double(rng() % 32) / 32.0);   // near 65536 k
   case 4: return float((double(rng() % 2000001) / 1000000.0 - 1.0) * 0x1p26);
   case 5: return float((double(rng() % 2000001) / 1000000.0 - 1.0) * 0x1p33);
   case 6: return float(int64_t(rng() % uint64_t(8 * size + 1)) - 4 * size);   // whole
   default: return float((double(rng() % 2000001) / 1000000.0 - 1.0) * 4.0 * s);
   }
}

std::string where(float x, float y)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "(%.9g, %.9g)", double(x), double(y));
   return buf;
}

// ---- sample_wrap_row16/32 ------------------------------------------------------------

// The row call's pixels against the per-point calls, with guard words after
// the row; "" when they agree.
std::string row_differs(const BITMAP *bmp, int bits, const std::vector<float> &xs,
                        const std::vector<float> &ys)
{
   const int n = int(xs.size());
   const uint32_t guard = 0xDEADBEEF;
   std::vector<uint32_t> got;
   if (bits == 16) {
      std::vector<uint16_t> out(size_t(n) + 4, uint16_t(guard));
      sample_wrap_row16(bmp, xs.data(), ys.data(), n, out.data());
      for (uint16_t v : out)
         got.push_back(v);
   } else {
      std::vector<uint32_t> out(size_t(n) + 4, guard);
      sample_wrap_row32(bmp, xs.data(), ys.data(), n, out.data());
      got = out;
   }
   for (int i = 0; i < n; i++) {
      const uint32_t want = bits == 16 ? uint16_t(sample_wrap16(bmp, xs[size_t(i)], ys[size_t(i)]))
                                       : uint32_t(sample_wrap32(bmp, xs[size_t(i)], ys[size_t(i)]));
      if (got[size_t(i)] != want)
         return "sample " + std::to_string(i) + " of " + std::to_string(n) + " at " +
                where(xs[size_t(i)], ys[size_t(i)]) + ": got " + hex(got[size_t(i)]) + ", want " + hex(want);
   }
   for (int i = n; i < n + 4; i++)
      if (got[size_t(i)] != (bits == 16 ? (guard & 0xFFFF) : guard))
         return "word " + std::to_string(i) + " past the row's end was written";
   return "";
}

struct size_case {
   int w, h;
};
// More than 65,536 rows too: the wrap reads row 65,536 below row 65,535.
const size_case sample_sizes[] = {{1, 1},     {3, 5},     {300, 7},     {256, 256},  {512, 512},
                                  {2, 3},     {1, 9},     {9, 1},       {640, 2},    {65535, 2},
                                  {65536, 1}, {70001, 2}, {2, 65537},   {3, 70001},  {33, 66000}};

TEST(sample_wrap_row, matches_the_per_point_calls)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int bits : {16, 32})
         for (const size_case &sz : sample_sizes) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(bits) + "-bit " + std::to_string(sz.w) +
                         "x" + std::to_string(sz.h) + " sub-bitmap");
            guarded g = make_guarded(bits, sz.w, sz.h);
            fill_random(g.bmp, rng);
            // Every length to two vectors and a few, then a long row.
            for (int n : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 19, 1000}) {
               std::vector<float> xs, ys;
               for (int i = 0; i < n; i++) {
                  xs.push_back(random_coord(rng, sz.w));
                  ys.push_back(random_coord(rng, sz.h));
               }
               std::string d = row_differs(g.bmp, bits, xs, ys);
               EXPECT_EQ(d, "") << "n = " << n;
               if (!d.empty())
                  break;
            }
            EXPECT_TRUE(guard_intact(g));
            destroy_guarded(g);
         }
   }
}

// Lanes at the last column and next to it in every position of a vector, on
// whole bitmaps (rows one after the other) and sub-bitmaps.
TEST(sample_wrap_row, last_column_in_every_lane)
{
   for (int path : each_path()) {
      for (int bits : {16, 32})
         for (int w : {2, 3, 16, 17}) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(bits) + "-bit, " + std::to_string(w) +
                         " wide");
            BITMAP *whole = create_bitmap_ex(bits, w, 4);
            fill_uniform(whole, uint64_t(w));
            guarded g = make_guarded(bits, w, 4);
            fill_uniform(g.bmp, uint64_t(w) + 1);
            std::vector<float> xs, ys;
            for (int i = 0; i < 64; i++) {
               xs.push_back((i >> 3) == (i & 7) ? float(w) - 0.5f : float((i * 7) % w) + 0.75f);
               ys.push_back(float(i % 4) + 0.25f);
            }
            EXPECT_EQ(row_differs(whole, bits, xs, ys), "");
            EXPECT_EQ(row_differs(g.bmp, bits, xs, ys), "");
            for (float &x : xs)
               x = float(w) - 0.03125f;   // every lane at the last column
            EXPECT_EQ(row_differs(whole, bits, xs, ys), "");
            EXPECT_EQ(row_differs(g.bmp, bits, xs, ys), "");
            destroy_guarded(g);
            destroy_bitmap(whole);
         }
   }
}

// Row tables that are not one pitch: rows swapped, and a row taken from
// another bitmap, far away.  The rows go through line[] as the per-point
// routine reads them.
TEST(sample_wrap_row, any_row_table)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int bits : {16, 32}) {
         SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(bits) + "-bit");
         BITMAP *bmp = create_bitmap_ex(bits, 20, 6);
         BITMAP *other = create_bitmap_ex(bits, 20, 6);
         fill_random(bmp, rng);
         fill_random(other, rng);
         unsigned char *saved[6];
         std::memcpy(saved, bmp->line, sizeof saved);
         std::swap(bmp->line[1], bmp->line[4]);   // negative steps in the middle
         std::vector<float> xs, ys;
         for (int i = 0; i < 200; i++) {
            xs.push_back(random_coord(rng, 20));
            ys.push_back(random_coord(rng, 6));
         }
         EXPECT_EQ(row_differs(bmp, bits, xs, ys), "");
         std::memcpy(bmp->line, saved, sizeof saved);
         bmp->line[5] = other->line[2];
         EXPECT_EQ(row_differs(bmp, bits, xs, ys), "");
         std::memcpy(bmp->line, saved, sizeof saved);
         // Rows from the bottom up: one pitch, negative.
         std::reverse(bmp->line, bmp->line + 6);
         EXPECT_EQ(row_differs(bmp, bits, xs, ys), "");
         std::memcpy(bmp->line, saved, sizeof saved);
         destroy_bitmap(other);
         destroy_bitmap(bmp);
      }
   }
}

TEST(sample_wrap_row, odd_coordinates_on_both_axes)
{
   for (int path : each_path()) {
      for (int bits : {16, 32})
         for (const size_case sz : {size_case{300, 7}, size_case{256, 256}}) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(bits) + "-bit " + std::to_string(sz.w) +
                         "x" + std::to_string(sz.h));
            guarded g = make_guarded(bits, sz.w, sz.h);
            fill_uniform(g.bmp, 3);
            std::vector<float> xs, ys;
            for (float x : odd_values)
               for (float y : odd_values) {
                  xs.push_back(x);
                  ys.push_back(y);
               }
            EXPECT_EQ(row_differs(g.bmp, bits, xs, ys), "");
            destroy_guarded(g);
         }
   }
}

TEST(sample_wrap_row, a_bitmap_without_pixels_gives_zeros)
{
   for (int path : each_path()) {
      for (const size_case sz : {size_case{0, 0}, size_case{5, 0}, size_case{0, 3}}) {
         const float xs[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8}, ys[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
         BITMAP *b16 = create_bitmap_ex(16, sz.w, sz.h), *b32 = create_bitmap_ex(32, sz.w, sz.h);
         uint16_t out16[10];
         uint32_t out32[10];
         std::fill(out16, out16 + 10, 0xAAAA);
         std::fill(out32, out32 + 10, 0xAAAAAAAAu);
         sample_wrap_row16(b16, xs, ys, 9, out16);
         sample_wrap_row32(b32, xs, ys, 9, out32);
         for (int i = 0; i < 9; i++) {
            EXPECT_EQ(out16[i], 0) << simd_name(path) << " " << sz.w << "x" << sz.h << " sample " << i;
            EXPECT_EQ(out32[i], 0u) << simd_name(path) << " " << sz.w << "x" << sz.h << " sample " << i;
         }
         EXPECT_EQ(out16[9], 0xAAAA);
         EXPECT_EQ(out32[9], 0xAAAAAAAAu);
         destroy_bitmap(b16);
         destroy_bitmap(b32);
      }
   }
}

// ---- splats16/32 ------------------------------------------------------------------------------

int splat_one(BITMAP *bmp, int bits, float x, float y, uint32_t colour)
{
   return bits == 16 ? splat16(bmp, x, y, uint16_t(colour)) : splat32(bmp, x, y, int(colour));
}

int splat_batch(BITMAP *bmp, int bits, const std::vector<float> &xy, uint32_t colour)
{
   const int n = int(xy.size() / 2);
   return bits == 16 ? splats16(bmp, xy.data(), n, uint16_t(colour))
                     : splats32(bmp, xy.data(), n, int(colour));
}

std::vector<uint32_t> pixels_of(const BITMAP *bmp)
{
   std::vector<uint32_t> px;
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         px.push_back(get_px(bmp, x, y));
   return px;
}

// A position for a bitmap of w x h: inside, near and on the clip edges, in a
// small crowded area (overlaps), or odd.
float splat_coord(rng_t &rng, int size, float crowd)
{
   switch (rng() % 6) {
   case 0: return odd_values[rng() % (sizeof odd_values / sizeof odd_values[0])];
   case 1: return crowd + float(rng() % 64) / 32.0f;
   case 2: return float(int(rng() % 5) - 2) + float(rng() % 256) / 256.0f;          // near 0
   case 3: return float(size - 3 + int(rng() % 4)) + float(rng() % 256) / 256.0f;   // near the far edge
   default: return float((double(rng() % 2000001) / 1000000.0) * (size + 4) - 2.0);
   }
}

struct clip_case {
   int w, h, cl, ct, cr, cb;   // cr, cb exclusive
   const char *shows;
};
const clip_case clip_cases[] = {
   {40, 30, 0, 0, 40, 30, "whole bitmap"},
   {40, 30, 5, 3, 33, 20, "clip inside"},
   {40, 30, 7, 7, 9, 9, "2x2 clip: one block fits"},
   {40, 30, 7, 7, 8, 30, "1 wide: nothing fits"},
   {3, 5, 0, 0, 3, 5, "3x5"},
   {300, 7, 10, 0, 290, 7, "300x7"},
   {1, 1, 0, 0, 1, 1, "1x1"},
};

TEST(splats, match_the_per_point_calls_in_order)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int bits : {16, 32})
         for (const clip_case &c : clip_cases)
            for (int n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 64, 65, 500}) {
               SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(bits) + "-bit " + c.shows +
                            ", n = " + std::to_string(n));
               guarded g = make_guarded(bits, c.w, c.h);
               guarded ref = make_guarded(bits, c.w, c.h);
               fill_random(g.bmp, rng);
               blit(g.bmp, ref.bmp, 0, 0, 0, 0, c.w, c.h);
               set_clip_rect(g.bmp, c.cl, c.ct, c.cr - 1, c.cb - 1);
               set_clip_rect(ref.bmp, c.cl, c.ct, c.cr - 1, c.cb - 1);
               const float crowd_x = float(c.cl + int(rng() % 3)), crowd_y = float(c.ct + int(rng() % 3));
               std::vector<float> xy;
               for (int i = 0; i < n; i++) {
                  xy.push_back(splat_coord(rng, c.w, crowd_x));
                  xy.push_back(splat_coord(rng, c.h, crowd_y));
               }
               const uint32_t colour = bits == 16 ? biased16(rng, true) : biased32(rng);
               int want = 0;
               for (int i = 0; i < n; i++)
                  want += splat_one(ref.bmp, bits, xy[size_t(2 * i)], xy[size_t(2 * i + 1)], colour);
               EXPECT_EQ(splat_batch(g.bmp, bits, xy, colour), want);
               EXPECT_TRUE(same_pixels(pixels_of(g.bmp), pixels_of(ref.bmp), c.w));
               EXPECT_TRUE(guard_intact(g));
               destroy_guarded(ref);
               destroy_guarded(g);
            }
   }
}

// One block hit again and again: every splat blends into the previous one's
// result, so the order counts.
TEST(splats, one_block_many_times)
{
   for (int bits : {16, 32}) {
      BITMAP *a = create_bitmap_ex(bits, 4, 4), *b = create_bitmap_ex(bits, 4, 4);
      clear_to_color(a, 0);
      clear_to_color(b, 0);
      std::vector<float> xy;
      for (int i = 0; i < 100; i++) {
         xy.push_back(1.0f + float(i % 7) / 8.0f);
         xy.push_back(1.0f + float(i % 5) / 6.0f);
      }
      const uint32_t colour = bits == 16 ? 0xFFFF : 0xFFFFFF;
      for (size_t i = 0; i < xy.size(); i += 2)
         splat_one(b, bits, xy[i], xy[i + 1], colour);
      EXPECT_EQ(splat_batch(a, bits, xy, colour), 0);
      EXPECT_TRUE(same_pixels(pixels_of(a), pixels_of(b), 4)) << bits << "-bit";
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
}

// ---- inline blend16 / blend32 ------------------------------------------------------------------

int (*volatile library_blend16)(int, int, int) = &blend16;
int (*volatile library_blend32)(int, int, int) = &blend32;

std::string at(long long k, int nb, int nw)
{
   if (k < 0)
      return "";
   return "a index " + std::to_string(k / (nb * nw)) + ", b index " + std::to_string(k / nw % nb) +
          ", weight index " + std::to_string(k % nw);
}

// Weights beyond the range too: the inline bodies give the library's bits for
// every int.
std::vector<int> odd_weights()
{
   return {-1,
           -31,
           -256,
           32,
           33,
           256,
           1000,
           -100000,
           std::numeric_limits<int>::min(),
           std::numeric_limits<int>::max(),
           0x7FFFFFF,
           0x8000000,
           -0x4000001};
}

TEST(inline_blend, c_form_matches_the_library_over_all_16_bit_pixels)
{
   // Every a, every weight, b from a biased set; the upper bits of a and b
   // random (only the low 16 count).
   SEEDED_RNG(rng);
   std::vector<int> as, bs, ws;
   for (int a = 0; a < 65536; a++)
      as.push_back(a | int(uint32_t(rng()) << 16));
   for (int i = 0; i < 48; i++)
      bs.push_back(int(biased16(rng, i % 2 == 1)));
   for (int b : {0, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0020, 0x0821})
      bs.push_back(b);
   for (int w = 0; w < 32; w++)
      ws.push_back(w);
   long long k = inline_blend16_differs(as.data(), int(as.size()), bs.data(), int(bs.size()), ws.data(), 32);
   EXPECT_EQ(at(k, int(bs.size()), 32), "");
   ws = odd_weights();
   k = inline_blend16_differs(as.data(), 4096, bs.data(), int(bs.size()), ws.data(), int(ws.size()));
   EXPECT_EQ(at(k, int(bs.size()), int(ws.size())), "") << "weights beyond 0..31";
}

TEST(inline_blend, c_form_matches_the_library_over_all_grey_pairs_and_random_pixels)
{
   SEEDED_RNG(rng);
   std::vector<int> ws(256);
   for (int w = 0; w < 256; w++)
      ws[size_t(w)] = w;
   // Every pair of grey levels (all channels equal, the top byte random), every weight.
   std::vector<int> greys;
   for (int v = 0; v < 256; v++)
      greys.push_back(int(uint32_t(v) * 0x010101u | uint32_t(rng()) << 24));
   long long k = inline_blend32_differs(greys.data(), 256, greys.data(), 256, ws.data(), 256);
   EXPECT_EQ(at(k, 256, 256), "") << "grey pairs";
   // Biased random pixels, every weight.
   std::vector<int> as, bs;
   for (int i = 0; i < 1024; i++)
      as.push_back(int(biased32(rng)));
   for (int i = 0; i < 256; i++)
      bs.push_back(int(biased32(rng)));
   k = inline_blend32_differs(as.data(), 1024, bs.data(), 256, ws.data(), 256);
   EXPECT_EQ(at(k, 256, 256), "") << "random pixels";
   ws = odd_weights();
   k = inline_blend32_differs(as.data(), 1024, bs.data(), 256, ws.data(), int(ws.size()));
   EXPECT_EQ(at(k, 256, int(ws.size())), "") << "weights beyond 0..255";
}

TEST(inline_blend, cpp_form_matches_the_library)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 1 << 20; i++) {
      const int a = int(biased16(rng, true)), b = int(biased16(rng, true)), w = biased_int(rng, 0, 31);
      ASSERT_EQ(blend16(a, b, w), library_blend16(a, b, w))
         << hex(uint32_t(a)) << " " << hex(uint32_t(b)) << " " << w;
      const int a32 = int(biased32(rng)), b32 = int(biased32(rng)), w32 = biased_int(rng, 0, 255);
      ASSERT_EQ(blend32(a32, b32, w32), library_blend32(a32, b32, w32))
         << hex(uint32_t(a32)) << " " << hex(uint32_t(b32)) << " " << w32;
   }
}

// C files at -O0 (nothing inlined) in C99, gnu11 and gnu89 link, call the
// library and see one blend16 and one blend32, the ones C++ sees.
TEST(inline_blend, c_at_o0_links_to_the_one_external_definition)
{
   struct {
      const char *dialect;
      blend_fn f16, f32;
      int calls;
   } seen[] = {
      {"c99", link_c99_blend16(), link_c99_blend32(), link_c99_calls()},
      {"gnu11", link_gnu11_blend16(), link_gnu11_blend32(), link_gnu11_calls()},
      {"gnu89", link_gnu89_blend16(), link_gnu89_blend32(), link_gnu89_calls()},
   };
   for (auto &s : seen) {
      EXPECT_EQ(s.f16, &blend16) << s.dialect;
      EXPECT_EQ(s.f32, &blend32) << s.dialect;
      EXPECT_EQ(s.calls, 0xAD76 + 0x7F7F7F) << s.dialect;
   }
}

}   // namespace
