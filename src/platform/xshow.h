// Pictures straight into the library's X window.  The library's X driver
// keeps a 16-bit screen as a 16-bit copy and converts every changed pixel
// to the display's format before it sends it; at 3840x2160 that costs more
// than a frame's budget.  Here the caller writes the display's own
// 0x00RRGGBB words into a shared-memory image that is sent as it is.
#ifndef TUBEFX_XSHOW_H
#define TUBEFX_XSHOW_H

// After set_gfx_mode: prepares a w x h picture at (x, y) of the library's
// mode_w x mode_h window.  False when this display or build cannot take it
// (not X, not 32 bits per pixel 8-8-8, an unknown window): then the caller
// copies through the library.  TUBEFX_PRESENT=library forces false.
bool xshow_open(int x, int y, int w, int h, int mode_w, int mode_h);

// The picture's pixels, row r at the result + r * pitch, free to write: the
// server has read the picture sent before.
unsigned *xshow_pixels(long *pitch);

// Sends the picture to the window (without waiting for the server).
void xshow_put();

// Returns once the server has drawn the picture sent last.
void xshow_wait();

void xshow_close();

#endif
