// The demo's one object: a tube of 8 rings of 8 vertices, seen from inside,
// and the drawing of it that both frame composers follow (frame.h through
// Allegro 4, frame_core.h through the core alone).
//
// The vertices are Allegro's V3D_f where the build has Allegro 4
// (TUBE_ALLEGRO_VERTICES, set by src/demo/CMakeLists.txt), so that the
// library's triangle3d_f takes them as they are, and the core's
// tubefx_vertex where it has not: the same record, field for field, which
// the Allegro build checks below.
#ifndef TUBEFX_TUBE_H
#define TUBEFX_TUBE_H

#include <tubefx/core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#ifdef TUBE_ALLEGRO_VERTICES
#include <allegro.h>

using tube_vertex = V3D_f;

static_assert(sizeof(V3D_f) == sizeof(tubefx_vertex) && alignof(V3D_f) == alignof(tubefx_vertex));
static_assert(offsetof(V3D_f, x) == offsetof(tubefx_vertex, x) && std::is_same_v<decltype(V3D_f::x), float>);
static_assert(offsetof(V3D_f, y) == offsetof(tubefx_vertex, y) && std::is_same_v<decltype(V3D_f::y), float>);
static_assert(offsetof(V3D_f, z) == offsetof(tubefx_vertex, z) && std::is_same_v<decltype(V3D_f::z), float>);
static_assert(offsetof(V3D_f, u) == offsetof(tubefx_vertex, u) && std::is_same_v<decltype(V3D_f::u), float>);
static_assert(offsetof(V3D_f, v) == offsetof(tubefx_vertex, v) && std::is_same_v<decltype(V3D_f::v), float>);
static_assert(offsetof(V3D_f, c) == offsetof(tubefx_vertex, c) && std::is_same_v<decltype(V3D_f::c), int>);
// The drawing below names the triangle types by the core's values, which
// are the library's.
static_assert(TUBEFX_PTEX == POLYTYPE_PTEX && TUBEFX_ATEX_LIT == POLYTYPE_ATEX_LIT);
#else
using tube_vertex = tubefx_vertex;
#endif

struct tube_box {
   int min_x, min_y, max_x, max_y;
};

extern tube_vertex tube_verts[8][8];   // [ring][vertex], ring 0 nearest
extern tube_box ring_box;              // box around ring 7 on the screen
extern int64_t anim_time;              // grows by 2 per update; wide so no run length overflows it
extern int u_scroll;                   // grows by 24 per update, kept reduced modulo 2048
extern float half_diagonal;            // set by init_tube

// Computes half_diagonal; needs nothing from the library.
void init_tube();

// Advances the animation one step and recomputes tube_verts and ring_box.
void update_tube();

// Widens box for one far-ring vertex at (x, y), as update_tube does.
void box_update(tube_box &box, float x, float y);

// ---- the drawing of a frame ---------------------------------------------------------
// First ring_box filled in tube_white, both corners included; then the 112
// triangles of tube_triangles in their order, each of its type with its
// three corners in order, the lit ones lit toward tube_white.  Far to near:
// the strip between rings 6 and 7 first, lit for far rings 4 to 7; in each
// strip, for j = 0 to 7 and j' = (j + 1) mod 8, the quad between vertices j
// and j' split along its diagonal from j on the nearer ring to j' on the
// farther one.  Nothing else is drawn, and there is no depth buffer.

// A vertex of tube_verts: tube_verts[ring][vertex].
struct tube_corner {
   int ring, vertex;
};

struct tube_triangle {
   int type;                // TUBEFX_PTEX or TUBEFX_ATEX_LIT
   tube_corner corner[3];   // in the order they are passed
};

const int tube_triangle_count = 112;
extern const std::array<tube_triangle, tube_triangle_count> tube_triangles;

// White in the frames' 5-6-5 pixels: the box, and the colour the lit
// triangles fade toward (makecol(255, 255, 255) and the blender colour of
// set_trans_blender(255, 255, 255, 128) in a 16-bit mode).
const uint16_t tube_white = 0xFFFF;

#ifdef TUBE_ALLEGRO_VERTICES
// Draws the tube with the library's rectfill and triangle3d_f (the lit
// triangles lit by the blender that set_trans_blender(255, 255, 255, 128)
// sets), in the order above (frame.cpp).  frame_core.h draws it with the core.
void draw_tube(BITMAP *dest, BITMAP *texture);
#endif

#endif
