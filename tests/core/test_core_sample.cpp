// Wrap-around bilinear sampling of views of every shape: a single call
// against the recipe of core.h on the per-channel blends, and the row form
// against single calls on every SIMD path and every count up to two vectors
// and a tail; nothing outside the out array written; and the row form's wrap
// without a division against the % operator.
#include "core_support.h"

#include "core/core_private.h"
#include "simd/simd.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// Low bits of trunc(v) in unbounded integer arithmetic; v is exact (a float,
// or a float times a power of two).
uint32_t low_bits(double v, uint32_t mask)
{
   const double t = std::trunc(v);
   if (std::fabs(t) < 0x1p62)
      return uint32_t(uint64_t(int64_t(t))) & mask;
   return 0;   // a float this large is a multiple of 2^39
}

struct axis_pick {
   int i0, i1;   // column (row) and its neighbour
   int f;        // the fraction: the blend weight
};

// x0 = (trunc(x) & 0xFFFF) % size, x1 = (x0 + 1) % size, f = trunc(x * 2^bits)
// & (2^bits - 1); NaN and infinities read as 0.
axis_pick ref_axis(float v, int size, int bits)
{
   const double d = std::isfinite(v) ? double(v) : 0.0;
   const uint32_t i0 = low_bits(d, 0xFFFF) % uint32_t(size);
   const uint32_t f = low_bits(d * double(1 << bits), (1u << bits) - 1);
   return {int(i0), int((i0 + 1) % uint32_t(size)), int(f)};
}

uint32_t ref_mix(int depth, uint32_t a, uint32_t b, int f)
{
   return depth == 16 ? ref_blend16(a, b, f) : ref_blend32(a, b, f);
}

uint32_t ref_sample(const tubefx_view &v, float x, float y)
{
   if (v.w <= 0 || v.h <= 0)
      return 0;
   const int bits = v.depth == 16 ? 5 : 8;
   const axis_pick ax = ref_axis(x, v.w, bits), ay = ref_axis(y, v.h, bits);
   const uint32_t top = ref_mix(v.depth, view_px(v, ax.i0, ay.i0), view_px(v, ax.i1, ay.i0), ax.f);
   const uint32_t bottom = ref_mix(v.depth, view_px(v, ax.i0, ay.i1), view_px(v, ax.i1, ay.i1), ax.f);
   return ref_mix(v.depth, top, bottom, ay.f);
}

uint32_t sample(const tubefx_view &v, float x, float y)
{
   return v.depth == 16 ? tubefx_sample_wrap16(&v, x, y) : tubefx_sample_wrap32(&v, x, y);
}

std::string at(float x, float y)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "at (%.9g, %.9g)", double(x), double(y));
   return buf;
}

// Positions of every kind: fractions near the view, whole numbers, around
// the wrap at 65536, negative, large and not finite.
float random_position(rng_t &rng, int size)
{
   const float inf = std::numeric_limits<float>::infinity();
   switch (rng() % 10) {
   case 0: return float(int(rng() % 7) - 3) * float(size);   // a multiple of the size
   case 1: return float(65536.0 * double(int(rng() % 5) - 2) + double(int(rng() % 9) - 4) / 8.0);
   case 2: return float(int64_t(rng() % (1u << 26)) - (1 << 25)) + float(rng() % 256) / 256.0f;
   case 3: {
      const float far[] = {1e9f, -3e12f, 1e30f, -inf, inf, std::numeric_limits<float>::quiet_NaN(), -0.0f,
                           0x1p26f, -0x1p23f, 16777215.0f};
      return far[rng() % std::size(far)];
   }
   case 4: return -float(rng() % 1000) / 256.0f;
   default: return float(double(int64_t(rng() % (uint64_t(size) * 6 * 256 + 1)) - int64_t(size) * 3 * 256) / 256.0);
   }
}

