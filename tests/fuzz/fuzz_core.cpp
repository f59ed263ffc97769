// libFuzzer harness of the core, <tubefx/core.h>: every public routine,
// called as its contract allows, up to the contract's edges, on every SIMD
// path the build has.
//
// An input is read front to back (bytes past its end read as 0): the routine
// (its first byte), a seed for the pixels, the views, their shapes and
// places, and the routine's arguments.  Views lie in buffers of their own or
// share one (the same view, the same pixels at a larger size, or a few
// pixels and rows apart), and are cut from a parent view a few pixels larger
// with tubefx_sub_view where the input says; each buffer has guard bytes on
// both sides and sits at the front or the back edge of an arena between
// pages that are not mapped.
// Shapes: padded rows, bottom-up (negative) pitches, any pitch for one row
// (0, less than a row, near PTRDIFF_MIN and PTRDIFF_MAX), empty views with
// NULL pixels or sizes up to INT_MAX, views of more than 65,536 rows or
// columns for the samplers.  Clips lie within the view with every size the
// contract allows (w or h 0 or less down to INT_MIN); positions include NaN,
// infinities and values far beyond the int range.
//
// Each call runs on every path, after the buffers are set back to their
// first contents and every byte outside the views is poisoned for
// AddressSanitizer.  After it, every byte of every buffer must be what the
// form the header gives as equal says:
//   mixes, tints, smears, the trail and the corner fade: the plain loop,
//     rows top to bottom, pixels left to right, each pixel read and written
//     before the next, with tubefx_blend16 / 32 (which is also what any
//     overlap of the views gives; for corners outside 0 .. 256 only the
//     bytes outside the W x H area are known); where a source is the
//     destination's pixels, also the same call on a separate copy of them;
//   the corner fade's bands: the whole call, rows y0 .. y1 - 1 alone, and
//     bands that cover the whole in any order;
//   a splat: the header's four blends; splats: single splats in order; a
//     line: its splats at the header's positions; row samples: single
//     samples; a sample: the header's four blends;
//   tubefx_blend16 / 32 inline: the library's definitions; tubefx_sub_view:
//     the rectangle cut to the view.
// A difference prints the case and the first differing byte and aborts, so
// libFuzzer keeps the input.  In the checked build (-DTUBEFX_CHECKED=ON) no
// call here may stop either: every one keeps to the contract.
//
// The routines are listed in `routine_names`; tests/fuzz/test_fuzz_core_names.sh
// fails when <tubefx/core.h> declares one that this file does not call.
// TUBEFX_FUZZ_ROUTINES="splat16 tubefx_aa_line32 ..." keeps a run to some of
// them, say while a finding in another one is being mended.
#include <tubefx/core.h>

#include "simd/simd.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ASAN 1
#endif
#endif

// The harness's own loops over pixels and buffers (the fills, fences,
// references and comparisons), on its own memory or on the buffers
// unfenced: neither coverage instrumentation, which would only slow them and
// feed the fuzzer nothing about the library, nor AddressSanitizer's checks.
#if defined(__clang__)
#define BULK __attribute__((no_sanitize("coverage", "address")))
#else
#define BULK
#endif

// The references round each step as written, as the library does.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace {

// ---- the routines ------------------------------------------------------------------

enum routine {
   r_version,
   r_simd_path,
   r_sub_view,
   r_blend16,
   r_blend32,
   r_mix16,
   r_mix32,
   r_trail_blend16,
   r_tint16,
   r_tint32,
   r_smear_rows16,
   r_smear_rows32,
   r_corner_fade16,
   r_corner_fade32,
   r_corner_fade_rows16,
   r_corner_fade_rows32,
   r_sample_wrap16,
   r_sample_wrap32,
   r_sample_wrap_row16,
   r_sample_wrap_row32,
   r_splat16,
   r_splat32,
   r_splats16,
   r_splats32,
   r_aa_line16,
   r_aa_line32,
   r_rgb16,
   r_rgb32,
   r_red16,
   r_green16,
   r_blue16,
   r_red32,
   r_green32,
   r_blue32,
   r_simd_path_of,
   r_triangle16,
   r_triangle32,
   r_rectfill16,
   r_rectfill32,
   r_pcx_info,
   r_pcx_decode16,
   r_pcx_decode32,
   r_stretch16,
   r_stretch32,
   routine_count
};

const char *const routine_names[] = {
   "tubefx_version",        "tubefx_simd_path",          "tubefx_sub_view",           "tubefx_blend16",
   "tubefx_blend32",        "tubefx_mix16",              "tubefx_mix32",              "tubefx_trail_blend16",
   "tubefx_tint16",         "tubefx_tint32",             "tubefx_smear_rows16",       "tubefx_smear_rows32",
   "tubefx_corner_fade16",  "tubefx_corner_fade32",      "tubefx_corner_fade_rows16", "tubefx_corner_fade_rows32",
   "tubefx_sample_wrap16",  "tubefx_sample_wrap32",      "tubefx_sample_wrap_row16",  "tubefx_sample_wrap_row32",
   "tubefx_splat16",        "tubefx_splat32",            "tubefx_splats16",           "tubefx_splats32",
   "tubefx_aa_line16",      "tubefx_aa_line32",          "tubefx_rgb16",              "tubefx_rgb32",
   "tubefx_red16",          "tubefx_green16",            "tubefx_blue16",             "tubefx_red32",
   "tubefx_green32",        "tubefx_blue32",             "tubefx_simd_path_of",       "tubefx_triangle16",
   "tubefx_triangle32",     "tubefx_rectfill16",         "tubefx_rectfill32",         "tubefx_pcx_info",
   "tubefx_pcx_decode16",   "tubefx_pcx_decode32",       "tubefx_stretch16",          "tubefx_stretch32",
};
static_assert(sizeof routine_names / sizeof routine_names[0] == routine_count, "a name for every routine");

bool is_wide(int r)
{
   switch (r) {
   case r_blend32:
   case r_mix32:
   case r_tint32:
   case r_smear_rows32:
   case r_corner_fade32:
   case r_corner_fade_rows32:
   case r_sample_wrap32:
   case r_sample_wrap_row32:
   case r_splat32:
   case r_splats32:
   case r_aa_line32:
   case r_triangle32:
   case r_rectfill32:
   case r_pcx_decode32:
   case r_stretch32:
      return true;
   default:
      return false;
   }
}

// ---- reading the input ---------------------------------------------------------------
// Every value is read in its own statement, so that the order of the reads
// is the same with every compiler.

struct input {
   const uint8_t *data;
   size_t size, at;
};

uint8_t byte(input &in)
{
   return in.at < in.size ? in.data[in.at++] : 0;
}

uint32_t word(input &in)
{
   uint32_t v = 0;
   for (int i = 0; i < 4; i++)
      v |= uint32_t{byte(in)} << (8 * i);
   return v;
}

uint64_t wide_word(input &in)
{
   const uint64_t lo = word(in);
   const uint64_t hi = word(in);
   return hi << 32 | lo;
}

// A value in lo .. hi, often one of the ends or next to one.
int64_t pick(input &in, int64_t lo, int64_t hi)
{
   const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
   const auto near = [&](uint64_t k) { return k < span ? k : span; };
   switch (byte(in) % 8) {
   case 0: return lo;
   case 1: return hi;
   case 2: return static_cast<int64_t>(static_cast<uint64_t>(lo) + near(1));
   case 3: return static_cast<int64_t>(static_cast<uint64_t>(hi) - near(1));
   case 4: return static_cast<int64_t>(static_cast<uint64_t>(lo) + near(byte(in) % 8));
   case 5: return static_cast<int64_t>(static_cast<uint64_t>(hi) - near(byte(in) % 8));
   default: {
      const uint64_t r = wide_word(in);
      return static_cast<int64_t>(static_cast<uint64_t>(lo) + (span == UINT64_MAX ? r : r % (span + 1)));
   }
   }
}

// Any int, often one at an edge.
int any_int(input &in)
{
   static const int edges[] = {0,   1,   -1,  2,    INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1,
                               31,  32,  255, 256,  257,     -256,    65535,       65536};
   const uint8_t s = byte(in) % 20;
   if (s < 16)
      return edges[s];
   if (s == 16)
      return static_cast<int8_t>(byte(in));
   if (s == 17) {
      const uint8_t lo = byte(in);
      const uint8_t hi = byte(in);
      return static_cast<int16_t>(lo | hi << 8);
   }
   return static_cast<int>(word(in));
}

float float_of(uint32_t bits)
{
   float f;
   std::memcpy(&f, &bits, sizeof f);
   return f;
}

// A float: near one of the bases (a whole number plus a fraction of 1/256
// steps, either sign), or one of the floats at the edges: NaN, infinities,
// the largest, the smallest, 2^31 and the floats beside it, 2^23, 2^24, 2^26,
// multiples of 65,536.
float any_float(input &in, const double *bases, int n_bases)
{
   const uint8_t s = byte(in) % 40;
   switch (s) {
   case 0: return NAN;
   case 1: return float_of(0xFFC00001u);   // a negative NaN with a payload
   case 2: return INFINITY;
   case 3: return -INFINITY;
   case 4: return FLT_MAX;
   case 5: return -FLT_MAX;
   case 6: return FLT_TRUE_MIN;
   case 7: return -0.0f;
   case 8: return 2147483648.0f;
   case 9: return -2147483648.0f;
   case 10: return 2147483520.0f;   // the float below 2^31
   case 11: return -2147483904.0f;  // the float below -2^31
   case 12: return 0x1p23f + static_cast<float>(byte(in)) / 2.0f;
   case 13: return 0x1p24f;
   case 14: return 0x1p26f - 4.0f;
   case 15: return 0x1p26f;
   case 16: return 65536.0f * static_cast<float>(static_cast<int8_t>(byte(in)));
   case 17: return float_of(word(in));
   default: {
      const uint8_t which = byte(in);
      const int8_t whole = static_cast<int8_t>(byte(in));
      const uint8_t frac = byte(in);
      double v = bases[which % n_bases] + (s & 1 ? 0 : whole) + frac / 256.0;
      if (s % 5 == 0)
         v = -v;
      return static_cast<float>(v);
   }
   }
}

// A size at least min: mostly small (up to two vectors of the widest path's
// 16-bit lanes and more), sometimes a few hundred.
int64_t small_size(input &in, int64_t min)
{
   switch (byte(in) % 8) {
   case 0: return min;
   case 1: return min + byte(in) % 4;
   case 2:
   case 3:
   case 4: return min + byte(in) % 72;
   case 5: {
      const uint32_t lo = byte(in);
      const uint32_t hi = byte(in);
      return min + static_cast<int64_t>((lo | hi << 8) % 400);
   }
   case 6: return min + 1 + byte(in) % 16;
   default: return min + 60 + byte(in) % 12;
   }
}

// A colour with its fields often 0 or all-ones; 32-bit ones with any top byte.
uint32_t any_colour(input &in)
{
   switch (byte(in) % 4) {
   case 0: return 0;
   case 1: return 0xFFFFFFFFu;
   default: return word(in);
   }
}

// ---- the pixels ------------------------------------------------------------------------

