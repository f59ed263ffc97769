// The vector kernels, written once for any vector width.  Each instruction-set
// file (kernels_sse2.cpp, kernels_avx2.cpp, ...) defines the operations below
// in namespace tubefx::<isa>, names that namespace (#define SIMD_ISA avx2)
// and includes this file, which defines that set's kernels there, the ones
// simd/kernels.h declares.  The file uses the operations alone, so that
// nothing compiled for a wider instruction set than the baseline can leak
// into the baseline code: the kernels and their helpers live in the set's
// own namespace, the helpers with internal linkage, and of the shared
// headers only the records (base/picture.h, base/batch.h), never the scalar
// arithmetic of base/packed.h.
#ifndef SIMD_ISA
#error "name the kernels' namespace (#define SIMD_ISA avx2) before including simd/kernels_tpl.h"
#endif

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/batch.h"
#include "base/picture.h"
#include "simd/kernels.h"

// ---- the operations an instruction-set file provides (all inline) -----------
// Types and sizes:
//   vec16, vec32          a vector of lanes16 16-bit lanes, of lanes32 32-bit
//                         lanes (the same register type may serve both)
//   lanes16, lanes32      constexpr int: the lane counts, lanes16 = 2 * lanes32
//   mul32_native          constexpr bool: mullo32 is one instruction (else
//                         the 32-bit blend works on 16-bit products)
//   mulhi16_native        constexpr bool: mulhi16 is one instruction (else
//                         the 16-bit blend makes green with mullo16 alone)
//   unroll_rows           constexpr bool: a row loop's own steps (its count,
//                         its test) cost enough to take two vectors a step
//   vecf                  a vector of lanes32 float lanes
// Memory, unaligned:
//   load16(const uint16_t *p), load32(const uint32_t *p)
//                         lane i = p[i]
//   store16(uint16_t *p, vec16 v), store32(uint32_t *p, vec32 v)
//                         p[i] = lane i
// On 16-bit lanes, wrapping modulo 2^16; "signed" reads a lane as int16_t:
//   set1_16(uint32_t x)   every lane the low 16 bits of x
//   add16(a, b), sub16(a, b), and16(a, b)
//   mullo16(a, b)         the low 16 bits of a * b
//   mulhi16(a, b)         the high 16 bits of the signed 32-bit product a * b;
//                         every b passed here is even and within 0..2048, so
//                         a doubling form (NEON's vqdmulhq_s16(a, b / 2)) may
//                         serve
//   bits16(m, a, b)       bit by bit a where m is 1, b where it is 0
//   add_where_gt16(x, p, q, k)
//                         x + k where p > q signed, else x
//   avg16(a, b)           (a + b + 1) >> 1, a and b unsigned (17 bits inside)
//   cmpeq16(a, b)         0xFFFF where a == b, else 0
//   cmpgt16(a, b)         0xFFFF where a > b signed, else 0
//   cmple16u(a, b)        0xFFFF where a <= b unsigned, else 0
//   opaque16(a)           a, through a barrier the compiler cannot see
//                         through (a weight it must not treat as a constant)
//   pin16(a)              a; where the compiler would rebuild a constant at
//                         every use in a loop, or rewrite an expression into
//                         one that needs another constant, a through such a
//                         barrier (else a itself)
//   sll16<k>(a), srl16<k>(a), sra16<k>(a)
//                         shift by the constant k (1..15): left, logical
//                         right, arithmetic right
// On 32-bit lanes, wrapping modulo 2^32; "signed" reads a lane as int32_t:
//   set1_32(uint32_t x)   every lane x
//   set4_32(x0, x1, x2, x3)
//                         lane i the uint32_t x(i mod 4)
//   add32(a, b), sub32(a, b), and32(a, b), or32(a, b), xor32(a, b)
//   clear32(a, m)         a & ~m
//   mullo32(a, b)         the low 32 bits of a * b; every b passed here is
//                         within 0..65535
//   mulhi32u(a, b)        the high 32 bits of the unsigned 64-bit product a * b
//   cmpeq32(a, b)         0xFFFFFFFF where a == b, else 0
//   cmpgt32(a, b)         0xFFFFFFFF where a > b signed, else 0
//   sll32<k>(a), srl32<k>(a), sra32<k>(a)
//                         shift by the constant k (1..31): left, logical
//                         right, arithmetic right
//   select32(m, a, b)     a where m is 0xFFFFFFFF, b where it is 0 (every
//                         lane of m one or the other)
//   permute4_32(v, idx)   lanes 0-3: lane idx[i] of v (each idx[i] within
//                         0..3; the lanes above 3 of a wider vector hold any
//                         value, and their indices too)
//   any32(m)              bool: some lane of m is not 0
// On lanes32 float lanes (vecf), IEEE single precision, rounded to nearest:
//   loadf(const float *p) lane i = p[i], unaligned
//   set1f(float x)        every lane x
//   mulf(a, b), subf(a, b)
//   roundzf(a)            a rounded toward zero to a whole number; NaN and
//                         infinities stay as they are
//   cvttf(a)              vec32: trunc(a) as int32_t where |a| < 2^31, else
//                         0x80000000 (NaN too), as x86's conversion gives
// Gathers and narrow stores:
//   gather32(const unsigned char *base, vec32 off)
//                         lane i = the 32-bit word at base + off[i], off[i]
//                         read as signed, unaligned
//   store_narrow16(uint16_t *p, vec32 v)
//                         p[i] = lane i for i < lanes32, every lane within
//                         0..65535
// The 2 x 2 block of a splat, in lanes 0-3 (the lanes above 3 of a wider
// vector hold any value): top[0], top[1], bottom[0], bottom[1]; not needed
// where the file defines SIMD_NO_SPLATS (no splat kernels):
//   load_block16(const uint16_t *top, const uint16_t *bottom)
//   load_block32(const uint32_t *top, const uint32_t *bottom)
//                         those four pixels, one a 32-bit lane
//   store_block16(uint16_t *top, uint16_t *bottom, vec32 v)
//   store_block32(uint32_t *top, uint32_t *bottom, vec32 v)
//                         lanes 0-3 written back there (16-bit: each lane
//                         within 0..65535)
// Reinterpretation, free:
//   as16(vec32 v), as32(vec16 v)
//                         the same bits read as the other lane width
// Running values of a fade row, v + i * step modulo 2^32 for pixel i:
//   ramp32(v, step)       lane i holds pixel i's value (i < lanes32)
//   ramp32_pair(v, step, vec32 &lo, vec32 &hi)
//                         the values of pixels 0..lanes16-1, split between lo
//                         and hi in whatever lane order narrow_high16 reads
//                         back in pixel order
//   narrow_high16(lo, hi) vec16 whose lane i is the high 16 bits (signed) of
//                         pixel i's value, lo and hi as ramp32_pair lays them
//                         out (after the same whole-vector additions to both)
// Blocks of lanes:
//   transpose16(vec16 *v), transpose32(vec32 *v)
//                         the lanes16 x lanes16 (lanes32 x lanes32) block
//                         v[i] lane j, transposed in place: lane j of v[i]
//                         becomes lane i of v[j]
//
// ---- the arithmetic ---------------------------------------------------------
// 16-bit kernels work on 16-bit lanes, one 5-6-5 pixel each, channel by
// channel (d = b - a per channel, s the scaled weight 0..32):
//   red, green: a + floor(d * s / 32)          (an arithmetic shift)
//   blue:       a + floor((d * s + up) / 32),  up = 31 when the wrapped
//               32-bit spread product p = (sb - sa) * s is negative, else 0.
// The sign of p comes from the channel differences: p = dg*s*2^21 + T with
// T = (dr*2^11 + db)*s, |T| < 2^21, so bit 31 of p is bit 10 of dg*s - c,
// c = 1 when T < 0, that is when dr < 0, or dr = 0 and db < 0 (for s = 0
// blue's product is 0 and `up` does nothing).  In a 16-bit lane that is
// bit 15 of 32*dg*s - c, which equals bit 15 of 32*dg*s + l for any l in
// -32..31 that is negative exactly when c = 1: l = dr - (db < 0).
//
// With one weight s = 1..30 for a whole row (the mix and the tint) the 16-bit
// blend takes an average chain instead (blend_chain16).  On the red+blue lane L = v & 0xF81F, a
// chain x <- avg16(x, bit ? Lb : La) over the bits of s from its lowest set
// bit t up to bit 4, started from La + k, gives
//   ceil((La * (32 - s) + Lb * s + k * 2^t) / 32)
// (round-up halvings compose: ceil((ceil(X / 2^m) + y) / 2) = ceil((X + y *
// 2^m) / 2^(m + 1))).  With k = 0 red and blue are ceil-rounded over the whole
// lane: red's fraction falls in bits 5-10 and is masked off, so red comes out
// floored, and blue rounds up, as it must where p < 0.  Where p >= 0, k = 992
// / 2^t + 1 adds 31 + 2^t / 32: the numerator's blue part is a multiple of
// 2^t, so the ceiling becomes the floor plus 32, and the 32 lands in bit 5,
// masked off too (the lane stays below 0xF81F + 993 < 2^16).  Green: P =
// (gb - ga) * s on the green lanes (& 0x07E0) is dg * s * 32 modulo 2^16;
// ga + (P >> 5 logical), masked, is ga + floor(dg * s / 32).  By the sign
// rule above, p >= 0 where P - c >= 0 signed, that is P > nc with nc = c - 1
// = -1 where Lb >= La unsigned (Lb - La = dr * 2^11 + db = T / s), else 0;
// P - c and P - 1 - nc part only at P = 0x8000, dg * s = +-1024, which needs
// s = 32.
//
// 32-bit kernels follow the scalar lanes exactly on 32-bit lanes: red+blue
// (& 0x00FF00FF) and green (& 0x0000FF00), p = d * s, a + trunc_shift(p, 8).
//
// The batch forms (batch.h) work on 32-bit lanes, one pixel per lane: a 32-bit
// pixel as it is, a 5-6-5 pixel in its spread form (packed.h), blended as
// blend_spread16 blends it.  Their steps are the scalar code's, lane by lane.

