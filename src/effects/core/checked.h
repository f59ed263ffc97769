// Preconditions of the public routines, checked in the checked build
// (-DTUBEFX_CHECKED=ON, which defines TUBEFX_CHECKED) and compiled to nothing
// otherwise, so the release build pays nothing per call.  Not installed.
// The core's checks of views are here; the Allegro 4 layer's checks of
// bitmaps are in checked_bitmap.h.
//
// Each public routine names its preconditions in one or two lines at its top:
//
//   CHECK_VIEW(dst, 16);            dst: a 16-bit view, well formed
//   CHECK_VIEW_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
//   CHECK_CLIP(view, clip);         clip: NULL or within the view
//   CHECK_ARRAY(xs, n);             xs: n values, or n <= 0
//   CHECK_ROWS(y0, y1, h, "dst");   0 <= y0 <= y1 <= h, the rows of a band form
//   CHECK_ANY_VIEW(view);           view: a 16-bit or 32-bit view, well formed
//   CHECK_RECT(rect);               rect: not NULL
//
// A violation prints one line on stderr,
//
//   <routine>: <argument> <what is wrong>; <what it needs>
//
// e.g. "tubefx_tint16: dst has depth 32; tubefx_tint16 needs 16-bit views",
// and aborts.  The routine is the enclosing function (__func__), the
// argument the expression as written at the call.
#ifndef TUBEFX_CHECKED_H
#define TUBEFX_CHECKED_H

#include <tubefx/core.h>

#ifdef TUBEFX_CHECKED

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tubefx {

[[noreturn, gnu::format(printf, 2, 3)]] inline void check_failed(const char *routine, const char *fmt, ...)
{
   std::fprintf(stderr, "%s: ", routine);
   va_list args;
   va_start(args, fmt);
   std::vfprintf(stderr, fmt, args);
   va_end(args);
   std::fputc('\n', stderr);
   std::fflush(stderr);
   std::abort();
}

// v is a view of `depth` bits per pixel: the record and (unless it has no
// pixels) its pixels non-null, its size not negative, its rows at least a
// row of pixels apart and its pixels aligned to their size.
inline void check_view(const char *routine, const char *arg, const tubefx_view *v, int depth)
{
   if (!v)
      check_failed(routine, "%s is NULL; %s needs a %d-bit view", arg, routine, depth);
   if (v->depth != depth)
      check_failed(routine, "%s has depth %d; %s needs %d-bit views", arg, v->depth, routine, depth);
   if (v->w < 0 || v->h < 0)
      check_failed(routine, "%s is %dx%d; %s needs a width and height of 0 or more", arg, v->w, v->h, routine);
   if (!v->pixels && v->w > 0 && v->h > 0)
      check_failed(routine, "%s has NULL pixels; %s needs the pixels of a %dx%d view", arg, routine, v->w, v->h);
   const ptrdiff_t bytes = depth / 8;
   const uint64_t row = static_cast<uint64_t>(v->w) * static_cast<uint64_t>(bytes);
   // |pitch| unsigned: a one-row view may have any pitch, PTRDIFF_MIN too.
   const uint64_t pitch =
      v->pitch < 0 ? 0 - static_cast<uint64_t>(v->pitch) : static_cast<uint64_t>(v->pitch);
   if (v->h > 1 && pitch < row)
      check_failed(routine, "%s has pitch %td, less than its %d pixels of %td bytes; %s needs |pitch| >= w * %td",
                   arg, v->pitch, v->w, bytes, routine, bytes);
   if (reinterpret_cast<uintptr_t>(v->pixels) % bytes != 0 || v->pitch % bytes != 0)
      check_failed(routine, "%s has pixels at %p and pitch %td; %s needs both multiples of %td bytes", arg,
                   v->pixels, v->pitch, routine, bytes);
}

// v is a view of either depth, as check_view() asks of that depth.
inline void check_any_view(const char *routine, const char *arg, const tubefx_view *v)
{
   if (!v)
      check_failed(routine, "%s is NULL; %s needs a 16-bit or 32-bit view", arg, routine);
   if (v->depth != 16 && v->depth != 32)
      check_failed(routine, "%s has depth %d; %s needs 16-bit or 32-bit views", arg, v->depth, routine);
   check_view(routine, arg, v, v->depth);
}

// rect, the rectangle to cut a view to, is not NULL (any values are cut).
inline void check_rect(const char *routine, const char *arg, const tubefx_rect *rect)
{
   if (!rect)
      check_failed(routine, "%s is NULL; %s needs a rectangle to cut the view to", arg, routine);
}

// v is as check_view() asks and has at least w columns and h rows; `of`
// names where w x h comes from, `needs` says the rule.
inline void check_view_sized(const char *routine, const char *arg, const tubefx_view *v, int depth, int w, int h,
                             const char *of, const char *needs)
{
   check_view(routine, arg, v, depth);
   if (v->w < w || v->h < h)
      check_failed(routine, "%s is %dx%d, smaller than %s (%dx%d); %s needs %s", arg, v->w, v->h, of, w, h,
                   routine, needs);
}

// clip, when not NULL, lies within the view (a w or h of 0 or less only
// needs its corner there): a splat writes every pixel its clip test lets
// through.
inline void check_clip(const char *routine, const char *arg, const tubefx_view *v, const tubefx_rect *clip)
{
   if (!clip)
      return;
   const int64_t right = int64_t{clip->x} + (clip->w > 0 ? clip->w : 0);
   const int64_t bottom = int64_t{clip->y} + (clip->h > 0 ? clip->h : 0);
   if (clip->x < 0 || clip->y < 0 || right > v->w || bottom > v->h)
      check_failed(routine, "%s is (%d, %d) %dx%d, beyond the view's %dx%d pixels; %s needs a clip within the view",
                   arg, clip->x, clip->y, clip->w, clip->h, v->w, v->h, routine);
}

// A band form's rows lie within the whole: 0 <= y0 <= y1 <= h, h the rows of
// the view named `of`.
inline void check_rows(const char *routine, int y0, int y1, int h, const char *of)
{
   if (y0 < 0 || y0 > y1 || y1 > h)
      check_failed(routine, "y0, y1 are %d, %d, not within the %d rows of %s; %s needs 0 <= y0 <= y1 <= %d",
                   y0, y1, h, of, routine, h);
}

// p, an array of a batch routine, holds its n values: not NULL when n > 0.
inline void check_array(const char *routine, const char *arg, const void *p, int n)
{
   if (n > 0 && !p)
      check_failed(routine, "%s is NULL with n = %d; %s needs n values there", arg, n, routine);
}

}   // namespace tubefx

