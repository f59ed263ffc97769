/* A user's file of the public headers, compiled by test_headers.sh as
 * C and as C++ under strict warning flags: it includes <tubefx/core.h> (with
 * USE_EFFECTS, <allegro.h> and then <tubefx/effects.h>) and calls every
 * function the headers give a body, so that each inline body is compiled
 * in the caller's dialect.  It has no cast of its own, so that it is C and
 * C++ alike. */
#ifdef USE_EFFECTS
#include <allegro.h>
#include <tubefx/effects.h>
#else
#include <tubefx/core.h>
#endif

void header_use(int r, uint16_t c, uint32_t d, uint16_t *p16, uint32_t *p32, int *channels);

void header_use(int r, uint16_t c, uint32_t d, uint16_t *p16, uint32_t *p32, int *channels)
{
   p16[0] = tubefx_rgb16(r, r + 1, r + 2);
   p16[1] = tubefx_blend16(c, p16[0], r);
   p32[0] = tubefx_rgb32(r, r + 1, r + 2);
   p32[1] = tubefx_blend32(d, p32[0], r);
   channels[0] = tubefx_red16(c);
   channels[1] = tubefx_green16(c);
   channels[2] = tubefx_blue16(c);
   channels[3] = tubefx_red32(d);
   channels[4] = tubefx_green32(d);
   channels[5] = tubefx_blue32(d);
#ifdef USE_EFFECTS
   channels[6] = blend16(channels[0], channels[1], r);
   channels[7] = blend32(channels[3], channels[4], r);
#endif
}
