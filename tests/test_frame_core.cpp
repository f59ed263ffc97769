// The demo's two composers side by side: frame.h's through Allegro 4
// (rectfill, triangle3d_f, trail_blend16 on bitmaps) and frame_core.h's
// through the core alone (tubefx_rectfill16, tubefx_triangle16,
// tubefx_trail_blend16 on views), from one update each frame, on every SIMD
// path.  Both start from black buffers, as the demo's do, and every frame
// they compose must be the same to the bit: the first 2,000 frames, and 200
// frames from the tube as a run of 999,999 frames leaves it.
#include "demo_fixture.h"

#include "frame.h"
#include "frame_core.h"
#include "simd.h"
#include "tube.h"

#include <cstring>
#include <vector>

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
      const uint16_t *b = reinterpret_cast<const uint16_t *>(static_cast<const char *>(core.pixels) + y * core.pitch);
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

class frame_core : public demo_bitmaps, public ::testing::WithParamInterface<int> {
 protected:
   std::vector<uint16_t> core_pixels[2];

   void SetUp() override
   {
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
   compose_and_compare(1, 2000);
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

INSTANTIATE_TEST_SUITE_P(path, frame_core, ::testing::Values(simd_none, simd_sse2, simd_avx2, simd_avx512, simd_neon),
                         path_param_name);

}   // namespace
