/* tubefx core: bit-exact packed-pixel routines over plain pixel buffers,
 * 16-bit (5-6-5) and 32-bit (8-8-8), for C99 and C++.  It includes no
 * platform header: any program that has pixels in memory (an SDL surface,
 * an Allegro 5 locked region, a framebuffer, an array) can call it.
 * <tubefx/effects.h> gives the same routines over Allegro 4 bitmaps.
 * This header's comments are the exact rule of every routine (shown with an
 * anchor per routine in docs/reference.md, made from them); docs/effects.md
 * is the guide: which routine for a job, formats, examples, pictures, costs.
 *
 * Views: a tubefx_view names pixels it does not own.  Pixel (x, y) is the
 * uint16_t (16-bit routines) or uint32_t (32-bit routines) at
 *   (char *)pixels + y * pitch + x * depth / 8
 * for 0 <= x < w, 0 <= y < h.  pixels and pitch are multiples of the pixel
 * size; the pitch may be larger than a row (padding, never read or written)
 * and negative (a bottom-up buffer: pixels is then its top row's first
 * pixel).  A view of some rows or columns of another is a view
 * (tubefx_sub_view).  The routines address pixels by their suffix; depth
 * (16 or 32) is for callers and for the checked build.  Every view is
 * passed as const tubefx_view *: the record is only read; a source's pixels
 * are only read, a destination's written.
 *
 * Pixel layout: the routines work on three fields, bits 11-15, 5-10 and 0-4
 * of a 16-bit pixel and bits 16-23, 8-15 and 0-7 of a 32-bit one, named red,
 * green and blue here; the top byte of a 32-bit pixel carries no colour and
 * every 32-bit pixel a routine mixes or returns has it 0.  SDL's
 * SDL_PIXELFORMAT_RGB565 and SDL_PIXELFORMAT_XRGB8888 and Allegro 5's
 * ALLEGRO_PIXEL_FORMAT_RGB_565 and ALLEGRO_PIXEL_FORMAT_XRGB_8888 are that
 * layout.  In a format with alpha in the top byte (ARGB8888), the mixed
 * pixels come out with alpha 0, fully transparent: use the X formats.
 * tubefx_rgb16 and tubefx_rgb32 make a pixel of this layout from red, green
 * and blue, and tubefx_red16 and the like take one apart, so that a program
 * need not know the bits.
 *
 * Levels: an int of which only the low 8 bits count, 0 no effect and 255
 * the full effect.  Positions: floats whose whole parts truncate toward zero
 * and whose fraction is the low bits of trunc(x * 32) (16-bit routines) or
 * trunc(x * 256) (32-bit).  Every mixed pixel is one tubefx_blend16 or
 * tubefx_blend32 step, but for the lit triangles' (their own blend, stated
 * at tubefx_triangle16), so the results are exact to the bit and the same
 * on every CPU and SIMD path.  No routine allocates or keeps state.
 *
 * Overlap: a source and the destination may be the same view, or views of
 * the same pixels.  Where they overlap in memory otherwise (views of one
 * buffer a pixel or a row apart, or with other pitches), the result is that
 * of the plain loop, rows top to bottom and pixels left to right, each pixel
 * read and written before the next.
 *
 * Threads: the routines may run at once from several threads on pixels that
 * do not overlap (a destination's rows split into bands, say).
 *
 * Bands: a routine whose rows are independent gives the same pixels run over
 * views of horizontal bands of its views (tubefx_sub_view), each band from a
 * thread of the caller's, in any order or at once, as in one call on the
 * whole: tubefx_mix16/32, tubefx_tint16/32 and tubefx_smear_rows16/32.  The
 * corner fade's weights come from the whole area's corners and height: a
 * band of it is tubefx_corner_fade_rows16/32 on the whole views.  The trail
 * is not band-safe as such: it works on a fixed 320x200 from the top-left of
 * its views, which a band's view shifts and cuts (tubefx_mix16 at weight 22
 * over bands of that 320x200 is).  Nor are the splats and lines: a splat's
 * 2x2 block spans two rows and may fall across two bands, where blocks
 * share a pixel their order decides it, a line crosses bands, and the clip,
 * not the view, bounds what they draw.  A thread may draw the splats that
 * lie in its own band with that band as the clip, in their order.  A
 * triangle drawn with a band as its clip is not a band of the whole one:
 * the clip moves the interpolated texture positions as Allegro's does,
 * which changes pixels inside it; the rectangle fill is band-safe that
 * way (each band its own clip).  The library starts no threads and keeps no state but the SIMD path, chosen
 * once.
 *
 * Preconditions (non-null views and pixels, the routine's depth, w and h of
 * 0 or more, |pitch| >= w * depth / 8, a clip within the view, the sizes each
 * routine reads) are the caller's: the library as normally built checks
 * none of them.  Built with -DTUBEFX_CHECKED=ON it checks every one, and a
 * violation prints one line on stderr, such as
 *   tubefx_tint16: dst has depth 32; tubefx_tint16 needs 16-bit views
 * and aborts.
 */
