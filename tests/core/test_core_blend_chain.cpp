// The row blends of one weight on every path this build and CPU have: the
// average chain of the 16-bit kernels (weights 1..30, the multiply form
// elsewhere) on all 2^32 pixel pairs at chosen weights against the scalar
// step blend_scaled16, the 32-bit kernels' 16-bit products on every input
// of each channel at every weight against blend_scaled32, and random pairs
// at every weight against those and against the per-channel reference.
//
// The whole runs take a few seconds in an optimised build; a build with
// assertions or sanitizers, the aarch64 build (run under the emulator) and
// the WebAssembly builds (on Node.js, within the few minutes their runs
// have) run a sample of each instead.  TUBEFX_EXHAUSTIVE=1 runs them whole
// anyway.
#include "core_support.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/packed.h"
#include "base/picture.h"
#include "simd/simd.h"

using namespace tubefx;

namespace {

bool whole_runs()
{
   const char *e = std::getenv("TUBEFX_EXHAUSTIVE");
   if (e && *e)
      return std::strcmp(e, "0") != 0;
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__aarch64__) || defined(__EMSCRIPTEN__)
   return false;
#else
   return true;
#endif
}

// Each test of the file runs its rows on every kernel path this build and
// CPU have, ps, and is skipped in a build without any; the best path is back
// after it.
class on_kernel_paths : public ::testing::Test {
 protected:
   std::vector<int> ps;
   void SetUp() override
   {
      for (int v : family_paths())
         if (set_simd_path(v) == v)
            ps.push_back(v);
      set_simd_path(simd_best());
      if (ps.empty())
         GTEST_SKIP() << "this build or CPU has no vector path";
   }
   void TearDown() override
   {
      set_simd_path(simd_best());
   }
};
using blend_chain16 = on_kernel_paths;
using blend_rows32 = on_kernel_paths;

// The scaled weight of a whole weight 0..31.
uint32_t scaled(int weight)
{
   return weight == 31 ? 32 : uint32_t(weight);
}

// The first pixel where got differs from want, or -1.
template <class T>
int first_difference(const std::vector<T> &got, const std::vector<T> &want)
{
   if (std::memcmp(got.data(), want.data(), want.size() * sizeof(T)) == 0)
      return -1;
   for (size_t i = 0; i < want.size(); i++)
      if (got[i] != want[i])
         return int(i);
   return -1;
}

// Pass k of the pairs: row a holds every pixel 0..65535, row b the same
// turned by k, so that passes 0..65535 hold every pair once; the tint takes
// colour k over row a.
void check_pass(uint32_t k, uint32_t s, const std::vector<int> &ps, std::vector<uint16_t> &a, std::vector<uint16_t> &b,
                std::vector<uint16_t> &want, std::vector<uint16_t> &want_tint, std::vector<uint16_t> &out)
{
   const int n = 65536;
   for (int i = 0; i < n; i++) {
      a[i] = uint16_t(i);
      b[i] = uint16_t(uint32_t(i) + k);
   }
   for (int i = 0; i < n; i++) {
      want[i] = uint16_t(blend_scaled16(a[i], b[i], s));
      want_tint[i] = uint16_t(blend_scaled16(k, a[i], s));
   }
   for (int p : ps) {
      set_simd_path(p);
      ASSERT_TRUE(blend_row16_simd(a.data(), b.data(), out.data(), n, s));
      int x = first_difference(out, want);
      ASSERT_EQ(x, -1) << simd_name(p) << " blend at s " << s << ": a " << hex(a[x]) << " b " << hex(b[x]) << " gives "
                       << hex(out[x]) << ", want " << hex(want[x]);
      ASSERT_TRUE(tint_row16_simd(k, a.data(), out.data(), n, s));
      x = first_difference(out, want_tint);
      ASSERT_EQ(x, -1) << simd_name(p) << " tint at s " << s << ": colour " << hex(k) << " b " << hex(a[x])
                       << " gives " << hex(out[x]) << ", want " << hex(want_tint[x]);
   }
}

