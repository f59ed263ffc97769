// The toolkit's busiest loops beside what a user would pick instead, in one
// binary: SDL2 surface-alpha blits (565 and 8888), pixman OVER composites
// (solid mask on r5g6b5, a8 mask on x8r8g8b8), Allegro's draw_trans_sprite
// with the 16-bit trans blender, and memcpy of the same bytes as the floor;
// plus the demo's whole frame.  Sizes 320x200 and 1920x1080.
//
// Every benchmark checks its output before timing: ours byte for byte against
// the scalar path, each peer against the scalar blend16 / blend32 of the same
// pixels within a stated number of channel steps (the peers round otherwise).
// Names: "<who>:<operation>/<w>x<h>", who being tubefx[avx2|sse2|scalar],
// sdl2, pixman, allegro, memcpy or demo; scripts/bench.sh reads them.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects.h"
#include "frame.h"
#include "tube.h"
#ifdef TUBEFX_HAVE_SIMD
#include "simd.h"
#endif

namespace {

struct size2 {
   int w, h;
};
const size2 sizes[] = {{320, 200}, {1920, 1080}};

std::string size_name(size2 s)
{
   return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// ---- pictures ------------------------------------------------------------------

// Smooth gradients with noise on top, so that no peer meets only its fast
// cases (all-equal or all-zero pixels).
BITMAP *picture(int depth, int w, int h, unsigned seed)
{
   BITMAP *b = create_bitmap_ex(depth, w, h);
   std::mt19937 rng(seed);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const int n = int(rng() % 64);
         const int r = (x * 255 / (w > 1 ? w - 1 : 1) + n) & 255,
                   g = (y * 255 / (h > 1 ? h - 1 : 1) + n) & 255;
         const int bl = int((rng() & 3) ? (x + y + n) & 255 : rng() & 255);
         // 16-bit: never the mask colour 0xF81F, which draw_trans_sprite skips.
         if (depth == 16)
            reinterpret_cast<uint16_t *>(b->line[y])[x] =
               uint16_t(((r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3)) == 0xF81F
                           ? 0xF81E
                           : (r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3));
         else
            reinterpret_cast<uint32_t *>(b->line[y])[x] = uint32_t(r << 16 | g << 8 | bl);
      }
   return b;
}

BITMAP *copy_of(BITMAP *src)
{
   BITMAP *b = create_bitmap_ex(bitmap_color_depth(src), src->w, src->h);
   blit(src, b, 0, 0, 0, 0, src->w, src->h);
   return b;
}

int pixel_bytes(BITMAP *b)
{
   return bitmap_color_depth(b) / 8;
}
void *pixels(BITMAP *b)
{
   return b->line[0];
}
int pitch(BITMAP *b)
{
   return b->h > 1 ? int(b->line[1] - b->line[0]) : b->w * pixel_bytes(b);
}

uint32_t px(BITMAP *b, int x, int y)
{
   return pixel_bytes(b) == 2 ? reinterpret_cast<uint16_t *>(b->line[y])[x]
                              : reinterpret_cast<uint32_t *>(b->line[y])[x];
}

// The largest difference of one channel between two bitmaps of one depth
// (5-6-5 channels in their own steps, 8-8-8 in 1/255).
int max_channel_diff(BITMAP *a, BITMAP *b, int w, int h)
{
   int worst = 0;
   const bool wide = pixel_bytes(a) == 4;
   const int shift[3] = {wide ? 16 : 11, wide ? 8 : 5, 0};
   const int mask[3] = {wide ? 255 : 31, wide ? 255 : 63, wide ? 255 : 31};
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const uint32_t p = px(a, x, y), q = px(b, x, y);
         for (int c = 0; c < 3; c++) {
            const int d =
               std::abs(int(p >> shift[c] & uint32_t(mask[c])) - int(q >> shift[c] & uint32_t(mask[c])));
            worst = d > worst ? d : worst;
         }
      }
   return worst;
}

bool same_pixels(BITMAP *a, BITMAP *b)
{
   for (int y = 0; y < a->h; y++)
      if (std::memcmp(a->line[y], b->line[y], size_t(a->w) * size_t(pixel_bytes(a))) != 0)
         return false;
   return true;
}

// A peer's result against ours: at most `steps` apart in every channel.
bool peer_close(benchmark::State &state, BITMAP *got, BITMAP *want, int steps)
{
   const int d = max_channel_diff(got, want, want->w, want->h);
   state.counters["max_channel_diff"] = d;
   if (d > steps) {
      state.SkipWithError(
         ("result differs from the scalar routine by " + std::to_string(d) + " channel steps").c_str());
      return false;
   }
   return true;
}

