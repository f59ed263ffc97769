// Bilinear wrap-around sampling against its worked positions and against a
// reference built from the sampling steps on the per-channel blends.
#include "support.h"

#include <tubefx/effects.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// ---- reference ---------------------------------------------------------------

// Low bits of trunc(v) in unbounded integer arithmetic; v is exact (a float,
// or a float times a power of two).
uint32_t low_bits(double v, uint32_t mask)
{
   double t = std::trunc(v);
   if (std::fabs(t) < 0x1p62)
      return uint32_t(uint64_t(int64_t(t))) & mask;
   return 0;   // a float this large is a multiple of 2^39
}

struct axis_pick {
   uint32_t i0, i1;   // column (row) and its neighbour
   int f;             // fraction, the blend weight
};

// NaN and infinities read as 0, the documented choice for them.
axis_pick ref_axis(float v, int size, int frac_bits)
{
   double d = std::isfinite(v) ? double(v) : 0.0;
   uint32_t i0 = low_bits(d, 0xFFFF) % uint32_t(size);
   uint32_t f = low_bits(d * double(1 << frac_bits), (1u << frac_bits) - 1);
   return {i0, (i0 + 1) % uint32_t(size), int(f)};
}

uint32_t ref_mix(int bits, uint32_t a, uint32_t b, int f)
{
   return bits == 16 ? ref_blend16(a, b, f) : ref_blend32(a, b, f);
}

// Both rows across with fx, then top toward bottom with fy.
uint32_t ref_sample(const BITMAP *bmp, int bits, float x, float y)
{
   int fb = bits == 16 ? 5 : 8;
   axis_pick ax = ref_axis(x, bmp->w, fb), ay = ref_axis(y, bmp->h, fb);
   uint32_t top = ref_mix(bits, get_px(bmp, ax.i0, ay.i0), get_px(bmp, ax.i1, ay.i0), ax.f);
   uint32_t bottom = ref_mix(bits, get_px(bmp, ax.i0, ay.i1), get_px(bmp, ax.i1, ay.i1), ax.f);
   return ref_mix(bits, top, bottom, ay.f);
}

// The call under test, as the bits of its result (sample_wrap16's int16_t
// widened with its sign, as a caller sees it).
int64_t sample(const BITMAP *bmp, int bits, float x, float y)
{
   return bits == 16 ? int64_t(sample_wrap16(bmp, x, y)) : int64_t(sample_wrap32(bmp, x, y));
}

// What the call must return for a pixel value: 16-bit results read signed.
int64_t as_returned(int bits, uint32_t v)
{
   return bits == 16 ? int64_t(int16_t(uint16_t(v))) : int64_t(v);
}

std::string where(float x, float y)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "at (%.9g, %.9g)", double(x), double(y));
   return buf;
}

const int depths[] = {16, 32};

// ---- worked positions -----------------------------------------------------------

struct axis_case {
   int size;
   float v;
   uint32_t i0, i1;
   int f16, f32;
   const char *shows;
};

const axis_case axis_cases[] = {
   {300, 5.0f, 5, 6, 0, 0, "whole coordinate"},
   {300, 7.5f, 7, 8, 16, 128, "k + 0.5: halfway"},
   {300, 299.75f, 299, 0, 24, 192, "between w - 1 and w: last column toward the first"},
   {256, -1.5f, 255, 0, 16, 128, "-1 becomes 65535: column 255 toward column 0"},
   {300, -0.25f, 0, 1, 24, 192, "truncation toward zero; fraction in two's complement"},
   {300, -1.0f, 135, 136, 0, 0, "65535 mod 300 = 135, not 299"},
   {300, 65539.0f, 3, 4, 0, 0, "modulo 65536 first, not 65539 mod 300 = 139"},
   {300, 2.03125f, 2, 3, 1, 8, "1/32"},
   {300, 2.00390625f, 2, 3, 0, 1, "1/256: below the 16-bit fraction"},
   {7, 6.96875f, 6, 0, 31, 248, "top 16-bit weight"},
   {7, -7.8f, 2, 3, 7, 52, "-7 becomes 65529, mod 7 = 2; -249 & 31 = 7"},
   {1, 0.5f, 0, 0, 16, 128, "one wide: the neighbour is the pixel itself"},
};

