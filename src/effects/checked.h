// Preconditions of the public routines, checked in the checked build
// (-DTUBEFX_CHECKED=ON, which defines TUBEFX_CHECKED) and compiled to nothing
// otherwise, so the release build pays nothing per call.  Not installed.
//
// Each public routine names its preconditions in one or two lines at its top:
//
//   CHECK_BITMAP(dst, 16);          dst: non-null, a 16-bit memory bitmap
//   CHECK_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
//
// A violation prints one line on stderr,
//
//   <routine>: <argument> <what is wrong>; <what it needs>
//
// e.g. "tint16: dst is a 32-bit bitmap; tint16 needs 16-bit bitmaps", and
// aborts.  The routine is the enclosing function (__func__), the argument
// the expression as written at the call.
#ifndef TUBEFX_CHECKED_H
#define TUBEFX_CHECKED_H

#include <allegro.h>

#ifdef TUBEFX_CHECKED

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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

// bmp is a memory bitmap of `depth` bits a pixel (16 or 32).  15-bit bitmaps
// have 2-byte pixels too but another layout, 24-bit ones 3-byte pixels: both
// are refused.  The screen, video bitmaps and their sub-bitmaps are not
// memory bitmaps: their rows are not ordinary memory.
inline void check_bitmap(const char *routine, const char *arg, const BITMAP *bmp, int depth)
{
   if (!bmp)
      check_failed(routine, "%s is NULL; %s needs a %d-bit memory bitmap", arg, routine, depth);
   BITMAP *b = const_cast<BITMAP *>(bmp);
   int got = bitmap_color_depth(b);
   if (got != depth)
      check_failed(routine, "%s is a %d-bit bitmap; %s needs %d-bit bitmaps", arg, got, routine, depth);
   if (!is_memory_bitmap(b))
      check_failed(
         routine,
         "%s is not a memory bitmap (the screen, a video bitmap or part of one); %s needs memory bitmaps",
         arg, routine);
}

// bmp is as check_bitmap() asks and has at least w columns and h rows; `of`
// names where w x h comes from, `needs` says the rule.
inline void check_sized(const char *routine, const char *arg, const BITMAP *bmp, int depth, int w, int h,
                        const char *of, const char *needs)
{
   check_bitmap(routine, arg, bmp, depth);
   if (bmp->w < w || bmp->h < h)
      check_failed(routine, "%s is %dx%d, smaller than %s (%dx%d); %s needs %s", arg, bmp->w, bmp->h, of, w,
                   h, routine, needs);
}

// bmp is as check_bitmap() asks and its clip rectangle lies within it, as
// set_clip_rect() keeps it: a splat writes every pixel its clip test lets
// through.
inline void check_clipped(const char *routine, const char *arg, const BITMAP *bmp, int depth)
{
   check_bitmap(routine, arg, bmp, depth);
   if (bmp->cl < 0 || bmp->ct < 0 || bmp->cr > bmp->w || bmp->cb > bmp->h)
      check_failed(
         routine,
         "%s has the clip rectangle (%d, %d)-(%d, %d) beyond its %dx%d pixels; %s needs a clip rectangle "
         "within the bitmap",
         arg, bmp->cl, bmp->ct, bmp->cr, bmp->cb, bmp->w, bmp->h, routine);
}

// load_fitted's target: a bitmap of a depth the library has.
inline void check_target(const char *routine, const char *arg, const BITMAP *bmp)
{
   if (!bmp)
      check_failed(routine, "%s is NULL; %s needs a bitmap to fill", arg, routine);
   int d = bitmap_color_depth(const_cast<BITMAP *>(bmp));
   if (d != 8 && d != 15 && d != 16 && d != 24 && d != 32)
      check_failed(routine, "%s has a colour depth of %d; %s needs a bitmap of 8, 15, 16, 24 or 32 bits", arg,
                   d, routine);
}

// p, an array of a batch routine, holds its n values: not NULL when n > 0.
inline void check_array(const char *routine, const char *arg, const void *p, int n)
{
   if (n > 0 && !p)
      check_failed(routine, "%s is NULL with n = %d; %s needs n values there", arg, n, routine);
}

#define CHECK_BITMAP(bmp, depth) check_bitmap(__func__, #bmp, (bmp), (depth))
#define CHECK_SIZED(bmp, depth, w, h, of, needs) \
   check_sized(__func__, #bmp, (bmp), (depth), (w), (h), (of), (needs))
#define CHECK_CLIPPED(bmp, depth) check_clipped(__func__, #bmp, (bmp), (depth))
#define CHECK_TARGET(bmp) check_target(__func__, #bmp, (bmp))
#define CHECK_ARRAY(p, n) check_array(__func__, #p, (p), (n))

#else

#define CHECK_BITMAP(bmp, depth) ((void)0)
#define CHECK_SIZED(bmp, depth, w, h, of, needs) ((void)0)
#define CHECK_CLIPPED(bmp, depth) ((void)0)
#define CHECK_TARGET(bmp) ((void)0)
#define CHECK_ARRAY(p, n) ((void)0)

#endif

#endif
