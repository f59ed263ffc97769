// What a user would pick instead of our routines, doing the same work on the
// same pictures: SDL2 (surface-alpha blits, a blended rectangle fill),
// pixman (OVER with a solid source, with a solid or an a8 mask, bilinear
// sampling with a repeating affine transform), SDL2_gfx's aalineRGBA, cairo's
// antialiased lines and Allegro's draw_trans_sprite.  Each checks its result
// against ours before it is timed.
#include <allegro.h>

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include <tubefx/effects.h>

void register_peers();

namespace {

// ---- our results, on the scalar path, for the checks ---------------------------------

// dst = blend16 / blend32 (dst, src, weight) per pixel.
BITMAP *blend_expect(BITMAP *dst, BITMAP *src, int weight)
{
   BITMAP *e = copy_of(dst);
   for (int y = 0; y < e->h; y++)
      for (int x = 0; x < e->w; x++) {
         if (pixel_bytes(e) == 2) {
            uint16_t &p = reinterpret_cast<uint16_t *>(e->line[y])[x];
            p = uint16_t(blend16(p, int(px(src, x, y)), weight));
         } else {
            uint32_t &p = reinterpret_cast<uint32_t *>(e->line[y])[x];
            p = uint32_t(blend32(int(p), int(px(src, x, y)), weight));
         }
      }
   return e;
}

BITMAP *filled(int depth, size2 s, int colour)
{
   BITMAP *b = create_bitmap_ex(depth, s.w, s.h);
   clear_to_color(b, colour);
   return b;
}

// The crossfade's share of src2 at each pixel, as an a8 mask (rows padded to
// 4 bytes): 0..255 from corner_fade32's whole weights, or from
// corner_fade16's scaled weights s (0..32) as s * 255 / 32 rounded.
struct a8_mask {
   int stride;
   std::vector<uint32_t> bits;
};

a8_mask fade_mask(size2 s, int depth)
{
   a8_mask m{(s.w + 3) & ~3, {}};
   m.bits.assign(size_t(m.stride / 4) * size_t(s.h), 0);
   uint8_t *mb = reinterpret_cast<uint8_t *>(m.bits.data());
   use_path(tubefx::simd_none);
   if (depth == 32) {
      // Green of blend32(0x0000FF, 0x00FFFF, w) is floor((255 s + 255) / 256):
      // w itself for every w.
      BITMAP *a = filled(32, s, 0x0000FF), *b = filled(32, s, 0x00FFFF);
      corner_fade32(a, a, b, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
      for (int y = 0; y < s.h; y++)
         for (int x = 0; x < s.w; x++)
            mb[size_t(y) * size_t(m.stride) + size_t(x)] = uint8_t(px(a, x, y) >> 8);
      destroy_bitmap(a);
      destroy_bitmap(b);
   } else {
      // Green of blend16(0, 0x07E0, w) is floor(63 s / 32): 2 s - 1 for s > 0.
      BITMAP *a = filled(16, s, 0), *b = filled(16, s, 0x07E0);
      corner_fade16(a, a, b, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
      for (int y = 0; y < s.h; y++)
         for (int x = 0; x < s.w; x++) {
            const int g = int(px(a, x, y) >> 5 & 63), sw = g == 63 ? 32 : (g + 1) / 2;
            mb[size_t(y) * size_t(m.stride) + size_t(x)] = uint8_t((sw * 255 + 16) / 32);
         }
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
   use_chosen_paths();
   return m;
}

// tint16 of a copy of dst in place, on the scalar path.
BITMAP *tint_expect(BITMAP *dst)
{
   BITMAP *want = copy_of(dst);
   use_path(tubefx::simd_none);
   tint16(want, want, tint_colour, tint_level);
   use_chosen_paths();
   return want;
}

// The first time: makes ours with expect() (before run, which writes dst),
// runs the peer once and checks dst within `steps` of ours.  Returns whether
// to time.
template <class Expect, class Run>
bool check_close(benchmark::State &state, const std::string &key, BITMAP *dst, int steps, Expect expect,
                 Run run)
{
   return check_once(state, key, [&] {
      check_result r;
      BITMAP *want = expect();
      run();
      peer_close(r, dst, want, steps);
      destroy_bitmap(want);
      return r;
   });
}

// Times run (the check has run it once) when the check passed, with the
// counters of a w x h area or of n items.
template <class Run>
void time_peer(benchmark::State &state, bool good, Run run, size2 s)
{
   if (good) {
      time_runs(state, run);
      set_pixels(state, s);
   }
}
template <class Run>
void time_peer(benchmark::State &state, bool good, Run run, int items)
{
   if (good) {
      time_runs(state, run);
      set_items(state, items);
   }
}

// ---- SDL2 --------------------------------------------------------------------------

SDL_Surface *wrap_sdl(BITMAP *b)
{
   return SDL_CreateRGBSurfaceWithFormatFrom(b->line[0], b->w, b->h, bitmap_color_depth(b), pitch(b),
                                             pixel_bytes(b) == 2 ? SDL_PIXELFORMAT_RGB565
                                                                 : SDL_PIXELFORMAT_RGB888);
}

// dst = src over dst with surface alpha 176 (565: SDL uses 176 >> 3 = 22 of 32).
void bench_sdl_blit(benchmark::State &state, size2 s, int depth)
{
   BITMAP *dst = picture(depth, s.w, s.h, 1), *src = picture(depth, s.w, s.h, 2);
   SDL_Surface *sd = wrap_sdl(dst), *ss = wrap_sdl(src);
   SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
   SDL_SetSurfaceAlphaMod(ss, Uint8(blend_alpha));
   auto run = [&] { SDL_BlitSurface(ss, nullptr, sd, nullptr); };
   const bool good = check_close(
      state, "sdl_blit" + std::to_string(depth) + size_name(s), dst, 1,
      [&] { return blend_expect(dst, src, depth == 16 ? trail_weight : blend_alpha); }, run);
   time_peer(state, good, run, s);
   SDL_FreeSurface(sd);
   SDL_FreeSurface(ss);
   destroy_bitmap(dst);
   destroy_bitmap(src);
}

// The tint as SDL draws it: a blended fill of the colour over the bitmap,
// alpha the colour's share, 13/32.
void bench_sdl_fill(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1);
   SDL_Surface *sd = wrap_sdl(dst);
   SDL_Renderer *ren = SDL_CreateSoftwareRenderer(sd);
   const int c = tint_colour;
   const int r8 = (c >> 11 & 31) * 255 / 31, g8 = (c >> 5 & 63) * 255 / 63, b8 = (c & 31) * 255 / 31;
   const int own = 31 - tint_level / 8;   // the tint's weight of the pixel itself
   SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_BLEND);
   SDL_SetRenderDrawColor(ren, Uint8(r8), Uint8(g8), Uint8(b8), Uint8(((32 - own) * 255 + 16) / 32));
   auto run = [&] {
      SDL_RenderFillRect(ren, nullptr);
      SDL_RenderFlush(ren);
   };
   const bool good = check_close(
      state, "sdl_fill" + size_name(s), dst, 1, [&] { return tint_expect(dst); }, run);
   time_peer(state, good, run, s);
   SDL_DestroyRenderer(ren);
   SDL_FreeSurface(sd);
   destroy_bitmap(dst);
}

// ---- pixman ------------------------------------------------------------------------

pixman_image_t *wrap_pixman(BITMAP *b)
{
   return pixman_image_create_bits(pixel_bytes(b) == 2 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, b->w, b->h,
                                   reinterpret_cast<uint32_t *>(b->line[0]), pitch(b));
}

// The tint: OVER of the colour, premultiplied by its share 13/32, onto r5g6b5.
void bench_pixman_tint(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1);
   pixman_image_t *pd = wrap_pixman(dst);
   const int c = tint_colour, own = 31 - tint_level / 8;
   const double share = (32 - own) / 32.0;
   auto channel = [share](int v, int top) { return uint16_t(std::lround(v * 65535.0 / top * share)); };
   const pixman_color_t colour = {channel(c >> 11 & 31, 31), channel(c >> 5 & 63, 63), channel(c & 31, 31),
                                  uint16_t(std::lround(65535 * share))};
   pixman_image_t *solid = pixman_image_create_solid_fill(&colour);
   auto run = [&] {
      pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, pd, 0, 0, 0, 0, 0, 0, s.w, s.h);
   };
   const bool good = check_close(
      state, "pixman_tint" + size_name(s), dst, 1, [&] { return tint_expect(dst); }, run);
   time_peer(state, good, run, s);
   pixman_image_unref(solid);
   pixman_image_unref(pd);
   destroy_bitmap(dst);
}

