// A whole view stretched over another, nearest neighbour: Allegro 4's
// stretch_blit() of one whole memory bitmap over another.
#include "core/checked.h"
#include "core/core_private.h"
#include <tubefx/core.h>
#include "base/picture.h"

#include <cstdint>

namespace {

// Source positions of destination positions 0, 1, ... : i * from / to,
// truncated, stepped without a product.  `rest` is the remainder of that
// quotient, i * from - pos * to, always in 0 .. to - 1: each step adds
// from / to to the position and from % to to the remainder, and carries one
// into the position when the remainder would reach `to`.
struct stepper {
   int pos, rest;
   int whole, part, to;
};

inline stepper start_step(int from, int to)
{
   return {0, 0, from / to, from % to, to};
}

inline void step(stepper &s)
{
   s.pos += s.whole;
   // rest + part >= to, without a sum that could overflow.
   if (s.rest >= s.to - s.part) {
      s.rest -= s.to - s.part;
      s.pos++;
   } else
      s.rest += s.part;
}

// Rows top to bottom, pixels left to right, each read and written before
// the next: views that share memory get the plain loop's result.
template <class T>
void stretch(const tubefx::picture &dst, const tubefx::picture &src)
{
   if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0)
      return;
   stepper sy = start_step(src.h, dst.h);
   for (int y = 0; y < dst.h; y++, step(sy)) {
      const T *in = tubefx::row_of<const T>(src, sy.pos);
      T *out = tubefx::row_of<T>(dst, y);
      stepper sx = start_step(src.w, dst.w);
      for (int x = 0; x < dst.w; x++, step(sx))
         out[x] = in[sx.pos];
   }
}

}   // namespace

void tubefx_stretch16(const tubefx_view *dst, const tubefx_view *src)
{
   CHECK_VIEW(dst, 16);
   CHECK_VIEW(src, 16);
   stretch<uint16_t>(tubefx::picture_of(dst), tubefx::picture_of(src));
}

void tubefx_stretch32(const tubefx_view *dst, const tubefx_view *src)
{
   CHECK_VIEW(dst, 32);
   CHECK_VIEW(src, 32);
   stretch<uint32_t>(tubefx::picture_of(dst), tubefx::picture_of(src));
}