namespace tubefx::SIMD_ISA {

namespace {

// p / 2^k truncated toward zero per lane, p read as signed (trunc_shift of
// packed.h): 2^k - 1 added where p is negative.
template <int k>
inline vec32 trunc_shift32(vec32 p)
{
   return sra32<k>(add32(p, srl32<32 - k>(sra32<31>(p))));
}

// The masks of blend_lanes16: the channels, and all but the low 5 bits.
struct blend_masks16 {
   vec16 red, green, blue, high11;
};
inline blend_masks16 blend_masks()
{
   return {set1_16(0xF800), set1_16(0x07E0), set1_16(0x001F), set1_16(0xFFE0)};
}

// blend16 of lanes16 pixels; s the scaled weights (0..32) per lane, s6 = s << 6.
inline vec16 blend_lanes16(vec16 a, vec16 b, vec16 s, vec16 s6, blend_masks16 m = blend_masks())
{
   const vec16 m_red = m.red, m_green = m.green, m_blue = m.blue;
   // Channel differences: red and blue as plain numbers, green times 32.
   const vec16 dr = sub16(srl16<11>(b), srl16<11>(a));
   const vec16 dg32 = sub16(and16(b, m_green), and16(a, m_green));
   const vec16 db = sub16(and16(b, m_blue), and16(a, m_blue));
   // floor(dr * s / 32) << 11: bits 5-9 of dr * s moved to 11-15.
   const vec16 red = and16(mullo16(dr, s6), m_red);
   // floor(dg * s / 32) << 5.
   vec16 green, dgs;
   if constexpr (mulhi16_native) {
      // The high half of dg * 32 * s * 64.
      green = sll16<5>(mulhi16(dg32, s6));
   } else {
      // dg * s itself fits a lane (|dg| <= 63, s <= 32: |dg * s| <= 2016),
      // and dg32 is a multiple of 32, so the arithmetic shift gives dg
      // exactly; floor(x / 32) << 5 is x with its low 5 bits cleared.
      dgs = mullo16(sra16<5>(dg32), s);
      green = and16(dgs, m.high11);
   }
   // The sign of the wrapped spread product: bit 15 of
   // dg * 32 * s + dr - (db < 0).
   const vec16 low = add16(dr, sra16<15>(db));
   vec16 sign;
   if constexpr (mulhi16_native)
      sign = add16(mullo16(dg32, s), low);
   else
      sign = add16(sll16<5>(dgs), low);
   const vec16 up = and16(sra16<15>(sign), m_blue);
   const vec16 blue = sra16<5>(add16(mullo16(db, s), up));
   return add16(add16(a, red), add16(green, blue));
}

// The constants of blend_chain16 for the weight S.
struct chain_consts16 {
   vec16 s, m_rb, m_g, k;
};

template <unsigned S>
inline chain_consts16 chain_consts()
{
   constexpr unsigned t = std::countr_zero(S);
   // The weight is hidden from the compiler: a multiply by a known 22 would
   // become shifts and adds, which are more operations.
   return {opaque16(set1_16(S)), set1_16(0xF81F), set1_16(0x07E0), set1_16((992u >> t) + 1)};
}

// The chain's steps from bit i of S up to bit 4.
template <unsigned S, int i>
[[gnu::always_inline]] inline vec16 chain_steps(vec16 x, vec16 la, vec16 lb)
{
   if constexpr (i == 5)
      return x;
   else
      return chain_steps<S, i + 1>(avg16(x, (S >> i) & 1 ? lb : la), la, lb);
}

// blend16 of lanes16 pixels for the one scaled weight S (1..30), as the
// average chain above mixes them.
template <unsigned S>
[[gnu::always_inline]] inline vec16 blend_chain16(vec16 a, vec16 b, const chain_consts16 &c)
{
   constexpr int t = std::countr_zero(S);
   const vec16 la = and16(a, c.m_rb), lb = and16(b, c.m_rb);
   const vec16 ga = and16(a, c.m_g);
   const vec16 p = mullo16(sub16(and16(b, c.m_g), ga), c.s);
   // p >= 0 where p > nc, nc = -1 where lb >= la.
   vec16 x = add_where_gt16(la, p, cmple16u(la, lb), c.k);
   x = chain_steps<S, t>(x, la, lb);
   // Red and blue from x, green from the other lanes (0x07E0 = ~0xF81F).
   return bits16(c.m_rb, x, add16(ga, srl16<5>(p)));
}

// f(std::integral_constant<unsigned, S>{}) where s is a weight S = 1..30 of
// the chain; false for any other s.
template <class F, unsigned... i>
inline bool chain_weight(uint32_t s, F &&f, std::integer_sequence<unsigned, i...>)
{
   return ((s == i + 1 && (f(std::integral_constant<unsigned, i + 1>{}), true)) || ...);
}
template <class F>
inline bool chain_weight(uint32_t s, F &&f)
{
   return chain_weight(s, f, std::make_integer_sequence<unsigned, 30>{});
}

// blend32 of lanes32 pixels on 16-bit products; s2 the scaled weights
// (0..256) in both halves of each lane.  Per channel (packed.h) the blend is
// bits 8-15 of a 16-bit sum: red of a's red:green word plus dr * s, green of
// a's green:blue word plus dg * s, blue of a's blue:0 word plus db * s + up,
// all modulo 2^16, up = 255 where the wrapped red-blue product p1 = dr * s *
// 2^16 + db * s is negative.  p1's high half is dr * s - c, c = 1 where db < 0,
// so p1 < 0 where dr * s < c as a signed 16-bit lane (the two part only at dr
// * s = +-32768, s = 256, where up changes nothing).  a << 8 lays blue:0 and
// red:green out as the two halves of a lane.
inline vec32 blend_lanes32_16(vec32 a, vec32 b, vec16 s2)
{
   const vec32 m_rb = set1_32(0x00FF00FF), m_g = set1_32(0x0000FF00);
   const vec16 d_rb = sub16(as16(and32(b, m_rb)), as16(and32(a, m_rb)));   // dr:db
   const vec16 d_g = sub16(srl16<8>(as16(b)), srl16<8>(as16(a)));         // junk:dg
   const vec16 p_rb = mullo16(d_rb, s2), p_g = mullo16(d_g, s2);
   const vec16 c = as16(sll32<16>(as32(srl16<15>(d_rb))));
   const vec32 up = srl32<24>(as32(cmpgt16(c, p_rb)));
   const vec16 x1 = add16(add16(as16(sll32<8>(a)), p_rb), as16(up));
   const vec16 x0 = add16(as16(a), p_g);
   return or32(and32(srl32<8>(as32(x1)), m_rb), and32(as32(x0), m_g));
}

// blend32 of lanes32 pixels; s the scaled weights (0..256) per lane.  This is
// the one 32-bit blend of the kernels: the rows, the smears, the sampler and
// the splats all use it.
inline vec32 blend_lanes32(vec32 a, vec32 b, vec32 s)
{
   if constexpr (!mul32_native)
      return blend_lanes32_16(a, b, as16(or32(s, sll32<16>(s))));
   const vec32 m_rb = set1_32(0x00FF00FF), m_g = set1_32(0x0000FF00);
   const vec32 p1 = mullo32(sub32(and32(b, m_rb), and32(a, m_rb)), s);
   const vec32 p2 = mullo32(sub32(and32(b, m_g), and32(a, m_g)), s);
   // p2 is a multiple of 256, so its shift is exact.
   const vec32 q1 = trunc_shift32<8>(p1);
   const vec32 q2 = sra32<8>(p2);
   return or32(and32(add32(a, q1), m_rb), and32(add32(a, q2), m_g));
}

// spread16 of the 5-6-5 pixel in the low half of each lane (high half 0).
inline vec32 spread_lanes16(vec32 v)
{
   return and32(or32(v, sll32<16>(v)), set1_32(0x07E0F81F));
}

// pack16 of each lane: red and blue from the low half, green from bits 21-26.
inline vec32 pack_lanes16(vec32 r)
{
   return or32(and32(r, set1_32(0xF81F)), and32(srl32<16>(r), set1_32(0x07E0)));
}

// blend_spread16 of lanes32 spread pixels, s the scaled weights (0..32) per
// lane: sa + trunc_shift((sb - sa) * s, 5).  The one 16-bit blend on spread
// lanes: the sampler and the splats use it.
inline vec32 blend_spread_lanes16(vec32 sa, vec32 sb, vec32 s)
{
   return add32(sa, trunc_shift32<5>(mullo32(sub32(sb, sa), s)));
}

// The pixel-type twins of the memory operations.
inline vec16 load_px(const uint16_t *p)
{
   return load16(p);
}
inline vec32 load_px(const uint32_t *p)
{
   return load32(p);
}
inline void store_px(uint16_t *p, vec16 v)
{
   store16(p, v);
}
inline void store_px(uint32_t *p, vec32 v)
{
   store32(p, v);
}

// ---- the rows ----------------------------------------------------------------

// blend16 / blend32 of whole vectors, s the scaled weight.
template <class T>
int blend_kernel(const T *a, const T *b, T *out, int n, uint32_t s)
{
   int x = 0;
   if constexpr (sizeof(T) == 2) {
      if (chain_weight(s, [&](auto w) {
             const chain_consts16 c = chain_consts<decltype(w)::value>();
             for (; n - x >= lanes16; x += lanes16)
                store_px(out + x, blend_chain16<decltype(w)::value>(load_px(a + x), load_px(b + x), c));
          }))
         return x;
      const vec16 vs = set1_16(s), vs6 = set1_16(s << 6);
      for (; n - x >= lanes16; x += lanes16)
         store_px(out + x, blend_lanes16(load_px(a + x), load_px(b + x), vs, vs6));
   } else {
      const vec32 vs = set1_32(s);
      for (; n - x >= lanes32; x += lanes32)
         store_px(out + x, blend_lanes32(load_px(a + x), load_px(b + x), vs));
   }
   return x;
}

}   // namespace

int blend_row16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   return blend_kernel(a, b, out, n, s);
}

