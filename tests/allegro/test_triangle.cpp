// The core's textured triangles and rectangle fill against Allegro 4.4
// itself: triangle3d_f and rectfill on memory bitmaps of the same size, clip
// rectangle and pixels give the same pixels as tubefx_triangle16/32 and
// tubefx_rectfill16/32 on views of them.  0 pixels may differ.
//
// The library is the oracle on amd64 only: Debian's arm64 build fuses
// multiply-adds in its triangle code, so its pixels differ.  There the
// comparisons are skipped; test_core_triangle holds our pixels against the
// hashes that the library's give here (triangle_hashes.h, checked below).
#include "support.h"

#include <tubefx/core.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "triangle_cases.h"
#include "triangle_hashes.h"
#include "tube.h"

static_assert(TUBEFX_PTEX == POLYTYPE_PTEX && TUBEFX_ATEX == POLYTYPE_ATEX &&
              TUBEFX_PTEX_LIT == POLYTYPE_PTEX_LIT && TUBEFX_ATEX_LIT == POLYTYPE_ATEX_LIT);
static_assert(sizeof(tubefx_vertex) == sizeof(V3D_f) && offsetof(tubefx_vertex, x) == offsetof(V3D_f, x) &&
              offsetof(tubefx_vertex, y) == offsetof(V3D_f, y) &&
              offsetof(tubefx_vertex, z) == offsetof(V3D_f, z) &&
              offsetof(tubefx_vertex, u) == offsetof(V3D_f, u) &&
              offsetof(tubefx_vertex, v) == offsetof(V3D_f, v) &&
              offsetof(tubefx_vertex, c) == offsetof(V3D_f, c));

// The library's trans blenders, which its lit scanlines call (internal,
// exported by liballeg).
extern "C" unsigned long _blender_trans16(unsigned long x, unsigned long y, unsigned long n);
extern "C" unsigned long _blender_trans24(unsigned long x, unsigned long y, unsigned long n);

namespace {

#if defined(__x86_64__)
const bool library_is_oracle = true;
#else
const bool library_is_oracle = false;
#endif
#define NEED_ORACLE() \
   do { \
      if (!library_is_oracle) \
         GTEST_SKIP() << "Allegro's triangles are the oracle on amd64 only (its arm64 build fuses " \
                         "multiply-adds); test_core_triangle checks our pixels here"; \
   } while (0)

// makecol16 and makecol32 in the core's layouts (5-6-5 red on top, 8-8-8):
// under SYSTEM_NONE the library packs 16-bit colours BGR until told.
void use_core_layout()
{
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
}

// Where the middle vertex lies on the long edge (in 16.16), triangle3d_f
// steps along its rows by values it never set: whatever its stack holds.
// Zeroing the stack below this frame first makes them 0, which the core
// uses there.
[[gnu::noinline]] void clear_stack_below()
{
   unsigned char block[65536];
   std::memset(block, 0, sizeof block);
   asm volatile("" : : "r"(block) : "memory");
}

// set_trans_blender with the colour whose makecol is `light`.
void set_light(int depth, uint32_t light)
{
   if (depth == 16)
      set_trans_blender(int(light >> 11 & 31) << 3, int(light >> 5 & 63) << 2, int(light & 31) << 3, 128);
   else
      set_trans_blender(int(light >> 16 & 255), int(light >> 8 & 255), int(light & 255), 128);
}

tubefx_view view_of(BITMAP *b)
{
   const int depth = bitmap_color_depth(b);
   return {b->line[0], ptrdiff_t(b->w) * (depth / 8), b->w, b->h, depth};
}

void set_clip(BITMAP *b, const tubefx_rect *clip)
{
   if (clip)
      b->cl = clip->x, b->ct = clip->y, b->cr = clip->x + clip->w, b->cb = clip->y + clip->h;
   else
      b->cl = 0, b->ct = 0, b->cr = b->w, b->cb = b->h;
   b->clip = TRUE;
}

// A bitmap pair, the library's and ours, of the same pixels.
struct pair_of {
   BITMAP *lib, *ours;
   pair_of(int depth, int w, int h) : lib(create_bitmap_ex(depth, w, h)), ours(create_bitmap_ex(depth, w, h))
   {}
   ~pair_of()
   {
      destroy_bitmap(lib);
      destroy_bitmap(ours);
   }
   pair_of(const pair_of &) = delete;
   pair_of &operator=(const pair_of &) = delete;
   void fill(rng_t &rng)
   {
      fill_case_pixels(lib->line[0], bitmap_color_depth(lib), lib->w, lib->h, rng);
      blit(lib, ours, 0, 0, 0, 0, lib->w, lib->h);
   }
};

// triangle3d_f on the library's bitmap and the core's triangle on ours.
void draw_both(pair_of &p, BITMAP *texture, const tubefx_rect *clip, int type, const tubefx_vertex *a,
               const tubefx_vertex *b, const tubefx_vertex *c, uint32_t light)
{
   const int depth = bitmap_color_depth(p.lib);
   set_clip(p.lib, clip);
   set_light(depth, light);
   V3D_f va, vb, vc;
   std::memcpy(&va, a, sizeof va);
   std::memcpy(&vb, b, sizeof vb);
   std::memcpy(&vc, c, sizeof vc);
   clear_stack_below();
   triangle3d_f(p.lib, type, texture, &va, &vb, &vc);
   const tubefx_view dst = view_of(p.ours), tex = view_of(texture);
   if (depth == 16)
      tubefx_triangle16(&dst, &tex, clip, type, a, b, c, light);
   else
      tubefx_triangle32(&dst, &tex, clip, type, a, b, c, light);
}

// How many pixels of a bitmap are not 0.
int changed_count(BITMAP *b)
{
   int n = 0;
   for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++)
         n += get_px(b, x, y) != 0;
   return n;
}

