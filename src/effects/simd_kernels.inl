// The vector kernels, written once for any vector width.  Each instruction-set
// file (simd_sse2.cpp, simd_avx2.cpp, ...) defines the operations below,
// includes this file inside its anonymous namespace, and then expands
// SIMD_ENTRY_POINTS(isa) once, after that namespace, for the exported
// kernels name_isa of simd.h.  The file uses the operations alone, so that
// nothing compiled for a wider instruction set than the baseline can leak
// into the baseline code.
//
// ---- the operations an instruction-set file provides (all inline) -----------
// Types and sizes:
//   vec16, vec32          a vector of lanes16 16-bit lanes, of lanes32 32-bit
//                         lanes (the same register type may serve both)
//   lanes16, lanes32      constexpr int: the lane counts, lanes16 = 2 * lanes32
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
//   cmpeq16(a, b)         0xFFFF where a == b, else 0
//   sll16<k>(a), srl16<k>(a), sra16<k>(a)
//                         shift by the constant k (1..15): left, logical
//                         right, arithmetic right
// On 32-bit lanes, wrapping modulo 2^32; "signed" reads a lane as int32_t:
//   set1_32(uint32_t x)   every lane x
//   add32(a, b), sub32(a, b), and32(a, b), or32(a, b)
//   mullo32(a, b)         the low 32 bits of a * b; every b passed here is
//                         within 0..256
//   cmpeq32(a, b)         0xFFFFFFFF where a == b, else 0
//   srl32<k>(a), sra32<k>(a)
//                         logical, arithmetic right shift by the constant k
//                         (1..31)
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
// 32-bit kernels follow the scalar lanes exactly on 32-bit lanes: red+blue
// (& 0x00FF00FF) and green (& 0x0000FF00), p = d * s, a + trunc_shift(p, 8).

// blend16 of lanes16 pixels; s the scaled weights (0..32) per lane, s6 = s << 6.
inline vec16 blend_lanes16(vec16 a, vec16 b, vec16 s, vec16 s6)
{
   const vec16 m_red = set1_16(0xF800), m_green = set1_16(0x07E0), m_blue = set1_16(0x001F);
   // Channel differences: red and blue as plain numbers, green times 32.
   const vec16 dr = sub16(srl16<11>(b), srl16<11>(a));
   const vec16 dg32 = sub16(and16(b, m_green), and16(a, m_green));
   const vec16 db = sub16(and16(b, m_blue), and16(a, m_blue));
   // floor(dr * s / 32) << 11: bits 5-9 of dr * s moved to 11-15.
   const vec16 red = and16(mullo16(dr, s6), m_red);
   // floor(dg * s / 32) << 5: the high half of dg * 32 * s * 64.
   const vec16 green = sll16<5>(mulhi16(dg32, s6));
   // The sign of the wrapped spread product: bit 15 of
   // dg * 32 * s + dr - (db < 0).
   const vec16 low = add16(dr, sra16<15>(db));
   const vec16 sign = add16(mullo16(dg32, s), low);
   const vec16 up = and16(sra16<15>(sign), m_blue);
   const vec16 blue = sra16<5>(add16(mullo16(db, s), up));
   return add16(add16(a, red), add16(green, blue));
}

// blend32 of lanes32 pixels; s the scaled weights (0..256) per lane.
inline vec32 blend_lanes32(vec32 a, vec32 b, vec32 s)
{
   const vec32 m_rb = set1_32(0x00FF00FF), m_g = set1_32(0x0000FF00);
   const vec32 p1 = mullo32(sub32(and32(b, m_rb), and32(a, m_rb)), s);
   const vec32 p2 = mullo32(sub32(and32(b, m_g), and32(a, m_g)), s);
   // trunc_shift(p1, 8): 255 added where p1 is negative; p2 is a multiple of
   // 256, so its shift is exact.
   const vec32 q1 = sra32<8>(add32(p1, srl32<24>(sra32<31>(p1))));
   const vec32 q2 = sra32<8>(p2);
   return or32(and32(add32(a, q1), m_rb), and32(add32(a, q2), m_g));
}

int blend_kernel16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const vec16 vs = set1_16(s), vs6 = set1_16(s << 6);
   int x = 0;
   for (; x + lanes16 <= n; x += lanes16)
      store16(out + x, blend_lanes16(load16(a + x), load16(b + x), vs, vs6));
   return x;
}

int blend_kernel32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s)
{
   const vec32 vs = set1_32(s);
   int x = 0;
   for (; x + lanes32 <= n; x += lanes32)
      store32(out + x, blend_lanes32(load32(a + x), load32(b + x), vs));
   return x;
}

int tint_kernel32(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s)
{
   const vec32 vb = set1_32(colour), vs = set1_32(s);
   int x = 0;
   for (; x + lanes32 <= n; x += lanes32)
      store32(out + x, blend_lanes32(load32(a + x), vb, vs));
   return x;
}

int tint_kernel16(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s)
{
   const vec16 va = set1_16(colour), vs = set1_16(s), vs6 = set1_16(s << 6);
   int x = 0;
   for (; x + lanes16 <= n; x += lanes16)
      store16(out + x, blend_lanes16(va, load16(b + x), vs, vs6));
   return x;
}

int fade_kernel16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step)
{
   vec32 v_lo, v_hi;
   ramp32_pair(v, step, v_lo, v_hi);
   const vec32 inc = set1_32(uint32_t{lanes16} * step);
   const vec16 top = set1_16(31);
   int x = 0;
   for (; x + lanes16 <= n; x += lanes16) {
      // Whole weights 0..31, scaled: 31 becomes 32.
      const vec16 w = narrow_high16(v_lo, v_hi);
      const vec16 vs = sub16(w, cmpeq16(w, top));
      store16(out + x, blend_lanes16(load16(a + x), load16(b + x), vs, sll16<6>(vs)));
      v_lo = add32(v_lo, inc);
      v_hi = add32(v_hi, inc);
   }
   return x;
}

