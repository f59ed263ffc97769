// bench_effects' row and point routines on the core's views, compiled to
// WebAssembly (bench_web.js, and bench_web_simd.js with -msimd128 and the
// core's SIMD path, by web/web.cmake) and timed in a browser by
// tools/bench_web.py: the same work as the native benchmarks (the inputs of
// bench_inputs.h, the pictures in place where those are), so that the two
// sets of figures stand side by side.
//
// From JavaScript (bench_web_page.js): bench_setup(op, w, h) makes op's
// pictures at w x h (0 where op is not timed at that size), then each
// bench_run(calls) makes that many calls.
#include <emscripten/emscripten.h>
#include <tubefx/core.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_inputs.h"

namespace {

// The routines, by bench_effects' names.
const char *const ops[] = {"trail_blend16",     "mix16",           "mix32",        "tint16",       "tint32",
                           "smear_rows16",      "smear_rows32",    "corner_fade16", "corner_fade32",
                           "sample_wrap_row16", "sample_wrap_row32", "splats16",   "splats32",
                           "aa_line16",         "aa_line32"};
const int op_count = sizeof ops / sizeof ops[0];
enum op_number {
   trail_blend16, mix16, mix32, tint16, tint32, smear_rows16, smear_rows32, corner_fade16, corner_fade32,
   sample_wrap_row16, sample_wrap_row32, splats16, splats32, aa_line16, aa_line32
};

const uint16_t splat_colour16 = 0xFFE0;   // bench_effects.cpp's
const uint32_t splat_colour32 = 0xFFE020;

struct picture_buffer {
   std::vector<unsigned char> bytes;
   tubefx_view view;
};

int current = -1;
size2 size{0, 0};
picture_buffer pictures[2];
std::vector<float> xy, ends, xs, ys;
rotozoom rz;
tubefx_rect whole;

void make(picture_buffer &p, int depth, int w, int h, unsigned seed)
{
   const size_t pitch = size_t(w) * size_t(depth / 8);
   p.bytes.clear();
   p.bytes.shrink_to_fit();
   p.bytes.resize(pitch * size_t(h));
   p.view = {p.bytes.data(), std::ptrdiff_t(pitch), w, h, depth};
   fill_picture(depth, w, h, seed, p.bytes.data(), std::ptrdiff_t(pitch));
}

int depth_of(int op)
{
   const size_t n = std::strlen(ops[op]);
   return ops[op][n - 2] == '1' ? 16 : 32;
}

}   // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char *bench_path(void)
{
   return tubefx_simd_path();
}

EMSCRIPTEN_KEEPALIVE int bench_ops(void)
{
   return op_count;
}

EMSCRIPTEN_KEEPALIVE const char *bench_op(int op)
{
   return op >= 0 && op < op_count ? ops[op] : "";
}

// 1 when op's pictures are made at w x h, 0 where op has no such size (the
// trail is timed at 320x200 alone, as the demo has it).
EMSCRIPTEN_KEEPALIVE int bench_setup(int op, int w, int h)
{
   if (op < 0 || op >= op_count || w < 2 || h < 2)
      return 0;
   current = op;
   size = {w, h};
   if (op == trail_blend16 && (w != 320 || h != 200))
      return 0;
   const int d = depth_of(op);
   for (picture_buffer &p : pictures) {
      p.bytes.clear();
      p.bytes.shrink_to_fit();
   }
   whole = {0, 0, w, h};
   if (op == sample_wrap_row16 || op == sample_wrap_row32) {
      make(pictures[0], d, texture_side, texture_side, 3);
      make(pictures[1], d, w, h, 1);
      rz = rotozoom_of();
      xs.assign(size_t(w), 0.0f);
      ys.assign(size_t(w), 0.0f);
   } else if (op == trail_blend16 || op == mix16 || op == mix32 || op == corner_fade16 || op == corner_fade32) {
      make(pictures[0], d, w, h, 2);
      make(pictures[1], d, w, h, 1);
   } else {
      make(pictures[0], d, w, h, 1);
   }
   if (op == splats16 || op == splats32)
      xy = splat_points(size, splat_count, 7);
   if (op == aa_line16 || op == aa_line32)
      ends = line_ends(size, line_count, 8);
   return 1;
}

// `calls` calls of the routine set up, as bench_effects makes one.
EMSCRIPTEN_KEEPALIVE void bench_run(int calls)
{
   if (current < 0)
      return;
   const tubefx_view &a = pictures[0].view, &b = pictures[1].view;
   for (int i = 0; i < calls; i++) {
      switch (current) {
      case trail_blend16:
         tubefx_trail_blend16(&a, &b);
         break;
      case mix16:
         tubefx_mix16(&b, &b, &a, trail_weight);
         break;
      case mix32:
         tubefx_mix32(&b, &b, &a, blend_alpha);
         break;
      case tint16:
         tubefx_tint16(&a, &a, tint_colour, tint_level);
         break;
      case tint32:
         tubefx_tint32(&a, &a, tint_colour32, tint_level);
         break;
      case smear_rows16:
         tubefx_smear_rows16(&a, smear_level);
         break;
      case smear_rows32:
         tubefx_smear_rows32(&a, smear_level);
         break;
      case corner_fade16:
         tubefx_corner_fade16(&b, &b, &a, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
         break;
      case corner_fade32:
         tubefx_corner_fade32(&b, &b, &a, fade_corners[0], fade_corners[1], fade_corners[2], fade_corners[3]);
         break;
      case sample_wrap_row16:
      case sample_wrap_row32:
         for (int v = 0; v < size.h; v++) {
            rotozoom_row(rz, v, size.w, xs.data(), ys.data());
            void *row = static_cast<unsigned char *>(b.pixels) + v * b.pitch;
            if (current == sample_wrap_row16)
               tubefx_sample_wrap_row16(&a, xs.data(), ys.data(), size.w, static_cast<uint16_t *>(row));
            else
               tubefx_sample_wrap_row32(&a, xs.data(), ys.data(), size.w, static_cast<uint32_t *>(row));
         }
         break;
      case splats16:
         tubefx_splats16(&a, &whole, xy.data(), splat_count, splat_colour16);
         break;
      case splats32:
         tubefx_splats32(&a, &whole, xy.data(), splat_count, splat_colour32);
         break;
      case aa_line16:
      case aa_line32:
         for (int l = 0; l < line_count; l++) {
            const float *e = &ends[size_t(l) * 4];
            if (current == aa_line16)
               tubefx_aa_line16(&a, &whole, e[0], e[1], e[2], e[3], splat_colour16);
            else
               tubefx_aa_line32(&a, &whole, e[0], e[1], e[2], e[3], splat_colour32);
         }
         break;
      }
   }
}

}   // extern "C"