// A case drawn by both, in one order of its vertices.
::testing::AssertionResult case_equal(const triangle_case &k, int order)
{
   rng_t rng(k.pixel_seed);
   pair_of p(k.depth, k.w, k.h);
   p.fill(rng);
   BITMAP *texture = create_bitmap_ex(k.depth, k.tex_w, k.tex_h);
   fill_case_pixels(texture->line[0], k.depth, k.tex_w, k.tex_h, rng);
   const int *o = vertex_orders[order];
   draw_both(p, texture, k.clipped ? &k.clip : nullptr, k.type, &k.v[o[0]], &k.v[o[1]], &k.v[o[2]], k.light);
   destroy_bitmap(texture);
   ::testing::AssertionResult same = same_bitmap(p.ours, p.lib);
   if (!same)
      return same << "\n" << describe(k, order);
   return same;
}

class oracle : public ::testing::Test {
 protected:
   void SetUp() override
   {
      use_core_layout();
   }
};

// ---- random triangles --------------------------------------------------------------

TEST_F(oracle, random_triangles_of_every_type_and_depth_in_every_vertex_order)
{
   NEED_ORACLE();
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   int failures = 0;
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (int i = 0; i < 250 && failures < 5; i++) {
            const triangle_case k = random_triangle_case(rng, depth, type);
            for (int order = 0; order < 6; order++) {
               const ::testing::AssertionResult r = case_equal(k, order);
               EXPECT_TRUE(r);
               failures += !r;
            }
         }
}

// The cases whose hashes test_core_triangle holds our pixels to: the
// library's pixels give those hashes.
TEST_F(oracle, recorded_hashes_are_the_librarys)
{
   NEED_ORACLE();
   for (const recorded_hash &r : recorded_triangle_hashes) {
      uint64_t h = fnv1a(nullptr, 0);
      for (int i = 0; i < r.cases; i++) {
         rng_t rng(r.first_seed + uint64_t(i));
         const triangle_case k = random_triangle_case(rng, r.depth, r.type);
         rng_t pixels(k.pixel_seed);
         pair_of p(k.depth, k.w, k.h);
         p.fill(pixels);
         BITMAP *texture = create_bitmap_ex(k.depth, k.tex_w, k.tex_h);
         fill_case_pixels(texture->line[0], k.depth, k.tex_w, k.tex_h, pixels);
         const int *o = vertex_orders[i % 6];
         set_clip(p.lib, k.clipped ? &k.clip : nullptr);
         set_light(k.depth, k.light);
         V3D_f v[3];
         for (int j = 0; j < 3; j++)
            std::memcpy(&v[j], &k.v[o[j]], sizeof v[j]);
         clear_stack_below();
         triangle3d_f(p.lib, k.type, texture, &v[0], &v[1], &v[2]);
         destroy_bitmap(texture);
         const std::vector<uint32_t> px = pixels_of_case(p.lib->line[0], k.depth, k.w, k.h);
         h = fnv1a(px.data(), px.size() * 4, h);
      }
      EXPECT_EQ(h, r.hash) << r.depth << "-bit " << triangle_type_name(r.type) << ", seeds " << r.first_seed
                           << " on: the library gives " << std::hex << h;
   }
}

