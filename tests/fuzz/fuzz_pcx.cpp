// libFuzzer harness of the core's PCX decoder and stretch: every input is a
// file for tubefx_pcx_info and tubefx_pcx_decode16/32, in a buffer of
// exactly its size (AddressSanitizer names any byte read outside it).  A
// finding is any crash, hang, leak or sanitizer report, and:
//   - a result other than the named ones, or a size outside the limits;
//   - a refusal that writes w, h or a pixel of the view;
//   - a file that tubefx_pcx_info takes and a decode refuses or that is
//     decoded beyond the image's w x h in a larger view, or that writes into
//     a view too small for it;
//   - a file taken or refused otherwise than load_fitted (the library's
//     loader behind the same checks) takes or refuses it, or decoded and
//     stretched to other pixels than the library's load and stretch_blit
//     give, at 16 and 32 bits (the size of the stretch comes from the
//     input's last bytes);
//   - tubefx_stretch16/32 of the input's bytes as pixels, at sizes from a
//     hash of the input, other than stretch_blit's.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <tubefx/effects.h>
#include "allegro/load_fitted_mem.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The harness's own loops over pixels and guard bytes are not the code
// under test: left out of the coverage, which would otherwise take most of
// the time of a run.
#define NOT_COVERED __attribute__((no_sanitize("coverage")))

void finding(const char *what, int depth)
{
   std::fprintf(stderr, "fuzz_pcx: %s (%d bits)\n", what, depth);
   std::abort();
}

// A buffer of (w + 2) x (h + 1) pixels of the depth, every byte of it a
// known pattern, and a view of w x h in it one pixel in from the left.
struct guarded_view {
   std::vector<uint32_t> words;
   tubefx_view view;
};

uint8_t pattern(size_t i)
{
   return uint8_t(i * 37 + 0xA5);
}

NOT_COVERED guarded_view make_guarded(int depth, int w, int h)
{
   guarded_view g;
   const size_t bytes = size_t(w + 2) * size_t(h + 1) * size_t(depth / 8);
   g.words.resize((bytes + 3) / 4);
   unsigned char *base = reinterpret_cast<unsigned char *>(g.words.data());
   for (size_t i = 0; i < g.words.size() * 4; i++)
      base[i] = pattern(i);
   g.view = {base + depth / 8, ptrdiff_t(w + 2) * (depth / 8), w, h, depth};
   return g;
}

// Every byte of the buffer outside the top-left w x h pixels of its view
// holds its pattern still.
NOT_COVERED bool guard_intact(const guarded_view &g, int w, int h)
{
   const unsigned char *base = reinterpret_cast<const unsigned char *>(g.words.data());
   const size_t total = g.words.size() * 4;
   const size_t first = size_t(static_cast<const unsigned char *>(g.view.pixels) - base);
   const size_t pitch = size_t(g.view.pitch), row_bytes = size_t(w) * size_t(g.view.depth / 8);
   size_t i = 0;
   for (int y = 0; y <= h; y++) {
      // The bytes before row y's pixels, or after the last row's.
      const size_t stop = y < h ? first + size_t(y) * pitch : total;
      for (; i < stop; i++)
         if (base[i] != pattern(i))
            return false;
      i = stop + row_bytes;
   }
   return true;
}

NOT_COVERED uint32_t pixel(const tubefx_view &v, int x, int y)
{
   const unsigned char *row = static_cast<const unsigned char *>(v.pixels) + ptrdiff_t(y) * v.pitch;
   return v.depth == 16 ? reinterpret_cast<const uint16_t *>(row)[x]
                        : reinterpret_cast<const uint32_t *>(row)[x];
}

int decode(int depth, const uint8_t *data, size_t size, const tubefx_view &v)
{
   return depth == 16 ? tubefx_pcx_decode16(data, size, &v) : tubefx_pcx_decode32(data, size, &v);
}

void stretch(int depth, const tubefx_view &dst, const tubefx_view &src)
{
   if (depth == 16)
      tubefx_stretch16(&dst, &src);
   else
      tubefx_stretch32(&dst, &src);
}

tubefx_view view_of(BITMAP *bmp, int depth)
{
   const ptrdiff_t pitch = bmp->h > 1 ? bmp->line[1] - bmp->line[0] : ptrdiff_t(bmp->w) * (depth / 8);
   return {bmp->line[0], pitch, bmp->w, bmp->h, depth};
}

NOT_COVERED bool same_as_bitmap(const tubefx_view &v, BITMAP *bmp, int depth)
{
   const tubefx_view b = view_of(bmp, depth);
   for (int y = 0; y < v.h; y++)
      for (int x = 0; x < v.w; x++)
         if (pixel(v, x, y) != pixel(b, x, y))
            return false;
   return true;
}

// FNV-1a of the input.
NOT_COVERED uint64_t hash_of(const uint8_t *data, size_t size)
{
   uint64_t h = 0xCBF29CE484222325ull;
   for (size_t i = 0; i < size; i++)
      h = (h ^ data[i]) * 0x100000001B3ull;
   return h;
}

