// The fitted load of a PCX file already in memory: what load_fitted does
// once it has read the file, shared with the fuzzer.  Not installed.
#ifndef TUBEFX_LOAD_FITTED_MEM_H
#define TUBEFX_LOAD_FITTED_MEM_H

#include <allegro.h>

#include <cstddef>

// The largest file taken, in bytes: the 128-byte header, 3 planes of 16M
// bytes each stored as runs of one (2 bytes a byte), the marker and the
// 256-colour palette.  load_fitted refuses a larger file before reading it.
constexpr long load_fitted_max_file = 128 + 2L * 3 * 16 * 1024 * 1024 + 1 + 768;

// As load_fitted (results 0, 2 or 3) for the `size` bytes at `data`, the
// whole file.  The loader reads these same bytes.
int load_fitted_mem(BITMAP *target, const unsigned char *data, size_t size, PALETTE palette);

#endif