// ---- clips, sizes, far vertices ------------------------------------------------------

// Triangles with every edge cut by a clip that moves across it from each
// side in whole pixels: the clip moves the interpolated values.
TEST_F(oracle, clips_that_cut_every_edge)
{
   NEED_ORACLE();
   const tubefx_vertex shapes[][3] = {
      {{10.3f, 5.7f, 2.0f, 3.5f, 100.25f, 0},
       {70.6f, 20.2f, 9.0f, 200.0f, 7.0f, 255},
       {30.1f, 58.9f, 4.0f, -50.0f, 60.0f, 100}},
      {{-20.5f, -10.0f, 1.5f, 0, 0, 40},
       {90.0f, 30.5f, 30.0f, 511, 0, 230},
       {40.0f, 75.0f, 7.0f, 0, 511, 88}},
      {{5, 5, 1, 0, 0, 0}, {60, 5, 1, 64, 0, 128}, {5, 60, 1, 0, 64, 255}},
   };
   rng_t rng(7);
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (const auto &s : shapes)
            for (int side = 0; side < 4; side++)
               for (int at = -2; at < 82; at += 3) {
                  tubefx_rect clip = {0, 0, 80, 64};
                  switch (side) {
                  case 0: clip.x = at < 0 ? 0 : at > 79 ? 79 : at, clip.w = 80 - clip.x; break;
                  case 1: clip.w = at < 0 ? 0 : at > 80 ? 80 : at; break;
                  case 2: clip.y = at < 0 ? 0 : at > 63 ? 63 : at, clip.h = 64 - clip.y; break;
                  default: clip.h = at < 0 ? 0 : at > 64 ? 64 : at; break;
                  }
                  pair_of p(depth, 80, 64);
                  p.fill(rng);
                  BITMAP *texture = create_bitmap_ex(depth, 64, 128);
                  fill_case_pixels(texture->line[0], depth, 64, 128, rng);
                  draw_both(p, texture, &clip, type, &s[0], &s[1], &s[2], light_of(depth, 255, 255, 255));
                  destroy_bitmap(texture);
                  ASSERT_TRUE(same_bitmap(p.ours, p.lib))
                     << depth << "-bit " << triangle_type_name(type) << ", clip (" << clip.x << ", " << clip.y
                     << ") " << clip.w << "x" << clip.h;
               }
}

// Textures of many power-of-two shapes, down to 1x1, with texture positions
// that wrap over them many times.
TEST_F(oracle, textures_of_every_power_of_two_shape)
{
   NEED_ORACLE();
   const int sides[] = {1, 2, 4, 32, 256, 1024};
   const tubefx_vertex t[3] = {{-3.25f, 2.5f, 3.0f, -700.5f, 33.0f, 20},
                               {150.5f, 40.0f, 1.0f, 900.0f, -1500.0f, 255},
                               {60.0f, 99.75f, 12.0f, 5.0f, 2047.5f, 150}};
   rng_t rng(11);
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (int tw : sides)
            for (int th : sides) {
               pair_of p(depth, 140, 96);
               p.fill(rng);
               BITMAP *texture = create_bitmap_ex(depth, tw, th);
               fill_case_pixels(texture->line[0], depth, tw, th, rng);
               draw_both(p, texture, nullptr, type, &t[0], &t[1], &t[2], light_of(depth, 40, 200, 90));
               destroy_bitmap(texture);
               ASSERT_TRUE(same_bitmap(p.ours, p.lib))
                  << depth << "-bit " << triangle_type_name(type) << ", " << tw << "x" << th << " texture";
            }
}

