// The core's own small functions: the version, the names of the SIMD paths
// and sub-views cut to their view.
#include "core_support.h"
#include "routines.h"

#include "simd/simd.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

TEST(core_view, version_is_the_version_string)
{
   EXPECT_STREQ(tubefx_version(), TUBEFX_VERSION_STRING);
   const std::string expect = std::to_string(TUBEFX_VERSION_MAJOR) + "." + std::to_string(TUBEFX_VERSION_MINOR) +
                              "." + std::to_string(TUBEFX_VERSION_PATCH);
   EXPECT_EQ(std::string(tubefx_version()), expect);
}

// The name follows every path forced, and is one of the six.
TEST(core_view, simd_path_names_the_path_in_force)
{
   const std::string first = tubefx_simd_path();
   EXPECT_TRUE(first == "avx512" || first == "avx2" || first == "sse2" || first == "neon" || first == "wasm" ||
               first == "off")
      << first;
   std::string names;
   for (int p : each_path()) {
      EXPECT_STREQ(tubefx_simd_path(), simd_name(p));
      names += std::string(names.empty() ? "" : ", ") + simd_name(p);
   }
   std::printf("paths of this build and CPU: %s; in force first: %s\n", names.c_str(), first.c_str());
   EXPECT_STREQ(tubefx_simd_path(), simd_name(tubefx::simd_best()));
}

// The routines of core.h that have no vector body: the single calls, the
// PCX decodes and the stretches.
bool plain_only(routine r)
{
   return r == r_sample_wrap16 || r == r_sample_wrap32 || r == r_splat16 || r == r_splat32 ||
          r == r_pcx_decode16 || r == r_pcx_decode32 ||
          r == r_stretch16 || r == r_stretch32;
}

// With a path forced, every routine of core.h takes it, but for the ones
// with no vector body (off) and the splats and lines on AVX-512 (avx2: they
// have no AVX-512 body); any other name has no path.
TEST(core_view, each_routine_names_the_path_it_takes)
{
   for (int p : simd_paths()) {
      path_scope scope(p);
      for (const routine_info &r : routines) {
         // tubefx_sub_view mixes no pixels and takes no path.
         if (!r.core || r.r == r_sub_view16 || r.r == r_sub_view32)
            continue;
         const bool splats = r.r == r_splats16 || r.r == r_splats32 || r.r == r_aa_line16 || r.r == r_aa_line32;
         const char *want = plain_only(r.r)                      ? "off"
                            : splats && p == tubefx::simd_avx512 ? "avx2"
                                                                 : simd_name(p);
         const char *got = tubefx_simd_path_of(r.core);
         ASSERT_NE(got, nullptr) << r.core << " on " << simd_name(p);
         EXPECT_STREQ(got, want) << r.core << " on " << simd_name(p);
      }
      for (const char *single : {"tubefx_blend16", "tubefx_blend32"})
         EXPECT_STREQ(tubefx_simd_path_of(single), "off") << single;
   }
   for (const char *none :
        {"tubefx_version", "tubefx_simd_path", "tubefx_simd_path_of", "tubefx_sub_view", "tubefx_rgb16",
         "tubefx_blue32", "smear_rows16", "tubefx_smear_rows", "tubefx_smear_rows16 ", "TUBEFX_SMEAR_ROWS16",
         "tubefx_smear_rows16x", "", "load_fitted"})
      EXPECT_EQ(tubefx_simd_path_of(none), nullptr) << '"' << none << '"';
   EXPECT_EQ(tubefx_simd_path_of(nullptr), nullptr);
}

// Each path's name, the one the environment takes and the library gives;
// numbers of no path have none.
TEST(core_view, each_path_has_its_name)
{
   struct name_case {
      int path;
      const char *name;
   };
   const name_case cases[] = {{tubefx::simd_none, "off"},  {tubefx::simd_sse2, "sse2"}, {tubefx::simd_avx2, "avx2"},
                              {tubefx::simd_avx512, "avx512"}, {tubefx::simd_neon, "neon"},
                              {tubefx::simd_wasm, "wasm"}, {-1, ""},
                              {tubefx::simd_path_count, ""}};
   for (const name_case &c : cases)
      EXPECT_STREQ(tubefx::simd_name(c.path), c.name) << "path " << c.path;
}