struct rng {
   uint64_t s;
   BULK uint64_t next()
   {
      uint64_t z = (s += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
   }
};

// A channel of `bits` bits from 10 random bits v: 0 or all-ones a quarter of
// the time each.
BULK inline uint32_t biased(uint64_t v, uint32_t bits)
{
   const uint32_t top = (1u << bits) - 1, sel = v & 3;
   const uint32_t any = static_cast<uint32_t>(v >> 2) & top;
   return sel >= 2 ? any : sel == 1 ? top : 0;   // no branch: the selectors are random
}

// Pixels of the depth with biased channels (a 32-bit one's top byte random),
// one draw a pixel.
BULK void fill(unsigned char *p, size_t n, int depth, rng &r)
{
   size_t i = 0;
   for (; depth == 32 && i + 4 <= n; i += 4) {
      const uint64_t v = r.next();
      const uint32_t px = biased(v, 8) << 16 | biased(v >> 10, 8) << 8 | biased(v >> 20, 8) |
                          static_cast<uint32_t>(v >> 56) << 24;
      std::memcpy(p + i, &px, 4);
   }
   for (; i + 2 <= n; i += 2) {
      const uint64_t v = r.next();
      const uint16_t px = static_cast<uint16_t>(biased(v, 5) << 11 | biased(v >> 10, 6) << 5 | biased(v >> 20, 5));
      std::memcpy(p + i, &px, 2);
   }
   for (; i < n; i++)
      p[i] = static_cast<unsigned char>(r.next());
}

// ---- buffers in arenas -------------------------------------------------------------------
// Each buffer slot has an arena of its own: mapped pages between two pages
// that are not, all poisoned for AddressSanitizer but for the buffer of the
// input in hand.

const int slots = 4;   // three views' buffers and the separate copy of a source
const size_t arena_bytes = size_t{32} << 20;
unsigned char *arenas[slots];
size_t page_bytes;

struct buffer {
   int64_t lo = 0, hi = 0;        // the views' extent from the buffer's anchor, while laying out
   size_t size = 0;               // bytes, guards included
   unsigned char *start = nullptr;
   std::vector<unsigned char> saved;   // the first contents
   std::vector<unsigned char> written; // 1 for a byte that the routine may write
};

// ---- the case -------------------------------------------------------------------------------

// A view as laid out: pixel (0, 0) at `off` bytes from its buffer's start
// (from the anchor while laying out).
struct vspec {
   int buf = 0;
   int64_t off = 0;
   ptrdiff_t pitch = 0;
   int w = 0, h = 0;
   bool null_pixels = false;
   bool via_parent = false;   // made by tubefx_sub_view of `parent` and `rect`
   int64_t parent_off = 0;
   int parent_w = 0, parent_h = 0;
   tubefx_rect rect{};
};

struct fuzz_case {
   int routine = 0;
   int depth = 16;
   std::vector<vspec> views;   // in the routine's argument order
   int nbuf = 0;
   buffer bufs[slots];
   uint64_t seed = 0;

   // The written view and the area of it the routine writes (from its
   // top-left), -1 when none.
   int written = -1;
   int area_w = 0, area_h = 0;
   int written_y0 = 0, written_h = -1;   // the rows written of the area (all of them: -1)

   int weight = 0, level = 0;
   uint32_t colour = 0;
   int corners[4] = {0, 0, 0, 0};   // top_left, top_right, bottom_right, bottom_left
   bool corners_in_range = true;
   int y0 = 0, y1 = 0;
   std::vector<int> band_cuts;   // bands of 0 .. H, in the order they are drawn

   bool has_clip = false;
   tubefx_rect clip{};
   float x = 0, y = 0, x2 = 0, y2 = 0;
   int n = 0;
   bool null_arrays = false;
   std::vector<float> xs, ys, xy;
   tubefx_rect rect{};   // tubefx_sub_view's
   uint32_t blends[16][3]{};
   int n_blends = 0;

   // Whether each source is either in another buffer than the written view
   // or the written view's own pixels: the header then gives the same
   // pixels as separate copies, and bands as the whole.
   bool sources_apart = true;

