// The run-time choice of path and its names, the one place that picks a
// path's kernel, and the row functions, which finish each row with the
// scalar loops of base/packed.h (built for the baseline instruction set).
#include "simd/simd.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "base/batch.h"
#include "base/packed.h"

// The kernels of each path this build has, in the path's namespace.
#if defined(TUBEFX_HAVE_SIMD) && defined(__x86_64__)
#define SIMD_ISA sse2
#include "simd/kernels.h"
#undef SIMD_ISA
#define SIMD_ISA avx2
#include "simd/kernels.h"
#undef SIMD_ISA
#define SIMD_ISA avx512
#define SIMD_NO_SPLATS
#include "simd/kernels.h"
#undef SIMD_NO_SPLATS
#undef SIMD_ISA
#elif defined(TUBEFX_HAVE_SIMD) && defined(__aarch64__)
#define SIMD_ISA neon
#include "simd/kernels.h"
#undef SIMD_ISA
#elif defined(TUBEFX_HAVE_SIMD) && defined(__wasm_simd128__)
#define SIMD_ISA wasm
#include "simd/kernels.h"
#undef SIMD_ISA
#endif

namespace tubefx {

namespace {

// All chosen once, at the first call, and read with relaxed atomics: threads
// that make their first calls at once may each work the choice out, and all
// come to the same values and store them, so every call sees -1 (not chosen
// yet) or that value.  in_force is stored last.
std::atomic<int> best_path{-1};
std::atomic<int> in_force{-1};
// (One -1 for each family: a family left out would start at 0, simd_none,
// and take the plain loops until the first choice.)
std::atomic<int> family_in_force[simd_family_count] = {-1, -1, -1, -1, -1, -1, -1};
static_assert(simd_family_count == 7, "one -1 above for each family");

// The paths' names, in the order of their numbers.
const char *const path_names[simd_path_count] = {"off", "sse2", "avx2", "avx512", "neon", "wasm"};

// The path of this family that a TUBEFX_SIMD setting names, in any case, or -1.
int named_path(const char *setting)
{
   for (int p = 0; p < simd_path_count; p++)
      if (simd_of_family(p) && strcasecmp(setting, path_names[p]) == 0)
         return p;
   return -1;
}

// The names this family's settings take: "off, sse2, avx2 or avx512".
std::string setting_names()
{
   int left = 0;
   for (int p = 0; p < simd_path_count; p++)
      left += simd_of_family(p);
   std::string names;
   for (int p = 0; p < simd_path_count; p++)
      if (simd_of_family(p)) {
         names += path_names[p];
         left--;
         names += left > 1 ? ", " : left == 1 ? " or " : "";
      }
   return names;
}

#if defined(__aarch64__) || defined(__wasm__)

// The best path at most want on a CPU whose best path is best: aarch64 and
// WebAssembly each have one path besides none.
int lowered(int want, int best)
{
   return want <= simd_none ? simd_none : best;
}

#else

// The best path at most want on a CPU whose best path is best: on x86-64
// each path runs wherever the one above it does (and NEON and wasm,
// numbered above them all, lower to the best).
int lowered(int want, int best)
{
   return want < simd_none ? simd_none : want < best ? want : best;
}

#endif

#if defined(TUBEFX_HAVE_SIMD) && defined(__x86_64__)

int detect_best()
{
   __builtin_cpu_init();
   // __builtin_cpu_supports also checks that the OS saves the YMM state (avx2)
   // and the ZMM and mask state (avx512*).
#ifdef TUBEFX_AVX512_EMULATED
   // The AVX-512 kernels' instructions emulated on AVX2 (a test build).
   if (__builtin_cpu_supports("avx2"))
      return simd_avx512;
#endif
   if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
       __builtin_cpu_supports("avx512vl"))
      return simd_avx512;
   if (__builtin_cpu_supports("avx2"))
      return simd_avx2;
   if (__builtin_cpu_supports("sse2"))
      return simd_sse2;
   return simd_none;
}

// The kernel `name` of a path that has kernels: avx512::name, avx2::name or
// sse2::name.  This is the one place that picks one; a new path is one more
// case.
#define KERNEL(path, name, ...) \
   ((path) == simd_avx512 ? avx512::name(__VA_ARGS__) \
    : (path) == simd_avx2 ? avx2::name(__VA_ARGS__) \
                          : sse2::name(__VA_ARGS__))
// The same for the kernels that AVX-512 has none of (the splats), which
// simd_family_path never gives that path.
#define KERNEL_BELOW_AVX512(path, name, ...) \
   ((path) == simd_avx2 ? avx2::name(__VA_ARGS__) : sse2::name(__VA_ARGS__))

#elif defined(TUBEFX_HAVE_SIMD) && defined(__aarch64__)

// NEON is part of every aarch64 CPU: no run-time check.
int detect_best()
{
   return simd_neon;
}

#define KERNEL(path, name, ...) neon::name(__VA_ARGS__)
#define KERNEL_BELOW_AVX512 KERNEL

#elif defined(TUBEFX_HAVE_SIMD) && defined(__wasm_simd128__)

// A module built with SIMD128 is one the engine has validated with its
// opcodes, so the path is there wherever the module runs: no run-time check
// (the page picks the build, plain or SIMD, when it loads).
int detect_best()
{
   return simd_wasm;
}

#define KERNEL(path, name, ...) wasm::name(__VA_ARGS__)
#define KERNEL_BELOW_AVX512 KERNEL

#else

int detect_best()
{
   return simd_none;
}

// No kernels: no path but none is ever in force, so no kernel is ever asked
// for; the row functions are the same code as with them.
template <class... Args>
int no_kernel(const Args &...)
{
   return 0;
}
#define KERNEL(path, name, ...) no_kernel(__VA_ARGS__)
#define KERNEL_BELOW_AVX512 KERNEL

#endif

}   // namespace