struct cut_case {
   tubefx_rect rect;
   int x0, y0, w, h;   // the expected sub-view: its corner in the view and its size
};

// The view below is 10x7.
// clang-format off
const cut_case cut_cases[] = {
   {{0, 0, 10, 7}, 0, 0, 10, 7},         // the whole view
   {{2, 3, 4, 2}, 2, 3, 4, 2},           // inside
   {{9, 6, 1, 1}, 9, 6, 1, 1},           // the last pixel
   {{7, 5, 10, 10}, 7, 5, 3, 2},         // cut at the right and bottom
   {{-3, -2, 5, 4}, 0, 0, 2, 2},         // cut at the left and top
   {{-5, -5, 30, 30}, 0, 0, 10, 7},      // around the view
   {{10, 0, 3, 3}, 9, 0, 0, 3},          // right of it: no columns, at the last column
   {{0, 7, 3, 3}, 0, 6, 3, 0},           // below it: no rows, at the last row
   {{12, 9, 3, 3}, 9, 6, 0, 0},          // beyond the corner: at the last pixel
   {{-9, -9, 3, 3}, 0, 0, 0, 0},         // before the corner
   {{2, 2, 0, 5}, 2, 2, 0, 5},           // no width
   {{2, 2, -4, 3}, 2, 2, 0, 3},          // negative width: none
   {{3, 1, 2, -1}, 3, 1, 2, 0},          // negative height
   {{INT_MAX, 0, INT_MAX, 2}, 9, 0, 0, 2},    // sums beyond the int range
   {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0, 0, 0},
   {{1, 1, INT_MAX, INT_MAX}, 1, 1, 9, 6},
   {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, 0, 0, 0, 0},
   {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 9, 6, 0, 0},
   {{0, INT_MAX, 10, 1}, 0, 6, 10, 0},
};
// clang-format on

std::string show(const tubefx_rect &r)
{
   return "rect (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + "x" +
          std::to_string(r.h);
}

// The rectangle is cut to the view; the sub-view's pixel (0, 0) is the
// view's pixel at the cut corner (for a cut with no pixels, moved in to the
// view's last column and row), with the view's pitch and depth, top-down
// and bottom-up alike.
TEST(core_view, sub_view_is_the_rectangle_cut_to_the_view)
{
   for (int depth : {16, 32})
      for (int sign : {1, -1}) {
         uint32_t store[16 * 9] = {};
         const ptrdiff_t pitch = sign * 12 * (depth / 8);   // two pixels of padding
         char *origin = reinterpret_cast<char *>(store) + (sign < 0 ? 6 * 12 * (depth / 8) : 0);
         const tubefx_view v = {origin, pitch, 10, 7, depth};
         for (const cut_case &c : cut_cases) {
            SCOPED_TRACE(show(c.rect) + ", depth " + std::to_string(depth) + (sign < 0 ? ", bottom-up" : ""));
            const tubefx_view s = tubefx_sub_view(&v, &c.rect);
            EXPECT_EQ(s.w, c.w);
            EXPECT_EQ(s.h, c.h);
            EXPECT_EQ(s.pitch, v.pitch);
            EXPECT_EQ(s.depth, v.depth);
            EXPECT_EQ(static_cast<char *>(s.pixels), origin + c.y0 * pitch + c.x0 * (depth / 8));
         }
      }
}

