// The textured triangles and the rectangle fill on every CPU: the pixels of
// recorded cases hash to what Allegro's own triangle3d_f gives on amd64
// (tests/test_triangle.cpp holds the records to the library there), the
// rectangle fill equals a plain loop on views of every shape, and triangles
// with vertices far beyond the range where the pixels are the library's
// (up to 1e30, infinities, NaN) write nothing outside the view and the clip.
//
// TUBEFX_PRINT_HASHES=1 prints the records' hashes as this build's pixels
// give them, for triangle_hashes.h (made on amd64, checked by test_triangle).
#include "core_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "triangle_cases.h"
#include "triangle_hashes.h"

namespace {

void draw(const tubefx_view &dst, const tubefx_view &tex, const tubefx_rect *clip, int type,
          const tubefx_vertex *a, const tubefx_vertex *b, const tubefx_vertex *c, uint32_t light)
{
   if (dst.depth == 16)
      tubefx_triangle16(&dst, &tex, clip, type, a, b, c, light);
   else
      tubefx_triangle32(&dst, &tex, clip, type, a, b, c, light);
}

// A block of w x h pixels of the depth, rows back to back.
struct block {
   std::vector<uint32_t> words;
   tubefx_view view;
   block(int depth, int w, int h) : words((size_t(w) * size_t(h) * size_t(depth / 8) + 3) / 4 + 1)
   {
      view = {words.data(), ptrdiff_t(w) * (depth / 8), w, h, depth};
   }
};

bool printing()
{
   const char *p = std::getenv("TUBEFX_PRINT_HASHES");
   return p && *p && *p != '0';
}

TEST(core_triangle, recorded_cases_give_the_librarys_pixels)
{
   for (int path : simd_paths()) {
      path_scope scope(path);
      SCOPED_TRACE(simd_name(path));
      for (const recorded_hash &r : recorded_triangle_hashes) {
         uint64_t h = fnv1a(nullptr, 0);
         for (int i = 0; i < r.cases; i++) {
            rng_t rng(r.first_seed + uint64_t(i));
            const triangle_case k = random_triangle_case(rng, r.depth, r.type);
            rng_t pixels(k.pixel_seed);
            block dst(k.depth, k.w, k.h), tex(k.depth, k.tex_w, k.tex_h);
            fill_case_pixels(dst.view.pixels, k.depth, k.w, k.h, pixels);
            fill_case_pixels(tex.view.pixels, k.depth, k.tex_w, k.tex_h, pixels);
            const int *o = vertex_orders[i % 6];
            draw(dst.view, tex.view, k.clipped ? &k.clip : nullptr, k.type, &k.v[o[0]], &k.v[o[1]],
                 &k.v[o[2]], k.light);
            const std::vector<uint32_t> px = pixels_of_case(dst.view.pixels, k.depth, k.w, k.h);
            h = fnv1a(px.data(), px.size() * 4, h);
         }
         if (printing() && path == simd_paths()[0])
            std::printf("   {%d, TUBEFX_%s, %llu, %d, 0x%016llXull},\n", r.depth, triangle_type_name(r.type),
                        (unsigned long long)r.first_seed, r.cases, (unsigned long long)h);
         EXPECT_EQ(h, r.hash) << r.depth << "-bit " << triangle_type_name(r.type) << ", seeds "
                              << r.first_seed << " on: these pixels hash to " << std::hex << h;
      }
   }
}

// The demo's frame from recorded vertices: the white box and the 112
// triangles, at both depths.
TEST(core_triangle, recorded_tube_frame_gives_the_librarys_pixels)
{
   for (int depth : {16, 32}) {
      block dst(depth, 320, 200), tex(depth, 512, 512);
      rng_t rng(recorded_tube_pixel_seed);
      fill_case_pixels(dst.view.pixels, depth, 320, 200, rng);
      fill_case_pixels(tex.view.pixels, depth, 512, 512, rng);
      const uint32_t white = light_of(depth, 255, 255, 255);
      const recorded_box &b = recorded_tube_box;
      if (depth == 16)
         tubefx_rectfill16(&dst.view, nullptr, b.min_x, b.min_y, b.max_x, b.max_y, white);
      else
         tubefx_rectfill32(&dst.view, nullptr, b.min_x, b.min_y, b.max_x, b.max_y, white);
      for (int i = 7; i >= 1; i--) {
         const int type = i >= 4 ? TUBEFX_ATEX_LIT : TUBEFX_PTEX;
         for (int j = 0; j < 8; j++) {
            const int k = (j + 1) % 8;
            const auto &near = recorded_tube_vertices[i - 1], &far = recorded_tube_vertices[i];
            draw(dst.view, tex.view, nullptr, type, &near[j], &near[k], &far[k], white);
            draw(dst.view, tex.view, nullptr, type, &near[j], &far[j], &far[k], white);
         }
      }
      const std::vector<uint32_t> px = pixels_of_case(dst.view.pixels, depth, 320, 200);
      const uint64_t h = fnv1a(px.data(), px.size() * 4);
      if (printing())
         std::printf("%d-bit tube frame: 0x%016llXull\n", depth, (unsigned long long)h);
      EXPECT_EQ(h, depth == 16 ? recorded_tube_hash16 : recorded_tube_hash32)
         << depth << "-bit: these pixels hash to " << std::hex << h;
   }
}

// ---- beyond the library's range --------------------------------------------------

// Vertices far past +-16384 pixels, texture positions past +-32768, depths
// near 0 and huge, infinities and NaN, on views of every shape with a clip
// inside: nothing outside the clip changes (no pixel of the view outside
// it, no byte around the view), and nothing is undefined behaviour (the
// sanitize build runs this).
TEST(core_triangle, far_vertices_write_only_inside_the_view_and_the_clip)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
   const float wild[] = {16385.0f, -16385.0f, 32767.9f, -32768.5f, 40000.0f, 1e5f,   -1e6f,
                         1e9f,     -1e9f,     3e38f,    -3e38f,    1e30f,    inf,    -inf,
                         nan,      0.0f,      -0.0f,    1e-30f,    7.5f,     100.25f};
   const auto pick = [&](rng_t &r) {
      return (r() & 1) ? wild[r() % (sizeof wild / sizeof wild[0])] : uniform_float(r, -50, 150);
   };
   for (int depth : {16, 32})
      for (int shape = 0; shape < shape_count; shape++)
         for (int i = 0; i < 400; i++) {
            const int w = 1 + int(rng() % 60), h = 1 + int(rng() % 40);
            canvas c = make_canvas(depth, w, h, shape, rng);
            block tex(depth, 1 << (rng() % 7), 1 << (rng() % 7));
            fill_case_pixels(tex.view.pixels, depth, tex.view.w, tex.view.h, rng);
            tubefx_rect clip = {int(rng() % uint64_t(w)), int(rng() % uint64_t(h)), 0, 0};
            clip.w = int(rng() % uint64_t(w - clip.x + 1));
            clip.h = int(rng() % uint64_t(h - clip.y + 1));
            tubefx_vertex v[3];
            for (auto &p : v) {
               p.x = pick(rng), p.y = pick(rng);
               p.u = (rng() & 1) ? pick(rng) * 1000.0f : pick(rng);
               p.v = (rng() & 1) ? pick(rng) * 1000.0f : pick(rng);
               const float z = pick(rng);
               p.z = z > 0.0f ? z : 0.5f;   // z > 0 is the caller's
               p.c = biased_int(rng, 0, 255);
            }
            const std::vector<uint32_t> before = view_pixels(c.view);
            const int type = triangle_types[rng() % 4];
            draw(c.view, tex.view, &clip, type, &v[0], &v[1], &v[2], light_of(depth, 255, 255, 255));
            SCOPED_TRACE(testing::Message()
                         << depth << "-bit " << triangle_type_name(type) << ", " << shape_name(shape) << " "
                         << w << "x" << h << ", clip (" << clip.x << ", " << clip.y << ") " << clip.w << "x"
                         << clip.h << ", vertices (" << v[0].x << ", " << v[0].y << ") (" << v[1].x << ", "
                         << v[1].y << ") (" << v[2].x << ", " << v[2].y << ")");
            ASSERT_TRUE(untouched_outside(c));
            const std::vector<uint32_t> after = view_pixels(c.view);
            for (int y = 0; y < h; y++)
               for (int x = 0; x < w; x++) {
                  const bool inside =
                     x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                  const size_t at = size_t(y) * size_t(w) + size_t(x);
                  if (!inside) {
                     ASSERT_EQ(after[at], before[at]) << "pixel (" << x << ", " << y << ") outside the clip";
                  }
               }
         }
}

