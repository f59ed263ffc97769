// The fitted load of a PCX file already in memory: what load_fitted does
// once it has read the file, shared with the fuzzer.  Not installed.
#ifndef TUBEFX_LOAD_FITTED_MEM_H
#define TUBEFX_LOAD_FITTED_MEM_H

#include <allegro.h>

#include <tubefx/effects.h>

#include <cstddef>

namespace tubefx {

// The largest file taken, in bytes (TUBEFX_LOAD_MAX_FILE as a long, for size
// arithmetic): the 128-byte header, 3 planes of 16M bytes each stored as runs
// of one (2 bytes per byte), the marker and the 256-colour palette.
// load_fitted refuses a larger file before reading it.
constexpr long load_fitted_max_file = TUBEFX_LOAD_MAX_FILE;

// As load_fitted (TUBEFX_LOAD_OK, _REFUSED or _FAILED) for the `size` bytes at
// `data`, the whole file.  The loader reads these same bytes.
int load_fitted_mem(BITMAP *target, const unsigned char *data, size_t size, PALETTE palette);

}   // namespace tubefx

#endif
