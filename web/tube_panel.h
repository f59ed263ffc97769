/* The page's first panel: the demo's tube, composed by the core as
 * tube_demo_sdl2 composes it (src/demo/frame_core.h), from the texture
 * XMetal.pcx decoded and stretched by the core.  Compiled to WebAssembly
 * for the page and natively for web/reference.cpp, whose frames the
 * browser test holds the page's against. */
#ifndef TUBEFX_WEB_TUBE_PANEL_H
#define TUBEFX_WEB_TUBE_PANEL_H

#include "recipe.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A buffer of `size` bytes for the file XMetal.pcx (kept until the next
 * call); null when it cannot be had. */
WEB_API uint8_t *web_tube_file(int size);
/* Decodes the file in web_tube_file's buffer (tubefx_pcx_info,
 * tubefx_pcx_decode16), stretches it over the 512x512 texture
 * (tubefx_stretch16) and starts the tube (web_tube_reset).  Returns "" or
 * why the file cannot be taken. */
WEB_API const char *web_tube_load(int size);
/* Back to the start: both frame buffers black, no frame composed. */
WEB_API void web_tube_reset(void);
/* Composes the next frame: the tube moves one step (compose_frame_core). */
WEB_API void web_tube_frame(void);
/* The frames composed since the start: the number of the one shown. */
WEB_API int web_tube_count(void);
/* The frame shown (black before the first): 320x200 5-6-5 pixels, rows
 * packed, and as RGBA bytes widened as web_rgba widens them. */
WEB_API const uint16_t *web_tube_pixels(void);
WEB_API const uint8_t *web_tube_rgba(void);

#ifdef __cplusplus
}
#endif

#endif
