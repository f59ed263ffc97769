// The tints and the row smears over views of every shape, on every SIMD
// path and every width up to two vectors and a tail, against references
// built from the per-channel blends; nothing outside the views written.
#include "core_support.h"

#include "simd/simd.h"

namespace {

// Levels of every kind: the low 8 bits count.
int random_level(rng_t &rng)
{
   // An even choice between plain levels, the two ends, levels with a multiple of 256 added, and
   // any 32-bit value, negative ones included.
   switch (rng() % 4) {
   case 0: return biased_int(rng, 0, 255);
   case 1: return int(rng() % 8) + 248 * int(rng() % 2);   // the copying and the filling ends
   // Adds -512 to 512 in steps of 256, which leaves the low 8 bits, and so the expected result,
   // unchanged.
   case 2: return biased_int(rng, 0, 255) + 256 * (int(rng() % 5) - 2);
   default: return int(uint32_t(rng()));
   }
}

// Takes w and h apart from the view because the source may be larger than the destination; only
// its top left w x h pixels count. The result is row after row without padding.
std::vector<uint32_t> ref_tint(int depth, const tubefx_view &src, int w, int h, uint32_t colour, int level)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const uint32_t p = view_px(src, x, y);
         // The mask comes before the division, so negative levels work: -1 becomes 255 and then
         // weight 31 - 31 = 0, the colour alone. Level 263 becomes 7 and then weight 31, the pixel
         // alone.
         out.push_back(depth == 16 ? ref_blend16(colour, p, 31 - (level & 255) / 8)
                                   : ref_blend32(p, colour, level & 255));
      }
   return out;
}

void tint(int depth, const tubefx_view &src, const tubefx_view &dst, uint32_t colour, int level)
{
   if (depth == 16)
      tubefx_tint16(&src, &dst, uint16_t(colour), level);
   else
      tubefx_tint32(&src, &dst, colour, level);
}

// Each round tints twice: from a separate source into dst, then dst onto itself, where a routine
// that reads a pixel after writing it would give itself away.
void check_tints(int depth)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++)
         for (int w = 0; w <= max_row_width; w++) {
            const int h = 1 + int(rng() % 3), level = random_level(rng);
            const uint32_t colour = depth == 16 ? biased16(rng) : biased32(rng);
            SCOPED_TRACE(std::string(simd_name(path)) + ", dst " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", colour " + hex(colour) + ", level " + std::to_string(level));
            canvas dst = make_canvas(depth, w, h, shape, rng);
            // Up to 2 pixels wider and 1 row higher than dst, so the routine has to take its size
            // from dst. The next shape in turn gives the two views different layouts.
            canvas src = make_canvas(depth, w + int(rng() % 3), h + int(rng() % 2), (shape + 1) % shape_count, rng);
            const std::vector<uint32_t> want = ref_tint(depth, src.view, w, h, colour, level);
            tint(depth, src.view, dst.view, colour, level);
            ASSERT_TRUE(same_pixels(view_pixels(dst.view), want, w));
            ASSERT_TRUE(untouched_outside(dst));
            ASSERT_TRUE(untouched_outside(src.buf, {}));
            // In place: dst is src.
            const std::vector<uint32_t> again = ref_tint(depth, dst.view, w, h, colour, level);
            // The expected pixels are worked out just above from what dst holds now, before this
            // call overwrites them.
            tint(depth, dst.view, dst.view, colour, level);
            ASSERT_TRUE(same_pixels(view_pixels(dst.view), again, w)) << "in place";
            ASSERT_TRUE(untouched_outside(dst));
         }
   }
}

TEST(core_tint, tint16_blends_the_colour_toward_each_pixel)
{
   check_tints(16);
}

TEST(core_tint, tint32_blends_each_pixel_toward_the_colour)
{
   check_tints(32);
}

