// Two pictures mixed into a third with one weight, and the demo's motion
// trail, which is such a mix.
#include "checked.h"
#include "core.h"
#include "packed.h"
#include "simd.h"

namespace tubefx {

// The vector kernels take scaled weights within the blend's range (0..32,
// 0..256); a weight outside it, which mixes past the two pixels, goes through
// the plain loop.
void mix16(const picture &dst, const picture &a, const picture &b, uint32_t s)
{
   if (dst.w <= 0 || dst.h <= 0)
      return;   // no pixel: no row to address, however many (their pixels may be NULL)
   if (s <= 32 && blend_rows16_simd(a, b, dst, dst.w, dst.h, s))
      return;
   for (int y = 0; y < dst.h; y++) {
      const uint16_t *pa = row_of<const uint16_t>(a, y), *pb = row_of<const uint16_t>(b, y);
      uint16_t *out = row_of<uint16_t>(dst, y);
      // Both read before out[x] is written, so dst may be a or b.
      for (int x = 0; x < dst.w; x++)
         out[x] = static_cast<uint16_t>(blend_scaled16(pa[x], pb[x], s));
   }
}

void mix32(const picture &dst, const picture &a, const picture &b, uint32_t s)
{
   if (dst.w <= 0 || dst.h <= 0)
      return;
   for (int y = 0; y < dst.h; y++) {
      const uint32_t *pa = row_of<const uint32_t>(a, y), *pb = row_of<const uint32_t>(b, y);
      uint32_t *out = row_of<uint32_t>(dst, y);
      if (s <= 256 && blend_row32_simd(pa, pb, out, dst.w, s))
         continue;
      for (int x = 0; x < dst.w; x++)
         out[x] = blend_scaled32(pa[x], pb[x], s);
   }
}

}   // namespace tubefx

using namespace tubefx;

namespace {

// The trail's area and weight: the demo's 320x200 frame, moved 22/32 of the
// way toward the frame shown before.
const int trail_w = 320;
const int trail_h = 200;
const int trail_weight = 22;

}   // namespace

void tubefx_mix16(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight)
{
   CHECK_VIEW(dst, 16);
   CHECK_VIEW_SIZED(a, 16, dst->w, dst->h, "dst", "a and b at least as large as dst");
   CHECK_VIEW_SIZED(b, 16, dst->w, dst->h, "dst", "a and b at least as large as dst");
   mix16(picture_of(dst), picture_of(a), picture_of(b), static_cast<uint32_t>(scale5(weight)));
}

void tubefx_mix32(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight)
{
   CHECK_VIEW(dst, 32);
   CHECK_VIEW_SIZED(a, 32, dst->w, dst->h, "dst", "a and b at least as large as dst");
   CHECK_VIEW_SIZED(b, 32, dst->w, dst->h, "dst", "a and b at least as large as dst");
   mix32(picture_of(dst), picture_of(a), picture_of(b), static_cast<uint32_t>(scale8(weight)));
}

void tubefx_trail_blend16(const tubefx_view *trail, const tubefx_view *frame)
{
   CHECK_VIEW_SIZED(trail, 16, trail_w, trail_h, "the blended area", "both views at least 320x200");
   CHECK_VIEW_SIZED(frame, 16, trail_w, trail_h, "the blended area", "both views at least 320x200");
   picture f = picture_of(frame);
   f.w = trail_w;
   f.h = trail_h;
   mix16(f, f, picture_of(trail), static_cast<uint32_t>(scale5(trail_weight)));
}
