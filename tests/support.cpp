/*
 * Gives the tests their random inputs, reference blends, pixel access and program entry. The
 * random helpers favour extreme values, and the fills write them through put_px. The reference
 * blends work channel by channel in 64-bit integers and reproduce the rounding of packed
 * arithmetic. A guarded bitmap is made, drawn on, compared with its saved border and then
 * destroyed, in that order. main starts Allegro before a test can create a bitmap; the define must
 * precede the headers so that Allegro leaves main alone.
 */
#define ALLEGRO_NO_MAGIC_MAIN
#include "support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

uint64_t test_seed()
{
   // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal; text without a number gives seed
   // 0.
   if (const char *s = std::getenv("TUBEFX_SEED"))
      return std::strtoull(s, nullptr, 0);
   return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
}

// A quarter of the draws give 0, a quarter the maximum (31 for 5 bits), the rest are uniform.
uint32_t biased_channel(rng_t &rng, int bits)
{
   uint32_t top = (1u << bits) - 1;
   switch (rng() & 3) {
   case 0: return 0;
   case 1: return top;
   default: return uint32_t(rng()) & top;
   }
}

uint32_t biased16(rng_t &rng, bool wide)
{
   uint32_t p = make16(int(biased_channel(rng, 5)), int(biased_channel(rng, 6)), int(biased_channel(rng, 5)));
   // Random upper bits show whether a routine lets them affect its 16-bit result.
   if (wide)
      p |= uint32_t(rng()) << 16;
   return p;
}

uint32_t biased32(rng_t &rng)
{
   uint32_t p = make32(int(biased_channel(rng, 8)), int(biased_channel(rng, 8)), int(biased_channel(rng, 8)));
   return p | (uint32_t(rng()) << 24);
}

int biased_int(rng_t &rng, int lo, int hi)
{
   switch (rng() & 3) {
   case 0: return lo;
   case 1: return hi;
   // The span includes hi: lo -2 and hi 3 give remainders 0 to 5.
   default: return lo + int(rng() % uint64_t(int64_t(hi) - lo + 1));
   }
}

