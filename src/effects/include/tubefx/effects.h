/* tubefx effects: bit-exact packed-pixel routines for Allegro 4 memory
 * bitmaps, 16-bit (5-6-5) and 32-bit (8-8-8).  Include after <allegro.h>.
 * docs/effects.md is the reference, with a picture of each routine.  Each
 * routine is the core's of the same name (<tubefx/core.h>, included here,
 * whose routines take plain pixel buffers) on the bitmap's pixels.
 *
 * Bitmaps: memory bitmaps, or sub-bitmaps of them, of the routine's pixel
 * size (16 or 32 bits; 15- and 24-bit bitmaps are not taken), never the
 * screen or a video bitmap: pixels are read and written straight through
 * bmp->line[], from column 0 and row 0.  Only the splats and lines read the
 * clip rectangle.
 *
 * Pixel layout: the routines work on three fields, bits 11-15, 5-10 and 0-4
 * of a 16-bit pixel and bits 16-23, 8-15 and 0-7 of a 32-bit one, named red,
 * green and blue here: the layout Allegro gives the depth of the screen mode
 * set.  Before a mode is set, and for the depth other than the screen's,
 * Allegro uses the reverse order (makecol16(255, 0, 0) is 0x001F,
 * makecol32(255, 0, 0) is 0x0000FF), and so do its loaders and conversions.
 * The routines do the same arithmetic on such pixels, field by field, so the
 * colours come out right as long as bitmaps and colours share one layout;
 * but what is said below of blue then happens to red, and a constant such as
 * 0xF800 means blue.  Build colours with makecol16() or makecol32() after
 * set_gfx_mode(), for the depth of the screen.
 *
 * Levels: an int of which only the low 8 bits count, 0 no effect and 255
 * the full effect (256 counts as 0, -1 as 255).  Positions: floats whose
 * whole parts truncate toward zero (-0.25 falls in pixel 0) and whose
 * fraction is the low bits of trunc(x * 32) (16-bit routines, 1/32 pixel)
 * or trunc(x * 256) (32-bit, 1/256 pixel).
 *
 * Every mixed pixel is one blend16 or blend32 step, so the results are
 * exact to the bit, and every 32-bit pixel a routine mixes or returns has
 * its top byte 0.  No routine keeps state between calls; only load_fitted
 * allocates, and frees it before returning.
 *
 * Overlap: a source and the destination of trail_blend16, tint16,
 * corner_fade16 and corner_fade32 may be the same bitmap, or the same
 * pixels.  Where they overlap in memory otherwise (e.g. sub-bitmaps of one
 * parent a pixel or a row apart), the result is that of the plain loop, rows
 * top to bottom and pixels left to right, each pixel read and written before
 * the next, on every CPU.
 *
 * Preconditions (the pixel size and the sizes each routine states, non-null
 * pointers, memory bitmaps, a clip rectangle within the bitmap) are the
 * caller's: the library as normally built checks none of them, at no cost
 * per call.  Built with -DTUBEFX_CHECKED=ON it checks every one, and a
 * violation prints one line on stderr, such as
 *   tint16: dst is a 32-bit bitmap; tint16 needs 16-bit bitmaps
 * and aborts.
 */
#ifndef TUBEFX_EFFECTS_H
#define TUBEFX_EFFECTS_H

#include <stdint.h>
#include <tubefx/core.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mixes two 5-6-5 pixels: a moved weight/32 of the way toward b.
 *
 * a, b    5-6-5 pixels in the low 16 bits; the other bits are ignored.
 * weight  0 to 31: 0 gives a, 31 gives b exactly.  Not clamped: other
 *         weights make the channels spill into each other.
 * Returns the mixed pixel, 0 to 0xFFFF.
 *
 * With s = weight * 32 / 31 truncated (0..30 stay, 31 becomes 32), the
 * spread form S(v) = ((v & 0xFFFF) | v << 16) & 0x07E0F81F and all
 * arithmetic on 32-bit words modulo 2^32:
 *   p = (S(b) - S(a)) * s, read as signed
 *   r = S(a) + p / 32, the quotient truncated toward zero
 *   result = (r & 0xF81F) | (r >> 16 & 0x07E0)
 * Per channel, d = b - a: red and green become a + floor(d * s / 32); blue
 * becomes a + d * s / 32 rounded down where p reads >= 0 and up where p
 * reads < 0 (p takes the sign of the first channel that differs, green,
 * red, blue, except where a large green product wraps). */