// A single call is the recipe, on every shape of view, at every kind of
// position; the view is only read.
TEST(core_sample, single_call_is_the_recipe)
{
   SEEDED_RNG(rng);
   for (int depth : {16, 32})
      for (int shape = 0; shape < shape_count; shape++)
         for (int i = 0; i < 40; i++) {
            const int sizes[] = {1, 2, 3, 5, 16, 17, 64, 100, 320};
            const int w = sizes[rng() % std::size(sizes)], h = i % 2 ? sizes[rng() % std::size(sizes)] : 1 + int(rng() % 9);
            SCOPED_TRACE(std::to_string(depth) + "-bit " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h));
            canvas c = make_canvas(depth, w, h, shape, rng);
            for (int k = 0; k < 200; k++) {
               const float x = random_position(rng, w), y = random_position(rng, h);
               const uint32_t want = ref_sample(c.view, x, y), got = sample(c.view, x, y);
               ASSERT_EQ(hex(got), hex(want)) << at(x, y);
            }
            ASSERT_TRUE(untouched_outside(c.buf, {}));
         }
}

// A view with no pixels reads 0, wherever.
TEST(core_sample, empty_view_reads_zero)
{
   rng_t rng(3);
   for (int depth : {16, 32})
      for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}}) {
         canvas c = make_canvas(depth, w, h, shape_padded, rng);
         EXPECT_EQ(sample(c.view, 1.5f, 2.25f), 0u) << depth << "-bit " << w << "x" << h;
         EXPECT_EQ(sample(c.view, -7.0f, 0.0f), 0u) << depth << "-bit " << w << "x" << h;
         const float xs[3] = {0.5f, 1.5f, 2.5f}, ys[3] = {3.5f, 0.0f, -1.0f};
         uint16_t out16[3] = {1, 1, 1};
         uint32_t out32[3] = {1, 1, 1};
         if (depth == 16) {
            tubefx_sample_wrap_row16(&c.view, xs, ys, 3, out16);
            EXPECT_EQ(out16[0] | out16[1] | out16[2], 0) << w << "x" << h;
         } else {
            tubefx_sample_wrap_row32(&c.view, xs, ys, 3, out32);
            EXPECT_EQ(out32[0] | out32[1] | out32[2], 0u) << w << "x" << h;
         }
      }
}

// out[i] = the single call at (xs[i], ys[i]), every count from 0 to two
// vectors and a tail, every path; the out array is written at 0 .. n - 1
// alone, and n of 0 or less writes nothing.
template <class T>
void check_rows(int depth)
{
   SEEDED_RNG(rng);
   const int guard = 8;
   const T fence = T(0xA5C3E187u);
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++)
         for (int n = -2; n <= max_row_width; n++) {
            const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", n " + std::to_string(n));
            canvas c = make_canvas(depth, w, h, shape, rng);
            const int count = n > 0 ? n : 0;
            std::vector<float> xs(size_t(count) + 1), ys(size_t(count) + 1);
            for (int i = 0; i < count; i++) {
               xs[size_t(i)] = random_position(rng, w);
               ys[size_t(i)] = random_position(rng, h);
            }
            std::vector<T> out(size_t(count) + 2 * guard, fence);
            if constexpr (sizeof(T) == 2)
               tubefx_sample_wrap_row16(&c.view, xs.data(), ys.data(), n, out.data() + guard);
            else
               tubefx_sample_wrap_row32(&c.view, xs.data(), ys.data(), n, out.data() + guard);
            for (int i = -guard; i < count + guard; i++) {
               const T got = out[size_t(i + guard)];
               if (i < 0 || i >= count)
                  ASSERT_EQ(got, fence) << "out[" << i << "] written";
               else
                  ASSERT_EQ(hex(got), hex(sample(c.view, xs[size_t(i)], ys[size_t(i)])))
                     << "out[" << i << "] " << at(xs[size_t(i)], ys[size_t(i)]);
            }
            ASSERT_TRUE(untouched_outside(c.buf, {}));
         }
   }
}

TEST(core_sample, row16_is_single_calls)
{
   check_rows<uint16_t>(16);
}

TEST(core_sample, row32_is_single_calls)
{
   check_rows<uint32_t>(32);
}

