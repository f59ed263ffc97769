// The tube: 8 rings of 8 vertices, twisted, swayed and scrolled one fixed
// step per frame, and the order of its drawing, far to near over a white box
// behind its far end.
//
// Values named float are rounded to single precision exactly where they are
// stored into a float variable; everything else is double.
#include "tube.h"

#include <array>
#include <climits>
#include <cmath>

// Each floating-point step is rounded as written, never fused into a
// multiply-add: this pragma for the compilers that honour it, and
// -ffp-contract=off (set on the target) for GCC, which does not.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

tube_vertex tube_verts[8][8];
tube_box ring_box;
int64_t anim_time = 0;
int u_scroll = 0;
float half_diagonal = 0.0f;

namespace {

const double pi = 3.141592653589793;

// trunc(255.0 - pow(sin((i - 3) * 0.31415000000000004), 2.0) * 255.0); the
// table fixes the results, whatever the last bits of sin and pow.
const int light_level[8] = {88, 166, 230, 255, 230, 166, 88, 24};

// trunc(j * 146.28571428571428) with the product exact.  The constant is a
// double just below 1024/7, an integer over 2^45, so the product is formed in
// integers: 7 gives 1023, where a product rounded to double would give 1024.
constexpr uint64_t v_step = uint64_t(146.28571428571428 * 35184372088832.0);   // * 2^45, exact
constexpr float texture_v[8] = {float((0 * v_step) >> 45), float((1 * v_step) >> 45),
                                float((2 * v_step) >> 45), float((3 * v_step) >> 45),
                                float((4 * v_step) >> 45), float((5 * v_step) >> 45),
                                float((6 * v_step) >> 45), float((7 * v_step) >> 45)};
static_assert(texture_v[7] == 1023.0f && texture_v[4] == 585.0f);

// The drawing order of tube.h, written out once.
constexpr std::array<tube_triangle, tube_triangle_count> drawing_order()
{
   std::array<tube_triangle, tube_triangle_count> t{};
   int n = 0;
   for (int i = 7; i >= 1; i--) {
      const int type = i >= 4 ? TUBEFX_ATEX_LIT : TUBEFX_PTEX;
      for (int j = 0; j < 8; j++) {
         const int k = (j + 1) % 8;
         t[n++] = {type, {{i - 1, j}, {i - 1, k}, {i, k}}};
         t[n++] = {type, {{i - 1, j}, {i, j}, {i, k}}};
      }
   }
   return t;
}

int trunc_to_int(float f)
{
   if (f >= 2147483648.0f)
      return INT_MAX;
   if (f <= -2147483648.0f)
      return INT_MIN;
   return int(f);
}

}   // namespace

constinit const std::array<tube_triangle, tube_triangle_count> tube_triangles = drawing_order();

void init_tube()
{
   half_diagonal = float(std::sqrt(std::pow(160.0, 2.0) + std::pow(100.0, 2.0)));
}

void box_update(tube_box &box, float x, float y)
{
   // The bounds compare as reals against the coordinate; trunc toward zero.
   if (double(x) < double(box.min_x))
      box.min_x = trunc_to_int(x);
   else if (double(x) > double(box.max_x))
      box.max_x = trunc_to_int(x);
   if (double(y) < double(box.min_y))
      box.min_y = trunc_to_int(y);
   else if (double(y) > double(box.max_y))
      box.max_y = trunc_to_int(y);
}

void update_tube()
{
   anim_time += 2;
   // Only u_scroll mod 2048 is ever used, so keeping it reduced changes
   // nothing visible and it can never overflow.
   u_scroll = (u_scroll % 2048 + 24) % 2048;
   ring_box = {160, 100, 160, 100};

   double t = double(anim_time);
   float theta0 = float(2 * (std::sin(t * 0.0078125) * std::sin(t * 0.0025) * pi));
   double wx = std::cos(t * 0.0085900390625);
   double wy = std::pow(std::sin(t * 0.030678710937500003), 3.0);
   int u_base = u_scroll % 2048;

   float z = 180.0f;
   for (int i = 0; i < 8; i++, z += 375.0f) {
      double s = std::sin(i * 0.49085937500000004);
      float ox = float((wx * half_diagonal) * (3.0 * s));
      float oy = float((2 * (wy * half_diagonal)) * s);
      float u = float(u_base + int(i * 128.0));
      int c = light_level[i];
      float theta = theta0;
      for (int j = 0; j < 8; j++) {
         float px = float(300.0 * std::cos(double(theta)) + ox);
         float py = float(300.0 * std::sin(double(theta)) + oy);
         float x = float(160.0 + (px * 180.0) / z);
         float y = float(100.0 - (py * 158.4) / z);
         tube_vertex &v = tube_verts[i][j];
         v.x = x;
         v.y = y;
         v.z = z;
         v.u = u;
         v.v = texture_v[j];
         v.c = c;
         if (i == 7)
            box_update(ring_box, x, y);
         theta = float(double(theta) + double(0.785375f));
      }
   }
}