   // The pixel helpers' arguments: r, g, b, a 16-bit and a 32-bit pixel.
   int rgb[8][3]{};
   uint32_t pixel[8][2]{};
   // tubefx_simd_path_of's name (NULL: has_name false).
   bool has_name = false;
   std::vector<char> name;
   // The triangle's.
   int type = 0;
   tubefx_vertex vs[3]{};
   bool in_view = false;   // every vertex within the view: the same pixels on every path
   // Rectfill's corners.
   int corner[4] = {0, 0, 0, 0};
   // The PCX file, what tubefx_pcx_info gives it, and whether it is decoded.
   std::vector<unsigned char> file;
   int pcx_result = 0, pcx_w = 0, pcx_h = 0;
};

int bpp(const fuzz_case &c)
{
   return c.depth / 8;
}

int64_t row_bytes(const vspec &v, int bytes)
{
   return int64_t{v.w} * bytes;
}

// |pitch|, PTRDIFF_MIN's too.
uint64_t magnitude(ptrdiff_t pitch)
{
   return pitch < 0 ? 0 - static_cast<uint64_t>(pitch) : static_cast<uint64_t>(pitch);
}

// Whether a view's pitch is a real row pitch (rows at most a few dozen
// pixels of padding apart), as every view of two rows or more has.
bool plain_pitch(const vspec &v, int bytes)
{
   const uint64_t p = magnitude(v.pitch), row = uint64_t(row_bytes(v, bytes));
   return v.h >= 2 && p >= row && p <= row + 64 * uint64_t(bytes);
}

// The byte extent of a view from the anchor: [lo, hi); the pixel pointer
// counts as a byte for empty views, so that it points into the buffer.
void extent(const vspec &v, int bytes, int64_t &lo, int64_t &hi)
{
   if (v.w == 0 || v.h == 0) {
      lo = v.off;
      hi = v.off;
      return;
   }
   const int64_t last = v.h > 1 ? int64_t{v.h - 1} * v.pitch : 0;
   lo = v.off + std::min<int64_t>(0, last);
   hi = v.off + std::max<int64_t>(0, last) + row_bytes(v, bytes);
}

// A size and pitch for a view of at least minw x minh.
void pick_shape(input &in, const fuzz_case &c, vspec &v, int64_t minw, int64_t minh, bool tall_ok)
{
   const int bytes = bpp(c);
   const int64_t huge = int64_t{1} << 20;
   const uint8_t kind = byte(in) % 16;
   int64_t w, h;
   if (minw > huge || minh > huge) {
      // At least a huge empty view: the same, empty across the other side.
      w = minw > huge ? std::min<int64_t>(INT_MAX, minw + byte(in) % 2) : minw;
      h = minh > huge ? std::min<int64_t>(INT_MAX, minh + byte(in) % 2) : minh;
   } else if (kind == 13 && minh == 0) {
      w = pick(in, std::max<int64_t>(minw, huge), INT_MAX);
      h = 0;
   } else if (kind == 14 && minw == 0) {
      w = 0;
      h = pick(in, std::max<int64_t>(minh, huge), INT_MAX);
   } else if (kind == 12) {
      w = minw;
      h = minh;
      if (minw == 0 && (minh == 0 || byte(in) & 1))
         h = small_size(in, minh);
      else if (minh == 0)
         w = small_size(in, minw);
   } else if (kind == 15 && tall_ok) {
      // More than 65,536 rows or columns, the other side narrow.
      static const int64_t longs[] = {65535, 65536, 65537, 65538, 66000, 70001};
      const int64_t far = std::max<int64_t>(longs[byte(in) % 6], 0);
      const int64_t near = 1 + byte(in) % 8;
      if (byte(in) & 1) {
         w = std::max(minw, near);
         h = std::max(minh, far);
      } else {
         w = std::max(minw, far);
         h = std::max(minh, std::min<int64_t>(near, 3));
      }
   } else {
      w = small_size(in, minw);
      h = small_size(in, minh);
   }
   v.w = static_cast<int>(w);
   v.h = static_cast<int>(h);

   const int64_t row = w * bytes;
   if (h <= 1 || w == 0) {
      // One row, or no pixel in a row: any pitch that is a multiple of the
      // pixel size.
      // A pitch far beyond any buffer: 2^40 pixels, 2^24 where ptrdiff_t has
      // 32 bits (WebAssembly).
      const ptrdiff_t far_pitch = ptrdiff_t{1} << (sizeof(ptrdiff_t) == 8 ? 40 : 24);
      switch (byte(in) % 10) {
      case 0: v.pitch = row; break;
      case 1: v.pitch = 0; break;
      case 2: v.pitch = bytes * (byte(in) % 4); break;
      case 3: v.pitch = -row - bytes * (byte(in) % 4); break;
      case 4: v.pitch = PTRDIFF_MAX / bytes * bytes; break;
      case 5: v.pitch = PTRDIFF_MIN; break;
      case 6: v.pitch = far_pitch * bytes; break;
      case 7: v.pitch = -far_pitch * bytes; break;
      default: v.pitch = row + bytes * (byte(in) % 8); break;
      }
   } else {
      static const int pads[] = {0, 0, 1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 33, 63, 64};   // pixels
      int pad = pads[byte(in) % 16];
      if (h > 1000)
         pad = std::min(pad, 4);
      v.pitch = (w + pad) * bytes;
      if (byte(in) & 1)
         v.pitch = -v.pitch;
   }
   v.null_pixels = (w == 0 || h == 0) && (byte(in) & 1);
}

// The written view and the views laid out before it.
void note_overlap(fuzz_case &c)
{
   if (c.written < 0)
      return;
   const vspec &d = c.views[size_t(c.written)];
   for (size_t i = 0; i < c.views.size(); i++) {
      const vspec &s = c.views[i];
      if (int(i) == c.written || s.buf != d.buf)
         continue;
      if (s.off != d.off || (s.pitch != d.pitch && s.h > 1 && d.h > 1))
         c.sources_apart = false;
   }
}

// Adds a view of at least minw x minh: in a buffer of its own, or in the
// buffer of an earlier view: that view, its pixels at a larger size, or
// shifted from it by a few pixels and rows.  Returns its index.
int add_view(input &in, fuzz_case &c, int64_t minw, int64_t minh, bool tall_ok)
{
   const int bytes = bpp(c);
   vspec v;
   const uint8_t mode = c.views.empty() ? 0 : byte(in) % 7;
   const vspec *k = c.views.empty() ? nullptr : &c.views[byte(in) % c.views.size()];
   bool placed = false;
   if (mode == 2 && k->w >= minw && k->h >= minh) {
      // The same view.
      v = *k;
      v.via_parent = false;
      placed = true;
   } else if (mode == 3 && k->w >= 1 && k->h >= 1) {
      // The same pixels, as large as needed or larger.
      v = *k;
      v.via_parent = false;
      int64_t w = std::max<int64_t>(k->w, minw) + byte(in) % 3;
      int64_t h = std::max<int64_t>(k->h, minh) + byte(in) % 3;
      if (plain_pitch(*k, bytes) && uint64_t(w * bytes) <= magnitude(v.pitch) && h <= 1 << 20) {
         v.w = static_cast<int>(w);
         v.h = static_cast<int>(h);
         placed = true;
      } else if (k->h == 1 && minh <= 1 && w < (1 << 20)) {
         v.w = static_cast<int>(w);   // one row: any width fits
         placed = true;
      }
   } else if ((mode == 4 || mode == 5) && k->w >= 1 && k->h >= 1) {
      // A few pixels and rows from k, in k's buffer, with a shape of its own.
      pick_shape(in, c, v, minw, minh, false);
      if (v.w >= 1 && v.h >= 1 && v.w < (1 << 20) && v.h < (1 << 20)) {
         const int dx = static_cast<int>(byte(in) % 7) - 3;
         const int dy = plain_pitch(*k, bytes) ? static_cast<int>(byte(in) % 7) - 3 : 0;
         if (mode == 5 && plain_pitch(v, bytes) && plain_pitch(*k, bytes) &&
             magnitude(k->pitch) >= uint64_t(row_bytes(v, bytes)))
            v.pitch = k->pitch;   // k's rows, if they hold this view's
         v.buf = k->buf;
         v.off = k->off + int64_t{dy} * k->pitch + int64_t{dx} * bytes;
         v.null_pixels = false;
         placed = true;
      }
   }
   if (!placed) {
      pick_shape(in, c, v, minw, minh, tall_ok);
      v.buf = c.nbuf++;
      v.off = 0;
      // Cut from a parent a few pixels and rows larger.
      if (byte(in) % 3 == 0 && v.w >= 1 && v.h >= 1 && !v.null_pixels && v.w < (1 << 20) &&
          (plain_pitch(v, bytes) || v.h == 1)) {
         const int ml = byte(in) % 4, mr = byte(in) % 4;
         int mt = byte(in) % 3, mb = byte(in) % 3;
         const uint64_t p = magnitude(v.pitch);
         const int64_t parent_row = (int64_t{v.w} + ml + mr) * bytes;
         if (v.h == 1 && (p < uint64_t(parent_row) || p > uint64_t(parent_row + 64 * bytes)))
            mt = mb = 0;   // a row whose pitch cannot hold more rows, or holds them too far apart
         else if (p < uint64_t(parent_row))
            v.pitch = v.pitch < 0 ? -parent_row : parent_row;
         // The rectangle: past the parent's edge wherever there is no margin.
         const int64_t kx = ml == 0 ? pick(in, 0, INT_MAX - v.w) : 0;
         const int64_t ky = mt == 0 ? pick(in, 0, INT_MAX - v.h) : 0;
         const int64_t ex = mr == 0 ? pick(in, 0, INT_MAX - v.w - kx) : 0;
         const int64_t ey = mb == 0 ? pick(in, 0, INT_MAX - v.h - ky) : 0;
         v.via_parent = true;
         v.parent_off = -int64_t{mt} * v.pitch - int64_t{ml} * bytes;
         v.parent_w = v.w + ml + mr;
         v.parent_h = v.h + mt + mb;
         v.rect = {static_cast<int>(ml - kx), static_cast<int>(mt - ky), static_cast<int>(v.w + kx + ex),
                   static_cast<int>(v.h + ky + ey)};
      }
   }
   c.views.push_back(v);
   return int(c.views.size() - 1);
}

// A clip within view v: NULL, or x, y within it and any w, h the contract
// allows (from INT_MIN up to what reaches the view's edge).
void pick_clip(input &in, fuzz_case &c, const vspec &v)
{
   c.has_clip = byte(in) % 4 != 0;
   if (!c.has_clip)
      return;
   tubefx_rect r;
   r.x = static_cast<int>(pick(in, 0, v.w));
   r.y = static_cast<int>(pick(in, 0, v.h));
   r.w = byte(in) % 3 == 0 ? static_cast<int>(pick(in, INT_MIN, 0)) : static_cast<int>(pick(in, 0, v.w - r.x));
   r.h = byte(in) % 3 == 0 ? static_cast<int>(pick(in, INT_MIN, 0)) : static_cast<int>(pick(in, 0, v.h - r.y));
   c.clip = r;
}

// The clip's edges as the header means them, exactly: columns l .. r - 1,
// rows t .. b - 1.
struct edges {
   int64_t l, t, r, b;
};

edges clip_edges(const fuzz_case &c, const vspec &v)
{
   if (!c.has_clip)
      return {0, 0, v.w, v.h};
   return {c.clip.x, c.clip.y, int64_t{c.clip.x} + c.clip.w, int64_t{c.clip.y} + c.clip.h};
}

// Positions for the splats and lines: around the clip's edges and the view's.
void position_bases(const fuzz_case &c, const vspec &v, double *xb, double *yb)
{
   const edges e = clip_edges(c, v);
   const double xs[8] = {double(e.l), double(e.r) - 2, double(e.r) - 1, double(e.r), double(e.l) - 1, 0, double(v.w),
                         65536.0};
   const double ys[8] = {double(e.t), double(e.b) - 2, double(e.b) - 1, double(e.b), double(e.t) - 1, 0, double(v.h),
                         1e9};
   std::memcpy(xb, xs, sizeof xs);
   std::memcpy(yb, ys, sizeof ys);
}

int pick_corner(input &in, bool &in_range)
{
   switch (byte(in) % 8) {
   case 0: return 0;
   case 1: return 256;
   case 2: return 128;
   case 3:
   case 4:
   case 5: return static_cast<int>(pick(in, 0, 256));
   default: {
      const int v = any_int(in);
      if (v < 0 || v > 256)
         in_range = false;
      return v;
   }
   }
}

// The most positions of a batch: as many floats as the harness has for them
// (a negative n, any down to INT_MIN, needs none).
const int max_count = 2048;

// Reads the case; false when the input names no case this build can run.
bool read_case(input &in, fuzz_case &c)
{
   c.routine = byte(in) % routine_count;
   c.depth = is_wide(c.routine) ? 32 : 16;
   c.seed = wide_word(in);
   switch (c.routine) {
   case r_version:
   case r_simd_path:
      return true;
   case r_blend16:
   case r_blend32:
      c.n_blends = 1 + byte(in) % 16;
      for (int i = 0; i < c.n_blends; i++) {
         c.blends[i][0] = any_colour(in);
         c.blends[i][1] = any_colour(in);
         c.blends[i][2] = static_cast<uint32_t>(byte(in) & 1 ? static_cast<int>(byte(in)) : any_int(in));
      }
      return true;
   case r_sub_view: {
      add_view(in, c, 0, 0, true);
      const vspec &v = c.views[0];
      int *f[4] = {&c.rect.x, &c.rect.y, &c.rect.w, &c.rect.h};
      const int64_t size[4] = {v.w, v.h, v.w, v.h};
      for (int i = 0; i < 4; i++)
         *f[i] = byte(in) & 1 ? any_int(in) : static_cast<int>(pick(in, -2, size[i] + 2 > INT_MAX ? INT_MAX : size[i] + 2));
      return true;
   }
   case r_mix16:
   case r_mix32: {
      const int dst = add_view(in, c, 0, 0, false);
      const int64_t w = c.views[size_t(dst)].w, h = c.views[size_t(dst)].h;
      add_view(in, c, w, h, false);
      add_view(in, c, w, h, false);
      c.written = dst;
      c.area_w = int(w);
      c.area_h = int(h);
      c.weight = byte(in) & 1 ? static_cast<int>(byte(in) % (c.depth == 16 ? 32 : 256)) : any_int(in);
      break;
   }
   case r_trail_blend16: {
      const int trail = add_view(in, c, 320, 200, false);
      const int frame = add_view(in, c, 320, 200, false);
      c.written = frame;
      c.area_w = 320;
      c.area_h = 200;
      (void)trail;
      break;
   }
   case r_tint16:
   case r_tint32: {
      // Laid out destination first: the source is at least as large.
      const int dst = add_view(in, c, 0, 0, false);
      const int64_t w = c.views[size_t(dst)].w, h = c.views[size_t(dst)].h;
      add_view(in, c, w, h, false);
      std::swap(c.views[0], c.views[1]);   // argument order: src, dst
      c.written = 1;
      c.area_w = int(w);
      c.area_h = int(h);
      c.colour = any_colour(in);
      c.level = byte(in) & 1 ? byte(in) : any_int(in);
      break;
   }
   case r_smear_rows16:
   case r_smear_rows32:
      add_view(in, c, 0, 0, false);
      c.written = 0;
      c.area_w = c.views[0].w;
      c.area_h = c.views[0].h;
      c.level = byte(in) & 1 ? byte(in) : any_int(in);
      break;
   case r_corner_fade16:
   case r_corner_fade32:
   case r_corner_fade_rows16:
   case r_corner_fade_rows32: {
      // W x H from src1 (16-bit) or dst (32-bit), laid out first; argument
      // order dst, src1, src2.
      const bool wide = c.depth == 32;
      const int first = add_view(in, c, 0, 0, false);
      const int64_t w = c.views[size_t(first)].w, h = c.views[size_t(first)].h;
      add_view(in, c, w, h, false);
      add_view(in, c, w, h, false);
      if (!wide)
         std::swap(c.views[0], c.views[1]);   // laid out src1, dst, src2
      c.written = 0;
      c.area_w = int(w);
      c.area_h = int(h);
      for (int &corner : c.corners)
         corner = pick_corner(in, c.corners_in_range);
      c.y0 = static_cast<int>(pick(in, 0, h));
      c.y1 = static_cast<int>(pick(in, c.y0, h));
      if (c.routine == r_corner_fade_rows16 || c.routine == r_corner_fade_rows32) {
         c.written_y0 = c.y0;
         c.written_h = c.y1 - c.y0;
      }
      const int cuts = byte(in) % 5;
      for (int i = 0; i < cuts; i++)
         c.band_cuts.push_back(static_cast<int>(pick(in, 0, h)));
      break;
   }
   case r_sample_wrap16:
   case r_sample_wrap32:
   case r_sample_wrap_row16:
   case r_sample_wrap_row32: {
      add_view(in, c, 0, 0, true);
      const vspec &v = c.views[0];
      const double bases[10] = {0, double(v.w), double(v.h), double(v.w) - 1, double(v.h) - 1, 65535, 65536,
                                65536.0 * 3, 0x1p23, -1};
      const bool row = c.routine == r_sample_wrap_row16 || c.routine == r_sample_wrap_row32;
      c.n = row ? (byte(in) % 8 == 0 ? any_int(in) : byte(in) % 80) : 1;
      c.n = std::min(c.n, max_count);
      const int count = std::max(c.n, 0);
      c.null_arrays = c.n <= 0 && (byte(in) & 1);
      for (int i = 0; i < count; i++) {
         c.xs.push_back(any_float(in, bases, 10));
         c.ys.push_back(any_float(in, bases, 10));
      }
      break;
   }
   case r_splat16:
   case r_splat32:
   case r_splats16:
   case r_splats32:
   case r_aa_line16:
   case r_aa_line32: {
      add_view(in, c, 0, 0, false);
      const vspec &v = c.views[0];
      pick_clip(in, c, v);
      double xb[8], yb[8];
      position_bases(c, v, xb, yb);
      c.colour = any_colour(in);
      if (c.routine == r_splats16 || c.routine == r_splats32) {
         c.n = byte(in) % 8 == 0 ? any_int(in) : byte(in) % 100;
         c.n = std::min(c.n, max_count);
         const int count = std::max(c.n, 0);
         c.null_arrays = c.n <= 0 && (byte(in) & 1);
         // Runs of positions a fraction of a pixel apart, whose blocks
         // overlap, or anywhere.
         float px = 0, py = 0;
         for (int i = 0; i < count; i++) {
            if (i == 0 || byte(in) % 4 == 0) {
               px = any_float(in, xb, 8);
               py = any_float(in, yb, 8);
            } else {
               px += static_cast<float>(static_cast<int8_t>(byte(in))) / 64.0f;
               py += static_cast<float>(static_cast<int8_t>(byte(in))) / 64.0f;
            }
            c.xy.push_back(px);
            c.xy.push_back(py);
         }
      } else {
         c.x = any_float(in, xb, 8);
         c.y = any_float(in, yb, 8);
         if (byte(in) % 4 == 0) {
            // A short line, less than a step (one splat, or none) to a few.
            c.x2 = c.x + static_cast<float>(static_cast<int8_t>(byte(in))) / 128.0f;
            c.y2 = c.y + static_cast<float>(static_cast<int8_t>(byte(in))) / 128.0f;
         } else {
            c.x2 = any_float(in, xb, 8);
            c.y2 = any_float(in, yb, 8);
         }
      }
      break;
   }
   case r_rgb16:
   case r_rgb32:
   case r_red16:
   case r_green16:
   case r_blue16:
   case r_red32:
   case r_green32:
   case r_blue32:
      for (int i = 0; i < 8; i++) {
         for (int k = 0; k < 3; k++)
            c.rgb[i][k] = byte(in) & 1 ? static_cast<int>(byte(in)) : any_int(in);
         c.pixel[i][0] = any_colour(in) & 0xFFFF;
         c.pixel[i][1] = any_colour(in);
      }
      return true;
   case r_simd_path_of: {
      const uint8_t kind = byte(in) % 4;
      c.has_name = kind != 0;
      if (kind == 1 || kind == 2) {
         // A routine's name, as it is or changed at one place.
         const char *n = routine_names[byte(in) % routine_count];
         c.name.assign(n, n + std::strlen(n));
         if (kind == 2 && !c.name.empty()) {
            const size_t at = byte(in) % (c.name.size() + 1);
            switch (byte(in) % 4) {
            case 0: c.name.resize(at); break;
            case 1: c.name.insert(c.name.begin() + long(at), static_cast<char>(byte(in))); break;
            case 2: c.name.erase(c.name.begin(), c.name.begin() + long(std::min<size_t>(at, 7))); break;
            default:
               if (at < c.name.size())
                  c.name[at] = static_cast<char>(c.name[at] ^ 0x20);
               break;
            }
         }
      } else if (kind == 3) {
         // The input's bytes up to a 0 or its end.
         for (int i = 0; i < 64; i++) {
            const uint8_t b = byte(in);
            if (b == 0)
               break;
            c.name.push_back(static_cast<char>(b));
         }
      }
      c.name.push_back('\0');
      return true;
   }
   case r_rectfill16:
   case r_rectfill32: {
      add_view(in, c, 0, 0, false);
      const vspec &v = c.views[0];
      pick_clip(in, c, v);
      c.colour = any_colour(in);
      for (int i = 0; i < 4; i++) {
         const int64_t side = i % 2 ? v.h : v.w;
         c.corner[i] = byte(in) % 4 == 0 ? any_int(in) : static_cast<int>(pick(in, -3, std::min<int64_t>(side + 3, INT_MAX)));
      }
      break;
   }
   case r_triangle16:
   case r_triangle32: {
      const int dst = add_view(in, c, 0, 0, false);
      const vspec d = c.views[size_t(dst)];
      pick_clip(in, c, d);
      const auto pow2 = [](int n) { return n >= 1 && n <= 32768 && (n & (n - 1)) == 0; };
      if (byte(in) % 4 == 0 && pow2(d.w) && pow2(d.h) && !d.null_pixels) {
         c.views.push_back(d);   // the texture is the destination
      } else {
         // A texture of its own, 1 .. 64 a side.
         vspec t;
         t.w = 1 << (byte(in) % 7);
         t.h = 1 << (byte(in) % 7);
         static const int pads[] = {0, 0, 1, 3};
         t.pitch = (t.w + pads[byte(in) % 4]) * bpp(c);
         if (byte(in) & 1)
            t.pitch = -t.pitch;
         t.buf = c.nbuf++;
         c.views.push_back(t);
      }
      static const int types[] = {TUBEFX_ATEX, TUBEFX_PTEX, TUBEFX_ATEX_LIT, TUBEFX_PTEX_LIT};
      c.type = types[byte(in) % 4];
      c.colour = any_colour(in);
      const bool persp = c.type == TUBEFX_PTEX || c.type == TUBEFX_PTEX_LIT;
      const bool lit = c.type == TUBEFX_ATEX_LIT || c.type == TUBEFX_PTEX_LIT;
      double xb[8], yb[8];
      position_bases(c, d, xb, yb);
      static const double ubase[4] = {0, 64, 32767, -32768};
      c.in_view = true;
      for (tubefx_vertex &v : c.vs) {
         if (byte(in) % 2) {
            // Within the view: a pixel and a fraction.
            v.x = static_cast<float>(pick(in, 0, d.w)) + static_cast<float>(byte(in)) / 256.0f;
            v.y = static_cast<float>(pick(in, 0, d.h)) + static_cast<float>(byte(in)) / 256.0f;
            v.x = std::min(v.x, static_cast<float>(d.w));
            v.y = std::min(v.y, static_cast<float>(d.h));
         } else {
            v.x = any_float(in, xb, 8);
            v.y = any_float(in, yb, 8);
         }
         if (!(v.x >= 0 && v.x <= float(d.w) && v.y >= 0 && v.y <= float(d.h)))
            c.in_view = false;
         v.u = byte(in) % 4 ? static_cast<float>(byte(in)) / 4.0f : any_float(in, ubase, 4);
         v.v = byte(in) % 4 ? static_cast<float>(byte(in)) / 4.0f : any_float(in, ubase, 4);
         if (!(std::fabs(v.u) < 32768 && std::fabs(v.v) < 32768))
            c.in_view = false;
         if (persp) {
            static const float zs[] = {1.0f, 0.5f, 2.0f, 100.0f, FLT_TRUE_MIN, FLT_MAX, INFINITY, 1e-3f};
            const uint8_t k = byte(in) % 12;
            v.z = k < 8 ? zs[k] : 0.01f + static_cast<float>(word(in) % 100000) / 1000.0f;
            if (!std::isfinite(v.z) || v.z < 1e-3f || v.z > 1e6f)
               c.in_view = false;
         } else {
            v.z = byte(in) % 4 ? 1.0f : any_float(in, ubase, 4);
         }
         v.c = lit ? static_cast<int>(pick(in, 0, 255)) : any_int(in);
      }
      break;
   }
   case r_pcx_info:
   case r_pcx_decode16:
   case r_pcx_decode32: {
      // A file made from the input (small, taken as made unless a byte is
      // changed or it is cut), or the input's bytes as they are.
      const uint8_t kind = byte(in) % 4;
      c.n = kind == 1;   // made and unchanged: taken
      if (kind == 0) {
         const size_t n = std::min<size_t>(in.size - std::min(in.at, in.size), 4096);
         c.file.assign(in.data + in.at, in.data + in.at + n);
         in.at += n;
      } else {
         const int w = 1 + byte(in) % 9, h = 1 + byte(in) % 9;
         const int planes = byte(in) & 1 ? 3 : 1;
         const int bpl = w + byte(in) % 3;
         std::vector<unsigned char> &f = c.file;
         f.assign(128, 0);
         const int xmin = byte(in) % 4 ? 0 : static_cast<int>(pick(in, 0, 65535 - w + 1));
         const int ymin = byte(in) % 4 ? 0 : static_cast<int>(pick(in, 0, 65535 - h + 1));
         const int xmax = xmin + w - 1, ymax = ymin + h - 1;
         f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
         f[4] = uint8_t(xmin); f[5] = uint8_t(xmin >> 8); f[6] = uint8_t(ymin); f[7] = uint8_t(ymin >> 8);
         f[8] = uint8_t(xmax); f[9] = uint8_t(xmax >> 8); f[10] = uint8_t(ymax); f[11] = uint8_t(ymax >> 8);
         f[65] = uint8_t(planes); f[66] = uint8_t(bpl); f[67] = 0;
         for (int y = 0; y < h; y++)
            for (int p = 0; p < planes; p++)
               for (int x = 0; x < bpl;) {
                  const uint8_t v = byte(in);
                  const int run = std::min(bpl - x, 1 + byte(in) % 4);
                  if (run == 1 && v < 0xC0) {
                     f.push_back(v);
                  } else {
                     f.push_back(static_cast<unsigned char>(0xC0 | run));
                     f.push_back(v);
                  }
                  x += run;
               }
         if (planes == 1) {
            f.push_back(12);
            rng r{c.seed};
            for (int i = 0; i < 768; i++)
               f.push_back(static_cast<unsigned char>(r.next()));
         }
         if (kind == 2) {
            const size_t at = (size_t(byte(in)) | size_t(byte(in)) << 8) % f.size();
            f[at] = byte(in);
         } else if (kind == 3 && byte(in) % 2) {
            f.resize((size_t(byte(in)) | size_t(byte(in)) << 8) % (f.size() + 1));
         }
      }
      c.pcx_result = tubefx_pcx_info(c.file.data(), c.file.size(), &c.pcx_w, &c.pcx_h);
      if (c.routine == r_pcx_info)
         return true;
      const bool small = c.pcx_result == TUBEFX_PCX_OK && int64_t{c.pcx_w} * c.pcx_h <= 4096;
      if (c.pcx_result == TUBEFX_PCX_OK && !small)
         return false;
      // At least the image's size, or (sometimes) a row or column short.
      int64_t minw = small ? c.pcx_w : 0, minh = small ? c.pcx_h : 0;
      if (small && byte(in) % 4 == 0) {
         if (byte(in) & 1)
            minw--;
         else
            minh--;
         add_view(in, c, 0, 0, false);
         vspec &v = c.views[0];
         v.w = static_cast<int>(std::min<int64_t>(v.w, minw + 1 + byte(in) % 3));
         v.h = static_cast<int>(std::min<int64_t>(v.h, minh + 1 + byte(in) % 3));
         if (v.w >= c.pcx_w && v.h >= c.pcx_h) {
            v.w = static_cast<int>(minw);
            v.h = static_cast<int>(minh);
         }
         if (v.h > 1 && magnitude(v.pitch) < uint64_t(row_bytes(v, bpp(c))))
            return false;
         v.via_parent = false;
      } else {
         add_view(in, c, minw, minh, false);
      }
      break;
   }
   case r_stretch16:
   case r_stretch32: {
      add_view(in, c, 0, 0, false);
      // The source in a buffer of its own: a scratch case lays it out.
      fuzz_case scratch;
      scratch.depth = c.depth;
      add_view(in, scratch, 0, 0, false);
      vspec s = scratch.views[0];
      s.buf = c.nbuf++;
      c.views.push_back(s);
      break;
   }
   default:
      return false;
   }
   note_overlap(c);
   return true;
}

// ---- laying out ------------------------------------------------------------------------------

BULK void mark(std::vector<unsigned char> &bits, const vspec &v, int bytes, int x0, int y0, int w, int h)
{
   if (w <= 0 || h <= 0)
      return;
   for (int y = y0; y < y0 + h; y++) {
      const int64_t at = v.off + int64_t{y} * v.pitch + int64_t{x0} * bytes;
      std::memset(bits.data() + at, 1, size_t(int64_t{w} * bytes));
   }
}

// Every byte outside the views poisoned, as far as AddressSanitizer can tell:
// the buffer poisoned, then each row of each view made addressable again (a
// granule that holds the first byte of a row becomes addressable from its
// own start, as the shadow cannot say otherwise).
BULK void fence(const fuzz_case &c, int i)
{
#ifdef FUZZ_ASAN
   const buffer &b = c.bufs[i];
   ASAN_POISON_MEMORY_REGION(b.start, b.size);
   const int64_t bytes = c.depth / 8;
   for (const vspec &v : c.views) {
      if (v.buf != i || v.w == 0 || v.h == 0)
         continue;
      for (int y = 0; y < v.h; y++)
         ASAN_UNPOISON_MEMORY_REGION(b.start + v.off + int64_t{y} * v.pitch, size_t(v.w * bytes));
   }
#else
   (void)c;
   (void)i;
#endif
}

void unfence(const buffer &b)
{
   ASAN_UNPOISON_MEMORY_REGION(b.start, b.size);
}

// Places the buffers in their arenas, fills and saves them; false when they
// do not fit.
bool lay_out(input &in, fuzz_case &c)
{
   const int bytes = bpp(c);
   for (int i = 0; i < c.nbuf; i++) {
      buffer &b = c.bufs[i];
      bool any = false;
      for (const vspec &v : c.views) {
         if (v.buf != i)
            continue;
         int64_t lo, hi;
         extent(v, bytes, lo, hi);
         if (v.via_parent) {
            vspec p = v;
            p.off = v.off + v.parent_off;
            p.w = v.parent_w;
            p.h = v.parent_h;
            int64_t plo, phi;
            extent(p, bytes, plo, phi);
            lo = std::min(lo, plo);
            hi = std::max(hi, phi);
         }
         b.lo = any ? std::min(b.lo, lo) : lo;
         b.hi = any ? std::max(b.hi, hi) : hi;
         any = true;
      }
      const int64_t front = pick(in, 0, 64) / bytes * bytes;
      const int64_t back = pick(in, 0, 64) / bytes * bytes;
      const int64_t size = b.hi - b.lo + front + back;
      if (size < 0 || uint64_t(size) > arena_bytes - 64)
         return false;
      b.size = size_t(size);
      const uint8_t place = byte(in);
      const size_t misalign = size_t(place >> 1) % 64 / size_t(bytes) * size_t(bytes);
      b.start = place & 1 ? arenas[i] + arena_bytes - b.size : arenas[i] + misalign;
      for (vspec &v : c.views)
         if (v.buf == i)
            v.off += front - b.lo;
   }
   // The first contents, from the input's seed.
   rng r{c.seed};
   for (int i = 0; i < c.nbuf; i++) {
      buffer &b = c.bufs[i];
      b.saved.resize(b.size);
      fill(b.saved.data(), b.size, c.depth, r);
      b.written.assign(b.size, 0);
   }
   if (c.written >= 0) {
      const vspec &v = c.views[size_t(c.written)];
      mark(c.bufs[v.buf].written, v, bytes, 0, c.written_y0, c.area_w, c.written_h < 0 ? c.area_h : c.written_h);
   }
   return true;
}

tubefx_view view_of(const fuzz_case &c, const vspec &v)
{
   void *pixels = v.null_pixels ? nullptr : c.bufs[v.buf].start + v.off;
   return {pixels, v.pitch, v.w, v.h, c.depth};
}

// ---- findings ----------------------------------------------------------------------------------

const char *path_name = "?";

void describe(const fuzz_case &c)
{
   std::fprintf(stderr, "   the case: %s on the %s path, %d-bit views\n", routine_names[c.routine], path_name,
                c.depth);
   for (size_t i = 0; i < c.views.size(); i++) {
      const vspec &v = c.views[i];
      std::fprintf(stderr, "   view %zu: %dx%d, pitch %td, buffer %d at byte %" PRId64 " of %zu%s", i, v.w, v.h,
                   v.pitch, v.buf, v.off, c.bufs[v.buf].size, v.null_pixels ? ", NULL pixels" : "");
      if (v.via_parent)
         std::fprintf(stderr, ", cut from a %dx%d parent by (%d, %d) %dx%d", v.parent_w, v.parent_h, v.rect.x,
                      v.rect.y, v.rect.w, v.rect.h);
      std::fprintf(stderr, "\n");
   }
   switch (c.routine) {
   case r_mix16:
   case r_mix32:
      std::fprintf(stderr, "   weight %d\n", c.weight);
      break;
   case r_tint16:
   case r_tint32:
   case r_smear_rows16:
   case r_smear_rows32:
      std::fprintf(stderr, "   level %d, colour 0x%08X\n", c.level, c.colour);
      break;
   case r_corner_fade16:
   case r_corner_fade32:
   case r_corner_fade_rows16:
   case r_corner_fade_rows32:
      std::fprintf(stderr, "   corners %d %d %d %d, rows %d .. %d\n", c.corners[0], c.corners[1], c.corners[2],
                   c.corners[3], c.y0, c.y1);
      break;
   case r_splat16:
   case r_splat32:
   case r_splats16:
   case r_splats32:
   case r_aa_line16:
   case r_aa_line32:
      if (c.has_clip)
         std::fprintf(stderr, "   clip (%d, %d) %dx%d", c.clip.x, c.clip.y, c.clip.w, c.clip.h);
      else
         std::fprintf(stderr, "   clip NULL");
      std::fprintf(stderr, ", colour 0x%08X, (%a, %a) to (%a, %a), n %d\n", c.colour, double(c.x), double(c.y),
                   double(c.x2), double(c.y2), c.n);
      for (size_t i = 0; i + 1 < c.xy.size() && i < 16; i += 2)
         std::fprintf(stderr, "   xy[%zu] = (%a, %a)\n", i / 2, double(c.xy[i]), double(c.xy[i + 1]));
      break;
   case r_sample_wrap16:
   case r_sample_wrap32:
   case r_sample_wrap_row16:
   case r_sample_wrap_row32:
      std::fprintf(stderr, "   n %d\n", c.n);
      for (size_t i = 0; i < c.xs.size() && i < 16; i++)
         std::fprintf(stderr, "   (%a, %a)\n", double(c.xs[i]), double(c.ys[i]));
      break;
   case r_sub_view:
      std::fprintf(stderr, "   rect (%d, %d) %dx%d\n", c.rect.x, c.rect.y, c.rect.w, c.rect.h);
      break;
   default:
      break;
   }
}

[[noreturn]] void finding(const fuzz_case &c, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void finding(const fuzz_case &c, const char *fmt, ...)
{
   std::fprintf(stderr, "fuzz_core: %s on the %s path: ", routine_names[c.routine], path_name);
   va_list args;
   va_start(args, fmt);
   std::vfprintf(stderr, fmt, args);
   va_end(args);
   std::fprintf(stderr, "\n");
   describe(c);
   std::fflush(stderr);
   __builtin_trap();
}

// Which view's pixel a byte of buffer b is, for the message.
BULK void where(const fuzz_case &c, int b, size_t i, char *out, size_t n)
{
   const int bytes = bpp(c);
   for (size_t k = 0; k < c.views.size(); k++) {
      const vspec &v = c.views[k];
      if (v.buf != b || v.w == 0 || v.h == 0)
         continue;
      for (int y = 0; y < v.h; y++) {
         const int64_t row = v.off + int64_t{y} * v.pitch;
         if (int64_t(i) >= row && int64_t(i) < row + row_bytes(v, bytes)) {
            std::snprintf(out, n, "pixel (%" PRId64 ", %d) of view %zu", (int64_t(i) - row) / bytes, y, k);
            return;
         }
      }
   }
   std::snprintf(out, n, "outside every view");
}

// The buffers must hold `want` (per buffer), except where `free` marks a
// byte the routine may set as it likes.
BULK void expect_memory(const fuzz_case &c, const std::vector<unsigned char> *want, bool written_free, const char *what)
{
   for (int b = 0; b < c.nbuf; b++) {
      const buffer &buf = c.bufs[b];
      if (buf.size == 0 || std::memcmp(buf.start, want[b].data(), buf.size) == 0)
         continue;
      for (size_t i = 0; i < buf.size; i++) {
         if (buf.start[i] == want[b][i] || (written_free && buf.written[i]))
            continue;
         char at[96];
         where(c, b, i, at, sizeof at);
         const bool outside = !buf.written[i] && want[b][i] == buf.saved[i];
         // The pixel around the byte, for the message.
         const size_t p = i / size_t(bpp(c)) * size_t(bpp(c));
         uint32_t got = 0, was = 0;
         std::memcpy(&got, buf.start + p, size_t(bpp(c)));
         std::memcpy(&was, want[b].data() + p, size_t(bpp(c)));
         finding(c, "%s: byte %zu of buffer %d (%s%s) is 0x%02X, not 0x%02X (its pixel 0x%0*X, not 0x%0*X)", what,
                 i, b, at, outside ? ", which the routine must not write" : "", buf.start[i], want[b][i],
                 bpp(c) * 2, got, bpp(c) * 2, was);
      }
   }
}

// ---- the references ----------------------------------------------------------------------------
// On a copy of the buffers, `mem`, as the header states each routine.

struct mem {
   std::vector<unsigned char> b[slots];
};

BULK mem saved_mem(const fuzz_case &c)
{
   mem m;
   for (int i = 0; i < c.nbuf; i++)
      m.b[i] = c.bufs[i].saved;
   return m;
}

BULK mem now_mem(const fuzz_case &c)
{
   mem m;
   for (int i = 0; i < c.nbuf; i++)
      m.b[i].assign(c.bufs[i].start, c.bufs[i].start + c.bufs[i].size);
   return m;
}

BULK uint32_t get(const mem &m, const fuzz_case &c, const vspec &v, int64_t x, int64_t y)
{
   const unsigned char *p = m.b[v.buf].data() + v.off + y * v.pitch + x * bpp(c);
   if (c.depth == 32) {
      uint32_t px;
      std::memcpy(&px, p, 4);
      return px;
   }
   uint16_t px;
   std::memcpy(&px, p, 2);
   return px;
}

BULK void set(mem &m, const fuzz_case &c, const vspec &v, int64_t x, int64_t y, uint32_t px)
{
   unsigned char *p = m.b[v.buf].data() + v.off + y * v.pitch + x * bpp(c);
   if (c.depth == 32) {
      std::memcpy(p, &px, 4);
   } else {
      const uint16_t px16 = static_cast<uint16_t>(px);
      std::memcpy(p, &px16, 2);
   }
}

BULK uint32_t blend(const fuzz_case &c, uint32_t a, uint32_t b, int weight)
{
   return c.depth == 32 ? tubefx_blend32(a, b, weight)
                        : tubefx_blend16(static_cast<uint16_t>(a), static_cast<uint16_t>(b), weight);
}

// dst(x, y) = blend(a(x, y), b(x, y)), the plain loop.
BULK void mix_reference(mem &m, const fuzz_case &c)
{
   const vspec &d = c.views[0], &a = c.views[1], &b = c.views[2];
   if (d.w == 0)
      return;   // no pixel in any of its rows, however many
   for (int y = 0; y < d.h; y++)
      for (int x = 0; x < d.w; x++)
         set(m, c, d, x, y, blend(c, get(m, c, a, x, y), get(m, c, b, x, y), c.weight));
}

BULK void trail_reference(mem &m, const fuzz_case &c)
{
   const vspec &t = c.views[0], &f = c.views[1];
   for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++)
         set(m, c, f, x, y, blend(c, get(m, c, f, x, y), get(m, c, t, x, y), 22));
}

BULK void tint_reference(mem &m, const fuzz_case &c)
{
   const vspec &s = c.views[0], &d = c.views[1];
   if (d.w == 0)
      return;
   for (int y = 0; y < d.h; y++)
      for (int x = 0; x < d.w; x++) {
         const uint32_t p = get(m, c, s, x, y);
         set(m, c, d, x, y,
             c.depth == 16 ? blend(c, c.colour & 0xFFFF, p, 31 - (c.level & 255) / 8)
                           : blend(c, p, c.colour, c.level & 255));
      }
}

BULK void smear_reference(mem &m, const fuzz_case &c)
{
   const vspec &v = c.views[0];
   if ((c.depth == 32 && (c.level & 255) == 0) || v.w < 2)
      return;
   for (int y = 0; y < v.h; y++)
      for (int x = 1; x < v.w; x++) {
         const uint32_t left = get(m, c, v, x - 1, y), p = get(m, c, v, x, y);
         set(m, c, v, x, y,
             c.depth == 16 ? blend(c, left, p, 31 - (c.level & 255) / 8) : blend(c, p, left, c.level & 255));
      }
}

// Rows y0 .. y1 - 1 of the crossfade, for corners within 0 .. 256.
BULK void fade_reference(mem &m, const fuzz_case &c, int y0, int y1)
{
   const vspec &d = c.views[0], &s1 = c.views[1], &s2 = c.views[2];
   const int w = c.area_w, h = c.area_h;
   if (w <= 0 || h <= 0)
      return;
   const double scale = c.depth == 16 ? 8191.875 : 65535.0;
   const int tl = c.corners[0], tr = c.corners[1], br = c.corners[2], bl = c.corners[3];
   uint32_t left = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(tl * scale)));
   uint32_t right = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(tr * scale)));
   const uint32_t left_step = static_cast<uint32_t>(static_cast<int32_t>(std::trunc((bl - tl) * (scale / h))));
   const uint32_t right_step = static_cast<uint32_t>(static_cast<int32_t>(std::trunc((br - tr) * (scale / h))));
   for (int y = 0; y < y1; y++, left += left_step, right += right_step) {
      if (y < y0)
         continue;
      const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(right - left) / w);
      uint32_t v = left;
      for (int x = 0; x < w; x++, v += step)
         set(m, c, d, x, y, blend(c, get(m, c, s1, x, y), get(m, c, s2, x, y), static_cast<int32_t>(v) >> 16));
   }
}

