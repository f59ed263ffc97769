// Random cases of the textured triangles and the rectangle fill, shared by
// the tests that hold them against Allegro (tests/test_triangle.cpp, on
// amd64) and the test that holds them against hashes recorded there
// (test_core_triangle.cpp, on every CPU).  Only std::mt19937_64's own bits,
// integer arithmetic and float arithmetic rounded as written make a case,
// each draw in a statement or initialiser of its own, so a seed gives the
// same case on every CPU and C++ library.
#ifndef TUBEFX_TRIANGLE_CASES_H
#define TUBEFX_TRIANGLE_CASES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core_support.h"

// A float from 24 random bits, uniform in [lo, hi).
inline float uniform_float(rng_t &rng, float lo, float hi)
{
   const float t = float(rng() >> 40) / 16777216.0f;
   return lo + (hi - lo) * t;
}

// Any int, INT_MIN and INT_MAX a quarter of the time each.
inline int any_int(rng_t &rng)
{
   switch (rng() & 3) {
   case 0: return INT32_MIN;
   case 1: return INT32_MAX;
   default: return static_cast<int32_t>(static_cast<uint32_t>(rng()));
   }
}

// A coordinate in [lo, hi]: sub-pixel, whole, or half a pixel off a whole one
// (where the 16.16 rounding ties), about a third each.
inline float coordinate(rng_t &rng, float lo, float hi)
{
   const float f = uniform_float(rng, lo, hi);
   switch (rng() % 3) {
   case 0: return float(int(f));
   case 1: return float(int(f)) + 0.5f;
   default: return f;
   }
}

// One triangle call: the view's size and pixels, the texture's, the clip,
// the type, the vertices and the light colour.
struct triangle_case {
   int depth;
   int w, h;           // the view
   int tex_w, tex_h;   // the texture, powers of two
   bool clipped;       // else a NULL clip (the whole view)
   tubefx_rect clip;
   int type;
   tubefx_vertex v[3];
   uint32_t light;        // makecol of the light colour in the view's layout
   uint64_t pixel_seed;   // the view's and the texture's pixels
   std::string kind;      // how the vertices were made, for messages
};

const int triangle_types[4] = {TUBEFX_PTEX, TUBEFX_ATEX, TUBEFX_PTEX_LIT, TUBEFX_ATEX_LIT};

inline const char *triangle_type_name(int type)
{
   switch (type) {
   case TUBEFX_PTEX: return "PTEX";
   case TUBEFX_ATEX: return "ATEX";
   case TUBEFX_PTEX_LIT: return "PTEX_LIT";
   case TUBEFX_ATEX_LIT: return "ATEX_LIT";
   default: return "?";
   }
}

inline uint32_t light_of(int depth, int r, int g, int b)
{
   return depth == 16 ? uint32_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)) : uint32_t(r << 16 | g << 8 | b);
}

// A random case of the given depth and type.  The vertices are of one of
// several kinds: anywhere around the view, whole or half pixels, a small
// triangle, a triangle of one pixel or none (two or three vertices equal, or
// on one line), vertices far off the view (within 16384 pixels), a sliver;
// the clip is the whole view, a rectangle that cuts the triangle's edges, or
// empty.
inline triangle_case random_triangle_case(rng_t &rng, int depth, int type)
{
   triangle_case k{};
   k.depth = depth;
   k.type = type;
   switch (rng() % 4) {
   case 0: k.w = 320, k.h = 200; break;
   case 1: k.w = 1 + int(rng() % 8), k.h = 1 + int(rng() % 8); break;
   default: k.w = 8 + int(rng() % 90), k.h = 8 + int(rng() % 70); break;
   }
   k.tex_w = 1 << (rng() % 10);
   k.tex_h = 1 << (rng() % 10);
   const float W = float(k.w), H = float(k.h);
   const int kind = int(rng() % 9);
   switch (kind) {
   case 0:
   case 1:
      k.kind = "around the view";
      for (auto &v : k.v)
         v.x = coordinate(rng, -0.5f * W, 1.5f * W), v.y = coordinate(rng, -0.5f * H, 1.5f * H);
      break;
   case 2:
      k.kind = "whole and half pixels";
      for (auto &v : k.v) {
         v.x = float(biased_int(rng, -4, k.w + 4));
         v.x += (rng() & 1) ? 0.5f : 0.0f;
         v.y = float(biased_int(rng, -4, k.h + 4));
         v.y += (rng() & 1) ? 0.5f : 0.0f;
      }
      break;
   case 3: {
      k.kind = "small";
      const float cx = uniform_float(rng, 0, W), cy = uniform_float(rng, 0, H);
      for (auto &v : k.v)
         v.x = cx + uniform_float(rng, -3, 3), v.y = cy + uniform_float(rng, -3, 3);
      break;
   }
   case 4: {
      k.kind = "one pixel or none";
      const float x = coordinate(rng, 0, W), y = coordinate(rng, 0, H);
      for (auto &v : k.v)
         v.x = x, v.y = y;
      switch (rng() % 4) {
      case 0: break;                                 // three equal
      case 1: k.v[2].x += 1, k.v[1].y += 1; break;   // a right angle of one pixel
      case 2:
         k.v[1].x += 0.25f;
         k.v[2].y += 0.25f;
         break;
      default:   // on one line
         k.v[1].x += 5, k.v[1].y += 3;
         k.v[2].x += 10, k.v[2].y += 6;
         break;
      }
      break;
   }
   case 5:
      k.kind = "far off the view";
      for (auto &v : k.v)
         v.x = coordinate(rng, -16384, W + 16384), v.y = coordinate(rng, -16384, H + 16384);
      break;
   case 6:
      k.kind = "one far vertex";
      for (auto &v : k.v)
         v.x = coordinate(rng, 0, W), v.y = coordinate(rng, 0, H);
      {
         const int which = int(rng() % 3);
         k.v[which].x = (rng() & 1) ? -16384.0f : W + 16384.0f;
      }
      break;
   case 7: {
      k.kind = "sliver";
      const float x = coordinate(rng, 0, W), y = coordinate(rng, 0, H);
      const float dx = uniform_float(rng, -2 * W, 2 * W), dy = uniform_float(rng, -2 * H, 2 * H);
      k.v[0] = {x, y, 0, 0, 0, 0};
      k.v[1] = {x + dx, y + dy, 0, 0, 0, 0};
      k.v[2] = {
         x + dx * 0.5f + uniform_float(rng, -1, 1), y + dy * 0.5f + uniform_float(rng, -1, 1), 0, 0, 0, 0};
      break;
   }
   default:
      k.kind = "a tube-sized triangle";
      for (auto &v : k.v)
         v.x = coordinate(rng, -300, W + 300), v.y = coordinate(rng, -300, H + 300);
      break;
   }
   // Depths: one for all (1/z constant along the rows), or each its own,
   // near or far; texture positions anywhere within +-4096 texels, whole or
   // not; light levels biased to the ends.
   const bool one_depth = rng() % 4 == 0;
   const float z0 = uniform_float(rng, 0.05f, 3000.0f);
   for (auto &v : k.v) {
      v.z = one_depth ? z0 : ((rng() & 1) ? uniform_float(rng, 0.05f, 10.0f) : uniform_float(rng, 1, 3000));
      v.u = coordinate(rng, -4096, 4096);
      v.v = coordinate(rng, -4096, 4096);
      v.c = biased_int(rng, 0, 255);
   }
   switch (rng() % 4) {
   case 0: k.clipped = false; break;
   case 1: k.clipped = true, k.clip = {0, 0, 0, 0}; break;
   default: {
      k.clipped = true;
      const int x0 = int(rng() % uint64_t(k.w)), y0 = int(rng() % uint64_t(k.h));
      k.clip = {x0, y0, 1 + int(rng() % uint64_t(k.w - x0)), 1 + int(rng() % uint64_t(k.h - y0))};
      break;
   }
   }
   switch (rng() % 3) {
   case 0: k.light = light_of(depth, 255, 255, 255); break;
   case 1: k.light = light_of(depth, 0, 0, 0); break;
   default: {
      const int r = int(rng() & 255), g = int(rng() & 255), b = int(rng() & 255);
      k.light = light_of(depth, r, g, b);
      break;
   }
   }
   k.pixel_seed = rng();
   return k;
}

