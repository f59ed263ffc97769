// The Allegro 4 routines of effects.h are the core's on the bitmaps'
// pixels: each wrapper on memory bitmaps, sub-bitmaps and bitmaps whose
// line[] rows are swapped or lie unevenly apart gives exactly what the core
// gives on views of the same pixels (for rows no view can describe, on a
// bitmap of one block holding the same rows: a per-row reference).  And the
// core's pixel helpers are Allegro's makecol16/32 and getr16 .. getb32 in
// the core's layout, over every input.
#include "routines.h"
#include "support.h"

#include <tubefx/effects.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// How the bitmaps of a case are made.
enum bitmap_kind {
   k_memory,    // create_bitmap_ex
   k_sub,       // a sub-bitmap at (3, 2) of a larger parent
   k_swapped,   // a memory bitmap with each pair of line[] entries swapped
   k_uneven,    // line[] rows in a block of their own, bottom row first, unevenly apart
   k_count
};

const char *kind_name(int k)
{
   switch (k) {
   case k_memory: return "memory bitmap";
   case k_sub: return "sub-bitmap";
   case k_swapped: return "swapped rows";
   default: return "uneven rows";
   }
}

// A bitmap of a kind and whatever it needs freed with it.
struct made_bitmap {
   BITMAP *parent = nullptr, *bmp = nullptr;
   std::unique_ptr<uint32_t[]> rows;   // k_uneven's rows
   made_bitmap() = default;
   made_bitmap(made_bitmap &&o) noexcept : parent(o.parent), bmp(o.bmp), rows(std::move(o.rows))
   {
      o.parent = o.bmp = nullptr;
   }
   made_bitmap &operator=(made_bitmap &&o) noexcept
   {
      std::swap(parent, o.parent);
      std::swap(bmp, o.bmp);
      std::swap(rows, o.rows);
      return *this;
   }
   made_bitmap(const made_bitmap &) = delete;
   made_bitmap &operator=(const made_bitmap &) = delete;
   ~made_bitmap()
   {
      if (bmp)
         destroy_bitmap(bmp);
      if (parent)
         destroy_bitmap(parent);
   }
};

made_bitmap make_kind(int kind, int depth, int w, int h)
{
   made_bitmap m;
   switch (kind) {
   case k_memory: m.bmp = create_bitmap_ex(depth, w, h); break;
   case k_sub:
      m.parent = create_bitmap_ex(depth, w + 7, h + 5);
      clear_to_color(m.parent, 0x5A5A5A5A & (depth == 16 ? 0xFFFF : 0xFFFFFFFF));
      m.bmp = create_sub_bitmap(m.parent, 3, 2, w, h);
      break;
   case k_swapped:
      m.bmp = create_bitmap_ex(depth, w, h);
      for (int y = 0; y + 1 < h; y += 2)
         std::swap(m.bmp->line[y], m.bmp->line[y + 1]);
      break;
   case k_uneven: {
      m.bmp = create_bitmap_ex(depth, w, h);
      const size_t row_words = (size_t(w) * size_t(depth / 8) + 3) / 4;
      size_t total = 0;
      for (int y = 0; y < h; y++)
         total += row_words + size_t(y % 3) * 2 + 1;
      m.rows.reset(new uint32_t[total + 1]());
      size_t at = 0;
      for (int y = h - 1; y >= 0; y--) {
         m.bmp->line[y] = reinterpret_cast<unsigned char *>(m.rows.get() + at);
         at += row_words + size_t(y % 3) * 2 + 1;
      }
      break;
   }
   }
   return m;
}

// The reference's bitmap for a case's: the same kind where a view can
// describe its rows, else one block of rows; the same pixels and clip
// rectangle.
made_bitmap make_reference(int kind, const BITMAP *of)
{
   const int depth = bitmap_color_depth(const_cast<BITMAP *>(of));
   made_bitmap m = make_kind(kind == k_sub ? k_sub : k_memory, depth, of->w, of->h);
   for (int y = 0; y < of->h; y++)
      for (int x = 0; x < of->w; x++)
         put_px(m.bmp, x, y, get_px(of, x, y));
   m.bmp->cl = of->cl, m.bmp->ct = of->ct, m.bmp->cr = of->cr, m.bmp->cb = of->cb;
   return m;
}

