#include "frame_core.h"

#include "tube.h"

tubefx_view core_texture = {};
tubefx_view core_frame_buffer[2] = {};
const tubefx_view *core_draw_buffer = nullptr;
const tubefx_view *core_prev_buffer = nullptr;
unsigned core_frame_count = 0;

void draw_tube_core(const tubefx_view *dest, const tubefx_view *texture)
{
   // The vertices as the core's records (the same fields; in a build with
   // Allegro 4 tube_verts are the library's).
   tubefx_vertex v[8][8];
   for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
         const tube_vertex &t = tube_verts[i][j];
         v[i][j] = {t.x, t.y, t.z, t.u, t.v, t.c};
      }
   tubefx_rectfill16(dest, nullptr, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, tube_white);
   for (const tube_triangle &t : tube_triangles)
      tubefx_triangle16(dest, texture, nullptr, t.type, &v[t.corner[0].ring][t.corner[0].vertex],
                        &v[t.corner[1].ring][t.corner[1].vertex], &v[t.corner[2].ring][t.corner[2].vertex],
                        tube_white);
}

void compose_frame_core()
{
   update_tube();
   compose_updated_frame_core();
}

void compose_updated_frame_core()
{
   // Unsigned, so the count wraps instead of overflowing; 2^32 is even, so
   // the parity sequence runs on unbroken.
   core_draw_buffer = &core_frame_buffer[core_frame_count & 1];
   core_prev_buffer = &core_frame_buffer[1 - (core_frame_count & 1)];
   core_frame_count++;
   draw_tube_core(core_draw_buffer, &core_texture);
   tubefx_trail_blend16(core_prev_buffer, core_draw_buffer);
}
