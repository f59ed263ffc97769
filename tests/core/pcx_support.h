// PCX files made from random images, with the run-length coding varied
// (runs cut short, empty runs, run codes for single bytes, runs across
// planes, padded scan lines, bytes after the image data), and the pixels a
// decode of them must give, worked out per channel.  No Allegro.
#ifndef TUBEFX_PCX_SUPPORT_H
#define TUBEFX_PCX_SUPPORT_H

#include "core_support.h"

#include <cstdint>
#include <vector>

// An image: `planes` bytes a pixel, row by row (1: a palette index; 3: red,
// green, blue), and for a paletted one its 768 palette bytes.
struct pcx_image {
   int w = 0, h = 0, planes = 1;
   std::vector<uint8_t> bytes;
   std::vector<uint8_t> palette;
};

// Random bytes biased toward 0, 255, the run codes 0xC0..0xFF, 12 (the
// palette's marker) and stretches of one value, so that runs of every
// length, and runs ending at the end of a line, occur.
pcx_image random_pcx_image(rng_t &rng, int w, int h, int planes);

// How the image data is written.
struct pcx_coding {
   int bytes_per_line = -1;      // of a plane; -1: w
   int padding = -1;             // the bytes beyond w in a plane's line; -1: random
   bool varied_runs = false;     // runs cut at random, empty runs and run codes for single bytes put in
   std::vector<uint8_t> after;   // bytes after the image data: before the marker when paletted
};

// The file: header, run-length data (no run crosses a scan line's end), the
// bytes after, then for a paletted image the marker 12 and its palette.
std::vector<uint8_t> encode_pcx(const pcx_image &image, const pcx_coding &coding, rng_t &rng);

// The pixel (x, y) must decode to, from the rules of the conversion: the
// 24-bit bytes, or the palette entry's, each to 5 or 6 bits (16-bit) or to 8
// bits through 6 (32-bit, paletted).
uint32_t pcx_pixel16(const pcx_image &image, int x, int y);
uint32_t pcx_pixel32(const pcx_image &image, int x, int y);

// A 16-bit field of a file, little-endian, at byte `at`.
void pcx_set16(std::vector<uint8_t> &file, size_t at, int v);

#endif