tubefx_view view_of(const BITMAP *bmp)
{
   const int depth = bitmap_color_depth(const_cast<BITMAP *>(bmp));
   const ptrdiff_t pitch = bmp->h > 1 ? bmp->line[1] - bmp->line[0] : ptrdiff_t(bmp->w) * (depth / 8);
   return {bmp->line[0], pitch, bmp->w, bmp->h, depth};
}

tubefx_rect clip_of(const BITMAP *bmp)
{
   return {bmp->cl, bmp->ct, bmp->cr - bmp->cl, bmp->cb - bmp->ct};
}

// The routines that the layer and the core both have, each on bitmaps (views)
// of a size of its own: the trail's larger than its area, the points' small.
struct wrapper_case {
   routine r;
   int w, h;
};

const wrapper_case wrapper_cases[] = {
   {r_trail_blend16, 323, 201}, {r_tint16, 45, 7},           {r_smear_rows16, 45, 7},      {r_smear_rows32, 45, 7},
   {r_corner_fade16, 45, 7},    {r_corner_fade32, 45, 7},    {r_sample_wrap16, 13, 9},     {r_sample_wrap32, 13, 9},
   {r_sample_wrap_row16, 13, 9}, {r_sample_wrap_row32, 13, 9}, {r_splat16, 13, 9},         {r_splat32, 13, 9},
   {r_splats16, 13, 9},         {r_splats32, 13, 9},         {r_aa_line16, 13, 9},         {r_aa_line32, 13, 9},
};

// The arguments of one call, drawn once for both.
struct call_args {
   int level, corners[4];
   uint32_t colour;
   std::vector<float> xs, ys, xy;
};

call_args random_args(rng_t &rng, const wrapper_case &c)
{
   call_args k;
   k.level = biased_int(rng, -300, 600);
   for (int &v : k.corners)
      v = biased_int(rng, 0, 256);
   k.colour = routines[c.r].depth == 16 ? biased16(rng) : biased32(rng);
   for (int i = 0; i < 40; i++) {
      k.xs.push_back(float(int(rng() % 20000) - 10000) / 256.0f);
      k.ys.push_back(float(int(rng() % 20000) - 10000) / 256.0f);
      k.xy.push_back(float(int(rng() % uint64_t((c.w + 4) * 256)) - 512) / 256.0f);
      k.xy.push_back(float(int(rng() % uint64_t((c.h + 4) * 256)) - 512) / 256.0f);
   }
   return k;
}

// The wrapper on bitmaps and the core on views; what either returns, as a
// list of values.
std::vector<int64_t> run_wrapper(const wrapper_case &c, BITMAP *const *b, const call_args &k)
{
   std::vector<int64_t> out;
   const int *cn = k.corners;
   const int n = int(k.xs.size());
   switch (c.r) {
   case r_trail_blend16: trail_blend16(b[0], b[1]); break;
   case r_tint16: tint16(b[0], b[1], int(k.colour), k.level); break;
   case r_smear_rows16: smear_rows16(b[0], k.level); break;
   case r_smear_rows32: smear_rows32(b[0], k.level); break;
   case r_corner_fade16: corner_fade16(b[0], b[1], b[2], cn[0], cn[1], cn[2], cn[3]); break;
   case r_corner_fade32: corner_fade32(b[0], b[1], b[2], cn[0], cn[1], cn[2], cn[3]); break;
   case r_sample_wrap16:
      for (int i = 0; i < n; i++)
         out.push_back(uint16_t(sample_wrap16(b[0], k.xs[size_t(i)], k.ys[size_t(i)])));
      break;
   case r_sample_wrap32:
      for (int i = 0; i < n; i++)
         out.push_back(uint32_t(sample_wrap32(b[0], k.xs[size_t(i)], k.ys[size_t(i)])));
      break;
   case r_sample_wrap_row16: {
      std::vector<uint16_t> row(k.xs.size());
      sample_wrap_row16(b[0], k.xs.data(), k.ys.data(), n, row.data());
      out.assign(row.begin(), row.end());
      break;
   }
   case r_sample_wrap_row32: {
      std::vector<uint32_t> row(k.xs.size());
      sample_wrap_row32(b[0], k.xs.data(), k.ys.data(), n, row.data());
      out.assign(row.begin(), row.end());
      break;
   }
   case r_splat16:
      for (size_t i = 0; i < k.xy.size(); i += 2)
         out.push_back(splat16(b[0], k.xy[i], k.xy[i + 1], uint16_t(k.colour)));
      break;
   case r_splat32:
      for (size_t i = 0; i < k.xy.size(); i += 2)
         out.push_back(splat32(b[0], k.xy[i], k.xy[i + 1], int(k.colour)));
      break;
   case r_splats16: out.push_back(splats16(b[0], k.xy.data(), n, uint16_t(k.colour))); break;
   case r_splats32: out.push_back(splats32(b[0], k.xy.data(), n, int(k.colour))); break;
   case r_aa_line16:
      for (size_t i = 0; i + 3 < k.xy.size(); i += 4)
         out.push_back(aa_line16(b[0], k.xy[i], k.xy[i + 1], k.xy[i + 2], k.xy[i + 3], uint16_t(k.colour)));
      break;
   case r_aa_line32:
      for (size_t i = 0; i + 3 < k.xy.size(); i += 4)
         out.push_back(aa_line32(b[0], k.xy[i], k.xy[i + 1], k.xy[i + 2], k.xy[i + 3], int(k.colour)));
      break;
   default: ADD_FAILURE() << "no wrapper " << routines[c.r].layer; break;
   }
   return out;
}