#ifndef TUBEFX_CORE_H
#define TUBEFX_CORE_H

#include <stddef.h>
#include <stdint.h>
#include <tubefx/version.h>

/* The library's public names; everything else it has stays inside it. */
#if defined(__GNUC__)
#define TUBEFX_API __attribute__((__visibility__("default")))
#else
#define TUBEFX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tubefx_view {
   void *pixels;    /* pixel (0, 0) */
   ptrdiff_t pitch; /* bytes from a row to the next; negative for bottom-up buffers */
   int w, h;        /* size in pixels */
   int depth;       /* 16: 5-6-5 in a uint16_t; 32: 8-8-8 in the low 24 bits of a uint32_t */
} tubefx_view;

/* A rectangle: columns x .. x + w - 1 of rows y .. y + h - 1. */
typedef struct tubefx_rect {
   int x, y, w, h;
} tubefx_rect;

/* The library's version, "MAJOR.MINOR.PATCH" (TUBEFX_VERSION_STRING of the
 * library that runs, which may be newer than the header's). */
TUBEFX_API const char *tubefx_version(void);

/* The SIMD path in force: "avx512", "avx2", "sse2", "neon", "wasm" or
 * "off" (the plain loops).  The best one the CPU runs, or a TUBEFX_SIMD in
 * the environment that names a path of the CPU's family (x86-64: off,
 * sse2, avx2, avx512; aarch64: off, neon; WebAssembly: off, wasm), in any
 * case, gives that path, or the best below it that the CPU runs (another
 * value gives the default, with a line on stderr).  On WebAssembly the path
 * is the module's: wasm in a build with SIMD128 (which loads only where the
 * engine has it), off in the plain one.  Chosen once, at the first call of any routine, safely
 * when that comes from several threads at once.  Each routine takes this
 * path or one below it (tubefx_simd_path_of); every path gives the same
 * pixels. */
TUBEFX_API const char *tubefx_simd_path(void);

/* The SIMD path a routine takes, named as tubefx_simd_path() names them:
 * routine is the name of one of the pixel routines below, such as
 * "tubefx_smear_rows16" (the Allegro 4 layer's routine of the same name
 * without "tubefx_" takes the same path).  Where TUBEFX_SIMD is unset, each
 * routine takes the path that measures fastest for it on the CPU: on a CPU
 * with avx512, avx2 for the smears, the splats and the lines and avx512 for
 * the rest, elsewhere (avx2, sse2, neon, wasm, off) tubefx_simd_path() for
 * every routine.  TUBEFX_SIMD=<path> (avx512 too) puts every routine on that
 * path, lowered to what the CPU runs, but for the splats and the lines,
 * which have no avx512 body and take avx2's.  The triangles, whose only
 * vector bodies are avx2 ones, take avx2 where the path is avx2 or avx512
 * and the plain loops elsewhere.  The routines without a vector body (the
 * single calls tubefx_blend16/32, tubefx_sample_wrap16/32 and
 * tubefx_splat16/32, the rectangle fills, the PCX routines and the
 * stretches) give "off".
 * NULL for NULL and for any other name, the calls that mix no pixels
 * (tubefx_version, tubefx_simd_path, tubefx_simd_path_of, tubefx_sub_view
 * and the pixel helpers tubefx_rgb16 .. tubefx_blue32) among them.  Chosen
 * with tubefx_simd_path(). */
TUBEFX_API const char *tubefx_simd_path_of(const char *routine);

/* The part of a view inside a rectangle of it: the rectangle is cut to the
 * view first, so the result has w and h of 0 or more and lies within it.
 * Its pixels are the view's pixel at the cut's top-left corner; where the
 * cut has no pixels, that corner is moved in to the view's last column and
 * row, so the result never points outside the view (a view with no pixels
 * gives its own pixels, which may be NULL). */
TUBEFX_API tubefx_view tubefx_sub_view(const tubefx_view *view, const tubefx_rect *rect);

/* Packs a colour into a 5-6-5 pixel: the top 5, 6 and 5 bits of red, green
 * and blue, as Allegro 4's makecol16 packs them in this layout.
 *
 * r, g, b  0 to 255; only the low 8 bits of each count.
 *   result = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 */
TUBEFX_API uint16_t tubefx_rgb16(int r, int g, int b);

/* Packs a colour into an 8-8-8 pixel with top byte 0, as Allegro 4's
 * makecol32 packs it in this layout.
 *
 * r, g, b  0 to 255; only the low 8 bits of each count.
 *   result = r << 16 | g << 8 | b */
TUBEFX_API uint32_t tubefx_rgb32(int r, int g, int b);

