// Bands across cores: tubefx_mix16, tubefx_tint16 and the corner fade's band
// form over horizontal bands of a 1920x1080 and a 3840x2160 frame, each band
// on a std::thread of its own, at 1, 2, 4 and 8 threads, beside the same
// split of the floors of their shape (read two, write one; read one, write
// one) and the one-thread floor.  The library has no threads: each call
// starts its threads and joins them (the last band runs on the calling
// thread), as a program without a pool of its own would.
//
// Names: "<who>:<operation>/<w>x<h>/threads:<n>", who tubefx[<path>] (the
// path the routine takes, tubefx_simd_path_of) or floor; ".../kept_threads:<n>" the same with threads kept
// from call to call and woken through a barrier, as a program with a pool of
// its own would run them; "threads:..." the threads alone, with no work.  Every band split is checked, before it is timed,
// to give the pixels of one call on the whole frame.  Run it pinned to as
// many cores as the most threads, rounds interleaved, e.g.
//   taskset -c 0-7 build/bench/bench_bands --benchmark_repetitions=15
//      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05
// (one command line)
// and compare medians (docs/performance.md, "Bands across cores").
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <benchmark/benchmark.h>

#include <barrier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "floors.h"

namespace {

const int thread_counts[] = {1, 2, 4, 8};
const size2 band_sizes[] = {{1920, 1080}, {3840, 2160}};

enum work {
   work_mix16,            // tubefx_mix16, dst = a, at the trail's weight
   work_tint16,           // tubefx_tint16, dst = src
   work_corner_fade16,    // tubefx_corner_fade_rows16, dst = src1
   work_corner_fade32,    // tubefx_corner_fade_rows32, dst = src1
   work_floor2_16,        // floor_read2_write1_16 on the band
   work_floor1_16,        // floor_read1_write1_16 on the band
   work_floor2_32,        // floor_read2_write1_32 on the band
   work_nothing,          // no work: what starting and joining the threads costs
};

const char *work_name(work k)
{
   switch (k) {
   case work_mix16: return "mix16";
   case work_tint16: return "tint16";
   case work_corner_fade16: return "corner_fade16";
   case work_corner_fade32: return "corner_fade32";
   case work_floor2_16: return "read2_write1_16";
   case work_floor1_16: return "read1_write1_16";
   case work_floor2_32: return "read2_write1_32";
   default: return "start_join";
   }
}

int depth_of(work k)
{
   return k == work_corner_fade32 || k == work_floor2_32 ? 32 : 16;
}

// A frame and its second source, with the rows of each band of n.
struct frame {
   BITMAP *a = nullptr, *b = nullptr;
   std::vector<int> rows;                  // band i: rows[i] .. rows[i + 1] - 1
   std::vector<BITMAP *> band_a, band_b;   // the floors' sub-bitmaps of each band
};

frame make_frame(work k, size2 s, int n)
{
   frame f;
   f.a = picture(depth_of(k), s.w, s.h, 1);
   f.b = picture(depth_of(k), s.w, s.h, 2);
   for (int i = 0; i <= n; i++)
      f.rows.push_back(int(int64_t{i} * s.h / n));
   for (int i = 0; i < n; i++) {
      const int y0 = f.rows[size_t(i)], rows = f.rows[size_t(i) + 1] - y0;
      f.band_a.push_back(create_sub_bitmap(f.a, 0, y0, s.w, rows));
      f.band_b.push_back(create_sub_bitmap(f.b, 0, y0, s.w, rows));
   }
   return f;
}

void free_frame(frame &f)
{
   for (BITMAP *p : f.band_a)
      destroy_bitmap(p);
   for (BITMAP *p : f.band_b)
      destroy_bitmap(p);
   destroy_bitmap(f.a);
   destroy_bitmap(f.b);
   f = frame();
}

// Band i of the work.
void run_band(work k, const frame &f, int i)
{
   const tubefx_view a = view_of(f.a), b = view_of(f.b);
   const int y0 = f.rows[size_t(i)], y1 = f.rows[size_t(i) + 1];
   const tubefx_rect r = {0, y0, a.w, y1 - y0};
   const tubefx_view ra = tubefx_sub_view(&a, &r), rb = tubefx_sub_view(&b, &r);
   const int *c = fade_corners;
   switch (k) {
   case work_mix16: tubefx_mix16(&ra, &ra, &rb, trail_weight); break;
   case work_tint16: tubefx_tint16(&ra, &ra, uint16_t(tint_colour), tint_level); break;
   case work_corner_fade16: tubefx_corner_fade_rows16(&a, &a, &b, c[0], c[1], c[2], c[3], y0, y1); break;
   case work_corner_fade32: tubefx_corner_fade_rows32(&a, &a, &b, c[0], c[1], c[2], c[3], y0, y1); break;
   case work_floor2_16: floor_read2_write1_16(f.band_a[size_t(i)], f.band_b[size_t(i)]); break;
   case work_floor1_16: floor_read1_write1_16(f.band_a[size_t(i)], uint16_t(tint_colour)); break;
   case work_floor2_32: floor_read2_write1_32(f.band_a[size_t(i)], f.band_b[size_t(i)]); break;
   case work_nothing: break;
   }
}

// Every band at once, each on its own thread, the last on this one.
void run_bands(work k, const frame &f)
{
   const int n = int(f.rows.size()) - 1;
   std::vector<std::thread> threads;
   threads.reserve(size_t(n));
   for (int i = 0; i + 1 < n; i++)
      threads.emplace_back(run_band, k, std::cref(f), i);
   run_band(k, f, n - 1);
   for (std::thread &t : threads)
      t.join();
}

// The work in one call on the whole frame.
void run_whole(work k, const frame &f)
{
   const tubefx_view a = view_of(f.a), b = view_of(f.b);
   const int *c = fade_corners;
   switch (k) {
   case work_mix16: tubefx_mix16(&a, &a, &b, trail_weight); break;
   case work_tint16: tubefx_tint16(&a, &a, uint16_t(tint_colour), tint_level); break;
   case work_corner_fade16: tubefx_corner_fade16(&a, &a, &b, c[0], c[1], c[2], c[3]); break;
   case work_corner_fade32: tubefx_corner_fade32(&a, &a, &b, c[0], c[1], c[2], c[3]); break;
   default: break;
   }
}

void bench_bands(benchmark::State &state, work k, size2 s, int n)
{
   const bool ours = k <= work_corner_fade32;
   if (ours && !check_once(state, std::string(work_name(k)) + size_name(s) + std::to_string(n), [&] {
          check_result r;
          frame whole = make_frame(k, s, n), bands = make_frame(k, s, n);
          run_whole(k, whole);
          run_bands(k, bands);
          if (!same_pixels(whole.a, bands.a))
             r.error = "the bands' pixels differ from one call on the whole frame";
          free_frame(whole);
          free_frame(bands);
          return r;
       }))
      return;
   frame f = make_frame(k, s, n);
   time_runs(state, [&] { run_bands(k, f); });
   set_pixels(state, s);
   free_frame(f);
}

// The same with the threads kept from call to call, as a program with a pool
// of its own keeps them: n - 1 threads started once, each call waking them
// through a barrier, its last band on this thread, and waiting for them
// through another.
void bench_kept_threads(benchmark::State &state, work k, size2 s, int n)
{
   frame f = make_frame(k, s, n);
   std::barrier<> start(n), done(n);
   bool stop = false;   // read by the threads after the start barrier
   std::vector<std::thread> threads;
   for (int i = 0; i + 1 < n; i++)
      threads.emplace_back([&, i] {
         for (;;) {
            start.arrive_and_wait();
            if (stop)
               return;
            run_band(k, f, i);
            done.arrive_and_wait();
         }
      });
   time_runs(state, [&] {
      start.arrive_and_wait();
      run_band(k, f, n - 1);
      done.arrive_and_wait();
   });
   stop = true;
   start.arrive_and_wait();
   for (std::thread &t : threads)
      t.join();
   set_pixels(state, s);
   free_frame(f);
}

void register_bands()
{
   const work all[] = {work_mix16,     work_tint16,    work_corner_fade16, work_corner_fade32,
                       work_floor2_16, work_floor1_16, work_floor2_32};
   for (size2 s : band_sizes)
      for (work k : all)
         for (int n : thread_counts) {
            const std::string who =
               k <= work_corner_fade32
                  ? "tubefx[" + std::string(tubefx::simd_name(routine_path(work_name(k)))) + "]"
                  : "floor";
            const std::string name = who + ":" + work_name(k) + "/" + size_name(s) + "/threads:" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), bench_bands, k, s, n)->UseRealTime();
            const std::string kept = who + ":" + work_name(k) + "/" + size_name(s) + "/kept_threads:" +
                                     std::to_string(n);
            benchmark::RegisterBenchmark(kept.c_str(), bench_kept_threads, k, s, n)->UseRealTime();
         }
   // The threads alone with nothing to do: started and joined, or kept and
   // woken (the frame's size does not count).
   for (int n : thread_counts) {
      benchmark::RegisterBenchmark(("threads:start_join/threads:" + std::to_string(n)).c_str(), bench_bands,
                                   work_nothing, size2{64, 8}, n)
         ->UseRealTime();
      benchmark::RegisterBenchmark(("threads:wake_wait/kept_threads:" + std::to_string(n)).c_str(),
                                   bench_kept_threads, work_nothing, size2{64, 8}, n)
         ->UseRealTime();
   }
}

}   // namespace

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "bench_bands: cannot start Allegro: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(16);
   benchmark::AddCustomContext("tubefx_path", tubefx::simd_name(path_in_force()));
   benchmark::AddCustomContext("compiler", __VERSION__);
   benchmark::AddCustomContext("hardware_threads", std::to_string(std::thread::hardware_concurrency()));
   benchmark::AddCustomContext("tubefx_paths",
                               routine_path_list({"mix16", "tint16", "corner_fade16", "corner_fade32"}));
   register_bands();
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