// floor(n / d) for d > 0.
static int64_t floor_div(int64_t n, int64_t d)
{
   // Division truncates toward zero, so negatives are rounded by hand: -7 / 32 becomes -(38 / 32)
   // = -1.
   return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// n / d rounded down when `down`, else up, d > 0.
static int64_t round_div(int64_t n, int64_t d, bool down)
{
   return down ? floor_div(n, d) : -floor_div(-n, d);
}

uint32_t ref_blend16(uint32_t a, uint32_t b, int weight)
{
   int64_t s = weight == 31 ? 32 : weight;
   rgb ca = channels16(a), cb = channels16(b);
   int64_t dr = cb.r - ca.r, dg = cb.g - ca.g, db = cb.b - ca.b;
   // The packed product: green at bit 21, red at bit 11, blue at bit 0,
   // times the scaled weight, wrapped to 32 bits.
   uint32_t p = uint32_t(uint64_t((dg * (1 << 21) + dr * (1 << 11) + db) * s));
   // Blue's rounding follows the top bit of the wrapped product, not the sign of db. Blending 0
   // with 0xFFFF at 22 puts 63 * 22 = 1386 at bit 21, which sets bit 31, so blue's 682 / 32 rounds
   // up to 22.
   bool p_negative = (p >> 31) != 0;
   int r = int(ca.r + floor_div(dr * s, 32));
   int g = int(ca.g + floor_div(dg * s, 32));
   int bl = int(ca.b + round_div(db * s, 32, !p_negative));
   return make16(r, g, bl);
}

uint32_t ref_blend32(uint32_t a, uint32_t b, int weight)
{
   int64_t s = weight == 255 ? 256 : weight;
   rgb ca = channels32(a), cb = channels32(b);
   int64_t dr = cb.r - ca.r, dg = cb.g - ca.g, db = cb.b - ca.b;
   uint32_t p1 = uint32_t(uint64_t((dr * 65536 + db) * s));
   bool p1_negative = (p1 >> 31) != 0;
   // The lower channel of a carries in as a fraction: with dr * s = 1 and green 255, red rises by
   // one.
   int r = int(ca.r + floor_div(dr * s + ca.g, 256));
   int g = int(ca.g + floor_div(dg * s + ca.b, 256));
   int bl = int(ca.b + round_div(db * s, 256, !p1_negative));
   return make32(r, g, bl);
}

std::string hex(uint32_t v)
{
   char buf[16];
   std::snprintf(buf, sizeof buf, "0x%08X", v);
   return buf;
}

uint32_t get_px(const BITMAP *bmp, int x, int y)
{
   // Direct access to the row, without clipping: x and y must lie inside a memory bitmap.
   if (bitmap_color_depth(const_cast<BITMAP *>(bmp)) == 32)
      return reinterpret_cast<const uint32_t *>(bmp->line[y])[x];
   return reinterpret_cast<const uint16_t *>(bmp->line[y])[x];
}

void put_px(BITMAP *bmp, int x, int y, uint32_t v)
{
   if (bitmap_color_depth(bmp) == 32)
      reinterpret_cast<uint32_t *>(bmp->line[y])[x] = v;
   else
      reinterpret_cast<uint16_t *>(bmp->line[y])[x] = uint16_t(v);
}

guarded make_guarded(int depth, int w, int h, int guard)
{
   guarded g{};
   g.guard = guard;
   g.parent = create_bitmap_ex(depth, w + 2 * guard, h + 2 * guard);
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++) {
         uint32_t v = 0xA5C3E187u ^ uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
         put_px(g.parent, x, y, depth == 32 ? v : (v & 0xFFFF));
      }
   // The sub-bitmap shares the parent's pixels, so a write just past its edge lands in the border.
   g.bmp = create_sub_bitmap(g.parent, guard, guard, w, h);
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++)
         g.saved.push_back(get_px(g.parent, x, y));
   return g;
}

void destroy_guarded(guarded &g)
{
   // The sub-bitmap goes first because its pixels belong to the parent.
   destroy_bitmap(g.bmp);
   destroy_bitmap(g.parent);
   g.bmp = g.parent = nullptr;
}

bool guard_intact(const guarded &g)
{
   int w = g.bmp->w, h = g.bmp->h;
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++) {
         bool inside = x >= g.guard && x < g.guard + w && y >= g.guard && y < g.guard + h;
         // The index matches the row-by-row order in which make_guarded saved the pixels.
         if (!inside && get_px(g.parent, x, y) != g.saved[size_t(y) * g.parent->w + x])
            return false;
      }
   return true;
}

void fill_random(BITMAP *bmp, rng_t &rng)
{
   bool wide = bitmap_color_depth(bmp) == 32;
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         put_px(bmp, x, y, wide ? biased32(rng) : biased16(rng));
}

void fill_uniform(BITMAP *bmp, uint64_t seed)
{
   rng_t rng(seed);
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         put_px(bmp, x, y, uint32_t(rng()));
}

::testing::AssertionResult same_pixels(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                                       int w)
{
   if (got.size() != want.size())
      return ::testing::AssertionFailure() << "size " << got.size() << " != " << want.size();
   // With w 10, index 23 is reported as (3, 2).
   for (size_t i = 0; i < got.size(); i++)
      if (got[i] != want[i])
         return ::testing::AssertionFailure()
                << "first difference at (" << i % size_t(w) << ", " << i / size_t(w) << "): got "
                << hex(got[i]) << ", want " << hex(want[i]);
   return ::testing::AssertionSuccess();
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   // SYSTEM_NONE needs no display, which is enough for memory bitmaps.
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "cannot start the library: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(16);
   return RUN_ALL_TESTS();
}
