// Private pieces of the batch forms: the records that core/sample.cpp and
// core/splat.cpp hand to the kernels (simd/simd.h; written once in
// simd/kernels_tpl.h, on the same operations as the other kernels):
//   sample_wrap_row16/32: the wrap of a whole part without a division;
//   splats16/32: the blocks that splat.cpp has found and clip-tested.
#ifndef TUBEFX_BATCH_H
#define TUBEFX_BATCH_H

#include <cstdint>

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

// A splat that has passed its clip test: the first pixels of its block's two
// rows and its fractions (0..31 for 16-bit, 0..255 for 32-bit pixels).
struct splat_block {
   unsigned char *top, *bottom;
   uint32_t fx, fy;
};

}   // namespace tubefx

#endif
