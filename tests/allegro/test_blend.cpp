// The packed blends against their worked examples and against an
// independent per-channel reference.
#include "support.h"

#include <tubefx/effects.h>
#include "base/packed.h"

using namespace tubefx;

namespace {

// One row of the table: blending a towards b at this weight must give want. The weight runs from 0
// to 31 when bits is 16 and from 0 to 255 when it is 32.
struct blend_case {
   int bits;   // 16 or 32
   uint32_t a, b;
   int weight;
   uint32_t want;
   // Joins the failure trace; empty where the row needs no remark.
   const char *shows;
};

// Rounding happens on the packed value, not channel by channel. In the first row red is 31 * 22 /
// 32 = 21 and green 63 * 22 / 32 = 43, yet blue is 22: the packed product passes 2^31 and turns
// negative, and truncating that towards zero lifts the lowest channel by one. In the carry row the
// red-blue step 0x8000 added to a's 0x00FF00 gives 0x017F00, so red becomes 1 where 1 * 128 / 256
// alone would give 0.
const blend_case worked[] = {
   {16, 0x0000, 0xFFFF, 22, 0xAD76, "product wraps negative: blue rounds up"},
   {16, 0xFFFF, 0x0000, 22, 0x4A69, ""},
   {16, 0x0000, 0xFFFF, 16, 0x7BEF, ""},
   {16, 0xFFFF, 0x0000, 16, 0x7BF0, "half-way mix depends on the order"},
   {16, 0x0000, 0xFFFF, 30, 0xEF7E, ""},
   {16, 0x0000, 0xFFFF, 31, 0xFFFF, "top weight gives b"},
   {16, 0x0000, 0xFFFF, 1, 0x0020, "green moves one step"},
   {16, 0xF800, 0x001F, 16, 0x7810, ""},
   {16, 0x001F, 0xF800, 16, 0x780F, ""},
   {32, 0x000000, 0xFFFFFF, 128, 0x7F7F7F, ""},
   {32, 0xFFFFFF, 0x000000, 128, 0x808080, ""},
   {32, 0x000000, 0xFFFFFF, 254, 0xFDFDFE, "red-blue product wraps: blue rounds up"},
   {32, 0x00FF00, 0x010000, 128, 0x017F00, "carry through a's green bits"},
   {32, 0x0000FF, 0x00FF00, 128, 0x008080, ""},
   {32, 0x00FF00, 0x0000FF, 128, 0x007F7F, ""},
   {32, 0xFF123456, 0x00ABCDEF, 0, 0x00123456, "top byte cleared"},
   {32, 0xFF123456, 0x00ABCDEF, 255, 0x00ABCDEF, ""},
};

TEST(blend, worked_examples)
{
   for (const blend_case &c : worked) {
      SCOPED_TRACE(std::to_string(c.bits) + ": " + hex(c.a) + " " + hex(c.b) + " w" +
                   std::to_string(c.weight) + " " + c.shows);
      uint32_t got = c.bits == 16 ? uint32_t(blend16(int(c.a), int(c.b), c.weight))
                                  : uint32_t(blend32(int(c.a), int(c.b), c.weight));
      EXPECT_EQ(hex(got), hex(c.want));
      // The reference must agree with the worked examples too, or it checks nothing.
      uint32_t ref = c.bits == 16 ? ref_blend16(c.a, c.b, c.weight) : ref_blend32(c.a, c.b, c.weight);
      EXPECT_EQ(hex(ref), hex(c.want));
   }
}

// The top weights 31 and 255 count as 32 and 256, so the shift returns b exactly. Taken as 31 /
// 32, a channel going from 0 to 31 would stop at 30.
TEST(blend, end_weights_give_the_inputs)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 200000; i++) {
      // Garbage above the pixel bits must not matter.
      uint32_t a = biased16(rng, true), b = biased16(rng, true);
      ASSERT_EQ(uint32_t(blend16(int(a), int(b), 0)), a & 0xFFFF) << hex(a) << " " << hex(b);
      ASSERT_EQ(uint32_t(blend16(int(a), int(b), 31)), b & 0xFFFF) << hex(a) << " " << hex(b);
      uint32_t c = biased32(rng), d = biased32(rng);
      ASSERT_EQ(uint32_t(blend32(int(c), int(d), 0)), c & 0xFFFFFF) << hex(c) << " " << hex(d);
      ASSERT_EQ(uint32_t(blend32(int(c), int(d), 255)), d & 0xFFFFFF) << hex(c) << " " << hex(d);
   }
}

// Takes the bounds in either order, since a channel may fall as well as rise from a to b:
// between(16, 31, 0) holds.
bool between(int v, int x, int y)
{
   return v >= std::min(x, y) && v <= std::max(x, y);
}