void set_bytes(benchmark::State &state, size2 s, int bytes_per_pixel)
{
   state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * bytes_per_pixel);
   state.counters["pixels"] = double(s.w) * s.h;
}

// ---- the weights shared by ours and the peers ------------------------------------

const int trail_weight = 22;      // trail_blend16's, out of 32
const int tint_level = 100;       // k = 31 - 100 / 8 = 19
const int tint_colour = 0x8410;   // mid grey
const int fade_corners[4] = {0, 256, 128, 64};
const int alpha32 = 128;   // the 8888 peers' constant alpha

// ---- ours --------------------------------------------------------------------------

#ifdef TUBEFX_HAVE_SIMD
const char *path_label(int p)
{
   return p == simd_avx2 ? "avx2" : p == simd_sse2 ? "sse2" : "scalar";
}
void use_path(int p)
{
   set_simd_path(p);
}
#else
const char *path_label(int)
{
   return "scalar";
}
void use_path(int) {}
#endif

// Runs op on fresh inputs once on the scalar path and once on `path`, compares
// the two results byte for byte, then times op on `path`.
template <class Setup, class Op>
void ours(benchmark::State &state, int path, size2 s, int bytes_per_pixel, Setup setup, Op op)
{
   std::vector<BITMAP *> want = setup(), got = setup();
   use_path(0);
   op(want);
   use_path(path);
   op(got);
   const bool same = same_pixels(want.back(), got.back());
   for (BITMAP *b : want)
      destroy_bitmap(b);
   if (!same) {
      state.SkipWithError("the SIMD path differs from the scalar path");
   } else {
      for (auto _ : state) {
         op(got);
         benchmark::ClobberMemory();
      }
      set_bytes(state, s, bytes_per_pixel);
   }
   for (BITMAP *b : got)
      destroy_bitmap(b);
   use_path(2);
}

// Inputs are listed first, the bitmap written last.
void bench_trail(benchmark::State &state, int path)
{
   const size2 s{320, 200};
   ours(
      state, path, s, 2,
      [] {
         return std::vector<BITMAP *>{picture(16, 320, 200, 1), picture(16, 320, 200, 2)};
      },
      [](std::vector<BITMAP *> &b) { trail_blend16(b[0], b[1]); });
}

void bench_tint(benchmark::State &state, int path, size2 s)
{
   ours(
      state, path, s, 2,
      [s] {
         return std::vector<BITMAP *>{picture(16, s.w, s.h, 1), create_bitmap_ex(16, s.w, s.h)};
      },
      [](std::vector<BITMAP *> &b) { tint16(b[0], b[1], tint_colour, tint_level); });
}

void bench_fade(benchmark::State &state, int path, size2 s, int depth)
{
   ours(
      state, path, s, depth / 8,
      [s, depth] {
         return std::vector<BITMAP *>{picture(depth, s.w, s.h, 1), picture(depth, s.w, s.h, 2),
                                      create_bitmap_ex(depth, s.w, s.h)};
      },
      [depth](std::vector<BITMAP *> &b) {
         (depth == 16 ? corner_fade16 : corner_fade32)(b[2], b[0], b[1], fade_corners[0], fade_corners[1],
                                                       fade_corners[2], fade_corners[3]);
      });
}

// ---- scalar expectations for the peers ----------------------------------------------

// dst = blend16(dst, src, weight) per pixel, with the public scalar blend.
BITMAP *blend_expect16(BITMAP *dst, BITMAP *src, int weight)
{
   BITMAP *e = copy_of(dst);
   for (int y = 0; y < e->h; y++)
      for (int x = 0; x < e->w; x++) {
         uint16_t &p = reinterpret_cast<uint16_t *>(e->line[y])[x];
         p = uint16_t(blend16(p, int(px(src, x, y)), weight));
      }
   return e;
}

// The 32-bit corner fade's result (scalar path) with its weights, as an a8 mask.
std::vector<uint8_t> fade_mask32(size2 s)
{
   BITMAP *zero = create_bitmap_ex(32, s.w, s.h), *full = create_bitmap_ex(32, s.w, s.h);
   BITMAP *out = create_bitmap_ex(32, s.w, s.h);
   clear_to_color(zero, 0);
   clear_to_color(full, 0xFFFFFF);
   use_path(0);
   corner_fade32(out, zero, full, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
   use_path(2);
   // blend32(0, 0xFF, w) has blue w for w < 255 and 255 for w = 255.
   std::vector<uint8_t> m(size_t(s.w) * size_t(s.h));
   for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++)
         m[size_t(y) * size_t(s.w) + size_t(x)] = uint8_t(px(out, x, y) & 255);
   destroy_bitmap(zero);
   destroy_bitmap(full);
   destroy_bitmap(out);
   return m;
}