TUBEFX_API int blend16(int a, int b, int weight);

/* Mixes two 8-8-8 pixels: a moved weight/256 of the way toward b.
 *
 * a, b    8-8-8 pixels; their top bytes are ignored.
 * weight  0 to 255: 0 gives a, 255 gives b exactly.  Not clamped: other
 *         weights make the channels spill into each other.
 * Returns the mixed pixel, top byte 0.
 *
 * With s = weight * 256 / 255 truncated (0..254 stay, 255 becomes 256) and
 * all arithmetic on 32-bit words modulo 2^32, products read as signed and
 * quotients truncated toward zero:
 *   rb = (a + ((b & 0xFF00FF) - (a & 0xFF00FF)) * s / 256) & 0xFF00FF
 *   g  = (a + ((b & 0x00FF00) - (a & 0x00FF00)) * s / 256) & 0x00FF00
 *   result = rb | g
 * Per channel: red becomes a.r + floor(((b.r - a.r) * s + a.g) / 256), green
 * a.g + floor(((b.g - a.g) * s + a.b) / 256) (the fraction left below a
 * channel lands on the next one of a); blue a.b + (b.b - a.b) * s / 256,
 * rounded by the sign of the red-blue product as blue in blend16. */
TUBEFX_API int blend32(int a, int b, int weight);

/* load_fitted's results. */
enum tubefx_load_result {
   TUBEFX_LOAD_OK = 0,          /* loaded and stretched over the target */
   TUBEFX_LOAD_CANNOT_OPEN = 1, /* no name; the file cannot be opened or read, or is not a regular file */
   TUBEFX_LOAD_REFUSED = 2,     /* not a file within the limits below (docs/effects.md lists the checks) */
   TUBEFX_LOAD_FAILED = 3       /* no target, no memory, the loader failed, or its depth is not target's */
};

/* The largest files load_fitted takes. */
enum {
   TUBEFX_LOAD_MAX_SIDE = 8192,     /* width, height and bytes per line of a plane */
   TUBEFX_LOAD_MAX_AREA = 16777216, /* pixels, and bytes per line times height */
   /* bytes: the header, 3 planes of TUBEFX_LOAD_MAX_AREA bytes stored as
    * runs of one (2 bytes a byte), the palette's marker and the palette */
   TUBEFX_LOAD_MAX_FILE = 128 + 2 * 3 * 16777216 + 1 + 768
};

/* Loads a PCX image and stretches it over the whole of a bitmap.
 *
 * target    the bitmap to fill, of the colour depth set with
 *           set_color_depth(); it keeps its size, whatever the image's.
 *           NULL gives TUBEFX_LOAD_FAILED (the checked build stops).
 * filename  the file's name; NULL gives TUBEFX_LOAD_CANNOT_OPEN.
 * palette   receives the file's palette (for a 24-bit image the loader's
 *           3-3-2 one); may be NULL.
 * Returns TUBEFX_LOAD_OK, or one of the failures above, with target and
 * palette untouched.  Nothing is printed.
 *
 * Takes run-length encoded PCX files of 8 bits per pixel in 1 plane (with
 * the 256-colour palette) or 3 planes (24-bit), within the limits above.  The
 * file is read once, into memory, and checked there; the library's loader
 * then decodes those bytes in the current colour depth and layout, and
 * stretch_blit() (nearest neighbour) covers target with the image.  The work
 * is bounded by the file's size: a refused file costs at most one buffer of
 * its size (none when its size or header is refused), and a file taken at
 * most its size plus 3 bytes a pixel (the decoded image) plus target's bytes
 * a pixel (its converted copy), under 210 MiB at the limits. */
TUBEFX_API int load_fitted(BITMAP *target, const char *filename, PALETTE palette);

/* Fades a frame toward the one before, in place: the demo's motion trail.
 *
 * trail  16-bit, at least 320x200; only read.
 * frame  16-bit, at least 320x200; rewritten in place.  May be trail.
 *
 * Over the top-left 320x200 area only, whatever the bitmaps' sizes and clip
 * rectangles, rows top to bottom and pixels left to right:
 *   frame(x, y) = blend16(frame(x, y), trail(x, y), 22)
 * so each pixel moves 22/32 of the way toward the trail's.  Pixels outside
 * that area are neither read nor written. */