int blend_row32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s)
{
   return blend_kernel(a, b, out, n, s);
}

int tint_row32(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s)
{
   const vec32 vb = set1_32(colour), vs = set1_32(s);
   int x = 0;
   for (; n - x >= lanes32; x += lanes32)
      store32(out + x, blend_lanes32(load32(a + x), vb, vs));
   return x;
}

int tint_row16(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const vec16 va = set1_16(colour), vs = set1_16(s), vs6 = set1_16(s << 6);
   int x = 0;
   if (chain_weight(s, [&](auto w) {
          const chain_consts16 c = chain_consts<decltype(w)::value>();
          for (; n - x >= lanes16; x += lanes16)
             store16(out + x, blend_chain16<decltype(w)::value>(va, load16(b + x), c));
       }))
      return x;
   for (; n - x >= lanes16; x += lanes16)
      store16(out + x, blend_lanes16(va, load16(b + x), vs, vs6));
   return x;
}

int fade_row16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   vec32 v_lo, v_hi;
   ramp32_pair(v, step, v_lo, v_hi);
   const vec32 inc = set1_32(uint32_t{lanes16} * step);
   // The constants made once, before the loop (the blue mask is 31 too).
   const vec16 top = pin16(set1_16(31));
   const blend_masks16 m = {pin16(set1_16(0xF800)), pin16(set1_16(0x07E0)), top, pin16(set1_16(0xFFE0))};
   const auto one = [&](int x) {
      // Whole weights 0..31, scaled: 31 becomes 32.
      const vec16 w = narrow_high16(v_lo, v_hi);
      const vec16 vs = sub16(w, pin16(cmpeq16(w, top)));
      store16(out + x, blend_lanes16(load16(a + x), load16(b + x), vs, sll16<6>(vs), m));
      v_lo = add32(v_lo, inc);
      v_hi = add32(v_hi, inc);
   };
   int x = 0;
   if constexpr (unroll_rows)
      for (; n - x >= 2 * lanes16; x += 2 * lanes16) {
         one(x);
         one(x + lanes16);
      }
   for (; n - x >= lanes16; x += lanes16)
      one(x);
   return x;
}

