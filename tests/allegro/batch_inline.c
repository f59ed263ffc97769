/* The header's inline blend16 and blend32 from C, built at -O2 so that the
 * calls below are inlined, against the library's functions called through a
 * pointer the compiler cannot see through. */
#include <allegro.h>

#include <tubefx/effects.h>

static int (*volatile library16)(int, int, int) = &blend16;
static int (*volatile library32)(int, int, int) = &blend32;

/* The first index ((a * nb) + b) * nw + w at which the forms differ, or -1. */
long long inline_blend16_differs(const int *as, int na, const int *bs, int nb, const int *ws, int nw)
{
   int (*lib)(int, int, int) = library16;
   int i, j, k;
   for (i = 0; i < na; i++)
      for (j = 0; j < nb; j++)
         for (k = 0; k < nw; k++)
            if (blend16(as[i], bs[j], ws[k]) != lib(as[i], bs[j], ws[k]))
               return ((long long)i * nb + j) * nw + k;
   return -1;
}

long long inline_blend32_differs(const int *as, int na, const int *bs, int nb, const int *ws, int nw)
{
   int (*lib)(int, int, int) = library32;
   int i, j, k;
   for (i = 0; i < na; i++)
      for (j = 0; j < nb; j++)
         for (k = 0; k < nw; k++)
            if (blend32(as[i], bs[j], ws[k]) != lib(as[i], bs[j], ws[k]))
               return ((long long)i * nb + j) * nw + k;
   return -1;
}
