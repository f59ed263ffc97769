/* The picture the SDL2 and Allegro 5 examples show, drawn with the tubefx
 * core into any two views the caller has: one 16-bit (5-6-5) and one
 * 32-bit (8-8-8, top byte unused), each SCENE_W x SCENE_H.  The same scene
 * in both depths: a rotating, zooming texture read through
 * tubefx_sample_wrap_row16/32, tinted toward a pulsing colour, crossfaded at
 * its corners with a second pattern, faded toward the frame before (a
 * motion trail), then spinning anti-aliased lines and a fountain of
 * sub-pixel splats on top.
 *
 * The frames follow from the frame number alone: scene_draw draws frame
 * s->frame into both views and moves on to the next, so frame N is N + 1
 * calls from scene_init, wherever the views' pixels are (an SDL surface, an
 * Allegro 5 locked region, a plain array).
 */
#ifndef TUBEFX_EXAMPLE_SCENE_H
#define TUBEFX_EXAMPLE_SCENE_H

#include <tubefx/core.h>

#include <stddef.h>
#include <stdint.h>

#define SCENE_W 320
#define SCENE_H 200
#define SCENE_PARTICLES 256

struct particle {
   float x, y, vx, vy;
};

struct scene {
   int frame;               /* the frame the next scene_draw draws */
   uint32_t random;         /* the particles' generator, seeded in scene_init */
   uint16_t *texture16;     /* the texture, texture_w x texture_h, both depths */
   uint32_t *texture32;
   int texture_w, texture_h;
   uint16_t *pattern16;     /* the crossfade's second picture, SCENE_W x SCENE_H */
   uint32_t *pattern32;
   uint16_t *trail16;       /* the frame before, for the trail */
   uint32_t *trail32;
   struct particle particles[SCENE_PARTICLES];
};

/* Sets the scene up at frame 0: the texture is the PPM file texture_file
 * (binary P6, maxval 255) or, when that is NULL, a pattern made here.
 * Returns 0, or -1 with the reason in why (why_size bytes) and nothing
 * kept. */
int scene_init(struct scene *s, const char *texture_file, char *why, size_t why_size);
void scene_free(struct scene *s);

/* Draws frame s->frame into dst16 (depth 16) and dst32 (depth 32), both at
 * least SCENE_W x SCENE_H, every pixel of that area written; then
 * s->frame++.  The views may be bottom-up (negative pitch). */
void scene_draw(struct scene *s, const tubefx_view *dst16, const tubefx_view *dst32);

/* Writes the two pictures side by side as a binary PPM, 2 * SCENE_W x
 * SCENE_H, each channel widened to 8 bits by repeating its top bits (5-6-5:
 * r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 | g6 >> 4); the 32-bit picture's
 * channels as they are.  Returns 0, or -1 with errno set. */
int scene_write_ppm(const char *file, const tubefx_view *pic16, const tubefx_view *pic32);

#endif
