// The checks of a PCX file held in memory (private): the core's
// tubefx_pcx_info and tubefx_pcx_decode16/32 make them, and so does the
// Allegro 4 layer's load_fitted before it hands the file to Allegro's loader.
#ifndef TUBEFX_PCX_H
#define TUBEFX_PCX_H

#include <cstddef>

#include <tubefx/core.h>

namespace tubefx {

// The bytes of the header that comes before the image data.
constexpr int pcx_header_size = 128;

// What the checks find of a file they take.
struct pcx_layout {
   int w, h;             // the image's size, 1 .. TUBEFX_PCX_MAX_SIDE
   int planes;           // 1 (paletted) or 3 (red, green and blue planes)
   int bytes_per_line;   // of a plane: w .. TUBEFX_PCX_MAX_SIDE
   size_t palette;       // paletted: offset in the file of the 768 palette bytes
};

// Whether the 128 bytes at `header` are those of a file that may be taken:
// fills `layout` but its palette when they are.
bool pcx_header_taken(const unsigned char *header, pcx_layout *layout);

// Whether the `size` bytes at `file` are a file that is taken (header,
// image data, palette, and within TUBEFX_PCX_MAX_FILE); fills `layout` when
// they are.  Reads nothing when size is below the header's.
bool pcx_taken(const unsigned char *file, size_t size, pcx_layout *layout);

}   // namespace tubefx

#endif