// ---- SDL2 --------------------------------------------------------------------------

SDL_Surface *wrap_sdl(BITMAP *b)
{
   return SDL_CreateRGBSurfaceWithFormatFrom(pixels(b), b->w, b->h, bitmap_color_depth(b), pitch(b),
                                             pixel_bytes(b) == 2 ? SDL_PIXELFORMAT_RGB565
                                                                 : SDL_PIXELFORMAT_RGB888);
}

// dst = src over dst with surface alpha: 565 uses alpha >> 3 of 32.
void bench_sdl(benchmark::State &state, size2 s, int depth)
{
   BITMAP *dst = picture(depth, s.w, s.h, 1), *src = picture(depth, s.w, s.h, 2);
   BITMAP *want = nullptr;
   const int alpha = depth == 16 ? trail_weight * 8 : alpha32;
   if (depth == 16) {
      want = blend_expect16(dst, src, trail_weight);
   } else {
      want = copy_of(dst);
      for (int y = 0; y < s.h; y++)
         for (int x = 0; x < s.w; x++) {
            uint32_t &p = reinterpret_cast<uint32_t *>(want->line[y])[x];
            p = uint32_t(blend32(int(p), int(px(src, x, y)), alpha));
         }
   }
   SDL_Surface *sd = wrap_sdl(dst), *ss = wrap_sdl(src);
   SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
   SDL_SetSurfaceAlphaMod(ss, Uint8(alpha));
   SDL_BlitSurface(ss, nullptr, sd, nullptr);
   if (peer_close(state, dst, want, 1)) {
      for (auto _ : state) {
         SDL_BlitSurface(ss, nullptr, sd, nullptr);
         benchmark::ClobberMemory();
      }
      set_bytes(state, s, depth / 8);
   }
   SDL_FreeSurface(sd);
   SDL_FreeSurface(ss);
   destroy_bitmap(dst);
   destroy_bitmap(src);
   destroy_bitmap(want);
}

// ---- pixman ------------------------------------------------------------------------

pixman_image_t *wrap_pixman(BITMAP *b)
{
   return pixman_image_create_bits(pixel_bytes(b) == 2 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, b->w, b->h,
                                   static_cast<uint32_t *>(pixels(b)), pitch(b));
}

// OVER of an r5g6b5 source through a solid mask of 22/32 onto r5g6b5.
void bench_pixman565(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1), *src = picture(16, s.w, s.h, 2);
   BITMAP *want = blend_expect16(dst, src, trail_weight);
   pixman_image_t *pd = wrap_pixman(dst), *ps = wrap_pixman(src);
   const pixman_color_t c = {0, 0, 0, uint16_t(trail_weight * 0xFFFF / 32)};
   pixman_image_t *mask = pixman_image_create_solid_fill(&c);
   auto run = [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, s.w, s.h); };
   run();
   if (peer_close(state, dst, want, 1)) {
      for (auto _ : state) {
         run();
         benchmark::ClobberMemory();
      }
      set_bytes(state, s, 2);
   }
   pixman_image_unref(pd);
   pixman_image_unref(ps);
   pixman_image_unref(mask);
   destroy_bitmap(dst);
   destroy_bitmap(src);
   destroy_bitmap(want);
}

// OVER of an x8r8g8b8 source through an a8 mask onto x8r8g8b8: the mask holds
// corner_fade32's weights, so the result is corner_fade32's but for rounding.
void bench_pixman8888(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(32, s.w, s.h, 1), *src = picture(32, s.w, s.h, 2);
   BITMAP *want = create_bitmap_ex(32, s.w, s.h);
   use_path(0);
   corner_fade32(want, dst, src, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
   use_path(2);
   std::vector<uint8_t> m = fade_mask32(s);
   const int mstride = (s.w + 3) & ~3;
   std::vector<uint32_t> mbits(size_t(mstride / 4) * size_t(s.h));
   uint8_t *mb = reinterpret_cast<uint8_t *>(mbits.data());
   for (int y = 0; y < s.h; y++)
      std::memcpy(mb + size_t(y) * size_t(mstride), &m[size_t(y) * size_t(s.w)], size_t(s.w));
   pixman_image_t *pd = wrap_pixman(dst), *ps = wrap_pixman(src);
   pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, s.w, s.h, mbits.data(), mstride);
   auto run = [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, s.w, s.h); };
   run();
   if (peer_close(state, dst, want, 2)) {
      for (auto _ : state) {
         run();
         benchmark::ClobberMemory();
      }
      set_bytes(state, s, 4);
   }
   pixman_image_unref(pd);
   pixman_image_unref(ps);
   pixman_image_unref(mask);
   destroy_bitmap(dst);
   destroy_bitmap(src);
   destroy_bitmap(want);
}