// The trail's constant blend: OVER of an r5g6b5 source through a solid mask
// of 22/32 onto r5g6b5.
void bench_pixman_solid_mask(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1), *src = picture(16, s.w, s.h, 2);
   pixman_image_t *pd = wrap_pixman(dst), *ps = wrap_pixman(src);
   const pixman_color_t c = {0, 0, 0, uint16_t(trail_weight * 0xFFFF / 32)};
   pixman_image_t *mask = pixman_image_create_solid_fill(&c);
   auto run = [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, s.w, s.h); };
   const bool good = check_close(
      state, "pixman_solid_mask" + size_name(s), dst, 1, [&] { return blend_expect(dst, src, trail_weight); },
      run);
   time_peer(state, good, run, s);
   pixman_image_unref(pd);
   pixman_image_unref(ps);
   pixman_image_unref(mask);
   destroy_bitmap(dst);
   destroy_bitmap(src);
}

// The crossfade in place: OVER of src2 through an a8 mask holding the fade's
// weights onto src1.
void bench_pixman_fade(benchmark::State &state, size2 s, int depth)
{
   BITMAP *dst = picture(depth, s.w, s.h, 1), *src = picture(depth, s.w, s.h, 2);
   a8_mask m = fade_mask(s, depth);
   pixman_image_t *pd = wrap_pixman(dst), *ps = wrap_pixman(src);
   pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, s.w, s.h, m.bits.data(), m.stride);
   auto run = [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, s.w, s.h); };
   // pixman divides by 255 and rounds; ours weighs in 1/256 and floors.
   const bool good = check_close(
      state, "pixman_fade" + std::to_string(depth) + size_name(s), dst, depth == 16 ? 1 : 2,
      [&] {
         BITMAP *want = copy_of(dst);
         use_path(tubefx::simd_none);
         (depth == 16 ? corner_fade16 : corner_fade32)(want, want, src, fade_corners[0], fade_corners[1],
                                                       fade_corners[2], fade_corners[3]);
         use_chosen_paths();
         return want;
      },
      run);
   time_peer(state, good, run, s);
   pixman_image_unref(pd);
   pixman_image_unref(ps);
   pixman_image_unref(mask);
   destroy_bitmap(dst);
   destroy_bitmap(src);
}