// The row form on a larger view, rows of positions that sweep across it
// (what a caller does a scan line at a time), every path.
TEST(core_sample, row_sweeps_over_a_larger_view)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int shape = 0; shape < shape_count; shape++) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " + shape_name(shape));
            canvas c = make_canvas(depth, 256, 200, shape, rng);
            const int n = 301;
            std::vector<float> xs(n), ys(n);
            const float x0 = random_position(rng, 256), y0 = random_position(rng, 200);
            const float dx = float(int(rng() % 2001) - 1000) / 256.0f, dy = float(int(rng() % 2001) - 1000) / 512.0f;
            for (int i = 0; i < n; i++) {
               xs[size_t(i)] = x0 + dx * float(i);
               ys[size_t(i)] = y0 + dy * float(i);
            }
            std::vector<uint32_t> got(n);
            if (depth == 16) {
               std::vector<uint16_t> out(n);
               tubefx_sample_wrap_row16(&c.view, xs.data(), ys.data(), n, out.data());
               got.assign(out.begin(), out.end());
            } else {
               tubefx_sample_wrap_row32(&c.view, xs.data(), ys.data(), n, got.data());
            }
            for (int i = 0; i < n; i++)
               ASSERT_EQ(hex(got[size_t(i)]), hex(ref_sample(c.view, xs[size_t(i)], ys[size_t(i)])))
                  << "out[" << i << "] " << at(xs[size_t(i)], ys[size_t(i)]);
         }
   }
}

// Views of more than 65,536 rows: the wrap reads rows 0 .. 65,535 and, below
// row 65,535, row 65,536.  On every path the row form gives the single
// calls, and both give the recipe, at positions whose bottom row is 65,536
// (y = 65,535.x and the same plus multiples of 65,536) and anywhere else.
// Row 65,536 is white, the rest random, so a read of another row shows.
TEST(core_sample, views_taller_than_65536_rows)
{
   SEEDED_RNG(rng);
   struct tall_case {
      int w, h;
   } cases[] = {{2, 65537}, {3, 70001}, {33, 66000}};
   for (int depth : {16, 32})
      for (const tall_case &c : cases) {
         const int bpp = depth / 8;
         guarded_buffer buf = make_buffer(depth, size_t(c.w) * bpp * size_t(c.h) + 64, rng);
         const tubefx_view v = buf.view(32, ptrdiff_t(c.w) * bpp, c.w, c.h);
         const uint32_t white = depth == 16 ? 0xFFFFu : 0x00FFFFFFu;
         for (int x = 0; x < c.w; x++)
            set_view_px(v, x, 65536, white);
         // The worked case: a 2-pixel-wide view, y = 65,535.5, black row
         // 65,535: half of white, 0x7bef (16-bit) or 0x7f7f7f (32-bit).
         if (c.w == 2 && c.h == 65537)
            for (int x = 0; x < 2; x++)
               set_view_px(v, x, 65535, 0);
         keep_as_guard(buf);
         const int n = 4 * max_row_width;
         std::vector<float> xs(n), ys(n);
         for (int i = 0; i < n; i++) {
            xs[size_t(i)] = random_position(rng, c.w);
            const float frac = float(rng() % 256) / 256.0f;
            switch (i % 4) {
            case 0: ys[size_t(i)] = 65535.0f + frac; break;
            case 1: ys[size_t(i)] = float(65536.0 * double(int(rng() % 5) - 2) + 65535.0 + double(frac)); break;
            case 2: ys[size_t(i)] = float(rng() % 65536) + frac; break;
            default: ys[size_t(i)] = random_position(rng, c.h); break;
            }
         }
         if (c.w == 2 && c.h == 65537) {
            for (int i = 0; i < 8; i++) {
               xs[size_t(i)] = float(i % 2);
               ys[size_t(i)] = 65535.5f;
            }
            EXPECT_EQ(hex(sample(v, 0.0f, 65535.5f)), hex(depth == 16 ? 0x7bef : 0x7f7f7f));
         }
         for (int path : each_path()) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " + std::to_string(c.w) +
                         "x" + std::to_string(c.h));
            std::vector<uint32_t> got(n);
            if (depth == 16) {
               std::vector<uint16_t> out(n);
               tubefx_sample_wrap_row16(&v, xs.data(), ys.data(), n, out.data());
               got.assign(out.begin(), out.end());
            } else {
               tubefx_sample_wrap_row32(&v, xs.data(), ys.data(), n, got.data());
            }
            for (int i = 0; i < n; i++) {
               const float x = xs[size_t(i)], y = ys[size_t(i)];
               const uint32_t want = ref_sample(v, x, y);
               ASSERT_EQ(hex(sample(v, x, y)), hex(want)) << "single call " << at(x, y);
               ASSERT_EQ(hex(got[size_t(i)]), hex(want)) << "out[" << i << "] " << at(x, y);
            }
         }
         ASSERT_TRUE(untouched_outside(buf, {}));
      }
}

