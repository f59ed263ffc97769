#include "frame.h"

#include <tubefx/effects.h>

#include "tube.h"

BITMAP *texture = nullptr;
PALETTE image_palette;
BITMAP *frame_buffer[2] = {nullptr, nullptr};
BITMAP *draw_buffer = nullptr;
BITMAP *prev_buffer = nullptr;
unsigned frame_count = 0;

void compose_frame()
{
   // Unsigned, so the count wraps instead of overflowing; 2^32 is even, so
   // the parity sequence runs on unbroken.
   draw_buffer = frame_buffer[frame_count & 1];
   prev_buffer = frame_buffer[1 - (frame_count & 1)];
   frame_count++;
   update_tube();
   draw_tube(draw_buffer, texture);
   trail_blend16(prev_buffer, draw_buffer);
}