// trunc(f) modulo 2^32; NaN and infinities 0.
uint32_t low_bits(float f)
{
   if (!std::isfinite(f))
      return 0;
   const double t = std::fmod(std::trunc(double(f)), 4294967296.0);
   return static_cast<uint32_t>(static_cast<int64_t>(t));
}

BULK uint32_t sample_reference(const mem &m, const fuzz_case &c, float x, float y)
{
   const vspec &v = c.views[0];
   if (v.w <= 0 || v.h <= 0)
      return 0;
   const uint32_t w = uint32_t(v.w), h = uint32_t(v.h);
   const uint32_t x0 = (low_bits(x) & 0xFFFF) % w, x1 = (x0 + 1) % w;
   const uint32_t y0 = (low_bits(y) & 0xFFFF) % h, y1 = (y0 + 1) % h;
   const bool wide = c.depth == 32;
   const float scale = wide ? 256.0f : 32.0f;
   const uint32_t mask = wide ? 255 : 31;
   const int fx = int(low_bits(x * scale) & mask), fy = int(low_bits(y * scale) & mask);
   const uint32_t top = blend(c, get(m, c, v, x0, y0), get(m, c, v, x1, y0), fx);
   const uint32_t bottom = blend(c, get(m, c, v, x0, y1), get(m, c, v, x1, y1), fx);
   return blend(c, top, bottom, fy);
}

