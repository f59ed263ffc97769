// The demo's two composers side by side: frame.h's through Allegro 4
// (rectfill, triangle3d_f, trail_blend16 on bitmaps) and frame_core.h's
// through the core alone (tubefx_rectfill16, tubefx_triangle16,
// tubefx_trail_blend16 on views), from one update each frame, on every SIMD
// path.  Both start from black buffers, as the demo's do, and every frame
// they compose must be the same to the bit: the first 2,000 frames, and 200
// frames from the tube as a run of 999,999 frames leaves it.  And what
// tube_demo_sdl2 --dump=N writes is frame N of the library's composer, from
// the texture the Allegro 4 layer's load_fitted loads.
#include "demo_fixture.h"

#include "frame.h"
#include "frame_core.h"
#include "simd/simd.h"
#include "tube.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tubefx/effects.h>

using namespace tubefx;

namespace {

tubefx_view view_of(BITMAP *b)
{
   return {b->line[0], b->line[1] - b->line[0], b->w, b->h, 16};
}

// The first pixel where the core's frame differs from the library's.
::testing::AssertionResult same_frame(const BITMAP *lib, const tubefx_view &core)
{
   for (int y = 0; y < 200; y++) {
      const uint16_t *a = reinterpret_cast<const uint16_t *>(lib->line[y]);
      const uint16_t *b =
         reinterpret_cast<const uint16_t *>(static_cast<const char *>(core.pixels) + y * core.pitch);
      for (int x = 0; x < 320; x++)
         if (a[x] != b[x])
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << hex(b[x])
                                                 << " from the core, " << hex(a[x]) << " from the library";
   }
   return ::testing::AssertionSuccess();
}

// The tube as update_tube leaves it after frame 999,999, found once by
// running it that far without drawing.
struct tube_state {
   int64_t anim_time;
   int u_scroll;
};
const tube_state &far_state()
{
   static const tube_state s = [] {
      init_tube();
      anim_time = 0;
      u_scroll = 0;
      for (int f = 1; f <= 999999; f++)
         update_tube();
      return tube_state{anim_time, u_scroll};
   }();
   return s;
}

// The library is the oracle on amd64 only: Debian's arm64 build of its
// triangles fuses multiply-adds, so its pixels differ there; the core's
// own pixels are held on every CPU to those recorded on amd64
// (test_core_triangle, a frame of the tube among them).
#if defined(__x86_64__)
#define NEED_ORACLE()
#else
#define NEED_ORACLE() \
   GTEST_SKIP() << "Allegro's triangles are the oracle on amd64 only (its arm64 build fuses multiply-adds); " \
                   "test_core_triangle checks our pixels here"
#endif

class frame_core : public demo_bitmaps, public ::testing::WithParamInterface<int> {
 protected:
   std::vector<uint16_t> core_pixels[2];

   void SetUp() override
   {
      NEED_ORACLE();
      demo_bitmaps::SetUp();
      if (set_simd_path(GetParam()) != GetParam())
         GTEST_SKIP() << "this build or CPU has no " << simd_name(GetParam());
      // The same texture, only read by both.
      core_texture = view_of(texture);
   }

   void TearDown() override
   {
      set_simd_path(simd_best());
      demo_bitmaps::TearDown();
   }

   // Both composers' buffers black, their frame counts 0.
   void start_black()
   {
      clear_to_color(frame_buffer[0], 0);
      clear_to_color(frame_buffer[1], 0);
      for (int i = 0; i < 2; i++) {
         core_pixels[i].assign(320 * 200, 0);
         core_frame_buffer[i] = {core_pixels[i].data(), 640, 320, 200, 16};
      }
      frame_count = 0;
      core_frame_count = 0;
   }

