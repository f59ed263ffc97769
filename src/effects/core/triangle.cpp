// Textured triangles and the rectangle fill: Allegro 4.4's triangle3d_f and
// rectfill on memory bitmaps, to the bit (triangle.h says how).
//
// Every float and double step is rounded where it is written, never fused
// into a multiply-add (-ffp-contract=off on the target; the pragma for the
// compilers that honour it).
#include "core/triangle.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/checked.h"
#include "core/core_private.h"
#include "simd/simd.h"

#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace tubefx {

namespace {

// ---- integers that wrap, conversions that saturate -----------------------------

inline int32_t add32(int32_t a, int32_t b)
{
   return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub32(int32_t a, int32_t b)
{
   return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t mul32(int32_t a, int32_t b)
{
   return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// A float truncated to an integer as x86's conversion does it: anything out
// of range, and NaN, gives the lowest integer (trunc64 in triangle.h is the
// double's).
inline int32_t trunc32(float f)
{
   if (f >= -2147483648.0f && f < 2147483648.0f)
      return static_cast<int32_t>(f);
   return INT32_MIN;
}

// 16.16 fixed point.  A double becomes fixed rounded half away from zero,
// saturated to +-0x7FFFFFFF beyond +-32767 (NaN: the lowest integer).
inline int32_t to_fixed(double x)
{
   if (x > 32767.0)
      return 0x7FFFFFFF;
   if (x < -32767.0)
      return -0x7FFFFFFF;
   if (x != x)
      return INT32_MIN;
   return static_cast<int32_t>(x * 65536.0 + (x < 0 ? -0.5 : 0.5));
}

inline int32_t int_to_fixed(int32_t i)
{
   return static_cast<int32_t>(static_cast<uint32_t>(i) << 16);
}

inline float fixed_to_float(int32_t f)
{
   return static_cast<float>(static_cast<double>(f) / 65536.0);
}

// The product in 64 bits, saturated where it leaves the 16.16 range.
inline int32_t fixed_mul(int32_t a, int32_t b)
{
   const int64_t p = int64_t{a} * int64_t{b};
   if (p > 0x7FFFFFFF0000LL)
      return INT32_MAX;
   if (p < -0x7FFFFFFF0000LL)
      return INT32_MIN;
   return static_cast<int32_t>(p >> 16);
}

// The quotient in double, converted back; by 0 it saturates by a's sign.
inline int32_t fixed_div(int32_t a, int32_t b)
{
   if (b == 0)
      return a < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
   return to_fixed((static_cast<double>(a) / 65536.0) / (static_cast<double>(b) / 65536.0));
}

// The least whole number >= f, at most 32767.
inline int fixed_ceil(int32_t f)
{
   if (f > 0x7FFF0000)
      return 0x7FFF;
   return (f + 0xFFFF) >> 16;
}

// The vector spans: on the AVX2 and AVX-512 paths of x86-64 builds with
// SIMD bodies.
#if defined(TUBEFX_HAVE_SIMD) && (defined(__x86_64__) || defined(_M_X64))
#define TRIANGLE_AVX2 1
inline bool vector_spans()
{
   return simd_path_of(simd_triangle) == simd_avx2;
}
#else
#define TRIANGLE_AVX2 0
inline bool vector_spans()
{
   return false;
}
#endif

// ---- the light -------------------------------------------------------------------
// A texel moved toward the light colour by the light level n (the whole part
// of the interpolated level, any int), as the library's trans blenders do it
// on 64-bit unsigned words: n is widened with its sign, and the products and
// quotients wrap modulo 2^64.

// 16-bit: the level scaled to 0..32 as (n + 1) / 8 (0 stays 0), both pixels
// spread to [..G..][R..B], light + (texel - light) * n / 32, masked, packed.
inline uint16_t lit16(uint32_t texel, uint32_t light, int32_t level)
{
   uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(level));
   if (n != 0)
      n = (n + 1) / 8;
   uint64_t x = texel, y = light;
   x = ((x & 0xFFFF) | (x << 16)) & 0x7E0F81F;
   y = ((y & 0xFFFF) | (y << 16)) & 0x7E0F81F;
   const uint64_t r = ((x - y) * n / 32 + y) & 0x7E0F81F;
   return static_cast<uint16_t>((r & 0xFFFF) | (r >> 16));
}

// 32-bit: the level scaled as n + 1 (0 stays 0), two lanes, red+blue and
// green, each light + (texel - light) * n / 256; the whole light is added to
// the red+blue lane before its mask.
inline uint32_t lit32(uint32_t texel, uint32_t light, int32_t level)
{
   uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(level));
   if (n != 0)
      n = n + 1;
   const uint64_t x = texel, y = light;
   const uint64_t rb = ((x & 0xFF00FF) - (y & 0xFF00FF)) * n / 256 + y;
   const uint64_t g = ((x & 0xFF00) - (y & 0xFF00)) * n / 256 + (y & 0xFF00);
   return static_cast<uint32_t>((rb & 0xFF00FF) | (g & 0xFF00));
}

inline uint16_t lit(uint16_t texel, uint32_t light, int32_t level)
{
   return lit16(texel, light, level);
}
inline uint32_t lit(uint32_t texel, uint32_t light, int32_t level)
{
   return lit32(texel, light, level);
}

// ---- interpolation -----------------------------------------------------------------

// What a triangle interpolates: the affine texture position and the light in
// 16.16, or, for the perspective types, 1/z and u/z, v/z (times 65536) in
// float; the values and their steps.
struct values {
   int32_t u, v, du, dv;
   int32_t c, dc;
   float z, dz;
   float fu, fv, dfu, dfv;
};

// An edge from its upper vertex: the rows top .. bottom it spans, its x and
// its step per row (16.16), and the values along it with their steps per row.
struct edge {
   int top, bottom;
   int32_t x, dx;
   values at;
};

// The texture: a power-of-two width and height, addressed by the whole parts
// of positions, wrapped.  Rows one pitch apart; where that is a row of
// texels (row_shift >= 0: the width is 2^row_shift), a texel's index is
// found in one sum, without a multiplication.
struct texels {
   const unsigned char *base;
   ptrdiff_t pitch;
   uint32_t umask, vmask;
   int row_shift;
   bool vector;   // the AVX2 affine spans may draw (packed rows, apart from the destination)
};

// The texel at the whole parts (bits 16 up) of the 16.16 positions u and v;
// only their low 32 bits count.
template <class T, bool Packed>
inline T texel_at(const texels &t, uint32_t u, uint32_t v)
{
   if constexpr (Packed) {
      const uint32_t i = ((v >> (16 - t.row_shift)) & (t.vmask << t.row_shift)) + ((u >> 16) & t.umask);
      return reinterpret_cast<const T *>(t.base)[i];
   } else {
      const unsigned char *r = t.base + static_cast<ptrdiff_t>((v >> 16) & t.vmask) * t.pitch;
      return reinterpret_cast<const T *>(r)[(u >> 16) & t.umask];
   }
}

// One pixel from its texel.
template <class T, bool Lit>
inline T shade(T texel, uint32_t light, uint32_t c)
{
   if constexpr (Lit)
      return lit(texel, light, static_cast<int32_t>(c) >> 16);
   else
      return texel;
}

// The values moved on by `gap` whole steps (a clip's skipped rows or
// columns): the integers wrap, the floats take gap as a float.
template <bool Persp, bool Lit>
inline void skip_steps(values &s, int gap)
{
   if constexpr (Lit)
      s.c = add32(s.c, mul32(s.dc, gap));
   if constexpr (Persp) {
      const float g = static_cast<float>(gap);
      s.z = s.z + s.dz * g;
      s.fu = s.fu + s.dfu * g;
      s.fv = s.fv + s.dfv * g;
   } else {
      s.u = add32(s.u, mul32(s.du, gap));
      s.v = add32(s.v, mul32(s.dv, gap));
   }
}

// The values moved on by a 16.16 number of steps.
template <bool Persp, bool Lit>
inline void skip_fixed(values &s, int32_t gap)
{
   if constexpr (Lit)
      s.c = add32(s.c, fixed_mul(s.dc, gap));
   if constexpr (Persp) {
      const float g = fixed_to_float(gap);
      s.z = s.z + s.dz * g;
      s.fu = s.fu + s.dfu * g;
      s.fv = s.fv + s.dfv * g;
   } else {
      s.u = add32(s.u, fixed_mul(s.du, gap));
      s.v = add32(s.v, fixed_mul(s.dv, gap));
   }
}

// The edge from a to b (either way up), its values at the first row whose
// centre line it crosses, then cut to the clip's rows (the values moved on
// by the rows cut).  False when it spans no row.
template <bool Persp, bool Lit>
bool set_edge(edge &e, const tubefx_vertex *a, const tubefx_vertex *b, const clip_rect &c)
{
   if (b->y < a->y)
      std::swap(a, b);
   e.top = fixed_ceil(to_fixed(a->y));
   e.bottom = fixed_ceil(to_fixed(b->y)) - 1;
   if (e.bottom < e.top)
      return false;

   const float height = b->y - a->y;
   const float per_row = static_cast<float>(1.0 / static_cast<double>(height));
   const int32_t h = to_fixed(height);
   // From the upper vertex down to the first row, in 16.16.
   const int32_t step = sub32(mul32(e.top, 65536), to_fixed(a->y));

   e.dx = to_fixed((b->x - a->x) * per_row);
   e.x = add32(to_fixed(a->x), fixed_mul(step, e.dx));
   e.at = values{};

   if constexpr (Persp) {
      const float step_f = fixed_to_float(step);
      const float z1 = static_cast<float>(1.0 / static_cast<double>(a->z));
      const float z2 = static_cast<float>(1.0 / static_cast<double>(b->z));
      e.at.dz = (z2 - z1) * per_row;
      e.at.z = z1 + e.at.dz * step_f;
      const float fu1 = static_cast<float>(static_cast<double>(a->u * z1) * 65536.0);
      const float fv1 = static_cast<float>(static_cast<double>(a->v * z1) * 65536.0);
      const float fu2 = static_cast<float>(static_cast<double>(b->u * z2) * 65536.0);
      const float fv2 = static_cast<float>(static_cast<double>(b->v * z2) * 65536.0);
      e.at.dfu = (fu2 - fu1) * per_row;
      e.at.dfv = (fv2 - fv1) * per_row;
      e.at.fu = fu1 + e.at.dfu * step_f;
      e.at.fv = fv1 + e.at.dfv * step_f;
   }
   if constexpr (Lit) {
      e.at.dc = fixed_div(int_to_fixed(sub32(b->c, a->c)), h);
      e.at.c = add32(int_to_fixed(a->c), fixed_mul(step, e.at.dc));
   }
   if constexpr (!Persp) {
      e.at.du = to_fixed((b->u - a->u) * per_row);
      e.at.dv = to_fixed((b->v - a->v) * per_row);
      e.at.u = add32(to_fixed(a->u), fixed_mul(step, e.at.du));
      e.at.v = add32(to_fixed(a->v), fixed_mul(step, e.at.dv));
   }

   if (e.top < c.ct) {
      const int gap = c.ct - e.top;
      e.top = c.ct;
      e.x = add32(e.x, mul32(gap, e.dx));
      skip_steps<Persp, Lit>(e.at, gap);
   }
   if (e.bottom >= c.cb)
      e.bottom = c.cb - 1;
   return e.bottom >= e.top;
}

// The steps along a row, constant over the triangle: from the long edge's
// values at the middle vertex's height to the middle vertex, over the width
// between them (w, 16.16, not 0).
template <bool Persp, bool Lit>
void set_row_steps(values &row, const values &at, const tubefx_vertex &m, int32_t w)
{
   if constexpr (Lit)
      row.dc = fixed_div(sub32(at.c, int_to_fixed(m.c)), w);
   if constexpr (Persp) {
      const float per_pixel = static_cast<float>(65536.0 / static_cast<double>(w));
      const float z1 = static_cast<float>(1.0 / static_cast<double>(m.z));
      row.dz = (at.z - z1) * per_pixel;
      const float fu1 = static_cast<float>(static_cast<double>(m.u * z1) * 65536.0);
      const float fv1 = static_cast<float>(static_cast<double>(m.v * z1) * 65536.0);
      row.dfu = (at.fu - fu1) * per_pixel;
      row.dfv = (at.fv - fv1) * per_pixel;
   } else {
      row.du = fixed_div(sub32(at.u, to_fixed(m.u)), w);
      row.dv = fixed_div(sub32(at.v, to_fixed(m.v)), w);
   }
}

// ---- spans ---------------------------------------------------------------------------

// n > 0 pixels from d, the texture position (and light) stepped per pixel in
// 16.16, wrapping.
template <class T, bool Lit, bool Packed>
void affine_run(T *d, int n, const values &s, const texels &t, uint32_t light)
{
   uint32_t u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v);
   const uint32_t du = static_cast<uint32_t>(s.du), dv = static_cast<uint32_t>(s.dv);
   uint32_t c = static_cast<uint32_t>(s.c);
   const uint32_t dc = static_cast<uint32_t>(s.dc);
   for (; n > 0; n--, d++) {
      *d = shade<T, Lit>(texel_at<T, Packed>(t, u, v), light, c);
      u += du;
      v += dv;
      c += dc;
   }
}

template <class T, bool Lit>
void affine_span(T *d, int n, const values &s, const texels &texture, uint32_t light)
{
   const texels t = texture;
#if TRIANGLE_AVX2
   // Eight pixels a vector on lit spans of 16 pixels or more and unlit ones
   // of 48 or more: on shorter ones the vectors' set-up and the texels'
   // loads into lanes cost more than the scalar loop (measured on Zen 3).
   if (t.vector && n >= (Lit ? 16 : 48)) {
      const affine_start a{static_cast<uint32_t>(s.u),  static_cast<uint32_t>(s.v),
                           static_cast<uint32_t>(s.du), static_cast<uint32_t>(s.dv),
                           static_cast<uint32_t>(s.c),  static_cast<uint32_t>(s.dc)};
      const packed_texture p{t.base, t.umask, t.vmask, t.row_shift};
      int done;
      if constexpr (sizeof(T) == 2)
         done = affine_span16_avx2(d, n, a, p, Lit, light);
      else
         done = affine_span32_avx2(d, n, a, p, Lit, light);
      if (done == n)
         return;
      if (done > 0) {
         const uint32_t k = static_cast<uint32_t>(done);
         values rest = s;
         rest.u = static_cast<int32_t>(a.u + k * a.du);
         rest.v = static_cast<int32_t>(a.v + k * a.dv);
         rest.c = static_cast<int32_t>(a.c + k * a.dc);
         if (t.row_shift >= 0)
            affine_run<T, Lit, true>(d + done, n - done, rest, t, light);
         else
            affine_run<T, Lit, false>(d + done, n - done, rest, t, light);
         return;
      }
   }
#endif
   if (t.row_shift >= 0)
      affine_run<T, Lit, true>(d, n, s, t, light);
   else
      affine_run<T, Lit, false>(d, n, s, t, light);
}

// n > 0 pixels from d, perspective-correct: u/z, v/z and 1/z stepped four
// pixels at a time in double, the true u and v (16.16, in 64 bits) found at
// every fourth pixel and stepped linearly between by a quarter of the
// difference, rounded down; the position runs on from its own sum, not from
// the next true value.  The light is stepped per pixel.
template <class T, bool Lit, bool Packed>
void perspective_run(T *d, int n, perspective_state &p, uint32_t c, uint32_t dc, const texels &t,
                     uint32_t light)
{
   for (int left = n - 1; left >= 0; left -= 4) {
      int64_t du, dv;
      perspective_chunk(p, du, dv);
      // The four positions of the chunk, from the low 32 bits of the sums.
      const uint32_t u0 = static_cast<uint32_t>(p.u), v0 = static_cast<uint32_t>(p.v);
      const uint32_t du32 = static_cast<uint32_t>(du), dv32 = static_cast<uint32_t>(dv);
      if (left >= 3) {
         d[0] = shade<T, Lit>(texel_at<T, Packed>(t, u0, v0), light, c);
         d[1] = shade<T, Lit>(texel_at<T, Packed>(t, u0 + du32, v0 + dv32), light, c + dc);
         d[2] = shade<T, Lit>(texel_at<T, Packed>(t, u0 + 2 * du32, v0 + 2 * dv32), light, c + 2 * dc);
         d[3] = shade<T, Lit>(texel_at<T, Packed>(t, u0 + 3 * du32, v0 + 3 * dv32), light, c + 3 * dc);
         d += 4;
         c += 4 * dc;
         p.u = four_steps(p.u, du);
         p.v = four_steps(p.v, dv);
      } else {
         for (int i = 0; i <= left; i++, d++) {
            *d = shade<T, Lit>(texel_at<T, Packed>(t, u0 + uint32_t(i) * du32, v0 + uint32_t(i) * dv32),
                               light, c + uint32_t(i) * dc);
         }
      }
   }
}

template <class T, bool Lit>
void perspective_span(T *d, int n, const values &s, const texels &texture, uint32_t light)
{
   const texels t = texture;
   perspective_state p = perspective_begin(s.fu, s.fv, s.z, s.dfu, s.dfv, s.dz);
   uint32_t c = static_cast<uint32_t>(s.c);
   const uint32_t dc = static_cast<uint32_t>(s.dc);
#if TRIANGLE_AVX2
   // Lit spans only: on unlit ones the scalar loop is faster.
   if (Lit && t.vector && n >= 8) {
      const packed_texture vt{t.base, t.umask, t.vmask, t.row_shift};
      // A copy goes to the vector span, so that p itself stays in registers.
      perspective_state q = p;
      int done;
      if constexpr (sizeof(T) == 2)
         done = perspective_span16_avx2(d, n, q, c, dc, vt, Lit, light);
      else
         done = perspective_span32_avx2(d, n, q, c, dc, vt, Lit, light);
      p = q;
      d += done;
      n -= done;
      c += static_cast<uint32_t>(done) * dc;
   }
#endif
   if (t.row_shift >= 0)
      perspective_run<T, Lit, true>(d, n, p, c, dc, t, light);
   else
      perspective_run<T, Lit, false>(d, n, p, c, dc, t, light);
}

// ---- the triangle ------------------------------------------------------------------------

// Rows top .. bottom between two edges, the left one's values stepped with
// it; row holds the steps along a row and takes each row's start values.
template <class T, bool Persp, bool Lit>
void draw_rows(const picture &dst, const texels &t, const clip_rect &c, int top, int bottom, edge *l, edge *r,
               values &row, uint32_t light)
{
   if (r->x < l->x || (l->x == r->x && r->dx < l->dx))
      std::swap(l, r);
   values &s = l->at;
   // With 1/z constant along the rows the spans are affine, from u and v
   // found at each row's first pixel.
   const bool affine_rows = Persp && row.dz == 0.0f;
   for (int y = top; y <= bottom; y++) {
      int x = fixed_ceil(l->x);
      int w = fixed_ceil(r->x) - x;
      const int32_t step = sub32(mul32(x, 65536), l->x);
      if constexpr (Lit) {
         row.c = add32(s.c, fixed_mul(step, row.dc));
         s.c = add32(s.c, s.dc);
      }
      if constexpr (Persp) {
         const float step_f = fixed_to_float(step);
         row.z = s.z + row.dz * step_f;
         s.z = s.z + s.dz;
         row.fu = s.fu + row.dfu * step_f;
         row.fv = s.fv + row.dfv * step_f;
         s.fu = s.fu + s.dfu;
         s.fv = s.fv + s.dfv;
      } else {
         row.u = add32(s.u, fixed_mul(step, row.du));
         row.v = add32(s.v, fixed_mul(step, row.dv));
         s.u = add32(s.u, s.du);
         s.v = add32(s.v, s.dv);
      }
      if (x < c.cl) {
         const int gap = c.cl - x;
         x = c.cl;
         w -= gap;
         skip_steps<Persp, Lit>(row, gap);
      }
      if (x + w > c.cr)
         w = c.cr - x;
      if (w > 0) {
         T *d = row_of<T>(dst, y) + x;
         if constexpr (Persp) {
            if (affine_rows) {
               const float z1 = static_cast<float>(1.0 / static_cast<double>(row.z));
               row.u = trunc32(row.fu * z1);
               row.v = trunc32(row.fv * z1);
               row.du = trunc32(row.dfu * z1);
               row.dv = trunc32(row.dfv * z1);
               affine_span<T, Lit>(d, w, row, t, light);
            } else {
               perspective_span<T, Lit>(d, w, row, t, light);
            }
         } else {
            affine_span<T, Lit>(d, w, row, t, light);
         }
      }
      l->x = add32(l->x, l->dx);
      r->x = add32(r->x, r->dx);
   }
}

template <class T, bool Persp, bool Lit>
void draw_triangle(const picture &dst, const texels &t, const clip_rect &c, const tubefx_vertex &v1,
                   const tubefx_vertex &v2, const tubefx_vertex &v3, uint32_t light)
{
   // Top to bottom: a->y <= b->y <= m->y, as three compares leave them (NaN
   // compares false).
   const tubefx_vertex *a, *m, *b;
   if (v1.y > v2.y)
      a = &v2, m = &v1;
   else
      a = &v1, m = &v2;
   if (a->y > v3.y)
      b = a, a = &v3;
   else
      b = &v3;
   if (m->y > b->y)
      std::swap(m, b);

   edge long_edge, short_edge;
   if (!set_edge<Persp, Lit>(long_edge, a, b, c))
      return;

   // The steps along a row, from the long edge at the middle vertex's height.
   // Where the middle vertex lies on the long edge (w = 0) they stay 0: the
   // library leaves them unset there.
   values row{};
   const int32_t h = sub32(to_fixed(m->y), mul32(long_edge.top, 65536));
   values at = long_edge.at;
   skip_fixed<Persp, Lit>(at, h);
   const int32_t w = sub32(add32(long_edge.x, fixed_mul(h, long_edge.dx)), to_fixed(m->x));
   if (w != 0)
      set_row_steps<Persp, Lit>(row, at, *m, w);

   if (set_edge<Persp, Lit>(short_edge, a, m, c))
      draw_rows<T, Persp, Lit>(dst, t, c, short_edge.top, short_edge.bottom, &long_edge, &short_edge, row,
                               light);
   if (set_edge<Persp, Lit>(short_edge, m, b, c))
      draw_rows<T, Persp, Lit>(dst, t, c, short_edge.top, short_edge.bottom, &long_edge, &short_edge, row,
                               light);
}

// The bytes of a picture's w x h pixels (rows one pitch apart), as an
// interval of addresses.
struct byte_span {
   uintptr_t lo, hi;
};
inline byte_span bytes_of(const picture &p, size_t pixel)
{
   const uintptr_t first = reinterpret_cast<uintptr_t>(p.base);
   const ptrdiff_t last_row = p.h > 0 ? static_cast<ptrdiff_t>(p.h - 1) * p.pitch : 0;
   const uintptr_t lo = last_row < 0 ? first - static_cast<uintptr_t>(-last_row) : first;
   const uintptr_t hi =
      (last_row < 0 ? first : first + static_cast<uintptr_t>(last_row)) + static_cast<uintptr_t>(p.w) * pixel;
   return {lo, hi};
}

// Whether the texture's pixels lie apart from the destination's: a vector
// span reads eight texels before it writes, where the pixel-by-pixel order
// would see its own pixels when the two overlap.
inline bool apart(const picture &dst, const picture &texture, size_t pixel)
{
   if (dst.line)
      return false;
   // A view without pixels overlaps nothing, whatever its pitch (which
   // may then be anything, so that (h - 1) * pitch may not be an address).
   if (dst.w <= 0 || dst.h <= 0)
      return true;
   const byte_span a = bytes_of(dst, pixel), b = bytes_of(texture, pixel);
   return a.hi <= b.lo || b.hi <= a.lo;
}

template <class T>
void triangle(const picture &dst, const picture &texture, const clip_rect &c, int type,
              const tubefx_vertex &v1, const tubefx_vertex &v2, const tubefx_vertex &v3, uint32_t light)
{
   int shift = 0;
   while ((1 << shift) < texture.w)
      shift++;
   const bool packed = texture.pitch == static_cast<ptrdiff_t>(texture.w) * static_cast<ptrdiff_t>(sizeof(T));
   const texels t{texture.base,
                  texture.pitch,
                  static_cast<uint32_t>(texture.w) - 1,
                  static_cast<uint32_t>(texture.h) - 1,
                  packed ? shift : -1,
                  packed && vector_spans() && apart(dst, texture, sizeof(T))};
   switch (type) {
   case TUBEFX_PTEX: draw_triangle<T, true, false>(dst, t, c, v1, v2, v3, light); break;
   case TUBEFX_ATEX: draw_triangle<T, false, false>(dst, t, c, v1, v2, v3, light); break;
   case TUBEFX_PTEX_LIT: draw_triangle<T, true, true>(dst, t, c, v1, v2, v3, light); break;
   case TUBEFX_ATEX_LIT: draw_triangle<T, false, true>(dst, t, c, v1, v2, v3, light); break;
   default: break;
   }
}

template <class T>
void rectfill(const picture &dst, const clip_rect &c, int x1, int y1, int x2, int y2, T colour)
{
   if (y1 > y2)
      std::swap(y1, y2);
   if (x1 > x2)
      std::swap(x1, x2);
   if (x1 < c.cl)
      x1 = c.cl;
   if (x2 > c.cr - 1)
      x2 = c.cr - 1;
   if (y1 < c.ct)
      y1 = c.ct;
   if (y2 > c.cb - 1)
      y2 = c.cb - 1;
   if (x2 < x1 || y2 < y1)
      return;
   for (int y = y1; y <= y2; y++) {
      T *d = row_of<T>(dst, y);
      for (int x = x1; x <= x2; x++)
         d[x] = colour;
   }
}

}   // namespace