// trunc(v), beyond the int range the nearest int.
int64_t nearest_int(float v)
{
   const double t = std::trunc(double(v));
   return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : static_cast<int64_t>(t);
}

// The header's splat; 1 when refused.
BULK int splat_reference(mem &m, const fuzz_case &c, float x, float y)
{
   const vspec &v = c.views[0];
   if (std::isnan(x) || std::isnan(y))
      return 1;
   const edges e = clip_edges(c, v);
   const int64_t ix = nearest_int(x), iy = nearest_int(y);
   if (ix < e.l || ix + 1 > e.r - 1 || iy < e.t || iy + 1 > e.b - 1)
      return 1;
   const bool wide = c.depth == 32;
   const int64_t m1 = wide ? 255 : 31, s = wide ? 8 : 5;
   const float scale = wide ? 256.0f : 32.0f;
   const int64_t fx = static_cast<int64_t>(x * scale) & m1, fy = static_cast<int64_t>(y * scale) & m1;
   const uint32_t colour = wide ? c.colour : c.colour & 0xFFFF;
   const auto put = [&](int64_t px, int64_t py, int64_t weight) {
      set(m, c, v, px, py, blend(c, get(m, c, v, px, py), colour, static_cast<int>(weight)));
   };
   put(ix, iy, ((m1 - fx) * (m1 - fy)) >> s);
   put(ix + 1, iy, ((m1 - fy) * fx) >> s);
   put(ix + 1, iy + 1, (fx * fy) >> s);
   put(ix, iy + 1, ((m1 - fx) * fy) >> s);
   return 0;
}