TUBEFX_API void trail_blend16(const BITMAP *trail, BITMAP *frame);

/* Fades a 16-bit bitmap toward one colour.
 *
 * src     16-bit, at least as wide and as high as dst; only read.
 * dst     16-bit, written over its whole w x h.  May be src.
 * colour  a 5-6-5 pixel in the low 16 bits.
 * level   low 8 bits: 0..7 copy src, 248..255 fill dst with colour, 32
 *         steps of 8 between.
 *
 *   k = 31 - (level & 255) / 8
 *   dst(x, y) = blend16(colour, src(x, y), k)   for x < dst->w, y < dst->h
 * so the colour's share is 0 for levels 0..7, then 2/32, 3/32, ... up to
 * 32/32.  With colour 0 each channel becomes floor(v * s / 32), s =
 * k * 32 / 31 (blue rounding as in blend16). */
TUBEFX_API void tint16(const BITMAP *src, BITMAP *dst, int colour, int level);

/* Smears each row of a 16-bit bitmap to the right, in place.
 *
 * bmp    16-bit, rewritten over its whole w x h.
 * level  low 8 bits, as in tint16: 0..7 change nothing, 248..255 copy
 *        column 0 along the row.
 *
 * In each row column 0 is kept and, from column 1 left to right,
 *   p(x) = blend16(p(x - 1), p(x), k),   k = 31 - (level & 255) / 8
 * with p(x - 1) already smeared. */
TUBEFX_API void smear_rows16(BITMAP *bmp, int level);

/* Smears each row of a 32-bit bitmap to the right, in place.
 *
 * bmp    32-bit, rewritten over its whole w x h.
 * level  low 8 bits: 0 writes nothing, 255 copies column 0's colour along
 *        the row.
 *
 * In each row column 0 is kept, top byte too, and, from column 1 left to
 * right,
 *   p(x) = blend32(p(x), p(x - 1), level & 255)
 * with p(x - 1) already smeared, so at any level but 0 every pixel but
 * column 0 gets top byte 0.  The arguments come in the reverse order of
 * smear_rows16's, and the order decides the rounding. */
TUBEFX_API void smear_rows32(BITMAP *bmp, int level);

/* Crossfades two bitmaps into a third with a weight given at the corners.
 *
 * dst    written over the W x H area; may be src1 or src2.
 * src1   whole weight 0 gives its pixel.
 * src2   the top whole weight (31, or 255) gives its pixel.
 * top_left, top_right, bottom_right, bottom_left
 *        src2's share at each corner, 0 (all src1) to 256 (all src2).
 *        Outside 0..256 the pixels are unspecified (the channels spill),
 *        but nothing outside W x H is touched.
 * corner_fade16 takes W x H from src1 (dst and src2 at least that large),
 * corner_fade32 from dst (src1 and src2 at least that large); a W or H of 0
 * writes nothing.  All three are 16-bit (corner_fade16) or 32-bit bitmaps.
 *
 * The weight is signed 32-bit fixed point with 16 fraction bits, added
 * modulo 2^32, and S = 8191.875 (65535 / 8, whole weights 0..31) or
 * 65535.0 (0..255):
 *   left = trunc(top_left * S), right = trunc(top_right * S)
 *   left_step = trunc((bottom_left - top_left) * (S / H)), and right_step
 *   from the right corners likewise, in double
 *   for each row y: step = (right - left) / W (integer, truncated), v = left;
 *     for each x: dst(x, y) = blend16 or blend32 (src1(x, y), src2(x, y),
 *     v >> 16), then v += step;
 *     then left += left_step, right += right_step
 * So the last column and row fall a little short of the right and bottom
 * corners.  At the top-left pixel a corner c gives whole weight c - 1
 * (32-bit) or (c - 1) / 8 (16-bit), truncated, 0 for c = 0: 128 gives
 * 127/256 or 15/32, 256 the top weight. */
TUBEFX_API void corner_fade16(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left);
TUBEFX_API void corner_fade32(BITMAP *dst, const BITMAP *src1, const BITMAP *src2, int top_left, int top_right,
                   int bottom_right, int bottom_left);