// Triangles wholly outside the view or its clip, on each side, and ones
// whose vertices lie up to 16384 pixels off it.
TEST_F(oracle, triangles_outside_and_far_off)
{
   NEED_ORACLE();
   const float far = 16384.0f;
   const tubefx_vertex shapes[][3] = {
      {{-30, 5, 1, 0, 0, 9}, {-2, 20, 2, 50, 0, 9}, {-10, 40, 3, 0, 50, 9}},              // left
      {{101, 5, 1, 0, 0, 9}, {130, 20, 2, 50, 0, 9}, {140, 40, 3, 0, 50, 9}},             // right
      {{10, -30, 1, 0, 0, 9}, {50, -1, 2, 50, 0, 9}, {90, -20, 3, 0, 50, 9}},             // above
      {{10, 80, 1, 0, 0, 9}, {50, 100, 2, 50, 0, 9}, {90, 81, 3, 0, 50, 9}},              // below
      {{-far, -far, 1, 0, 0, 0}, {far, 0, 2, 4000, 0, 255}, {0, far, 3, 0, 4000, 128}},   // around it all
      {{-far, 30, 1, 0, 0, 0},
       {far + 100, 31, 2, 3000, 0, 255},
       {50, 32.5f, 3, 0, 10, 128}},   // a long sliver
      {{50, -far, 1.5f, 0, 0, 0}, {51, far + 80, 2, 0, 3000, 255}, {49.5f, 40, 9, 20, 10, 128}},
      {{-far, -far, 1, 0, 0, 0}, {-far + 1, -far, 2, 10, 0, 255}, {-far, -far + 1, 3, 0, 10, 128}},
   };
   const tubefx_rect clips[] = {{0, 0, 100, 80}, {20, 10, 50, 40}};
   rng_t rng(13);
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (const auto &s : shapes)
            for (const tubefx_rect &clip : clips)
               for (int order = 0; order < 6; order++) {
                  pair_of p(depth, 100, 80);
                  p.fill(rng);
                  BITMAP *texture = create_bitmap_ex(depth, 128, 64);
                  fill_case_pixels(texture->line[0], depth, 128, 64, rng);
                  const int *o = vertex_orders[order];
                  draw_both(p, texture, &clip, type, &s[o[0]], &s[o[1]], &s[o[2]],
                            light_of(depth, 0, 0, 255));
                  destroy_bitmap(texture);
                  ASSERT_TRUE(same_bitmap(p.ours, p.lib))
                     << depth << "-bit " << triangle_type_name(type) << ", shape " << (&s - shapes)
                     << ", order " << order << ", clip (" << clip.x << ", " << clip.y << ")";
               }
}

// Triangles whose middle vertex lies on the long edge in 16.16 (found by
// drawing collinear triangles over stacks of two contents): the library
// reads its row steps unset, 0 here (clear_stack_below), as the core takes
// them, and still draws pixels.
TEST_F(oracle, middle_vertex_on_the_long_edge)
{
   NEED_ORACLE();
   const float shapes[][6] = {
      {0x1.65a3d8p+7f, 0x1.47ae14p+2f, 0x1.476c9ap+7f, -0x1.64cbdcp+2f, 0x1.3f1978p+7f, -0x1.10b034p+3f},
      {0x1.29eb86p+4f, 0x1.2428f6p+6f, -0x1.4d48cp+1f, 0x1.d804a4p+5f, -0x1.be7a5p+1f, 0x1.d356cp+5f},
      {0x1.8d70a4p+2f, 0x1.234cccp+7f, 0x1.d21922p+2f, 0x1.26f76cp+7f, 0x1.0d4e54p+4f, 0x1.479a14p+7f},
   };
   rng_t rng(29);
   int drawn = 0;
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (const auto &s : shapes)
            for (int order = 0; order < 6; order++) {
               const tubefx_vertex v[3] = {
                  {s[0], s[1], 1, 0, 0, 0}, {s[2], s[3], 2, 30, 40, 100}, {s[4], s[5], 3, 60, 10, 200}};
               pair_of p(depth, 200, 200);
               clear_to_color(p.lib, 0);
               clear_to_color(p.ours, 0);
               BITMAP *texture = create_bitmap_ex(depth, 64, 64);
               fill_case_pixels(texture->line[0], depth, 64, 64, rng);
               const int *o = vertex_orders[order];
               draw_both(p, texture, nullptr, type, &v[o[0]], &v[o[1]], &v[o[2]],
                         light_of(depth, 255, 255, 255));
               destroy_bitmap(texture);
               drawn += changed_count(p.lib);
               ASSERT_TRUE(same_bitmap(p.ours, p.lib)) << depth << "-bit " << triangle_type_name(type)
                                                       << ", shape " << (&s - shapes) << ", order " << order;
            }
   EXPECT_GT(drawn, 0);
}