// rectfill: both corners, any order, cut to the clip.
BULK void rectfill_reference(mem &m, const fuzz_case &c)
{
   const vspec &v = c.views[0];
   const edges e = clip_edges(c, v);
   const int64_t l = std::max<int64_t>(std::min(c.corner[0], c.corner[2]), e.l);
   const int64_t r = std::min<int64_t>(int64_t{std::max(c.corner[0], c.corner[2])} + 1, e.r);
   const int64_t t = std::max<int64_t>(std::min(c.corner[1], c.corner[3]), e.t);
   const int64_t b = std::min<int64_t>(int64_t{std::max(c.corner[1], c.corner[3])} + 1, e.b);
   for (int64_t y = t; y < b; y++)
      for (int64_t x = l; x < r; x++)
         set(m, c, v, x, y, c.colour);
}

// dst(x, y) = src(x * sw / dw, y * sh / dh), in 64 bits.
BULK void stretch_reference(mem &m, const fuzz_case &c)
{
   const vspec &d = c.views[0], &s = c.views[1];
   if (d.w == 0 || d.h == 0 || s.w == 0 || s.h == 0)
      return;
   for (int64_t y = 0; y < d.h; y++)
      for (int64_t x = 0; x < d.w; x++)
         set(m, c, d, x, y, get(m, c, s, x * s.w / d.w, y * s.h / d.h));
}

// ---- the calls ----------------------------------------------------------------------------------

std::vector<uint32_t> out_row;   // the row samplers' out, guards after n
const size_t out_guard = 8;
const uint32_t guard_word = 0xA5C3E17Bu;

// Calls the case's routine on the buffers as they are; returns its int
// result (the splats and lines), or 0.
int call(fuzz_case &c, const vspec *views)
{
   tubefx_view v[3];
   for (size_t i = 0; i < c.views.size() && i < 3; i++)
      v[i] = view_of(c, views[i]);
   const tubefx_rect *clip = c.has_clip ? &c.clip : nullptr;
   const float *xs = c.null_arrays ? nullptr : c.xs.data();
   const float *ys = c.null_arrays ? nullptr : c.ys.data();
   const float *xy = c.null_arrays ? nullptr : c.xy.data();
   const int *k = c.corners;
   switch (c.routine) {
   case r_mix16: tubefx_mix16(&v[0], &v[1], &v[2], c.weight); return 0;
   case r_mix32: tubefx_mix32(&v[0], &v[1], &v[2], c.weight); return 0;
   case r_trail_blend16: tubefx_trail_blend16(&v[0], &v[1]); return 0;
   case r_tint16: tubefx_tint16(&v[0], &v[1], static_cast<uint16_t>(c.colour), c.level); return 0;
   case r_tint32: tubefx_tint32(&v[0], &v[1], c.colour, c.level); return 0;
   case r_smear_rows16: tubefx_smear_rows16(&v[0], c.level); return 0;
   case r_smear_rows32: tubefx_smear_rows32(&v[0], c.level); return 0;
   case r_corner_fade16: tubefx_corner_fade16(&v[0], &v[1], &v[2], k[0], k[1], k[2], k[3]); return 0;
   case r_corner_fade32: tubefx_corner_fade32(&v[0], &v[1], &v[2], k[0], k[1], k[2], k[3]); return 0;
   case r_corner_fade_rows16:
      tubefx_corner_fade_rows16(&v[0], &v[1], &v[2], k[0], k[1], k[2], k[3], c.y0, c.y1);
      return 0;
   case r_corner_fade_rows32:
      tubefx_corner_fade_rows32(&v[0], &v[1], &v[2], k[0], k[1], k[2], k[3], c.y0, c.y1);
      return 0;
   case r_sample_wrap16: return tubefx_sample_wrap16(&v[0], c.xs[0], c.ys[0]);
   case r_sample_wrap32: return static_cast<int>(tubefx_sample_wrap32(&v[0], c.xs[0], c.ys[0]));
   case r_sample_wrap_row16: {
      std::vector<uint16_t> out(size_t(std::max(c.n, 0)) + out_guard, static_cast<uint16_t>(guard_word));
      tubefx_sample_wrap_row16(&v[0], xs, ys, c.n, c.null_arrays ? nullptr : out.data());
      out_row.assign(out.begin(), out.end());
      return 0;
   }
   case r_sample_wrap_row32: {
      std::vector<uint32_t> out(size_t(std::max(c.n, 0)) + out_guard, guard_word);
      tubefx_sample_wrap_row32(&v[0], xs, ys, c.n, c.null_arrays ? nullptr : out.data());
      out_row = out;
      return 0;
   }
   case r_splat16: return tubefx_splat16(&v[0], clip, c.x, c.y, static_cast<uint16_t>(c.colour));
   case r_splat32: return tubefx_splat32(&v[0], clip, c.x, c.y, c.colour);
   case r_splats16: return tubefx_splats16(&v[0], clip, xy, c.n, static_cast<uint16_t>(c.colour));
   case r_splats32: return tubefx_splats32(&v[0], clip, xy, c.n, c.colour);
   case r_aa_line16: return tubefx_aa_line16(&v[0], clip, c.x, c.y, c.x2, c.y2, static_cast<uint16_t>(c.colour));
   case r_aa_line32: return tubefx_aa_line32(&v[0], clip, c.x, c.y, c.x2, c.y2, c.colour);
   case r_rectfill16: tubefx_rectfill16(&v[0], clip, c.corner[0], c.corner[1], c.corner[2], c.corner[3], c.colour); return 0;
   case r_rectfill32: tubefx_rectfill32(&v[0], clip, c.corner[0], c.corner[1], c.corner[2], c.corner[3], c.colour); return 0;
   case r_triangle16: tubefx_triangle16(&v[0], &v[1], clip, c.type, &c.vs[0], &c.vs[1], &c.vs[2], c.colour); return 0;
   case r_triangle32: tubefx_triangle32(&v[0], &v[1], clip, c.type, &c.vs[0], &c.vs[1], &c.vs[2], c.colour); return 0;
   case r_pcx_decode16: return tubefx_pcx_decode16(c.file.data(), c.file.size(), &v[0]);
   case r_pcx_decode32: return tubefx_pcx_decode32(c.file.data(), c.file.size(), &v[0]);
   case r_stretch16: tubefx_stretch16(&v[0], &v[1]); return 0;
   case r_stretch32: tubefx_stretch32(&v[0], &v[1]); return 0;
   default: return 0;
   }
}

void restore(fuzz_case &c)
{
   for (int i = 0; i < c.nbuf; i++) {
      unfence(c.bufs[i]);
      if (c.bufs[i].size)
         std::memcpy(c.bufs[i].start, c.bufs[i].saved.data(), c.bufs[i].size);
      fence(c, i);
   }
}

void unfence_all(const fuzz_case &c)
{
   for (int i = 0; i < c.nbuf; i++)
      unfence(c.bufs[i]);
}

// Runs the call on the buffers set back to their first contents, fenced.
int fenced_call(fuzz_case &c, const vspec *views)
{
   restore(c);
   const int r = call(c, views);
   unfence_all(c);
   return r;
}

// The buffers back in their arenas' poison, after the case.
void release(const fuzz_case &c)
{
   for (int i = 0; i < c.nbuf; i++)
      ASAN_POISON_MEMORY_REGION(c.bufs[i].start, c.bufs[i].size);
}

// The sources that are the written view's pixels, moved into a copy of
// their buffer in the spare slot: the header gives the same pixels.
bool separate_copies(fuzz_case &c, std::vector<vspec> &views)
{
   if (c.written < 0 || !c.sources_apart || c.nbuf >= slots)
      return false;
   const vspec &d = c.views[size_t(c.written)];
   views = c.views;
   bool any = false;
   for (size_t i = 0; i < views.size(); i++)
      if (int(i) != c.written && views[i].buf == d.buf) {
         views[i].buf = slots - 1;
         any = true;
      }
   if (!any)
      return false;
   buffer &spare = c.bufs[slots - 1];
   const buffer &from = c.bufs[d.buf];
   spare.size = from.size;
   spare.start = arenas[slots - 1] + (reinterpret_cast<uintptr_t>(from.start) & 63);
   ASAN_UNPOISON_MEMORY_REGION(spare.start, spare.size);
   if (spare.size)
      std::memcpy(spare.start, from.saved.data(), spare.size);
   return true;
}

void drop_copies(fuzz_case &c)
{
   buffer &spare = c.bufs[slots - 1];
   if (spare.start)
      ASAN_POISON_MEMORY_REGION(spare.start, spare.size);
   spare = buffer{};
}

// Bands that cover 0 .. H, in the order they are drawn: the input's cuts
// (any rows, empty bands too) sorted into bands, top to bottom, bottom to
// top, or with the first and the middle one swapped, as the cuts' low bits
// say.
std::vector<std::pair<int, int>> bands(const fuzz_case &c)
{
   std::vector<int> cuts = c.band_cuts;
   cuts.push_back(0);
   cuts.push_back(c.area_h);
   std::vector<int> sorted = cuts;
   std::sort(sorted.begin(), sorted.end());
   std::vector<std::pair<int, int>> out;
   for (size_t i = 0; i + 1 < sorted.size(); i++)
      out.push_back({sorted[i], sorted[i + 1]});
   if (!c.band_cuts.empty() && (c.band_cuts[0] & 1))
      std::reverse(out.begin(), out.end());
   if (out.size() > 2 && c.band_cuts.size() > 1 && (c.band_cuts[1] & 1))
      std::swap(out[0], out[out.size() / 2]);
   return out;
}

void expect(const fuzz_case &c, bool ok, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

void expect(const fuzz_case &c, bool ok, const char *fmt, ...)
{
   if (ok)
      return;
   char msg[512];
   va_list args;
   va_start(args, fmt);
   std::vsnprintf(msg, sizeof msg, fmt, args);
   va_end(args);
   finding(c, "%s", msg);
}

// ---- the cases ------------------------------------------------------------------------------------

std::vector<int> paths;
bool wanted[routine_count];   // TUBEFX_FUZZ_ROUTINES, or all

const char *name_of(int path)
{
   switch (path) {
   case tubefx::simd_sse2: return "sse2";
   case tubefx::simd_avx2: return "avx2";
   case tubefx::simd_avx512: return "avx512";
   case tubefx::simd_neon: return "neon";
   case tubefx::simd_wasm: return "wasm";
   default: return "off";
   }
}

// Forces a path and checks that tubefx_simd_path names it.
void force_path(const fuzz_case &c, int path)
{
   tubefx::set_simd_path(path);
   path_name = name_of(path);
   const char *named = tubefx_simd_path();
   expect(c, named && std::strcmp(named, path_name) == 0, "tubefx_simd_path() is \"%s\"", named ? named : "NULL");
}

void run_blends(fuzz_case &c)
{
   // The library's own definitions, not the header's inline bodies.
   uint16_t (*volatile library16)(uint16_t, uint16_t, int) = &tubefx_blend16;
   uint32_t (*volatile library32)(uint32_t, uint32_t, int) = &tubefx_blend32;
   for (int i = 0; i < c.n_blends; i++) {
      const uint32_t a = c.blends[i][0], b = c.blends[i][1];
      const int weight = static_cast<int>(c.blends[i][2]);
      if (c.routine == r_blend16) {
         const uint16_t a16 = static_cast<uint16_t>(a), b16 = static_cast<uint16_t>(b);
         const uint16_t inline_form = tubefx_blend16(a16, b16, weight);
         expect(c, inline_form == library16(a16, b16, weight), "inline 0x%04X, the library's 0x%04X (0x%04X, 0x%04X, %d)",
                inline_form, library16(a16, b16, weight), a16, b16, weight);
         expect(c, tubefx_blend16(a16, b16, 0) == a16 && tubefx_blend16(a16, b16, 31) == b16,
                "weight 0 or 31 does not give a or b (0x%04X, 0x%04X)", a16, b16);
      } else {
         const uint32_t inline_form = tubefx_blend32(a, b, weight);
         expect(c, inline_form == library32(a, b, weight), "inline 0x%08X, the library's 0x%08X (0x%08X, 0x%08X, %d)",
                inline_form, library32(a, b, weight), a, b, weight);
         expect(c, inline_form == tubefx_blend32(a & 0xFFFFFF, b & 0xFFFFFF, weight) && inline_form >> 24 == 0,
                "the top bytes count (0x%08X, 0x%08X, %d gives 0x%08X)", a, b, weight, inline_form);
         expect(c, tubefx_blend32(a, b, 0) == (a & 0xFFFFFF) && tubefx_blend32(a, b, 255) == (b & 0xFFFFFF),
                "weight 0 or 255 does not give a or b (0x%08X, 0x%08X)", a, b);
      }
   }
}

// tubefx_sub_view against the rectangle cut to the view, in 64 bits.
void expect_sub_view(const fuzz_case &c, const tubefx_view &view, const tubefx_rect &r, const tubefx_view &got)
{
   const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); };
   const int64_t x0 = clamp(r.x, 0, view.w), y0 = clamp(r.y, 0, view.h);
   const int64_t x1 = clamp(int64_t{r.x} + std::max(r.w, 0), x0, view.w);
   const int64_t y1 = clamp(int64_t{r.y} + std::max(r.h, 0), y0, view.h);
   expect(c, got.w == x1 - x0 && got.h == y1 - y0 && got.pitch == view.pitch && got.depth == view.depth,
          "the cut of a %dx%d view by (%d, %d) %dx%d is %dx%d with pitch %td, depth %d; want %" PRId64 "x%" PRId64,
          view.w, view.h, r.x, r.y, r.w, r.h, got.w, got.h, got.pitch, got.depth, x1 - x0, y1 - y0);
   if (got.w > 0 && got.h > 0) {
      const intptr_t want =
         reinterpret_cast<intptr_t>(view.pixels) + static_cast<intptr_t>(y0 * view.pitch + x0 * (view.depth / 8));
      expect(c, reinterpret_cast<intptr_t>(got.pixels) == want,
             "the cut of a %dx%d view by (%d, %d) %dx%d starts %td bytes from the view's pixel (0, 0), not at (%" PRId64
             ", %" PRId64 ")",
             view.w, view.h, r.x, r.y, r.w, r.h,
             reinterpret_cast<intptr_t>(got.pixels) - reinterpret_cast<intptr_t>(view.pixels), x0, y0);
   }
}