/* Reads a bitmap at a fractional position, bilinearly, the bitmap tiling.
 *
 * bmp   16-bit (sample_wrap16) or 32-bit (sample_wrap32); only read, clip
 *       rectangle ignored.  A bitmap with no pixels (w or h 0) gives 0.
 * x, y  the position, any sign.  Keep |x| and |y| below 2^26 (16-bit) or
 *       2^23 (32-bit); beyond, the whole numbers' low bits are used as
 *       unbounded integer arithmetic gives them, and NaN and infinities
 *       read as 0.
 * Returns sample_wrap16: the 5-6-5 pixel as a signed 16-bit value (cast
 * to uint16_t to use it); sample_wrap32: the 8-8-8 pixel, top byte 0.
 *
 *   x0 = (trunc(x) & 0xFFFF) % w, x1 = (x0 + 1) % w; y0, y1 likewise with h
 *   fx = trunc(x * 32) & 31 (16-bit) or trunc(x * 256) & 255 (32-bit);
 *   fy likewise from y
 *   top = blend(p(x0, y0), p(x1, y0), fx), bottom = blend(p(x0, y1),
 *   p(x1, y1), fx), result = blend(top, bottom, fy)
 * with blend16 or blend32.  The & 0xFFFF comes before the % w, so the
 * tiling is seamless across 0 and 65536 only for sizes that divide 65536. */
TUBEFX_API int16_t sample_wrap16(const BITMAP *bmp, float x, float y);
TUBEFX_API int sample_wrap32(const BITMAP *bmp, float x, float y);

/* Reads a bitmap at n fractional positions in one call, a row at a time.
 *
 * bmp     as for sample_wrap16 (sample_wrap_row16) and sample_wrap32
 *         (sample_wrap_row32).
 * xs, ys  the n positions, x and y in two arrays.
 * n       how many; 0 or less writes nothing.
 * out     the n pixels; must not overlap xs, ys or the bitmap.
 *
 *   out[i] = sample_wrap16(bmp, xs[i], ys[i]) as uint16_t, or
 *   out[i] = sample_wrap32(bmp, xs[i], ys[i]),   i = 0 .. n - 1
 * bit for bit, for every float (out-of-range and non-finite ones too).  The
 * wrap costs a multiplication, not a division; with AVX2 eight positions
 * are read at a time. */
TUBEFX_API void sample_wrap_row16(const BITMAP *bmp, const float *xs, const float *ys, int n, uint16_t *out);
TUBEFX_API void sample_wrap_row32(const BITMAP *bmp, const float *xs, const float *ys, int n, uint32_t *out);

/* Blends a colour into the 2x2 pixels around a fractional position.
 *
 * bmp     16-bit (splat16) or 32-bit (splat32); only its clip rectangle
 *         (cl, ct inclusive, cr, cb exclusive) is written, whether or not
 *         clipping is on.
 * x, y    the position; beyond the int range a coordinate counts as the
 *         nearest int, and NaN is never drawn.
 * colour  5-6-5 (splat16) or 8-8-8 with its top byte unused (splat32).
 * Returns 1 when the 2x2 block is not wholly inside the clip rectangle
 * (nothing drawn), else 0.
 *
 * ix = trunc(x), iy = trunc(y); refused when ix < cl, ix >= cr - 1,
 * iy < ct or iy >= cb - 1.  With fx = trunc(x * 32) & 31, fy likewise,
 * M = 31 and s = 5 (splat32: x * 256, & 255, M = 255, s = 8), in this order
 * each pixel becomes blend16 or blend32 (pixel, colour, weight):
 *   (ix, iy)           ((M - fx) * (M - fy)) >> s
 *   (ix + 1, iy)       ((M - fy) * fx) >> s
 *   (ix + 1, iy + 1)   (fx * fy) >> s
 *   (ix, iy + 1)       ((M - fx) * fy) >> s
 * All four are rewritten, weight 0 too (splat32 clears their top bytes).
 * The largest weight is 30 (254): a point on a pixel covers it 30/32. */
TUBEFX_API int splat16(BITMAP *bmp, float x, float y, uint16_t colour);
TUBEFX_API int splat32(BITMAP *bmp, float x, float y, int colour);

