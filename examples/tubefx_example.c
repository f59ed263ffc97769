/* tubefx from C: four effects live in a 640x400 window, one per 320x200
 * panel: a motion trail behind spinning anti-aliased lines, a tint that
 * pulses toward a colour, a four-corner crossfade that sweeps between the
 * image and a pattern, and a fountain of sub-pixel splats.
 *
 *   tubefx_example [IMAGE.pcx]      (default XMetal.pcx; any key ends it)
 *   tubefx_example --help
 *
 * Without the image a made-up pattern stands in for it (the demo's texture,
 * <prefix>/share/tubefx/XMetal.pcx where the demo is installed, is one to
 * name).  A key in the window, a key typed on its terminal or any byte down
 * a pipe on its standard input ends it, and so does the window's close
 * button; end of file on standard input (</dev/null) does not.  Ctrl-C and
 * SIGTERM, SIGHUP and SIGQUIT end it quietly, by the signal, with the
 * terminal restored.
 */
#define _XOPEN_SOURCE 700   /* termios, sigaction and poll under -std=c99 */

#include <allegro.h>
#include <tubefx/effects.h>

#include <errno.h>
#include <math.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#define PANEL_W 320
#define PANEL_H 200
#define PARTICLES 300

static volatile int ticks = 0;
static volatile int close_requested = 0;

static void tick(void)
{
   ticks++;
}
END_OF_STATIC_FUNCTION(tick)

static void close_button(void)
{
   close_requested = 1;
}

/* ---- keys from the terminal ----------------------------------------------
 * The library reads keys from the window only.  A terminal on standard
 * input is put in non-canonical mode without echo, so that one key counts
 * without Enter and shows nothing, and put back at exit and on the signals
 * that end the program; a background job leaves it alone. */
static const int caught_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#define CAUGHT_SIGNALS (int)(sizeof caught_signals / sizeof caught_signals[0])
static struct termios saved_termios;
static volatile sig_atomic_t termios_changed = 0;
static int stdin_open = 1;

static int in_foreground(void)
{
   pid_t fg = tcgetpgrp(STDIN_FILENO);
   return fg == -1 || fg == getpgrp();
}

static void restore_terminal(void)
{
   if (termios_changed) {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
      termios_changed = 0;
   }
}

/* The terminal back, then the signal's default action, which ends the
 * program by the signal (a shell shows 128 + the signal).  Not the
 * library's own handler, which prints "Shutting down Allegro due to
 * signal"; the window goes with the program's connection to the display. */
static void on_signal(int sig)
{
   restore_terminal();
   signal(sig, SIG_DFL);
   raise(sig);
}

static void start_terminal_keys(void)
{
   struct termios raw;
   int i;
   for (i = 0; i < CAUGHT_SIGNALS; i++) {
      struct sigaction action, previous;
      action.sa_handler = on_signal;
      action.sa_flags = SA_NODEFER;
      sigemptyset(&action.sa_mask);
      sigaction(caught_signals[i], &action, &previous);
      if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
         sigaction(caught_signals[i], &previous, NULL);   /* ignored stays ignored */
   }
   if (!isatty(STDIN_FILENO) || !in_foreground() || tcgetattr(STDIN_FILENO, &saved_termios) != 0)
      return;
   raw = saved_termios;
   raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
   raw.c_cc[VMIN] = 1;
   raw.c_cc[VTIME] = 0;
   /* TCSANOW: a key typed before this still counts. */
   if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      termios_changed = 1;
      atexit(restore_terminal);
   }
}

/* 1 when a byte has come on standard input; never waits. */
static int terminal_key(void)
{
   struct pollfd p = {STDIN_FILENO, POLLIN, 0};
   unsigned char c;
   ssize_t n;
   if (!stdin_open || (isatty(STDIN_FILENO) && !in_foreground()) || poll(&p, 1, 0) <= 0)
      return 0;
   n = read(STDIN_FILENO, &c, 1);
   if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
      stdin_open = 0;   /* end of file is not a key */
   return n == 1;
}