/* The red, green or blue of a 5-6-5 pixel, 0 to 255: the field's bits
 * repeated below themselves to fill 8 bits, as Allegro 4's getr16, getg16
 * and getb16 widen them in this layout.  0 gives 0 and a full field 255,
 * and tubefx_rgb16 of the three gives the pixel back.  With R = c >> 11,
 * G = c >> 5 & 63 and B = c & 31:
 *   red = R << 3 | R >> 2, green = G << 2 | G >> 4, blue = B << 3 | B >> 2 */
TUBEFX_API int tubefx_red16(uint16_t c);
TUBEFX_API int tubefx_green16(uint16_t c);
TUBEFX_API int tubefx_blue16(uint16_t c);

/* The red, green or blue of an 8-8-8 pixel, 0 to 255: bits 16-23, 8-15 or
 * 0-7, as Allegro 4's getr32, getg32 and getb32 read them in this layout;
 * the top byte is ignored. */
TUBEFX_API int tubefx_red32(uint32_t c);
TUBEFX_API int tubefx_green32(uint32_t c);
TUBEFX_API int tubefx_blue32(uint32_t c);

/* Mixes two 5-6-5 pixels: a moved weight/32 of the way toward b.
 *
 * weight  0 to 31: 0 gives a, 31 gives b exactly.  Not clamped: other
 *         weights make the channels spill into each other.
 *
 * With s = weight * 32 / 31 truncated (0..30 stay, 31 becomes 32), the
 * spread form S(v) = (v | v << 16) & 0x07E0F81F and all arithmetic on 32-bit
 * words modulo 2^32:
 *   p = (S(b) - S(a)) * s, read as signed
 *   r = S(a) + p / 32, the quotient truncated toward zero
 *   result = (r & 0xF81F) | (r >> 16 & 0x07E0)
 * Per channel, d = b - a: red and green become a + floor(d * s / 32); blue
 * becomes a + d * s / 32 rounded down where p reads >= 0 and up where p
 * reads < 0. */
TUBEFX_API uint16_t tubefx_blend16(uint16_t a, uint16_t b, int weight);

/* Mixes two 8-8-8 pixels: a moved weight/256 of the way toward b.
 *
 * a, b    their top bytes are ignored; the result's is 0.
 * weight  0 to 255: 0 gives a, 255 gives b exactly.  Not clamped.
 *
 * With s = weight * 256 / 255 truncated (0..254 stay, 255 becomes 256),
 * products read as signed and quotients truncated toward zero:
 *   rb = (a + ((b & 0xFF00FF) - (a & 0xFF00FF)) * s / 256) & 0xFF00FF
 *   g  = (a + ((b & 0x00FF00) - (a & 0x00FF00)) * s / 256) & 0x00FF00
 *   result = rb | g
 * Per channel: red becomes a.r + floor(((b.r - a.r) * s + a.g) / 256), green
 * a.g + floor(((b.g - a.g) * s + a.b) / 256); blue a.b + (b.b - a.b) * s /
 * 256, rounded by the sign of the red-blue product as blue in blend16. */
TUBEFX_API uint32_t tubefx_blend32(uint32_t a, uint32_t b, int weight);

/* Mixes two views into a third, pixel by pixel, with one weight.
 *
 * dst     written over its whole w x h; may be a or b.
 * a, b    at least as large as dst; only read.
 *   dst(x, y) = tubefx_blend16 / tubefx_blend32 (a(x, y), b(x, y), weight)
 * with the weight as those take it (not clamped). */
TUBEFX_API void tubefx_mix16(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight);
TUBEFX_API void tubefx_mix32(const tubefx_view *dst, const tubefx_view *a, const tubefx_view *b, int weight);

/* Fades a frame toward the one before, in place: the demo's motion trail.
 *
 * trail  16-bit, at least 320x200; only read.
 * frame  16-bit, at least 320x200; rewritten in place.  May be trail.
 *
 * Over the top-left 320x200 pixels only, whatever the views' sizes:
 *   frame(x, y) = tubefx_blend16(frame(x, y), trail(x, y), 22)
 * that is, tubefx_mix16 of the top-left 320x200 of frame, frame and trail,
 * at weight 22. */
TUBEFX_API void tubefx_trail_blend16(const tubefx_view *trail, const tubefx_view *frame);

/* Fades a view toward one colour.
 *
 * src     at least as wide and as high as dst; only read.
 * dst     written over its whole w x h.  May be src.
 * level   low 8 bits.
 * tubefx_tint16: 0..7 copy src, 248..255 fill dst with colour, 32 steps of
 * 8 between (the colour's share is 0, then 2/32, 3/32, ... up to 32/32):
 *   dst(x, y) = tubefx_blend16(colour, src(x, y), 31 - (level & 255) / 8)
 * tubefx_tint32: 0 copies src (top byte cleared), 255 fills with colour:
 *   dst(x, y) = tubefx_blend32(src(x, y), colour, level & 255) */
TUBEFX_API void tubefx_tint16(const tubefx_view *src, const tubefx_view *dst, uint16_t colour, int level);
TUBEFX_API void tubefx_tint32(const tubefx_view *src, const tubefx_view *dst, uint32_t colour, int level);