// The views made by cutting their parents, checked against the views laid out.
void cut_parents(fuzz_case &c)
{
   for (const vspec &v : c.views) {
      if (!v.via_parent)
         continue;
      vspec p = v;
      p.off = v.off + v.parent_off;
      p.w = v.parent_w;
      p.h = v.parent_h;
      const tubefx_view parent = view_of(c, p);
      const tubefx_view got = tubefx_sub_view(&parent, &v.rect);
      expect_sub_view(c, parent, v.rect, got);
      const tubefx_view want = view_of(c, v);
      expect(c, got.pixels == want.pixels && got.w == want.w && got.h == want.h,
             "the cut of a parent is not the view laid out");
   }
}

void run_sub_view(fuzz_case &c)
{
   const tubefx_view view = view_of(c, c.views[0]);
   const tubefx_view got = tubefx_sub_view(&view, &c.rect);
   expect_sub_view(c, view, c.rect, got);
}

// The expected buffers after the case's call, from the references or from
// the library's equal forms (run on the path off); `free` when the written
// pixels are unspecified.
struct expected {
   mem m;
   bool written_free = false;
   int result = 0;
   bool check_result = false;
   std::vector<uint32_t> out;   // the row samplers' out
};

// The line's splats at the header's positions; false when they are too many
// to draw one by one or the positions are not numbers.
bool line_splats(fuzz_case &c, const tubefx_view &v, const tubefx_rect *clip, int &result)
{
   const bool wide = c.depth == 32;
   const edges e = clip_edges(c, c.views[0]);
   const auto inside = [&](float x, float y) {
      return float(e.l) <= x && x < float(e.r - 1) && float(e.t) <= y && y < float(e.b - 1);
   };
   if (!inside(c.x, c.y) && !inside(c.x2, c.y2)) {
      result = 1;
      return true;
   }
   result = 0;
   const double dx = double(c.x2) - double(c.x), dy = double(c.y2) - double(c.y);
   if (!std::isfinite(dx) || !std::isfinite(dy))
      return false;
   const double n = std::max(std::fabs(std::trunc(dx + 0.5)), std::fabs(std::trunc(dy + 0.5)));
   if (n > double(1 << 20))
      return false;
   const uint32_t colour = c.colour;
   const auto splat = [&](float x, float y) {
      if (wide)
         tubefx_splat32(&v, clip, x, y, colour);
      else
         tubefx_splat16(&v, clip, x, y, static_cast<uint16_t>(colour));
   };
   if (n == 0) {
      if (!wide)
         splat(c.x, c.y);
      return true;
   }
   const float sx = static_cast<float>(dx / n), sy = static_cast<float>(dy / n);
   float x = c.x, y = c.y;
   for (int64_t i = 0; i < int64_t(n); i++) {
      splat(x, y);
      x = x + sx;
      y = y + sy;
   }
   return true;
}

// What the call must leave in the buffers (written_free: the written area's
// pixels unspecified, or unknown here), what it returns, and the row
// samplers' out.
expected expectation(fuzz_case &c)
{
   expected e;
   e.m = saved_mem(c);
   switch (c.routine) {
   case r_mix16:
   case r_mix32: mix_reference(e.m, c); break;
   case r_trail_blend16: trail_reference(e.m, c); break;
   case r_tint16:
   case r_tint32: tint_reference(e.m, c); break;
   case r_smear_rows16:
   case r_smear_rows32: smear_reference(e.m, c); break;
   case r_corner_fade16:
   case r_corner_fade32:
      if (c.corners_in_range)
         fade_reference(e.m, c, 0, c.area_h);
      else
         e.written_free = true;
      break;
   case r_corner_fade_rows16:
   case r_corner_fade_rows32:
      if (c.corners_in_range)
         fade_reference(e.m, c, c.y0, c.y1);
      else
         e.written_free = true;
      break;
   case r_sample_wrap16:
   case r_sample_wrap32:
      e.result = static_cast<int>(sample_reference(e.m, c, c.xs[0], c.ys[0]));
      e.check_result = true;
      break;
   case r_sample_wrap_row16:
   case r_sample_wrap_row32: {
      // Single samples, and each against the header's blends.
      force_path(c, tubefx::simd_none);
      restore(c);
      const tubefx_view v = view_of(c, c.views[0]);
      e.out.assign(size_t(std::max(c.n, 0)) + out_guard, c.depth == 16 ? (guard_word & 0xFFFF) : guard_word);
      for (int i = 0; i < c.n; i++) {
         e.out[size_t(i)] = c.depth == 16 ? tubefx_sample_wrap16(&v, c.xs[size_t(i)], c.ys[size_t(i)])
                                          : tubefx_sample_wrap32(&v, c.xs[size_t(i)], c.ys[size_t(i)]);
      }
      unfence_all(c);
      for (int i = 0; i < c.n; i++) {
         const uint32_t want = sample_reference(e.m, c, c.xs[size_t(i)], c.ys[size_t(i)]);
         expect(c, e.out[size_t(i)] == want, "a single sample at (%a, %a) is 0x%08X, the header's blends 0x%08X",
                double(c.xs[size_t(i)]), double(c.ys[size_t(i)]), e.out[size_t(i)], want);
      }
      break;
   }
   case r_splat16:
   case r_splat32:
      e.result = splat_reference(e.m, c, c.x, c.y);
      e.check_result = true;
      break;
   case r_splats16:
   case r_splats32: {
      // Single splats in order, and the same against the header's blends.
      force_path(c, tubefx::simd_none);
      restore(c);
      const tubefx_view v = view_of(c, c.views[0]);
      const tubefx_rect *clip = c.has_clip ? &c.clip : nullptr;
      int refused = 0, refused_reference = 0;
      for (int i = 0; i < c.n; i++) {
         const float x = c.xy[2 * size_t(i)], y = c.xy[2 * size_t(i) + 1];
         refused += c.depth == 16 ? tubefx_splat16(&v, clip, x, y, static_cast<uint16_t>(c.colour))
                                  : tubefx_splat32(&v, clip, x, y, c.colour);
         refused_reference += splat_reference(e.m, c, x, y);
      }
      unfence_all(c);
      expect(c, refused == refused_reference, "single splats refuse %d, the header's test %d", refused,
             refused_reference);
      expect_memory(c, e.m.b, false, "single splats against the header's blends");
      e.result = refused;
      e.check_result = true;
      break;
   }
   case r_aa_line16:
   case r_aa_line32: {
      force_path(c, tubefx::simd_none);
      restore(c);
      const tubefx_view v = view_of(c, c.views[0]);
      int result = 0;
      const bool known = line_splats(c, v, c.has_clip ? &c.clip : nullptr, result);
      unfence_all(c);
      e.result = result;
      e.check_result = true;
      if (known)
         e.m = now_mem(c);
      else
         e.written_free = true;   // too many splats to draw one by one: only what lies outside the view is known
      break;
   }
   case r_rectfill16:
   case r_rectfill32: rectfill_reference(e.m, c); break;
   case r_stretch16:
   case r_stretch32: stretch_reference(e.m, c); break;
   case r_triangle16:
   case r_triangle32:
      if (c.in_view) {
         // The off path's pixels, for every path; outside the clip as it was.
         force_path(c, tubefx::simd_none);
         fenced_call(c, c.views.data());
         expect_memory(c, e.m.b, true, "outside the clip and the view, or the texture");
         e.m = now_mem(c);
      } else {
         e.written_free = true;
      }
      break;
   case r_pcx_decode16:
   case r_pcx_decode32: {
      const vspec &v = c.views[0];
      e.check_result = true;
      if (c.pcx_result != TUBEFX_PCX_OK) {
         e.result = TUBEFX_PCX_REFUSED;
         break;
      }
      if (v.w < c.pcx_w || v.h < c.pcx_h) {
         e.result = TUBEFX_PCX_VIEW_TOO_SMALL;
         break;
      }
      e.result = TUBEFX_PCX_OK;
      // Both depths on views of their own: the 16-bit pixels are the 32-bit
      // ones' channels narrowed.
      const size_t n = size_t(c.pcx_w) * size_t(c.pcx_h);
      std::vector<uint16_t> p16(n, 0x5A5A);
      std::vector<uint32_t> p32(n, 0x5A5A5A5Au);
      const tubefx_view v16{p16.data(), ptrdiff_t(c.pcx_w) * 2, c.pcx_w, c.pcx_h, 16};
      const tubefx_view v32{p32.data(), ptrdiff_t(c.pcx_w) * 4, c.pcx_w, c.pcx_h, 32};
      const int r16 = tubefx_pcx_decode16(c.file.data(), c.file.size(), &v16);
      const int r32 = tubefx_pcx_decode32(c.file.data(), c.file.size(), &v32);
      expect(c, r16 == TUBEFX_PCX_OK && r32 == TUBEFX_PCX_OK, "a %dx%d file taken decodes with %d and %d", c.pcx_w,
             c.pcx_h, r16, r32);
      for (size_t i = 0; i < n; i++) {
         const uint32_t q = p32[i];
         const uint32_t narrowed = ((q >> 16 & 255) >> 3) << 11 | ((q >> 8 & 255) >> 2) << 5 | (q & 255) >> 3;
         expect(c, q >> 24 == 0 && p16[i] == narrowed,
                "pixel (%zu, %zu): decode32 gives 0x%08X, decode16 0x%04X, not its channels narrowed 0x%04X",
                i % size_t(c.pcx_w), i / size_t(c.pcx_w), q, p16[i], narrowed);
      }
      for (int y = 0; y < c.pcx_h; y++)
         for (int x = 0; x < c.pcx_w; x++) {
            const size_t i = size_t(y) * size_t(c.pcx_w) + size_t(x);
            set(e.m, c, v, x, y, c.depth == 16 ? p16[i] : p32[i]);
         }
      break;
   }
   default:
      break;
   }
   return e;
}

