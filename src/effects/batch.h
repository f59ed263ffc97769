// Private pieces of the batch forms (not installed): the records that
// sample.cpp and splat.cpp hand to the kernels and the kernels themselves,
// which simd.cpp picks (see simd.h).
//   sample_wrap_row16/32: the wrap of a whole part without a division, and
//     the AVX2 bodies (sample_avx2.cpp, the one file built with -mavx2 for
//     them, intrinsics only);
//   splats16/32: the SSE2 bodies that blend the blocks splat.cpp has found
//     and clip-tested (splat_sse2.cpp, intrinsics only).
#ifndef TUBEFX_BATCH_H
#define TUBEFX_BATCH_H

#include <cstdint>

#include "picture.h"

namespace tubefx {

// A side of a bitmap (its width or height, 1 or more) ready for the wrap of a
// whole part u (0..65535): u mod d, d the side or, for sides above 65536,
// 65536 (u is below it, so the result is u either way), is
//   ((c * u mod 2^32) * d) >> 32,   c = ceil(2^32 / d) mod 2^32,
// or u & (d - 1) when d is a power of two.
struct wrap_side {
   uint32_t size;   // the side itself, for the neighbour's wrap
   uint32_t d, c;
   bool pow2;
};

// Defined in sample.cpp (which inlines them in its own loops).
wrap_side wrap_side_of(int side);
uint32_t wrap_mod(uint32_t u, const wrap_side &s);

// The AVX2 row samplers: out[i] for i below the returned count, a multiple
// of 8; 0 when the picture's rows do not lie at one pitch or too far apart
// for 32-bit offsets, or when a 16-bit picture is 1 pixel wide.
int sample_row16_avx2(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint16_t *out);
int sample_row32_avx2(const picture &p, const wrap_side &w, const wrap_side &h, const float *xs,
                      const float *ys, int n, uint32_t *out);

// A splat that has passed its clip test: the first pixels of its block's two
// rows and its fractions (0..31 for 16-bit, 0..255 for 32-bit pixels).
struct splat_block {
   unsigned char *top, *bottom;
   uint32_t fx, fy;
};

// The SSE2 splat blocks: splat16 / splat32 of colour at each of the n
// blocks, in order.
void splat_blocks16_sse2(const splat_block *blocks, int n, uint32_t colour);
void splat_blocks32_sse2(const splat_block *blocks, int n, uint32_t colour);

}   // namespace tubefx

#endif