/* Smears each row of a view to the right, in place, over its whole w x h.
 * Column 0 is kept and, from column 1 left to right, with p(x - 1) already
 * smeared:
 * tubefx_smear_rows16: p(x) = tubefx_blend16(p(x - 1), p(x), 31 - (level & 255) / 8)
 *   (levels 0..7 change nothing, 248..255 copy column 0 along the row);
 * tubefx_smear_rows32: p(x) = tubefx_blend32(p(x), p(x - 1), level & 255)
 *   (level 0 writes nothing, 255 copies column 0's colour along the row;
 *   at any other level every pixel but column 0 gets top byte 0). */
TUBEFX_API void tubefx_smear_rows16(const tubefx_view *view, int level);
TUBEFX_API void tubefx_smear_rows32(const tubefx_view *view, int level);

/* Crossfades two views into a third with a weight given at the corners.
 *
 * dst    written over the W x H area; may be src1 or src2.
 * src1   whole weight 0 gives its pixel.
 * src2   the top whole weight (31, or 255) gives its pixel.
 * top_left, top_right, bottom_right, bottom_left (clockwise)
 *        src2's share at each corner, 0 (all src1) to 256 (all src2).
 *        Outside 0..256 the pixels are unspecified (the channels spill),
 *        but nothing outside W x H is touched.
 * tubefx_corner_fade16 takes W x H from src1 (dst and src2 at least that
 * large), tubefx_corner_fade32 from dst (src1 and src2 at least that large).
 *
 * The weight is signed 32-bit fixed point with 16 fraction bits, added
 * modulo 2^32, and S = 8191.875 (whole weights 0..31) or 65535.0 (0..255):
 *   left = trunc(top_left * S), right = trunc(top_right * S)
 *   left_step = trunc((bottom_left - top_left) * (S / H)), and right_step
 *   from the right corners likewise, in double
 *   for each row y: step = (right - left) / W (integer, truncated), v = left;
 *     for each x: dst(x, y) = blend (src1(x, y), src2(x, y), v >> 16),
 *     then v += step;
 *     then left += left_step, right += right_step */
TUBEFX_API void tubefx_corner_fade16(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                                     int top_left, int top_right, int bottom_right, int bottom_left);
TUBEFX_API void tubefx_corner_fade32(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                                     int top_left, int top_right, int bottom_right, int bottom_left);

/* Rows y0 .. y1 - 1 of the crossfade of the whole: the band form.
 *
 * dst, src1, src2, the corners  as tubefx_corner_fade16 / 32 take them: the
 *        whole views, W x H from src1 (16-bit) or dst (32-bit).
 * y0, y1 0 <= y0 <= y1 <= H.
 * Writes rows y0 .. y1 - 1 of dst's W x H and nothing else, each pixel what
 * tubefx_corner_fade16 / 32 on the whole views give it: the row's edge
 * values are left and right after y0 steps (left + y0 * left_step modulo
 * 2^32).  tubefx_corner_fade16 / 32 are these over 0 .. H; bands that cover
 * 0 .. H, from as many threads, give the whole call's pixels. */
TUBEFX_API void tubefx_corner_fade_rows16(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                                          int top_left, int top_right, int bottom_right, int bottom_left, int y0,
                                          int y1);
TUBEFX_API void tubefx_corner_fade_rows32(const tubefx_view *dst, const tubefx_view *src1, const tubefx_view *src2,
                                          int top_left, int top_right, int bottom_right, int bottom_left, int y0,
                                          int y1);

/* Reads a view at a fractional position, bilinearly, the view tiling.
 *
 * view  only read; a view with no pixels (w or h 0) gives 0.
 * x, y  any sign.  Keep |x| and |y| below 2^26 (16-bit) or 2^23 (32-bit);
 *       beyond, the whole numbers' low bits are used as unbounded integer
 *       arithmetic gives them, and NaN and infinities read as 0.
 *
 *   x0 = (trunc(x) & 0xFFFF) % w, x1 = (x0 + 1) % w; y0, y1 likewise with h
 *   fx = trunc(x * 32) & 31 (16-bit) or trunc(x * 256) & 255 (32-bit);
 *   fy likewise from y
 *   top = blend(p(x0, y0), p(x1, y0), fx), bottom = blend(p(x0, y1),
 *   p(x1, y1), fx), result = blend(top, bottom, fy) */
TUBEFX_API uint16_t tubefx_sample_wrap16(const tubefx_view *view, float x, float y);
TUBEFX_API uint32_t tubefx_sample_wrap32(const tubefx_view *view, float x, float y);

/* Reads a view at n fractional positions in one call:
 *   out[i] = tubefx_sample_wrap16 / 32 (view, xs[i], ys[i]),  i < n
 * bit for bit; n of 0 or less writes nothing.  out must not overlap xs, ys
 * or the view's pixels.  A sample is far cheaper than single calls. */