std::vector<int64_t> run_core(const wrapper_case &c, const tubefx_view *v, const tubefx_rect &clip,
                              const call_args &k)
{
   std::vector<int64_t> out;
   const int *cn = k.corners;
   const int n = int(k.xs.size());
   switch (c.r) {
   case r_trail_blend16: tubefx_trail_blend16(&v[0], &v[1]); break;
   case r_tint16: tubefx_tint16(&v[0], &v[1], uint16_t(k.colour), k.level); break;
   case r_smear_rows16: tubefx_smear_rows16(&v[0], k.level); break;
   case r_smear_rows32: tubefx_smear_rows32(&v[0], k.level); break;
   case r_corner_fade16: tubefx_corner_fade16(&v[0], &v[1], &v[2], cn[0], cn[1], cn[2], cn[3]); break;
   case r_corner_fade32: tubefx_corner_fade32(&v[0], &v[1], &v[2], cn[0], cn[1], cn[2], cn[3]); break;
   case r_sample_wrap16:
      for (int i = 0; i < n; i++)
         out.push_back(tubefx_sample_wrap16(&v[0], k.xs[size_t(i)], k.ys[size_t(i)]));
      break;
   case r_sample_wrap32:
      for (int i = 0; i < n; i++)
         out.push_back(tubefx_sample_wrap32(&v[0], k.xs[size_t(i)], k.ys[size_t(i)]));
      break;
   case r_sample_wrap_row16: {
      std::vector<uint16_t> row(k.xs.size());
      tubefx_sample_wrap_row16(&v[0], k.xs.data(), k.ys.data(), n, row.data());
      out.assign(row.begin(), row.end());
      break;
   }
   case r_sample_wrap_row32: {
      std::vector<uint32_t> row(k.xs.size());
      tubefx_sample_wrap_row32(&v[0], k.xs.data(), k.ys.data(), n, row.data());
      out.assign(row.begin(), row.end());
      break;
   }
   case r_splat16:
      for (size_t i = 0; i < k.xy.size(); i += 2)
         out.push_back(tubefx_splat16(&v[0], &clip, k.xy[i], k.xy[i + 1], uint16_t(k.colour)));
      break;
   case r_splat32:
      for (size_t i = 0; i < k.xy.size(); i += 2)
         out.push_back(tubefx_splat32(&v[0], &clip, k.xy[i], k.xy[i + 1], k.colour));
      break;
   case r_splats16: out.push_back(tubefx_splats16(&v[0], &clip, k.xy.data(), n, uint16_t(k.colour))); break;
   case r_splats32: out.push_back(tubefx_splats32(&v[0], &clip, k.xy.data(), n, k.colour)); break;
   case r_aa_line16:
      for (size_t i = 0; i + 3 < k.xy.size(); i += 4)
         out.push_back(
            tubefx_aa_line16(&v[0], &clip, k.xy[i], k.xy[i + 1], k.xy[i + 2], k.xy[i + 3], uint16_t(k.colour)));
      break;
   case r_aa_line32:
      for (size_t i = 0; i + 3 < k.xy.size(); i += 4)
         out.push_back(tubefx_aa_line32(&v[0], &clip, k.xy[i], k.xy[i + 1], k.xy[i + 2], k.xy[i + 3], k.colour));
      break;
   default: ADD_FAILURE() << "no core routine " << routines[c.r].core; break;
   }
   return out;
}

