/* tubefx effects: bit-exact packed-pixel routines for Allegro 4 memory
 * bitmaps, 16-bit (5-6-5) and 32-bit (8-8-8).  Include after <allegro.h>.
 *
 * Pixels are read and written straight through bmp->line[], so every bitmap
 * handed to these routines is a memory bitmap of the routine's pixel size,
 * never the screen.  A level is an int of which only the low 8 bits count
 * (0 no effect, 255 the full effect).  Sub-pixel positions are floats; the
 * fraction is 1/32 pixel in the 16-bit routines and 1/256 in the 32-bit ones.
 * No routine keeps state between calls.  Every 32-bit pixel that a routine
 * mixes or returns has its top byte 0.
 */
#ifndef TUBEFX_EFFECTS_H
#define TUBEFX_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mixes a toward b: weight 0 gives a, 31 gives b exactly (a, b are 5-6-5
 * pixels in the low 16 bits).  Returns 0..0xFFFF. */
int blend16(int a, int b, int weight);

/* Mixes a toward b: weight 0 gives a, 255 gives b exactly (8-8-8 pixels,
 * top bytes ignored).  The result's top byte is 0. */
int blend32(int a, int b, int weight);

/* Loads a PCX image and stretches it over the whole of target (any sizes).
 * The file's palette is stored in palette.  Returns 0 on success; on any
 * failure returns nonzero and leaves target untouched. */
int load_fitted(BITMAP *target, const char *filename, PALETTE palette);

/* Moves every pixel of the top-left 320x200 area of frame 22/32 of the way
 * toward the same pixel of trail, in place.  Both 16-bit, at least 320x200. */
void trail_blend16(const BITMAP *trail, BITMAP *frame);

/* dst = src faded toward colour (5-6-5) by level; area dst->w x dst->h.
 * src may be dst. */
void tint16(const BITMAP *src, BITMAP *dst, int colour, int level);

/* Smears each row to the right by level, in place; column 0 is kept. */
void smear_rows16(BITMAP *bmp, int level);
void smear_rows32(BITMAP *bmp, int level);

/* dst = mix of src1 toward src2 with a weight interpolated from four corner
 * values (0 all src1 .. 256 all src2): top-left, top-right, bottom-right,
 * bottom-left.  corner_fade16 takes its size from src1, corner_fade32 from
 * dst.  dst may be one of the sources. */
void corner_fade16(BITMAP *dst, const BITMAP *src1, const BITMAP *src2,
                   int top_left, int top_right, int bottom_right, int bottom_left);
void corner_fade32(BITMAP *dst, const BITMAP *src1, const BITMAP *src2,
                   int top_left, int top_right, int bottom_right, int bottom_left);

/* Bilinear sample at (x, y), the bitmap tiling in both directions. */
int16_t sample_wrap16(const BITMAP *bmp, float x, float y);
int sample_wrap32(const BITMAP *bmp, float x, float y);

/* Blends colour into the 2x2 pixels around (x, y) by bilinear shares.
 * Returns 1 (nothing drawn) when the block is not wholly inside the clip
 * rectangle, else 0. */
int splat16(BITMAP *bmp, float x, float y, uint16_t colour);
int splat32(BITMAP *bmp, float x, float y, int colour);

/* Anti-aliased line of splats from (x1, y1) toward (x2, y2), end point not
 * plotted.  Returns 1 (nothing drawn) when neither end point lies inside the
 * clip rectangle, else 0. */
int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour);
int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour);

#ifdef __cplusplus
}
#endif

#endif