int fade_row32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   vec32 vv = ramp32(v, step);
   const vec32 inc = set1_32(uint32_t{lanes32} * step);
   const vec32 top = set1_32(255);
   int x = 0;
   for (; n - x >= lanes32; x += lanes32) {
      // Whole weights 0..255, scaled: 255 becomes 256.
      const vec32 w = sra32<16>(vv);
      const vec32 vs = sub32(w, cmpeq32(w, top));
      store32(out + x, blend_lanes32(load32(a + x), load32(b + x), vs));
      vv = add32(vv, inc);
   }
   return x;
}

// ---- the row smears: one row per lane ------------------------------------------
// Each row's smear is a chain along the row, so the lanes take rows: a block
// of lanes rows and lanes columns is loaded row by row, transposed to column
// vectors, smeared column after column (left, the column before as smeared,
// one lane per row) and transposed back.  smear_groups such blocks of
// different rows go side by side, so that their chains overlap in time; the
// last rows of a picture, 2 * lanes or fewer, go as two groups.  Each block
// also asks for its rows' pixels smear_ahead bytes on, which the next blocks
// read: the rows are read a vector at a time, more streams at once than the
// CPU's own prefetching follows.  (The pixels are asked for with a low
// locality, into the outer caches: the rows of a pass at a large pitch fall
// into few sets of the first-level cache.)