// Every routine that the layer and the core both have has its case above.
TEST(core_allegro, every_routine_of_both_has_its_case)
{
   for (const routine_info &r : routines) {
      if (!r.core || !r.layer)
         continue;
      bool found = false;
      for (const wrapper_case &c : wrapper_cases)
         found = found || c.r == r.r;
      EXPECT_TRUE(found) << r.layer << " has no case against " << r.core;
   }
}

TEST(core_allegro, each_wrapper_is_the_core_on_the_same_pixels)
{
   SEEDED_RNG(rng);
   for (const wrapper_case &c : wrapper_cases)
      for (int kind = 0; kind < k_count; kind++)
         for (int round = 0; round < 4; round++) {
            const routine_info &r = routines[c.r];
            SCOPED_TRACE(std::string(r.layer) + " on " + kind_name(kind) + ", round " + std::to_string(round));
            made_bitmap a[3], ref[3];
            BITMAP *bmps[3] = {};
            tubefx_view views[3] = {};
            for (int i = 0; i < r.pictures; i++) {
               a[i] = make_kind(kind, r.depth, c.w, c.h);
               fill_random(a[i].bmp, rng);
               // A clip rectangle of the bitmap's, sometimes all of it: the splats and lines read it.
               if (round % 2)
                  set_clip_rect(a[i].bmp, int(rng() % 4), int(rng() % 3), c.w - 1 - int(rng() % 4),
                                c.h - 1 - int(rng() % 3));
               ref[i] = make_reference(kind, a[i].bmp);
               bmps[i] = a[i].bmp;
               views[i] = view_of(ref[i].bmp);
            }
            const call_args k = random_args(rng, c);
            const std::vector<int64_t> want = run_core(c, views, clip_of(ref[0].bmp), k);
            const std::vector<int64_t> got = run_wrapper(c, bmps, k);
            ASSERT_EQ(got, want) << "the values returned";
            for (int i = 0; i < r.pictures; i++)
               ASSERT_TRUE(same_bitmap(a[i].bmp, ref[i].bmp)) << "bitmap " << i;
            for (int i = 0; i < r.pictures && kind == k_sub; i++)
               ASSERT_TRUE(same_bitmap(a[i].parent, ref[i].parent)) << "the parent of bitmap " << i;
         }
}

// blend16 and blend32 are the core's blends on the low 16 bits (blend16)
// and on the whole words (blend32), for any weight; the same through the
// inline bodies and the library's definitions.
TEST(core_allegro, blends_are_the_core_blends)
{
   int (*volatile blend16_called)(int, int, int) = blend16;
   int (*volatile blend32_called)(int, int, int) = blend32;
   SEEDED_RNG(rng);
   const int weights[] = {0, 1, 16, 22, 30, 31, 32, 128, 254, 255, 256, -1, 1000, INT_MAX, INT_MIN};
   for (int i = 0; i < 5000; i++) {
      const int a = int(biased16(rng, true)), b = int(biased16(rng, true));
      const int a32 = int(biased32(rng)), b32 = int(biased32(rng));
      for (int w : weights) {
         const int want16 = tubefx_blend16(uint16_t(a), uint16_t(b), w);
         ASSERT_EQ(blend16(a, b, w), want16) << hex(uint32_t(a)) << " " << hex(uint32_t(b)) << " " << w;
         ASSERT_EQ(blend16_called(a, b, w), want16) << hex(uint32_t(a)) << " " << hex(uint32_t(b)) << " " << w;
         const int want32 = int(tubefx_blend32(uint32_t(a32), uint32_t(b32), w));
         ASSERT_EQ(blend32(a32, b32, w), want32) << hex(uint32_t(a32)) << " " << hex(uint32_t(b32)) << " " << w;
         ASSERT_EQ(blend32_called(a32, b32, w), want32) << hex(uint32_t(a32)) << " " << hex(uint32_t(b32)) << " " << w;
      }
   }
}

// ---- the pixel helpers against Allegro's makecol and getr ------------------------------