// Packed rounding may move a channel by one step, but must not carry it past either input.
TEST(blend, channels_stay_between_the_inputs)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 500000; i++) {
      uint32_t a = biased16(rng), b = biased16(rng);
      int w = biased_int(rng, 0, 31);
      rgb r = channels16(uint32_t(blend16(int(a), int(b), w))), ca = channels16(a), cb = channels16(b);
      ASSERT_TRUE(between(r.r, ca.r, cb.r) && between(r.g, ca.g, cb.g) && between(r.b, ca.b, cb.b))
         << hex(a) << " " << hex(b) << " w" << w;
      uint32_t c = biased32(rng), d = biased32(rng);
      int v = biased_int(rng, 0, 255);
      uint32_t m = uint32_t(blend32(int(c), int(d), v));
      rgb s = channels32(m), cc = channels32(c), cd = channels32(d);
      // The channel comparison below speaks of red, green and blue only, so the cleared top byte
      // needs its own check.
      ASSERT_EQ(m >> 24, 0u);
      ASSERT_TRUE(between(s.r, cc.r, cd.r) && between(s.g, cc.g, cd.g) && between(s.b, cc.b, cd.b))
         << hex(c) << " " << hex(d) << " w" << v;
   }
}

// 4,000,000 random pairs of pixel() and weights 0..top through `blend`
// against `ref`; the first difference fails the test.
template <class Pixel, class Blend, class Ref>
void random_pairs_match_the_reference(const char *name, int top, Pixel pixel, Blend blend, Ref ref)
{
   SEEDED_RNG(rng);
   for (int i = 0; i < 4000000; i++) {
      // The two initialisers run in order, so the same generator state yields the same pair.
      uint32_t a = pixel(rng), b = pixel(rng);
      int w = biased_int(rng, 0, top);
      uint32_t got = uint32_t(blend(int(a), int(b), w));
      if (got != ref(a, b, w))
         FAIL() << "case " << i << ": " << name << "(" << hex(a) << ", " << hex(b) << ", " << w
                << ") = " << hex(got) << ", want " << hex(ref(a, b, w));
   }
}

TEST(blend, blend16_matches_the_per_channel_reference)
{
   // Exhaustive over every first pixel and weight for a few second pixels,
   // then random pairs.
   const uint32_t seconds[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x1234};
   // 7 * 65536 * 32 = 14,680,064 calls. A mismatch leaves the whole test, so the random pairs run
   // only after a full pass.
   for (uint32_t b : seconds)
      for (uint32_t a = 0; a < 0x10000; a++)
         for (int w = 0; w < 32; w++) {
            uint32_t got = uint32_t(blend16(int(a), int(b), w));
            if (got != ref_blend16(a, b, w))
               FAIL() << "blend16(" << hex(a) << ", " << hex(b) << ", " << w << ") = " << hex(got)
                      << ", want " << hex(ref_blend16(a, b, w));
         }
   // The lambda fixes the one-argument form of biased16, without the request for garbage above the
   // pixel bits.
   random_pairs_match_the_reference(
      "blend16", 31, [](rng_t &rng) { return biased16(rng); }, blend16, ref_blend16);
}

TEST(blend, blend32_matches_the_per_channel_reference)
{
   random_pairs_match_the_reference(
      "blend32", 255, [](rng_t &rng) { return biased32(rng); }, blend32, ref_blend32);
}

TEST(packed, helpers_over_their_whole_domains)
{
   // The round trip must lose nothing, and bits above the low 16 must not leak into the spread
   // form.
   for (uint32_t v = 0; v < 0x10000; v++) {
      ASSERT_EQ(pack16(spread16(v)), v);
      ASSERT_EQ(pack16(spread16(v | 0xABCD0000u)), v);
      // Only the channel bits survive in the spread form.
      ASSERT_EQ(spread16(v) & ~0x07E0F81Fu, 0u);
   }
   // Only the top weight is raised, to the full divisor 32; the others pass unchanged.
   for (int w = 0; w < 32; w++)
      ASSERT_EQ(scale5(w), w == 31 ? 32 : w);
   for (int w = 0; w < 256; w++)
      ASSERT_EQ(scale8(w), w == 255 ? 256 : w);
   // Division by 2^s towards zero, which a bare arithmetic shift does not give: -1 >> 5 is -1 and
   // -33 >> 5 is -2, where the table wants 0 and -1. The two extremes check that the rounding does
   // not overflow.
   struct {
      int32_t p;
      int s;
      int32_t want;
   } shifts[] = {
      {0, 5, 0},
      {31, 5, 0},
      {32, 5, 1},
      {-1, 5, 0},
      {-31, 5, 0},
      {-32, 5, -1},
      {-33, 5, -1},
      {-255, 8, 0},
      {-256, 8, -1},
      {INT32_MIN, 8, INT32_MIN / 256},
      {INT32_MAX, 5, INT32_MAX / 32},
   };
   for (auto &c : shifts)
      EXPECT_EQ(trunc_shift(c.p, c.s), c.want) << c.p << " >> " << c.s;
}

}   // namespace