// Each family's path on each CPU's set of paths.  Asked for a path, every
// family takes it, at most the best.  Unasked, on a CPU whose best is
// AVX-512, each takes the path that measured faster there (a Zen 4 CPU,
// docs/performance.md, "AVX-512"): AVX-512 for the blends, tints, fades and
// samplers (0.82-1.02x AVX2's time, the fades and mix32 equal at the larger
// sizes), AVX2 for the smears (1.06-1.93x).  The splats and the lines have
// no AVX-512 kernels (one 2x2 block per pass fills a quarter of a 512-bit
// register, and the batch splats took 1.04-1.25x), so they take AVX2's
// wherever AVX-512 is the path.  Below AVX-512 every family takes the best
// path (AVX2 took 0.5-0.9x SSE2's time for every family in the report's
// runs).
int simd_family_path(int family, int best, int asked)
{
   const int p = asked < 0 ? best : lowered(asked, best);
   if (family == simd_triangle)
      return p == simd_avx2 || p == simd_avx512 ? simd_avx2 : simd_none;
   if (p != simd_avx512)
      return p;
   switch (family) {
   case simd_smear: return asked < 0 ? simd_avx2 : p;
   case simd_splat: return simd_avx2;
   default: return p;
   }
}

const char *simd_name(int path)
{
   return path >= 0 && path < simd_path_count ? path_names[path] : "";
}

bool simd_of_family(int path)
{
#if defined(__aarch64__)
   return path == simd_none || path == simd_neon;
#elif defined(__wasm__)
   return path == simd_none || path == simd_wasm;
#else
   return path >= simd_none && path <= simd_avx512;
#endif
}

int simd_asked(const char *setting)
{
   if (setting == nullptr || *setting == '\0')
      return -1;
   const int want = named_path(setting);
   if (want < 0)
      std::fprintf(stderr, "tubefx: TUBEFX_SIMD=%s not understood (%s); using the default paths\n", setting,
                   setting_names().c_str());
   return want;
}

int simd_path_for(const char *setting, int best)
{
   const int asked = simd_asked(setting);
   return asked < 0 ? best : lowered(asked, best);
}

int simd_best()
{
   int best = best_path.load(std::memory_order_relaxed);
   if (best < 0) {
      best = detect_best();
      best_path.store(best, std::memory_order_relaxed);
   }
   return best;
}

