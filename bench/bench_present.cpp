// Showing one 320x200 16-bit frame on a real X display, scaled to fill it
// as the demo does: the demo's direct copy to the X window (each row of
// blocks once in a shared image, sent ky times), the same copy with every
// row in the image and one request (the way before), its copy through the
// library (a scaled memory bitmap blitted to the screen), and the library's
// stretch_blit to the screen.  Each iteration ends when the X server has
// drawn the picture; present_scale_only is the demo thread's scaling into
// the image alone (the server draws while the demo waits for the next
// retrace).  Needs DISPLAY: scripts/bench_present.sh starts a 24-bit Xvfb
// at each screen size and runs this pinned to one core.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "options.h"
#include "present.h"
#include "xshow.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

BITMAP *frame = nullptr;
placement where;

void fill_frame()
{
   std::mt19937 rng(1);
   for (int y = 0; y < frame_h; y++)
      for (int x = 0; x < frame_w; x++)
         reinterpret_cast<uint16_t *>(frame->line[y])[x] = uint16_t(rng());
}

void use_path(const char *path)
{
   stop_present();
   setenv("TUBEFX_PRESENT", path, 1);
   start_present(where);
}

void label(benchmark::State &state)
{
   state.SetLabel(std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + ", picture " +
                  std::to_string(where.w) + "x" + std::to_string(where.h) + ", via " + present_path());
}

void present_direct(benchmark::State &state)
{
   use_path("direct");
   for (auto _ : state) {
      present_frame(frame);
      present_wait();
   }
   label(state);
}

// The colours the direct copy shows, as the demo's table has them.
std::vector<uint32_t> direct_colours()
{
   std::vector<uint32_t> lut(1 << 16);
   for (uint32_t i = 0; i < lut.size(); i++)
      lut[i] = shown_colour(i);
   return lut;
}

void present_scale_only(benchmark::State &state)
{
   use_path("direct");
   long pitch;
   unsigned *px = xshow_pixels(&pitch);
   std::vector<uint32_t> lut = direct_colours();
   for (auto _ : state) {
      scale_frame32(frame, px, pitch, {where.k.kx, 1}, lut.data());
      benchmark::ClobberMemory();
   }
   label(state);
}

// The whole picture in the image, sent in one request.
void present_direct_whole_picture(benchmark::State &state)
{
   stop_present();
   unsetenv("TUBEFX_PRESENT");
   if (!xshow_open(where.x, where.y, where.w, where.h, 1, SCREEN_W, SCREEN_H)) {
      state.SkipWithError("no direct copy on this display");
      return;
   }
   std::vector<uint32_t> lut = direct_colours();
   for (auto _ : state) {
      long pitch;
      unsigned *px = xshow_pixels(&pitch);
      scale_frame32(frame, px, pitch, where.k, lut.data());
      xshow_put();
      xshow_wait();
   }
   xshow_close();
   state.SetLabel(std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + ", picture " +
                  std::to_string(where.w) + "x" + std::to_string(where.h) + ", one request");
}

void present_through_library(benchmark::State &state)
{
   use_path("library");
   for (auto _ : state) {
      present_frame(frame);
      present_wait();
   }
   label(state);
}

void stretch_blit_to_screen(benchmark::State &state)
{
   use_path("library");
   for (auto _ : state) {
      stretch_blit(frame, screen, 0, 0, frame_w, frame_h, where.x, where.y, where.w, where.h);
      vsync();
   }
   label(state);
}

}   // namespace

BENCHMARK(present_direct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(present_direct_whole_picture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(present_scale_only)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(present_through_library)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stretch_blit_to_screen)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   const char *display = std::getenv("DISPLAY");
   if (!display || !*display) {
      std::fprintf(stderr, "bench_present: DISPLAY is not set; run scripts/bench_present.sh\n");
      return 1;
   }
   if (allegro_init() != 0) {
      std::fprintf(stderr, "bench_present: cannot start the library on %s\n", display);
      return 1;
   }
   set_color_depth(16);
   int w, h;
   get_desktop_resolution(&w, &h);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) != 0) {
      std::fprintf(stderr, "bench_present: cannot set a %dx%d 16-bit mode: %s\n", w, h, allegro_error);
      return 1;
   }
   choose_placement(demo_options(), w, h, where);
   frame = create_bitmap(frame_w, frame_h);
   fill_frame();
   benchmark::RunSpecifiedBenchmarks();
   stop_present();
   destroy_bitmap(frame);
   allegro_exit();
   benchmark::Shutdown();
   return 0;
}
