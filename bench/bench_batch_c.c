/* Per-pixel loops of blend16 and blend32 as a C user writes them: with the
 * header's inline bodies (this file) and, for comparison, the library's
 * function called through a pointer, and the floor: read two, write one. */
#include <allegro.h>

#include "effects.h"

static int (*volatile library16)(int, int, int) = &blend16;
static int (*volatile library32)(int, int, int) = &blend32;

void c_blend16_inline(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, int weight)
{
   int i;
   for (i = 0; i < n; i++)
      out[i] = (uint16_t)blend16(a[i], b[i], weight);
}

void c_blend16_call(const uint16_t *a, const uint16_t *b, uint16_t *out, int n, int weight)
{
   int (*f)(int, int, int) = library16;
   int i;
   for (i = 0; i < n; i++)
      out[i] = (uint16_t)f(a[i], b[i], weight);
}

void c_floor16(const uint16_t *a, const uint16_t *b, uint16_t *out, int n)
{
   int i;
   for (i = 0; i < n; i++)
      out[i] = (uint16_t)(a[i] ^ b[i]);
}

void c_blend32_inline(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, int weight)
{
   int i;
   for (i = 0; i < n; i++)
      out[i] = (uint32_t)blend32((int)a[i], (int)b[i], weight);
}

void c_blend32_call(const uint32_t *a, const uint32_t *b, uint32_t *out, int n, int weight)
{
   int (*f)(int, int, int) = library32;
   int i;
   for (i = 0; i < n; i++)
      out[i] = (uint32_t)f((int)a[i], (int)b[i], weight);
}

void c_floor32(const uint32_t *a, const uint32_t *b, uint32_t *out, int n)
{
   int i;
   for (i = 0; i < n; i++)
      out[i] = a[i] ^ b[i];
}