// Allegro 4 itself as the oracle of tubefx_rgb16/32 and the channel readers,
// in the layout the core uses: red on top, which Allegro takes once its
// layout variables say so (started without a display, it packs blue on top).
class core_allegro_pixels : public ::testing::Test {
 protected:
   int saved[6] = {};
   void SetUp() override
   {
      const int was[6] = {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16,
                          _rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32};
      std::copy(std::begin(was), std::end(was), saved);
      _rgb_r_shift_16 = 11;
      _rgb_g_shift_16 = 5;
      _rgb_b_shift_16 = 0;
      _rgb_r_shift_32 = 16;
      _rgb_g_shift_32 = 8;
      _rgb_b_shift_32 = 0;
      // The oracle is in the core's layout, or the test means nothing.
      ASSERT_EQ(hex(uint32_t(makecol16(255, 0, 0))), hex(0xF800));
      ASSERT_EQ(hex(uint32_t(makecol32(255, 0, 0))), hex(0xFF0000));
   }
   void TearDown() override
   {
      _rgb_r_shift_16 = saved[0];
      _rgb_g_shift_16 = saved[1];
      _rgb_b_shift_16 = saved[2];
      _rgb_r_shift_32 = saved[3];
      _rgb_g_shift_32 = saved[4];
      _rgb_b_shift_32 = saved[5];
   }
};

// Every (r, g, b) of 0..255 packs as makecol16 and makecol32 pack it.
TEST_F(core_allegro_pixels, rgb_is_makecol_for_every_colour)
{
   uint16_t (*volatile rgb16_called)(int, int, int) = tubefx_rgb16;
   uint32_t (*volatile rgb32_called)(int, int, int) = tubefx_rgb32;
   for (int r = 0; r < 256; r++)
      for (int g = 0; g < 256; g++)
         for (int b = 0; b < 256; b++) {
            const uint32_t want16 = uint32_t(makecol16(r, g, b)), want32 = uint32_t(makecol32(r, g, b));
            const uint32_t got16 = tubefx_rgb16(r, g, b), got32 = tubefx_rgb32(r, g, b);
            if (got16 != want16 || rgb16_called(r, g, b) != want16)
               FAIL() << "tubefx_rgb16(" << r << ", " << g << ", " << b << ") = " << hex(got16) << " (called "
                      << hex(rgb16_called(r, g, b)) << "), makecol16 " << hex(want16);
            if (got32 != want32 || rgb32_called(r, g, b) != want32)
               FAIL() << "tubefx_rgb32(" << r << ", " << g << ", " << b << ") = " << hex(got32) << " (called "
                      << hex(rgb32_called(r, g, b)) << "), makecol32 " << hex(want32);
         }
}

// Every 5-6-5 pixel's channels are getr16's, getg16's and getb16's.
TEST_F(core_allegro_pixels, channels16_are_getr16_getg16_getb16_for_every_pixel)
{
   int (*volatile called[3])(uint16_t) = {tubefx_red16, tubefx_green16, tubefx_blue16};
   for (int c = 0; c <= 0xFFFF; c++) {
      const uint16_t p = uint16_t(c);
      const int want[3] = {getr16(c), getg16(c), getb16(c)};
      const int got[3] = {tubefx_red16(p), tubefx_green16(p), tubefx_blue16(p)};
      for (int i = 0; i < 3; i++)
         if (got[i] != want[i] || called[i](p) != want[i])
            FAIL() << "channel " << "rgb"[i] << " of " << hex(uint32_t(c)) << " = " << got[i] << " (called "
                   << called[i](p) << "), Allegro's " << want[i];
   }
}

// Every 8-8-8 pixel, each with a random top byte (seeded): the channels are
// getr32's, getg32's and getb32's.
TEST_F(core_allegro_pixels, channels32_are_getr32_getg32_getb32_for_every_pixel)
{
   int (*volatile called[3])(uint32_t) = {tubefx_red32, tubefx_green32, tubefx_blue32};
   SEEDED_RNG(rng);
   for (uint32_t low = 0; low <= 0xFFFFFF; low++) {
      const uint32_t c = low | uint32_t(rng() & 0xFF) << 24;
      const int want[3] = {getr32(int(c)), getg32(int(c)), getb32(int(c))};
      const int got[3] = {tubefx_red32(c), tubefx_green32(c), tubefx_blue32(c)};
      for (int i = 0; i < 3; i++)
         if (got[i] != want[i] || called[i](c) != want[i])
            FAIL() << "channel " << "rgb"[i] << " of " << hex(c) << " = " << got[i] << " (called " << called[i](c)
                   << "), Allegro's " << want[i];
   }
}

}   // namespace
