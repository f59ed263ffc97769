// The core's own small functions: the blends' external definitions, the
// version, the SIMD path in force and sub-views.

// The one external definition of each; the header's inline bodies stay out.
#define TUBEFX_NO_INLINE_BLENDS
#include "core.h"

#include "checked.h"
#include "packed.h"
#include "simd.h"

using namespace tubefx;

uint16_t tubefx_blend16(uint16_t a, uint16_t b, int weight)
{
   const uint32_t s = static_cast<uint32_t>(scale5(weight));
   return static_cast<uint16_t>(blend_scaled16(a, b, s));
}

uint32_t tubefx_blend32(uint32_t a, uint32_t b, int weight)
{
   const uint32_t s = static_cast<uint32_t>(scale8(weight));
   return blend_scaled32(a, b, s);
}

const char *tubefx_version(void)
{
   return TUBEFX_VERSION_STRING;
}

const char *tubefx_simd_path(void)
{
   switch (simd_path()) {
   case simd_sse2:
      return "sse2";
   case simd_avx2:
      return "avx2";
   case simd_avx512:
      return "avx512";
   case simd_neon:
      return "neon";
   default:
      return "off";
   }
}

tubefx_view tubefx_sub_view(const tubefx_view *view, const tubefx_rect *rect)
{
   CHECK_ANY_VIEW(view);
   CHECK_RECT(rect);
   // The rectangle cut to the view, in 64 bits so that no sum overflows.  A
   // negative size of the view (a broken precondition) counts as 0.
   const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; };
   const int64_t w = view->w > 0 ? view->w : 0, h = view->h > 0 ? view->h : 0;
   int64_t x0 = clamp(rect->x, 0, w), y0 = clamp(rect->y, 0, h);
   const int64_t x1 = clamp(int64_t{rect->x} + (rect->w > 0 ? rect->w : 0), x0, w);
   const int64_t y1 = clamp(int64_t{rect->y} + (rect->h > 0 ? rect->h : 0), y0, h);
   tubefx_view v = *view;
   v.w = static_cast<int>(x1 - x0);
   v.h = static_cast<int>(y1 - y0);
   if (w == 0 || h == 0)
      return v;   // no pixel to point at: the view's pixels, which may be NULL
   // A cut at the right or bottom edge (x0 = w or y0 = h, no pixels) would
   // point past the view's last column or row, outside its memory for a
   // bottom-up view or one row at any pitch: it points at that column or
   // row instead.  Every other cut starts at a pixel of the view.
   x0 = x0 < w ? x0 : w - 1;
   y0 = y0 < h ? y0 : h - 1;
   v.pixels = static_cast<char *>(view->pixels) + y0 * view->pitch + x0 * (view->depth / 8);
   return v;
}
