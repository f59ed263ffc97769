// Test support of the core over plain pixel buffers, free of Allegro: seeds,
// biased random pixels, the independent per-channel blends, pixel
// comparisons, and buffers with guard bytes around and inside the views
// drawn on.  tests/allegro/support.h includes it for the Allegro layer's tests.
#ifndef TUBEFX_CORE_TEST_SUPPORT_H
#define TUBEFX_CORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <tubefx/core.h>

#include "simd/simd.h"

// ---- seeds -----------------------------------------------------------------
// The seed of a random test: TUBEFX_SEED from the environment when set, else
// a fresh one.  Put SEED_TRACE(seed) in the test so a failure prints it.
uint64_t test_seed();
#define SEED_TRACE(seed) \
   SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with TUBEFX_SEED=" + std::to_string(seed) + ")")

using rng_t = std::mt19937_64;

// A random test's generator: declares seed, from test_seed() and in the
// failure trace, and rng, seeded with it.
//   SEEDED_RNG(rng);
#define SEEDED_RNG(rng) \
   const uint64_t seed = test_seed(); \
   SEED_TRACE(seed); \
   rng_t rng(seed)

// A channel of `bits` bits biased toward 0 and all-ones (1/4 each), else uniform.
uint32_t biased_channel(rng_t &rng, int bits);
// A 5-6-5 pixel with each channel biased; the upper 16 bits random when wide.
uint32_t biased16(rng_t &rng, bool wide = false);
// An 8-8-8 pixel with each channel biased and a random top byte.
uint32_t biased32(rng_t &rng);
// A uniform integer in [lo, hi], biased toward the two ends (1/4 each).
int biased_int(rng_t &rng, int lo, int hi);

// ---- independent per-channel reference of the packed blends -----------------
// Written from the per-channel statements, not from the packed steps.
uint32_t ref_blend16(uint32_t a, uint32_t b, int weight);   // weight 0..31
uint32_t ref_blend32(uint32_t a, uint32_t b, int weight);   // weight 0..255

// ---- channels -----------------------------------------------------------------
struct rgb {
   int r, g, b;
};
inline rgb channels16(uint32_t p)
{
   return {int(p >> 11 & 31), int(p >> 5 & 63), int(p & 31)};
}
inline rgb channels32(uint32_t p)
{
   return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}
