// The demo's one object: a tube of 8 rings of 8 vertices, seen from inside.
#ifndef TUBEFX_TUBE_H
#define TUBEFX_TUBE_H

#include <allegro.h>

#include <cstdint>

struct tube_box {
   int min_x, min_y, max_x, max_y;
};

extern V3D_f tube_verts[8][8];   // [ring][vertex], ring 0 nearest
extern tube_box ring_box;        // box around ring 7 on the screen
extern int64_t anim_time;        // grows by 2 per update; wide so no run length overflows it
extern int u_scroll;             // grows by 24 per update, kept reduced modulo 2048
extern float half_diagonal;      // set by init_tube

// Computes half_diagonal; needs nothing from the library.
void init_tube();

// Advances the animation one step and recomputes tube_verts and ring_box.
void update_tube();

// Widens box for one far-ring vertex at (x, y), as update_tube does.
void box_update(tube_box &box, float x, float y);

// Fills ring_box in white on dest, then draws the 112 triangles far to near.
void draw_tube(BITMAP *dest, BITMAP *texture);

#endif
