/* The web page's frames, defined once: which routine each panel calls, on
 * which pictures, with which inputs.  Compiled to WebAssembly for the page
 * (web/page.js calls these functions) and natively for web/reference.cpp,
 * which computes the same frames with the native core so that the browser
 * test can compare the two byte for byte.
 *
 * A panel is one routine at one depth (mix16, mix32, ...), with a 320x200
 * picture and up to eight integer inputs (the page's sliders).  Everything
 * a frame depends on is in the inputs, the pen strokes and, for the trail,
 * the number of frames since web_reset: the same calls give the same
 * pixels on every machine. */
#ifndef TUBEFX_WEB_RECIPE_H
#define TUBEFX_WEB_RECIPE_H

#include <stdint.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define WEB_API EMSCRIPTEN_KEEPALIVE
#else
#define WEB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
   web_w = 320,     /* every panel's picture */
   web_h = 200,
   web_tex_w = 384, /* the texture, XMetal.pcx */
   web_tex_h = 320,
   web_max_inputs = 8
};

/* The core's version and SIMD path in force (tubefx_version,
 * tubefx_simd_path), for the page to show. */
WEB_API const char *web_core_version(void);
WEB_API const char *web_core_path(void);

/* The panels, 0 .. web_panels() - 1, and what the page shows of each. */
WEB_API int web_panels(void);
WEB_API const char *web_panel_name(int panel);    /* "mix16": the page's and the tests' name */
WEB_API const char *web_panel_routine(int panel); /* "tubefx_mix16" */
WEB_API const char *web_panel_call(int panel);    /* what one timed call does */
WEB_API const char *web_panel_note(int panel);    /* a line on what the panel shows */
WEB_API int web_panel_depth(int panel);           /* 16 or 32 */
WEB_API int web_panel_pen(int panel);             /* 1: drawn on with pen strokes */

/* A panel's inputs: name, range and starting value.  web_set clamps. */
WEB_API int web_inputs(int panel);
WEB_API const char *web_input_name(int panel, int input);
WEB_API int web_input_min(int panel, int input);
WEB_API int web_input_max(int panel, int input);
WEB_API int web_input_start(int panel, int input);
WEB_API int web_get(int panel, int input);
WEB_API void web_set(int panel, int input, int value);

/* The texture, as RGBA bytes (alpha ignored), web_tex_w x web_tex_h: the
 * caller fills web_texture() and calls web_start, which makes the 16- and
 * 32-bit pictures from it and resets every panel. */
WEB_API uint8_t *web_texture(void);
WEB_API void web_start(void);

/* The panel's inputs back to their starting values (web_reset keeps them). */
WEB_API void web_defaults(int panel);
/* The panel's picture as it starts: the trail at frame 0, the pen panels
 * with their first drawing and no strokes of the user's. */
WEB_API void web_reset(int panel);
/* A pen panel's picture cleared to the bare texture: no first drawing, no
 * strokes.  On the other panels, web_reset. */
WEB_API void web_clear(int panel);
/* Computes the panel's picture from its inputs; the trail moves one frame. */
WEB_API void web_frame(int panel);

/* Pen strokes on a pen panel, in picture pixels: down, moves, up.  Each
 * move draws from the last point to the new one; on other panels nothing. */
WEB_API void web_pen_down(int panel, float x, float y);
WEB_API void web_pen_move(int panel, float x, float y);
WEB_API void web_pen_up(int panel);

/* Timing: web_prepare sets up the panel's timed call from its inputs, on
 * pictures of its own (the panel's picture is not touched), and
 * web_repeat makes it `calls` times; nothing else runs in web_repeat. */
WEB_API void web_prepare(int panel);
WEB_API void web_repeat(int panel, int calls);

/* The panel's picture: its pixels as the core has them (web_w x web_h,
 * rows packed, 2 or 4 bytes a pixel), and as RGBA bytes for a canvas:
 * 5-6-5 widened by bit replication (r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 |
 * g6 >> 4, b8 = b5 << 3 | b5 >> 2), 8-8-8 as it is, alpha 255.  web_rgba
 * writes one buffer, shared by the panels. */
WEB_API const void *web_pixels(int panel);
WEB_API const uint8_t *web_rgba(int panel);

#ifdef __cplusplus
}
#endif

#endif