   // `frames` frames from the tube as it stands, one update each, composed
   // by both; every one compared.  `first` is the number of the first.
   void compose_and_compare(int64_t first, int frames)
   {
      for (int n = 0; n < frames; n++) {
         update_tube();
         compose_updated_frame();
         compose_updated_frame_core();
         ASSERT_EQ(core_draw_buffer, &core_frame_buffer[(core_frame_count - 1) & 1]);
         ASSERT_TRUE(same_frame(draw_buffer, *core_draw_buffer))
            << "frame " << first + n << " on the " << simd_name(GetParam()) << " path";
      }
   }
};

TEST_P(frame_core, first_2000_frames_are_the_librarys)
{
   SEED_TRACE(seed);
   start_black();
   ASSERT_NO_FATAL_FAILURE(compose_and_compare(1, 2000));
   EXPECT_EQ(anim_time, 4000);
}

TEST_P(frame_core, frames_after_999999_are_the_librarys)
{
   SEED_TRACE(seed);
   const tube_state &s = far_state();
   ASSERT_EQ(s.anim_time, 2 * 999999);
   ASSERT_EQ(s.u_scroll, 24 * 999999 % 2048);
   anim_time = s.anim_time;
   u_scroll = s.u_scroll;
   start_black();
   compose_and_compare(1000000, 200);
}

std::string path_param_name(const ::testing::TestParamInfo<int> &info)
{
   return simd_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(path, frame_core,
                         ::testing::Values(simd_none, simd_sse2, simd_avx2, simd_avx512, simd_neon, simd_wasm),
                         path_param_name);

// ---- tube_demo_sdl2 --dump=N -----------------------------------------------------------

// What tube_demo_sdl2 --dump=n writes on stdout, run from the build
// directory; "" when it fails.
std::string dump_of(int n)
{
   const std::string command = std::string("cd '") + TUBE_BUILD_DIR + "' && '" + TUBE_DEMO_SDL2_PATH +
                               "' --dump=" + std::to_string(n) + " </dev/null";
   FILE *p = popen(command.c_str(), "r");
   if (!p)
      return "";
   std::string out;
   char buf[65536];
   size_t got;
   while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, got);
   return pclose(p) == 0 ? out : "";
}

// The frame as the dump writes it: each 5-6-5 pixel widened to 8 bits a
// channel by repeating its top bits.
std::string as_ppm(const BITMAP *frame)
{
   std::string ppm = "P6\n320 200\n255\n";
   for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
         const uint32_t p = reinterpret_cast<const uint16_t *>(frame->line[y])[x];
         const uint32_t r = p >> 11, g = p >> 5 & 63, b = p & 31;
         ppm += char(r << 3 | r >> 2);
         ppm += char(g << 2 | g >> 4);
         ppm += char(b << 3 | b >> 2);
      }
   return ppm;
}

// The core's layouts for the library's colour conversion (SYSTEM_NONE
// packs 16-bit colours blue on top), as a 16-bit X display sets them, for
// the length of a test.
struct core_layout {
   int saved[3] = {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16};
   core_layout()
   {
      _rgb_r_shift_16 = 11;
      _rgb_g_shift_16 = 5;
      _rgb_b_shift_16 = 0;
   }
   ~core_layout()
   {
      _rgb_r_shift_16 = saved[0];
      _rgb_g_shift_16 = saved[1];
      _rgb_b_shift_16 = saved[2];
   }
};

using sdl2_dump = demo_bitmaps;

TEST_F(sdl2_dump, frame_n_is_the_librarys_frame_n)
{
   NEED_ORACLE();
   if (access(TUBE_DEMO_SDL2_PATH, X_OK) != 0)
      GTEST_SKIP() << TUBE_DEMO_SDL2_PATH << " is not built (SDL2 was not found)";
   core_layout layout;
   const std::string file = std::string(TUBE_BUILD_DIR) + "/XMetal.pcx";
   ASSERT_EQ(load_fitted(texture, file.c_str(), image_palette), 0) << file;
   int f = 0;
   for (int n : {1, 2, 85, 86, 97, 300}) {
      while (f < n) {
         compose_frame();
         f++;
      }
      SCOPED_TRACE("frame " + std::to_string(n));
      const std::string want = as_ppm(draw_buffer), got = dump_of(n);
      ASSERT_EQ(got.size(), want.size()) << "tube_demo_sdl2 --dump=" << n << " failed or wrote another size";
      if (got != want) {
         const size_t at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin() - 15;
         FAIL() << "pixel (" << at / 3 % 320 << ", " << at / 3 / 320 << "), channel " << at % 3 << ": "
                << hex(uint8_t(got[at + 15])) << " in the dump, " << hex(uint8_t(want[at + 15]))
                << " from the library";
      }
   }
}

}   // namespace
