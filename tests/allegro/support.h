// Test support shared by the toolkit's and the demo's tests.
#ifndef TUBEFX_TEST_SUPPORT_H
#define TUBEFX_TEST_SUPPORT_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The library is started without a display (SYSTEM_NONE) and 16-bit colour
// chosen before any test runs; see support.cpp.

// Seeds, biased random pixels, the independent per-channel blends, channels
// and pixel comparisons: the core's test support, shared.
#include "core_support.h"

// Every pixel of a bitmap, row by row; of its top-left w x h area when given.
std::vector<uint32_t> pixels(const BITMAP *bmp);
std::vector<uint32_t> pixels(const BITMAP *bmp, int w, int h);
// Equal bitmaps (size and every pixel), else the first difference in hex.
::testing::AssertionResult same_bitmap(const BITMAP *got, const BITMAP *want);

// ---- guarded bitmaps ------------------------------------------------------------
// A w x h memory bitmap of the given depth (16 or 32) that is a sub-bitmap of
// a larger parent with `guard` pixels on every side, all filled with a known
// pattern; guard_intact() tells whether anything outside w x h was written.
// Both bitmaps go when it goes (or at destroy_guarded(), which may come first).
struct guarded {
   BITMAP *parent = nullptr;
   BITMAP *bmp = nullptr;
   int guard = 0;
   std::vector<uint32_t> saved;   // the parent's pixels after filling

   guarded() = default;
   guarded(guarded &&other) noexcept;
   guarded &operator=(guarded &&other) noexcept;
   guarded(const guarded &) = delete;
   guarded &operator=(const guarded &) = delete;
   ~guarded();
};
guarded make_guarded(int depth, int w, int h, int guard = 3);
void destroy_guarded(guarded &g);
bool guard_intact(const guarded &g);   // true when no pixel outside bmp changed
// Fill the inner bitmap with biased random pixels (top byte random for 32-bit).
void fill_random(BITMAP *bmp, rng_t &rng);
// Fill it with uniformly random words from the seed (every bit random).
void fill_uniform(BITMAP *bmp, uint64_t seed);
// A w x h bitmap of the given depth with every pixel `px`.
BITMAP *filled(int depth, int w, int h, uint32_t px);

// Pixel access by depth.
uint32_t get_px(const BITMAP *bmp, int x, int y);
void put_px(BITMAP *bmp, int x, int y, uint32_t v);

// ---- files ----------------------------------------------------------------------
// A fresh directory for a test's files, removed with all it holds when it
// goes; path is "" when it could not be made.
struct temp_dir {
   std::string path;
   temp_dir();
   temp_dir(const temp_dir &) = delete;
   temp_dir &operator=(const temp_dir &) = delete;
   ~temp_dir();
   std::string file(const std::string &name) const
   {
      return path + "/" + name;
   }
};
::testing::AssertionResult write_file(const std::string &path, const std::vector<uint8_t> &bytes);

// ---- PCX files written byte by byte ------------------------------------------------
// The 128-byte header of a w x h image, run-length encoded, 8 bits per pixel
// in each of `planes` planes (1: paletted, 3: truecolour), bytes_per_line per
// plane and line.
std::vector<uint8_t> pcx_header(int w, int h, int planes, int bytes_per_line);
// A 16-bit field of the header, little-endian, at byte `at`.
void pcx_put16(std::vector<uint8_t> &file, size_t at, int v);
// n bytes of value v as runs of at most 63 (a lone byte below 0xC0 plain).
void pcx_append_run(std::vector<uint8_t> &file, uint8_t v, long n);
// One scan line (all its planes), run-length encoded; no run crosses it.
void pcx_append_line(std::vector<uint8_t> &file, const std::vector<uint8_t> &line);
// The marker 12 and a 256-colour palette (768 bytes of red, green, blue).
void pcx_append_palette(std::vector<uint8_t> &file, const std::vector<uint8_t> &rgb);

// A well-formed file: 8 bits per pixel in `planes` planes, bands of 0x21 and
// 0xC5 (the latter needs a run code even alone), 5 bytes wide in small images
// and 50 in large ones, shifted on odd rows, then the 256-colour palette
// unless it is 24-bit.
struct pcx_file {
   int w, h, planes, bytes_per_line;
   std::vector<uint8_t> bytes;
};
pcx_file make_pcx(int w, int h, int planes, int bytes_per_line = -1);   // -1: w

#endif