// The ends of the levels: 0..7 copy (16-bit), 0 copies with the top byte
// cleared (32-bit), 248..255 and 255 fill with the colour; 256 counts as 0.
TEST(core_tint, level_ends_copy_and_fill)
{
   SEEDED_RNG(rng);
   for (int depth : {16, 32}) {
      canvas src = make_canvas(depth, 21, 3, shape_padded, rng);
      canvas dst = make_canvas(depth, 21, 3, shape_bottom_up, rng);
      // The 32-bit colour has a top byte set on purpose: the mask drops it, so a fill is expected
      // to give 0x2468AC.
      const uint32_t colour = depth == 16 ? 0x1357 : 0xAB2468AC;
      const uint32_t mask = depth == 16 ? 0xFFFF : 0xFFFFFF;
      for (int level : {0, 7, 256, 263, -256}) {
         // Only the 16-bit tint drops the low 3 bits of the level. At 32 bits, 7 and 263 would
         // blend a little, so just the levels whose low byte is 0 are copies.
         if (depth == 32 && (level & 255) != 0)
            continue;
         tint(depth, src.view, dst.view, colour, level);
         std::vector<uint32_t> want = view_pixels(src.view);
         for (uint32_t &p : want)
            p &= mask;
         EXPECT_TRUE(same_pixels(view_pixels(dst.view), want, 21)) << depth << "-bit level " << level;
      }
      // -1 and 511 both have a low byte of 255. 248 fills at 16 bits only, since 248 / 8 is
      // already 31.
      for (int level : {248, 255, -1, 511}) {
         if (depth == 32 && (level & 255) != 255)
            continue;
         tint(depth, src.view, dst.view, colour, level);
         EXPECT_TRUE(same_pixels(view_pixels(dst.view), std::vector<uint32_t>(21 * 3, colour & mask), 21))
            << depth << "-bit level " << level;
      }
   }
}

// ---- smears -------------------------------------------------------------------

std::vector<uint32_t> ref_smear(int depth, const tubefx_view &v, int level)
{
   // Works on a copy, so the view still has its starting pixels when the routine under test gets
   // it.
   std::vector<uint32_t> px = view_pixels(v);
   const int w = v.w;
   if (depth == 32 && (level & 255) == 0)
      return px;   // writes nothing: the top bytes stay too
   for (int y = 0; y < v.h; y++)
      for (int x = 1; x < w; x++) {
         uint32_t &p = px[size_t(y) * w + x];
         // Read after the previous turn wrote it through p, so the smear builds up along the row.
         // At level 255 and 16 bits each pixel takes its left one whole, and a row A B C becomes A
         // A A. Rows of width 0 or 1 never get here.
         const uint32_t left = px[size_t(y) * w + x - 1];
         p = depth == 16 ? ref_blend16(left, p, 31 - (level & 255) / 8) : ref_blend32(p, left, level & 255);
      }
   return px;
}

void smear(int depth, const tubefx_view &v, int level)
{
   if (depth == 16)
      tubefx_smear_rows16(&v, level);
   else
      tubefx_smear_rows32(&v, level);
}

// Smears work in place, so there is one canvas and no source. The reference must be taken before
// the call.
void check_smears(int depth)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int shape = 0; shape < shape_count; shape++)
         for (int w = 0; w <= max_row_width; w++) {
            const int h = 1 + int(rng() % 3), level = random_level(rng);
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + shape_name(shape) + " " + std::to_string(w) + "x" +
                         std::to_string(h) + ", level " + std::to_string(level));
            canvas c = make_canvas(depth, w, h, shape, rng);
            const std::vector<uint32_t> want = ref_smear(depth, c.view, level);
            smear(depth, c.view, level);
            ASSERT_TRUE(same_pixels(view_pixels(c.view), want, w));
            ASSERT_TRUE(untouched_outside(c));
         }
   }
}

TEST(core_smear, smear_rows16_blends_each_pixel_with_the_smeared_left_one)
{
   check_smears(16);
}

TEST(core_smear, smear_rows32_blends_each_pixel_toward_the_smeared_left_one)
{
   check_smears(32);
}

// Taller views: every row is smeared on its own, on every path.
TEST(core_smear, every_row_of_a_tall_view)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (int depth : {16, 32})
         for (int shape = 0; shape < shape_count; shape++) {
            // 1..254 keeps clear of the 32-bit ends, where nothing is written or the first pixel
            // fills the row. At 16 bits, levels 1..7 still leave the pixels as they are.
            const int level = 1 + int(rng() % 254);
            SCOPED_TRACE(std::string(simd_name(path)) + ", " + std::to_string(depth) + "-bit " + shape_name(shape) +
                         ", level " + std::to_string(level));
            // 41 rows leave one over for code that takes them in groups of 2, 4 or 8, and 37
            // pixels leave a tail in each row. Mixing up rows would carry one row's colour into
            // another.
            canvas c = make_canvas(depth, 37, 41, shape, rng);
            const std::vector<uint32_t> want = ref_smear(depth, c.view, level);
            smear(depth, c.view, level);
            ASSERT_TRUE(same_pixels(view_pixels(c.view), want, 37));
            ASSERT_TRUE(untouched_outside(c));
         }
   }
}

}   // namespace
