// The core's textured triangles against Allegro 4.4's triangle3d_f itself,
// on the same bitmaps: the demo's frame (the white box and its 112
// triangles, draw_tube beside the core's), and sets of random triangles of
// about 10, 100 and 10,000 pixels of each type.  Each pair is checked equal,
// pixel for pixel, before it is timed.
//
//    taskset -c N bench_triangle --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=15 --benchmark_display_aggregates_only=true
//
// Names: "<who>:<what>/<size>", who allegro or tubefx.
#include <allegro.h>

#include <benchmark/benchmark.h>
#include <tubefx/core.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tube.h"

namespace {

// The core's layouts for makecol (SYSTEM_NONE packs 16-bit colours BGR).
void use_core_layout()
{
   // Packs makecol's 16-bit colours with red in bits 11 to 15 and its 32-bit ones as 0xRRGGBB.
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
}

// The view borrows the bitmap's pixels, so it must not outlive the bitmap.
tubefx_view view_of(BITMAP *b)
{
   const int depth = bitmap_color_depth(b);
   // The pitch is computed from the width, so the rows must lie tight in one block: 320 pixels of
   // 16 bits give 640 bytes. Only whole-byte depths work here; 15 / 8 would give one byte a pixel.
   return {b->line[0], ptrdiff_t(b->w) * (depth / 8), b->w, b->h, depth};
}

// The same arguments give the same pixels, which lets the checks start two bitmaps alike. The
// caller destroys the bitmap.
BITMAP *noise(int depth, int w, int h, unsigned seed)
{
   BITMAP *b = create_bitmap_ex(depth, w, h);
   std::mt19937 rng(seed);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         // The 32-bit mask leaves the unused top byte 0, since same() compares whole bytes.
         if (depth == 16)
            reinterpret_cast<uint16_t *>(b->line[y])[x] = uint16_t(rng());
         else
            reinterpret_cast<uint32_t *>(b->line[y])[x] = uint32_t(rng()) & 0xFFFFFF;
      }
   return b;
}

// Both bitmaps must share one size and depth: only a's are read.
bool same(BITMAP *a, BITMAP *b)
{
   const size_t row = size_t(a->w) * size_t(bitmap_color_depth(a) / 8);
   for (int y = 0; y < a->h; y++)
      if (std::memcmp(a->line[y], b->line[y], row) != 0)
         return false;
   return true;
}

// ---- the demo's frame -------------------------------------------------------------

void draw_tube_core(const tubefx_view &dst, const tubefx_view &texture)
{
   tubefx_rectfill16(&dst, nullptr, ring_box.min_x, ring_box.min_y, ring_box.max_x, ring_box.max_y, 0xFFFF);
   // Rests on tubefx_vertex and V3D_f having the same layout; a change to either breaks this cast
   // and the one in draw_set_library.
   const tubefx_vertex(*verts)[8] = reinterpret_cast<const tubefx_vertex(*)[8]>(tube_verts);
   // Seven strips of eight quads, two triangles each, make the 112. Strips 7 to 4 are lit and
   // affine, 3 to 1 perspective and unlit. Later strips paint over earlier ones, so the order
   // counts.
   for (int i = 7; i >= 1; i--) {
      const int type = i >= 4 ? TUBEFX_ATEX_LIT : TUBEFX_PTEX;
      for (int j = 0; j < 8; j++) {
         // Joins the last vertex of a ring to its first: j = 7 gives k = 0.
         const int k = (j + 1) % 8;
         tubefx_triangle16(&dst, &texture, nullptr, type, &verts[i - 1][j], &verts[i - 1][k], &verts[i][k],
                           0xFFFF);
         tubefx_triangle16(&dst, &texture, nullptr, type, &verts[i - 1][j], &verts[i][j], &verts[i][k],
                           0xFFFF);
      }
   }
}

// Frames 1 to 64 of the demo, one per iteration in turn, each drawn from its
// own vertices (computed before timing) over the last.
struct tube_frames {
   // Entry n here and entry n of boxes belong to the same frame.
   std::vector<std::vector<V3D_f>> verts;
   std::vector<tube_box> boxes;
};

// The simulation runs once, on the first call. bench_tube makes that call in its check, so no
// timed iteration pays for it.
const tube_frames &frames()
{
   static tube_frames f = [] {
      tube_frames t;
      init_tube();
      for (int n = 0; n < 64; n++) {
         update_tube();
         t.verts.emplace_back(&tube_verts[0][0], &tube_verts[0][0] + 64);
         t.boxes.push_back(ring_box);
      }
      return t;
   }();
   return f;
}

