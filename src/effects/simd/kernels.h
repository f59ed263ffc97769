// The kernels of one instruction set (private), declared in the namespace
// tubefx::SIMD_ISA, which the includer names first (sse2, avx2, avx512 or
// neon): dispatch.cpp includes this file once per path it picks among, and
// kernels_tpl.h, which defines the kernels, once for its own.  No include
// guard, for that reason.
//
// Whole vectors only, the loads of each vector before its store; each
// returns the number of pixels done, n rounded down to whole vectors.  The
// fade kernels need every whole weight of the row within 0..31 (16-bit) or
// 0..255 (32-bit).  The smears return p.h, every row done, or 0 (nothing
// written) when p.w is below one vector of pixels; the rows must not share
// bytes.  The row samplers read rows at pitch bytes from one another from
// base (row 0), each offset y * pitch + x * pixel size within int32; a 16-bit
// picture at least 2 pixels wide.  The splat blocks do every block.  The
// line splats do the splats in order up to the first that the clip test
// refuses and return how many they did (n when none is refused).  A set
// whose file defines SIMD_NO_SPLATS (AVX-512) has neither, and its path
// takes another set's.
#ifndef SIMD_ISA
#error "name the kernels' namespace (#define SIMD_ISA avx2) before including simd/kernels.h"
#endif

#include <cstdint>

#include "base/batch.h"
#include "base/picture.h"

namespace tubefx::SIMD_ISA {

int blend_row16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int blend_row32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t s);
int tint_row16(uint32_t colour, const uint16_t *b, uint16_t *out, int n, uint32_t s);
int tint_row32(const uint32_t *a, uint32_t colour, uint32_t *out, int n, uint32_t s);
int fade_row16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, uint32_t v, uint32_t step);
int fade_row32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, uint32_t v, uint32_t step);
int smear_rows16(const picture &p, uint32_t s);
int smear_rows32(const picture &p, uint32_t s);
int sample_row16(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h,
                 const float *xs, const float *ys, int n, uint16_t *out);
int sample_row32(const unsigned char *base, int32_t pitch, const wrap_side &w, const wrap_side &h,
                 const float *xs, const float *ys, int n, uint32_t *out);
#ifndef SIMD_NO_SPLATS
void splat_blocks16(const splat_block *blocks, int n, uint32_t colour);
void splat_blocks32(const splat_block *blocks, int n, uint32_t colour);
int line_splats16(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                  uint32_t colour);
int line_splats32(const picture &p, const clip_rect &c, const float *xs, const float *ys, int n,
                  uint32_t colour);
#endif

}   // namespace tubefx::SIMD_ISA