// ---- the rectangle fill ------------------------------------------------------------------

// Against a plain loop over the rectangle's pixels cut to the clip, with
// corners in both orders on each axis, anywhere in the int range.
TEST(core_triangle, rectangle_fill_is_the_clipped_rectangle_both_corners_included)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int depth : {16, 32})
      for (int shape = 0; shape < shape_count; shape++)
         for (int i = 0; i < 300; i++) {
            const int w = 1 + int(rng() % 30), h = 1 + int(rng() % 20);
            canvas c = make_canvas(depth, w, h, shape, rng);
            const bool clipped = rng() & 1;
            tubefx_rect clip = {0, 0, w, h};
            if (clipped) {
               clip.x = int(rng() % uint64_t(w)), clip.y = int(rng() % uint64_t(h));
               clip.w = int(rng() % uint64_t(w - clip.x + 1)), clip.h = int(rng() % uint64_t(h - clip.y + 1));
            }
            const bool wide = rng() % 4 == 0;
            const int x1 = wide ? any_int(rng) : biased_int(rng, -3, w + 2);
            const int x2 = wide ? any_int(rng) : biased_int(rng, -3, w + 2);
            const int y1 = wide ? any_int(rng) : biased_int(rng, -3, h + 2);
            const int y2 = wide ? any_int(rng) : biased_int(rng, -3, h + 2);
            const uint32_t colour = uint32_t(rng());
            std::vector<uint32_t> want = view_pixels(c.view);
            const int64_t lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2),
                          hy = std::max(y1, y2);
            for (int y = 0; y < h; y++)
               for (int x = 0; x < w; x++)
                  if (x >= lx && x <= hx && y >= ly && y <= hy && x >= clip.x && x < clip.x + clip.w &&
                      y >= clip.y && y < clip.y + clip.h)
                     want[size_t(y) * size_t(w) + size_t(x)] = depth == 16 ? (colour & 0xFFFF) : colour;
            const tubefx_rect *cp = clipped ? &clip : nullptr;
            if (depth == 16)
               tubefx_rectfill16(&c.view, cp, (i & 1) ? x2 : x1, (i & 2) ? y2 : y1, (i & 1) ? x1 : x2,
                                 (i & 2) ? y1 : y2, colour);
            else
               tubefx_rectfill32(&c.view, cp, (i & 1) ? x2 : x1, (i & 2) ? y2 : y1, (i & 1) ? x1 : x2,
                                 (i & 2) ? y1 : y2, colour);
            ASSERT_TRUE(same_pixels(view_pixels(c.view), want, w))
               << depth << "-bit " << shape_name(shape) << " " << w << "x" << h << ", corners (" << x1 << ", "
               << y1 << ") (" << x2 << ", " << y2 << "), clip (" << clip.x << ", " << clip.y << ") " << clip.w
               << "x" << clip.h;
            ASSERT_TRUE(untouched_outside(c));
         }
}

// Outside the checked build, a type the routines do not know draws nothing.
TEST(core_triangle, unknown_types_draw_nothing)
{
   if (checked_build)
      GTEST_SKIP() << "the checked build stops such a call (test_core_checked)";
   rng_t rng(3);
   for (int depth : {16, 32}) {
      canvas c = make_canvas(depth, 20, 20, shape_padded, rng);
      block tex(depth, 4, 4);
      const tubefx_vertex v[3] = {{0, 0, 1, 0, 0, 0}, {20, 0, 1, 4, 0, 0}, {0, 20, 1, 0, 4, 0}};
      const std::vector<uint32_t> before = view_pixels(c.view);
      for (int type : {-1, 0, 1, 2, 5, 6, 9, 12, 100})
         draw(c.view, tex.view, nullptr, type, &v[0], &v[1], &v[2], 0);
      EXPECT_TRUE(same_pixels(view_pixels(c.view), before, 20));
   }
}

}   // namespace
