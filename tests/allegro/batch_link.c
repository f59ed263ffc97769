/* Built at -O0 once per C dialect, DIALECT naming its functions: with
 * nothing inlined, the calls and addresses of blend16 and blend32 must reach
 * the library's one external definition of each. */
#include <allegro.h>

#include <tubefx/effects.h>

#define LINK_JOIN(d, x) link_##d##_##x
#define LINK_EXPAND(d, x) LINK_JOIN(d, x)
#define LINK_NAME(x) LINK_EXPAND(DIALECT, x)

typedef int (*blend_fn)(int, int, int);

blend_fn LINK_NAME(blend16)(void)
{
   return &blend16;
}

blend_fn LINK_NAME(blend32)(void)
{
   return &blend32;
}

int LINK_NAME(calls)(void)
{
   return blend16(0, 0xFFFF, 22) + blend32(0, 0xFFFFFF, 128);
}
