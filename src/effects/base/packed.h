// Packed pixel arithmetic shared by the toolkit's source files (private), and
// the scalar loops of the rows on it.
//
// A 5-6-5 pixel v is mixed in its spread form, one 32-bit word with room
// between the channels, so that one multiplication scales all three:
//
//   v                     [................] [RRRRRGGGGGGBBBBB]
//   spread16(v)           [.....GGGGGG.....] [RRRRR......BBBBB]
//                          bits 21-26 green, 11-15 red, 0-4 blue
//
// A blend is  r = sa + trunc_shift((sb - sa) * s, 5)  on 32-bit words modulo
// 2^32, with s the scaled weight (0..32).  The empty bits take the fractions
// left below red and green and the borrows between channels; pack16 drops
// them.  Per channel that comes to:
//   red, green: a + floor((b - a) * s / 32)
//   blue:       a + (b - a) * s / 32, rounded toward zero of the whole
//               wrapped product: down when it reads >= 0, up when negative.
//
// A 8-8-8 pixel is mixed in two lanes, red+blue (& 0x00FF00FF) and green
// (& 0x0000FF00), each  (a + trunc_shift((lane(b) - lane(a)) * s, 8)) & lane
// with s from 0 to 256.  The whole of a is added before the mask, so the
// fraction left below red (green) lands on a's green (blue) bits and may
// carry into it:
//   red:   a_r + floor(((b_r - a_r) * s + a_g) / 256)
//   green: a_g + floor(((b_g - a_g) * s + a_b) / 256)
//   blue:  a_b + (b_b - a_b) * s / 256, rounded by the sign of the wrapped
//          red-blue product as above.
//
// Every channel of a blend lies between the two inputs' channels.
#ifndef TUBEFX_PACKED_H
#define TUBEFX_PACKED_H

#include <cstdint>

namespace tubefx {

// ((v & 0xFFFF) | (v << 16)) & 0x07E0F81F
inline uint32_t spread16(uint32_t v)
{
   v &= 0xFFFFu;
   return (v | (v << 16)) & 0x07E0F81Fu;
}

// Back to 5-6-5: red and blue from the low half, green from bits 21-26.
inline uint32_t pack16(uint32_t r)
{
   return (r & 0xF81Fu) | ((r & 0x07E0F81Fu) >> 16);
}

// w * 32 / 31 truncated: 0..30 stay, 31 becomes 32.
inline int32_t scale5(int32_t w)
{
   return static_cast<int32_t>(static_cast<uint32_t>(w) * 32u) / 31;
}

// w * 256 / 255 truncated: 0..254 stay, 255 becomes 256.
inline int32_t scale8(int32_t w)
{
   return static_cast<int32_t>(static_cast<uint32_t>(w) * 256u) / 255;
}

// p / 2^s with the quotient truncated toward zero (arithmetic shift after
// adding 2^s - 1 to a negative p).
inline int32_t trunc_shift(int32_t p, int s)
{
   if (p < 0)
      p += (int32_t{1} << s) - 1;
   return p >> s;
}

// One 16-bit blend step on spread forms, s the scaled weight.
inline uint32_t blend_spread16(uint32_t sa, uint32_t sb, uint32_t s)
{
   uint32_t p = (sb - sa) * s;
   return sa + static_cast<uint32_t>(trunc_shift(static_cast<int32_t>(p), 5));
}

// One 32-bit blend step, s the scaled weight; the top byte of the result is 0.
inline uint32_t blend_scaled32(uint32_t a, uint32_t b, uint32_t s)
{
   uint32_t p1 = ((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * s;
   uint32_t p2 = ((b & 0x0000FF00u) - (a & 0x0000FF00u)) * s;
   uint32_t rb = (a + static_cast<uint32_t>(trunc_shift(static_cast<int32_t>(p1), 8))) & 0x00FF00FFu;
   uint32_t g = (a + static_cast<uint32_t>(trunc_shift(static_cast<int32_t>(p2), 8))) & 0x0000FF00u;
   return rb | g;
}

// One 16-bit blend of plain 5-6-5 pixels, s the scaled weight.
inline uint32_t blend_scaled16(uint32_t a, uint32_t b, uint32_t s)
{
   return pack16(blend_spread16(spread16(a), spread16(b), s));
}

// ---- the scalar loops of the rows ---------------------------------------------
// Pixels x = from .. to - 1 of a row, each read before it is written, so that
// out may be a or b.  The core's routines do their rows with these where no
// SIMD path does, and the SIMD paths their rows' heads and tails (dispatch.cpp):
// one loop for both.  (Not for the kernels' files, which use their vector
// operations alone: these inline definitions must not be compiled for a
// wider instruction set than the baseline.)

// out[x] = blend(a[x], b[x]), s the scaled weight.
inline void blend_pixels(const uint16_t *a, const uint16_t *b, uint16_t *out, int from, int to, uint32_t s)
{
   for (int x = from; x < to; x++)
      out[x] = static_cast<uint16_t>(blend_scaled16(a[x], b[x], s));
}
inline void blend_pixels(const uint32_t *a, const uint32_t *b, uint32_t *out, int from, int to, uint32_t s)
{
   for (int x = from; x < to; x++)
      out[x] = blend_scaled32(a[x], b[x], s);
}

// out[x] = blend16(colour, b[x]) (the colour spread once), s the scaled weight.
inline void tint_pixels16(uint32_t colour, const uint16_t *b, uint16_t *out, int from, int to, uint32_t s)
{
   const uint32_t sc = spread16(colour);
   for (int x = from; x < to; x++)
      out[x] = static_cast<uint16_t>(pack16(blend_spread16(sc, spread16(b[x]), s)));
}

// out[x] = blend32(a[x], colour): the level is the colour's share.
inline void tint_pixels32(const uint32_t *a, uint32_t colour, uint32_t *out, int from, int to, uint32_t s)
{
   for (int x = from; x < to; x++)
      out[x] = blend_scaled32(a[x], colour, s);
}

// scale5 / scale8 of a whole weight, without a division for the weights that
// corners within 0..256 produce (0..31, 0..255); any other weight takes the
// division, so that the result is scale5 / scale8 for every weight.
inline uint32_t fade_scale5(int32_t w)
{
   if (static_cast<uint32_t>(w) <= 31u)
      return static_cast<uint32_t>(w + (w == 31));
   return static_cast<uint32_t>(scale5(w));
}
inline uint32_t fade_scale8(int32_t w)
{
   if (static_cast<uint32_t>(w) <= 255u)
      return static_cast<uint32_t>(w + (w == 255));
   return static_cast<uint32_t>(scale8(w));
}

// out[x] = blend(a[x], b[x], v(x) >> 16): v(x) = v + x * step, the running
// value of a fade row, on 32 bits read as signed (the arithmetic shift gives
// its whole weight).
inline void fade_pixels(const uint16_t *a, const uint16_t *b, uint16_t *out, int from, int to, uint32_t v,
                        uint32_t step)
{
   v += static_cast<uint32_t>(from) * step;
   for (int x = from; x < to; x++, v += step)
      out[x] = static_cast<uint16_t>(blend_scaled16(a[x], b[x], fade_scale5(static_cast<int32_t>(v) >> 16)));
}
inline void fade_pixels(const uint32_t *a, const uint32_t *b, uint32_t *out, int from, int to, uint32_t v,
                        uint32_t step)
{
   v += static_cast<uint32_t>(from) * step;
   for (int x = from; x < to; x++, v += step)
      out[x] = blend_scaled32(a[x], b[x], fade_scale8(static_cast<int32_t>(v) >> 16));
}

}   // namespace tubefx

#endif
