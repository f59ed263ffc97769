// The core's internal interface (private): the routines of core.h and
// effects.h over pictures (base/picture.h), which the public functions of
// core.h and the Allegro 4 layer call, and the conversion of a view to a
// picture.
#ifndef TUBEFX_CORE_PRIVATE_H
#define TUBEFX_CORE_PRIVATE_H

#include <tubefx/core.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "base/batch.h"
#include "base/picture.h"

namespace tubefx {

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
// Hidden in a shared core library: a shared Allegro 4 layer carries the
// core's code itself (src/effects/CMakeLists.txt).

// dst(x, y) = blend(a(x, y), b(x, y)) over dst's w x h, s the scaled weight.
void core_mix16(const picture &dst, const picture &a, const picture &b, uint32_t s);
void core_mix32(const picture &dst, const picture &a, const picture &b, uint32_t s);

// The demo's motion trail: its 320x200 frame moved 22/32 of the way toward
// the frame shown before, a mix over the top-left TUBEFX_TRAIL_W x
// TUBEFX_TRAIL_H of both pictures, whatever their sizes.  (Macros, so that the
// checks' messages spell the area, TUBEFX_TRAIL_AREA, from the same numbers.)
#define TUBEFX_TRAIL_W 320
#define TUBEFX_TRAIL_H 200
#define TUBEFX_TRAIL_WEIGHT 22
#define TUBEFX_TRAIL_TEXT(n) #n
#define TUBEFX_TRAIL_SPELL(w, h) TUBEFX_TRAIL_TEXT(w) "x" TUBEFX_TRAIL_TEXT(h)
#define TUBEFX_TRAIL_AREA TUBEFX_TRAIL_SPELL(TUBEFX_TRAIL_W, TUBEFX_TRAIL_H)
void core_trail_blend16(const picture &trail, const picture &frame);
// Over dst's w x h.
void core_tint16(const picture &src, const picture &dst, uint32_t colour, int level);
void core_tint32(const picture &src, const picture &dst, uint32_t colour, int level);
void core_smear_rows16(const picture &p, int level);
void core_smear_rows32(const picture &p, int level);
// Over src1's w x h (16-bit) or dst's (32-bit).
void core_corner_fade16(const picture &dst, const picture &src1, const picture &src2, int top_left,
                        int top_right, int bottom_right, int bottom_left);
void core_corner_fade32(const picture &dst, const picture &src1, const picture &src2, int top_left,
                        int top_right, int bottom_right, int bottom_left);
// Rows y0 .. y1 - 1 (0 <= y0 <= y1 <= h) of what core_corner_fade16 / 32
// give, nothing else written: the band form.
void core_corner_fade_rows16(const picture &dst, const picture &src1, const picture &src2, int top_left,
                             int top_right, int bottom_right, int bottom_left, int y0, int y1);
void core_corner_fade_rows32(const picture &dst, const picture &src1, const picture &src2, int top_left,
                             int top_right, int bottom_right, int bottom_left, int y0, int y1);
uint16_t core_sample_wrap16(const picture &p, float x, float y);
uint32_t core_sample_wrap32(const picture &p, float x, float y);
void core_sample_wrap_row16(const picture &p, const float *xs, const float *ys, int n, uint16_t *out);
void core_sample_wrap_row32(const picture &p, const float *xs, const float *ys, int n, uint32_t *out);
int core_splat16(const picture &p, const clip_rect &c, float x, float y, uint16_t colour);
int core_splat32(const picture &p, const clip_rect &c, float x, float y, uint32_t colour);
int core_splats16(const picture &p, const clip_rect &c, const float *xy, int n, uint16_t colour);
int core_splats32(const picture &p, const clip_rect &c, const float *xy, int n, uint32_t colour);

// The wrap of a batch row's sampler (base/batch.h): a side ready for it, and
// u mod the side for a whole part u (0..65535).  Defined in sample.cpp (which
// inlines them in its own loops).
wrap_side wrap_side_of(int side);
uint32_t wrap_mod(uint32_t u, const wrap_side &s);

// A line's result and the splats it tried (landed or refused), for the tests
// that bound a line's work.
struct line_run {
   int result;
   int64_t splat_calls;
};
line_run core_aa_line16(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                        uint16_t colour);
line_run core_aa_line32(const picture &p, const clip_rect &c, float x1, float y1, float x2, float y2,
                        uint32_t colour);

}   // namespace tubefx

#endif