// The rotozoom: SRC of the 512x512 texture, bilinear, repeating, through the
// affine transform of rotozoom_of().
void bench_pixman_bilinear(benchmark::State &state, size2 s, int depth)
{
   BITMAP *tex = picture(depth, texture_side, texture_side, 3), *dst = create_bitmap_ex(depth, s.w, s.h);
   pixman_image_t *pt = wrap_pixman(tex), *pd = wrap_pixman(dst);
   const rotozoom rz = rotozoom_of();
   pixman_f_transform ft = {{{rz.a, -rz.b, rz.ox}, {rz.b, rz.a, rz.oy}, {0, 0, 1}}};
   pixman_transform_t t;
   pixman_transform_from_pixman_f_transform(&t, &ft);
   pixman_image_set_transform(pt, &t);
   pixman_image_set_filter(pt, PIXMAN_FILTER_BILINEAR, nullptr, 0);
   pixman_image_set_repeat(pt, PIXMAN_REPEAT_NORMAL);
   auto run = [&] { pixman_image_composite32(PIXMAN_OP_SRC, pt, nullptr, pd, 0, 0, 0, 0, 0, 0, s.w, s.h); };
   // pixman weighs in 1/128 (ours in 1/32 or 1/256) and rounds once, where
   // ours floors in each of its three steps: a few steps apart on this noisy
   // texture (measured: 565 up to 4, 8888 up to 5).  Half a pixel off would
   // differ by a hundred steps in blue.
   const bool good = check_close(
      state, "pixman_bilinear" + std::to_string(depth) + size_name(s), dst, depth == 16 ? 4 : 6,
      [&] {
         BITMAP *want = create_bitmap_ex(depth, s.w, s.h);
         std::vector<float> xs(size_t(s.w)), ys(size_t(s.w));
         for (int v = 0; v < s.h; v++) {
            rotozoom_row(rz, v, s.w, xs.data(), ys.data());
            for (int u = 0; u < s.w; u++) {
               if (depth == 16)
                  reinterpret_cast<uint16_t *>(want->line[v])[u] =
                     uint16_t(sample_wrap16(tex, xs[size_t(u)], ys[size_t(u)]));
               else
                  reinterpret_cast<uint32_t *>(want->line[v])[u] =
                     uint32_t(sample_wrap32(tex, xs[size_t(u)], ys[size_t(u)]));
            }
         }
         return want;
      },
      run);
   time_peer(state, good, run, s);
   pixman_image_unref(pt);
   pixman_image_unref(pd);
   destroy_bitmap(tex);
   destroy_bitmap(dst);
}

