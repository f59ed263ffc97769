// The batch forms beside what they replace and what bounds them:
//   rotozoom: a 512x512 texture turned and scaled over 1920x1080, a row of
//     sample_wrap_row16/32 per line (AVX2 and scalar bodies), one
//     sample_wrap16/32 call per pixel, and pixman's bilinear affine
//     transform with repeat (PIXMAN_REPEAT_NORMAL, PIXMAN_FILTER_BILINEAR);
//   splats: 100,000 random splats over 3840x2160, splats16/32 beside a loop
//     of splat16/32 and a loop that only reads and writes the same 2x2 cells;
//   blend loop: a C loop of blend16/blend32 per pixel over 1920x1080, the
//     header's inline form and the library's function, beside a loop that
//     reads two pixels and writes one.
// Run pinned and interleaved, e.g. taskset -c 3 bench_batch
// --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects.h"
#ifdef TUBEFX_HAVE_SIMD
#include "simd.h"
#endif

extern "C" {
// bench_batch_c.c: C loops as a user of the header writes them.
void c_blend16_inline(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, int weight);
// Defined in bench_batch_c.c, where it loads blend16's address from a volatile pointer once per
// run. The compiler cannot see through that pointer, so each pixel costs a real indirect call,
// which is what separates it from the inline form.
void c_blend16_call(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, int weight);
// XORs the two inputs, so both have to be read and the result written; it takes no weight because
// it does no blending.
void c_floor16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n);
void c_blend32_inline(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, int weight);
void c_blend32_call(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, int weight);
void c_floor32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n);
}

namespace {

// Without TUBEFX_HAVE_SIMD this does nothing, and rows_avx2 and rows_scalar then time the same
// code under two names.
void use_path(int p)
{
#ifdef TUBEFX_HAVE_SIMD
   set_simd_path(p);
#else
   (void)p;
#endif
}
// Handed unchanged to set_simd_path, so these must stay equal to the numbers it takes for the two
// bodies.
const int path_avx2 = 2, path_scalar = 0;

// Gradients with noise, so that no routine meets only equal pixels.
BITMAP *picture(int depth, int w, int h, unsigned seed)
{
   // Both w and h must be above 1, because the gradients below divide by w - 1 and h - 1. The
   // caller owns the bitmap.
   BITMAP *b = create_bitmap_ex(depth, w, h);
   std::mt19937 rng(seed);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         // One noise value from 0 to 63 shifts all three channels of a pixel. The & 255 wraps
         // instead of clamping: at the right edge red is 255 + n, so n = 1 gives 0.
         const int n = int(rng() % 64);
         const int r = (x * 255 / (w - 1) + n) & 255, g = (y * 255 / (h - 1) + n) & 255,
                   bl = int((x + y + n) & 255);
         if (depth == 16)
            reinterpret_cast<uint16_t *>(b->line[y])[x] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3));
         else
            reinterpret_cast<uint32_t *>(b->line[y])[x] = uint32_t(r << 16 | g << 8 | bl);
      }
   return b;
}

// ---- rotozoom ------------------------------------------------------------------------

const int tex_size = 512, out_w = 1920, out_h = 1080;
const double angle = 0.3, zoom = 0.7;   // texels per screen pixel

// A texture, the screen it is drawn to, and one line of sample positions that rotozoom_rows
// refills for every line. Copying it copies only the bitmap pointers, so just one copy may go to
// free_rotozoom.
struct rotozoom {
   BITMAP *tex, *out;
   std::vector<float> xs, ys;
};

rotozoom make_rotozoom(int depth)
{
   return {picture(depth, tex_size, tex_size, 1), create_bitmap_ex(depth, out_w, out_h),
           std::vector<float>(out_w), std::vector<float>(out_w)};
}

void free_rotozoom(rotozoom &r)
{
   destroy_bitmap(r.tex);
   destroy_bitmap(r.out);
}

// The texture position of screen pixel (0, y) and the step along a line.
void line_start(int y, float &x0, float &y0, float &dx, float &dy)
{
   const double c = std::cos(angle) * zoom, s = std::sin(angle) * zoom;
   x0 = float(1000.0 - y * s);
   y0 = float(2000.0 + y * c);
   dx = float(c);
   dy = float(s);
}

