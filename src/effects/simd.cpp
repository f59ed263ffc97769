// The run-time choice of path and the row functions that finish each row with
// the scalar helpers (built for the x86-64 baseline).
#include "simd.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "packed.h"

namespace {

// Relaxed order is enough because this number is all the threads share. Threads that race through
// a first simd_path() each work it out from the same setting and CPU.
std::atomic<int> chosen{-1};   // -1: not read yet

int detect_best()
{
   // Fills the CPU data that the checks below read, which matters if this runs before the static
   // constructors have.
   __builtin_cpu_init();
   // __builtin_cpu_supports("avx2") also checks that the OS saves the YMM state.
   if (__builtin_cpu_supports("avx2"))
      return simd_avx2;
   if (__builtin_cpu_supports("sse2"))
      return simd_sse2;
   return simd_none;
}

// The whole weights (v + x * step) >> 16 for x < n all lie in 0..top.
bool weights_within(uint32_t v, uint32_t step, int n, int64_t top)
{
   // Both values are read as signed and widened, so a falling fade works and the last value can't
   // wrap. The value moves in a straight line, so testing its two ends covers the row. With top
   // 31, v = 0 and step = 65536, n = 32 ends at weight 31 and passes, while n = 33 reaches the
   // limit and fails. Needs n of at least 1.
   const int64_t first = static_cast<int32_t>(v);
   const int64_t last = first + int64_t{n - 1} * static_cast<int32_t>(step);
   const int64_t limit = (top + 1) << 16;
   return first >= 0 && last >= 0 && first < limit && last < limit;
}

// Rows of this many pixels and more start with scalar pixels up to a vector
// boundary.
const int long_run = 1024;

// Row y + 1 starts where row y ends, for all h rows.
bool rows_follow(unsigned char *const *rows, int row_bytes, int h)
{
   for (int y = 1; y < h; y++)
      if (rows[y] != rows[y - 1] + row_bytes)
         return false;
   return true;
}

}   // namespace

int simd_path_for(const char *setting, int best)
{
   if (setting == nullptr || *setting == '\0')
      return best;
   int want;
   if (strcasecmp(setting, "off") == 0)
      want = simd_none;
   else if (strcasecmp(setting, "sse2") == 0)
      want = simd_sse2;
   else if (strcasecmp(setting, "avx2") == 0)
      want = simd_avx2;
   else {
      std::fprintf(stderr, "tubefx: TUBEFX_SIMD=%s not understood (off, sse2 or avx2); using the best path\n",
                   setting);
      return best;
   }
   // A setting can only lower the path, since the numbers rise with preference: avx2 on an SSE2
   // CPU gives sse2.
   return want < best ? want : best;
}

int simd_best()
{
   static const int best = detect_best();
   return best;
}

int simd_path()
{
   int p = chosen.load(std::memory_order_relaxed);
   if (p < 0) {
      p = simd_path_for(std::getenv("TUBEFX_SIMD"), simd_best());
      chosen.store(p, std::memory_order_relaxed);
   }
   return p;
}

int set_simd_path(int path)
{
   const int best = simd_best();
   // Clamping at simd_none also keeps a negative path from being stored, which simd_path() would
   // take as not chosen yet.
   const int p = path < simd_none ? simd_none : path > best ? best : path;
   chosen.store(p, std::memory_order_relaxed);
   return p;
}

