// Preconditions of the Allegro 4 layer's routines, checked in the checked
// build as the core's are (checked.h, whose check_failed and CHECK_ARRAY
// these share), and compiled to nothing otherwise.  Not installed.
//
//   CHECK_BITMAP(dst, 16);          dst: non-null, a 16-bit memory bitmap
//   CHECK_SIZED(src, 16, dst->w, dst->h, "dst", "src at least as large as dst");
//
// e.g. "tint16: dst is a 32-bit bitmap; tint16 needs 16-bit bitmaps".
#ifndef TUBEFX_CHECKED_BITMAP_H
#define TUBEFX_CHECKED_BITMAP_H

#include <allegro.h>

#include "core/checked.h"

#ifdef TUBEFX_CHECKED

namespace tubefx {

// bmp is a memory bitmap of `depth` bits per pixel (16 or 32).  15-bit bitmaps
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


}   // namespace tubefx

#define CHECK_BITMAP(bmp, depth) tubefx::check_bitmap(__func__, #bmp, (bmp), (depth))
#define CHECK_SIZED(bmp, depth, w, h, of, needs) \
   tubefx::check_sized(__func__, #bmp, (bmp), (depth), (w), (h), (of), (needs))
#define CHECK_CLIPPED(bmp, depth) tubefx::check_clipped(__func__, #bmp, (bmp), (depth))
#define CHECK_TARGET(bmp) tubefx::check_target(__func__, #bmp, (bmp))

#endif

// A crossfade's three bitmaps, as CHECK_FADE16 / CHECK_FADE32 check views:
// corner_fade16 takes its size from src1, corner_fade32 from dst.
#define CHECK_FADE_BITMAPS16(dst, src1, src2) \
   (CHECK_BITMAP(src1, 16), \
    CHECK_SIZED(dst, 16, (src1)->w, (src1)->h, "src1", "dst and src2 at least as large as src1"), \
    CHECK_SIZED(src2, 16, (src1)->w, (src1)->h, "src1", "dst and src2 at least as large as src1"))
#define CHECK_FADE_BITMAPS32(dst, src1, src2) \
   (CHECK_BITMAP(dst, 32), \
    CHECK_SIZED(src1, 32, (dst)->w, (dst)->h, "dst", "src1 and src2 at least as large as dst"), \
    CHECK_SIZED(src2, 32, (dst)->w, (dst)->h, "dst", "src1 and src2 at least as large as dst"))

#ifndef TUBEFX_CHECKED

#define CHECK_BITMAP(bmp, depth) ((void)0)
#define CHECK_SIZED(bmp, depth, w, h, of, needs) ((void)0)
#define CHECK_CLIPPED(bmp, depth) ((void)0)
#define CHECK_TARGET(bmp) ((void)0)

#endif

#endif