namespace {

// Chooses every family's path and the path in force from the environment.
int choose_paths()
{
   const int best = simd_best(), asked = simd_asked(std::getenv("TUBEFX_SIMD"));
   for (int f = 0; f < simd_family_count; f++)
      family_in_force[f].store(simd_family_path(f, best, asked), std::memory_order_relaxed);
   const int p = asked < 0 ? best : lowered(asked, best);
   in_force.store(p, std::memory_order_relaxed);
   return p;
}

}   // namespace

int simd_path()
{
   const int p = in_force.load(std::memory_order_relaxed);
   return p >= 0 ? p : choose_paths();
}

int simd_path_of(int family)
{
   int p = family_in_force[family].load(std::memory_order_relaxed);
   if (p < 0) {
      choose_paths();
      p = family_in_force[family].load(std::memory_order_relaxed);
   }
   return p;
}

int set_simd_path(int path)
{
   const int best = simd_best(), p = lowered(path, best);
   for (int f = 0; f < simd_family_count; f++)
      family_in_force[f].store(simd_family_path(f, best, p), std::memory_order_relaxed);
   in_force.store(p, std::memory_order_relaxed);
   return p;
}

void reset_simd_path()
{
   in_force.store(-1, std::memory_order_relaxed);
   for (int f = 0; f < simd_family_count; f++)
      family_in_force[f].store(-1, std::memory_order_relaxed);
}

namespace {

// The whole weights (v + x * step) >> 16 for x < n all lie in 0..top.
bool weights_within(uint32_t v, uint32_t step, int n, int64_t top)
{
   const int64_t first = static_cast<int32_t>(v);
   const int64_t last = first + int64_t{n - 1} * static_cast<int32_t>(step);
   const int64_t limit = (top + 1) << 16;
   return first >= 0 && last >= 0 && first < limit && last < limit;
}

// out starts inside the n pixels at in, past the first: the scalar loop then
// reads pixels of in that it has written, which whole vectors would read
// before writing them.  Such a row goes pixel by pixel on every path.  (Where
// out starts at or before in, both read only pixels not yet written.)
template <class T>
bool reads_back(const T *out, const T *in, int n)
{
   const uintptr_t o = reinterpret_cast<uintptr_t>(out), i = reinterpret_cast<uintptr_t>(in);
   return n > 0 && o > i && o - i < uintptr_t(n) * sizeof(T);
}

// Rows of this many pixels and more start with scalar pixels up to a boundary
// of out of a whole vector (32 bytes, 64 on AVX-512), so that every store
// (and, in place, every load of a) is aligned.
const int long_run = 1024;

// (A power of two: the head is found with a mask, never a division.)
uintptr_t run_align(int path)
{
   return path == simd_avx512 ? 64 : 32;
}

// Row y + 1 starts where row y ends, for the first h rows.  The row's bytes
// in ptrdiff_t: w * 2 or w * 4 leaves the int range from w = 2^30 or 2^29.
bool rows_follow(const picture &p, ptrdiff_t row_bytes, int h)
{
   if (!p.line)
      return h <= 1 || p.pitch == row_bytes;
   for (int y = 1; y < h; y++)
      if (p.line[y] != p.line[y - 1] + row_bytes)
         return false;
   return true;
}

// No two of the picture's rows share a byte: they run up or down memory with
// every row clear of the one before.  (Other row tables, rare, go scalar.)
bool rows_apart(const picture &p, ptrdiff_t row_bytes)
{
   if (!p.line)
      return p.h <= 1 || p.pitch >= row_bytes || p.pitch <= -row_bytes;
   bool up = true, down = true;
   for (int y = 1; y < p.h && (up || down); y++) {
      const uintptr_t a = reinterpret_cast<uintptr_t>(p.line[y - 1]), b = reinterpret_cast<uintptr_t>(p.line[y]);
      up = up && b >= a && b - a >= uintptr_t(row_bytes);
      down = down && a >= b && a - b >= uintptr_t(row_bytes);
   }
   return up || down;
}

// The pixels of a row at out before the first one at a boundary of the
// path's whole vector; all n where out lies off its pixel size and never
// reaches one.
template <class T>
int head_pixels(const T *out, int n, int path)
{
   const uintptr_t low = run_align(path) - 1;
   const uintptr_t bytes = (low + 1 - (reinterpret_cast<uintptr_t>(out) & low)) & low;
   if (bytes % sizeof(T) != 0)
      return n;
   return bytes / sizeof(T) < uintptr_t(n) ? int(bytes / sizeof(T)) : n;
}

// out[x] = blend(a[x], b[x]) for x < n, both pixel sizes: long rows start
// with plain pixels up to an aligned store, the path's kernel does the whole
// vectors, plain pixels the rest (all of a row that reads back what it writes).
template <class T>
bool blend_row_simd(const T *a, const T *b, T *out, int n, uint32_t s)
{
   const int path = simd_path_of(simd_blend);
   if (path == simd_none)
      return false;
   int x = 0;
   if (!reads_back(out, a, n) && !reads_back(out, b, n)) {
      if (n >= long_run) {
         x = head_pixels(out, n, path);
         blend_pixels(a, b, out, 0, x, s);
      }
      if constexpr (sizeof(T) == 2)
         x += KERNEL(path, blend_row16, a + x, b + x, out + x, n - x, s);
      else
         x += KERNEL(path, blend_row32, a + x, b + x, out + x, n - x, s);
   }
   blend_pixels(a, b, out, x, n, s);
   return true;
}

}   // namespace

