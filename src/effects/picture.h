// The pixels a core routine works on, and the routines themselves over them
// (private; the Allegro 4 layer calls these, the public core functions of
// core.h too).
//
// A picture is a view's pixels or an Allegro 4 bitmap's: row y at
// base + y * pitch, or at line[y] where the rows come from a row table, whose
// rows may lie anywhere (even overlapping).  Only the per-row address
// differs; every routine has one body for both.
#ifndef TUBEFX_PICTURE_H
#define TUBEFX_PICTURE_H

#include <climits>
#include <cstddef>
#include <cstdint>

#include "core.h"

namespace tubefx {

struct picture {
   unsigned char *base;           // row 0, when line is null
   ptrdiff_t pitch;               // bytes from a row to the next, when line is null
   unsigned char *const *line;    // else the row table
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

static inline picture picture_of(const tubefx_view *v)
{
   return {static_cast<unsigned char *>(v->pixels), v->pitch, nullptr, v->w, v->h};
}

// x + w for a w of 1 or more, in 64 bits and capped at INT_MAX: a clip
// within the view has x + w <= the view's w, and no clip overflows.
static inline int clip_edge(int x, int w)
{
   const int64_t e = int64_t{x} + w;
   return e < INT_MAX ? static_cast<int>(e) : INT_MAX;
}

// A view's clip rectangle: NULL for the whole view (a view's w and h are 0
// or more; a negative one, a broken precondition, counts as 0).  w or h of
// 0 or less gives {0, 0, 0, 0}, whose tests refuse every splat and line end
// (x < 0 or x >= -1), before x + w is formed: x + INT_MIN is INT_MIN at
// x = 0, and INT_MIN - 1 would wrap to INT_MAX, letting every block
// through.  Else cr and cb are x + w and y + h, at least INT_MIN + 1 for
// any x.
static inline clip_rect clip_of(const tubefx_view *v, const tubefx_rect *clip)
{
   if (!clip)
      return {0, 0, v->w > 0 ? v->w : 0, v->h > 0 ? v->h : 0};
   if (clip->w <= 0 || clip->h <= 0)
      return {0, 0, 0, 0};
   return {clip->x, clip->y, clip_edge(clip->x, clip->w), clip_edge(clip->y, clip->h)};
}

// ---- the routines -------------------------------------------------------------
// As the public ones of core.h and effects.h; w x h the area they work on.
// Exported from a shared core library, for its Allegro 4 layer.

// dst(x, y) = blend(a(x, y), b(x, y)) over dst's w x h, s the scaled weight.
TUBEFX_API void mix16(const picture &dst, const picture &a, const picture &b, uint32_t s);
TUBEFX_API void mix32(const picture &dst, const picture &a, const picture &b, uint32_t s);
// Over dst's w x h.
TUBEFX_API void tint16(const picture &src, const picture &dst, uint32_t colour, int level);
TUBEFX_API void tint32(const picture &src, const picture &dst, uint32_t colour, int level);
TUBEFX_API void smear_rows16(const picture &p, int level);
TUBEFX_API void smear_rows32(const picture &p, int level);
// Over w x h.
TUBEFX_API void corner_fade16(const picture &dst, const picture &src1, const picture &src2, int w, int h,
                              int top_left, int top_right, int bottom_right, int bottom_left);
TUBEFX_API void corner_fade32(const picture &dst, const picture &src1, const picture &src2, int w, int h,
                              int top_left, int top_right, int bottom_right, int bottom_left);
// Rows y0 .. y1 - 1 (0 <= y0 <= y1 <= h) of what corner_fade16 / 32 over w x h
// give, nothing else written: the band form.
TUBEFX_API void corner_fade_rows16(const picture &dst, const picture &src1, const picture &src2, int w, int h,
                                   int top_left, int top_right, int bottom_right, int bottom_left, int y0, int y1);
TUBEFX_API void corner_fade_rows32(const picture &dst, const picture &src1, const picture &src2, int w, int h,
                                   int top_left, int top_right, int bottom_right, int bottom_left, int y0, int y1);
TUBEFX_API uint16_t sample_wrap16(const picture &p, float x, float y);
TUBEFX_API uint32_t sample_wrap32(const picture &p, float x, float y);
TUBEFX_API void sample_wrap_row16(const picture &p, const float *xs, const float *ys, int n, uint16_t *out);
TUBEFX_API void sample_wrap_row32(const picture &p, const float *xs, const float *ys, int n, uint32_t *out);
TUBEFX_API int splat16(const picture &p, const clip_rect &c, float x, float y, uint16_t colour);
TUBEFX_API int splat32(const picture &p, const clip_rect &c, float x, float y, uint32_t colour);
TUBEFX_API int splats16(const picture &p, const clip_rect &c, const float *xy, int n, uint16_t colour);
TUBEFX_API int splats32(const picture &p, const clip_rect &c, const float *xy, int n, uint32_t colour);

// A line's result and the splats it tried (landed or refused), for the tests
// that bound a line's work.
struct line_run {
   int result;
   int64_t splat_calls;
};
TUBEFX_API line_run aa_line16(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                              uint16_t colour);
TUBEFX_API line_run aa_line32(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                              uint32_t colour);

}   // namespace tubefx

#endif
