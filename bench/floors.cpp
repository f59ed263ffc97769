/*
 * Measures bare memory traffic by combining pixels with XOR alone, through templates that each
 * public function instantiates for 16-bit or 32-bit pixels. Row pointers are cast without checking
 * depth, so the bitmap must match the function used. The row loops take their extent from the
 * first bitmap, and the second must cover it. Splats and lines share one 2x2 touch, so a pixel
 * covered twice by one colour regains its earlier value although both writes are made.
 */
#include "floors.h"

#include <cmath>
#include <cstddef>

#define FLOOR_CLONES __attribute__((target_clones("avx2", "default")))

namespace {

template <class T>
T *row(const BITMAP *b, int y)
{
   return reinterpret_cast<T *>(b->line[y]);
}

template <class T>
FLOOR_CLONES void xor_rows(T *a, const T *b, int n)
{
   for (int x = 0; x < n; x++)
      a[x] ^= b[x];
}

template <class T>
FLOOR_CLONES void xor_row_k(T *a, T k, int n)
{
   for (int x = 0; x < n; x++)
      a[x] ^= k;
}

template <class T>
void touch(const BITMAP *bmp, float x, float y, T c)
{
   const int ix = static_cast<int>(x), iy = static_cast<int>(y);
   // There is no clipping: the block also reaches column ix + 1 and row iy + 1, so both must lie
   // inside the bitmap.
   T *top = row<T>(bmp, iy) + ix, *bottom = row<T>(bmp, iy + 1) + ix;
   top[0] ^= c;
   top[1] ^= c;
   bottom[1] ^= c;
   bottom[0] ^= c;
}

template <class T>
void touch_lines(const BITMAP *bmp, const float *ends, int n, T c)
{
   for (int i = 0; i < n; i++) {
      const float *e = ends + size_t(i) * 4;
      const double dx = double(e[2]) - double(e[0]), dy = double(e[3]) - double(e[1]);
      const double nx = std::fabs(std::trunc(dx + 0.5)), ny = std::fabs(std::trunc(dy + 0.5));
      const long steps = static_cast<long>(nx > ny ? nx : ny);
      // A line too short for one step touches nothing, which also keeps the divisions below from
      // dividing by zero.
      if (steps == 0)
         continue;
      // One step moves a whole pixel along the longer axis: (10, 20) to (14, 22) gives 4 steps of
      // (1, 0.5), touching x 10 to 13 and leaving out the end point.
      const float sx = static_cast<float>(dx / double(steps)), sy = static_cast<float>(dy / double(steps));
      float cx = e[0], cy = e[1];
      for (long k = 0; k < steps; k++) {
         touch<T>(bmp, cx, cy, c);
         cx = cx + sx;
         cy = cy + sy;
      }
   }
}

template <class T>
void gather(const BITMAP *tex, const float *xs, const float *ys, int n, T *out)
{
   const uint32_t wm = uint32_t(tex->w - 1), hm = uint32_t(tex->h - 1);
   for (int i = 0; i < n; i++) {
      // Converting to unsigned before masking wraps negative positions too: with a width of 256, x
      // = -1 gives x0 = 255 and x1 = 0.
      const uint32_t x0 = uint32_t(static_cast<int>(xs[i])) & wm, y0 = uint32_t(static_cast<int>(ys[i])) & hm;
      const uint32_t x1 = (x0 + 1) & wm, y1 = (y0 + 1) & hm;
      const T *top = row<const T>(tex, int(y0)), *bottom = row<const T>(tex, int(y1));
      out[i] = T(top[x0] ^ top[x1] ^ bottom[x0] ^ bottom[x1]);
   }
}

}   // namespace

void floor_read2_write1_16(BITMAP *a, const BITMAP *b)
{
   for (int y = 0; y < a->h; y++)
      xor_rows(row<uint16_t>(a, y), row<const uint16_t>(b, y), a->w);
}

void floor_read2_write1_32(BITMAP *a, const BITMAP *b)
{
   for (int y = 0; y < a->h; y++)
      xor_rows(row<uint32_t>(a, y), row<const uint32_t>(b, y), a->w);
}

void floor_read1_write1_16(BITMAP *a, uint16_t k)
{
   for (int y = 0; y < a->h; y++)
      xor_row_k(row<uint16_t>(a, y), k, a->w);
}

void floor_read1_write1_32(BITMAP *a, uint32_t k)
{
   for (int y = 0; y < a->h; y++)
      xor_row_k(row<uint32_t>(a, y), k, a->w);
}

void floor_touch_splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour)
{
   for (int i = 0; i < n; i++)
      touch<uint16_t>(bmp, xy[size_t(i) * 2], xy[size_t(i) * 2 + 1], colour);
}

void floor_touch_splats32(BITMAP *bmp, const float *xy, int n, uint32_t colour)
{
   for (int i = 0; i < n; i++)
      touch<uint32_t>(bmp, xy[size_t(i) * 2], xy[size_t(i) * 2 + 1], colour);
}

void floor_touch_lines16(BITMAP *bmp, const float *ends, int n, uint16_t colour)
{
   touch_lines<uint16_t>(bmp, ends, n, colour);
}

void floor_touch_lines32(BITMAP *bmp, const float *ends, int n, uint32_t colour)
{
   touch_lines<uint32_t>(bmp, ends, n, colour);
}

void floor_gather16(const BITMAP *tex, const float *xs, const float *ys, int n, uint16_t *out)
{
   gather<uint16_t>(tex, xs, ys, n, out);
}

void floor_gather32(const BITMAP *tex, const float *xs, const float *ys, int n, uint32_t *out)
{
   gather<uint32_t>(tex, xs, ys, n, out);
}
