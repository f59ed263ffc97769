// The floors: loops that read and write the same bytes as a routine, or touch
// the same pixels, and do nothing else with them.  Each routine's time is
// shown against the floor of its shape.  They live in their own file, built
// with an AVX2 clone chosen at load time where the CPU has it, so that the
// compiler neither folds them into the benchmark nor holds them to the
// x86-64 baseline.
#ifndef TUBEFX_BENCH_FLOORS_H
#define TUBEFX_BENCH_FLOORS_H

#include <allegro.h>

#include <cstdint>

// Read two, write one, in place: a[x] ^= b[x] over the w x h area of a
// (trail_blend16, corner_fade16/32 with dst = src1, a C blend16/32 loop).
void floor_read2_write1_16(BITMAP *a, const BITMAP *b);
void floor_read2_write1_32(BITMAP *a, const BITMAP *b);

// Read one, write one, in place: a[x] ^= k (tint16 with dst = src, the row
// smears).  k is given at run time so no loop becomes a no-op.
void floor_read1_write1_16(BITMAP *a, uint16_t k);
void floor_read1_write1_32(BITMAP *a, uint32_t k);

// The 2x2 pixels of each splat position, in order: each read and rewritten
// (^= colour), the block's corner found as splat16/32 find it (truncation).
void floor_touch_splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour);
void floor_touch_splats32(BITMAP *bmp, const float *xy, int n, uint32_t colour);

// The 2x2 pixels of every splat of each line (x1, y1, x2, y2), the positions
// stepped as aa_line16/32 step them.
void floor_touch_lines16(BITMAP *bmp, const float *ends, int n, uint16_t colour);
void floor_touch_lines32(BITMAP *bmp, const float *ends, int n, uint32_t colour);

// The 2x2 texels around each position (whole parts truncated, wrapped by a
// power-of-two texture's size) read, one pixel written per position.
void floor_gather16(const BITMAP *tex, const float *xs, const float *ys, int n, uint16_t *out);
void floor_gather32(const BITMAP *tex, const float *xs, const float *ys, int n, uint32_t *out);

#endif