// Puts frame n (0 to 63) back into the globals that the drawing reads, as draw_tube is handed no
// vertices.
void set_frame(int n)
{
   const tube_frames &f = frames();
   std::memcpy(tube_verts, f.verts[size_t(n)].data(), sizeof tube_verts);
   ring_box = f.boxes[size_t(n)];
}

// The benchmark library may call this several times while it settles the iteration count, and the
// check runs again each time, outside the timed loop.
void bench_tube(benchmark::State &state, bool ours)
{
   BITMAP *texture = noise(16, 512, 512, 1), *dst = noise(16, 320, 200, 2);
   // The check: both draw the 64 frames over the same start alike.
   {
      BITMAP *a = noise(16, 320, 200, 2), *b = noise(16, 320, 200, 2);
      const tubefx_view bv = view_of(b), tv = view_of(texture);
      for (int n = 0; n < 64; n++) {
         set_frame(n);
         draw_tube(a, texture);
         draw_tube_core(bv, tv);
      }
      const bool equal = same(a, b);
      destroy_bitmap(a);
      destroy_bitmap(b);
      if (!equal) {
         state.SkipWithError("the core's frames differ from draw_tube's");
         destroy_bitmap(texture);
         destroy_bitmap(dst);
         return;
      }
   }
   const tubefx_view dv = view_of(dst), tv = view_of(texture);
   int n = 0;
   for (auto _ : state) {
      // The copy is timed too, but equally for both sides.
      set_frame(n);
      // The mask wraps 63 to 0, which works because 64 is a power of two.
      n = (n + 1) & 63;
      if (ours)
         draw_tube_core(dv, tv);
      else
         draw_tube(dst, texture);
      benchmark::ClobberMemory();
   }
   state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
   destroy_bitmap(texture);
   destroy_bitmap(dst);
}

// ---- sets of triangles of one size ---------------------------------------------------

const int set_size = 256;

// set_size triangles of about `area` pixels, wholly inside a w x h view, in
// random orientations; texture positions about a texel per pixel, depths 1
// to 3, light levels 24 to 255.
std::vector<tubefx_vertex> triangle_set(int area, int w, int h, unsigned seed)
{
   std::mt19937 rng(seed);
   std::uniform_real_distribution<float> unit(0.0f, 1.0f);
   std::vector<tubefx_vertex> v;
   // A right triangle with legs s covers s * s / 2 pixels, so area 100 gives a side of about 14.1.
   // The 0.8 to 1.2 scaling below spreads areas from 0.64 to 1.44 times that.
   const float side = std::sqrt(2.0f * float(area));
   while (v.size() < size_t(set_size) * 3) {
      const float a = unit(rng) * 6.2831853f, s = side * (0.8f + 0.4f * unit(rng));
      // Keeps the centre one side away from each edge. The farthest corner lies 0.745 s from it,
      // at most 0.9 of a side, so no triangle needs clipping. The view must be wider and higher
      // than two sides.
      const float cx = side + unit(rng) * (float(w) - 2 * side),
                  cy = side + unit(rng) * (float(h) - 2 * side);
      const float ca = std::cos(a), sa = std::sin(a);
      // A right triangle with legs s, turned by a.
      const float px[3] = {0, s, 0}, py[3] = {0, 0, s};
      const float u0 = unit(rng) * 512, v0 = unit(rng) * 512;
      for (int i = 0; i < 3; i++) {
         tubefx_vertex t;
         // Subtracting s / 3 puts the centroid at the origin, so the turn is about (cx, cy).
         t.x = cx + ca * (px[i] - s / 3) - sa * (py[i] - s / 3);
         t.y = cy + sa * (px[i] - s / 3) + ca * (py[i] - s / 3);
         t.z = 1.0f + 2.0f * unit(rng);
         // May pass the 512-texel texture's edge: 500 plus a leg of 100 is 600, which wraps to 88.
         t.u = u0 + px[i];
         t.v = v0 + py[i];
         t.c = 24 + int(rng() % 232);
         v.push_back(t);
      }
   }
   return v;
}

void draw_set_library(BITMAP *dst, BITMAP *texture, int type, std::vector<tubefx_vertex> &v)
{
   V3D_f *p = reinterpret_cast<V3D_f *>(v.data());
   for (size_t i = 0; i < v.size(); i += 3)
      triangle3d_f(dst, type, texture, &p[i], &p[i + 1], &p[i + 2]);
}

