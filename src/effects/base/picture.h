// The pixels a routine works on (private): a view's pixels or an Allegro 4
// bitmap's, row y at base + y * pitch, or at line[y] where the rows come from
// a row table, whose rows may lie anywhere (even overlapping).  Only the
// per-row address differs; every routine has one body for both.  The core's
// routines, the SIMD kernels and the Allegro 4 layer all take this record.
#ifndef TUBEFX_PICTURE_H
#define TUBEFX_PICTURE_H

#include <cstddef>
#include <cstdint>

namespace tubefx {

struct picture {
   unsigned char *base;          // row 0, when line is null
   ptrdiff_t pitch;              // bytes from a row to the next, when line is null
   unsigned char *const *line;   // else the row table
   int w, h;
};

// The clip rectangle of the splats and lines: columns cl .. cr - 1, rows
// ct .. cb - 1.  The tests compute cr - 1 and cb - 1 in int: cr and cb are
// above INT_MIN (clip_of() makes them so; a bitmap's lie within it).
struct clip_rect {
   int cl, ct, cr, cb;
};

// Internal linkage: these helpers are compiled into the SIMD files too, whose
// instruction sets must not leak into the baseline code through a shared
// inline definition.
static inline unsigned char *row_bytes(const picture &p, int y)
{
   return p.line ? p.line[y] : p.base + static_cast<ptrdiff_t>(y) * p.pitch;
}

template <class T>
static inline T *row_of(const picture &p, int y)
{
   return reinterpret_cast<T *>(row_bytes(p, y));
}

}   // namespace tubefx

#endif