// A pixel with each channel biased toward 0 and all-ones, the channels
// drawn red first (one statement each: the order of a call's arguments is
// the compiler's, and differs between CPUs); a 32-bit one with a random top
// byte.
inline uint32_t case_pixel(rng_t &rng, int depth)
{
   const int bits[3] = {depth == 16 ? 5 : 8, depth == 16 ? 6 : 8, depth == 16 ? 5 : 8};
   uint32_t p = 0;
   for (int i = 0; i < 3; i++) {
      const uint32_t c = biased_channel(rng, bits[i]);
      p = p << bits[i] | c;
   }
   if (depth == 32) {
      const uint32_t top = uint32_t(rng()) << 24;
      p |= top;
   }
   return p;
}

// Such pixels into a w x h block of the depth, rows back to back.
inline void fill_case_pixels(void *pixels, int depth, int w, int h, rng_t &rng)
{
   for (size_t i = 0; i < size_t(w) * size_t(h); i++) {
      if (depth == 16)
         static_cast<uint16_t *>(pixels)[i] = uint16_t(case_pixel(rng, 16));
      else
         static_cast<uint32_t *>(pixels)[i] = case_pixel(rng, 32);
   }
}

// The pixels of a w x h block of the depth, rows back to back, widened.
inline std::vector<uint32_t> pixels_of_case(const void *pixels, int depth, int w, int h)
{
   std::vector<uint32_t> v(size_t(w) * size_t(h));
   for (size_t i = 0; i < v.size(); i++)
      v[i] =
         depth == 16 ? static_cast<const uint16_t *>(pixels)[i] : static_cast<const uint32_t *>(pixels)[i];
   return v;
}

// The FNV-1a hash of a block of bytes.
inline uint64_t fnv1a(const void *data, size_t n, uint64_t h = 0xCBF29CE484222325ull)
{
   const unsigned char *p = static_cast<const unsigned char *>(data);
   for (size_t i = 0; i < n; i++)
      h = (h ^ p[i]) * 0x100000001B3ull;
   return h;
}

// The six orders of a case's vertices.
const int vertex_orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};

inline std::string describe(const triangle_case &k, int order)
{
   char buf[512];
   std::snprintf(
      buf, sizeof buf,
      "%d-bit %s, %dx%d view, %dx%d texture, %s, clip %s(%d, %d) %dx%d, light %#x, vertices in order "
      "%d%d%d:",
      k.depth, triangle_type_name(k.type), k.w, k.h, k.tex_w, k.tex_h, k.kind.c_str(),
      k.clipped ? "" : "NULL ", k.clip.x, k.clip.y, k.clip.w, k.clip.h, k.light, vertex_orders[order][0] + 1,
      vertex_orders[order][1] + 1, vertex_orders[order][2] + 1);
   std::string s = buf;
   for (const auto &v : k.v) {
      std::snprintf(buf, sizeof buf, " {%a, %a, %a, %a, %a, %d}", double(v.x), double(v.y), double(v.z),
                    double(v.u), double(v.v), v.c);
      s += buf;
   }
   return s;
}

#endif