// ---- lines ---------------------------------------------------------------------------

const uint16_t line_colour16 = 0xFFE0;   // ours' splat colours: yellow
const int line_colour32 = 0xFFE020;

// The pixels that aa_line16/32 change on this picture with these lines.
long ours_changed(BITMAP *pic, const std::vector<float> &ends)
{
   BITMAP *b = copy_of(pic);
   for (int i = 0; i < line_count; i++) {
      const float *e = &ends[size_t(i) * 4];
      if (pixel_bytes(b) == 2)
         aa_line16(b, e[0], e[1], e[2], e[3], line_colour16);
      else
         aa_line32(b, e[0], e[1], e[2], e[3], line_colour32);
   }
   const long n = changed_pixels(b, pic);
   destroy_bitmap(b);
   return n;
}

// The first time: runs the line peer once on dst and checks that it changed
// about as many pixels as ours would.  Returns whether to time.
template <class Run>
bool check_lines(benchmark::State &state, const std::string &key, BITMAP *dst, const std::vector<float> &ends,
                 Run run)
{
   return check_once(state, key, [&] {
      check_result r;
      BITMAP *before = copy_of(dst);
      run();
      peer_drew_alike(r, changed_pixels(dst, before), ours_changed(before, ends));
      destroy_bitmap(before);
      return r;
   });
}

struct rgb8 {
   int r, g, b;
};
rgb8 line_rgb(int depth)
{
   if (depth == 32)
      return {line_colour32 >> 16 & 255, line_colour32 >> 8 & 255, line_colour32 & 255};
   return {(line_colour16 >> 11 & 31) * 255 / 31, (line_colour16 >> 5 & 63) * 255 / 63,
           (line_colour16 & 31) * 255 / 31};
}

// SDL2_gfx's aalineRGBA through SDL's software renderer on the bitmap; whole
// end points (its interface takes Sint16).
void bench_sdl_gfx_lines(benchmark::State &state, size2 s, int depth)
{
   BITMAP *dst = picture(depth, s.w, s.h, 1);
   SDL_Surface *sd = wrap_sdl(dst);
   SDL_Renderer *ren = SDL_CreateSoftwareRenderer(sd);
   const std::vector<float> ends = line_ends(s, line_count, 8);
   const rgb8 c = line_rgb(depth);
   auto run = [&] {
      for (int i = 0; i < line_count; i++) {
         const float *e = &ends[size_t(i) * 4];
         aalineRGBA(ren, Sint16(std::lround(e[0])), Sint16(std::lround(e[1])), Sint16(std::lround(e[2])),
                    Sint16(std::lround(e[3])), Uint8(c.r), Uint8(c.g), Uint8(c.b), 255);
      }
      SDL_RenderFlush(ren);
   };
   const bool good = check_lines(state, "sdl_gfx" + std::to_string(depth) + size_name(s), dst, ends, run);
   time_peer(state, good, run, line_count);
   SDL_DestroyRenderer(ren);
   SDL_FreeSurface(sd);
   destroy_bitmap(dst);
}