// Filling xs and ys is part of the timed work, as a caller of the row form has to produce the
// positions too.
void rotozoom_rows(rotozoom &r, int depth)
{
   for (int y = 0; y < out_h; y++) {
      float x0, y0, dx, dy;
      line_start(y, x0, y0, dx, dy);
      for (int i = 0; i < out_w; i++) {
         // Keep this expression the same as the one in rotozoom_points: bench_rotozoom_rows
         // compares the two outputs byte for byte, and a position rounded differently could change
         // a pixel. Multiplying by i, instead of adding dx repeatedly, also keeps rounding errors
         // from piling up along the line.
         r.xs[size_t(i)] = x0 + float(i) * dx;
         r.ys[size_t(i)] = y0 + float(i) * dy;
      }
      if (depth == 16)
         sample_wrap_row16(r.tex, r.xs.data(), r.ys.data(), out_w, reinterpret_cast<uint16_t *>(r.out->line[y]));
      else
         sample_wrap_row32(r.tex, r.xs.data(), r.ys.data(), out_w, reinterpret_cast<uint32_t *>(r.out->line[y]));
   }
}

// Serves both as a benchmark of its own and as the reference picture for the row form.
void rotozoom_points(rotozoom &r, int depth)
{
   for (int y = 0; y < out_h; y++) {
      float x0, y0, dx, dy;
      line_start(y, x0, y0, dx, dy);
      if (depth == 16) {
         uint16_t *o = reinterpret_cast<uint16_t *>(r.out->line[y]);
         for (int i = 0; i < out_w; i++)
            o[i] = uint16_t(sample_wrap16(r.tex, x0 + float(i) * dx, y0 + float(i) * dy));
      } else {
         uint32_t *o = reinterpret_cast<uint32_t *>(r.out->line[y]);
         for (int i = 0; i < out_w; i++)
            o[i] = uint32_t(sample_wrap32(r.tex, x0 + float(i) * dx, y0 + float(i) * dy));
      }
   }
}

// Draws the frame once with the row form and once point by point, both under the chosen path, and
// requires equal pixels before timing anything.
void bench_rotozoom_rows(benchmark::State &state, int depth, int path)
{
   rotozoom r = make_rotozoom(depth), want = make_rotozoom(depth);
   use_path(path);
   rotozoom_rows(r, depth);
   rotozoom_points(want, depth);
   // Compares only the visible bytes of a line, 1920 * 16 / 8 = 3840 at 16 bits, and stops at the
   // first line that differs so that the error names it.
   for (int y = 0; y < out_h; y++)
      if (std::memcmp(r.out->line[y], want.out->line[y], size_t(out_w * depth / 8)) != 0) {
         // Once this is called the timing loop below runs no iterations, so the function can carry
         // on to its clean-up without an early return.
         state.SkipWithError(("row " + std::to_string(y) + " differs from the per-point calls").c_str());
         break;
      }
   // With BENCH_BATCH_SHOT set to a file name prefix, the picture is saved for viewing, even when
   // the comparison failed. The name holds the depth but not the path, so the AVX2 and scalar runs
   // write to the same file.
   if (const char *shot = std::getenv("BENCH_BATCH_SHOT"))
      save_bitmap((std::string(shot) + "_rows" + std::to_string(depth) + ".pcx").c_str(), r.out, nullptr);
   free_rotozoom(want);
   for (auto _ : state) {
      rotozoom_rows(r, depth);
      benchmark::ClobberMemory();
   }
   // The path is global to the library and the other benchmarks here do not choose one, so it is
   // set back to AVX2 after a scalar run.
   use_path(path_avx2);
   free_rotozoom(r);
}

// Runs under whatever path is in force, since it sets none.
void bench_rotozoom_points(benchmark::State &state, int depth)
{
   rotozoom r = make_rotozoom(depth);
   for (auto _ : state) {
      rotozoom_points(r, depth);
      benchmark::ClobberMemory();
   }
   free_rotozoom(r);
}