// The texture may be the destination itself: each texel is read just before
// its pixel is written, in the library's order.
TEST_F(oracle, texture_that_is_the_destination)
{
   NEED_ORACLE();
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int depth : {16, 32})
      for (int type : triangle_types)
         for (int i = 0; i < 40; i++) {
            triangle_case k = random_triangle_case(rng, depth, type);
            pair_of p(depth, 64, 32);
            p.fill(rng);
            set_clip(p.lib, nullptr);
            set_light(depth, k.light);
            V3D_f v[3];
            for (int j = 0; j < 3; j++) {
               k.v[j].x = uniform_float(rng, -10, 74), k.v[j].y = uniform_float(rng, -10, 42);
               std::memcpy(&v[j], &k.v[j], sizeof v[j]);
            }
            clear_stack_below();
            triangle3d_f(p.lib, type, p.lib, &v[0], &v[1], &v[2]);
            const tubefx_view dst = view_of(p.ours);
            if (depth == 16)
               tubefx_triangle16(&dst, &dst, nullptr, type, &k.v[0], &k.v[1], &k.v[2], k.light);
            else
               tubefx_triangle32(&dst, &dst, nullptr, type, &k.v[0], &k.v[1], &k.v[2], k.light);
            ASSERT_TRUE(same_bitmap(p.ours, p.lib)) << describe(k, 0);
         }
}

// ---- the lit blend ---------------------------------------------------------------------

// At every light level, an ATEX_LIT pixel is the library's trans blender of
// the texel the unlit triangle puts there toward the light colour: every
// 16-bit texel, and 65536 random 32-bit ones, on every SIMD path (rows of 256
// pixels: the vector bodies' spans).
TEST_F(oracle, lit_pixels_are_the_trans_blender_of_the_texel_at_every_level)
{
   NEED_ORACLE();
   rng_t rng(17);
   for (int path : simd_paths())
      for (int depth : {16, 32}) {
         path_scope scope(path);
         SCOPED_TRACE(simd_name(path));
         BITMAP *texture = create_bitmap_ex(depth, 256, 256);
         for (int i = 0; i < 65536; i++)
            put_px(texture, i & 255, i >> 8, depth == 16 ? uint32_t(i) : biased32(rng));
         const tubefx_view tex = view_of(texture);
         BITMAP *unlit = create_bitmap_ex(depth, 256, 256), *lit = create_bitmap_ex(depth, 256, 256);
         const tubefx_view unlit_view = view_of(unlit), lit_view = view_of(lit);
         for (uint32_t light :
              {light_of(depth, 255, 255, 255), light_of(depth, 0, 0, 0), light_of(depth, 90, 33, 200)})
            for (int level = 0; level < 256; level++) {
               const tubefx_vertex q[4] = {{0, 0, 1, 0, 0, level},
                                           {256, 0, 1, 256, 0, level},
                                           {256, 256, 1, 256, 256, level},
                                           {0, 256, 1, 0, 256, level}};
               for (const tubefx_view *v : {&unlit_view, &lit_view}) {
                  const int type = v == &unlit_view ? TUBEFX_ATEX : TUBEFX_ATEX_LIT;
                  if (depth == 16) {
                     tubefx_triangle16(v, &tex, nullptr, type, &q[0], &q[1], &q[2], light);
                     tubefx_triangle16(v, &tex, nullptr, type, &q[0], &q[2], &q[3], light);
                  } else {
                     tubefx_triangle32(v, &tex, nullptr, type, &q[0], &q[1], &q[2], light);
                     tubefx_triangle32(v, &tex, nullptr, type, &q[0], &q[2], &q[3], light);
                  }
               }
               for (int y = 0; y < 256; y++)
                  for (int x = 0; x < 256; x++) {
                     const uint32_t t = get_px(unlit, x, y);
                     const uint32_t want = depth == 16
                                              ? uint32_t(_blender_trans16(t, light, unsigned(level)) & 0xFFFF)
                                              : uint32_t(_blender_trans24(t, light, unsigned(level)));
                     ASSERT_EQ(get_px(lit, x, y), want) << depth << "-bit texel " << hex(t) << ", light "
                                                        << hex(light) << ", level " << level;
                  }
            }
         destroy_bitmap(texture);
         destroy_bitmap(unlit);
         destroy_bitmap(lit);
      }
}

