// Anti-aliased lines: rows of splats.
#include <tubefx/core.h>

#include <cmath>

#include "core/checked.h"
#include "core/core_private.h"
#include "core/splat.h"
#include "simd/simd.h"

// Each floating-point step is rounded as written, never fused into a
// multiply-add: this pragma for the compilers that honour it, and
// -ffp-contract=off (set on the target) for GCC, which does not.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace tubefx {

namespace {

// Line end-point test, in floating point (not truncated).
bool end_point_inside(const clip_rect &c, float x, float y)
{
   return c.cl <= x && x < c.cr - 1 && c.ct <= y && y < c.cb - 1;
}

// |trunc(d + 0.5)|, a line's step count along one axis.  Beyond 2^62 (only
// far outside the coordinate range) it is capped at 2^62; NaN counts 0.
int64_t axis_steps(double d)
{
   double t = std::fabs(std::trunc(d + 0.5));
   if (t < 0x1p62)
      return static_cast<int64_t>(t);
   return std::isnan(t) ? 0 : int64_t{1} << 62;
}

// Whether the clip test along one axis fails at position c and at every later
// position c + step, c + step + step, ...  Float sums of a fixed step move
// monotonically and trunc is monotone, so a test that fails on the side the
// position moves away from, or where adding the step no longer changes the
// position, fails for good.
bool axis_out_for_good(float c, float step, int lo, int hi)
{
   int i = trunc_clip(c);
   bool stuck = c + step == c;
   return (i < lo && (step <= 0.0f || stuck)) || (i >= hi - 1 && (step >= 0.0f || stuck));
}

// Whether the splat at (cx, cy) and every later splat of the line are dropped.
// Ending the line there changes nothing it draws; it only bounds the work when
// the step count is far larger than the clip rectangle (a far-away start, or
// a position stuck because the step is lost in rounding).
bool line_out_for_good(const clip_rect &c, float cx, float cy, float sx, float sy)
{
   if (std::isnan(cx) || std::isnan(cy))
      return true;
   return axis_out_for_good(cx, sx, c.cl, c.cr) || axis_out_for_good(cy, sy, c.ct, c.cb);
}

// Where a line's position (x, y) is sure to fail the splat's clip test: x <
// cl - 1 truncates below cl and x >= cr to cr - 1 or beyond, whatever the
// signs (likewise y).  The float bounds are those values rounded outward, so
// the test stays sure for any clip rectangle.
struct clip_band {
   float x_lo, x_hi, y_lo, y_hi;
};

float float_at_most(double v)
{
   float f = static_cast<float>(v);
   return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}

float float_at_least(double v)
{
   float f = static_cast<float>(v);
   return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

clip_band band_of(const clip_rect &c)
{
   return {float_at_most(double(c.cl) - 1.0), float_at_least(double(c.cr)),
           float_at_most(double(c.ct) - 1.0), float_at_least(double(c.cb))};
}

// True for NaN, whose splat the clip test refuses anyway.
bool in_band(const clip_band &b, float x, float y)
{
   return !(x < b.x_lo || x >= b.x_hi || y < b.y_lo || y >= b.y_hi);
}

// Whether a position outside the band, reached from the position before by
// one more step, stays outside for good: it lies beyond a side and moves
// away from it, or no longer moves (float sums of a fixed step are monotone,
// and a sum that leaves the position as it was always will).
bool band_left_for_good(const clip_band &b, float x, float y, float x_before, float y_before, float sx,
                        float sy)
{
   bool stuck_x = x == x_before, stuck_y = y == y_before;
   return (x < b.x_lo && (sx <= 0.0f || stuck_x)) || (x >= b.x_hi && (sx >= 0.0f || stuck_x)) ||
          (y < b.y_lo && (sy <= 0.0f || stuck_y)) || (y >= b.y_hi && (sy >= 0.0f || stuck_y));
}

struct line_steps {
   int64_t n;
   float sx, sy;
};

// Step count n = max(|trunc(dx + 0.5)|, |trunc(dy + 0.5)|) with the
// differences in double; steps dx / n and dy / n stored as float.
line_steps steps_of(float x1, float y1, float x2, float y2)
{
   double dx = static_cast<double>(x2) - static_cast<double>(x1);
   double dy = static_cast<double>(y2) - static_cast<double>(y1);
   int64_t nx = axis_steps(dx), ny = axis_steps(dy);
   line_steps st{nx > ny ? nx : ny, 0.0f, 0.0f};
   if (st.n > 0) {
      st.sx = static_cast<float>(dx / static_cast<double>(st.n));
      st.sy = static_cast<float>(dy / static_cast<double>(st.n));
   }
   return st;
}

// From a refused position (x, y), step i of the line, adds the steps while
// the next position is sure to be refused too, without a splat call: gives
// the step whose position, stored at *x_at and *y_at, comes just before one
// that may land, or n when none of the later ones can.  Kept out of the
// line's loop, which rarely calls it.
[[gnu::noinline]] int64_t skip_refused(const clip_rect &c, const line_steps &st, int64_t i, float x, float y,
                                       float *x_at, float *y_at)
{
   *x_at = x;   // defined on every return, though only read on the first
   *y_at = y;
   if (line_out_for_good(c, x, y, st.sx, st.sy))
      return st.n;
   const clip_band band = band_of(c);
   for (; i + 1 < st.n; i++) {
      float nx = x + st.sx, ny = y + st.sy;
      if (in_band(band, nx, ny)) {
         *x_at = x;
         *y_at = y;
         return i;
      }
      if (band_left_for_good(band, nx, ny, x, y, st.sx, st.sy))
         return st.n;
      x = nx;
      y = ny;
   }
   return st.n;
}

// The splats at (x1, y1) and at the n - 1 float sums of the steps after it.
// After a refused splat the positions that are sure to be refused cost the
// additions only, and the line ends once every later splat would be
// refused; neither changes what is drawn.  On a SIMD path the positions are
// made line_chunk at a time, one after another, and the path's kernel draws
// their splats (line_splats16_simd), the rest of each splat's work in vector
// lanes; without one, each splat is drawn as its position is made.
// Instantiated for each pixel size.
const int line_chunk = 64;

template <class T>
line_run draw_line(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2, uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   if (!end_point_inside(c, x1, y1) && !end_point_inside(c, x2, y2))
      return {1, 0};
   line_steps st = steps_of(x1, y1, x2, y2);
   if (st.n == 0) {
      // Less than one step: aa_line16 plots the start, aa_line32 nothing.
      if (wide)
         return {0, 0};
      splat_at<T>(p, c, x1, y1, mixed_colour<T>(colour));
      return {0, 1};
   }
   const uint32_t mc = mixed_colour<T>(colour);
   const auto kernel = [&](const float *xs, const float *ys, int k) {
      return wide ? line_splats32_simd(p, c, xs, ys, k, colour) : line_splats16_simd(p, c, xs, ys, k, colour);
   };
   int64_t calls = 0, i = 0;
   float cx = x1, cy = y1;
   float xs[line_chunk], ys[line_chunk];
   // A kernel path is in force where the call with no splats gives 0, not -1.
   const bool vector_body = kernel(nullptr, nullptr, 0) == 0;
   while (vector_body && i < st.n) {
      // Positions i .. i + k - 1, and (cx, cy) the one after them.
      const int k = st.n - i < line_chunk ? static_cast<int>(st.n - i) : line_chunk;
      for (int j = 0; j < k; j++) {
         xs[j] = cx;
         ys[j] = cy;
         cx = cx + st.sx;
         cy = cy + st.sy;
      }
      const int drawn = kernel(xs, ys, k);
      if (drawn < 0) {   // the path was lowered meanwhile: the loop below, from position i
         cx = xs[0];
         cy = ys[0];
         break;
      }
      calls += drawn;
      i += drawn;
      if (drawn < k) {
         // Position i was refused: on from the step before the next one
         // that may land.
         calls++;
         float x, y;
         i = skip_refused(c, st, i, xs[drawn], ys[drawn], &x, &y) + 1;
         cx = x + st.sx;
         cy = y + st.sy;
      }
   }
   for (; i < st.n; i++) {
      calls++;
      if (splat_at<T>(p, c, cx, cy, mc) != 0) {
         float x, y;   // not cx, cy themselves: those stay in registers
         i = skip_refused(c, st, i, cx, cy, &x, &y);
         cx = x;
         cy = y;
      }
      cx = cx + st.sx;
      cy = cy + st.sy;
   }
   return {0, calls};
}

}   // namespace

line_run core_aa_line16(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                        uint16_t colour)
{
   return draw_line<uint16_t>(p, c, x1, y1, x2, y2, colour);
}

line_run core_aa_line32(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                        uint32_t colour)
{
   return draw_line<uint32_t>(p, c, x1, y1, x2, y2, colour);
}

}   // namespace tubefx

using namespace tubefx;

int tubefx_aa_line16(const tubefx_view *view, const tubefx_rect *clip, float x1, float y1, float x2, float y2,
                     uint16_t colour)
{
   CHECK_VIEW(view, 16);
   CHECK_CLIP(view, clip);
   return draw_line<uint16_t>(picture_of(view), clip_of(view, clip), x1, y1, x2, y2, colour).result;
}

int tubefx_aa_line32(const tubefx_view *view, const tubefx_rect *clip, float x1, float y1, float x2, float y2,
                     uint32_t colour)
{
   CHECK_VIEW(view, 32);
   CHECK_CLIP(view, clip);
   return draw_line<uint32_t>(picture_of(view), clip_of(view, clip), x1, y1, x2, y2, colour).result;
}