namespace {

// (An instruction-set file may set the 16-bit smear's count, #define
// SIMD_SMEAR_GROUPS16 3, as the wasm one does: without a prefetch there,
// fewer rows in flight measure faster on a picture that misses the caches.)
#ifdef SIMD_SMEAR_GROUPS16
constexpr int smear_groups16 = SIMD_SMEAR_GROUPS16;
#else
constexpr int smear_groups16 = 4;
#endif
template <class T>
constexpr int smear_groups = sizeof(T) == 2 ? smear_groups16 : 4;
constexpr int smear_ahead = 128;

// The steps of a block: each group's columns from skip on smeared, left
// the column before each, one step(left, pixel) per column.
template <int groups, int lanes, class vec, class Step>
inline void smear_steps(vec (&c)[groups][lanes], vec *left, int skip, const Step &step)
{
   for (int j = skip; j < lanes; j++)
      for (int g = 0; g < groups; g++) {
         left[g] = step(left[g], c[g][j]);
         c[g][j] = left[g];
      }
}

template <class T, class vec>
inline void transpose_px(vec *v)
{
   if constexpr (sizeof(T) == 2)
      transpose16(v);
   else
      transpose32(v);
}

// The block at column x of each group's rows; its columns before skip are
// already smeared (loaded and stored back as they are).  first: the block at
// column 0, whose column 0 starts the chains.  ahead: the pixels on from x
// to ask for, 0 for none.
template <int groups, int lanes, class vec, class T, class Steps>
inline void smear_block(T *const *rows, int x, int skip, bool first, int ahead, vec *left, const Steps &steps)
{
   vec c[groups][lanes];
   for (int g = 0; g < groups; g++) {
      for (int i = 0; i < lanes; i++) {
         T *const r = rows[g * lanes + i] + x;
         c[g][i] = load_px(r);
         if (ahead > 0)
            __builtin_prefetch(r + ahead, 1, 1);
      }
      transpose_px<T>(c[g]);
      if (first)
         left[g] = c[g][0];
   }
   steps(c, left, skip);
   for (int g = 0; g < groups; g++) {
      transpose_px<T>(c[g]);
      for (int i = 0; i < lanes; i++)
         store_px(rows[g * lanes + i] + x, c[g][i]);
   }
}

// Rows y .. y + groups * lanes - 1 of p (w >= lanes), smeared: the blocks
// from column 0 on, and where w is not a whole number of blocks, a last
// block ending at column w - 1 that skips the columns already done.  Past h
// the pass repeats the last row: a repeated row is loaded, smeared and
// stored alike in every lane that holds it, before the block's stores.
template <int groups, int lanes, class vec, class T, class Steps>
void smear_pass(const picture &p, int y, const Steps &steps)
{
   constexpr int rows = groups * lanes;
   constexpr int ahead = smear_ahead / static_cast<int>(sizeof(T));
   const int w = p.w, h = p.h;
   T *r[rows];
   for (int i = 0; i < rows; i++)
      r[i] = row_of<T>(p, i < h - y ? y + i : h - 1);
   vec left[groups];
   smear_block<groups, lanes>(r, 0, 1, true, lanes + ahead < w ? ahead : 0, left, steps);
   int x = lanes;
   for (; w - x >= lanes; x += lanes)
      smear_block<groups, lanes>(r, x, 0, false, w - x > lanes + ahead ? ahead : 0, left, steps);
   if (x < w)
      smear_block<groups, lanes>(r, w - lanes, lanes - (w - x), false, 0, left, steps);
}

// Every row of p smeared, smear_groups groups of rows per pass.  steps(c, left,
// skip) smears a block's columns, for blocks of any number of groups.
template <int lanes, class vec, class T, class Steps>
int smear_kernel(const picture &p, const Steps &steps)
{
   const int h = p.h;
   if (p.w < lanes)
      return 0;
   int y = 0;
   while (h - y > 2 * lanes) {
      smear_pass<smear_groups<T>, lanes, vec, T>(p, y, steps);
      if (h - y <= smear_groups<T> * lanes)
         return h;
      y += smear_groups<T> * lanes;
   }
   if (y < h)
      smear_pass<2, lanes, vec, T>(p, y, steps);
   return h;
}

}   // namespace

// smear_rows16: p(x) = blend16(p(x - 1), p(x)), s the scaled weight.  The
// smear keeps the multiply form: the average chain's steps are fewer
// operations but a longer chain, and measured slower here even with four
// groups of rows in flight (docs/performance.md).
int smear_rows16(const picture &p, uint32_t s)
{
   const vec16 vs = set1_16(s), vs6 = set1_16(s << 6);
   const auto steps = [vs, vs6](auto &c, vec16 *left, int skip) {
      smear_steps(c, left, skip, [vs, vs6](vec16 l, vec16 q) { return blend_lanes16(l, q, vs, vs6); });
   };
   return smear_kernel<lanes16, vec16, uint16_t>(p, steps);
}

// smear_rows32: p(x) = blend32(p(x), p(x - 1)), s the scaled weight.
int smear_rows32(const picture &p, uint32_t s)
{
   const vec32 vs = set1_32(s);
   const auto steps = [vs](auto &c, vec32 *left, int skip) {
      smear_steps(c, left, skip, [vs](vec32 l, vec32 q) { return blend_lanes32(q, l, vs); });
   };
   return smear_kernel<lanes32, vec32, uint32_t>(p, steps);
}

// ---- sample_wrap_row16/32: lanes32 positions per step ---------------------------
// The pixels are fetched with gathers from rows at one pitch from base
// (row 0), byte offsets y * pitch + x * pixel size within int32 (dispatch.cpp
// checks both); lane for lane each step gives what sample_wrap16 /
// sample_wrap32 give.