inline uint32_t make16(int r, int g, int b)
{
   return uint32_t(r) << 11 | uint32_t(g) << 5 | uint32_t(b);
}
inline uint32_t make32(int r, int g, int b)
{
   return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
std::string hex(uint32_t v);
// Equal pixel lists (rows of w pixels), else the first difference in hex.
::testing::AssertionResult same_pixels(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                                       int w);

// ---- pixels of views -------------------------------------------------------------
// Pixel (x, y) of a view by its depth, widened to 32 bits.
uint32_t view_px(const tubefx_view &v, int x, int y);
void set_view_px(const tubefx_view &v, int x, int y, uint32_t px);
// Every pixel of a view, row by row.
std::vector<uint32_t> view_pixels(const tubefx_view &v);
// Biased random pixels over the view's w x h (top byte random for 32-bit).
void fill_view(const tubefx_view &v, rng_t &rng);

// ---- guarded buffers ----------------------------------------------------------------
// A block of memory that views are laid on, every byte of it filled with
// biased random pixels of the depth, and a copy of it as filled: whatever
// lies outside a view (around it, in its rows' padding, between views) holds
// pixels that change a result if a routine reads them, and
// untouched_outside() tells whether one wrote there.
struct guarded_buffer {
   int depth = 16;
   std::vector<uint32_t> words;   // the memory, 4-byte aligned
   std::vector<uint32_t> saved;   // as filled

   unsigned char *bytes()
   {
      return reinterpret_cast<unsigned char *>(words.data());
   }
   const unsigned char *bytes() const
   {
      return reinterpret_cast<const unsigned char *>(words.data());
   }
   size_t size() const
   {
      return words.size() * 4;
   }
   // A view of w x h pixels whose pixel (0, 0) is `offset` bytes in.
   tubefx_view view(ptrdiff_t offset, ptrdiff_t pitch, int w, int h) const;
};

// `bytes` bytes (rounded up to whole words) of biased pixels of the depth.
guarded_buffer make_buffer(int depth, size_t bytes, rng_t &rng);
// Marks the buffer's present state as the one to compare with.
void keep_as_guard(guarded_buffer &b);
// Nothing of the buffer outside the w x h pixels of the given views changed
// since it was filled (or kept); else the first changed byte, its row and
// column relative to the first view.
::testing::AssertionResult untouched_outside(const guarded_buffer &b, const std::vector<tubefx_view> &written);
// The view as laid on another buffer of the same size, at the same offset.
tubefx_view same_place(const tubefx_view &v, const guarded_buffer &from, const guarded_buffer &to);

// A span of address space of `bytes`, mapped without reserving memory (only
// the pages touched are backed) and unmapped when it goes; base is null
// where the system refuses it.  For views whose rows lie far apart.
struct address_span {
   unsigned char *base = nullptr;
   size_t size = 0;
   explicit address_span(size_t bytes);
   ~address_span();
   address_span(const address_span &) = delete;
   address_span &operator=(const address_span &) = delete;
};

// ---- views of every shape ------------------------------------------------------------
// How a w x h view lies in its buffer.
enum view_shape {
   shape_tight,       // pitch = w pixels, rows back to back
   shape_padded,      // pitch 5 pixels more than a row
   shape_bottom_up,   // negative pitch, padded: pixels is the last row in memory
   shape_offset,      // at (3, 2) of a larger top-down picture
   shape_sub_far,     // tubefx_sub_view of a bottom-up picture, the rectangle cut at the right and bottom
   shape_sub_near,    // tubefx_sub_view of a padded picture, the rectangle cut at the left and top
   shape_count
};
const char *shape_name(int shape);

// A guarded buffer holding one view of a shape.
struct canvas {
   guarded_buffer buf;
   tubefx_view view;

   canvas() = default;
   canvas(canvas &&) = default;   // the pixels stay where they are
   canvas &operator=(canvas &&) = default;
   canvas(const canvas &) = delete;
   canvas &operator=(const canvas &) = delete;
};
canvas make_canvas(int depth, int w, int h, int shape, rng_t &rng);
::testing::AssertionResult untouched_outside(const canvas &c);

// A routine whose dst is one of its sources: canvases of w x h for dst (of
// shape dst_shape) and for the other source; draw(dst, other) calls the
// routine and returns the pixels the reference wants in dst.  Then dst holds
// them, nothing around it changed, and nothing of the other source's buffer.
template <class Draw>
void check_in_place(int depth, int w, int h, int dst_shape, int other_shape, rng_t &rng, Draw draw)
{
   canvas d = make_canvas(depth, w, h, dst_shape, rng);
   canvas o = make_canvas(depth, w, h, other_shape, rng);
   const std::vector<uint32_t> want = draw(d.view, o.view);
   ASSERT_TRUE(same_pixels(view_pixels(d.view), want, w));
   ASSERT_TRUE(untouched_outside(d));
   ASSERT_TRUE(untouched_outside(o.buf, {}));
}

// ---- SIMD paths ------------------------------------------------------------------------
// Every path the build and CPU have (simd_none first), each distinct; its
// name is tubefx::simd_name (simd/simd.h).
std::vector<int> simd_paths();
using tubefx::simd_name;
// The kernel paths of this CPU family, in their order, whether or not this
// build and CPU have them (x86-64: sse2, avx2, avx512; aarch64: neon).
std::vector<int> family_paths();
// The paths of simd_paths(), each forced while the loop's body runs on it,
// the best path back after the loop:
//   for (int path : each_path()) ...
struct each_path {
   struct iterator {
      const int *at;
      int operator*() const;   // forces the path it yields
      iterator &operator++()
      {
         ++at;
         return *this;
      }
      bool operator!=(const iterator &o) const
      {
         return at != o.at;
      }
   };
   std::vector<int> paths = simd_paths();
   iterator begin() const
   {
      return {paths.data()};
   }
   iterator end() const
   {
      return {paths.data() + paths.size()};
   }
   each_path() = default;
   ~each_path();
   each_path(const each_path &) = delete;
   each_path &operator=(const each_path &) = delete;
};
// Forces a path for a scope; the best path is back after it.
struct path_scope {
   explicit path_scope(int path);
   ~path_scope();
   path_scope(const path_scope &) = delete;
   path_scope &operator=(const path_scope &) = delete;
};
// A test body run once on each kernel path of the family, TEST_P(on_path,
// name), skipped where this build or CPU lacks the path, the best path back
// after it; ON_EACH_PATH(prefix) instantiates a file's cases, each named after
// its path (prefix/on_path.name/avx2).
class on_path : public ::testing::TestWithParam<int> {
 protected:
   void SetUp() override;
   void TearDown() override;
};
std::string path_param_name(const ::testing::TestParamInfo<int> &info);
#define ON_EACH_PATH(prefix) \
   INSTANTIATE_TEST_SUITE_P(prefix, on_path, ::testing::ValuesIn(family_paths()), path_param_name)
// The widths that reach every head, body and tail of the row loops: 0 to two
// 64-byte (AVX-512) vectors of 16-bit pixels plus three.
const int max_row_width = 2 * 32 + 3;

// ---- threads started together ----------------------------------------------------------
// A start for threads that are to begin their work at once: each arrives and
// then spins, yielding, until all have arrived.  None of them sleeps, so the
// start waits on no wake-up, and the threads all go the moment the last one
// arrives; a std::latch's sleepers are woken one by one, each only when the
// scheduler comes to it, which on a loaded host (or in an emulator's threads)
// spreads the start over milliseconds.
struct start_line {
   std::atomic<int> waiting;   // threads yet to arrive
};
void arrive_and_wait(start_line &line);

// ---- the checked build ------------------------------------------------------------------
// Whether the library is built checked (TUBEFX_CHECKED, from effects_private),
// and the reason a test of the checks gives when it is not.
#ifdef TUBEFX_CHECKED
inline constexpr bool checked_build = true;
#else
inline constexpr bool checked_build = false;
#endif
inline constexpr const char *not_checked =
   "the library is not built checked: configure with -DTUBEFX_CHECKED=ON to run this";
// GoogleTest has no death tests where a program cannot fork (WebAssembly):
// there every test of the checked build's stops fails, rather than passing
// untried.  (The wasm presets build the library unchecked, so those tests
// skip first, for not_checked.)
#if !GTEST_HAS_DEATH_TEST
#define EXPECT_DEATH(statement, pattern) \
   switch (0)                             \
   case 0:                                \
   default:                               \
      if (false) {                        \
         statement;                       \
         (void)(pattern);                 \
      } else                              \
         ADD_FAILURE() << "no death tests in this build: " #statement
#endif

// ---- what a WebAssembly build has not ------------------------------------------------------
// Why a test that starts threads is skipped, or nullptr where it runs: the
// test programs for WebAssembly are built without threads (-pthread), as
// the page calls the core from one thread.
#ifdef __EMSCRIPTEN__
inline constexpr const char *no_threads =
   "this WebAssembly build has no threads (built without -pthread; the page calls the core from one)";
#else
inline constexpr const char *no_threads = nullptr;
#endif
// Why a test of rows further apart than 32-bit offsets reach (or of
// pictures of more than 2^31 pixels) is skipped, or nullptr where it runs:
// a 32-bit address space (WebAssembly's) holds no such picture.
inline constexpr const char *narrow_address_space =
   sizeof(void *) < 8 ? "the address space has 32 bits (WebAssembly): no picture reaches that far" : nullptr;

#endif
