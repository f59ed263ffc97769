/* The tubefx core from SDL2: one scene drawn straight into two SDL
 * surfaces, RGB565 (left) and XRGB8888 (right), each 320x200, shown side by
 * side in sharp K x K blocks.  No Allegro.
 *
 *   tubefx_sdl2 [--frame=N] [--scale=K] [--texture=FILE.ppm] [--dump=FILE.ppm]
 *
 * A surface is a view as it is: pixels = surface->pixels, pitch =
 * surface->pitch.  The 32-bit surface is XRGB8888, not ARGB8888: the
 * routines leave the top byte of every pixel they mix 0, which ARGB8888
 * reads as fully transparent.
 */
#include <SDL.h>
#include <tubefx/core.h>

#include "options.h"
#include "scene.h"
#include "stdin_keys.h"

#include <stdio.h>
#include <stdlib.h>

#define PROGRAM "tubefx_sdl2"
#define TITLE "tubefx_sdl2 - RGB565 left, XRGB8888 right - any key ends it"

/* One line: which display could not be opened, and SDL's reason. */
static void no_display(void)
{
   const char *display = getenv("DISPLAY");
   if (display && *display)
      fprintf(stderr, "%s: cannot open the display %s: %s\n", PROGRAM, display, SDL_GetError());
   else
      fprintf(stderr, "%s: cannot open a display (DISPLAY is not set): %s\n", PROGRAM, SDL_GetError());
}

static tubefx_view view_of_surface(const SDL_Surface *s)
{
   tubefx_view v;
   v.pixels = s->pixels;
   v.pitch = s->pitch;
   v.w = s->w;
   v.h = s->h;
   v.depth = s->format->BitsPerPixel;
   return v;
}

/* Frames up to `last` into the surfaces. */
static void draw_frames(struct scene *scene, SDL_Surface *s16, SDL_Surface *s32, int last)
{
   tubefx_view v16, v32;
   if (SDL_MUSTLOCK(s16))
      SDL_LockSurface(s16);
   if (SDL_MUSTLOCK(s32))
      SDL_LockSurface(s32);
   v16 = view_of_surface(s16);
   v32 = view_of_surface(s32);
   while (scene->frame <= last)
      scene_draw(scene, &v16, &v32);
   if (SDL_MUSTLOCK(s32))
      SDL_UnlockSurface(s32);
   if (SDL_MUSTLOCK(s16))
      SDL_UnlockSurface(s16);
}

/* Both surfaces scaled into the window's own surface (SDL converts the
 * RGB565 one to the window's format), then shown. */
static void present(SDL_Window *window, SDL_Surface *s16, SDL_Surface *s32, int scale)
{
   SDL_Surface *screen = SDL_GetWindowSurface(window);
   SDL_Rect left, right;
   if (!screen)
      return;
   left.x = 0;
   left.y = 0;
   left.w = SCENE_W * scale;
   left.h = SCENE_H * scale;
   right = left;
   right.x = SCENE_W * scale;
   SDL_BlitScaled(s16, NULL, screen, &left);
   SDL_BlitScaled(s32, NULL, screen, &right);
   SDL_UpdateWindowSurface(window);
}

int main(int argc, char **argv)
{
   struct options o;
   struct scene scene;
   SDL_Window *window;
   SDL_Surface *s16, *s32;
   char why[512];
   int done = 0;
   Uint64 next;

   if (parse_options(argc, argv, 0, &o, why, sizeof why) != 0) {
      fprintf(stderr, "%s: %s\n", PROGRAM, why);
      print_usage(stderr, PROGRAM, "", 0);
      return 2;
   }
   if (o.help) {
      print_usage(stdout, PROGRAM,
                  "Shows the tubefx core's effects live with SDL2: the scene on an RGB565 surface (left)\n"
                  "and an XRGB8888 one (right), each 320x200 in blocks of K x K pixels.",
                  0);
      return 0;
   }
   if (o.dump)
      return dump_frame(PROGRAM, &o);
   if (scene_init(&scene, o.texture, why, sizeof why) != 0) {
      fprintf(stderr, "%s: %s\n", PROGRAM, why);
      return 1;
   }

   /* Only drivers that show a window: without this SDL falls back on its
    * offscreen driver when there is no display.  Wayland only where a
    * compositor is named (probing it elsewhere prints a line of its own);
    * SDL_VIDEODRIVER in the environment still chooses. */
   SDL_SetHint(SDL_HINT_VIDEODRIVER, getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
   /* The window's surface as the video driver's own image (on X11 an
    * XImage), not an OpenGL texture: no GL library loaded, and no window
    * made again with a GL visual after it first shows. */
   SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
   if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      no_display();
      scene_free(&scene);
      return 1;
   }
   window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 2 * SCENE_W * o.scale,
                             SCENE_H * o.scale, 0);
   s16 = SDL_CreateRGBSurfaceWithFormat(0, SCENE_W, SCENE_H, 16, SDL_PIXELFORMAT_RGB565);
   s32 = SDL_CreateRGBSurfaceWithFormat(0, SCENE_W, SCENE_H, 32, SDL_PIXELFORMAT_XRGB8888);
   if (!window || !s16 || !s32) {
      fprintf(stderr, "%s: cannot open a %dx%d window: %s\n", PROGRAM, 2 * SCENE_W * o.scale,
              SCENE_H * o.scale, SDL_GetError());
      SDL_Quit();
      scene_free(&scene);
      return 1;
   }
   stdin_keys_start();

   if (o.frame >= 0)
      draw_frames(&scene, s16, s32, o.frame);
   next = SDL_GetTicks64();
   while (!done) {
      SDL_Event e;
      Uint64 now;
      while (SDL_PollEvent(&e))
         if (e.type == SDL_KEYDOWN || e.type == SDL_QUIT)
            done = 1;
      if (stdin_key())
         done = 1;
      if (done)
         break;
      /* 60 frames a second; a still frame is shown again as often, which
       * also repaints the window after it was covered. */
      if (o.frame < 0)
         draw_frames(&scene, s16, s32, scene.frame);
      present(window, s16, s32, o.scale);
      next += 1000 / 60;
      now = SDL_GetTicks64();
      if (next > now)
         SDL_Delay((Uint32)(next - now));
      else
         next = now;
   }

   stdin_keys_stop();
   SDL_FreeSurface(s16);
   SDL_FreeSurface(s32);
   SDL_DestroyWindow(window);
   SDL_Quit();
   scene_free(&scene);
   return 0;
}
