// The Allegro 4 layer: each routine of effects.h checks its bitmaps (in the
// checked build) and hands them to the core.  A bitmap goes to the core with
// its row table, so that every bitmap works as it is, whatever its line[]
// holds (rows of one block at one pitch, as memory bitmaps and their
// sub-bitmaps have, or rows anywhere), at no cost of finding out which.
#include <allegro.h>

// The one external definition of each; the header's inline bodies stay out.
#define TUBEFX_NO_INLINE_BLENDS
#include <tubefx/effects.h>

#include "allegro/checked_bitmap.h"
#include "base/packed.h"
#include "core/core_private.h"

using namespace tubefx;

namespace {

// The picture borrows the bitmap's own row table: it holds for as long as the bitmap exists, and
// writes through it land in the bitmap. bmp is dereferenced untested, so callers run their CHECK_
// macro first.
picture picture_of(const BITMAP *bmp)
{
   // With line set, row_bytes() takes line[y] and reads neither base nor pitch, so null and 0
   // serve here.
   return {nullptr, 0, bmp->line, bmp->w, bmp->h};
}

// Takes the rectangle as it stands, cr and cb exclusive; the bitmap's clip flag is not consulted,
// so switching clipping off does not widen what a splat may write.
clip_rect clip_of(const BITMAP *bmp)
{
   return {bmp->cl, bmp->ct, bmp->cr, bmp->cb};
}

}   // namespace

// Weight 31 scales to 32, so the blend reaches b exactly. With blue 0 in a and 31 in b, weight 16
// stays 16 and gives 31 * 16 / 32 = 15; weight 31 gives 31.
int blend16(int a, int b, int weight)
{
   const uint32_t s = static_cast<uint32_t>(scale5(weight));
   return static_cast<int>(blend_scaled16(static_cast<uint32_t>(a), static_cast<uint32_t>(b), s));
}

// Weight 255 scales to 256 and yields b's colour. With blue 0 in a and 255 in b, weight 128 gives
// 255 * 128 / 256 = 127.
int blend32(int a, int b, int weight)
{
   const uint32_t s = static_cast<uint32_t>(scale8(weight));
   return static_cast<int>(blend_scaled32(static_cast<uint32_t>(a), static_cast<uint32_t>(b), s));
}

// Each bitmap is measured against the fixed area, not against the other, so the two may differ in
// size.
void trail_blend16(const BITMAP *trail, BITMAP *frame)
{
   CHECK_SIZED(trail, 16, TUBEFX_TRAIL_W, TUBEFX_TRAIL_H, "the blended area",
               "both bitmaps at least " TUBEFX_TRAIL_AREA);
   CHECK_SIZED(frame, 16, TUBEFX_TRAIL_W, TUBEFX_TRAIL_H, "the blended area",
               "both bitmaps at least " TUBEFX_TRAIL_AREA);
   core_trail_blend16(picture_of(trail), picture_of(frame));
}

void tint16(const BITMAP *src, BITMAP *dst, int colour, int level)
{
   // Must precede the next check, which reads dst->w and dst->h.
   CHECK_BITMAP(dst, 16);
   CHECK_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
   // The mask drops whatever sign extension left above the pixel: -1 becomes 0xFFFF.
   core_tint16(picture_of(src), picture_of(dst), static_cast<uint32_t>(colour) & 0xFFFFu, level);
}

void smear_rows16(BITMAP *bmp, int level)
{
   CHECK_BITMAP(bmp, 16);
   core_smear_rows16(picture_of(bmp), level);
}

void smear_rows32(BITMAP *bmp, int level)
{
   CHECK_BITMAP(bmp, 32);
   core_smear_rows32(picture_of(bmp), level);
}

void corner_fade16(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left)
{
   // Not interchangeable with the 32-bit check: an 8x8 src1 with a 16x16 dst passes here, but
   // fails there.
   CHECK_FADE_BITMAPS16(dst, src1, src2);
   core_corner_fade16(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right, bottom_right,
                      bottom_left);
}

void corner_fade32(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left)
{
   CHECK_FADE_BITMAPS32(dst, src1, src2);
   core_corner_fade32(picture_of(dst), picture_of(src1), picture_of(src2), top_left, top_right, bottom_right,
                      bottom_left);
}

// The result is signed: pixel 0xF800 comes back as -2048, so mask with 0xFFFF before using it as a
// colour.
int16_t sample_wrap16(const BITMAP *bmp, float x, float y)
{
   CHECK_BITMAP(bmp, 16);
   return static_cast<int16_t>(core_sample_wrap16(picture_of(bmp), x, y));
}

int sample_wrap32(const BITMAP *bmp, float x, float y)
{
   CHECK_BITMAP(bmp, 32);
   return static_cast<int>(core_sample_wrap32(picture_of(bmp), x, y));
}

// Pixels land in out unsigned, unlike sample_wrap16's result.
void sample_wrap_row16(const BITMAP *bmp, const float *xs, const float *ys, int n, uint16_t *out)
{
   CHECK_BITMAP(bmp, 16);
   CHECK_SAMPLE_ARRAYS(xs, ys, out, n);
   core_sample_wrap_row16(picture_of(bmp), xs, ys, n, out);
}

void sample_wrap_row32(const BITMAP *bmp, const float *xs, const float *ys, int n, uint32_t *out)
{
   CHECK_BITMAP(bmp, 32);
   CHECK_SAMPLE_ARRAYS(xs, ys, out, n);
   core_sample_wrap_row32(picture_of(bmp), xs, ys, n, out);
}

int splat16(BITMAP *bmp, float x, float y, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   return core_splat16(picture_of(bmp), clip_of(bmp), x, y, colour);
}

int splat32(BITMAP *bmp, float x, float y, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   return core_splat32(picture_of(bmp), clip_of(bmp), x, y, static_cast<uint32_t>(colour));
}

int splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   // Catches only a null xy with n above 0; a too short array goes unnoticed.
   CHECK_ARRAY(xy, n);
   return core_splats16(picture_of(bmp), clip_of(bmp), xy, n, colour);
}

int splats32(BITMAP *bmp, const float *xy, int n, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   CHECK_ARRAY(xy, n);
   return core_splats32(picture_of(bmp), clip_of(bmp), xy, n, static_cast<uint32_t>(colour));
}

int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour)
{
   CHECK_CLIPPED(bmp, 16);
   // The core returns a record; only its result is passed on.
   return core_aa_line16(picture_of(bmp), clip_of(bmp), x1, y1, x2, y2, colour).result;
}

int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour)
{
   CHECK_CLIPPED(bmp, 32);
   return core_aa_line32(picture_of(bmp), clip_of(bmp), x1, y1, x2, y2, static_cast<uint32_t>(colour)).result;
}