#define CHECK_VIEW(v, depth) tubefx::check_view(__func__, #v, (v), (depth))
#define CHECK_VIEW_SIZED(v, depth, w, h, of, needs) \
   tubefx::check_view_sized(__func__, #v, (v), (depth), (w), (h), (of), (needs))
#define CHECK_CLIP(v, clip) tubefx::check_clip(__func__, #clip, (v), (clip))
#define CHECK_ARRAY(p, n) tubefx::check_array(__func__, #p, (p), (n))
#define CHECK_ROWS(y0, y1, h, of) tubefx::check_rows(__func__, (y0), (y1), (h), (of))
#define CHECK_ANY_VIEW(v) tubefx::check_any_view(__func__, #v, (v))
#define CHECK_RECT(r) tubefx::check_rect(__func__, #r, (r))

#endif

// A crossfade's three views, of its depth: tubefx_corner_fade16 takes its
// size from src1, tubefx_corner_fade32 from dst, and the other two views must
// be at least as large.
#define CHECK_FADE16(dst, src1, src2) \
   (CHECK_VIEW(src1, 16), \
    CHECK_VIEW_SIZED(dst, 16, (src1)->w, (src1)->h, "src1", "dst and src2 at least as large as src1"), \
    CHECK_VIEW_SIZED(src2, 16, (src1)->w, (src1)->h, "src1", "dst and src2 at least as large as src1"))
#define CHECK_FADE32(dst, src1, src2) \
   (CHECK_VIEW(dst, 32), \
    CHECK_VIEW_SIZED(src1, 32, (dst)->w, (dst)->h, "dst", "src1 and src2 at least as large as dst"), \
    CHECK_VIEW_SIZED(src2, 32, (dst)->w, (dst)->h, "dst", "src1 and src2 at least as large as dst"))
// The three arrays of a row sampler: n values each.
#define CHECK_SAMPLE_ARRAYS(xs, ys, out, n) (CHECK_ARRAY(xs, n), CHECK_ARRAY(ys, n), CHECK_ARRAY(out, n))

#ifndef TUBEFX_CHECKED

#define CHECK_VIEW(v, depth) ((void)0)
#define CHECK_VIEW_SIZED(v, depth, w, h, of, needs) ((void)0)
#define CHECK_CLIP(v, clip) ((void)0)
#define CHECK_ARRAY(p, n) ((void)0)
#define CHECK_ROWS(y0, y1, h, of) ((void)0)
#define CHECK_ANY_VIEW(v) ((void)0)
#define CHECK_RECT(r) ((void)0)

#endif

#endif