TUBEFX_API void tubefx_sample_wrap_row16(const tubefx_view *view, const float *xs, const float *ys, int n,
                                         uint16_t *out);
TUBEFX_API void tubefx_sample_wrap_row32(const tubefx_view *view, const float *xs, const float *ys, int n,
                                         uint32_t *out);

/* Blends a colour into the 2x2 pixels around a fractional position.
 *
 * clip    the pixels that may be written: NULL for the whole view, else a
 *         rectangle within it (a w or h of 0 or less refuses every splat).
 * x, y    the position; beyond the int range a coordinate counts as the
 *         nearest int, and NaN is never drawn.
 * Returns 1 when the 2x2 block is not wholly inside the clip rectangle
 * (nothing drawn), else 0.
 *
 * ix = trunc(x), iy = trunc(y); with fx = trunc(x * 32) & 31, fy likewise,
 * M = 31 and s = 5 (32-bit: x * 256, & 255, M = 255, s = 8), in this order
 * each pixel becomes blend (pixel, colour, weight):
 *   (ix, iy)           ((M - fx) * (M - fy)) >> s
 *   (ix + 1, iy)       ((M - fy) * fx) >> s
 *   (ix + 1, iy + 1)   (fx * fy) >> s
 *   (ix, iy + 1)       ((M - fx) * fy) >> s */
TUBEFX_API int tubefx_splat16(const tubefx_view *view, const tubefx_rect *clip, float x, float y,
                              uint16_t colour);
TUBEFX_API int tubefx_splat32(const tubefx_view *view, const tubefx_rect *clip, float x, float y,
                              uint32_t colour);

/* The splats at n positions xy = x0, y0, x1, y1, ..., in order (a splat
 * sees what the ones before it wrote); xy must not overlap the view's
 * pixels.  Returns how many the clip test refused.  A splat is far cheaper
 * than single calls. */
TUBEFX_API int tubefx_splats16(const tubefx_view *view, const tubefx_rect *clip, const float *xy, int n,
                               uint16_t colour);
TUBEFX_API int tubefx_splats32(const tubefx_view *view, const tubefx_rect *clip, const float *xy, int n,
                               uint32_t colour);

/* Draws an anti-aliased line: a row of splats from (x1, y1) toward (x2, y2),
 * which is not plotted.  Returns 1 (nothing drawn) when neither end point
 * passes cl <= x < cr - 1 and ct <= y < cb - 1 of the clip rectangle, in
 * float; else 0.
 *
 *   dx = x2 - x1, dy = y2 - y1, in double
 *   n = max(|trunc(dx + 0.5)|, |trunc(dy + 0.5)|)
 * If n = 0 tubefx_aa_line16 splats once at (x1, y1) and tubefx_aa_line32
 * draws nothing.  Else, with sx = (float)(dx / n) and sy = (float)(dy / n),
 * n splats, the first at (x1, y1) and each next one at x = x + sx, y = y +
 * sy summed in float, step by step; each splat makes its own clip test. */
TUBEFX_API int tubefx_aa_line16(const tubefx_view *view, const tubefx_rect *clip, float x1, float y1, float x2,
                                float y2, uint16_t colour);
TUBEFX_API int tubefx_aa_line32(const tubefx_view *view, const tubefx_rect *clip, float x1, float y1, float x2,
                                float y2, uint32_t colour);

/* ---- textured triangles and the rectangle fill -----------------------------
 * Allegro 4.4's triangle3d_f and rectfill on a memory bitmap, to the bit:
 * what those give on a bitmap of the view's size, clip rectangle and
 * pixels, these give on the view, on every CPU.  The triangles are the one
 * exception to "every mixed pixel is one blend step": their lit pixels are
 * the library's own blend, below. */

/* A vertex: Allegro's V3D_f, field for field.  x, y: the position in pixels;
 * z: the depth (perspective types; > 0); u, v: the texture position in
 * texels, wrapped over the texture; c: the light level 0 to 255 (lit types). */
typedef struct tubefx_vertex {
   float x, y, z, u, v;
   int c;
} tubefx_vertex;

/* The triangle types: Allegro's POLYTYPE_PTEX, POLYTYPE_ATEX,
 * POLYTYPE_PTEX_LIT and POLYTYPE_ATEX_LIT, with the same values.  PTEX is
 * perspective-correct, ATEX affine; the LIT types move each texel toward the
 * light colour by the light level interpolated from the vertices' c. */
enum { TUBEFX_ATEX = 3, TUBEFX_PTEX = 4, TUBEFX_ATEX_LIT = 7, TUBEFX_PTEX_LIT = 8 };