// Each case along x (row 1 of a size x 3 bitmap) and along y (column 1 of a
// 3 x size bitmap); the other coordinate is whole, so its weight is 0.
TEST(sample_wrap, worked_positions_along_each_axis)
{
   for (int bits : depths)
      for (const axis_case &c : axis_cases)
         for (int along_y = 0; along_y < 2; along_y++) {
            SCOPED_TRACE(std::to_string(bits) + "-bit, size " + std::to_string(c.size) + ", " +
                         (along_y ? "y = " : "x = ") + std::to_string(c.v) + ": " + c.shows);
            guarded g = along_y ? make_guarded(bits, 3, c.size) : make_guarded(bits, c.size, 3);
            fill_uniform(g.bmp, 7 + c.size);
            int f = bits == 16 ? c.f16 : c.f32;
            uint32_t a = along_y ? get_px(g.bmp, 1, int(c.i0)) : get_px(g.bmp, int(c.i0), 1);
            uint32_t b = along_y ? get_px(g.bmp, 1, int(c.i1)) : get_px(g.bmp, int(c.i1), 1);
            int64_t got = along_y ? sample(g.bmp, bits, 1.0f, c.v) : sample(g.bmp, bits, c.v, 1.0f);
            EXPECT_EQ(hex(uint32_t(got)), hex(uint32_t(as_returned(bits, ref_mix(bits, a, b, f)))));
            destroy_guarded(g);
         }
}

TEST(sample_wrap, whole_coordinates_give_the_pixel_itself)
{
   // The 16-bit result is signed: pixels of 0x8000 and up read negative.  The
   // 32-bit result has its top byte 0.
   for (int bits : depths) {
      guarded g = make_guarded(bits, 5, 4);
      fill_uniform(g.bmp, 99);
      put_px(g.bmp, 2, 3, bits == 16 ? 0xF800u : 0xFF123456u);
      for (int y = 0; y < 4; y++)
         for (int x = 0; x < 5; x++) {
            uint32_t p = get_px(g.bmp, x, y);
            int64_t want = bits == 16 ? int64_t(int16_t(uint16_t(p))) : int64_t(p & 0xFFFFFF);
            EXPECT_EQ(sample(g.bmp, bits, float(x), float(y)), want) << bits << "-bit " << where(x, y);
         }
      EXPECT_EQ(sample(g.bmp, bits, 2.0f, 3.0f), bits == 16 ? -2048 : 0x123456);
      destroy_guarded(g);
   }
}

TEST(sample_wrap, one_pixel_bitmap_gives_its_pixel_everywhere)
{
   const float positions[][2] = {
      {0, 0}, {0.5f, 0.75f}, {-3.3f, 7.9f}, {65536.5f, -1.0f}, {-0.03125f, 1e6f + 0.25f}};
   for (int bits : depths) {
      guarded g = make_guarded(bits, 1, 1);
      uint32_t p = bits == 16 ? 0xA5C3u : 0xFFA5C3E1u;
      put_px(g.bmp, 0, 0, p);
      for (auto &pos : positions)
         EXPECT_EQ(sample(g.bmp, bits, pos[0], pos[1]), as_returned(bits, p & 0xFFFFFF))
            << bits << "-bit " << where(pos[0], pos[1]);
      destroy_guarded(g);
   }
}

// ---- random differential --------------------------------------------------------

// A coordinate below `limit` in magnitude, biased toward the interesting ones.
float random_coord(rng_t &rng, int size, double limit)
{
   double v;
   switch (rng() % 7) {
   case 0: v = double(int64_t(rng() % uint64_t(6 * size + 1)) - 3 * size); break;         // whole
   case 1: v = double(int64_t(rng() % uint64_t(6 * size + 1)) - 3 * size) + 0.5; break;   // halfway
   case 2:
      v = double(int64_t(rng() % 7) - 3) * 65536.0 + double(int64_t(rng() % 9) - 4) +
          double(rng() % 256) / 256.0;
      break;   // near 65536 k
   case 3: v = double(int64_t(rng() % uint64_t(6 * size * 256 + 1)) - 3 * size * 256) / 256.0; break;
   case 4: v = (double(rng() % 2000001) / 1000000.0 - 1.0) * limit; break;   // anywhere in range
   case 5: v = double(int64_t(rng() % 2001) - 1000) / 1000.0; break;         // around 0
   default: v = (double(rng() % 2000001) / 1000000.0 - 1.0) * 3.0 * size; break;
   }
   float f = float(v);
   while (std::fabs(double(f)) >= limit)
      f = std::nextafter(f, 0.0f);
   return f;
}

