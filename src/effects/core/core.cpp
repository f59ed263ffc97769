// The core's own small functions: the blends' external definitions, the
// version, the SIMD path in force and each routine's, and sub-views.

// The one external definition of each; the header's inline bodies stay out.
#define TUBEFX_NO_INLINE_BLENDS
#include <tubefx/core.h>

#include <cstring>

#include "base/packed.h"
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
   // Each pixel routine of core.h, one a line, and the family of the kernels
   // it calls (simd/simd.h); -1 for none, the plain loops.
   static const struct {
      const char *name;
      int family;
   } routines[] = {
      {"tubefx_aa_line16", -1},
      {"tubefx_aa_line32", -1},
      {"tubefx_blend16", -1},
      {"tubefx_blend32", -1},
      {"tubefx_corner_fade16", simd_fade},
      {"tubefx_corner_fade32", simd_fade},
      {"tubefx_corner_fade_rows16", simd_fade},
      {"tubefx_corner_fade_rows32", simd_fade},
      {"tubefx_mix16", simd_blend},
      {"tubefx_mix32", simd_blend},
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
      {"tubefx_tint16", simd_tint},
      {"tubefx_tint32", simd_tint},
      {"tubefx_trail_blend16", simd_blend},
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
   // The rectangle cut to the view, in 64 bits so that no sum overflows.
   const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; };
   const int64_t x0 = clamp(rect->x, 0, view->w), y0 = clamp(rect->y, 0, view->h);
   const int64_t x1 = clamp(int64_t{rect->x} + (rect->w > 0 ? rect->w : 0), x0, view->w);
   const int64_t y1 = clamp(int64_t{rect->y} + (rect->h > 0 ? rect->h : 0), y0, view->h);
   tubefx_view v = *view;
   v.pixels = static_cast<char *>(view->pixels) + y0 * view->pitch + x0 * (view->depth / 8);
   v.w = static_cast<int>(x1 - x0);
   v.h = static_cast<int>(y1 - y0);
   return v;
}
