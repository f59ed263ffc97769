// The anti-aliased lines with the count of splat calls they make: what
// aa_line16 and aa_line32 do, without their precondition checks, for the tests
// that bound a line's work.  Not installed.
#ifndef TUBEFX_AA_LINE_COUNTED_H
#define TUBEFX_AA_LINE_COUNTED_H

#include <allegro.h>

#include <cstdint>

struct line_run {
   int result;            // aa_line16's or aa_line32's return value
   int64_t splat_calls;   // splats tried, landed or refused by their clip test
};

line_run aa_line16_counted(BITMAP *bmp, float x1, float y1, float x2, float y2, uint16_t colour);
line_run aa_line32_counted(BITMAP *bmp, float x1, float y1, float x2, float y2, int colour);

#endif