bool blend_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   // Held for the whole row so that the boundary aligned to below is the one for the kernel that
   // runs.
   const bool avx2 = cpu_has_avx2();
   if (!avx2 && !cpu_has_sse2())
      return false;
   int x = 0;
   // On long runs, scalar pixels up to a vector boundary of out make every
   // store (and, in place, every load of a) aligned.
   if (n >= long_run)
      for (; x < n && (reinterpret_cast<uintptr_t>(out + x) & (avx2 ? 31 : 15)) != 0; x++)
         out[x] = static_cast<uint16_t>(pack16(blend_spread16(spread16(a[x]), spread16(b[x]), s)));
   // The kernel adds its count to the scalar head. On AVX2 with n = 1024 and out 6 bytes past a
   // boundary, the head does 13 pixels, the kernel 1008 and the tail 3.
   x += avx2 ? blend_row16_avx2(a + x, b + x, out + x, n - x, s)
             : blend_row16_sse2(a + x, b + x, out + x, n - x, s);
   for (; x < n; x++)
      out[x] = static_cast<uint16_t>(pack16(blend_spread16(spread16(a[x]), spread16(b[x]), s)));
   return true;
}

bool blend_rows16_simd(unsigned char *const *a_rows, unsigned char *const *b_rows,
                       unsigned char *const *out_rows, int w, int h, uint32_t s)
{
   if (!cpu_has_sse2())
      return false;
   // An empty area counts as done, so the caller doesn't start its own loop.
   if (w <= 0 || h <= 0)
      return true;
   const auto row = [](unsigned char *const *rows, int y) { return reinterpret_cast<uint16_t *>(rows[y]); };
   // The product is taken in 64 bits because w * h is passed on as an int. Joining also helps
   // narrow rows: 640 pixels are below long_run, but 640 x 480 as one run gets the aligned start.
   if (int64_t{w} * h <= 0x7FFFFFFF && rows_follow(a_rows, w * 2, h) && rows_follow(b_rows, w * 2, h) &&
       rows_follow(out_rows, w * 2, h))
      return blend_row16_simd(row(a_rows, 0), row(b_rows, 0), row(out_rows, 0), w * h, s);
   for (int y = 0; y < h; y++)
      blend_row16_simd(row(a_rows, y), row(b_rows, y), row(out_rows, y), w, s);
   return true;
}

bool tint_row16_simd(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   int x;
   if (cpu_has_avx2())
      x = tint_row16_avx2(colour, b, out, n, s);
   else if (cpu_has_sse2())
      x = tint_row16_sse2(colour, b, out, n, s);
   else
      return false;
   const uint32_t sc = spread16(colour);
   for (; x < n; x++)
      out[x] = static_cast<uint16_t>(pack16(blend_spread16(sc, spread16(b[x]), s)));
   return true;
}

bool fade_row16_simd(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   // Tested before anything is written, so on false the caller can do the whole row from its
   // start.
   if (n <= 0 || !weights_within(v, step, n, 31))
      return false;
   int x;
   if (cpu_has_avx2())
      x = fade_row16_avx2(a, b, out, n, v, step);
   else if (cpu_has_sse2())
      x = fade_row16_sse2(a, b, out, n, v, step);
   else
      return false;
   // Moves v to the first pixel left. Unsigned wrapping handles a negative step: from weight 31,
   // 16 pixels at -4096 give weight 30.
   v += static_cast<uint32_t>(x) * step;
   for (; x < n; x++, v += step) {
      const uint32_t s = static_cast<uint32_t>(scale5(static_cast<int32_t>(v) >> 16));
      out[x] = static_cast<uint16_t>(pack16(blend_spread16(spread16(a[x]), spread16(b[x]), s)));
   }
   return true;
}

bool fade_row32_simd(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   if (n <= 0 || !weights_within(v, step, n, 255))
      return false;
   int x;
   if (cpu_has_avx2())
      x = fade_row32_avx2(a, b, out, n, v, step);
   else if (cpu_has_sse2())
      x = fade_row32_sse2(a, b, out, n, v, step);
   else
      return false;
   v += static_cast<uint32_t>(x) * step;
   for (; x < n; x++, v += step) {
      // scale8 turns 255 into 256, so full weight gives exactly b.
      const uint32_t s = static_cast<uint32_t>(scale8(static_cast<int32_t>(v) >> 16));
      out[x] = blend_scaled32(a[x], b[x], s);
   }
   return true;
}