// cairo's antialiased lines, 1 pixel wide, one stroke each, on the bitmap;
// a splat at (x, y) is centred on (x + 1/2, y + 1/2).
void bench_cairo_lines(benchmark::State &state, size2 s, int depth)
{
   BITMAP *dst = picture(depth, s.w, s.h, 1);
   cairo_surface_t *surf = cairo_image_surface_create_for_data(
      dst->line[0], depth == 16 ? CAIRO_FORMAT_RGB16_565 : CAIRO_FORMAT_RGB24, s.w, s.h, pitch(dst));
   cairo_t *cr = cairo_create(surf);
   const std::vector<float> ends = line_ends(s, line_count, 8);
   const rgb8 c = line_rgb(depth);
   cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
   cairo_set_line_width(cr, 1.0);
   auto run = [&] {
      for (int i = 0; i < line_count; i++) {
         const float *e = &ends[size_t(i) * 4];
         cairo_move_to(cr, e[0] + 0.5, e[1] + 0.5);
         cairo_line_to(cr, e[2] + 0.5, e[3] + 0.5);
         cairo_stroke(cr);
      }
      cairo_surface_flush(surf);
   };
   const bool good = check_lines(state, "cairo" + std::to_string(depth) + size_name(s), dst, ends, run);
   time_peer(state, good, run, line_count);
   cairo_destroy(cr);
   cairo_surface_destroy(surf);
   destroy_bitmap(dst);
}

// ---- Allegro -----------------------------------------------------------------------

// draw_trans_sprite with the 16-bit trans blender: alpha 176 mixes 22/32.
void bench_allegro(benchmark::State &state, size2 s)
{
   BITMAP *dst = picture(16, s.w, s.h, 1), *src = picture(16, s.w, s.h, 2);
   set_trans_blender(0, 0, 0, blend_alpha);
   auto run = [&] { draw_trans_sprite(dst, src, 0, 0); };
   const bool good = check_close(
      state, "allegro" + size_name(s), dst, 1, [&] { return blend_expect(dst, src, trail_weight); }, run);
   time_peer(state, good, run, s);
   destroy_bitmap(dst);
   destroy_bitmap(src);
}

}   // namespace

void register_peers()
{
   for (size2 s : sizes) {
      const std::string n = std::string(1, '/').append(size_name(s));
      benchmark::RegisterBenchmark(("sdl2:blit565_alpha" + n).c_str(), bench_sdl_blit, s, 16);
      benchmark::RegisterBenchmark(("sdl2:blit8888_alpha" + n).c_str(), bench_sdl_blit, s, 32);
      benchmark::RegisterBenchmark(("sdl2:fill_rect_blend565" + n).c_str(), bench_sdl_fill, s);
      benchmark::RegisterBenchmark(("pixman:over_solid_565" + n).c_str(), bench_pixman_tint, s);
      benchmark::RegisterBenchmark(("pixman:over_565_solid_mask" + n).c_str(), bench_pixman_solid_mask, s);
      benchmark::RegisterBenchmark(("pixman:over_565_a8_mask" + n).c_str(), bench_pixman_fade, s, 16);
      benchmark::RegisterBenchmark(("pixman:over_x888_a8_mask" + n).c_str(), bench_pixman_fade, s, 32);
      benchmark::RegisterBenchmark(("pixman:bilinear_repeat_565" + n).c_str(), bench_pixman_bilinear, s, 16);
      benchmark::RegisterBenchmark(("pixman:bilinear_repeat_x888" + n).c_str(), bench_pixman_bilinear, s, 32);
      benchmark::RegisterBenchmark(("sdl2_gfx:aaline_565" + n).c_str(), bench_sdl_gfx_lines, s, 16);
      benchmark::RegisterBenchmark(("sdl2_gfx:aaline_8888" + n).c_str(), bench_sdl_gfx_lines, s, 32);
      benchmark::RegisterBenchmark(("cairo:line_565" + n).c_str(), bench_cairo_lines, s, 16);
      benchmark::RegisterBenchmark(("cairo:line_rgb24" + n).c_str(), bench_cairo_lines, s, 32);
      benchmark::RegisterBenchmark(("allegro:draw_trans_sprite16" + n).c_str(), bench_allegro, s);
   }
}
