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

#include "core.h"
#include "picture.h"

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

// ---- vector spans -----------------------------------------------------------
// A texture whose rows are packed (the pitch one row of texels), as the
// vector spans read it: texel (col, row) at index row << row_shift | col.
struct packed_texture {
   const void *base;
   uint32_t umask, vmask;   // width - 1, height - 1
   int row_shift;           // log2 of the width
   uint32_t count;          // width * height, at least 2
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

}   // namespace tubefx

#endif