// ---- the rectangle fill -------------------------------------------------------------------

TEST_F(oracle, rectangle_fills_with_corners_in_every_order)
{
   NEED_ORACLE();
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int depth : {16, 32})
      for (int i = 0; i < 3000; i++) {
         const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
         pair_of p(depth, w, h);
         p.fill(rng);
         const int pick = int(rng() % 4);
         const auto corner = [&](int size) {
            switch (pick) {
            case 0: return biased_int(rng, -3, size + 2);
            case 1: return any_int(rng);
            default: return biased_int(rng, 0, size - 1);
            }
         };
         const int x1 = corner(w), y1 = corner(h), x2 = corner(w), y2 = corner(h);
         tubefx_rect clip = {0, 0, w, h};
         const bool clipped = rng() & 1;
         if (clipped) {
            clip.x = int(rng() % uint64_t(w)), clip.y = int(rng() % uint64_t(h));
            clip.w = int(rng() % uint64_t(w - clip.x + 1)), clip.h = int(rng() % uint64_t(h - clip.y + 1));
         }
         const uint32_t colour = depth == 16 ? uint32_t(rng() & 0xFFFF) : uint32_t(rng());
         const int xs[2] = {x1, x2}, ys[2] = {y1, y2};
         for (int order = 0; order < 4; order++) {
            const int ax = xs[order & 1], bx = xs[1 - (order & 1)], ay = ys[order >> 1],
                      by = ys[1 - (order >> 1)];
            set_clip(p.lib, clipped ? &clip : nullptr);
            rectfill(p.lib, ax, ay, bx, by, int(colour));
            const tubefx_view dst = view_of(p.ours);
            if (depth == 16)
               tubefx_rectfill16(&dst, clipped ? &clip : nullptr, ax, ay, bx, by, colour);
            else
               tubefx_rectfill32(&dst, clipped ? &clip : nullptr, ax, ay, bx, by, colour);
            ASSERT_TRUE(same_bitmap(p.ours, p.lib))
               << depth << "-bit, " << w << "x" << h << ", corners (" << ax << ", " << ay << ") (" << bx
               << ", " << by << "), clip " << (clipped ? "" : "NULL ") << "(" << clip.x << ", " << clip.y
               << ") " << clip.w << "x" << clip.h << ", colour " << hex(colour);
         }
      }
}

// ---- the demo's frames ----------------------------------------------------------------------

// The frame as the core draws it: the white box, then the 112 triangles far
// to near, in the demo's order and types.
void draw_tube_core(const tubefx_view &dst, const tubefx_view &texture, uint32_t white)
{
   const bool wide = dst.depth == 32;
   if (wide)
      tubefx_rectfill32(&dst, nullptr, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, white);
   else
      tubefx_rectfill16(&dst, nullptr, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, white);
   const tubefx_vertex(*verts)[8] = reinterpret_cast<const tubefx_vertex(*)[8]>(tube_verts);
   for (int i = 7; i >= 1; i--) {
      const int type = i >= 4 ? TUBEFX_ATEX_LIT : TUBEFX_PTEX;
      for (int j = 0; j < 8; j++) {
         const int k = (j + 1) % 8;
         const tubefx_vertex *tri[2][3] = {{&verts[i - 1][j], &verts[i - 1][k], &verts[i][k]},
                                           {&verts[i - 1][j], &verts[i][j], &verts[i][k]}};
         for (const auto &t : tri) {
            if (wide)
               tubefx_triangle32(&dst, &texture, nullptr, type, t[0], t[1], t[2], white);
            else
               tubefx_triangle16(&dst, &texture, nullptr, type, t[0], t[1], t[2], white);
         }
      }
   }
}

