// The demo's bitmaps and the composition of one frame through Allegro 4,
// apart from main so that frames can be composed into memory bitmaps
// without a display.  frame_core.h composes the same frames with the core.
#ifndef TUBEFX_FRAME_H
#define TUBEFX_FRAME_H

#include <allegro.h>

extern BITMAP *texture;           // 512 x 512, the image stretched over it
extern PALETTE image_palette;     // receives the image file's palette
extern BITMAP *frame_buffer[2];   // 320 x 200 each, created in this order
extern BITMAP *draw_buffer;       // where the current frame is composed
extern BITMAP *prev_buffer;       // the frame shown last
extern unsigned frame_count;      // frames begun; only its parity is used

// draw_tube (tube.h) is this composer's drawing.

// Updates the tube and composes the frame: compose_updated_frame().
void compose_frame();

// Picks draw_buffer and prev_buffer by the parity of frame_count, counts
// the frame, draws the tube as it stands into draw_buffer and blends the
// trail into it.
void compose_updated_frame();

#endif
