// Pictures straight into the library's X window.  The library's X driver
// keeps a 16-bit screen as a 16-bit copy and converts every changed pixel
// to the display's format before it sends it; at 3840x2160 that costs more
// than a frame's budget.  Here the caller writes the display's own
// 0x00RRGGBB words into a shared-memory image that is sent as it is.  A
// picture of whole-number blocks repeats each row of blocks ky times, so
// the image holds each such row once and each is sent ky times: the server
// reads a tenth of the picture at 4K, from memory still in its cache,
// instead of all of it, and the caller writes a tenth.
#ifndef TUBEFX_XSHOW_H
#define TUBEFX_XSHOW_H

// After set_gfx_mode: prepares a picture w wide and rows x repeat tall at
// (x, y) of the library's mode_w x mode_h window, made of `rows` image rows,
// each shown on `repeat` window rows in turn.  False when this display or
// build cannot take it (not X, not 32 bits per pixel 8-8-8, an unknown
// window): then the caller copies through the library.
// TUBEFX_PRESENT=library forces false.
bool xshow_open(int x, int y, int w, int rows, int repeat, int mode_w, int mode_h);

// The image's pixels, `rows` rows of w, row r at the result + r * pitch,
// free to write: the server has read the picture sent before.
unsigned *xshow_pixels(long *pitch);

// Sends the picture to the window (without waiting for the server).
void xshow_put();

// Returns once the server has drawn the picture sent last.
void xshow_wait();

void xshow_close();

#endif
