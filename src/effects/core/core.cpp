// The core's own small functions: the external definitions of the blends
// and the pixel helpers, the version, the SIMD path in force and each
// routine's, and sub-views.

// The one external definition of each; the header's inline bodies stay out.
#define TUBEFX_NO_INLINE_BLENDS
#include <tubefx/core.h>

#include <cstring>

#include "base/packed.h"
#include "core/checked.h"
#include "simd/simd.h"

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

// Only the low 8 bits of a channel count: the top 5 or 6 of them go into
// the 5-6-5 field.
uint16_t tubefx_rgb16(int r, int g, int b)
{
   const auto channel = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
   return static_cast<uint16_t>((channel(r) >> 3) << 11 | (channel(g) >> 2) << 5 | channel(b) >> 3);
}

uint32_t tubefx_rgb32(int r, int g, int b)
{
   const auto channel = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
   return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A field of `bits` bits widened to 8 by repeating its bits below it: the
// field shifted to the top, then its top bits again below (bits >= 4, so
// one copy fills what is left).
static int widen(uint32_t field, int bits)
{
   return static_cast<int>(field << (8 - bits) | field >> (2 * bits - 8));
}

int tubefx_red16(uint16_t c)
{
   return widen(uint32_t{c} >> 11 & 31u, 5);
}

int tubefx_green16(uint16_t c)
{
   return widen(uint32_t{c} >> 5 & 63u, 6);
}

int tubefx_blue16(uint16_t c)
{
   return widen(uint32_t{c} & 31u, 5);
}

int tubefx_red32(uint32_t c)
{
   return static_cast<int>(c >> 16 & 0xFFu);
}

int tubefx_green32(uint32_t c)
{
   return static_cast<int>(c >> 8 & 0xFFu);
}

int tubefx_blue32(uint32_t c)
{
   return static_cast<int>(c & 0xFFu);
}

const char *tubefx_version(void)
{
   return TUBEFX_VERSION_STRING;
}

const char *tubefx_simd_path(void)
{
   return simd_name(simd_path());
}

const char *tubefx_simd_path_of(const char *routine)
{
   // Each pixel routine of core.h, one per line, and the family of the kernels
   // it calls (simd/simd.h); -1 for none, the plain loops.
   static const struct {
      const char *name;
      int family;
   } routines[] = {
      {"tubefx_aa_line16", simd_splat},
      {"tubefx_aa_line32", simd_splat},
      {"tubefx_blend16", -1},
      {"tubefx_blend32", -1},
      {"tubefx_corner_fade16", simd_fade},
      {"tubefx_corner_fade32", simd_fade},
      {"tubefx_corner_fade_rows16", simd_fade},
      {"tubefx_corner_fade_rows32", simd_fade},
      {"tubefx_mix16", simd_blend},
      {"tubefx_mix32", simd_blend},
      {"tubefx_pcx_decode16", -1},
      {"tubefx_pcx_decode32", -1},
      {"tubefx_pcx_info", -1},
      {"tubefx_rectfill16", -1},
      {"tubefx_rectfill32", -1},
      {"tubefx_sample_wrap16", -1},
      {"tubefx_sample_wrap32", -1},
      {"tubefx_sample_wrap_row16", simd_sample},
      {"tubefx_sample_wrap_row32", simd_sample},
      {"tubefx_smear_rows16", simd_smear},
      {"tubefx_smear_rows32", simd_smear},
      {"tubefx_splat16", -1},
      {"tubefx_splat32", -1},
      {"tubefx_splats16", simd_splat},
      {"tubefx_splats32", simd_splat},
      {"tubefx_stretch16", -1},
      {"tubefx_stretch32", -1},
      {"tubefx_tint16", simd_tint},
      {"tubefx_tint32", simd_tint},
      {"tubefx_trail_blend16", simd_blend},
      {"tubefx_triangle16", simd_triangle},
      {"tubefx_triangle32", simd_triangle},
   };
   if (routine == nullptr)
      return nullptr;
   for (const auto &r : routines)
      if (std::strcmp(routine, r.name) == 0)
         return simd_name(r.family < 0 ? simd_none : simd_path_of(r.family));
   return nullptr;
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