/* Draws a textured triangle: triangle3d_f(bmp, type, texture, v1, v2, v3).
 *
 * dst      written only inside the clip; pixels are written top to bottom,
 *          left to right, each texel read just before its pixel is written
 *          (so the texture may even be dst).
 * texture  the same depth as dst; width and height powers of two from 1 to
 *          32768; only read.  Texel (u, v) is the one at (whole part of u mod
 *          width, whole part of v mod height), copied as it is (a 32-bit
 *          texel's top byte too) by the unlit types.
 * clip     the bitmap's clip rectangle: NULL for the whole view, else within
 *          the view (a w or h of 0 or less draws nothing).
 * type     TUBEFX_PTEX, TUBEFX_ATEX, TUBEFX_PTEX_LIT or TUBEFX_ATEX_LIT;
 *          another value draws nothing.
 * v1..v3   any order; for the PTEX types each z > 0, for the LIT types each c
 *          from 0 to 255.
 * light_colour  for the LIT types, the colour of set_trans_blender(r, g, b,
 *          a): makecol(r, g, b) in the view's layout, (r >> 3) << 11 |
 *          (g >> 2) << 5 | b >> 3 or r << 16 | g << 8 | b.
 *
 * The lit blend.  With n the whole part of a pixel's interpolated light
 * level (within 0 to 255, or one beyond at a triangle's rim) and arithmetic
 * on 64-bit unsigned words (n widened with its sign, products and quotients
 * modulo 2^64):
 *   16-bit: k = (n + 1) / 8, 0 when n is 0; X, Y the texel and the light
 *     colour spread as (p | p << 16) & 0x07E0F81F;
 *     r = ((X - Y) * k / 32 + Y) & 0x07E0F81F; pixel = (r | r >> 16) & 0xFFFF
 *   32-bit: k = n + 1, 0 when n is 0; X the texel, Y the light colour;
 *     rb = ((X & 0xFF00FF) - (Y & 0xFF00FF)) * k / 256 + Y;
 *     g = ((X & 0xFF00) - (Y & 0xFF00)) * k / 256 + (Y & 0xFF00);
 *     pixel = (rb & 0xFF00FF) | (g & 0xFF00)
 * That is, per channel and to within the packed rounding, the texel's share
 * is k/32 (k/256): level 255 shows the texel, level 0 the light colour.  It
 * is Allegro's _blender_trans16 and _blender_trans24 of the texel toward the
 * light colour at n; no tubefx_blend16/32 weight gives it.
 *
 * Range.  The pixels equal the library's for vertices whose x and y lie
 * within 16384 pixels of the view (and |u|, |v| below 32768).  Beyond,
 * where the library's fixed-point conversions saturate, the triangle still
 * writes only inside the view and the clip and nothing is undefined
 * behaviour (NaN and infinities included), but its pixels may differ from
 * the library's.  Where the middle vertex lies exactly on the long edge in
 * 16.16 fixed point, the library interpolates along the rows with values it
 * never set; these take them as 0.  errno is left alone. */
TUBEFX_API void tubefx_triangle16(const tubefx_view *dst, const tubefx_view *texture, const tubefx_rect *clip,
                                  int type, const tubefx_vertex *v1, const tubefx_vertex *v2,
                                  const tubefx_vertex *v3, uint32_t light_colour);
TUBEFX_API void tubefx_triangle32(const tubefx_view *dst, const tubefx_view *texture, const tubefx_rect *clip,
                                  int type, const tubefx_vertex *v1, const tubefx_vertex *v2,
                                  const tubefx_vertex *v3, uint32_t light_colour);

/* Fills a rectangle: rectfill(bmp, x1, y1, x2, y2, colour).  Both corners
 * are included, in any order, and the rectangle is cut to the clip (NULL:
 * the whole view).  Each pixel becomes colour as it is: its low 16 bits in
 * tubefx_rectfill16, all 32 in tubefx_rectfill32. */
TUBEFX_API void tubefx_rectfill16(const tubefx_view *dst, const tubefx_rect *clip, int x1, int y1, int x2, int y2,
                                  uint32_t colour);
TUBEFX_API void tubefx_rectfill32(const tubefx_view *dst, const tubefx_rect *clip, int x1, int y1, int x2, int y2,
                                  uint32_t colour);

/* ---- PCX images and the stretch ---------------------------------------------
 * A PCX file held in memory, read and decoded into a caller's view without
 * allocating, then stretched: what the Allegro 4 layer's load_fitted gives
 * through Allegro 4's loader, its default colour conversion and
 * stretch_blit(), to the bit, in the layout above.  For a texture:
 *
 *   int w, h;
 *   if (tubefx_pcx_info(data, size, &w, &h) == TUBEFX_PCX_OK) {
 *      tubefx_view image = {buffer, w * 2, w, h, 16};    (w * h pixels, yours)
 *      tubefx_pcx_decode16(data, size, &image);
 *      tubefx_stretch16(&texture, &image);
 *   }
 *
 * The file is `size` bytes at `data`, the whole file; nothing outside them is
 * read, whatever they hold, and the work is bounded by their number.  Taken
 * are run-length encoded PCX files (manufacturer 10, encoding 1) of 8 bits a
 * pixel in 1 plane, with the 256-colour palette after the image data (the
 * first byte 12 after it, then 768 bytes of red, green, blue), or in 3 planes
 * (24-bit), with a window whose maximum is not below its minimum, bytes
 * per line of a plane not below the width, sizes within the limits below,
 * and image data there in full, no run reaching past the end of its scan
 * line.  docs/effects.md lists the checks one by one; load_fitted makes the
 * same ones. */

