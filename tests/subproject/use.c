/* Built against tubefx added with add_subdirectory: the headers under their
 * installed names, the routines linked from a C program. */
#include <allegro.h>
#include <tubefx/effects.h>

#include <stdio.h>
#include <string.h>

#define STR2(x) #x
#define STR(x) STR2(x)

int main(void)
{
   const char *parts = STR(TUBEFX_VERSION_MAJOR) "." STR(TUBEFX_VERSION_MINOR) "." STR(TUBEFX_VERSION_PATCH);
   int failures = 0;
   if (strcmp(TUBEFX_VERSION_STRING, WANT_VERSION) != 0 || strcmp(parts, WANT_VERSION) != 0) {
      fprintf(stderr, "version: TUBEFX_VERSION_STRING %s, parts %s, want %s\n", TUBEFX_VERSION_STRING, parts,
              WANT_VERSION);
      failures++;
   }
   if (blend16(0, 0xFFFF, 22) != 0xAD76) {
      fprintf(stderr, "blend16(0, 0xFFFF, 22): got 0x%X, want 0xAD76\n", blend16(0, 0xFFFF, 22));
      failures++;
   }
   if (failures == 0)
      printf("ok\n");
   return failures != 0;
}
END_OF_MAIN()
