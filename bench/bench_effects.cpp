// The toolkit's routines beside the floors of their shape and beside what a
// user would pick instead (bench_peers.cpp), in one binary, so that one run
// times all of them in the same conditions.  scripts/bench.sh runs it pinned
// to one core with the repetitions interleaved at random, and
// tools/bench_report.py turns the runs into docs/performance.md.
//
// Every benchmark checks its output before timing: ours on each path byte
// for byte against the scalar path (each routine named tubefx[<path>] by
// the path it takes, tubefx_simd_path_of, unforced or forced), each peer against ours within a stated
// number of channel steps (the peers round otherwise).  Ours work in place
// where the peers do (tint16 with dst = src, the crossfades with dst = src1),
// so that both move the same bytes.  The core's own routines (mix16, mix32,
// tint32) and the single calls beside the batch forms run on views of the
// same pictures.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "blend_loop.h"
#include <tubefx/effects.h>
#include "floors.h"
#include "frame.h"
#include "tube.h"

void register_peers();

namespace {

// ---- calls that have batch forms ----------------------------------------------
// The batch forms under the names the benchmarks use.

void sample_row16(const BITMAP *tex, const float *xs, const float *ys, int n, uint16_t *out)
{
   sample_wrap_row16(tex, xs, ys, n, out);
}

void sample_row32(const BITMAP *tex, const float *xs, const float *ys, int n, uint32_t *out)
{
   sample_wrap_row32(tex, xs, ys, n, out);
}

void run_splats16(BITMAP *bmp, const float *xy, int n, uint16_t colour)
{
   splats16(bmp, xy, n, colour);
}

void run_splats32(BITMAP *bmp, const float *xy, int n, int colour)
{
   splats32(bmp, xy, n, colour);
}

// ---- ours --------------------------------------------------------------------------

using bitmaps = std::vector<BITMAP *>;

void free_all(bitmaps &b)
{
   for (BITMAP *p : b)
      destroy_bitmap(p);
   b.clear();
}

// The first time: runs op on fresh bitmaps once on the scalar path and once
// on `path` and compares the last bitmaps (the ones written) byte for byte.
// Then, if they agreed, times op on `path`.  *verdict: -1 not checked yet,
// 0 differed, 1 agreed.
void ours(benchmark::State &state, int path, int *verdict, const std::function<bitmaps()> &setup,
          const std::function<void(bitmaps &)> &op, const std::function<void(benchmark::State &)> &counters)
{
   if (*verdict < 0) {
      bitmaps want = setup(), got = setup();
      use_path(tubefx::simd_none);
      op(want);
      use_path(path);
      op(got);
      *verdict = same_pixels(want.back(), got.back());
      free_all(want);
      free_all(got);
   }
   if (*verdict == 0) {
      state.SkipWithError("this path's result differs from the scalar path's");
      return;
   }
   bitmaps b = setup();
   use_path(path);
   time_runs(state, [&] { op(b); });
   counters(state);
   free_all(b);
   use_chosen_paths();
}

// The ops registered, in their order: the context "tubefx_paths" gives the
// path each takes.
std::vector<std::string> ops_timed;

// Registers one of ours on the path it takes (routine_path) and on the AVX2
// and AVX-512 paths where it takes them, the two that each routine's choice
// is made between on a CPU with AVX-512; at 1920x1080 and for the trail on
// every path it takes (each path at every size would take three times as
// long), at every size with TUBEFX_BENCH_EVERY_PATH=1 in the environment
// (scripts/bench_web.sh, which times a few routines).  On the path in force
// alone when one_path is set (single calls, which have no vector bodies).
void register_ours(const std::string &op, size2 s, std::function<bitmaps()> setup,
                   std::function<void(bitmaps &)> run, std::function<void(benchmark::State &)> counters,
                   bool one_path = false)
{
   const char *every_size = std::getenv("TUBEFX_BENCH_EVERY_PATH");
   const bool every_path = !one_path && (s.w == 1920 || op == "trail_blend16" ||
                                         (every_size && std::string(every_size) == "1"));
   const int own = one_path ? path_in_force() : routine_path(op);
   if (!one_path && std::find(ops_timed.begin(), ops_timed.end(), op) == ops_timed.end())
      ops_timed.push_back(op);
   for (int p : one_path ? std::vector<int>{own} : routine_paths(op)) {
      if (p != own && p != tubefx::simd_avx2 && p != tubefx::simd_avx512 && !every_path)
         continue;
      auto verdict = std::make_shared<int>(-1);
      benchmark::RegisterBenchmark(
         (std::string("tubefx[") + tubefx::simd_name(p) + "]:" + op + "/" + size_name(s)).c_str(),
         [=](benchmark::State &state) { ours(state, p, verdict.get(), setup, run, counters); });
   }
}

const uint16_t splat_colour16 = 0xFFE0;   // yellow
const int splat_colour32 = 0xFFE020;

void register_ours_all()
{
   // The demo's trail: 320x200 only.
   const size2 small{320, 200};
   register_ours(
      "trail_blend16", small,
      [] {
         return bitmaps{picture(16, 320, 200, 2), picture(16, 320, 200, 1)};
      },
      [](bitmaps &b) { trail_blend16(b[0], b[1]); },
      [small](benchmark::State &st) { set_pixels(st, small); });

   for (size2 s : sizes) {
      auto px_counters = [s](benchmark::State &st) { set_pixels(st, s); };
      register_ours(
         "tint16", s, [s] { return bitmaps{picture(16, s.w, s.h, 1)}; },
         [](bitmaps &b) { tint16(b[0], b[0], tint_colour, tint_level); }, px_counters);
      for (int depth : {16, 32}) {
         const std::string d = std::to_string(depth);
         register_ours(
            "corner_fade" + d, s,
            [s, depth] {
               return bitmaps{picture(depth, s.w, s.h, 2), picture(depth, s.w, s.h, 1)};
            },
            [depth](bitmaps &b) {
               (depth == 16 ? corner_fade16 : corner_fade32)(
                  b[1], b[1], b[0], fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
            },
            px_counters);
         register_ours(
            "smear_rows" + d, s, [s, depth] { return bitmaps{picture(depth, s.w, s.h, 1)}; },
            [depth](bitmaps &b) { (depth == 16 ? smear_rows16 : smear_rows32)(b[0], smear_level); },
            px_counters);
      }

      // A rotozoom of the 512x512 texture over the whole output, the
      // positions made row by row as a user's loop would make them.
      const rotozoom rz = rotozoom_of();
      for (int depth : {16, 32})
         register_ours(
            "sample_wrap_row" + std::to_string(depth), s,
            [s, depth] {
               return bitmaps{picture(depth, texture_side, texture_side, 3),
                              create_bitmap_ex(depth, s.w, s.h)};
            },
            [rz, depth](bitmaps &b) {
               BITMAP *out = b[1];
               std::vector<float> xs(size_t(out->w)), ys(size_t(out->w));
               for (int v = 0; v < out->h; v++) {
                  rotozoom_row(rz, v, out->w, xs.data(), ys.data());
                  if (depth == 16)
                     sample_row16(b[0], xs.data(), ys.data(), out->w,
                                  reinterpret_cast<uint16_t *>(out->line[v]));
                  else
                     sample_row32(b[0], xs.data(), ys.data(), out->w,
                                  reinterpret_cast<uint32_t *>(out->line[v]));
               }
            },
            px_counters);

      const std::vector<float> xy = splat_points(s, splat_count, 7);
      const std::vector<float> ends = line_ends(s, line_count, 8);
      auto splat_counters = [](benchmark::State &st) { set_items(st, splat_count); };
      auto line_counters = [](benchmark::State &st) { set_items(st, line_count); };
      register_ours(
         "splats16", s, [s] { return bitmaps{picture(16, s.w, s.h, 1)}; },
         [xy](bitmaps &b) { run_splats16(b[0], xy.data(), splat_count, splat_colour16); }, splat_counters);
      register_ours(
         "splats32", s, [s] { return bitmaps{picture(32, s.w, s.h, 1)}; },
         [xy](bitmaps &b) { run_splats32(b[0], xy.data(), splat_count, splat_colour32); }, splat_counters);
      register_ours(
         "aa_line16", s, [s] { return bitmaps{picture(16, s.w, s.h, 1)}; },
         [ends](bitmaps &b) {
            for (int i = 0; i < line_count; i++) {
               const float *e = &ends[size_t(i) * 4];
               aa_line16(b[0], e[0], e[1], e[2], e[3], splat_colour16);
            }
         },
         line_counters);
      register_ours(
         "aa_line32", s, [s] { return bitmaps{picture(32, s.w, s.h, 1)}; },
         [ends](bitmaps &b) {
            for (int i = 0; i < line_count; i++) {
               const float *e = &ends[size_t(i) * 4];
               aa_line32(b[0], e[0], e[1], e[2], e[3], splat_colour32);
            }
         },
         line_counters);
   }
}

// ---- the core's own ------------------------------------------------------------
// The core's routines that the Allegro 4 layer has no form of, and the single
// calls beside their batch forms, on views of the same pictures.  The mixes
// and the tint work in place (dst = a, dst = src), as the floors of their
// shape do.

void register_core_all()
{
   for (size2 s : sizes) {
      auto px_counters = [s](benchmark::State &st) { set_pixels(st, s); };
      register_ours(
         "mix16", s,
         [s] {
            return bitmaps{picture(16, s.w, s.h, 2), picture(16, s.w, s.h, 1)};
         },
         [](bitmaps &b) {
            const tubefx_view b_view = view_of(b[0]), a_view = view_of(b[1]);
            tubefx_mix16(&a_view, &a_view, &b_view, trail_weight);
         },
         px_counters);
      register_ours(
         "mix32", s,
         [s] {
            return bitmaps{picture(32, s.w, s.h, 2), picture(32, s.w, s.h, 1)};
         },
         [](bitmaps &b) {
            const tubefx_view b_view = view_of(b[0]), a_view = view_of(b[1]);
            tubefx_mix32(&a_view, &a_view, &b_view, blend_alpha);
         },
         px_counters);
      register_ours(
         "tint32", s, [s] { return bitmaps{picture(32, s.w, s.h, 1)}; },
         [](bitmaps &b) {
            const tubefx_view v = view_of(b[0]);
            tubefx_tint32(&v, &v, tint_colour32, tint_level);
         },
         px_counters);

      // The rotozoom of sample_wrap_row16/32 and the splats of splats16/32,
      // one call per sample or per splat.
      const rotozoom rz = rotozoom_of();
      for (int depth : {16, 32})
         register_ours(
            "sample_wrap" + std::to_string(depth) + "_calls", s,
            [s, depth] {
               return bitmaps{picture(depth, texture_side, texture_side, 3),
                              create_bitmap_ex(depth, s.w, s.h)};
            },
            [rz, depth](bitmaps &b) {
               const tubefx_view tex = view_of(b[0]);
               BITMAP *out = b[1];
               std::vector<float> xs(size_t(out->w)), ys(size_t(out->w));
               for (int v = 0; v < out->h; v++) {
                  rotozoom_row(rz, v, out->w, xs.data(), ys.data());
                  if (depth == 16) {
                     uint16_t *row = reinterpret_cast<uint16_t *>(out->line[v]);
                     for (int u = 0; u < out->w; u++)
                        row[u] = tubefx_sample_wrap16(&tex, xs[size_t(u)], ys[size_t(u)]);
                  } else {
                     uint32_t *row = reinterpret_cast<uint32_t *>(out->line[v]);
                     for (int u = 0; u < out->w; u++)
                        row[u] = tubefx_sample_wrap32(&tex, xs[size_t(u)], ys[size_t(u)]);
                  }
               }
            },
            px_counters, true);
      const std::vector<float> xy = splat_points(s, splat_count, 7);
      auto splat_counters = [](benchmark::State &st) { set_items(st, splat_count); };
      register_ours(
         "splat16_calls", s, [s] { return bitmaps{picture(16, s.w, s.h, 1)}; },
         [xy](bitmaps &b) {
            const tubefx_view v = view_of(b[0]);
            for (int i = 0; i < splat_count; i++)
               tubefx_splat16(&v, nullptr, xy[size_t(i) * 2], xy[size_t(i) * 2 + 1], splat_colour16);
         },
         splat_counters, true);
      register_ours(
         "splat32_calls", s, [s] { return bitmaps{picture(32, s.w, s.h, 1)}; },
         [xy](bitmaps &b) {
            const tubefx_view v = view_of(b[0]);
            for (int i = 0; i < splat_count; i++)
               tubefx_splat32(&v, nullptr, xy[size_t(i) * 2], xy[size_t(i) * 2 + 1], uint32_t(splat_colour32));
         },
         splat_counters, true);
   }
}

// ---- a C loop over blend16 / blend32 ---------------------------------------------

void bench_c_loop(benchmark::State &state, size2 s, int depth)
{
   const int weight = depth == 16 ? trail_weight : blend_alpha;
   auto run = [depth, weight](BITMAP *a, BITMAP *b) {
      (depth == 16 ? c_blend_loop16 : c_blend_loop32)(a, b, weight);
   };
   // One pass against trail_blend16 / a 32-bit corner fade of one weight
   // throughout, on the scalar path: a check that the loop blends at all.
   const bool good = check_once(state, "c_loop" + std::to_string(depth) + size_name(s), [&] {
      check_result r;
      BITMAP *a = picture(depth, s.w, s.h, 1), *b = picture(depth, s.w, s.h, 2), *want = copy_of(a);
      use_path(tubefx::simd_none);
      if (depth == 16) {
         BITMAP *sa = create_sub_bitmap(want, 0, 0, 320, 200), *sb = create_sub_bitmap(b, 0, 0, 320, 200);
         trail_blend16(sb, sa);
         destroy_bitmap(sa);
         destroy_bitmap(sb);
         run(a, b);
         BITMAP *got = create_sub_bitmap(a, 0, 0, 320, 200), *exp = create_sub_bitmap(want, 0, 0, 320, 200);
         if (!same_pixels(got, exp))
            r.error = "the C loop's result differs from trail_blend16's";
         destroy_bitmap(got);
         destroy_bitmap(exp);
      } else {
         const int c = blend_alpha + 1;   // enters as trunc(c * 65535): whole weight c - 1
         corner_fade32(want, want, b, c, c, c, c);
         run(a, b);
         if (!same_pixels(a, want))
            r.error = "the C loop's result differs from corner_fade32's";
      }
      use_chosen_paths();
      destroy_bitmap(a);
      destroy_bitmap(b);
      destroy_bitmap(want);
      return r;
   });
   if (!good)
      return;
   BITMAP *a = picture(depth, s.w, s.h, 1), *b = picture(depth, s.w, s.h, 2);
   time_runs(state, [&] { run(a, b); });
   set_pixels(state, s);
   destroy_bitmap(a);
   destroy_bitmap(b);
}

// ---- the floors ------------------------------------------------------------------

void bench_floor_streams(benchmark::State &state, size2 s, int depth, int reads)
{
   BITMAP *a = picture(depth, s.w, s.h, 1), *b = picture(depth, s.w, s.h, 2);
   time_runs(state, [&] {
      if (reads == 2)
         (depth == 16 ? floor_read2_write1_16 : floor_read2_write1_32)(a, b);
      else if (depth == 16)
         floor_read1_write1_16(a, uint16_t(tint_colour));
      else
         floor_read1_write1_32(a, uint32_t(tint_colour));
   });
   set_pixels(state, s);
   destroy_bitmap(a);
   destroy_bitmap(b);
}

void bench_floor_splats(benchmark::State &state, size2 s, int depth)
{
   BITMAP *a = picture(depth, s.w, s.h, 1);
   const std::vector<float> xy = splat_points(s, splat_count, 7);
   time_runs(state, [&] {
      if (depth == 16)
         floor_touch_splats16(a, xy.data(), splat_count, splat_colour16);
      else
         floor_touch_splats32(a, xy.data(), splat_count, uint32_t(splat_colour32));
   });
   set_items(state, splat_count);
   destroy_bitmap(a);
}

void bench_floor_lines(benchmark::State &state, size2 s, int depth)
{
   BITMAP *a = picture(depth, s.w, s.h, 1);
   const std::vector<float> ends = line_ends(s, line_count, 8);
   time_runs(state, [&] {
      if (depth == 16)
         floor_touch_lines16(a, ends.data(), line_count, splat_colour16);
      else
         floor_touch_lines32(a, ends.data(), line_count, uint32_t(splat_colour32));
   });
   set_items(state, line_count);
   destroy_bitmap(a);
}

void bench_floor_gather(benchmark::State &state, size2 s, int depth)
{
   BITMAP *tex = picture(depth, texture_side, texture_side, 3), *out = create_bitmap_ex(depth, s.w, s.h);
   const rotozoom rz = rotozoom_of();
   std::vector<float> xs(size_t(s.w)), ys(size_t(s.w));
   time_runs(state, [&] {
      for (int v = 0; v < s.h; v++) {
         rotozoom_row(rz, v, s.w, xs.data(), ys.data());
         if (depth == 16)
            floor_gather16(tex, xs.data(), ys.data(), s.w, reinterpret_cast<uint16_t *>(out->line[v]));
         else
            floor_gather32(tex, xs.data(), ys.data(), s.w, reinterpret_cast<uint32_t *>(out->line[v]));
      }
   });
   set_pixels(state, s);
   destroy_bitmap(tex);
   destroy_bitmap(out);
}

void register_floors()
{
   for (size2 s : sizes) {
      const std::string n = std::string(1, '/').append(size_name(s));
      for (int depth : {16, 32}) {
         const std::string d = std::to_string(depth);
         benchmark::RegisterBenchmark(("floor:read2_write1_" + d + n).c_str(), bench_floor_streams, s, depth,
                                      2);
         benchmark::RegisterBenchmark(("floor:read1_write1_" + d + n).c_str(), bench_floor_streams, s, depth,
                                      1);
         benchmark::RegisterBenchmark(("floor:touch_splats" + d + n).c_str(), bench_floor_splats, s, depth);
         benchmark::RegisterBenchmark(("floor:touch_lines" + d + n).c_str(), bench_floor_lines, s, depth);
         benchmark::RegisterBenchmark(("floor:gather" + d + n).c_str(), bench_floor_gather, s, depth);
         benchmark::RegisterBenchmark(("c_loop:blend" + d + n).c_str(), bench_c_loop, s, depth);
      }
   }
}

// ---- the demo's frame -----------------------------------------------------------------

// compose_frame: update_tube, draw_tube and trail_blend16 into 320x200, as the
// frame loop runs them (without vsync and the copy to the screen).
void bench_frame(benchmark::State &state)
{
   set_trans_blender(255, 255, 255, 128);
   init_tube();
   texture = picture(16, 512, 512, 3);
   frame_buffer[0] = picture(16, 320, 200, 4);
   frame_buffer[1] = picture(16, 320, 200, 5);
   time_runs(state, [] { compose_frame(); });
   // Seconds per frame times 70 frames per second.
   state.counters["share_of_70Hz"] = benchmark::Counter(
      double(state.iterations()) / 70.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   destroy_bitmap(texture);
   destroy_bitmap(frame_buffer[0]);
   destroy_bitmap(frame_buffer[1]);
   texture = frame_buffer[0] = frame_buffer[1] = nullptr;
}

}   // namespace

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "bench_effects: cannot start Allegro: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(16);
   benchmark::AddCustomContext("tubefx_path", tubefx::simd_name(path_in_force()));
   benchmark::AddCustomContext("compiler", __VERSION__);
   register_ours_all();
   register_core_all();
   // The path each routine takes unforced, as tubefx_simd_path_of gives it.
   benchmark::AddCustomContext("tubefx_paths", routine_path_list(ops_timed));
   register_floors();
   register_peers();
   benchmark::RegisterBenchmark("demo:compose_frame/320x200", bench_frame);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
