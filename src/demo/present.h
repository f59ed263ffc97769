// Showing the 320x200 16-bit frames on the screen, every source pixel a
// sharp kx x ky block (nearest neighbour), centred, black around it.
#ifndef TUBEFX_PRESENT_H
#define TUBEFX_PRESENT_H

#include <allegro.h>

#include "options.h"

#include <cstdint>

// Row code behind the copy, apart so it can be tested on memory bitmaps.
// Writes the 320 kx x 200 ky picture of the 320x200 16-bit frame into the
// 16-bit dst with its top left at (x, y); dst must hold it.
void scale_frame16(const BITMAP *frame, BITMAP *dst, int x, int y, block_scale k);

// The same picture as 0x00RRGGBB words, row r at dst + r * pitch, each
// 5-6-5 pixel p shown as colour_lut[p].
void scale_frame32(const BITMAP *frame, uint32_t *dst, long pitch, block_scale k, const uint32_t *colour_lut);

// The 8-8-8 colour the library's X driver shows for the 5-6-5 pixel p on a
// 24-bit display (its own expansion, so that both copies show one colour).
uint32_t shown_colour(uint32_t p);

// After each set_gfx_mode: the picture's place on the new screen.  Clears
// the screen to black and sets up the copy: straight to the X window when
// the display takes 0x00RRGGBB words, else through the library.
// Returns false (with a message on stderr) when memory runs out.
bool start_present(const placement &p);

// Copies the frame to the screen, scaled.
void present_frame(const BITMAP *frame);

// Returns once the picture sent last is on the screen.
void present_wait();

// Before the mode changes or the library shuts down.
void stop_present();

// Which copy start_present chose: "X window" or "library".
const char *present_path();

#endif