// All 2^32 pairs at a weight with a long chain (22: four steps, blue's
// constant 497), at one with a single step (16), and at the shortest odd
// chain's neighbour (1: five steps); a sample of 1/256 of the passes where
// the whole does not fit.
TEST_F(blend_chain16, every_pair_at_chosen_weights)
{
   const bool whole = whole_runs();
   std::vector<uint16_t> a(65536), b(65536), want(65536), want_tint(65536), out(65536);
   for (uint32_t s : {22u, 16u, 1u}) {
      for (uint32_t k = 0; k < 65536; k += whole ? 1 : 257) {
         check_pass(k, s, ps, a, b, want, want_tint, out);
         if (HasFatalFailure())
            return;
      }
   }
}

// Random pairs, biased toward 0 and all-ones, at every weight (2^26 a weight
// in the whole runs): rows of a pool of pixels, b's turned by a random
// offset each round, through the rows against blend_scaled16, and the
// scalar step against the per-channel reference on the first rounds.
TEST_F(blend_chain16, random_pairs_at_every_weight)
{
   SEEDED_RNG(rng);
   const int n = (1 << 20) + 13;
   const int rounds = whole_runs() ? 64 : 1;
   std::vector<uint16_t> a(n), pool(2 * size_t(n)), want(n), out(n);
   for (int i = 0; i < n; i++) {
      a[i] = uint16_t(i & 1 ? rng() : biased16(rng));
      pool[size_t(i)] = pool[size_t(n + i)] = uint16_t(i & 2 ? rng() : biased16(rng));
   }
   for (int weight = 0; weight <= 31; weight++) {
      const uint32_t s = scaled(weight);
      for (int r = 0; r < rounds; r++) {
         const uint16_t *b = pool.data() + rng() % uint64_t(n);
         for (int i = 0; i < n; i++)
            want[i] = uint16_t(blend_scaled16(a[i], b[i], s));
         if (r == 0) {
            for (int i = 0; i < 65536; i++)
               ASSERT_EQ(want[i], ref_blend16(a[i], b[i], weight))
                  << "scalar step at weight " << weight << ": a " << hex(a[i]) << " b " << hex(b[i]);
         }
         for (int p : ps) {
            set_simd_path(p);
            ASSERT_TRUE(blend_row16_simd(a.data(), b, out.data(), n, s));
            const int x = first_difference(out, want);
            ASSERT_EQ(x, -1) << simd_name(p) << " blend at weight " << weight << ": a " << hex(a[x]) << " b "
                             << hex(b[x]) << " gives " << hex(out[x]) << ", want " << hex(want[x]);
         }
      }
   }
}

// The smear at every weight: each pixel blended with its left neighbour as
// the scalar loop blends it, on rows of random pixels.
TEST_F(blend_chain16, smears_at_every_weight)
{
   SEEDED_RNG(rng);
   const int w = 203, h = 37;
   std::vector<uint16_t> px(size_t(w) * h), want(px.size()), got(px.size());
   for (int weight = 0; weight <= 31; weight++) {
      const uint32_t s = scaled(weight);
      for (uint16_t &p : px)
         p = uint16_t(biased16(rng));
      want = px;
      for (int y = 0; y < h; y++)
         for (int x = 1; x < w; x++) {
            uint16_t *r = want.data() + size_t(y) * w;
            r[x] = uint16_t(ref_blend16(r[x - 1], r[x], weight));
         }
      for (int p : ps) {
         set_simd_path(p);
         got = px;
         const picture pic{reinterpret_cast<unsigned char *>(got.data()), ptrdiff_t{w} * 2, nullptr, w, h};
         ASSERT_TRUE(smear_rows16_simd(pic, s));
         const int x = first_difference(got, want);
         ASSERT_EQ(x, -1) << simd_name(p) << " smear at weight " << weight << ": pixel " << x % w << " of row "
                          << x / w << " is " << hex(got[x]) << ", want " << hex(want[x]);
      }
   }
}

