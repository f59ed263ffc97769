/* The examples' command line, and the frame written to a file without a
 * display (--dump), shared by tubefx_sdl2 and tubefx_allegro5. */
#ifndef TUBEFX_EXAMPLE_OPTIONS_H
#define TUBEFX_EXAMPLE_OPTIONS_H

#include <stdio.h>

#define MAX_FRAME 36000   /* ten minutes at 60 frames a second; about 25 s to compute */
#define MAX_SCALE 8

struct options {
   int frame;             /* --frame=N: show frame N still; -1 (the default) animates */
   int scale;             /* --scale=K: blocks of K x K */
   const char *texture;   /* --texture=FILE: a PPM; NULL for the pattern */
   const char *dump;      /* --dump=FILE: write the frame there, open no display */
   int memory;            /* --memory (where offered): memory bitmaps instead of video ones */
   int help;              /* --help */
};

/* Reads argv; with_memory offers --memory.  Returns 0, or -1 with the
 * reason (one line) in why. */
int parse_options(int argc, char **argv, int with_memory, struct options *o, char *why, size_t why_size);

/* The usage text; `what` is a sentence on how the program shows the scene. */
void print_usage(FILE *f, const char *program, const char *what, int with_memory);

/* --dump: frames 0 to o->frame (0 when not given) into buffers of its own,
 * frame o->frame written as scene_write_ppm writes it.  Returns the exit
 * status, 0 or 1 (with a line on stderr). */
int dump_frame(const char *program, const struct options *o);

#endif