namespace {

// trunc(v) & 0xFFFF for every float.  r = v - trunc(v / 65536) * 65536 is
// exact (v / 65536 and the product are, where it matters: below 1 the
// quotient truncates to 0 and r is v; the difference by Sterbenz's lemma),
// below 65536 in magnitude and of v's sign, so trunc(v) = trunc(v / 65536) *
// 65536 + trunc(r) and the conversion of r keeps the low 16 bits of the exact
// whole number however large v is.  NaN and infinities end as NaN, whose
// conversion gives 0x80000000, low bits 0.
inline vec32 whole16(vecf v)
{
   const vecf t = roundzf(mulf(v, set1f(0x1p-16f)));
   const vecf r = subf(v, mulf(t, set1f(65536.0f)));
   return and32(cvttf(r), set1_32(0xFFFF));
}

// The scaled weight of the fraction of v for a T: scale5(trunc(v * 32) & 31)
// or scale8(trunc(v * 256) & 255), scale5 (scale8) of the weights that can
// occur being f + ((f + 1) >> 5) (>> 8).  Where v * 32 (256) leaves the int32
// range, cvttf gives 0x80000000, and the exact whole number (a float that
// large is a multiple of 256) has low bits 0 as well; NaN and infinities 0.
template <class T>
inline vec32 weight_lanes(vecf v)
{
   constexpr int bits = sizeof(T) == 2 ? 5 : 8;
   const vec32 f = and32(cvttf(mulf(v, set1f(float(1 << bits)))), set1_32((1u << bits) - 1));
   return add32(f, srl32<bits>(add32(f, set1_32(1))));
}

// The constants of one side (a wrap_side, batch.h).
struct side_lanes {
   vec32 size, d, c, mask;
   bool pow2;
};

inline side_lanes lanes_of(const wrap_side &s)
{
   return {set1_32(s.size), set1_32(s.d), set1_32(s.c), set1_32(s.d - 1), s.pow2};
}

// u mod d for u = 0..65535 (wrap_mod): ((c * u mod 2^32) * d) >> 32, or a
// mask for powers of two.
inline vec32 wrap_lanes(vec32 u, const side_lanes &s)
{
   if (s.pow2)
      return and32(u, s.mask);
   return mulhi32u(mullo32(s.c, u), s.d);
}

// The next column (row), 0 after the last.
inline vec32 next_lanes(vec32 i, const side_lanes &s)
{
   const vec32 n = add32(i, set1_32(1));
   return clear32(n, cmpeq32(n, s.size));
}

// Pixels x0 and x1 of the rows at byte offsets `row` from base, for x0 < w
// (w >= 2): the 32-bit word at x0 holds both, but at the last column (`edge`)
// it would pass the row's end, so there the word at x0 - 1 gives x0 in its
// high half and the row's first word gives x1 = 0.
inline void pair16(const unsigned char *base, vec32 row, vec32 x0, vec32 edge, bool any_edge, vec32 &p0,
                   vec32 &p1)
{
   const vec32 low = set1_32(0xFFFF);
   const vec32 word = gather32(base, add32(row, sll32<1>(add32(x0, edge))));
   p0 = and32(word, low);
   p1 = srl32<16>(word);
   if (any_edge) {
      const vec32 first = and32(gather32(base, row), low);
      p0 = select32(edge, p1, p0);
      p1 = select32(edge, first, p1);
   }
}

template <class T>
int sample_kernel(const unsigned char *base, int32_t pitch, const wrap_side &ws, const wrap_side &hs,
                  const float *xs, const float *ys, int n, T *out)
{
   const side_lanes w = lanes_of(ws), h = lanes_of(hs);
   const vec32 vpitch = set1_32(static_cast<uint32_t>(pitch));
   const vec32 last = set1_32(ws.size - 1);   // the last column (16-bit)
   int i = 0;
   for (; n - i >= lanes32; i += lanes32) {
      const vecf x = loadf(xs + i), y = loadf(ys + i);
      const vec32 x0 = wrap_lanes(whole16(x), w);
      const vec32 y0 = wrap_lanes(whole16(y), h);
      const vec32 sx = weight_lanes<T>(x), sy = weight_lanes<T>(y);
      // y0 lies within 0..65535, as mullo32 needs; y1 = y0 + 1 reaches
      // 65536 where the view has more rows, so the bottom row is the top
      // row's offset plus the pitch, or row 0 (offset 0) where y0 + 1
      // wraps: exact for every height.
      const vec32 top_row = mullo32(vpitch, y0);
      const vec32 bottom_row = clear32(add32(top_row, vpitch), cmpeq32(add32(y0, set1_32(1)), h.size));
      if constexpr (sizeof(T) == 2) {
         const vec32 edge = cmpeq32(x0, last);
         const bool any_edge = any32(edge);
         vec32 a, b, c, d;
         pair16(base, top_row, x0, edge, any_edge, a, b);
         pair16(base, bottom_row, x0, edge, any_edge, c, d);
         // Both rows across with sx, then top toward bottom with sy;
         // spread16(pack16(r)) is r & 0x07E0F81F.
         const vec32 m = set1_32(0x07E0F81F);
         const vec32 top = and32(blend_spread_lanes16(spread_lanes16(a), spread_lanes16(b), sx), m);
         const vec32 bottom = and32(blend_spread_lanes16(spread_lanes16(c), spread_lanes16(d), sx), m);
         store_narrow16(out + i, pack_lanes16(blend_spread_lanes16(top, bottom, sy)));
      } else {
         const vec32 c0 = sll32<2>(x0), c1 = sll32<2>(next_lanes(x0, w));
         const vec32 a = gather32(base, add32(top_row, c0)), b = gather32(base, add32(top_row, c1));
         const vec32 c = gather32(base, add32(bottom_row, c0)), d = gather32(base, add32(bottom_row, c1));
         store32(out + i, blend_lanes32(blend_lanes32(a, b, sx), blend_lanes32(c, d, sx), sy));
      }
   }
   return i;
}

#ifndef SIMD_NO_SPLATS

// ---- splats16/32: one block per step ---------------------------------------------
// The four pixels of a block in lanes 0-3, top-left, top-right, bottom-left,
// bottom-right, each moved toward the colour by its weight exactly as
// splat16 / splat32 move it (splat.h).  The four pixels of one block are
// distinct where its two rows lie two pixels apart or more, so the order in
// which splat16 rewrites them does not matter; where a row table puts them
// closer, the rows share pixels, and the block goes row by row, top then
// bottom, as splat16 reaches each shared pixel (top-left, top-right, then
// bottom-right, bottom-left).  Blocks are done one after another, so a splat
// sees what the splats before it wrote.

// Whether the spans of two pixels at a and b share a byte: |a - b| below
// two pixels, in bytes.
template <class T>
inline bool spans_meet(const T *a, const T *b)
{
   return reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b) + (2 * sizeof(T) - 1) <
          4 * sizeof(T) - 1;
}

// The block at rows t and u blended toward c (mixed form) by the weights of
// s's lanes 0-3.
template <class T>
inline void blend_block_lanes(T *t, T *u, vec32 c, vec32 s)
{
   constexpr bool wide = sizeof(T) == 4;
   const auto blend = [c](T *a, T *b, vec32 w) {
      if constexpr (wide)
         store_block32(a, b, blend_lanes32(load_block32(a, b), c, w));
      else
         store_block16(a, b, pack_lanes16(blend_spread_lanes16(spread_lanes16(load_block16(a, b)), c, w)));
   };
   if (!spans_meet(u, t)) {
      blend(t, u, s);
      return;
   }
   // Each row as a block of that row twice, lanes 2-3 the same pixels with
   // the same weights as lanes 0-1.
   uint32_t w[lanes32];
   store32(w, s);
   blend(t, t, set4_32(w[0], w[1], w[0], w[1]));
   blend(u, u, set4_32(w[2], w[3], w[2], w[3]));
}