/* Blends a colour into the 2x2 blocks around many positions, in order.
 *
 * bmp, colour  as for splat16 (splats16) and splat32 (splats32).
 * xy           the n positions as pairs x0, y0, x1, y1, ...; must not
 *              overlap the bitmap's pixels.
 * n            how many; 0 or less draws nothing.
 * Returns how many of them the clip test refused.
 *
 *   for i = 0 .. n - 1: refused += splat16(bmp, xy[2i], xy[2i + 1], colour)
 * (splat32 likewise), so overlapping splats blend over one another in that
 * order.  The blocks of the splats ahead are fetched while the current ones
 * are drawn. */
TUBEFX_API int splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour);
TUBEFX_API int splats32(BITMAP *bmp, const float *xy, int n, int colour);

/* Draws an anti-aliased line: a row of splats from one point toward another.
 *
 * bmp, colour     as for splat16 (aa_line16) and splat32 (aa_line32).
 * x1, y1, x2, y2  the start and the end point, which is not plotted.
 * Returns 1 (nothing drawn) when neither end point passes cl <= x < cr - 1
 * and ct <= y < cb - 1, compared in float (not truncated), even when the
 * line crosses the clip rectangle; else 0.
 *
 *   dx = x2 - x1, dy = y2 - y1, in double
 *   n = max(|trunc(dx + 0.5)|, |trunc(dy + 0.5)|)
 * each axis's difference rounded to nearest, halves up, and one less when
 * it is negative, never below 0 (dx = -4 counts 3, -1.4 counts 0): from
 * (5, 5) to (1, 8.6), 4 splats.  If n = 0 (both differences strictly
 * between -1.5 and 0.5) aa_line16 splats once at (x1, y1) and aa_line32
 * draws nothing.
 * Else, with sx = (float)(dx / n) and sy = (float)(dy / n), n splats, the
 * first at (x1, y1) and each next one at x = x + sx, y = y + sy summed in
 * float, step by step; each splat makes its own clip test.  Positions
 * more than a pixel outside the clip rectangle cost the additions only, and
 * the line stops once every later splat would be refused: what is drawn is
 * the same, and the work stays bounded for huge or non-finite coordinates. */
TUBEFX_API int aa_line16(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour);
TUBEFX_API int aa_line32(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour);

/* ---- blend16 and blend32 inline ---------------------------------------------
 * With GCC and clang the header also gives bodies of blend16 and blend32, so
 * that a caller's per-pixel loop is not a call per pixel.  They are GNU
 * "extern inline" definitions (the gnu_inline attribute): used only where a
 * call is inlined and never compiled on their own, so a call that is not
 * inlined (at -O0) and &blend16 reach the library's one external definition,
 * in C89, C99 and later, their GNU dialects and C++ alike.  Plain "inline"
 * means a different thing in each: a C99 inline definition may use no static
 * helper and needs one file to provide the external definition, a gnu89 one
 * is an external definition in every file, a C++ one is emitted by every file
 * that does not inline it.  The bodies give the library's bits for every int
 * argument, relying on GCC's and clang's documented conversion to int32_t
 * (modulo 2^32) and arithmetic right shift of negative values.  Define
 * TUBEFX_NO_INLINE_BLENDS before including the header for the declarations
 * alone. */
#if defined(__GNUC__) && !defined(TUBEFX_NO_INLINE_BLENDS)

/* C casts in C, static_cast in C++ (no -Wold-style-cast), as in core.h. */
#ifdef __cplusplus
#define TUBEFX_TO_(type, value) static_cast<type>(value)
#else
#define TUBEFX_TO_(type, value) ((type)(value))
#endif

extern __inline__ __attribute__((__gnu_inline__)) int blend16(int a, int b, int weight)
{
   /* the low 16 bits of a and b, as the core's blend takes them */
   return tubefx_blend16(TUBEFX_TO_(uint16_t, a), TUBEFX_TO_(uint16_t, b), weight);
}

extern __inline__ __attribute__((__gnu_inline__)) int blend32(int a, int b, int weight)
{
   return TUBEFX_TO_(int, tubefx_blend32(TUBEFX_TO_(uint32_t, a), TUBEFX_TO_(uint32_t, b), weight));
}

#undef TUBEFX_TO_

#endif

#ifdef __cplusplus
}
#endif

#endif
