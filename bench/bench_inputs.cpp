/*
 * Makes repeatable pixels and coordinates for the benchmarks to work on. Each random generator
 * seeds its own engine, so its result depends on its arguments alone and not on the order of
 * calls. The rotozoom is split in two: one function fixes the transform, the other turns it into
 * sample positions for one output row, keeping nothing between rows.
 */
#include "bench_inputs.h"

#include <cmath>
#include <random>

std::string size_name(size2 s)
{
   return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// ---- pictures ------------------------------------------------------------------

void fill_picture(int depth, int w, int h, unsigned seed, void *first_row, std::ptrdiff_t pitch)
{
   std::mt19937 rng(seed);
   for (int y = 0; y < h; y++) {
      unsigned char *row = static_cast<unsigned char *>(first_row) + y * pitch;
      for (int x = 0; x < w; x++) {
         const int n = int(rng() % 64);
         // A side of 1 would divide by zero without the guard. Ramp plus noise wraps: 255 + 63
         // becomes 62.
         const int r = (x * 255 / (w > 1 ? w - 1 : 1) + n) & 255,
                   g = (y * 255 / (h > 1 ? h - 1 : 1) + n) & 255;
         // About three pixels in four follow a diagonal ramp, the rest are random. No draw depends
         // on depth, so one seed gives both depths the same colours before packing.
         const int bl = int((rng() & 3) ? (x + y + n) & 255 : rng() & 255);
         if (depth == 16) {
            const int p = (r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3);
            // 0xF81F is Allegro's 16-bit mask colour, which sprite drawing skips, so it gives up
            // one step of blue.
            reinterpret_cast<uint16_t *>(row)[x] = uint16_t(p == 0xF81F ? 0xF81E : p);
         } else {
            reinterpret_cast<uint32_t *>(row)[x] = uint32_t(r << 16 | g << 8 | bl);
         }
      }
   }
}

// ---- inputs ----------------------------------------------------------------------

std::vector<float> splat_points(size2 s, int n, unsigned seed)
{
   std::mt19937 rng(seed);
   // The block's top-left corner lies in [0, w - 1) x [0, h - 1).
   std::uniform_real_distribution<float> x(0.0f, float(s.w - 1)), y(0.0f, float(s.h - 1));
   std::vector<float> xy(size_t(n) * 2);
   for (int i = 0; i < n; i++) {
      // Float rounding can return the upper bound itself, which would put the block's right column
      // at w.
      xy[size_t(i) * 2] = std::fmin(x(rng), float(s.w - 1) - 0x1p-8f);
      xy[size_t(i) * 2 + 1] = std::fmin(y(rng), float(s.h - 1) - 0x1p-8f);
   }
   return xy;
}

std::vector<float> line_ends(size2 s, int n, unsigned seed)
{
   std::mt19937 rng(seed);
   const float m = line_length + 1.0f;
   // With m = 51, a 320-wide bitmap starts lines in [51, 268); both sides must exceed 103.
   std::uniform_real_distribution<float> x(m, float(s.w) - m - 1.0f), y(m, float(s.h) - m - 1.0f),
      angle(0.0f, 6.2831853f);
   std::vector<float> e(size_t(n) * 4);
   for (int i = 0; i < n; i++) {
      const float x1 = x(rng), y1 = y(rng), t = angle(rng);
      float *p = &e[size_t(i) * 4];
      p[0] = x1;
      p[1] = y1;
      p[2] = x1 + line_length * std::cos(t);
      p[3] = y1 + line_length * std::sin(t);
   }
   return e;
}

rotozoom rotozoom_of()
{
   // Whole multiples of 2^-16, so that pixman's 16.16 fixed point holds the
   // same transform exactly and its steps do not drift from ours.
   auto fixed = [](double v) { return std::round(v * 65536.0) / 65536.0; };
   const double zoom = 0.75, angle = 0.35;
   return {fixed(zoom * std::cos(angle)), fixed(zoom * std::sin(angle)), fixed(4.0 * texture_side + 0.3),
           fixed(4.0 * texture_side + 0.7)};
}

void rotozoom_row(const rotozoom &r, int v, int n, float *xs, float *ys)
{
   const float a = float(r.a), b = float(r.b);
   // Worked out in double and rounded once per row, so no error builds up from row to row.
   const float x0 = float(r.ox - r.b * (v + 0.5) - 0.5), y0 = float(r.oy + r.a * (v + 0.5) - 0.5);
   for (int u = 0; u < n; u++) {
      const float c = float(u) + 0.5f;
      xs[u] = x0 + a * c;
      ys[u] = y0 + b * c;
   }
}