template <class T>
void splat_kernel(const splat_block *blocks, int n, uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   constexpr uint32_t top = wide ? 256 : 32;   // M + 1, M the largest fraction
   constexpr int shift = wide ? 8 : 5;
   // The weights ((M - fx) or fx) * ((M - fy) or fy) >> shift in the lanes'
   // order, M - f being (~f) + top; they never exceed 254 (30), where
   // scale8 (scale5) leaves a weight as it is.
   const vec32 flip_x = set4_32(~0u, 0, ~0u, 0), top_x = set4_32(top, 0, top, 0);
   const vec32 flip_y = set4_32(~0u, ~0u, 0, 0), top_y = set4_32(top, top, 0, 0);
   const vec32 c = wide ? set1_32(colour) : spread_lanes16(set1_32(colour & 0xFFFF));
   for (int i = 0; i < n; i++) {
      const splat_block &b = blocks[i];
      const vec32 ax = add32(xor32(set1_32(b.fx), flip_x), top_x);
      const vec32 ay = add32(xor32(set1_32(b.fy), flip_y), top_y);
      // Both factors lie below 256 in the low half of their lane, 0 above,
      // so the 16-bit products are the lanes' products.
      const vec32 s = srl32<shift>(as32(mullo16(as16(ax), as16(ay))));
      blend_block_lanes(reinterpret_cast<T *>(b.top), reinterpret_cast<T *>(b.bottom), c, s);
   }
}

// ---- line_splats16/32: lanes32 splats of a line per step ------------------
// The positions come from the line's serial sums (core/line.cpp); what
// follows from each position alone runs in lanes, one splat per lane: the clip
// test, the fractions, the four weights, and the blocks' rows.  The blocks
// are then blended one after another, as splat_kernel blends them: the
// splats of a line overlap, and each must see what the ones before it wrote.
//
// Where a block shares pixels with the block before it, it takes them from
// that block's result, still in a register, not from memory: so its load can
// be made before the block before it is stored, and need not wait for that
// store (a load that overlaps a store in part waits until the store reaches
// the cache).  The pixels it blends are the same either way.  Block j's
// pixels lie at t, t + s, u and u + s (lanes 0-3; s the pixel size, P = u - t
// the rows' distance).  Where both blocks have the same P, a multiple of s
// with |P| >= 3s, and t' - t is a multiple of s too, the two blocks' pixel
// addresses share nothing unless t' - t = dx * s + dy * P with dx and dy
// within -1..1; then lane a + 2b of the next block (column a, row b) is lane
// (a + dx) + 2 (b + dy) of the one before, where both lie within 0..1.  Any
// other pair of blocks that shares bytes loads the next block again, after
// the store.

// The lanes of the block before for each (dx, dy), case (dy + 1) * 3 + dx +
// 1, and the lanes taken from it (all ones); case 9 takes none.  Sixteen
// lanes, the widest vector's, of which the kernels read lanes32.
struct carry_lanes {
   uint32_t from[10][16], taken[10][16];
};

constexpr carry_lanes carry_table()
{
   carry_lanes t{};
   for (int c = 0; c < 9; c++)
      for (int i = 0; i < 4; i++) {
         const int a = i % 2 + c % 3 - 1, b = i / 2 + c / 3 - 1;
         if (a >= 0 && a <= 1 && b >= 0 && b <= 1) {
            t.from[c][i] = static_cast<uint32_t>(a + 2 * b);
            t.taken[c][i] = ~0u;
         }
      }
   return t;
}

alignas(64) constexpr carry_lanes carry = carry_table();

// The splats of a batch: at most line_batch positions are tested and made
// ready at a time.
constexpr int line_batch = 64;

