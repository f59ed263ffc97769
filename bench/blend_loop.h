// A C user's loop calling the public blend16 / blend32 once per pixel, built
// as C99 (blend_loop.c), over the rows of two bitmaps: a[x] = blend(a[x],
// b[x], weight) over a's w x h area.
#ifndef TUBEFX_BENCH_BLEND_LOOP_H
#define TUBEFX_BENCH_BLEND_LOOP_H

#include <allegro.h>

#ifdef __cplusplus
extern "C" {
#endif

void c_blend_loop16(BITMAP *a, const BITMAP *b, int weight);
void c_blend_loop32(BITMAP *a, const BITMAP *b, int weight);

#ifdef __cplusplus
}
#endif

#endif