bool blend_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   return blend_row_simd(a, b, out, n, s);
}

bool blend_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s)
{
   return blend_row_simd(a, b, out, n, s);
}

namespace {

// The blend rows over the first h rows of w pixels, both pixel sizes; rows
// that follow one another in memory in all three pictures as one.
template <class T>
bool blend_rows_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s)
{
   if (simd_path_of(simd_blend) == simd_none)
      return false;
   if (w <= 0 || h <= 0)
      return true;
   // The row's bytes in ptrdiff_t: w * 2 or w * 4 leaves the int range from
   // w = 2^30 or 2^29.
   const ptrdiff_t row = ptrdiff_t{w} * ptrdiff_t{sizeof(T)};
   if (int64_t{w} * h <= 0x7FFFFFFF && rows_follow(a, row, h) && rows_follow(b, row, h) &&
       rows_follow(out, row, h) && !reads_back(row_of<T>(out, 0), row_of<T>(a, 0), w * h) &&
       !reads_back(row_of<T>(out, 0), row_of<T>(b, 0), w * h))
      return blend_row_simd(row_of<const T>(a, 0), row_of<const T>(b, 0), row_of<T>(out, 0), w * h, s);
   for (int y = 0; y < h; y++)
      blend_row_simd(row_of<const T>(a, y), row_of<const T>(b, y), row_of<T>(out, y), w, s);
   return true;
}

}   // namespace

bool blend_rows16_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s)
{
   return blend_rows_simd<uint16_t>(a, b, out, w, h, s);
}

bool blend_rows32_simd(const picture &a, const picture &b, const picture &out, int w, int h, uint32_t s)
{
   return blend_rows_simd<uint32_t>(a, b, out, w, h, s);
}

bool tint_row16_simd(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const int path = simd_path_of(simd_tint);
   if (path == simd_none)
      return false;
   int x = 0;
   if (!reads_back(out, b, n))
      x = KERNEL(path, tint_row16, colour, b, out, n, s);
   tint_pixels16(colour, b, out, x, n, s);
   return true;
}

bool tint_row32_simd(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s)
{
   const int path = simd_path_of(simd_tint);
   if (path == simd_none)
      return false;
   int x = 0;
   if (!reads_back(out, a, n))
      x = KERNEL(path, tint_row32, a, colour, out, n, s);
   tint_pixels32(a, colour, out, x, n, s);
   return true;
}

namespace {

// out[x] = blend(a[x], b[x], (v + x * step) >> 16) for x < n, both pixel
// sizes, where every whole weight of the row lies within the blend's range.
template <class T>
bool fade_row_simd(const T *a, const T *b, T *out, int n, uint32_t v, uint32_t step)
{
   const int path = simd_path_of(simd_fade);
   if (path == simd_none || n <= 0 || !weights_within(v, step, n, sizeof(T) == 2 ? 31 : 255))
      return false;
   int x = 0;
   if (!reads_back(out, a, n) && !reads_back(out, b, n)) {
      if constexpr (sizeof(T) == 2)
         x = KERNEL(path, fade_row16, a, b, out, n, v, step);
      else
         x = KERNEL(path, fade_row32, a, b, out, n, v, step);
   }
   fade_pixels(a, b, out, x, n, v, step);
   return true;
}

}   // namespace

