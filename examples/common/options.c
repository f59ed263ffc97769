/* The examples' command line and --dump: see options.h. */
#include "options.h"

#include "scene.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

/* A whole number lo..hi after `prefix` in arg; -1 when arg is not that. */
static int number_after(const char *arg, const char *prefix, int lo, int hi, int *out)
{
   size_t n = strlen(prefix);
   char *end;
   long v;
   /* The prefix test comes first, so arg[n] lies within the string, at worst on its closing NUL.
      The digit test turns away what strtol would accept by itself: an empty value, leading blanks,
      a sign. */
   if (strncmp(arg, prefix, n) != 0 || arg[n] < '0' || arg[n] > '9')
      return -1;
   errno = 0;
   v = strtol(arg + n, &end, 10);
   /* "--scale=3x" stops at the x, "--scale=12" exceeds MAX_SCALE, and a number too long for a long
      shows only in errno, hence its reset above. *out keeps its old value in each case. */
   if (*end != '\0' || errno != 0 || v < lo || v > hi)
      return -1;
   *out = (int)v;
   return 0;
}

int parse_options(int argc, char **argv, int with_memory, struct options *o, char *why, size_t why_size)
{
   int i;
   memset(o, 0, sizeof *o);
   /* -1 keeps "not given" apart from --frame=0; dump_frame takes both as frame 0. */
   o->frame = -1;
   o->scale = 2;
   /* A repeated option overrides the earlier one. --help does not end the loop, so a bad option
      after it still fails the parse. */
   for (i = 1; i < argc; i++) {
      const char *a = argv[i];
      if (strcmp(a, "--help") == 0) {
         o->help = 1;
      } else if (strncmp(a, "--frame=", 8) == 0) {
         if (number_after(a, "--frame=", 0, MAX_FRAME, &o->frame) != 0) {
            snprintf(why, why_size, "%s: the frame must be a whole number from 0 to %d", a, MAX_FRAME);
            return -1;
         }
      } else if (strncmp(a, "--scale=", 8) == 0) {
         if (number_after(a, "--scale=", 1, MAX_SCALE, &o->scale) != 0) {
            snprintf(why, why_size, "%s: the scale must be a whole number from 1 to %d", a, MAX_SCALE);
            return -1;
         }
      } else if (strncmp(a, "--texture=", 10) == 0 && a[10] != '\0') {
         /* Points into argv, with no copy made, so argv must outlive o. An empty "--texture="
            misses this branch and ends as an unknown option. */
         o->texture = a + 10;
      } else if (strncmp(a, "--dump=", 7) == 0 && a[7] != '\0') {
         o->dump = a + 7;
      } else if (with_memory && strcmp(a, "--memory") == 0) {
         o->memory = 1;
      } else {
         snprintf(why, why_size, "unknown option %s", a);
         return -1;
      }
   }
   return 0;
}

void print_usage(FILE *f, const char *program, const char *what, int with_memory)
{
   fprintf(f,
           "usage: %s [--frame=N] [--scale=K] [--texture=FILE.ppm] [--dump=FILE.ppm]%s\n"
           "%s\n"
           "  --frame=N         show frame N (0 to %d) still, computed as the animation reaches it\n"
           "  --scale=K         blocks of K x K screen pixels (1 to %d; default 2)\n"
           "  --texture=FILE    the texture, a binary PPM (P6, maxval 255); default a pattern made here\n"
           "  --dump=FILE       write frame N (default 0) as a %dx%d PPM and open no display: the 5-6-5\n"
           "                    picture's channels widened by repeating their top bits, left\n"
           "%s"
           "  --help            this text\n"
           "A key in the window or on the terminal (any byte on standard input) ends it with\n"
           "status 0, as the window's close button does; end of file on standard input\n"
           "(</dev/null, a closed pipe) does not.  Status 1: no display, or a file that cannot\n"
           "be read or written; 2: a bad option.\n",
           program, with_memory ? " [--memory]" : "", what, MAX_FRAME, MAX_SCALE, 2 * SCENE_W, SCENE_H,
           with_memory ? "  --memory          memory bitmaps instead of video bitmaps\n" : "");
}

int dump_frame(const char *program, const struct options *o)
{
   /* Static, as the two pictures take 128000 and 256000 bytes, a lot for a stack. */
   static uint16_t pixels16[SCENE_W * SCENE_H];
   static uint32_t pixels32[SCENE_W * SCENE_H];
   tubefx_view v16 = {pixels16, SCENE_W * 2, SCENE_W, SCENE_H, 16};
   tubefx_view v32 = {pixels32, SCENE_W * 4, SCENE_W, SCENE_H, 32};
   struct scene s;
   char why[512];
   int last = o->frame < 0 ? 0 : o->frame;
   if (scene_init(&s, o->texture, why, sizeof why) != 0) {
      fprintf(stderr, "%s: %s\n", program, why);
      return 1;
   }
   /* scene_draw advances s.frame, so last = 5 draws six frames, 0 to 5. None can be skipped: the
      trail and the particles carry over from frame to frame. */
   while (s.frame <= last)
      scene_draw(&s, &v16, &v32);
   /* The finished picture is in the static buffers, not in the scene, so it outlives this call. */
   scene_free(&s);
   if (scene_write_ppm(o->dump, &v16, &v32) != 0) {
      fprintf(stderr, "%s: cannot write %s: %s\n", program, o->dump, strerror(errno));
      return 1;
   }
   return 0;
}