// Wraps the same two bitmaps as pixman images, so pixman reads and writes Allegro's memory
// directly with no copying in the timed loop. Its result is not compared with ours, only saved on
// request.
void bench_rotozoom_pixman(benchmark::State &state, int depth)
{
   rotozoom r = make_rotozoom(depth);
   const pixman_format_code_t fmt = depth == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
   // pixman takes the stride in bytes, found here as the distance between the first two line
   // pointers. This relies on the lines being evenly spaced and on a stride that is a multiple of
   // four, such as 512 * 2 = 1024.
   pixman_image_t *src = pixman_image_create_bits(fmt, tex_size, tex_size,
                                                  reinterpret_cast<uint32_t *>(r.tex->line[0]),
                                                  int(r.tex->line[1] - r.tex->line[0]));
   pixman_image_t *dst = pixman_image_create_bits(fmt, out_w, out_h, reinterpret_cast<uint32_t *>(r.out->line[0]),
                                                  int(r.out->line[1] - r.out->line[0]));
   // Screen (x, y) to texture: the same map as line_start.
   const double c = std::cos(angle) * zoom, s = std::sin(angle) * zoom;
   // pixman's transform goes from destination to source, the direction line_start uses, so no
   // inverse is needed. Entries are 16.16 fixed point, and the offsets 1000 and 2000 fit its
   // integer part. The bottom row stays 0, 0, 1 from the identity, which keeps the map affine.
   pixman_transform_t t;
   pixman_transform_init_identity(&t);
   t.matrix[0][0] = pixman_double_to_fixed(c);
   t.matrix[0][1] = pixman_double_to_fixed(-s);
   t.matrix[0][2] = pixman_double_to_fixed(1000.0);
   t.matrix[1][0] = pixman_double_to_fixed(s);
   t.matrix[1][1] = pixman_double_to_fixed(c);
   t.matrix[1][2] = pixman_double_to_fixed(2000.0);
   pixman_image_set_transform(src, &t);
   pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
   pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
   if (const char *shot = std::getenv("BENCH_BATCH_SHOT")) {
      // Drawn once outside the timing, so that the saved file does not depend on the loop having
      // run.
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, out_w, out_h);
      save_bitmap((std::string(shot) + "_pixman" + std::to_string(depth) + ".pcx").c_str(), r.out, nullptr);
   }
   for (auto _ : state) {
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, out_w, out_h);
      benchmark::ClobberMemory();
   }
   // The images only borrow the bitmaps' pixels, so they are released before the bitmaps they
   // point into.
   pixman_image_unref(src);
   pixman_image_unref(dst);
   free_rotozoom(r);
}

// ---- splats ----------------------------------------------------------------------------

const int splat_w = 3840, splat_h = 2160, splat_n = 100000;

// Gives x, y pairs in steps of 1/256. The largest x is (3839 * 256 - 1) / 256, just under 3839, so
// its cell starts at 3838 and the right neighbour 3839 is still inside; y works the same way. The
// fixed seed gives every variant the same points in the same order.
std::vector<float> splat_positions()
{
   std::mt19937 rng(5);
   std::vector<float> xy;
   for (int i = 0; i < splat_n; i++) {
      xy.push_back(float(rng() % uint32_t((splat_w - 1) * 256)) / 256.0f);
      xy.push_back(float(rng() % uint32_t((splat_h - 1) * 256)) / 256.0f);
   }
   return xy;
}