static void make_pattern(BITMAP *bmp)
{
   int x, y;
   for (y = 0; y < bmp->h; y++)
      for (x = 0; x < bmp->w; x++) {
         int check = ((x >> 4) ^ (y >> 4)) & 1;
         putpixel(bmp, x, y, tubefx_rgb16(check ? 40 + x / 2 : 200, 60 + y / 2, check ? 160 : 40 + x / 3));
      }
}

static void make_gradient(BITMAP *bmp)
{
   int x, y;
   for (y = 0; y < bmp->h; y++)
      for (x = 0; x < bmp->w; x++)
         putpixel(bmp, x, y, tubefx_rgb16(x * 255 / bmp->w, y * 255 / bmp->h, 255 - x * 255 / bmp->w));
}

struct particle {
   float x, y, vx, vy;
   uint16_t colour;
};

static void launch(struct particle *p)
{
   p->x = PANEL_W / 2 + (float)(rand() % 100) / 25.0f;
   p->y = PANEL_H - 10;
   p->vx = (float)(rand() % 2001 - 1000) / 1000.0f;
   p->vy = -2.0f - (float)(rand() % 1000) / 500.0f;
   p->colour = tubefx_rgb16(255, 160 + rand() % 96, 64 + rand() % 192);
}

/* Trail: the last frame faded by 22/32 toward black, then new lines on top. */
static void draw_trail(BITMAP *prev, BITMAP *cur, int t)
{
   int i;
   clear_to_color(cur, 0);
   trail_blend16(prev, cur);
   for (i = 0; i < 6; i++) {
      float a = (float)t * 0.031f + (float)i * 1.0472f;
      float r = 60.0f + 30.0f * sinf((float)t * 0.017f + (float)i);
      float cx = PANEL_W / 2.0f, cy = PANEL_H / 2.0f;
      float x1 = cx + cosf(a) * 15.0f, y1 = cy + sinf(a) * 15.0f;
      float x2 = cx + cosf(a) * r * 1.6f, y2 = cy + sinf(a) * r;
      uint16_t colour = tubefx_rgb16(140 + 20 * i, 255 - 25 * i, 255);
      /* Two lines half a pixel apart make one a little bolder. */
      aa_line16(cur, x1, y1, x2, y2, colour);
      aa_line16(cur, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f, colour);
   }
}

static void usage(void)
{
   fputs("Usage: tubefx_example [IMAGE.pcx]\n"
         "Shows four effects of the tubefx Allegro 4 layer live in a 640x400 window: a motion\n"
         "trail behind anti-aliased lines, a tint, a four-corner crossfade between the image\n"
         "and a pattern, and sub-pixel splats.  IMAGE.pcx is XMetal.pcx in the current\n"
         "directory unless named; without it a made-up pattern stands in.  Any key ends it.\n"
         "\n"
         "  --help  print this and exit\n",
         stdout);
}

