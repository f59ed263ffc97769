// The library's first calls come from many threads started together: the
// one-time choice of the SIMD path is made safely, every thread sees the
// same path, and every result is the single-threaded reference.  A program
// of its own with one case, so that nothing has called the library before
// (the setup below calls none of it).
#include "core_support.h"
#include "routines.h"

#include "simd/simd.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const int thread_count = 16, w = 389, h = 7;

struct thread_case {
   canvas dst16, a16, b16, dst32, a32, b32;
   int weight16, weight32, level;
   uint32_t colour16, colour32;
   std::vector<uint32_t> want16, want32;   // after the mix, then the tint in place
   std::string path;                        // tubefx_simd_path() as the thread saw it
   std::string smear_path;                  // and tubefx_simd_path_of("tubefx_smear_rows16")
};

TEST(core_first_call, from_many_threads_at_once)
{
   SEEDED_RNG(rng);
   std::vector<thread_case> cases(thread_count);
   for (thread_case &c : cases) {
      c.dst16 = make_canvas(16, w, h, shape_padded, rng);
      c.a16 = make_canvas(16, w, h, shape_bottom_up, rng);
      c.b16 = make_canvas(16, w, h, shape_offset, rng);
      c.dst32 = make_canvas(32, w, h, shape_tight, rng);
      c.a32 = make_canvas(32, w, h, shape_padded, rng);
      c.b32 = make_canvas(32, w, h, shape_bottom_up, rng);
      c.weight16 = biased_int(rng, 0, 31);
      c.weight32 = biased_int(rng, 0, 255);
      c.level = biased_int(rng, 0, 255);
      c.colour16 = biased16(rng);
      c.colour32 = biased32(rng);
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++) {
            const uint32_t m16 = ref_blend16(view_px(c.a16.view, x, y), view_px(c.b16.view, x, y), c.weight16);
            c.want16.push_back(ref_blend16(c.colour16, m16, 31 - c.level / 8));
            const uint32_t m32 = ref_blend32(view_px(c.a32.view, x, y), view_px(c.b32.view, x, y), c.weight32);
            c.want32.push_back(ref_blend32(m32, c.colour32, c.level));
         }
   }

   // A quarter of the threads ask for the path first, a quarter for a
   // routine's, half start with a routine.
   const auto body = [&](int i) {
      thread_case &c = cases[size_t(i)];
      if (i % 4 == 1)
         c.path = tubefx_simd_path();
      else if (i % 4 == 3)
         c.smear_path = tubefx_simd_path_of("tubefx_smear_rows16");
      tubefx_mix16(&c.dst16.view, &c.a16.view, &c.b16.view, c.weight16);
      tubefx_mix32(&c.dst32.view, &c.a32.view, &c.b32.view, c.weight32);
      tubefx_tint16(&c.dst16.view, &c.dst16.view, uint16_t(c.colour16), c.level);
      tubefx_tint32(&c.dst32.view, &c.dst32.view, c.colour32, c.level);
      if (i % 2 == 0 || i % 4 == 3)
         c.path = tubefx_simd_path();
      if (i % 4 != 3)
         c.smear_path = tubefx_simd_path_of("tubefx_smear_rows16");
   };
   if (no_threads) {
      // The bodies one after another, the first of them still the process's
      // first call: the choice, the paths and the pixels are checked all the
      // same.
      std::printf("%s: the %d bodies run one after another\n", no_threads, thread_count);
      for (int i = 0; i < thread_count; i++)
         body(i);
   } else {
      start_line start{thread_count};
      std::vector<std::thread> threads;
      for (int i = 0; i < thread_count; i++)
         threads.emplace_back([&, i] {
            arrive_and_wait(start);
            body(i);
         });
      for (std::thread &t : threads)
         t.join();
   }

   const std::string path = cases[0].path;
   EXPECT_TRUE(path == "avx512" || path == "avx2" || path == "sse2" || path == "neon" || path == "wasm" ||
               path == "off")
      << path;
   for (int i = 0; i < thread_count; i++) {
      const thread_case &c = cases[size_t(i)];
      EXPECT_EQ(c.path, path) << "thread " << i;
      EXPECT_EQ(c.smear_path, cases[0].smear_path) << "thread " << i;
      EXPECT_TRUE(same_pixels(view_pixels(c.dst16.view), c.want16, w)) << "thread " << i << ", 16-bit";
      EXPECT_TRUE(same_pixels(view_pixels(c.dst32.view), c.want32, w)) << "thread " << i << ", 32-bit";
      EXPECT_TRUE(untouched_outside(c.dst16));
      EXPECT_TRUE(untouched_outside(c.dst32));
   }
   // The path chosen is the one the CPU and the environment give.
   EXPECT_EQ(std::string(tubefx_simd_path()), path);
   const char *setting = std::getenv("TUBEFX_SIMD");
   EXPECT_EQ(tubefx::simd_path(), tubefx::simd_path_for(setting, tubefx::simd_best()))
      << "TUBEFX_SIMD=" << (setting ? setting : "(unset)");
   EXPECT_EQ(path, simd_name(tubefx::simd_path()));

   // Each routine's path follows the CPU and the environment: unasked on a
   // CPU with AVX-512, AVX2 for the smears, splats and lines, AVX-512 for
   // the rest; otherwise (this machine's AVX2, say) every routine with a
   // vector body on the path in force, but for the splats and lines, which
   // have no AVX-512 body.
   const bool asked = tubefx::simd_asked(setting) >= 0;
   const bool avx512 = path == "avx512";
   std::string paths;
   for (const routine_info &r : routines) {
      if (!r.core || r.r == r_sub_view16 || r.r == r_sub_view32)   // no pixels mixed, no path
         continue;
      const char *got = tubefx_simd_path_of(r.core);
      ASSERT_NE(got, nullptr) << r.core;
      const bool smears = r.r == r_smear_rows16 || r.r == r_smear_rows32;
      const bool splats = r.r == r_splats16 || r.r == r_splats32 || r.r == r_aa_line16 || r.r == r_aa_line32;
      const bool plain = r.r == r_sample_wrap16 || r.r == r_sample_wrap32 || r.r == r_splat16 ||
                         r.r == r_splat32 ||
                         r.r == r_pcx_decode16 || r.r == r_pcx_decode32 || r.r == r_stretch16 || r.r == r_stretch32;
      const std::string want = plain ? "off" : avx512 && (splats || (smears && !asked)) ? "avx2" : path;
      EXPECT_EQ(got, want) << r.core << ", TUBEFX_SIMD=" << (setting ? setting : "(unset)");
      paths += std::string(paths.empty() ? "" : ", ") + r.core + " " + got;
   }
   EXPECT_EQ(cases[0].smear_path, tubefx_simd_path_of("tubefx_smear_rows16"));
   std::printf("TUBEFX_SIMD=%s: %s\n", setting ? setting : "(unset)", paths.c_str());
}

}   // namespace