void triangle16(const picture &dst, const picture &texture, const clip_rect &c, int type,
                const tubefx_vertex &v1, const tubefx_vertex &v2, const tubefx_vertex &v3,
                uint32_t light_colour)
{
   triangle<uint16_t>(dst, texture, c, type, v1, v2, v3, light_colour);
}

void triangle32(const picture &dst, const picture &texture, const clip_rect &c, int type,
                const tubefx_vertex &v1, const tubefx_vertex &v2, const tubefx_vertex &v3,
                uint32_t light_colour)
{
   triangle<uint32_t>(dst, texture, c, type, v1, v2, v3, light_colour);
}

void rectfill16(const picture &dst, const clip_rect &c, int x1, int y1, int x2, int y2, uint32_t colour)
{
   rectfill<uint16_t>(dst, c, x1, y1, x2, y2, static_cast<uint16_t>(colour));
}

void rectfill32(const picture &dst, const clip_rect &c, int x1, int y1, int x2, int y2, uint32_t colour)
{
   rectfill<uint32_t>(dst, c, x1, y1, x2, y2, colour);
}

}   // namespace tubefx

using namespace tubefx;

namespace {

#ifdef TUBEFX_CHECKED

const char *type_name(int type)
{
   switch (type) {
   case TUBEFX_PTEX: return "TUBEFX_PTEX";
   case TUBEFX_ATEX: return "TUBEFX_ATEX";
   case TUBEFX_PTEX_LIT: return "TUBEFX_PTEX_LIT";
   case TUBEFX_ATEX_LIT: return "TUBEFX_ATEX_LIT";
   default: return nullptr;
   }
}

bool power_of_two(int n)
{
   return n > 0 && n <= 32768 && (n & (n - 1)) == 0;
}

// The texture, the type and the vertices as a triangle needs them.
void check_triangle(const char *routine, const tubefx_view *texture, int type, const tubefx_vertex *const *vs)
{
   if (!power_of_two(texture->w) || !power_of_two(texture->h))
      check_failed(routine,
                   "texture is %dx%d; %s needs a width and height that are powers of two from 1 to 32768",
                   texture->w, texture->h, routine);
   const char *name = type_name(type);
   if (!name)
      check_failed(routine,
                   "type is %d; %s needs TUBEFX_PTEX, TUBEFX_ATEX, TUBEFX_PTEX_LIT or TUBEFX_ATEX_LIT", type,
                   routine);
   const bool persp = type == TUBEFX_PTEX || type == TUBEFX_PTEX_LIT;
   const bool lit = type == TUBEFX_PTEX_LIT || type == TUBEFX_ATEX_LIT;
   for (int i = 0; i < 3; i++) {
      const tubefx_vertex *v = vs[i];
      if (!v)
         check_failed(routine, "v%d is NULL; %s needs three vertices", i + 1, routine);
      if (persp && !(v->z > 0.0f))
         check_failed(routine, "v%d has z = %g; %s needs z > 0 for %s", i + 1, static_cast<double>(v->z),
                      routine, name);
      if (lit && (v->c < 0 || v->c > 255))
         check_failed(routine, "v%d has c = %d; %s needs a light level from 0 to 255 for %s", i + 1, v->c,
                      routine, name);
   }
}

#define CHECK_TRIANGLE(texture, type, v1, v2, v3) \
   do { \
      const tubefx_vertex *const vs_[3] = {(v1), (v2), (v3)}; \
      check_triangle(__func__, (texture), (type), vs_); \
   } while (0)

#else

#define CHECK_TRIANGLE(texture, type, v1, v2, v3) ((void)0)

#endif

}   // namespace

