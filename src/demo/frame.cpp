/*
 * Composes each frame in one of two bitmaps that swap roles, so every new drawing is blended with
 * the finished frame before it.
 */
#include "frame.h"

#include <tubefx/effects.h>

#include "tube.h"

BITMAP *texture = nullptr;
PALETTE image_palette;
BITMAP *frame_buffer[2] = {nullptr, nullptr};
BITMAP *draw_buffer = nullptr;
BITMAP *prev_buffer = nullptr;
unsigned frame_count = 0;

void draw_tube(BITMAP *dest, BITMAP *texture)
{
   // makecol packs white for the colour depth now set, so that depth must match dest's.
   rectfill(dest, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, makecol(255, 255, 255));
   for (const tube_triangle &t : tube_triangles)
      triangle3d_f(dest, t.type, texture, &tube_verts[t.corner[0].ring][t.corner[0].vertex],
                   &tube_verts[t.corner[1].ring][t.corner[1].vertex],
                   &tube_verts[t.corner[2].ring][t.corner[2].vertex]);
}

void compose_frame()
{
   update_tube();
   compose_updated_frame();
}

void compose_updated_frame()
{
   // Unsigned, so the count wraps instead of overflowing; 2^32 is even, so
   // the parity sequence runs on unbroken.
   draw_buffer = frame_buffer[frame_count & 1];
   // With frame_count 5, drawing goes to frame_buffer[1] and this is frame_buffer[0]; counting
   // between the two picks would make both the same bitmap.
   prev_buffer = frame_buffer[1 - (frame_count & 1)];
   frame_count++;
   draw_tube(draw_buffer, texture);
   trail_blend16(prev_buffer, draw_buffer);
}
