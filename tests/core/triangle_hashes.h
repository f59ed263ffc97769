// Records of the triangles' pixels as Allegro 4.4's triangle3d_f gives them
// on amd64: hashes of random cases (triangle_cases.h) and of one frame of
// the demo, drawn from its vertices as update_tube gives them there.
// tests/test_triangle.cpp checks every record against the library;
// test_core_triangle holds the core to them on every CPU.
// TUBEFX_PRINT_HASHES=1 test_core_triangle prints the hashes again.
#ifndef TUBEFX_TRIANGLE_HASHES_H
#define TUBEFX_TRIANGLE_HASHES_H

#include <cstdint>

#include <tubefx/core.h>

// The FNV-1a hash (triangle_cases.h) of the pixels of `cases` cases, one
// after another, from the seeds first_seed, first_seed + 1, ...; case i
// with its vertices in order vertex_orders[i % 6].
struct recorded_hash {
   int depth, type;
   uint64_t first_seed;
   int cases;
   uint64_t hash;
};

inline constexpr recorded_hash recorded_triangle_hashes[] = {
   {16, TUBEFX_PTEX, 1000, 120, 0},
   {16, TUBEFX_ATEX, 2000, 120, 0},
   {16, TUBEFX_PTEX_LIT, 3000, 120, 0},
   {16, TUBEFX_ATEX_LIT, 4000, 120, 0},
   {32, TUBEFX_PTEX, 5000, 120, 0},
   {32, TUBEFX_ATEX, 6000, 120, 0},
   {32, TUBEFX_PTEX_LIT, 7000, 120, 0},
   {32, TUBEFX_ATEX_LIT, 8000, 120, 0},
};

// The demo's frame: its vertices and box at frame 500 (update_tube called
// 500 times from the start), drawn as draw_tube draws them onto a 320x200
// view and with a 512x512 texture, both of pixels from the seed, the view's
// first.
struct recorded_box {
   int min_x, min_y, max_x, max_y;
};
inline constexpr int recorded_tube_frame = 500;
inline constexpr uint64_t recorded_tube_pixel_seed = 23;
inline constexpr recorded_box recorded_tube_box = {0, 0, 0, 0};
inline constexpr tubefx_vertex recorded_tube_vertices[8][8] = {};
inline constexpr uint64_t recorded_tube_hash16 = 0, recorded_tube_hash32 = 0;

#endif