bool fade_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   return fade_row_simd(a, b, out, n, v, step);
}

bool fade_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   return fade_row_simd(a, b, out, n, v, step);
}

bool smear_rows16_simd(const picture &p, uint32_t s)
{
   const int path = simd_path_of(simd_smear);
   if (path == simd_none || p.h <= 0 || !rows_apart(p, ptrdiff_t{p.w} * 2))
      return false;
   return KERNEL(path, smear_rows16, p, s) == p.h;
}

bool smear_rows32_simd(const picture &p, uint32_t s)
{
   const int path = simd_path_of(simd_smear);
   if (path == simd_none || p.h <= 0 || !rows_apart(p, ptrdiff_t{p.w} * 4))
      return false;
   return KERNEL(path, smear_rows32, p, s) == p.h;
}

// ---- the batch forms ------------------------------------------------------------
// The row samplers and the splat blocks, on every path.

namespace {

// Row y at row 0 + y * pitch for each of the h rows, and every byte offset of
// a pixel, y * pitch plus at most row_size, within int32.
bool one_pitch(const picture &pic, uint32_t h, int64_t row_size, int32_t &pitch)
{
   const auto at = [&pic](uint32_t y) {
      return static_cast<int64_t>(reinterpret_cast<uintptr_t>(row_bytes(pic, static_cast<int>(y))));
   };
   const int64_t p = h <= 1 ? 0 : pic.line ? at(1) - at(0) : static_cast<int64_t>(pic.pitch);
   const int64_t step = p < 0 ? -p : p;
   if (step > INT32_MAX || step * int64_t{h - 1} + row_size > INT32_MAX)
      return false;
   if (pic.line)
      for (uint32_t y = 2; y < h; y++)
         if (at(y) - at(y - 1) != p)
            return false;
   pitch = static_cast<int32_t>(p);
   return true;
}

}   // namespace

int sample_row16_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint16_t *out)
{
   const int path = simd_path_of(simd_sample);
   int32_t pitch;
   if (path == simd_none || w.size < 2 || !one_pitch(p, h.size, int64_t{w.size} * 2, pitch))
      return 0;
   return KERNEL(path, sample_row16, row_bytes(p, 0), pitch, w, h, xs, ys, n, out);
}

int sample_row32_simd(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint32_t *out)
{
   const int path = simd_path_of(simd_sample);
   int32_t pitch;
   if (path == simd_none || !one_pitch(p, h.size, int64_t{w.size} * 4, pitch))
      return 0;
   return KERNEL(path, sample_row32, row_bytes(p, 0), pitch, w, h, xs, ys, n, out);
}

bool splat_blocks16_simd(const splat_block *blocks, int n, uint32_t colour)
{
   const int path = simd_path_of(simd_splat);
   if (path == simd_none)
      return false;
   KERNEL_BELOW_AVX512(path, splat_blocks16, blocks, n, colour);
   return true;
}

bool splat_blocks32_simd(const splat_block *blocks, int n, uint32_t colour)
{
   const int path = simd_path_of(simd_splat);
   if (path == simd_none)
      return false;
   KERNEL_BELOW_AVX512(path, splat_blocks32, blocks, n, colour);
   return true;
}

int line_splats16_simd(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                       uint32_t colour)
{
   const int path = simd_path_of(simd_splat);
   if (path == simd_none)
      return -1;
   return KERNEL_BELOW_AVX512(path, line_splats16, p, c, xs, ys, n, colour);
}

int line_splats32_simd(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                       uint32_t colour)
{
   const int path = simd_path_of(simd_splat);
   if (path == simd_none)
      return -1;
   return KERNEL_BELOW_AVX512(path, line_splats32, p, c, xs, ys, n, colour);
}

}   // namespace tubefx