int main(int argc, char **argv)
{
   const char *image_file = "XMetal.pcx";
   BITMAP *image, *pattern, *trail[2], *tinted, *faded, *sparks;
   PALETTE palette;
   struct particle particles[PARTICLES];
   int t = 0, shown = -1, i;

   /* "--" ends the options, so that a file named like one can be given. */
   for (i = 1; i < argc; i++) {
      const char *arg = argv[i];
      if (strcmp(arg, "--help") == 0) {
         usage();
         return 0;
      }
      if (strcmp(arg, "--") == 0) {
         if (++i == argc)
            break;
         arg = argv[i];
      } else if (arg[0] == '-' && arg[1] != '\0') {
         fprintf(stderr, "tubefx_example: unknown option '%s'\nTry 'tubefx_example --help'.\n", arg);
         return 2;
      }
      if (i + 1 < argc) {
         fprintf(stderr, "tubefx_example: one image at most ('%s' and '%s')\nTry 'tubefx_example --help'.\n",
                 arg, argv[i + 1]);
         return 2;
      }
      image_file = arg;
   }

   if (allegro_init() != 0) {
      fprintf(stderr, "tubefx_example: cannot start Allegro: %s\n",
              allegro_error[0] ? allegro_error : "no system driver (is DISPLAY set?)");
      return 1;
   }
   install_keyboard();
   install_timer();
   set_color_depth(16);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 2 * PANEL_W, 2 * PANEL_H, 0, 0) != 0) {
      fprintf(stderr, "tubefx_example: cannot open a %dx%d window (is DISPLAY set?): %s\n", 2 * PANEL_W,
              2 * PANEL_H, allegro_error);
      return 1;
   }
   set_window_title("tubefx example - any key ends it");
   set_close_button_callback(close_button);
   start_terminal_keys();

   image = create_bitmap_ex(16, PANEL_W, PANEL_H);
   pattern = create_bitmap_ex(16, PANEL_W, PANEL_H);
   trail[0] = create_bitmap_ex(16, PANEL_W, PANEL_H);
   trail[1] = create_bitmap_ex(16, PANEL_W, PANEL_H);
   tinted = create_bitmap_ex(16, PANEL_W, PANEL_H);
   faded = create_bitmap_ex(16, PANEL_W, PANEL_H);
   sparks = create_bitmap_ex(16, PANEL_W, PANEL_H);
   if (!image || !pattern || !trail[0] || !trail[1] || !tinted || !faded || !sparks) {
      allegro_exit();
      fprintf(stderr, "tubefx_example: out of memory\n");
      return 1;
   }
   make_pattern(pattern);
   if (load_fitted(image, image_file, palette) != 0) {
      fprintf(stderr, "tubefx_example: cannot load %s; showing a pattern instead\n", image_file);
      make_gradient(image);
   }
   clear_to_color(trail[0], 0);
   clear_to_color(trail[1], 0);
   clear_to_color(sparks, 0);
   srand(1);
   for (i = 0; i < PARTICLES; i++) {
      launch(&particles[i]);
      particles[i].y -= (float)(rand() % PANEL_H);
   }

   LOCK_VARIABLE(ticks);
   LOCK_FUNCTION(tick);
   install_int_ex(tick, BPS_TO_TIMER(60));

   while (!keypressed() && !close_requested && !terminal_key()) {
      /* One step of every effect per tick, then one picture. */
      while (t < ticks) {
         int level = (int)(127.5f + 127.5f * sinf((float)t * 0.03f));
         int sweep = (int)(128.0f + 128.0f * sinf((float)t * 0.02f));

         draw_trail(trail[t & 1], trail[(t + 1) & 1], t);

         tint16(image, tinted, (t / 200) & 1 ? tubefx_rgb16(0, 64, 255) : tubefx_rgb16(255, 40, 0), level);

         corner_fade16(faded, image, pattern, sweep, 256 - sweep, sweep, 256 - sweep);

         tint16(sparks, sparks, 0, 40);
         for (i = 0; i < PARTICLES; i++) {
            struct particle *p = &particles[i];
            p->x += p->vx;
            p->y += p->vy;
            p->vy += 0.03f;
            if (splat16(sparks, p->x, p->y, p->colour) != 0 && p->vy > 0.0f)
               launch(p);
         }
         t++;
      }
      if (shown == t) {
         rest(1);
         continue;
      }
      shown = t;
      textout_ex(trail[t & 1], font, "trail_blend16 + aa_line16", 4, 4, tubefx_rgb16(255, 255, 255), -1);
      textout_ex(tinted, font, "tint16", 4, 4, tubefx_rgb16(255, 255, 255), -1);
      textout_ex(faded, font, "corner_fade16", 4, 4, tubefx_rgb16(255, 255, 255), -1);
      blit(trail[t & 1], screen, 0, 0, 0, 0, PANEL_W, PANEL_H);
      blit(tinted, screen, 0, 0, PANEL_W, 0, PANEL_W, PANEL_H);
      blit(faded, screen, 0, 0, 0, PANEL_H, PANEL_W, PANEL_H);
      blit(sparks, screen, 0, 0, PANEL_W, PANEL_H, PANEL_W, PANEL_H);
      textout_ex(screen, font, "splat16", PANEL_W + 4, PANEL_H + 4, makecol(255, 255, 255), -1);
   }
   if (keypressed())
      readkey();

   restore_terminal();
   remove_int(tick);
   destroy_bitmap(image);
   destroy_bitmap(pattern);
   destroy_bitmap(trail[0]);
   destroy_bitmap(trail[1]);
   destroy_bitmap(tinted);
   destroy_bitmap(faded);
   destroy_bitmap(sparks);
   return 0;
}
END_OF_MAIN()
