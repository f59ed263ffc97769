// The pixel helpers against a per-channel reference of their own, over every
// input: tubefx_rgb16/32 put each channel's top bits in its field, the
// channel readers widen a field by repeating its bits, and the two undo each
// other.  Each through the header's inline bodies (C++ here, C89 in
// pixels_inline.c) and through the library's definitions.  The same against
// Allegro 4's makecol16, getr16 and the rest is in test_core_allegro.
#include "core_support.h"

#include <climits>

// tests/core/pixels_inline.c, built as C89 at -O2: the first input at which
// a C inline body differs from the library's definition, or -1.
extern "C" long pixels_inline_rgb_differs(int bits);   // 16 or 32; input r << 16 | g << 8 | b
extern "C" long pixels_inline_channels_differs(int bits);   // 16 or 32; input the pixel (2^24 for 32)

namespace {

// The library's external definitions, reached through pointers so that no
// call is inlined from the header.
uint16_t (*volatile rgb16_called)(int, int, int) = tubefx_rgb16;
uint32_t (*volatile rgb32_called)(int, int, int) = tubefx_rgb32;
int (*volatile red16_called)(uint16_t) = tubefx_red16;
int (*volatile green16_called)(uint16_t) = tubefx_green16;
int (*volatile blue16_called)(uint16_t) = tubefx_blue16;
int (*volatile red32_called)(uint32_t) = tubefx_red32;
int (*volatile green32_called)(uint32_t) = tubefx_green32;
int (*volatile blue32_called)(uint32_t) = tubefx_blue32;

// A field of `bits` bits as 8: bit i of the result, counted from the top,
// is bit i mod `bits` of the field, counted from its top, so the field's
// pattern runs on below itself.
int repeated(uint32_t field, int bits)
{
   int v = 0;
   for (int i = 0; i < 8; i++)
      v = v * 2 + int(field >> (bits - 1 - i % bits) & 1);
   return v;
}

std::string triple(int r, int g, int b)
{
   std::string s = "(";   // appended, not "(" + ...: GCC 12 warns of that wrongly (-Wrestrict)
   s += std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
   return s;
}

struct known_pixel {
   int r, g, b;
   uint32_t want16, want32;
};

// clang-format off
const known_pixel known_pixels[] = {
   {0, 0, 0, 0x0000, 0x000000},
   {255, 255, 255, 0xFFFF, 0xFFFFFF},
   {255, 0, 0, 0xF800, 0xFF0000},
   {0, 255, 0, 0x07E0, 0x00FF00},
   {0, 0, 255, 0x001F, 0x0000FF},
   {255, 128, 0, 0xFC00, 0xFF8000},
   {7, 3, 7, 0x0000, 0x070307},   // below the first step of each 16-bit field
   {8, 4, 8, 0x0821, 0x080408},
   {0x12, 0x34, 0x56, 0x11AA, 0x123456},
};
// clang-format on

TEST(core_pixels, known_values)
{
   for (const known_pixel &k : known_pixels) {
      SCOPED_TRACE(triple(k.r, k.g, k.b));
      EXPECT_EQ(hex(tubefx_rgb16(k.r, k.g, k.b)), hex(k.want16)) << "inline";
      EXPECT_EQ(hex(rgb16_called(k.r, k.g, k.b)), hex(k.want16)) << "called";
      EXPECT_EQ(hex(tubefx_rgb32(k.r, k.g, k.b)), hex(k.want32)) << "inline";
      EXPECT_EQ(hex(rgb32_called(k.r, k.g, k.b)), hex(k.want32)) << "called";
   }
   EXPECT_EQ(tubefx_red16(0x0800), 8);   // R = 1: 00001 000 becomes 00001 000
   EXPECT_EQ(tubefx_red16(0x2000), 33);   // R = 4: 00100 001
   EXPECT_EQ(tubefx_green16(0x07E0), 255);
   EXPECT_EQ(tubefx_green16(0x0420), 134);   // G = 33: 100001 10
   EXPECT_EQ(tubefx_blue16(0x001F), 255);
   EXPECT_EQ(tubefx_blue16(0x0010), 132);   // B = 16: 10000 100
   EXPECT_EQ(tubefx_red32(0xFF123456), 0x12);
   EXPECT_EQ(tubefx_green32(0xFF123456), 0x34);
   EXPECT_EQ(tubefx_blue32(0xFF123456), 0x56);
}

// Every (r, g, b): the 5-6-5 fields are r * 32 / 256, g * 64 / 256 and
// b * 32 / 256, the 8-8-8 ones the channels themselves.
TEST(core_pixels, rgb_packs_every_colour)
{
   for (int r = 0; r < 256; r++)
      for (int g = 0; g < 256; g++)
         for (int b = 0; b < 256; b++) {
            const uint32_t want16 = make16(r * 32 / 256, g * 64 / 256, b * 32 / 256);
            const uint32_t want32 = make32(r, g, b);
            const uint32_t got16 = tubefx_rgb16(r, g, b), got32 = tubefx_rgb32(r, g, b);
            if (got16 != want16 || rgb16_called(r, g, b) != want16)
               FAIL() << "tubefx_rgb16" << triple(r, g, b) << " = " << hex(got16) << " (called "
                      << hex(rgb16_called(r, g, b)) << "), want " << hex(want16);
            if (got32 != want32 || rgb32_called(r, g, b) != want32)
               FAIL() << "tubefx_rgb32" << triple(r, g, b) << " = " << hex(got32) << " (called "
                      << hex(rgb32_called(r, g, b)) << "), want " << hex(want32);
         }
}

// Only the low 8 bits of each argument count: v + 256 k packs as v, in
// each channel, for k across the int range.
TEST(core_pixels, rgb_takes_the_low_8_bits_of_each_channel)
{
   const int ks[] = {-8388608, -65536, -2, -1, 1, 2, 255, 65536, 8388607};
   for (int v = 0; v < 256; v++)
      for (int k : ks) {
         const int w = v + 256 * k;   // within int for every v and k above
         const int as[3][3] = {{w, 0x55, 0xAA}, {0x55, w, 0xAA}, {0x55, 0xAA, w}};
         const int bs[3][3] = {{v, 0x55, 0xAA}, {0x55, v, 0xAA}, {0x55, 0xAA, v}};
         for (int c = 0; c < 3; c++) {
            const int *a = as[c], *b = bs[c];
            const uint16_t want16 = tubefx_rgb16(b[0], b[1], b[2]);
            const uint32_t want32 = tubefx_rgb32(b[0], b[1], b[2]);
            ASSERT_EQ(hex(tubefx_rgb16(a[0], a[1], a[2])), hex(want16)) << "tubefx_rgb16" << triple(a[0], a[1], a[2]);
            ASSERT_EQ(hex(rgb16_called(a[0], a[1], a[2])), hex(want16)) << "tubefx_rgb16" << triple(a[0], a[1], a[2]);
            ASSERT_EQ(hex(tubefx_rgb32(a[0], a[1], a[2])), hex(want32)) << "tubefx_rgb32" << triple(a[0], a[1], a[2]);
            ASSERT_EQ(hex(rgb32_called(a[0], a[1], a[2])), hex(want32)) << "tubefx_rgb32" << triple(a[0], a[1], a[2]);
         }
      }
   EXPECT_EQ(hex(tubefx_rgb16(INT_MIN, INT_MAX, -1)), hex(tubefx_rgb16(0, 255, 255)));
   EXPECT_EQ(hex(tubefx_rgb32(INT_MIN, INT_MAX, -1)), hex(tubefx_rgb32(0, 255, 255)));
}

// Every 5-6-5 pixel: each channel is its field's bits repeated to 8, and
// packing the three gives the pixel back.
TEST(core_pixels, channels16_of_every_pixel)
{
   for (uint32_t c = 0; c <= 0xFFFF; c++) {
      const uint16_t p = uint16_t(c);
      const rgb f = channels16(c);
      const int want[3] = {repeated(uint32_t(f.r), 5), repeated(uint32_t(f.g), 6), repeated(uint32_t(f.b), 5)};
      const int got[3] = {tubefx_red16(p), tubefx_green16(p), tubefx_blue16(p)};
      const int called[3] = {red16_called(p), green16_called(p), blue16_called(p)};
      for (int i = 0; i < 3; i++)
         if (got[i] != want[i] || called[i] != want[i])
            FAIL() << "channel " << "rgb"[i] << " of " << hex(c) << " = " << got[i] << " (called " << called[i]
                   << "), want " << want[i];
      const uint16_t back = tubefx_rgb16(got[0], got[1], got[2]);
      if (back != c)
         FAIL() << "tubefx_rgb16 of the channels of " << hex(c) << " = " << hex(back);
   }
}

// Every 8-8-8 pixel, each with a random top byte (seeded): the channels are
// the bytes, the top byte ignored, and packing gives the pixel back with
// top byte 0.
TEST(core_pixels, channels32_of_every_pixel)
{
   SEEDED_RNG(rng);
   for (uint32_t low = 0; low <= 0xFFFFFF; low++) {
      const uint32_t c = low | uint32_t(rng() & 0xFF) << 24;
      const rgb want = channels32(c);
      const int got[3] = {tubefx_red32(c), tubefx_green32(c), tubefx_blue32(c)};
      const int called[3] = {red32_called(c), green32_called(c), blue32_called(c)};
      if (got[0] != want.r || got[1] != want.g || got[2] != want.b || called[0] != want.r ||
          called[1] != want.g || called[2] != want.b)
         FAIL() << "channels of " << hex(c) << " = " << triple(got[0], got[1], got[2]) << " (called "
                << triple(called[0], called[1], called[2]) << "), want " << triple(want.r, want.g, want.b);
      const uint32_t back = tubefx_rgb32(got[0], got[1], got[2]);
      if (back != low)
         FAIL() << "tubefx_rgb32 of the channels of " << hex(c) << " = " << hex(back);
   }
}

// The C inline bodies, compiled as C89 (the casts are C casts there), give
// the library's results over every input.
TEST(core_pixels, c_inline_bodies_are_the_library)
{
   for (int bits : {16, 32}) {
      SCOPED_TRACE(std::to_string(bits) + "-bit");
      const long rgb = pixels_inline_rgb_differs(bits);
      EXPECT_EQ(rgb, -1) << "first differing (r, g, b): " << triple(int(rgb >> 16 & 255), int(rgb >> 8 & 255),
                                                                  int(rgb & 255));
      const long pixel = pixels_inline_channels_differs(bits);
      EXPECT_EQ(pixel, -1) << "first differing pixel: " << hex(uint32_t(pixel));
   }
}

}   // namespace