int fade_kernel32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step)
{
   vec32 vv = ramp32(v, step);
   const vec32 inc = set1_32(uint32_t{lanes32} * step);
   const vec32 top = set1_32(255);
   int x = 0;
   for (; x + lanes32 <= n; x += lanes32) {
      // Whole weights 0..255, scaled: 255 becomes 256.
      const vec32 w = sra32<16>(vv);
      const vec32 vs = sub32(w, cmpeq32(w, top));
      store32(out + x, blend_lanes32(load32(a + x), load32(b + x), vs));
      vv = add32(vv, inc);
   }
   return x;
}

// ---- the row smears: one row a lane ------------------------------------------
// Each row's smear is a chain along the row, so the lanes take rows: a block
// of lanes rows and lanes columns is loaded row by row, transposed to column
// vectors, smeared column after column (left, the column before as smeared,
// one lane a row) and transposed back.  smear_groups such blocks of
// different rows go side by side, so that their chains overlap in time.
constexpr int smear_groups = 2;

// The block at column x of each group's rows; its columns before skip are
// already smeared (loaded and stored back as they are).  first: the block at
// column 0, whose column 0 starts the chains.
template <class vec, int lanes, class Step, class T>
inline void smear_block(T *const *rows, int x, int skip, bool first, vec *left, Step step)
{
   vec c[smear_groups][lanes];
   for (int g = 0; g < smear_groups; g++) {
      for (int i = 0; i < lanes; i++) {
         if constexpr (sizeof(T) == 2)
            c[g][i] = load16(rows[g * lanes + i] + x);
         else
            c[g][i] = load32(rows[g * lanes + i] + x);
      }
      if constexpr (sizeof(T) == 2)
         transpose16(c[g]);
      else
         transpose32(c[g]);
      if (first)
         left[g] = c[g][0];
   }
   for (int j = skip; j < lanes; j++)
      for (int g = 0; g < smear_groups; g++) {
         left[g] = step(left[g], c[g][j]);
         c[g][j] = left[g];
      }
   for (int g = 0; g < smear_groups; g++) {
      if constexpr (sizeof(T) == 2) {
         transpose16(c[g]);
         for (int i = 0; i < lanes; i++)
            store16(rows[g * lanes + i] + x, c[g][i]);
      } else {
         transpose32(c[g]);
         for (int i = 0; i < lanes; i++)
            store32(rows[g * lanes + i] + x, c[g][i]);
      }
   }
}

// Every row of h rows of w pixels (w >= lanes), smeared: the blocks from
// column 0 on, and where w is not a whole number of blocks, a last block
// ending at column w - 1 that skips the columns already done.  The last
// group of rows repeats its last row where h runs out: a repeated row is
// loaded, smeared and stored alike in every lane that holds it, before the
// block's stores.
template <class vec, int lanes, class T, class Step>
int smear_kernel(const picture &p, Step step)
{
   constexpr int group = smear_groups * lanes;
   const int w = p.w, h = p.h;
   if (w < lanes)
      return 0;
   for (int y = 0; y < h; y += group) {
      T *r[group];
      for (int i = 0; i < group; i++)
         r[i] = row_of<T>(p, y + i < h ? y + i : h - 1);
      vec left[smear_groups];
      smear_block<vec, lanes>(r, 0, 1, true, left, step);
      int x = lanes;
      for (; x + lanes <= w; x += lanes)
         smear_block<vec, lanes>(r, x, 0, false, left, step);
      if (x < w)
         smear_block<vec, lanes>(r, w - lanes, lanes - (w - x), false, left, step);
   }
   return h;
}

// smear_rows16: p(x) = blend16(p(x - 1), p(x)), s the scaled weight.
int smear_kernel16(const picture &p, uint32_t s)
{
   const vec16 vs = set1_16(s), vs6 = set1_16(s << 6);
   return smear_kernel<vec16, lanes16, uint16_t>(
      p, [vs, vs6](vec16 left, vec16 p) { return blend_lanes16(left, p, vs, vs6); });
}

// smear_rows32: p(x) = blend32(p(x), p(x - 1)), s the scaled weight.
int smear_kernel32(const picture &p, uint32_t s)
{
   const vec32 vs = set1_32(s);
   return smear_kernel<vec32, lanes32, uint32_t>(
      p, [vs](vec32 left, vec32 p) { return blend_lanes32(p, left, vs); });
}

// The exported kernels name_isa of simd.h, for the including file's
// instruction set.
#define SIMD_ENTRY_POINTS(isa) \
   int blend_row16_##isa(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s) \
   { \
      return blend_kernel16(a, b, out, n, s); \
   } \
   int blend_row32_##isa(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s) \
   { \
      return blend_kernel32(a, b, out, n, s); \
   } \
   int tint_row16_##isa(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s) \
   { \
      return tint_kernel16(colour, b, out, n, s); \
   } \
   int tint_row32_##isa(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s) \
   { \
      return tint_kernel32(a, colour, out, n, s); \
   } \
   int fade_row16_##isa(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, \
                        uint32_t step) \
   { \
      return fade_kernel16(a, b, out, n, v, step); \
   } \
   int fade_row32_##isa(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, \
                        uint32_t step) \
   { \
      return fade_kernel32(a, b, out, n, v, step); \
   } \
   int smear_rows16_##isa(const picture &p, uint32_t s) \
   { \
      return smear_kernel16(p, s); \
   } \
   int smear_rows32_##isa(const picture &p, uint32_t s) \
   { \
      return smear_kernel32(p, s); \
   }