// Each channel of a 32-bit blend depends on few inputs: red on a's red and
// green and b's red, green on a's green and blue and b's green, blue on a's
// blue, b's blue and the sign of the red-blue product (red's difference, and
// blue's).  Pixel a running through all 2^24 colours and b = a's channels
// turned (b's red a's blue, green a's red, blue a's green) meet every
// combination of each; the top bytes vary and count for nothing.  At every
// weight 0..256 in the whole runs, at 1/64 of the pairs and every 8th weight
// otherwise.
TEST_F(blend_rows32, every_channel_input_at_every_weight)
{
   const bool whole = whole_runs();
   const int n = whole ? 1 << 24 : 1 << 18;
   const uint32_t stride = whole ? 1 : 64;
   std::vector<uint32_t> a(n), b(n), want(n), out(n);
   for (int i = 0; i < n; i++) {
      const uint32_t c = uint32_t(i) * stride + uint32_t(i) % stride;
      a[i] = c | (c * 0x9Eu) << 24;
      b[i] = ((c & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | (c >> 8 & 0xFF)) | (c * 0x3Bu) << 24;
   }
   for (uint32_t s = 0; s <= 256; s += whole || s == 255 ? 1 : 8) {
      for (int i = 0; i < n; i++)
         want[i] = blend_scaled32(a[i], b[i], s);
      for (int p : ps) {
         set_simd_path(p);
         ASSERT_TRUE(blend_row32_simd(a.data(), b.data(), out.data(), n, s));
         const int x = first_difference(out, want);
         ASSERT_EQ(x, -1) << simd_name(p) << " blend at s " << s << ": a " << hex(a[x]) << " b " << hex(b[x])
                          << " gives " << hex(out[x]) << ", want " << hex(want[x]);
      }
   }
}

// Random pairs and tints at every weight 0..255 (scaled 0..254 and 256)
// against blend_scaled32, the first ones against the per-channel reference;
// the smear against the reference step by step.
TEST_F(blend_rows32, random_pairs_tints_and_smears_at_every_weight)
{
   SEEDED_RNG(rng);
   const int n = (whole_runs() ? 1 << 16 : 1 << 10) + 5;
   const int w = 61, h = 19;
   std::vector<uint32_t> a(n), b(n), want(n), out(n);
   std::vector<uint32_t> px(size_t(w) * h), want_px(px.size()), got_px(px.size());
   for (int weight = 0; weight <= 255; weight++) {
      const uint32_t s = uint32_t(weight == 255 ? 256 : weight);
      for (int i = 0; i < n; i++) {
         a[i] = i & 1 ? uint32_t(rng()) : biased32(rng);
         b[i] = i & 2 ? uint32_t(rng()) : biased32(rng);
      }
      for (int i = 0; i < n; i++)
         want[i] = blend_scaled32(a[i], b[i], s);
      for (int i = 0; i < 1024; i++)
         ASSERT_EQ(want[i], ref_blend32(a[i], b[i], weight))
            << "scalar step at weight " << weight << ": a " << hex(a[i]) << " b " << hex(b[i]);
      for (uint32_t &p : px)
         p = biased32(rng);
      want_px = px;
      for (int y = 0; y < h; y++)
         for (int x = 1; x < w; x++) {
            uint32_t *r = want_px.data() + size_t(y) * w;
            r[x] = ref_blend32(r[x], r[x - 1], weight);
         }
      const uint32_t colour = b[0];
      for (int p : ps) {
         set_simd_path(p);
         ASSERT_TRUE(blend_row32_simd(a.data(), b.data(), out.data(), n, s));
         int x = first_difference(out, want);
         ASSERT_EQ(x, -1) << simd_name(p) << " blend at weight " << weight << ": a " << hex(a[x]) << " b "
                          << hex(b[x]) << " gives " << hex(out[x]) << ", want " << hex(want[x]);
         ASSERT_TRUE(tint_row32_simd(a.data(), colour, out.data(), n, s));
         for (int i = 0; i < n; i++)
            ASSERT_EQ(out[i], blend_scaled32(a[i], colour, s))
               << simd_name(p) << " tint at weight " << weight << ": a " << hex(a[i]) << " colour " << hex(colour);
         got_px = px;
         const picture pic{reinterpret_cast<unsigned char *>(got_px.data()), ptrdiff_t{w} * 4, nullptr, w, h};
         ASSERT_TRUE(smear_rows32_simd(pic, s));
         x = first_difference(got_px, want_px);
         ASSERT_EQ(x, -1) << simd_name(p) << " smear at weight " << weight << ": pixel " << x % w << " of row "
                          << x / w << " is " << hex(got_px[x]) << ", want " << hex(want_px[x]);
      }
   }
}

}   // namespace
