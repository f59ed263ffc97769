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
#include <tubefx/version.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mixes a toward b: weight 0 gives a, 31 gives b exactly (a, b are 5-6-5
 * pixels in the low 16 bits).  Returns 0..0xFFFF. */
int blend16(int a, int b, int weight);

/* Mixes a toward b: weight 0 gives a, 255 gives b exactly (8-8-8 pixels,
 * top bytes ignored).  The result's top byte is 0. */
int blend32(int a, int b, int weight);

/* Loads a PCX image, converted to the current colour depth, and stretches
 * it over the whole of target (any sizes, nearest neighbour).  The file's
 * palette is stored in palette (for a 24-bit image the loader's 3-3-2 one).
 * Nothing is printed.  Returns 0 on success; on failure target and palette
 * are left untouched and the result is
 *   1  the file cannot be opened or is not a regular file;
 *   2  refused before loading: too short, larger than 128 + 6 x 16M + 769
 *      bytes (about 96 MiB: the most an image within these limits needs,
 *      every byte stored as a run of one), not run-length encoded PCX
 *      (manufacturer 10, encoding 1), not 8 bits per pixel in 1 plane
 *      (paletted) or 3 planes (24-bit), window inverted, a side above 8192
 *      or more than 16M pixels, bytes per line below the width or above
 *      8192 or times the height above 16M, image data cut short or a run
 *      past the end of its scan line, or an 8-bit image without its
 *      256-colour palette;
 *   3  the loader failed, or its bitmap differs in depth from target.
 * The file is read once, into memory, and checked there before the loader
 * decodes those bytes, so the work is bounded by its size: a refused file
 * costs at most one buffer of its size (none when the size or the header is
 * refused), and a file taken at most its size plus 3 bytes a pixel (the
 * decoded image) plus the target's bytes a pixel (its converted copy), under
 * 210 MiB at the limits. */
int load_fitted(BITMAP *target, const char *filename, PALETTE palette);

/* Moves every pixel of the top-left 320x200 area of frame 22/32 of the way
 * toward the same pixel of trail, in place.  Both 16-bit, at least 320x200. */
void trail_blend16(const BITMAP *trail, BITMAP *frame);

/* dst = blend16(colour, src pixel, k) over dst->w x dst->h (16-bit bitmaps,
 * src at least as large; src may be dst), k = 31 - (level & 255) / 8: levels
 * 0..7 copy src, 248..255 fill with colour (its low 16 bits). */
void tint16(const BITMAP *src, BITMAP *dst, int colour, int level);

/* Smears each row to the right in place; column 0 is kept.  From column 1,
 * left to right, pixel x becomes blend16(pixel x - 1 already smeared, pixel x,
 * k), k as in tint16: levels 0..7 change nothing, 248..255 copy column 0
 * along the row. */
void smear_rows16(BITMAP *bmp, int level);
/* As smear_rows16 with blend32(pixel x, pixel x - 1 already smeared,
 * level & 255): level 0 writes nothing, 255 copies column 0's colour along
 * the row.  Column 0 keeps its top byte; every other pixel gets top byte 0. */
void smear_rows32(BITMAP *bmp, int level);

/* dst = mix of src1 toward src2 with a weight interpolated from four corner
 * values (0 all src1 .. 256 all src2; others give unspecified pixels):
 * top-left, top-right, bottom-right, bottom-left.  A corner c enters as
 * trunc(c * 8191.875) (whole weights 0..31) or trunc(c * 65535.0) (0..255)
 * with 16 fraction bits; the edges grow by truncated row steps and each pixel
 * by (right - left) / W, so the last column and row stay a little short.
 * corner_fade16 takes its size W x H from src1, corner_fade32 from dst; a
 * size of 0 writes nothing.  dst may be one of the sources. */
void corner_fade16(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left);
void corner_fade32(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left);

/* Bilinear sample at (x, y), the bitmap tiling in both directions: whole
 * parts are truncated, wrapped to 16 bits unsigned, then taken modulo the
 * size; rows are mixed across first, then top toward bottom.  Positions with
 * |x|, |y| of 2^26 (16-bit) or 2^23 (32-bit) and more give what unbounded
 * integer arithmetic gives (the low bits of the exact whole numbers); NaN and
 * infinities read as 0. */
int16_t sample_wrap16(const BITMAP *bmp, float x, float y);
int sample_wrap32(const BITMAP *bmp, float x, float y);

/* Blends colour into the 2x2 pixels around (x, y) by bilinear shares.
 * Returns 1 (nothing drawn) when the block is not wholly inside the clip
 * rectangle (tested whether or not clipping is on), else 0.  Coordinates
 * beyond the int range count as the nearest int; NaN is never drawn. */
int splat16(BITMAP *bmp, float x, float y, uint16_t colour);
int splat32(BITMAP *bmp, float x, float y, int colour);

/* Anti-aliased line of splats from (x1, y1) toward (x2, y2), end point not
 * plotted.  Returns 1 (nothing drawn) when neither end point lies inside the
 * clip rectangle, else 0.  With fewer than one step aa_line16 plots (x1, y1)
 * and aa_line32 nothing.  A line stops once every later splat would be
 * dropped: that changes nothing drawn and bounds the work for huge or
 * non-finite coordinates. */
int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour);
int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour);

#ifdef __cplusplus
}
#endif

#endif