void run_views(fuzz_case &c)
{
   restore(c);
   cut_parents(c);
   unfence_all(c);
   // Lines write where their splats land: anywhere in the view.
   if (c.routine == r_aa_line16 || c.routine == r_aa_line32 || c.routine == r_splats16 ||
       c.routine == r_splats32 || c.routine == r_splat16 || c.routine == r_splat32) {
      const vspec &v = c.views[0];
      mark(c.bufs[v.buf].written, v, bpp(c), 0, 0, v.w, v.h);
   }
   if (c.routine == r_triangle16 || c.routine == r_triangle32) {
      // Only the clip's pixels may change.
      const vspec &v = c.views[0];
      const edges k = clip_edges(c, v);
      if (v.w > 0 && v.h > 0)
         mark(c.bufs[v.buf].written, v, bpp(c), int(k.l), int(k.t), int(k.r - k.l), int(k.b - k.t));
   }
   expected e = expectation(c);
   const bool fade = c.routine >= r_corner_fade16 && c.routine <= r_corner_fade_rows32;
   const bool fade_rows = c.routine == r_corner_fade_rows16 || c.routine == r_corner_fade_rows32;
   for (int path : paths) {
      force_path(c, path);
      const int r = fenced_call(c, c.views.data());
      if (e.check_result)
         expect(c, r == e.result, "returns %d (0x%X), want %d (0x%X)", r, unsigned(r), e.result, unsigned(e.result));
      if (c.routine == r_sample_wrap_row16 || c.routine == r_sample_wrap_row32) {
         for (size_t i = 0; i < e.out.size(); i++)
            expect(c, out_row[i] == e.out[i], "out[%zu] is 0x%08X, the single sample's 0x%08X%s", i, out_row[i],
                   e.out[i], int(i) >= c.n ? " (past n: must stay as it was)" : "");
      }
      expect_memory(c, e.m.b, e.written_free, "against the header's equal form");
      if (c.written < 0)
         continue;
      const mem got = now_mem(c);

      // The same call with the sources that are the destination's pixels
      // on a copy of them.
      std::vector<vspec> apart;
      if (separate_copies(c, apart)) {
         fenced_call(c, apart.data());
         drop_copies(c);
         expect_memory(c, got.b, false, "a source on a separate copy of the destination's pixels");
      }
      if (!fade || !c.sources_apart)
         continue;
      // Bands that cover the whole, in their order, against the whole call;
      // the band form's rows against the whole call's.
      std::vector<vspec> views = c.views;
      const int whole = c.depth == 16 ? r_corner_fade16 : r_corner_fade32;
      const int rows = c.depth == 16 ? r_corner_fade_rows16 : r_corner_fade_rows32;
      const int routine = c.routine;
      c.routine = whole;
      fenced_call(c, views.data());
      const mem whole_call = now_mem(c);
      c.routine = rows;
      restore(c);
      const int y0 = c.y0, y1 = c.y1;
      for (const auto &band : bands(c)) {
         c.y0 = band.first;
         c.y1 = band.second;
         call(c, views.data());
      }
      c.y0 = y0;
      c.y1 = y1;
      c.routine = routine;
      unfence_all(c);
      expect_memory(c, whole_call.b, false, "bands that cover the whole against the whole call");
      if (fade_rows) {
         // Rows y0 .. y1 - 1 of the whole call, the rest as it was.
         mem want = saved_mem(c);
         const vspec &d = c.views[0];
         for (int y = y0; y < y1 && c.area_w > 0; y++) {
            const int64_t at = d.off + int64_t{y} * d.pitch;
            std::memcpy(want.b[d.buf].data() + at, whole_call.b[d.buf].data() + at, size_t(c.area_w) * size_t(bpp(c)));
         }
         mem band_call = got;
         for (int i = 0; i < c.nbuf; i++)
            if (c.bufs[i].size)
               std::memcpy(c.bufs[i].start, band_call.b[i].data(), c.bufs[i].size);
         expect_memory(c, want.b, false, "the band form's rows against the whole call's");
      }
   }
}

// The pixel helpers against the header's per-channel forms, inline and the
// library's own definitions, and the round trips.
void run_pixel_helpers(fuzz_case &c)
{
   uint16_t (*volatile rgb16)(int, int, int) = &tubefx_rgb16;
   uint32_t (*volatile rgb32)(int, int, int) = &tubefx_rgb32;
   int (*volatile ch16[3])(uint16_t) = {&tubefx_red16, &tubefx_green16, &tubefx_blue16};
   int (*volatile ch32[3])(uint32_t) = {&tubefx_red32, &tubefx_green32, &tubefx_blue32};
   for (int i = 0; i < 8; i++) {
      const int r = c.rgb[i][0], g = c.rgb[i][1], b = c.rgb[i][2];
      const uint32_t r8 = uint32_t(r) & 255, g8 = uint32_t(g) & 255, b8 = uint32_t(b) & 255;
      const uint32_t want16 = (r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3, want32 = r8 << 16 | g8 << 8 | b8;
      expect(c, tubefx_rgb16(r, g, b) == want16 && rgb16(r, g, b) == want16,
             "tubefx_rgb16(%d, %d, %d) is 0x%04X (the library's 0x%04X), not 0x%04X", r, g, b, tubefx_rgb16(r, g, b),
             rgb16(r, g, b), want16);
      expect(c, tubefx_rgb32(r, g, b) == want32 && rgb32(r, g, b) == want32,
             "tubefx_rgb32(%d, %d, %d) is 0x%08X (the library's 0x%08X), not 0x%08X", r, g, b, tubefx_rgb32(r, g, b),
             rgb32(r, g, b), want32);
      const uint16_t p = static_cast<uint16_t>(c.pixel[i][0]);
      const uint32_t R = p >> 11, G = p >> 5 & 63, B = p & 31;
      const int want[3] = {int(R << 3 | R >> 2), int(G << 2 | G >> 4), int(B << 3 | B >> 2)};
      const int got[3] = {tubefx_red16(p), tubefx_green16(p), tubefx_blue16(p)};
      for (int k = 0; k < 3; k++)
         expect(c, got[k] == want[k] && ch16[k](p) == want[k], "channel %d of 0x%04X is %d (the library's %d), not %d",
                k, p, got[k], ch16[k](p), want[k]);
      expect(c, tubefx_rgb16(got[0], got[1], got[2]) == p, "tubefx_rgb16 of the channels of 0x%04X is 0x%04X", p,
             tubefx_rgb16(got[0], got[1], got[2]));
      const uint32_t q = c.pixel[i][1];
      const int want32c[3] = {int(q >> 16 & 255), int(q >> 8 & 255), int(q & 255)};
      const int got32[3] = {tubefx_red32(q), tubefx_green32(q), tubefx_blue32(q)};
      for (int k = 0; k < 3; k++)
         expect(c, got32[k] == want32c[k] && ch32[k](q) == want32c[k],
                "channel %d of 0x%08X is %d (the library's %d), not %d", k, q, got32[k], ch32[k](q), want32c[k]);
      expect(c, tubefx_rgb32(got32[0], got32[1], got32[2]) == (q & 0xFFFFFF),
             "tubefx_rgb32 of the channels of 0x%08X is 0x%08X", q, tubefx_rgb32(got32[0], got32[1], got32[2]));
   }
}

// A path name or NULL; NULL for the calls that mix no pixels, a name for
// every pixel routine.
void run_simd_path_of(fuzz_case &c)
{
   const char *name = c.has_name ? c.name.data() : nullptr;
   static const char *const no_pixels[] = {"tubefx_version", "tubefx_simd_path", "tubefx_simd_path_of",
                                          "tubefx_sub_view", "tubefx_rgb16",     "tubefx_rgb32",
                                          "tubefx_red16",    "tubefx_green16",   "tubefx_blue16",
                                          "tubefx_red32",    "tubefx_green32",   "tubefx_blue32"};
   bool real = false, mixes = true;
   for (const char *n : routine_names)
      real = real || (name && std::strcmp(n, name) == 0);
   for (const char *n : no_pixels)
      mixes = mixes && !(name && std::strcmp(n, name) == 0);
   for (int path : paths) {
      force_path(c, path);
      const char *got = tubefx_simd_path_of(name);
      bool known = got == nullptr;
      for (const char *p : {"avx512", "avx2", "sse2", "neon", "wasm", "off"})
         known = known || (got && std::strcmp(got, p) == 0);
      expect(c, known, "tubefx_simd_path_of(\"%.64s\") is not a path name", name ? name : "(NULL)");
      if (real)
         expect(c, (got != nullptr) == mixes, "tubefx_simd_path_of(\"%s\") is %s", name, got ? got : "NULL");
      else
         expect(c, got == nullptr, "tubefx_simd_path_of(\"%.64s\") is \"%s\", for no routine",
                name ? name : "(NULL)", got);
   }
}

// tubefx_pcx_info on the file's bytes alone (AddressSanitizer sees a read
// past them): a result of the two, sizes 1 .. 8192 when taken, untouched
// when not, and the same with NULL sizes.
void run_pcx_info(fuzz_case &c)
{
   std::vector<unsigned char> file(c.file);
   int w = -7, h = -7;
   const int r = tubefx_pcx_info(file.data(), file.size(), &w, &h);
   expect(c, r == TUBEFX_PCX_OK || r == TUBEFX_PCX_REFUSED, "returns %d for a %zu-byte file", r, file.size());
   if (r == TUBEFX_PCX_OK)
      expect(c, w >= 1 && w <= 8192 && h >= 1 && h <= 8192, "takes a %dx%d image", w, h);
   else
      expect(c, w == -7 && h == -7, "refuses a file but sets the size to %dx%d", w, h);
   expect(c, r == c.pcx_result && (r != TUBEFX_PCX_OK || (w == c.pcx_w && h == c.pcx_h)),
          "a second call gives %d, %dx%d", r, w, h);
   expect(c, tubefx_pcx_info(file.data(), file.size(), nullptr, nullptr) == r, "NULL sizes change the result");
   if (file.size() < 128)
      expect(c, tubefx_pcx_info(nullptr, file.size(), &w, &h) == TUBEFX_PCX_REFUSED, "NULL data below 128 bytes is taken");
   if (c.n)
      expect(c, r == TUBEFX_PCX_OK, "refuses a well-made %zu-byte file", file.size());
}

void run_case(fuzz_case &c)
{
   switch (c.routine) {
   case r_version: {
      const char *v = tubefx_version();
      expect(c, v && std::strcmp(v, TUBEFX_VERSION_STRING) == 0, "tubefx_version() is \"%s\", the header's \"%s\"",
             v ? v : "NULL", TUBEFX_VERSION_STRING);
      return;
   }
   case r_simd_path:
      for (int path : paths)
         force_path(c, path);
      return;
   case r_blend16:
   case r_blend32:
      run_blends(c);
      return;
   case r_rgb16:
   case r_rgb32:
   case r_red16:
   case r_green16:
   case r_blue16:
   case r_red32:
   case r_green32:
   case r_blue32:
      run_pixel_helpers(c);
      return;
   case r_simd_path_of:
      run_simd_path_of(c);
      return;
   case r_pcx_info:
      run_pcx_info(c);
      return;
   case r_sub_view:
      restore(c);
      run_sub_view(c);
      cut_parents(c);
      unfence_all(c);
      return;
   default:
      run_views(c);
      return;
   }
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   page_bytes = size_t(sysconf(_SC_PAGESIZE));
   for (unsigned char *&arena : arenas) {
      // Mapped pages between two that are not, all poisoned.
      void *m = mmap(nullptr, arena_bytes + 2 * page_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
      if (m == MAP_FAILED) {
         std::perror("fuzz_core: mmap");
         std::abort();
      }
      arena = static_cast<unsigned char *>(m) + page_bytes;
      if (mprotect(arena, arena_bytes, PROT_READ | PROT_WRITE) != 0) {
         std::perror("fuzz_core: mprotect");
         std::abort();
      }
      ASAN_POISON_MEMORY_REGION(arena, arena_bytes);
   }
   for (int p : {tubefx::simd_none, tubefx::simd_sse2, tubefx::simd_avx2, tubefx::simd_avx512, tubefx::simd_neon,
                 tubefx::simd_wasm})
      if (tubefx::set_simd_path(p) == p)
         paths.push_back(p);
   // TUBEFX_FUZZ_ROUTINES="tubefx_splat16 aa_line32 ...": only those (with or
   // without the prefix), say while a finding in another one is being mended.
   const char *only = std::getenv("TUBEFX_FUZZ_ROUTINES");
   std::fprintf(stderr, "fuzz_core: paths");
   for (int p : paths)
      std::fprintf(stderr, " %s", name_of(p));
   std::fprintf(stderr, "; routines %s\n", only && *only ? only : "all");
   for (int r = 0; r < routine_count; r++) {
      if (!only || !*only) {
         wanted[r] = true;
         continue;
      }
      const char *name = routine_names[r];
      for (const char *at = only; *at;) {
         const size_t n = std::strcspn(at, " ,");
         const size_t prefix = std::strncmp(at, "tubefx_", 7) == 0 ? 0 : 7;
         if (n && n == std::strlen(name) - prefix && std::strncmp(at, name + prefix, n) == 0)
            wanted[r] = true;
         at += n;
         at += std::strspn(at, " ,");
      }
   }
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   input in{data, size, 0};
   fuzz_case c;
   if (size == 0 || !wanted[data[0] % routine_count] || !read_case(in, c) || !lay_out(in, c))
      return 0;
   run_case(c);
   release(c);
   return 0;
}
