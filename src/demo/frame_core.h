// The demo's frames composed with the core alone, on views: the frames of
// frame.h, pixel for pixel, from the same update and the same drawing
// (tube.h), without Allegro.  The views name memory their owner keeps.
#ifndef TUBEFX_FRAME_CORE_H
#define TUBEFX_FRAME_CORE_H

#include <tubefx/core.h>

extern tubefx_view core_texture;            // 512 x 512, 16-bit, the image stretched over it
extern tubefx_view core_frame_buffer[2];    // 320 x 200 each, 16-bit
extern const tubefx_view *core_draw_buffer; // where the current frame is composed
extern const tubefx_view *core_prev_buffer; // the frame shown last
extern unsigned core_frame_count;           // frames begun; only its parity is used

// Draws the tube as tube.h says, with tubefx_rectfill16 and
// tubefx_triangle16: what draw_tube gives on a bitmap of the same pixels.
void draw_tube_core(const tubefx_view *dest, const tubefx_view *texture);

// Updates the tube and composes the frame: compose_updated_frame_core().
void compose_frame_core();

// Picks core_draw_buffer and core_prev_buffer by the parity of
// core_frame_count, counts the frame, draws the tube as it stands into
// core_draw_buffer and blends the trail into it.
void compose_updated_frame_core();

#endif