// Whatever the rectangle, the sub-view's pixels are an address of one of the
// view's pixels (the view's own pixels when it has none): never a row below
// or above it, nor a column past its end, however far the rectangle lies and
// however large the pitch.  Views of every shape and empty ones, one row
// with a pitch of any size, rectangles near the int limits.
TEST(core_view, sub_view_never_points_outside_the_view)
{
   SEEDED_RNG(rng);
   const int edge[] = {INT_MIN, INT_MIN + 1, -100, -1, 0, 1, 2, 5, 9, 10, 11, 100, INT_MAX - 1, INT_MAX};
   const auto pick = [&] { return rng() % 3 ? edge[rng() % std::size(edge)] : int(rng() % 30) - 10; };
   std::vector<tubefx_view> views;
   std::vector<canvas> canvases;
   for (int depth : {16, 32})
      for (int shape = 0; shape < shape_count; shape++)
         for (auto [w, h] : {std::pair{10, 7}, std::pair{1, 1}, std::pair{0, 4}, std::pair{4, 0}, std::pair{3, 1}}) {
            canvases.push_back(make_canvas(depth, w, h, shape, rng));
            views.push_back(canvases.back().view);
         }
   // One row at a huge pitch (any pitch is a one-row view's), and views with
   // no pixels at NULL.
   static uint32_t row[8];
   views.push_back({row, PTRDIFF_MIN, 8, 1, 32});
   views.push_back({row, PTRDIFF_MAX - 1, 16, 1, 16});
   views.push_back({nullptr, 4096, 0, 5, 16});
   views.push_back({nullptr, -4096, 7, 0, 32});
   for (const tubefx_view &v : views)
      for (int i = 0; i < 400; i++) {
         const tubefx_rect r = {pick(), pick(), pick(), pick()};
         const tubefx_view s = tubefx_sub_view(&v, &r);
         SCOPED_TRACE(show(r) + " of a " + std::to_string(v.w) + "x" + std::to_string(v.h) + " view, depth " +
                      std::to_string(v.depth) + ", pitch " + std::to_string(v.pitch));
         ASSERT_GE(s.w, 0);
         ASSERT_GE(s.h, 0);
         ASSERT_LE(s.w, v.w);
         ASSERT_LE(s.h, v.h);
         if (v.w == 0 || v.h == 0) {
            ASSERT_EQ(s.pixels, v.pixels);
            continue;
         }
         // The pixel of the view that s.pixels names.
         const ptrdiff_t at = static_cast<char *>(s.pixels) - static_cast<char *>(v.pixels), bpp = v.depth / 8;
         bool found = false;
         for (int y = 0; y < v.h && !found; y++) {
            const ptrdiff_t in_row = at - ptrdiff_t(y) * v.pitch;
            if (in_row >= 0 && in_row < ptrdiff_t(v.w) * bpp && in_row % bpp == 0) {
               found = true;
               // The sub-view's pixels lie within the view too.
               ASSERT_LE(in_row / bpp + s.w, v.w);
               ASSERT_LE(y + s.h, v.h);
            }
         }
         ASSERT_TRUE(found) << "pixels " << at << " bytes from the view's pixel (0, 0)";
      }
}

// A sub-view of a sub-view is the part of the first cut again, and its
// pixels are the view's.
TEST(core_view, sub_view_of_a_sub_view_reads_the_view_pixels)
{
   SEEDED_RNG(rng);
   for (int shape = 0; shape < shape_count; shape++) {
      SCOPED_TRACE(shape_name(shape));
      canvas c = make_canvas(32, 13, 9, shape, rng);
      const tubefx_rect outer = {2, 1, 20, 6}, inner = {-1, 3, 4, 10};
      const tubefx_view a = tubefx_sub_view(&c.view, &outer);
      const tubefx_view b = tubefx_sub_view(&a, &inner);
      ASSERT_EQ(a.w, 11);
      ASSERT_EQ(a.h, 6);
      ASSERT_EQ(b.w, 3);
      ASSERT_EQ(b.h, 3);
      for (int y = 0; y < b.h; y++)
         for (int x = 0; x < b.w; x++)
            EXPECT_EQ(view_px(b, x, y), view_px(c.view, 2 + x, 1 + 3 + y));
   }
}

// The shapes the tests lay views in give the size asked for and keep their
// pixels apart from the rest of their buffer.
TEST(core_view, test_shapes_give_the_size_asked)
{
   rng_t rng(1);
   for (int depth : {16, 32})
      for (int shape = 0; shape < shape_count; shape++)
         for (int w : {0, 1, 5})
            for (int h : {0, 1, 4}) {
               SCOPED_TRACE(std::string(shape_name(shape)) + " " + std::to_string(w) + "x" + std::to_string(h));
               canvas c = make_canvas(depth, w, h, shape, rng);
               EXPECT_EQ(c.view.w, w);
               EXPECT_EQ(c.view.h, h);
               EXPECT_EQ(c.view.depth, depth);
               EXPECT_TRUE(untouched_outside(c));
               fill_view(c.view, rng);
               EXPECT_TRUE(untouched_outside(c));
            }
}

}   // namespace