template <class T>
int line_kernel(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                uint32_t colour)
{
   constexpr bool wide = sizeof(T) == 4;
   constexpr uint32_t m = wide ? 255 : 31;   // the largest fraction
   constexpr int shift = wide ? 8 : 5;
   constexpr intptr_t px = sizeof(T);
   // Inside where cl <= ix < cr - 1 and ct <= iy < cb - 1, ix and iy the
   // truncated positions: cvttf gives 0x80000000 for NaN and for positions
   // beyond the int range, which lies left of (above) every clip rectangle,
   // as trunc_clip's INT_MIN and INT_MAX do.
   const vec32 cl = set1_32(static_cast<uint32_t>(c.cl)), ct = set1_32(static_cast<uint32_t>(c.ct));
   const vec32 cr = set1_32(static_cast<uint32_t>(c.cr - 1)), cb = set1_32(static_cast<uint32_t>(c.cb - 1));
   const vecf scale = set1f(m + 1.0f);
   const vec32 vm = set1_32(m);
   const vec32 col = wide ? set1_32(colour) : spread_lanes16(set1_32(colour & 0xFFFF));
   const vec32 spread_mask = set1_32(0x07E0F81F);
   // A block's pixels in lanes 0-3 as the blend takes them, its result
   // stored, and its result as the next block takes it.
   const auto load_form = [](const T *t, const T *u) {
      if constexpr (wide)
         return load_block32(t, u);
      else
         return spread_lanes16(load_block16(t, u));
   };
   const auto blend_form = [col](vec32 a, vec32 w) {
      if constexpr (wide)
         return blend_lanes32(a, col, w);
      else
         return blend_spread_lanes16(a, col, w);
   };
   const auto store_form = [](T *t, T *u, vec32 r) {
      if constexpr (wide)
         store_block32(t, u, r);
      else
         store_block16(t, u, pack_lanes16(r));
   };
   const auto carry_form = [=](vec32 r) {
      if constexpr (wide)
         return r;
      else
         return and32(r, spread_mask);   // spread16(pack16(r))
   };

   uint32_t ix[lanes32], iy[lanes32], inside[lanes32];
   float tail_x[lanes32] = {}, tail_y[lanes32] = {};
   // w[0..3] the weights, one splat per lane; the vectors above them hold
   // whatever the last transpose left, which reaches only lanes above 3.
   vec32 w[lanes32];
   for (int i = 0; i < lanes32; i++)
      w[i] = set1_32(0);
   T *tops[line_batch], *bottoms[line_batch];
   vec32 weights[line_batch];

   for (int from = 0; from < n; from += line_batch) {
      // ---- the batch's splats in lanes, up to the first refused
      const int to = n - from < line_batch ? n : from + line_batch;
      int count = to - from;
      for (int i = 0; i < count; i += lanes32) {
         int k = count - i < lanes32 ? count - i : lanes32;
         const float *gx = xs + from + i, *gy = ys + from + i;
         if (k < lanes32) {   // the last positions, short of a vector
            for (int j = 0; j < k; j++) {
               tail_x[j] = gx[j];
               tail_y[j] = gy[j];
            }
            gx = tail_x;
            gy = tail_y;
         }
         const vecf x = loadf(gx), y = loadf(gy);
         const vec32 jx = cvttf(x), jy = cvttf(y);
         const vec32 in =
            clear32(and32(cmpgt32(cr, jx), cmpgt32(cb, jy)), or32(cmpgt32(cl, jx), cmpgt32(ct, jy)));
         if (k < lanes32 || any32(xor32(in, set1_32(~0u)))) {
            store32(inside, in);
            for (int j = 0; j < k; j++)
               if (inside[j] == 0) {
                  k = j;
                  count = i + j;
                  break;
               }
         }
         // The fractions (where the test passes |x| < 2^31, and a product
         // x * 256 beyond the int range is a multiple of 256, whose low bits
         // cvttf's 0x80000000 shares) and the weights ((m - fx) or fx) * ((m
         // - fy) or fy) >> shift, m - f being f ^ m; both factors lie below
         // 256 in the low half of their lane, so the 16-bit products are the
         // lanes'.  They never exceed 254 (30), where scale8 (scale5) leaves
         // a weight as it is.
         const vec32 fx = and32(cvttf(mulf(x, scale)), vm), fy = and32(cvttf(mulf(y, scale)), vm);
         const vec32 rx = xor32(fx, vm), ry = xor32(fy, vm);
         const auto weight = [](vec32 a, vec32 b) { return srl32<shift>(as32(mullo16(as16(a), as16(b)))); };
         // Lanes 0-3 of splat j's vector, after the transpose: top-left,
         // top-right, bottom-left, bottom-right.
         w[0] = weight(rx, ry);
         w[1] = weight(fx, ry);
         w[2] = weight(rx, fy);
         w[3] = weight(fx, fy);
         transpose32(w);
         store32(ix, jx);
         store32(iy, jy);
         for (int j = 0; j < k; j++) {
            const int bx = static_cast<int32_t>(ix[j]), by = static_cast<int32_t>(iy[j]);
            tops[i + j] = row_of<T>(p, by) + bx;
            bottoms[i + j] = row_of<T>(p, by + 1) + bx;
            weights[i + j] = w[j];
            // The batch's rows are fetched while the blocks before them
            // are blended.
            __builtin_prefetch(tops[i + j], 1);
            __builtin_prefetch(bottoms[i + j], 1);
         }
         if (k < lanes32)
            break;
      }

      // ---- the blocks, in order
      vec32 before = set1_32(0), next = set1_32(0);
      const T *bt = nullptr, *bu = nullptr;   // the block before's rows, when it is carried
      if (count > 0)
         next = load_form(tops[0], bottoms[0]);
      for (int j = 0; j < count; j++) {
         T *const t = tops[j], *const u = bottoms[j];
         const intptr_t rows =
            static_cast<intptr_t>(reinterpret_cast<uintptr_t>(u) - reinterpret_cast<uintptr_t>(t));
         const bool plain = (rows % px) == 0 && (rows >= 3 * px || rows <= -3 * px);
         vec32 a = next;   // loaded before the block before was stored
         if (bt) {
            const intptr_t d =
               static_cast<intptr_t>(reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(bt));
            const intptr_t rows_before =
               static_cast<intptr_t>(reinterpret_cast<uintptr_t>(bu) - reinterpret_cast<uintptr_t>(bt));
            if (plain && rows == rows_before && d % px == 0) {
               // dy = 0 where |d| <= s, 1 where |d - P| <= s, -1 where
               // |d + P| <= s (at most one, |P| being 3s or more).
               const uintptr_t q0 = static_cast<uintptr_t>(d + px),
                               q1 = static_cast<uintptr_t>(d - rows + px),
                               q2 = static_cast<uintptr_t>(d + rows + px);
               const int k = q0 <= 2 * px   ? 3 + static_cast<int>(q0 / px)
                             : q1 <= 2 * px ? 6 + static_cast<int>(q1 / px)
                             : q2 <= 2 * px ? static_cast<int>(q2 / px)
                                            : 9;
               a = select32(load32(carry.taken[k]), permute4_32(before, load32(carry.from[k])), a);
            } else if (spans_meet<T>(t, bt) || spans_meet<T>(t, bu) || spans_meet<T>(u, bt) ||
                       spans_meet<T>(u, bu)) {
               a = load_form(t, u);
            }
         }
         if (!plain) {
            // Rows closer than three pixels, or odd: the block as splat_kernel
            // blends it, and the next one loaded after it.
            blend_block_lanes(t, u, col, weights[j]);
            bt = nullptr;
            if (j + 1 < count)
               next = load_form(tops[j + 1], bottoms[j + 1]);
            continue;
         }
         const vec32 r = blend_form(a, weights[j]);
         if (j + 1 < count)
            next = load_form(tops[j + 1], bottoms[j + 1]);
         store_form(t, u, r);
         before = carry_form(r);
         bt = t;
         bu = u;
      }
      if (count < to - from)
         return from + count;
   }
   return n;
}

#endif

}   // namespace

int sample_row16(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h,
                 const float *xs, const float *ys, int n, uint16_t *out)
{
   return sample_kernel(base, pitch, w, h, xs, ys, n, out);
}

int sample_row32(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h,
                 const float *xs, const float *ys, int n, uint32_t *out)
{
   return sample_kernel(base, pitch, w, h, xs, ys, n, out);
}

#ifndef SIMD_NO_SPLATS
void splat_blocks16(const splat_block *blocks, int n, uint32_t colour)
{
   splat_kernel<uint16_t>(blocks, n, colour);
}

void splat_blocks32(const splat_block *blocks, int n, uint32_t colour)
{
   splat_kernel<uint32_t>(blocks, n, colour);
}

int line_splats16(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                  uint32_t colour)
{
   return line_kernel<uint16_t>(p, c, xs, ys, n, colour);
}

int line_splats32(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                  uint32_t colour)
{
   return line_kernel<uint32_t>(p, c, xs, ys, n, colour);
}
#endif

}   // namespace tubefx::SIMD_ISA