// The bitmap is not reset between iterations, so later ones draw over the results of earlier ones.
// The value of how picks the variant: 0 the batch, 1 single calls, anything else the bare memory
// traffic.
void bench_splats(benchmark::State &state, int depth, int how)
{
   BITMAP *bmp = picture(depth, splat_w, splat_h, 2);
   const std::vector<float> xy = splat_positions();
   const float *p = xy.data();
   for (auto _ : state) {
      if (how == 0) {   // the batch
         // The returned value is consumed here, as the sum is in the per-call variant, so the
         // compiler cannot drop it as unused.
         benchmark::DoNotOptimize(depth == 16 ? splats16(bmp, p, splat_n, 0xFFFF)
                                              : splats32(bmp, p, splat_n, 0xFFFFFF));
      } else if (how == 1) {   // a call per splat
         int dropped = 0;
         for (int i = 0; i < splat_n; i++)
            dropped += depth == 16 ? splat16(bmp, p[2 * i], p[2 * i + 1], 0xFFFF)
                                   : splat32(bmp, p[2 * i], p[2 * i + 1], 0xFFFFFF);
         benchmark::DoNotOptimize(dropped);
      } else {   // the same cells read and written, nothing else
         for (int i = 0; i < splat_n; i++) {
            // Truncation equals rounding down because no position is negative: 12.75 gives cell
            // 12. splat_positions keeps ix + 1 and iy + 1 inside the bitmap, so no bounds check is
            // needed.
            const int ix = int(p[2 * i]), iy = int(p[2 * i + 1]);
            if (depth == 16) {
               uint16_t *t = reinterpret_cast<uint16_t *>(bmp->line[iy]) + ix;
               uint16_t *b = reinterpret_cast<uint16_t *>(bmp->line[iy + 1]) + ix;
               // Adding 1 makes each store depend on its load, so neither can be left out. A full
               // cell simply wraps from 65535 to 0.
               t[0] = uint16_t(t[0] + 1);
               t[1] = uint16_t(t[1] + 1);
               b[1] = uint16_t(b[1] + 1);
               b[0] = uint16_t(b[0] + 1);
            } else {
               uint32_t *t = reinterpret_cast<uint32_t *>(bmp->line[iy]) + ix;
               uint32_t *b = reinterpret_cast<uint32_t *>(bmp->line[iy + 1]) + ix;
               t[0] += 1;
               t[1] += 1;
               b[1] += 1;
               b[0] += 1;
            }
         }
      }
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

// ---- blend loops ---------------------------------------------------------------------------

const int loop_n = 1920 * 1080;

// Inputs come from a fixed seed and are made outside the timing, so the variants of one depth work
// on equal data. Here how is 0 for the inline body, 1 for the call through a pointer and anything
// else for the floor.
void bench_blend_loop(benchmark::State &state, int depth, int how)
{
   std::mt19937 rng(9);
   if (depth == 16) {
      std::vector<uint16_t> a(loop_n), b(loop_n), out(loop_n);
      for (int i = 0; i < loop_n; i++) {
         a[size_t(i)] = uint16_t(rng());
         b[size_t(i)] = uint16_t(rng());
      }
      for (auto _ : state) {
         if (how == 0)
            c_blend16_inline(a.data(), b.data(), out.data(), loop_n, 22);
         else if (how == 1)
            c_blend16_call(a.data(), b.data(), out.data(), loop_n, 22);
         else
            c_floor16(a.data(), b.data(), out.data(), loop_n);
         // Makes the compiler treat out as read by someone else, so the stores of each iteration
         // are kept.
         benchmark::ClobberMemory();
      }
   } else {
      std::vector<uint32_t> a(loop_n), b(loop_n), out(loop_n);
      for (int i = 0; i < loop_n; i++) {
         // Clears the top byte, leaving colours of 24 bits in 32-bit pixels.
         a[size_t(i)] = uint32_t(rng()) & 0xFFFFFF;
         b[size_t(i)] = uint32_t(rng()) & 0xFFFFFF;
      }
      for (auto _ : state) {
         if (how == 0)
            c_blend32_inline(a.data(), b.data(), out.data(), loop_n, 128);
         else if (how == 1)
            c_blend32_call(a.data(), b.data(), out.data(), loop_n, 128);
         else
            c_floor32(a.data(), b.data(), out.data(), loop_n);
         benchmark::ClobberMemory();
      }
   }
}

}   // namespace

// Allegro must be up before any benchmark runs, because they all but the blend loops create
// bitmaps. SYSTEM_NONE needs no display, and atexit lets Allegro shut itself down.
int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "bench_batch: cannot start the library: %s\n", allegro_error);
      return 1;
   }
   // Registers ten benchmarks for each depth, twenty in all. The last argument of the splat and
   // blend entries is the how value those functions branch on, so the names and numbers must be
   // kept in step.
   for (int depth : {16, 32}) {
      const std::string d = std::to_string(depth);
      benchmark::RegisterBenchmark(("rotozoom" + d + "/rows_avx2").c_str(), bench_rotozoom_rows, depth, path_avx2)
         ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("rotozoom" + d + "/rows_scalar").c_str(), bench_rotozoom_rows, depth,
                                   path_scalar)
         ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("rotozoom" + d + "/points").c_str(), bench_rotozoom_points, depth)
         ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("rotozoom" + d + "/pixman").c_str(), bench_rotozoom_pixman, depth)
         ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("splats" + d + "/batch").c_str(), bench_splats, depth, 0)
         ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("splats" + d + "/calls").c_str(), bench_splats, depth, 1)
         ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("splats" + d + "/touch").c_str(), bench_splats, depth, 2)
         ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("blend_loop" + d + "/inline").c_str(), bench_blend_loop, depth, 0)
         ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("blend_loop" + d + "/call").c_str(), bench_blend_loop, depth, 1)
         ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("blend_loop" + d + "/floor").c_str(), bench_blend_loop, depth, 2)
         ->Unit(benchmark::kMicrosecond);
   }
   // Flags such as the name filter are read here and applied when the benchmarks run, so
   // registering first does no harm.
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