// The input as a taken file: the decode, against the library at both depths.
void check_taken(const uint8_t *data, size_t size, int w, int h)
{
   if (w < 1 || h < 1 || w > TUBEFX_PCX_MAX_SIDE || h > TUBEFX_PCX_MAX_SIDE ||
       int64_t(w) * h > TUBEFX_PCX_MAX_AREA)
      finding("tubefx_pcx_info took a size outside the limits", 0);
   // The stretch's target, from the last bytes: mostly small, else up to
   // 600 a side, at times the demo's 512.
   auto side = [](int v) { return v % 8 == 0 ? 512 : v % 8 == 1 ? 1 + v / 8 % 600 : 1 + v / 8 % 48; };
   const int tw = side(data[size - 1] | data[size - 2] << 8), th = side(data[size - 3] | data[size - 4] << 8);
   for (int depth : {16, 32}) {
      guarded_view image = make_guarded(depth, w, h);
      if (decode(depth, data, size, image.view) != TUBEFX_PCX_OK)
         finding("a file tubefx_pcx_info takes is not decoded", depth);
      if (!guard_intact(image, w, h))
         finding("a decode wrote outside the image's w x h", depth);

      guarded_view narrow = make_guarded(depth, w - 1, h), low = make_guarded(depth, w, h - 1);
      if (decode(depth, data, size, narrow.view) != TUBEFX_PCX_VIEW_TOO_SMALL ||
          decode(depth, data, size, low.view) != TUBEFX_PCX_VIEW_TOO_SMALL)
         finding("a view smaller than the image is not named too small", depth);
      if (!guard_intact(narrow, 0, 0) || !guard_intact(low, 0, 0))
         finding("a view too small was written", depth);

      set_color_depth(depth);
      BITMAP *loaded = create_bitmap_ex(depth, w, h), *fitted = create_bitmap_ex(depth, tw, th);
      if (!loaded || !fitted)
         std::abort();
      if (tubefx::load_fitted_mem(loaded, data, size, nullptr) != TUBEFX_LOAD_OK ||
          tubefx::load_fitted_mem(fitted, data, size, nullptr) != TUBEFX_LOAD_OK)
         finding("the core takes a file load_fitted does not", depth);
      if (!same_as_bitmap(image.view, loaded, depth))
         finding("the decode differs from the library's load", depth);
      guarded_view target = make_guarded(depth, tw, th);
      stretch(depth, target.view, image.view);
      if (!same_as_bitmap(target.view, fitted, depth))
         finding("the decode stretched differs from load_fitted", depth);
      if (!guard_intact(target, tw, th))
         finding("the stretch wrote outside its view", depth);
      destroy_bitmap(loaded);
      destroy_bitmap(fitted);
   }
}

// The input as a refused file: nothing written, and the library's fitted
// load refuses it too.
void check_refused(const uint8_t *data, size_t size, int w, int h)
{
   if (w != -1 || h != -1)
      finding("a refusal wrote the size", 0);
   for (int depth : {16, 32}) {
      guarded_view v = make_guarded(depth, 64, 64);
      if (decode(depth, data, size, v.view) != TUBEFX_PCX_REFUSED)
         finding("a decode takes a file tubefx_pcx_info refuses", depth);
      if (!guard_intact(v, 0, 0))
         finding("a refused decode wrote into the view", depth);
   }
   set_color_depth(16);
   BITMAP *target = create_bitmap_ex(16, 4, 4);
   if (tubefx::load_fitted_mem(target, data, size, nullptr) != TUBEFX_LOAD_REFUSED)
      finding("load_fitted takes a file the core refuses", 16);
   destroy_bitmap(target);
}

// The input's bytes, over and over, as the bitmap's pixels.
NOT_COVERED void fill_from_input(BITMAP *bmp, int depth, const uint8_t *data, size_t size)
{
   size_t k = 0;
   for (int y = 0; y < bmp->h; y++) {
      unsigned char *row = bmp->line[y];
      for (int x = 0; x < bmp->w * (depth / 8); x++)
         row[x] = size ? data[k++ % size] : uint8_t(x);
   }
}

// The input's bytes as the pixels of a picture stretched over another, at
// sizes from its hash.
void check_stretch(const uint8_t *data, size_t size)
{
   uint64_t hash = hash_of(data, size);
   const int depth = hash & 1 ? 16 : 32;
   auto side = [&hash] {
      hash = hash * 6364136223846793005ull + 1442695040888963407ull;
      const int v = int(hash >> 33);
      return v % 4 == 0 ? 1 + v / 4 % 3 : v % 4 == 1 ? 1 + v / 4 % 300 : 1 + v / 4 % 40;
   };
   const int sw = side(), sh = side(), dw = side(), dh = side();
   set_color_depth(depth);
   BITMAP *src = create_bitmap_ex(depth, sw, sh), *dst = create_bitmap_ex(depth, dw, dh);
   if (!src || !dst)
      std::abort();
   const tubefx_view sv = view_of(src, depth);
   fill_from_input(src, depth, data, size);
   guarded_view out = make_guarded(depth, dw, dh);
   stretch(depth, out.view, sv);
   stretch_blit(src, dst, 0, 0, sw, sh, 0, 0, dw, dh);
   if (!same_as_bitmap(out.view, dst, depth))
      finding("the stretch differs from stretch_blit", depth);
   if (!guard_intact(out, dw, dh))
      finding("the stretch wrote outside its view", depth);
   destroy_bitmap(src);
   destroy_bitmap(dst);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
      std::abort();
   // The core's layouts, red on top, for the library's colour conversion.
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   int w = -1, h = -1;
   const int info = tubefx_pcx_info(data, size, &w, &h);
   if (info == TUBEFX_PCX_OK)
      check_taken(data, size, w, h);
   else if (info == TUBEFX_PCX_REFUSED)
      check_refused(data, size, w, h);
   else
      finding("tubefx_pcx_info gave neither TUBEFX_PCX_OK nor TUBEFX_PCX_REFUSED", 0);
   check_stretch(data, size);
   return 0;
}