void tubefx_triangle16(const tubefx_view *dst, const tubefx_view *texture, const tubefx_rect *clip, int type,
                       const tubefx_vertex *v1, const tubefx_vertex *v2, const tubefx_vertex *v3,
                       uint32_t light_colour)
{
   CHECK_VIEW(dst, 16);
   CHECK_VIEW(texture, 16);
   CHECK_CLIP(dst, clip);
   CHECK_TRIANGLE(texture, type, v1, v2, v3);
   triangle<uint16_t>(picture_of(dst), picture_of(texture), clip_of(dst, clip), type, *v1, *v2, *v3,
                      light_colour);
}

void tubefx_triangle32(const tubefx_view *dst, const tubefx_view *texture, const tubefx_rect *clip, int type,
                       const tubefx_vertex *v1, const tubefx_vertex *v2, const tubefx_vertex *v3,
                       uint32_t light_colour)
{
   CHECK_VIEW(dst, 32);
   CHECK_VIEW(texture, 32);
   CHECK_CLIP(dst, clip);
   CHECK_TRIANGLE(texture, type, v1, v2, v3);
   triangle<uint32_t>(picture_of(dst), picture_of(texture), clip_of(dst, clip), type, *v1, *v2, *v3,
                      light_colour);
}

void tubefx_rectfill16(const tubefx_view *dst, const tubefx_rect *clip, int x1, int y1, int x2, int y2,
                       uint32_t colour)
{
   CHECK_VIEW(dst, 16);
   CHECK_CLIP(dst, clip);
   rectfill<uint16_t>(picture_of(dst), clip_of(dst, clip), x1, y1, x2, y2, static_cast<uint16_t>(colour));
}

void tubefx_rectfill32(const tubefx_view *dst, const tubefx_rect *clip, int x1, int y1, int x2, int y2,
                       uint32_t colour)
{
   CHECK_VIEW(dst, 32);
   CHECK_CLIP(dst, clip);
   rectfill<uint32_t>(picture_of(dst), clip_of(dst, clip), x1, y1, x2, y2, colour);
}