// Rows further apart than 32-bit byte offsets reach (views of a few rows
// of a huge picture, top-down and bottom-up): the row form still reads the
// rows the view names, on every path.  Only the rows' pages are touched.
TEST(core_sample, rows_beyond_32_bit_offsets)
{
   if (narrow_address_space)
      GTEST_SKIP() << narrow_address_space;
   const address_span span(size_t(3) << 30);
   if (!span.base)
      GTEST_SKIP() << "cannot map 3 GiB of address space";
   SEEDED_RNG(rng);
   unsigned char *base = span.base;
   struct far_case {
      int depth, w, h;
      ptrdiff_t pitch;
   } cases[] = {
      {16, 40, 3, ptrdiff_t(1) << 30},                    // the last row 2 GiB in
      {32, 40, 2, ptrdiff_t((int64_t(1) << 31) - 156)},   // the last row's end at 2^31, just beyond
      {32, 40, 2, ptrdiff_t((int64_t(1) << 31) - 164)},   // its end just within
      {32, 17, 3, -((ptrdiff_t(1) << 30) + 256)},         // bottom-up
      {16, 9, 5, ptrdiff_t(600) << 20},
   };
   for (const far_case &c : cases) {
      const ptrdiff_t top = c.pitch < 0 ? -c.pitch * (c.h - 1) : 0;
      const tubefx_view v = {base + top, c.pitch, c.w, c.h, c.depth};
      fill_view(v, rng);
      for (int path : each_path()) {
         SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(c.depth) + "-bit " + std::to_string(c.w) +
                      "x" + std::to_string(c.h) + ", pitch " + std::to_string(c.pitch));
         const int n = 2 * max_row_width;
         std::vector<float> xs(n), ys(n);
         for (int i = 0; i < n; i++) {
            xs[size_t(i)] = random_position(rng, c.w);
            ys[size_t(i)] = random_position(rng, c.h);
         }
         std::vector<uint32_t> got(n);
         if (c.depth == 16) {
            std::vector<uint16_t> out(n);
            tubefx_sample_wrap_row16(&v, xs.data(), ys.data(), n, out.data());
            got.assign(out.begin(), out.end());
         } else {
            tubefx_sample_wrap_row32(&v, xs.data(), ys.data(), n, got.data());
         }
         for (int i = 0; i < n; i++)
            ASSERT_EQ(hex(got[size_t(i)]), hex(ref_sample(v, xs[size_t(i)], ys[size_t(i)])))
               << "out[" << i << "] " << at(xs[size_t(i)], ys[size_t(i)]);
      }
   }
}

// ---- the wrap without a division ---------------------------------------------------------

// Every whole part 0..65535 for every side up to 4096, every power of two,
// the sides next to 65536 and beyond it, and random ones.
TEST(wrap_mod, is_the_remainder_for_every_whole_part)
{
   SEEDED_RNG(rng);
   std::vector<int> sides;
   for (int d = 1; d <= 4096; d++)
      sides.push_back(d);
   for (int k = 13; k <= 20; k++)
      for (int d : {(1 << k) - 1, 1 << k, (1 << k) + 1})
         sides.push_back(d);
   for (int d : {65521, 65533, 65534, 65535, 65536, 65537, 100000, std::numeric_limits<int>::max()})
      sides.push_back(d);
   for (int i = 0; i < 200; i++)
      sides.push_back(4097 + int(rng() % (65535 - 4097)));
   for (int d : sides) {
      const tubefx::wrap_side s = tubefx::wrap_side_of(d);
      for (uint32_t u = 0, want = 0; u < 65536; u++) {
         if (tubefx::wrap_mod(u, s) != want) {
            FAIL() << u << " mod " << d << ": got " << tubefx::wrap_mod(u, s) << ", want " << want;
         }
         want = want + 1 == uint32_t(d) ? 0 : want + 1;
      }
   }
}

}   // namespace