// ---- Allegro -----------------------------------------------------------------------

// draw_trans_sprite with the 16-bit trans blender: alpha 176 mixes 22/32.
void bench_allegro(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1), *src = picture(16, s.w, s.h, 2);
   BITMAP *want = blend_expect16(dst, src, trail_weight);
   set_trans_blender(0, 0, 0, trail_weight * 8);
   draw_trans_sprite(dst, src, 0, 0);
   if (peer_close(state, dst, want, 1)) {
      for (auto _ : state) {
         draw_trans_sprite(dst, src, 0, 0);
         benchmark::ClobberMemory();
      }
      set_bytes(state, s, 2);
   }
   destroy_bitmap(dst);
   destroy_bitmap(src);
   destroy_bitmap(want);
}

// ---- memcpy ------------------------------------------------------------------------

void bench_memcpy(benchmark::State &state, size2 s, int bytes_per_pixel)
{
   const size_t n = size_t(s.w) * size_t(s.h) * size_t(bytes_per_pixel);
   std::vector<unsigned char> from(n), to(n);
   for (size_t i = 0; i < n; i++)
      from[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
   std::memcpy(to.data(), from.data(), n);
   if (to != from) {
      state.SkipWithError("memcpy did not copy");
      return;
   }
   for (auto _ : state) {
      std::memcpy(to.data(), from.data(), n);
      benchmark::ClobberMemory();
   }
   set_bytes(state, s, bytes_per_pixel);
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
   for (auto _ : state) {
      compose_frame();
      benchmark::ClobberMemory();
   }
   // Seconds per frame times 70 frames per second.
   state.counters["share_of_70Hz"] = benchmark::Counter(
      double(state.iterations()) / 70.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   destroy_bitmap(texture);
   destroy_bitmap(frame_buffer[0]);
   destroy_bitmap(frame_buffer[1]);
   texture = frame_buffer[0] = frame_buffer[1] = nullptr;
}

void register_all()
{
   std::vector<int> paths{0};
#ifdef TUBEFX_HAVE_SIMD
   if (simd_best() >= simd_sse2)
      paths.push_back(simd_sse2);
   if (simd_best() >= simd_avx2)
      paths.push_back(simd_avx2);
#endif
   for (int p : paths) {
      const std::string who = std::string("tubefx[") + path_label(p) + "]:";
      benchmark::RegisterBenchmark((who + "trail_blend16/320x200").c_str(), bench_trail, p);
      for (size2 s : sizes) {
         benchmark::RegisterBenchmark((who + "tint16/" + size_name(s)).c_str(), bench_tint, p, s);
         benchmark::RegisterBenchmark((who + "corner_fade16/" + size_name(s)).c_str(), bench_fade, p, s, 16);
         benchmark::RegisterBenchmark((who + "corner_fade32/" + size_name(s)).c_str(), bench_fade, p, s, 32);
      }
   }
   for (size2 s : sizes) {
      const std::string n = size_name(s);
      benchmark::RegisterBenchmark(("sdl2:blit565_alpha/" + n).c_str(), bench_sdl, s, 16);
      benchmark::RegisterBenchmark(("sdl2:blit8888_alpha/" + n).c_str(), bench_sdl, s, 32);
      benchmark::RegisterBenchmark(("pixman:over_565_solid_mask/" + n).c_str(), bench_pixman565, s);
      benchmark::RegisterBenchmark(("pixman:over_x888_a8_mask/" + n).c_str(), bench_pixman8888, s);
      benchmark::RegisterBenchmark(("allegro:draw_trans_sprite16/" + n).c_str(), bench_allegro, s);
      benchmark::RegisterBenchmark(("memcpy:16bpp/" + n).c_str(), bench_memcpy, s, 2);
      benchmark::RegisterBenchmark(("memcpy:32bpp/" + n).c_str(), bench_memcpy, s, 4);
   }
   benchmark::RegisterBenchmark("demo:compose_frame/320x200", bench_frame)->Unit(benchmark::kMicrosecond);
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
   register_all();
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
