#include <allegro.h>

// The one external definition of each; the header's inline bodies stay out.
#define TUBEFX_NO_INLINE_BLENDS
#include "effects.h"
#include "packed.h"

int blend16(int a, int b, int weight)
{
   uint32_t s = static_cast<uint32_t>(scale5(weight));
   return static_cast<int>(blend_scaled16(static_cast<uint32_t>(a), static_cast<uint32_t>(b), s));
}

int blend32(int a, int b, int weight)
{
   uint32_t s = static_cast<uint32_t>(scale8(weight));
   return static_cast<int>(blend_scaled32(static_cast<uint32_t>(a), static_cast<uint32_t>(b), s));
}
