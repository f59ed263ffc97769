// Two pictures mixed into a third with one weight, and the demo's motion
// trail, which is such a mix.
#include <tubefx/core.h>

#include "base/packed.h"
#include "core/checked.h"
#include "core/core_private.h"
#include "simd/simd.h"

namespace tubefx {

namespace {

// dst = blend(a, b) over dst's w x h, both pixel sizes.  The vector kernels
// take scaled weights within the blend's range (0..32, 0..256); a weight
// outside it, which mixes past the two pixels, goes through the plain loop.
template <class T>
void mix_pictures(const picture &dst, const picture &a, const picture &b, uint32_t s)
{
   if (dst.w <= 0 || dst.h <= 0)
      return;   // no pixel: no row to address, however many (their pixels may be NULL)
   bool done;
   if constexpr (sizeof(T) == 2)
      done = s <= 32 && blend_rows16_simd(a, b, dst, dst.w, dst.h, s);
   else
      done = s <= 256 && blend_rows32_simd(a, b, dst, dst.w, dst.h, s);
   if (done)
      return;
   for (int y = 0; y < dst.h; y++)
      blend_pixels(row_of<const T>(a, y), row_of<const T>(b, y), row_of<T>(dst, y), 0, dst.w, s);
}

}   // namespace

void core_mix16(const picture &dst, const picture &a, const picture &b, uint32_t s)
{
   mix_pictures<uint16_t>(dst, a, b, s);
}

void core_mix32(const picture &dst, const picture &a, const picture &b, uint32_t s)
{
   mix_pictures<uint32_t>(dst, a, b, s);
}

void core_trail_blend16(const picture &trail, const picture &frame)
{
   picture f = frame;
   f.w = TUBEFX_TRAIL_W;
   f.h = TUBEFX_TRAIL_H;
   core_mix16(f, f, trail, static_cast<uint32_t>(scale5(TUBEFX_TRAIL_WEIGHT)));
}

}   // namespace tubefx

using namespace tubefx;

void tubefx_mix16(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight)
{
   CHECK_VIEW(dst, 16);
   CHECK_VIEW_SIZED(a, 16, dst->w, dst->h, "dst", "a and b at least as large as dst");
   CHECK_VIEW_SIZED(b, 16, dst->w, dst->h, "dst", "a and b at least as large as dst");
   core_mix16(picture_of(dst), picture_of(a), picture_of(b), static_cast<uint32_t>(scale5(weight)));
}

void tubefx_mix32(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight)
{
   CHECK_VIEW(dst, 32);
   CHECK_VIEW_SIZED(a, 32, dst->w, dst->h, "dst", "a and b at least as large as dst");
   CHECK_VIEW_SIZED(b, 32, dst->w, dst->h, "dst", "a and b at least as large as dst");
   core_mix32(picture_of(dst), picture_of(a), picture_of(b), static_cast<uint32_t>(scale8(weight)));
}

void tubefx_trail_blend16(const tubefx_view *trail, const tubefx_view *frame)
{
   CHECK_VIEW_SIZED(trail, 16, TUBEFX_TRAIL_W, TUBEFX_TRAIL_H, "the blended area",
                    "both views at least " TUBEFX_TRAIL_AREA);
   CHECK_VIEW_SIZED(frame, 16, TUBEFX_TRAIL_W, TUBEFX_TRAIL_H, "the blended area",
                    "both views at least " TUBEFX_TRAIL_AREA);
   core_trail_blend16(picture_of(trail), picture_of(frame));
}