int random_size(rng_t &rng)
{
   switch (rng() % 8) {
   case 0: return 1;
   case 1: return 256;
   case 2: return 300;
   default: return 1 + 2 * int(rng() % 20);   // odd
   }
}

TEST(sample_wrap, matches_the_reference_on_random_bitmaps)
{
   SEEDED_RNG(rng);
   for (int round = 0; round < 300; round++)
      for (int bits : depths) {
         int w = random_size(rng), h = random_size(rng);
         guarded g = make_guarded(bits, w, h);
         fill_random(g.bmp, rng);
         // The clip rectangle plays no part.
         set_clip_rect(g.bmp, w / 2, h / 2, w / 2, h / 2);
         double limit = bits == 16 ? 0x1p26 : 0x1p23;
         for (int i = 0; i < 200; i++) {
            float x = random_coord(rng, w, limit), y = random_coord(rng, h, limit);
            int64_t got = sample(g.bmp, bits, x, y), want = as_returned(bits, ref_sample(g.bmp, bits, x, y));
            if (got != want) {
               destroy_guarded(g);
               FAIL() << bits << "-bit " << w << "x" << h << " " << where(x, y) << ": got "
                      << hex(uint32_t(got)) << ", want " << hex(uint32_t(want));
            }
         }
         destroy_guarded(g);
      }
}

// Beyond the range the caller guarantees: the exact whole numbers' low bits
// (finite values), position 0 (NaN, infinities).
TEST(sample_wrap, out_of_range_positions_give_the_documented_pixel)
{
   const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
   const float values[] = {nan,
                           -nan,
                           inf,
                           -inf,
                           1e30f,
                           -1e30f,
                           FLT_MAX,
                           -FLT_MAX,
                           0x1p31f,
                           -0x1p31f,
                           0x1p32f + 0x1p9f,
                           3e9f,
                           -3e9f,
                           0x1p26f + 8.0f,
                           -0x1p26f,
                           0x1p23f + 3.0f,
                           -0x1p23f - 5.0f,
                           1e10f,
                           2.5f,
                           -70000.75f};
   for (int bits : depths) {
      guarded g = make_guarded(bits, 300, 7);
      fill_uniform(g.bmp, 5);
      for (float x : values)
         for (float y : values) {
            int64_t got = sample(g.bmp, bits, x, y), want = as_returned(bits, ref_sample(g.bmp, bits, x, y));
            EXPECT_EQ(hex(uint32_t(got)), hex(uint32_t(want))) << bits << "-bit " << where(x, y);
         }
      destroy_guarded(g);
   }
}

}   // namespace

// A bitmap without pixels (0x0, w x 0 or 0 x h) has nothing to wrap onto:
// every position gives 0, and no row is read.
TEST(sample_wrap, a_bitmap_without_pixels_gives_0)
{
   const int sizes[][2] = {{0, 0}, {5, 0}, {0, 5}};
   const float positions[][2] = {{0, 0}, {2.5f, 1.25f}, {-3.75f, 7.0f}, {1e9f, -1e9f}};
   for (int bits : depths)
      for (auto &size : sizes) {
         BITMAP *bmp = create_bitmap_ex(bits, size[0], size[1]);
         ASSERT_NE(bmp, nullptr);
         for (auto &pos : positions)
            EXPECT_EQ(sample(bmp, bits, pos[0], pos[1]), 0)
               << bits << "-bit " << size[0] << "x" << size[1] << " " << where(pos[0], pos[1]);
         destroy_bitmap(bmp);
      }
}