// The demo's own draw_tube (rectfill and triangle3d_f) against the core's,
// frame after frame on the same buffers, never cleared, as the demo draws
// them: the first 300 frames and stretches from far later.  At 32 bits too,
// where the library's 32-bit scanlines draw the same vertices; on every
// SIMD path (the long lit spans have vector bodies).
TEST_F(oracle, the_demos_frames)
{
   NEED_ORACLE();
   rng_t rng(19);
   for (int path : simd_paths())
      for (int depth : {16, 32}) {
         path_scope scope(path);
         SCOPED_TRACE(simd_name(path));
         pair_of p(depth, 320, 200);
         p.fill(rng);
         BITMAP *texture = create_bitmap_ex(depth, 512, 512);
         fill_case_pixels(texture->line[0], depth, 512, 512, rng);
         const tubefx_view dst = view_of(p.ours), tex = view_of(texture);
         set_clip(p.lib, nullptr);
         set_light(depth, light_of(depth, 255, 255, 255));
         init_tube();
         anim_time = 0;
         u_scroll = 0;
         int frame = 0;
         for (int stretch : {0, 10000, 999000}) {
            while (frame < stretch) {
               update_tube();
               frame++;
            }
            for (int n = 0; n < (stretch == 0 ? 300 : 60); n++) {
               update_tube();
               frame++;
               // draw_tube's makecol(255, 255, 255) at the bitmap's depth.
               set_color_depth(depth);
               draw_tube(p.lib, texture);
               set_color_depth(16);
               draw_tube_core(dst, tex, light_of(depth, 255, 255, 255));
               ASSERT_TRUE(same_bitmap(p.ours, p.lib)) << depth << "-bit frame " << frame;
            }
         }
         destroy_bitmap(texture);
      }
}

// The recorded frame drawn by the demo's draw_tube (rectfill and
// triangle3d_f) gives the recorded hashes.
TEST_F(oracle, recorded_tube_frame_hashes_are_the_librarys)
{
   NEED_ORACLE();
   for (int depth : {16, 32}) {
      BITMAP *dst = create_bitmap_ex(depth, 320, 200), *texture = create_bitmap_ex(depth, 512, 512);
      rng_t rng(recorded_tube_pixel_seed);
      fill_case_pixels(dst->line[0], depth, 320, 200, rng);
      fill_case_pixels(texture->line[0], depth, 512, 512, rng);
      std::memcpy(tube_verts, recorded_tube_vertices, sizeof tube_verts);
      ring_box = {recorded_tube_box.min_x, recorded_tube_box.min_y, recorded_tube_box.max_x,
                  recorded_tube_box.max_y};
      set_light(depth, light_of(depth, 255, 255, 255));
      set_color_depth(depth);
      clear_stack_below();
      draw_tube(dst, texture);
      set_color_depth(16);
      const std::vector<uint32_t> px = pixels_of_case(dst->line[0], depth, 320, 200);
      const uint64_t h = fnv1a(px.data(), px.size() * 4);
      EXPECT_EQ(h, depth == 16 ? recorded_tube_hash16 : recorded_tube_hash32)
         << depth << "-bit: the library gives " << std::hex << h;
      destroy_bitmap(dst);
      destroy_bitmap(texture);
   }
}

// The tube frame test_core_triangle draws from recorded vertices is the
// demo's: update_tube gives those vertices at that frame (on amd64, whose C
// library's sin and cos made them).
TEST_F(oracle, recorded_tube_vertices_are_update_tubes)
{
   NEED_ORACLE();
   init_tube();
   anim_time = 0;
   u_scroll = 0;
   for (int f = 0; f < recorded_tube_frame; f++)
      update_tube();
   for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
         const V3D_f &got = tube_verts[i][j];
         const tubefx_vertex &want = recorded_tube_vertices[i][j];
         EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z && got.u == want.u &&
                     got.v == want.v && got.c == want.c)
            << "ring " << i << " vertex " << j << ": update_tube gives {" << std::hexfloat << got.x << ", "
            << got.y << ", " << got.z << ", " << got.u << ", " << got.v << ", " << std::dec << got.c << "}";
      }
}

}   // namespace