/* The PCX routines' results.  TUBEFX_PCX_OK and TUBEFX_PCX_REFUSED are the
 * Allegro 4 layer's TUBEFX_LOAD_OK and TUBEFX_LOAD_REFUSED; the values 1 and
 * 3 are the layer's own (a file that cannot be opened, a target it cannot
 * fill). */
enum tubefx_pcx_result {
   TUBEFX_PCX_OK = 0,             /* taken */
   TUBEFX_PCX_REFUSED = 2,        /* not a file that is taken (see above) */
   TUBEFX_PCX_VIEW_TOO_SMALL = 4  /* decode: the image is wider or higher than dst */
};

/* The largest files taken. */
enum {
   TUBEFX_PCX_MAX_SIDE = 8192,     /* width, height and bytes per line of a plane */
   TUBEFX_PCX_MAX_AREA = 16777216, /* pixels, and bytes per line times height */
   /* bytes: the 128-byte header, 3 planes of TUBEFX_PCX_MAX_AREA bytes stored
    * as runs of one (2 bytes a byte), the palette's marker and the palette */
   TUBEFX_PCX_MAX_FILE = 128 + 2 * 3 * 16777216 + 1 + 768
};

/* Checks a PCX file and gives its size.
 *
 * data, size  the file; data may be NULL when size is below 128.
 * w, h        receive the image's width and height (1 to 8192 each) when
 *             it is taken; each may be NULL.  Untouched otherwise.
 * Returns TUBEFX_PCX_OK or TUBEFX_PCX_REFUSED. */
TUBEFX_API int tubefx_pcx_info(const void *data, size_t size, int *w, int *h);

/* Decodes a PCX file into the top-left w x h pixels of a view.
 *
 * data, size  the file, as tubefx_pcx_info takes it; it must not overlap
 *             dst's pixels.
 * dst         at least as wide and as high as the image (w x h from
 *             tubefx_pcx_info); only its top-left w x h is written.
 * Returns TUBEFX_PCX_OK, or TUBEFX_PCX_REFUSED for a file tubefx_pcx_info
 * refuses, or TUBEFX_PCX_VIEW_TOO_SMALL; on either failure nothing is
 * written.
 *
 * A 24-bit pixel of red, green and blue bytes r, g, b becomes
 *   tubefx_pcx_decode16: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
 *   tubefx_pcx_decode32: r << 16 | g << 8 | b   (top byte 0)
 * A paletted pixel is its palette entry's bytes, each first taken to 6 bits
 * and back to 8 as Allegro 4 does, v = (v >> 2) << 2 | v >> 6 (the top two
 * bits repeated below), then as a 24-bit pixel; at 16 bits that is the
 * entry's bytes as they are.  No dithering. */
TUBEFX_API int tubefx_pcx_decode16(const void *data, size_t size, const tubefx_view *dst);
TUBEFX_API int tubefx_pcx_decode32(const void *data, size_t size, const tubefx_view *dst);

/* Stretches a whole view over the whole of another, nearest neighbour:
 * Allegro 4's stretch_blit(src, dst, 0, 0, src->w, src->h, 0, 0, dst->w,
 * dst->h) on memory bitmaps without a clip.
 *
 * dst   written over its whole w x h.
 * src   only read.  When either has no pixels (w or h 0), nothing is written.
 *   dst(x, y) = src(x * src->w / dst->w, y * src->h / dst->h)
 * with the quotients truncated, computed without overflow at any size.  The
 * pixels are copied as they are (a 32-bit pixel with its top byte). */
TUBEFX_API void tubefx_stretch16(const tubefx_view *dst, const tubefx_view *src);
TUBEFX_API void tubefx_stretch32(const tubefx_view *dst, const tubefx_view *src);

/* ---- inline bodies: the blends and the pixel helpers -------------------------
 * With GCC and clang the header also gives the bodies of tubefx_blend16,
 * tubefx_blend32, tubefx_rgb16, tubefx_rgb32 and the channel readers, so
 * that a caller's per-pixel loop is not a call per pixel: GNU "extern
 * inline" definitions (gnu_inline), used only where a call is inlined, so
 * that a call that is not (at -O0) and &tubefx_blend16 reach the library's
 * one external definition, in every C dialect and in C++.  They rely on
 * GCC's and clang's conversion to int32_t modulo 2^32 and arithmetic right
 * shift of negative values.  Their conversions are C casts in C and
 * static_cast in C++, so that they draw no warning in either (C89 and
 * later, C++11 and later, -Wconversion, -Wold-style-cast, -Wuseless-cast,
 * clang's -Weverything).  Define TUBEFX_NO_INLINE_BLENDS for the
 * declarations alone. */
