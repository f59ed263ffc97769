// Textured triangles and the rectangle fill over pictures (private): the
// bodies of tubefx_triangle16/32 and tubefx_rectfill16/32.
//
// The triangles repeat, step for step, the arithmetic of Allegro 4.4's
// triangle3d_f on a memory bitmap as Debian's amd64 build runs it (its C
// scanlines, SSE2 floats and doubles, no fused multiply-add): the 16.16
// fixed-point conversions that round half away from zero and saturate
// beyond +-32767, the edges stepped in fixed point, the clip that moves
// the interpolated values by whole rows and columns, the perspective
// division once every four pixels, the lit blend on 64-bit unsigned words.
// Every integer step wraps modulo 2^32 (or 2^64) as that build's
// instructions do, and every float-to-integer conversion that an x86
// instruction would leave out of range gives what it gives there (the
// lowest integer), so results are the same on every CPU and no input is
// undefined behaviour.  triangle.cpp says where each fact comes in.
#ifndef TUBEFX_TRIANGLE_H
#define TUBEFX_TRIANGLE_H

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <tubefx/core.h>
#include "base/picture.h"

namespace tubefx {

// One triangle of a known type into dst, clipped to c (within dst), from a
// texture of power-of-two width and height whose rows lie one pitch apart
// (its row table, if it has one, is not read); dst may have a row table.
TUBEFX_API void triangle16(const picture &dst, const picture &texture, const clip_rect &c, int type,
                           const tubefx_vertex &v1, const tubefx_vertex &v2, const tubefx_vertex &v3,
                           uint32_t light_colour);
TUBEFX_API void triangle32(const picture &dst, const picture &texture, const clip_rect &c, int type,
                           const tubefx_vertex &v1, const tubefx_vertex &v2, const tubefx_vertex &v3,
                           uint32_t light_colour);

// The rectangle between two corners, both included, in any order, cut to c.
TUBEFX_API void rectfill16(const picture &dst, const clip_rect &c, int x1, int y1, int x2, int y2,
                           uint32_t colour);
TUBEFX_API void rectfill32(const picture &dst, const clip_rect &c, int x1, int y1, int x2, int y2,
                           uint32_t colour);

// ---- the perspective division ---------------------------------------------------
// Shared by the scalar spans and the vector ones, with internal linkage (the
// vector file is built for another instruction set).

// A double truncated to int64 as x86's conversion does it: anything out of
// range, and NaN, gives the lowest integer.
static inline int64_t trunc64(double d)
{
#if defined(__x86_64__) || defined(_M_X64)
   return _mm_cvttsd_si64(_mm_set_sd(d));   // the instruction itself
#else
   if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
      return static_cast<int64_t>(d);
   return INT64_MIN;
#endif
}

// A perspective span's state between chunks of four pixels: u/z, v/z and
// 1/z (times 65536) in double with their steps per chunk, 1/fz one chunk
// ahead, and the true u and v (16.16, in 64 bits) at the chunk's first
// pixel.
struct perspective_state {
   double fu, fv, fz, dfu, dfv, dfz, z1;
   int64_t u, v;
};

// The state at a span's first pixel, from the row's start values and steps
// per pixel (float), the steps taken four times in float.
static inline perspective_state perspective_begin(float fu, float fv, float z, float dfu, float dfv, float dz)
{
   perspective_state p;
   p.fu = fu;
   p.fv = fv;
   p.fz = z;
   p.dfu = static_cast<double>(dfu * 4.0f);
   p.dfv = static_cast<double>(dfv * 4.0f);
   p.dfz = static_cast<double>(dz * 4.0f);
   p.z1 = 1.0 / p.fz;
   p.u = trunc64(p.fu * p.z1);
   p.v = trunc64(p.fv * p.z1);
   p.fz += p.dfz;
   p.z1 = 1.0 / p.fz;
   return p;
}

// The steps per pixel of the chunk that starts at p.u, p.v: a quarter of
// the way to the true position four pixels on, rounded down.  p moves on to
// the next chunk but for u and v, which the caller moves (by four steps,
// from their own sum, not to the true position).
static inline void perspective_chunk(perspective_state &p, int64_t &du, int64_t &dv)
{
   p.fu += p.dfu;
   p.fv += p.dfv;
   p.fz += p.dfz;
   const int64_t next_u = trunc64(p.fu * p.z1), next_v = trunc64(p.fv * p.z1);
   p.z1 = 1.0 / p.fz;
   du = static_cast<int64_t>(static_cast<uint64_t>(next_u) - static_cast<uint64_t>(p.u)) >> 2;
   dv = static_cast<int64_t>(static_cast<uint64_t>(next_v) - static_cast<uint64_t>(p.v)) >> 2;
}

// u (or v) moved on four pixels of step d, wrapping.
static inline int64_t four_steps(int64_t u, int64_t d)
{
   return static_cast<int64_t>(static_cast<uint64_t>(u) + static_cast<uint64_t>(d) * 4);
}

// ---- vector spans -----------------------------------------------------------
// A texture whose rows are packed (the pitch one row of texels), as the
// vector spans read it: texel (col, row) at index row << row_shift | col.
struct packed_texture {
   const void *base;
   uint32_t umask, vmask;   // width - 1, height - 1
   int row_shift;           // log2 of the width
};

// An affine span's start: the 16.16 texture position, its step per pixel,
// and the 16.16 light level and its step (lit spans), all wrapping modulo
// 2^32.
struct affine_start {
   uint32_t u, v, du, dv, c, dc;
};

// The first pixels of an affine span of n, a multiple of eight of them,
// pixel for pixel what the scalar span gives; returns how many (0 when no
// vector path is in force, or when a lit span's light levels leave 0..255,
// where the scalar span does it all).  The caller's scalar span does the
// rest, from the start stepped that many pixels on.
int affine_span16_avx2(uint16_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light);
int affine_span32_avx2(uint32_t *d, int n, const affine_start &s, const packed_texture &t, bool lit,
                       uint32_t light);

// The first pixels of a perspective span of n, eight (two chunks) at a
// time while eight are left, from p (moved on past them) and the light level
// c stepped dc per pixel; returns how many, as affine_span16_avx2 does.
// (triangle.cpp takes them for lit spans, where they are faster.)
int perspective_span16_avx2(uint16_t *d, int n, perspective_state &p, uint32_t c, uint32_t dc,
                            const packed_texture &t, bool lit, uint32_t light);
int perspective_span32_avx2(uint32_t *d, int n, perspective_state &p, uint32_t c, uint32_t dc,
                            const packed_texture &t, bool lit, uint32_t light);

}   // namespace tubefx

#endif