// The light colour is an argument here, while the library takes its own from set_trans_blender.
void draw_set_core(const tubefx_view &dst, const tubefx_view &texture, int type,
                   const std::vector<tubefx_vertex> &v, uint32_t light)
{
   for (size_t i = 0; i < v.size(); i += 3) {
      if (dst.depth == 16)
         tubefx_triangle16(&dst, &texture, nullptr, type, &v[i], &v[i + 1], &v[i + 2], light);
      else
         tubefx_triangle32(&dst, &texture, nullptr, type, &v[i], &v[i + 1], &v[i + 2], light);
   }
}

void bench_set(benchmark::State &state, bool ours, int depth, int type, int area)
{
   // 10,000 pixels mean a side of about 141, and two of those do not fit in 200 rows, hence the
   // larger view.
   const int w = area > 1000 ? 512 : 320, h = area > 1000 ? 512 : 200;
   // The seed leaves out `ours`, so both sides of a pair draw the same triangles.
   std::vector<tubefx_vertex> v = triangle_set(area, w, h, unsigned(area * 7 + type));
   BITMAP *texture = noise(depth, 512, 512, 3), *dst = noise(depth, w, h, 4);
   const uint32_t light = depth == 16 ? 0xFFFF : 0xFFFFFF;
   // White at both depths, matching `light`, so the lit types can agree.
   set_trans_blender(255, 255, 255, 128);
   {
      BITMAP *a = noise(depth, w, h, 4), *b = noise(depth, w, h, 4);
      draw_set_library(a, texture, type, v);
      draw_set_core(view_of(b), view_of(texture), type, v, light);
      // The pixels drawn, for the counters.
      BITMAP *before = noise(depth, w, h, 4);
      // Counts changed pixels: one drawn twice counts once, one redrawn in its old colour not at
      // all.
      long drawn = 0;
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++)
            drawn += getpixel(a, x, y) != getpixel(before, x, y);
      destroy_bitmap(before);
      const bool equal = same(a, b);
      destroy_bitmap(a);
      destroy_bitmap(b);
      if (!equal) {
         state.SkipWithError("the core's triangles differ from triangle3d_f's");
         destroy_bitmap(texture);
         destroy_bitmap(dst);
         return;
      }
      state.counters["pixels_changed_per_set"] = double(drawn);
   }
   const tubefx_view dv = view_of(dst), tv = view_of(texture);
   for (auto _ : state) {
      if (ours)
         draw_set_core(dv, tv, type, v, light);
      else
         draw_set_library(dst, texture, type, v);
      benchmark::ClobberMemory();
   }
   // Inverting the rate gives time per triangle: 1000 iterations in 0.256 s are 256,000 triangles,
   // 1 microsecond each.
   state.counters["triangles"] = benchmark::Counter(
      double(state.iterations()) * set_size, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   destroy_bitmap(texture);
   destroy_bitmap(dst);
}

const char *type_label(int type)
{
   switch (type) {
   case TUBEFX_PTEX: return "ptex";
   case TUBEFX_ATEX: return "atex";
   case TUBEFX_PTEX_LIT: return "ptex_lit";
   default: return "atex_lit";
   }
}

}   // namespace

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   // SYSTEM_NONE needs no display; memory bitmaps are enough here.
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "bench_triangle: cannot start Allegro: %s\n", allegro_error);
      return 1;
   }
   use_core_layout();
   set_color_depth(16);
   set_trans_blender(255, 255, 255, 128);
   for (bool ours : {false, true})
      benchmark::RegisterBenchmark(ours ? "tubefx:tube_frame/320x200" : "allegro:tube_frame/320x200",
                                   bench_tube, ours);
   // Registers 48 benchmarks, the two sides of a pair next to each other.
   for (int depth : {16, 32})
      for (int type : {TUBEFX_PTEX, TUBEFX_ATEX_LIT, TUBEFX_ATEX, TUBEFX_PTEX_LIT})
         for (int area : {10, 100, 10000})
            for (bool ours : {false, true}) {
               // Gives names such as tubefx:triangle_ptex16/100px.
               const std::string name = std::string(ours ? "tubefx:triangle" : "allegro:triangle3d_f") + "_" +
                                        type_label(type) + std::to_string(depth) + "/" +
                                        std::to_string(area) + "px";
               benchmark::RegisterBenchmark(name.c_str(), bench_set, ours, depth, type, area);
            }
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