#if defined(__GNUC__) && !defined(TUBEFX_NO_INLINE_BLENDS)

#ifdef __cplusplus
#define TUBEFX_TO_(type, value) static_cast<type>(value)
#else
#define TUBEFX_TO_(type, value) ((type)(value))
#endif

extern __inline__ __attribute__((__gnu_inline__)) uint16_t tubefx_blend16(uint16_t a, uint16_t b, int weight)
{
   /* s = weight * 32 / 31 truncated; both pixels spread to [..G..][R..B] */
   int32_t s = TUBEFX_TO_(int32_t, TUBEFX_TO_(uint32_t, weight) * 32u) / 31;
   uint32_t sa = a, sb = b;
   int32_t p;
   uint32_t r;
   sa = (sa | sa << 16) & 0x07E0F81Fu;
   sb = (sb | sb << 16) & 0x07E0F81Fu;
   /* r = sa + trunc((sb - sa) * s / 32) on the 32-bit word read as signed */
   p = TUBEFX_TO_(int32_t, (sb - sa) * TUBEFX_TO_(uint32_t, s));
   if (p < 0)
      p += 31;
   r = (sa + TUBEFX_TO_(uint32_t, p >> 5)) & 0x07E0F81Fu;
   /* back to 5-6-5: green from bits 21-26 down to 5-10 */
   return TUBEFX_TO_(uint16_t, r | r >> 16);
}

extern __inline__ __attribute__((__gnu_inline__)) uint32_t tubefx_blend32(uint32_t a, uint32_t b, int weight)
{
   /* s = weight * 256 / 255 truncated; lanes red+blue and green */
   int32_t s = TUBEFX_TO_(int32_t, TUBEFX_TO_(uint32_t, weight) * 256u) / 255;
   int32_t p1 = TUBEFX_TO_(int32_t, ((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * TUBEFX_TO_(uint32_t, s));
   int32_t p2 = TUBEFX_TO_(int32_t, ((b & 0x0000FF00u) - (a & 0x0000FF00u)) * TUBEFX_TO_(uint32_t, s));
   /* each lane: (a + trunc(p / 256)) & lane; p2 is a multiple of 256 */
   if (p1 < 0)
      p1 += 255;
   return ((a + TUBEFX_TO_(uint32_t, p1 >> 8)) & 0x00FF00FFu) |
          ((a + TUBEFX_TO_(uint32_t, p2 >> 8)) & 0x0000FF00u);
}

extern __inline__ __attribute__((__gnu_inline__)) uint16_t tubefx_rgb16(int r, int g, int b)
{
   /* each channel's top bits straight into its field */
   return TUBEFX_TO_(uint16_t, (TUBEFX_TO_(uint32_t, r) & 0xF8u) << 8 |
                                  (TUBEFX_TO_(uint32_t, g) & 0xFCu) << 3 |
                                  (TUBEFX_TO_(uint32_t, b) & 0xF8u) >> 3);
}

extern __inline__ __attribute__((__gnu_inline__)) uint32_t tubefx_rgb32(int r, int g, int b)
{
   return (TUBEFX_TO_(uint32_t, r) & 0xFFu) << 16 | (TUBEFX_TO_(uint32_t, g) & 0xFFu) << 8 |
          (TUBEFX_TO_(uint32_t, b) & 0xFFu);
}

/* A field's top bits fill the bits below it: c >> 8 & 0xF8 is R << 3 and
 * c >> 13 is R >> 2, and likewise for green and blue. */
extern __inline__ __attribute__((__gnu_inline__)) int tubefx_red16(uint16_t c)
{
   return (c >> 8 & 0xF8) | c >> 13;
}

extern __inline__ __attribute__((__gnu_inline__)) int tubefx_green16(uint16_t c)
{
   return (c >> 3 & 0xFC) | (c >> 9 & 3);
}

extern __inline__ __attribute__((__gnu_inline__)) int tubefx_blue16(uint16_t c)
{
   return (c << 3 & 0xF8) | (c >> 2 & 7);
}

extern __inline__ __attribute__((__gnu_inline__)) int tubefx_red32(uint32_t c)
{
   return TUBEFX_TO_(int, c >> 16 & 0xFFu);
}

extern __inline__ __attribute__((__gnu_inline__)) int tubefx_green32(uint32_t c)
{
   return TUBEFX_TO_(int, c >> 8 & 0xFFu);
}

extern __inline__ __attribute__((__gnu_inline__)) int tubefx_blue32(uint32_t c)
{
   return TUBEFX_TO_(int, c & 0xFFu);
}

#undef TUBEFX_TO_

#endif

#ifdef __cplusplus
}
#endif

#endif
