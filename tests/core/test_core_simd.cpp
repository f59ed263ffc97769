// The SIMD paths' row kernels (SSE2, AVX2 and AVX-512 on x86-64, NEON on
// aarch64) against the per-channel reference, byte for byte, for every path
// this build and CPU have (none in a build without kernels), and the choice
// of path.  tests/allegro/test_simd.cpp holds the Allegro 4 layer's routines
// on every path against the scalar path.
#include "core_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "simd/simd.h"

using namespace tubefx;

namespace {

// Every width from 0 to two AVX2 vectors of 16-bit pixels plus 3.
const int max_width = 2 * 16 + 3;

// Pixels in a buffer with guard pixels on both sides of the row, which starts
// at a random (often odd) offset.
template <class T>
struct row_buf {
   std::vector<T> px;
   int off;
   T *row()
   {
      return px.data() + off;
   }
};

template <class T>
row_buf<T> make_row(rng_t &rng, int n, bool wide)
{
   row_buf<T> r{std::vector<T>(size_t(n) + 24), int(rng() % 8)};
   for (T &p : r.px)
      p = T(wide ? biased32(rng) : biased16(rng));
   return r;
}

// The first pixel where got differs from want, or -1; guards compared whole.
template <class T>
::testing::AssertionResult same_rows(const row_buf<T> &got, const std::vector<T> &want, int n)
{
   for (size_t i = 0; i < want.size(); i++)
      if (got.px[i] != want[i]) {
         const long x = long(i) - got.off;
         return ::testing::AssertionFailure()
                << "width " << n << ": pixel " << x << (x < 0 || x >= n ? " (a guard)" : "") << " is "
                << hex(got.px[i]) << ", want " << hex(want[i]);
      }
   return ::testing::AssertionSuccess();
}

// ---- row kernels against the per-channel reference ------------------------

TEST_P(on_path, blend_rows16)
{
   SEEDED_RNG(rng);
   // Every width up to max_width, then long runs, which start with scalar
   // pixels up to a vector boundary of out.
   std::vector<int> widths;
   for (int n = 0; n <= max_width; n++)
      widths.push_back(n);
   for (int n : {1024, 1024 + 17, 2000})
      widths.push_back(n);
   for (int rep = 0; rep < 20; rep++)
      for (int n : widths) {
         const int weight = biased_int(rng, 0, 31);
         const uint32_t s = weight == 31 ? 32 : uint32_t(weight);
         row_buf<uint16_t> a = make_row<uint16_t>(rng, n, false), b = make_row<uint16_t>(rng, n, false);
         row_buf<uint16_t> out = make_row<uint16_t>(rng, n, false);
         // In place, as trail_blend16 calls it, every other time.
         const bool in_place = rep & 1;
         row_buf<uint16_t> &dst = in_place ? a : out;
         std::vector<uint16_t> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = uint16_t(ref_blend16(a.row()[x], b.row()[x], weight));
         ASSERT_TRUE(blend_row16_simd(a.row(), b.row(), dst.row(), n, s));
         ASSERT_TRUE(same_rows(dst, want, n)) << " weight " << weight << (in_place ? " in place" : "");
      }
}

TEST_P(on_path, tint_rows16)
{
   SEEDED_RNG(rng);
   for (int rep = 0; rep < 20; rep++)
      for (int n = 0; n <= max_width; n++) {
         const int weight = biased_int(rng, 0, 31);
         const uint32_t s = weight == 31 ? 32 : uint32_t(weight);
         const uint32_t colour = biased16(rng, true);   // only the low 16 bits count
         row_buf<uint16_t> b = make_row<uint16_t>(rng, n, false), out = make_row<uint16_t>(rng, n, false);
         row_buf<uint16_t> &dst = rep & 1 ? b : out;
         std::vector<uint16_t> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = uint16_t(ref_blend16(colour & 0xFFFF, b.row()[x], weight));
         ASSERT_TRUE(tint_row16_simd(colour, b.row(), dst.row(), n, s));
         ASSERT_TRUE(same_rows(dst, want, n)) << " colour " << hex(colour) << " weight " << weight;
      }
}

// A running value and step whose whole weights stay within 0..top over n
// pixels, ramping either way, often starting or ending at an end of the range.
void fade_ramp(rng_t &rng, int n, int top, uint32_t &v, uint32_t &step)
{
   const int64_t limit = (int64_t{top} + 1) << 16;
   const int64_t first = biased_int(rng, 0, int(limit - 1));
   const int64_t last = biased_int(rng, 0, int(limit - 1));
   v = uint32_t(first);
   step = n > 1 ? uint32_t(int32_t((last - first) / (n - 1))) : uint32_t(rng());
}

int whole_weight(uint32_t v, int x, uint32_t step)
{
   return int32_t(v + uint32_t(x) * step) >> 16;
}

// A fade row kernel (pixels T, whole weights 0..top) against ref_blend over
// every width up to max_width, writing to a, to b or to a row of its own.
template <class T, class Kernel, class Ref>
void check_fade_rows(int top, Kernel fade_row, Ref ref_blend)
{
   SEEDED_RNG(rng);
   const bool wide = sizeof(T) == 4;
   for (int rep = 0; rep < 20; rep++)
      for (int n = 0; n <= max_width; n++) {
         uint32_t v, step;
         fade_ramp(rng, n, top, v, step);
         row_buf<T> a = make_row<T>(rng, n, wide), b = make_row<T>(rng, n, wide);
         row_buf<T> out = make_row<T>(rng, n, wide);
         row_buf<T> &dst = rep % 3 == 0 ? a : rep % 3 == 1 ? b : out;
         std::vector<T> want = dst.px;
         for (int x = 0; x < n; x++)
            want[size_t(dst.off + x)] = T(ref_blend(a.row()[x], b.row()[x], whole_weight(v, x, step)));
         ASSERT_EQ(fade_row(a.row(), b.row(), dst.row(), n, v, step), n > 0);
         ASSERT_TRUE(same_rows(dst, want, n)) << " v " << hex(v) << " step " << hex(step);
      }
}

TEST_P(on_path, fade_rows16)
{
   check_fade_rows<uint16_t>(31, fade_row16_simd, ref_blend16);
}

TEST_P(on_path, fade_rows32)
{
   check_fade_rows<uint32_t>(255, fade_row32_simd, ref_blend32);
}

// A row whose weights leave the blend's range anywhere is left to the scalar
// loop: the row function declines it and writes nothing.
TEST_P(on_path, fade_rows_out_of_range_are_declined)
{
   struct ramp_case {
      int top;
      uint32_t v, step;
      int n;
   };
   const ramp_case cases[] = {
      {31, 32u << 16, 0, 40},              // starts at weight 32
      {31, (31u << 16) + 0xFFFF, 1, 40},   // passes 31 at the second pixel
      {31, 0, uint32_t(-1), 40},           // goes below 0
      {31, 0x7FFFFFFF, 0x10000, 40},       // wraps to negative
      {255, 256u << 16, 0, 40},
      {255, 0, 0x10000, 257},            // reaches 256 at the last pixel
      {255, 0xFFFF0000u, 0x10000, 40},   // starts at -1
   };
   for (const ramp_case &c : cases) {
      SCOPED_TRACE("v " + hex(c.v) + " step " + hex(c.step));
      std::vector<uint16_t> a16(size_t(c.n), 0x1234), b16(size_t(c.n), 0xFFFF), out16(size_t(c.n), 0xAAAA);
      std::vector<uint32_t> a32(size_t(c.n), 0x123456), b32(size_t(c.n), 0xFFFFFF),
         out32(size_t(c.n), 0xAAAA);
      if (c.top == 31)
         EXPECT_FALSE(fade_row16_simd(a16.data(), b16.data(), out16.data(), c.n, c.v, c.step));
      else
         EXPECT_FALSE(fade_row32_simd(a32.data(), b32.data(), out32.data(), c.n, c.v, c.step));
      EXPECT_TRUE(std::all_of(out16.begin(), out16.end(), [](uint16_t p) { return p == 0xAAAA; }));
      EXPECT_TRUE(std::all_of(out32.begin(), out32.end(), [](uint32_t p) { return p == 0xAAAA; }));
   }
   // The edges of the range itself are taken.
   std::vector<uint16_t> a(300, 0), b(300, 0xFFFF), out(300);
   EXPECT_TRUE(fade_row16_simd(a.data(), b.data(), out.data(), 32, 0, 0x10000 - 1));   // 0 .. 30.99
   EXPECT_TRUE(fade_row16_simd(a.data(), b.data(), out.data(), 32, (31u << 16) + 0xFFFF, 0));
}

// Blue's rounding follows the sign of the wrapped 32-bit spread product, which
// the 16-bit lanes rebuild from the channel differences: every difference of
// every channel, under every weight, against the reference.
TEST_P(on_path, blue_rounding_for_every_difference_and_weight)
{
   SEEDED_RNG(rng);
   std::vector<uint16_t> a, b;
   // a channel value such that a + d stays in range, random where there is room
   auto pick = [&rng](int d, int top) {
      return int(std::max(0, -d) + int(rng() % uint64_t(top + 1 - std::abs(d))));
   };
   for (int dr = -31; dr <= 31; dr++)
      for (int dg = -63; dg <= 63; dg++)
         for (int db = -31; db <= 31; db++) {
            const int ar = pick(dr, 31), ag = pick(dg, 63), ab = pick(db, 31);
            a.push_back(uint16_t(make16(ar, ag, ab)));
            b.push_back(uint16_t(make16(ar + dr, ag + dg, ab + db)));
         }
   const int n = int(a.size());
   std::vector<uint16_t> out(a.size());
   for (int weight = 0; weight <= 31; weight++) {
      SCOPED_TRACE("weight " + std::to_string(weight));
      ASSERT_TRUE(blend_row16_simd(a.data(), b.data(), out.data(), n, weight == 31 ? 32 : uint32_t(weight)));
      for (size_t i = 0; i < a.size(); i++) {
         const uint32_t want = ref_blend16(a[i], b[i], weight);
         if (out[i] != want)
            FAIL() << "a " << hex(a[i]) << " b " << hex(b[i]) << ": " << hex(out[i]) << ", want "
                   << hex(want);
      }
   }
}

ON_EACH_PATH(simd);

// ---- choosing the path -------------------------------------------------------

// The first test of the file, so that it is the first to ask for the path:
// the path in force is the one TUBEFX_SIMD asks for, read from the
// environment (ctest runs it unset, and off), and it is the path the row
// functions take.  On aarch64 the best path is NEON, in a WebAssembly build
// with SIMD128 wasm.
TEST(simd, path_in_force_follows_the_environment)
{
   const char *setting = std::getenv("TUBEFX_SIMD");
   const bool off = setting != nullptr && strcasecmp(setting, "off") == 0;
#if defined(TUBEFX_HAVE_SIMD) && defined(__aarch64__)
   EXPECT_EQ(simd_best(), simd_neon);
#elif defined(TUBEFX_HAVE_SIMD) && defined(__wasm__)
   EXPECT_EQ(simd_best(), simd_wasm);
#elif defined(__wasm__)
   EXPECT_EQ(simd_best(), simd_none);
#endif
   if (off)
      EXPECT_EQ(simd_path(), simd_none);
   else if (setting == nullptr || *setting == '\0')
      EXPECT_EQ(simd_path(), simd_best());
   else
      EXPECT_EQ(simd_path(), simd_path_for(setting, simd_best())) << "TUBEFX_SIMD=" << setting;
   // A row of a whole vector and more is done by the kernel, or declined for
   // the scalar loop when no kernel path is in force.
   uint16_t px[40] = {};
   EXPECT_EQ(blend_row16_simd(px, px, px, 40, 16), simd_path() != simd_none);
   std::printf("path in force: %s (TUBEFX_SIMD=%s)\n", simd_name(simd_path()), setting ? setting : "(unset)");
}

TEST(simd, forced_paths_never_exceed_the_cpu)
{
   const int best = simd_best();
   EXPECT_EQ(set_simd_path(simd_none), simd_none);
   EXPECT_EQ(simd_path(), simd_none);
#if defined(__aarch64__)
   // One path besides none: whatever is asked above none gives the best.
   EXPECT_EQ(set_simd_path(simd_neon), best);
   EXPECT_EQ(set_simd_path(simd_sse2), best);
#elif defined(__wasm__)
   // The same on WebAssembly.
   EXPECT_EQ(set_simd_path(simd_wasm), best);
   EXPECT_EQ(set_simd_path(simd_avx2), best);
   EXPECT_EQ(set_simd_path(simd_neon), best);
#else
   EXPECT_EQ(set_simd_path(simd_sse2), std::min(best, int(simd_sse2)));
   EXPECT_EQ(set_simd_path(simd_avx2), std::min(best, int(simd_avx2)));
   // The widest path is forced only where the CPU has it; NEON's and
   // wasm's numbers give the best.
   EXPECT_EQ(set_simd_path(simd_avx512), best);
   EXPECT_EQ(set_simd_path(simd_neon), best);
   EXPECT_EQ(set_simd_path(simd_wasm), best);
#endif
   EXPECT_EQ(set_simd_path(99), best);
   EXPECT_EQ(simd_path(), best);
   EXPECT_EQ(set_simd_path(-5), simd_none);
   // Declined without a path: the scalar loop does the row.
   uint16_t px[4] = {1, 2, 3, 4};
   EXPECT_FALSE(blend_row16_simd(px, px, px, 4, 16));
   set_simd_path(best);
}

// Each CPU family understands its own paths' names; another family's names
// are not understood and give the path in force unasked, the best one.
TEST(simd, environment_setting)
{
   struct env_case {
      const char *setting;
      int best, want;
   };
   const env_case cases[] = {
#if defined(__aarch64__)
      {nullptr, simd_neon, simd_neon}, {"", simd_neon, simd_neon},     {"off", simd_neon, simd_none},
      {"neon", simd_neon, simd_neon},  {"NEON", simd_neon, simd_neon}, {"neon", simd_none, simd_none},
      {"OFF", simd_none, simd_none},   {"sse2", simd_neon, simd_neon}, {"avx2", simd_neon, simd_neon},
      {"avx512", simd_neon, simd_neon}, {"wasm", simd_neon, simd_neon},
#elif defined(__wasm__)
      {nullptr, simd_wasm, simd_wasm}, {"", simd_wasm, simd_wasm},     {"off", simd_wasm, simd_none},
      {"wasm", simd_wasm, simd_wasm},  {"WASM", simd_wasm, simd_wasm}, {"wasm", simd_none, simd_none},
      {"OFF", simd_none, simd_none},   {"sse2", simd_wasm, simd_wasm}, {"avx512", simd_wasm, simd_wasm},
      {"neon", simd_wasm, simd_wasm},
#else
      {nullptr, simd_avx2, simd_avx2},
      {"", simd_avx2, simd_avx2},
      {"off", simd_avx2, simd_none},
      {"sse2", simd_avx2, simd_sse2},
      {"avx2", simd_sse2, simd_sse2},
      {"avx2", simd_avx2, simd_avx2},
      {"sse2", simd_none, simd_none},
      {"AVX2", simd_sse2, simd_sse2},
      {"neon", simd_avx2, simd_avx2},
      {nullptr, simd_avx512, simd_avx512},
      {"", simd_avx512, simd_avx512},
      {"avx512", simd_avx512, simd_avx512},
      {"AVX512", simd_avx512, simd_avx512},
      {"avx2", simd_avx512, simd_avx2},
      {"avx512", simd_avx2, simd_avx2},
      {"avx512", simd_sse2, simd_sse2},
      {"avx-512", simd_avx512, simd_avx512},
      {"neon", simd_avx512, simd_avx512},
      {"wasm", simd_avx2, simd_avx2},
#endif
   };
   for (const env_case &c : cases)
      EXPECT_EQ(simd_path_for(c.setting, c.best), c.want)
         << (c.setting ? c.setting : "(unset)") << " best " << c.best;
}

// The path each family takes, over the CPU's best path and the setting: the
// families in the order of simd/simd.h, blend, tint, fade, smear, sample and
// splat (the splats and lines).  Unasked on AVX-512, the smears and splats
// take AVX2, the rest AVX-512; asked for AVX-512, everything but the splats
// (which have no AVX-512 kernels) takes it; asked for less, or on a CPU
// without AVX-512, every family takes the path in force; the triangles, whose only bodies
// are AVX2's, take AVX2 where the path in force is AVX2 or AVX-512 and the
// plain loops elsewhere.
TEST(simd, each_family_takes_its_path)
{
   struct family_case {
      int best;
      const char *setting;
      int want[simd_family_count];
   };
   // (The x86-64 paths are unused on aarch64 and WebAssembly.)
   [[maybe_unused]] const int s2 = simd_sse2, a2 = simd_avx2, a5 = simd_avx512, no = simd_none;
   const family_case cases[] = {
#if defined(__aarch64__)
      {simd_neon, nullptr, {simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, no}},
      {simd_neon, "neon", {simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, no}},
      {simd_neon, "off", {no, no, no, no, no, no, no}},
      {simd_neon, "avx512", {simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, simd_neon, no}},
      {no, nullptr, {no, no, no, no, no, no, no}},
#elif defined(__wasm__)
      // The triangles' spans have no wasm body.
      {simd_wasm, nullptr, {simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, no}},
      {simd_wasm, "wasm", {simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, no}},
      {simd_wasm, "off", {no, no, no, no, no, no, no}},
      {simd_wasm, "avx512", {simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, simd_wasm, no}},
      {no, nullptr, {no, no, no, no, no, no, no}},
      {no, "wasm", {no, no, no, no, no, no, no}},
#else
      // A CPU with AVX-512: unasked, with each setting, with one not understood.
      {a5, nullptr, {a5, a5, a5, a2, a5, a2, a2}},
      {a5, "", {a5, a5, a5, a2, a5, a2, a2}},
      {a5, "avx512", {a5, a5, a5, a5, a5, a2, a2}},
      {a5, "AVX512", {a5, a5, a5, a5, a5, a2, a2}},
      {a5, "avx2", {a2, a2, a2, a2, a2, a2, a2}},
      {a5, "sse2", {s2, s2, s2, s2, s2, s2, no}},
      {a5, "off", {no, no, no, no, no, no, no}},
      {a5, "neon", {a5, a5, a5, a2, a5, a2, a2}},
      {a5, "wasm", {a5, a5, a5, a2, a5, a2, a2}},
      // AVX2 alone: as before the choice per family, AVX2 everywhere.
      {a2, nullptr, {a2, a2, a2, a2, a2, a2, a2}},
      {a2, "avx512", {a2, a2, a2, a2, a2, a2, a2}},
      {a2, "avx2", {a2, a2, a2, a2, a2, a2, a2}},
      {a2, "sse2", {s2, s2, s2, s2, s2, s2, no}},
      {a2, "off", {no, no, no, no, no, no, no}},
      // SSE2 alone, and no SIMD path (or a build without kernels).
      {s2, nullptr, {s2, s2, s2, s2, s2, s2, no}},
      {s2, "avx512", {s2, s2, s2, s2, s2, s2, no}},
      {s2, "off", {no, no, no, no, no, no, no}},
      {no, nullptr, {no, no, no, no, no, no, no}},
      {no, "avx512", {no, no, no, no, no, no, no}},
      {no, "avx2", {no, no, no, no, no, no, no}},
#endif
   };
   for (const family_case &c : cases) {
      const int asked = simd_asked(c.setting);
      for (int f = 0; f < simd_family_count; f++)
         EXPECT_EQ(simd_family_path(f, c.best, asked), c.want[f])
            << "family " << f << ", best " << simd_name(c.best)
            << ", TUBEFX_SIMD=" << (c.setting ? c.setting : "(unset)");
   }
}

// Forcing a path puts every family on it, at most the best, as TUBEFX_SIMD
// does, and forgetting it brings back the choice the environment gives.
TEST(simd, forced_paths_reach_every_family)
{
   const int best = simd_best();
   const int asked = simd_asked(std::getenv("TUBEFX_SIMD"));
   for (int p : simd_paths()) {
      ASSERT_EQ(set_simd_path(p), p);
      for (int f = 0; f < simd_family_count; f++)
         EXPECT_EQ(simd_path_of(f), simd_family_path(f, best, p)) << simd_name(p) << ", family " << f;
   }
   reset_simd_path();
   EXPECT_EQ(simd_path(), simd_path_for(std::getenv("TUBEFX_SIMD"), best));
   for (int f = 0; f < simd_family_count; f++)
      EXPECT_EQ(simd_path_of(f), simd_family_path(f, best, asked)) << "family " << f;
   set_simd_path(best);
}

}   // namespace
