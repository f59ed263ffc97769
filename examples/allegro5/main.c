/* The tubefx core from Allegro 5: one scene drawn straight into two
 * locked bitmaps, ALLEGRO_PIXEL_FORMAT_RGB_565 (left) and
 * ALLEGRO_PIXEL_FORMAT_XRGB_8888 (right), each 320x200, shown side by side
 * in sharp K x K blocks.  No Allegro 4.
 *
 *   tubefx_allegro5 [--frame=N] [--scale=K] [--texture=FILE.ppm] [--dump=FILE.ppm] [--memory]
 *
 * A locked region is a view as it is: pixels = region->data, pitch =
 * region->pitch.  A video bitmap's region is usually bottom-up (negative
 * pitch, data at the top row), a memory bitmap's top-down; the routines
 * take either.  The 32-bit bitmap is XRGB_8888, not ARGB_8888: the routines
 * leave the top byte of every pixel they mix 0, which ARGB_8888 reads as
 * alpha 0 (and Allegro's default blender then adds the picture to what is
 * under it).
 */
#include <allegro5/allegro.h>
#include <tubefx/core.h>

#include "options.h"
#include "scene.h"
#include "stdin_keys.h"

#include <stdio.h>
#include <stdlib.h>

#define PROGRAM "tubefx_allegro5"
#define TITLE "tubefx_allegro5 - RGB_565 left, XRGB_8888 right - any key ends it"

/* One line: which display could not be opened. */
static void no_display(void)
{
   const char *display = getenv("DISPLAY");
   if (display && *display)
      fprintf(stderr, "%s: cannot open the display %s\n", PROGRAM, display);
   else
      fprintf(stderr, "%s: cannot open a display (DISPLAY is not set)\n", PROGRAM);
}

static tubefx_view view_of_region(const ALLEGRO_LOCKED_REGION *r, int depth)
{
   tubefx_view v;
   v.pixels = r->data;
   v.pitch = r->pitch;
   v.w = SCENE_W;
   v.h = SCENE_H;
   v.depth = depth;
   return v;
}

/* Frames up to `last` into the bitmaps, through one lock of each.  Every
 * pixel is written before it is read, so the regions need not hold the
 * bitmaps' old pixels (write-only locks).  Returns 0, or -1 when a bitmap
 * cannot be locked in its format. */
static int draw_frames(struct scene *scene, ALLEGRO_BITMAP *b16, ALLEGRO_BITMAP *b32, int last)
{
   static int told = 0;
   ALLEGRO_LOCKED_REGION *r16, *r32;
   tubefx_view v16, v32;
   r16 = al_lock_bitmap(b16, ALLEGRO_PIXEL_FORMAT_RGB_565, ALLEGRO_LOCK_WRITEONLY);
   if (!r16)
      return -1;
   r32 = al_lock_bitmap(b32, ALLEGRO_PIXEL_FORMAT_XRGB_8888, ALLEGRO_LOCK_WRITEONLY);
   if (!r32) {
      al_unlock_bitmap(b16);
      return -1;
   }
   if (!told) {
      /* Once, for the curious: the pitch each view takes as it is. */
      printf("%s: %s bitmaps, RGB_565 region pitch %d, XRGB_8888 region pitch %d\n", PROGRAM,
             al_get_bitmap_flags(b16) & ALLEGRO_MEMORY_BITMAP ? "memory" : "video", r16->pitch, r32->pitch);
      fflush(stdout);
      told = 1;
   }
   v16 = view_of_region(r16, 16);
   v32 = view_of_region(r32, 32);
   while (scene->frame <= last)
      scene_draw(scene, &v16, &v32);
   al_unlock_bitmap(b32);
   al_unlock_bitmap(b16);
   return 0;
}

/* Both bitmaps scaled onto the back buffer, copied (no blending), then
 * shown.  New bitmaps filter with the nearest pixel: sharp blocks. */
static void present(ALLEGRO_DISPLAY *display, ALLEGRO_BITMAP *b16, ALLEGRO_BITMAP *b32, int scale)
{
   float w = (float)(SCENE_W * scale), h = (float)(SCENE_H * scale);
   al_set_target_backbuffer(display);
   al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
   al_draw_scaled_bitmap(b16, 0, 0, SCENE_W, SCENE_H, 0, 0, w, h, 0);
   al_draw_scaled_bitmap(b32, 0, 0, SCENE_W, SCENE_H, w, 0, w, h, 0);
   al_flip_display();
}

int main(int argc, char **argv)
{
   struct options o;
   struct scene scene;
   ALLEGRO_DISPLAY *display;
   ALLEGRO_BITMAP *b16, *b32;
   ALLEGRO_EVENT_QUEUE *queue;
   ALLEGRO_TIMER *timer;
   char why[512];
   int done = 0, status = 0;

   if (parse_options(argc, argv, 1, &o, why, sizeof why) != 0) {
      fprintf(stderr, "%s: %s\n", PROGRAM, why);
      print_usage(stderr, PROGRAM, "", 1);
      return 2;
   }
   if (o.help) {
      print_usage(stdout, PROGRAM,
                  "Shows the tubefx core's effects live with Allegro 5: the scene on an RGB_565 bitmap (left)\n"
                  "and an XRGB_8888 one (right), each 320x200 in blocks of K x K pixels.",
                  1);
      return 0;
   }
   if (o.dump)
      return dump_frame(PROGRAM, &o);
   if (scene_init(&scene, o.texture, why, sizeof why) != 0) {
      fprintf(stderr, "%s: %s\n", PROGRAM, why);
      return 1;
   }

   if (!al_init()) {
      fprintf(stderr, "%s: cannot start Allegro 5\n", PROGRAM);
      scene_free(&scene);
      return 1;
   }
   al_set_new_display_flags(ALLEGRO_WINDOWED);
   display = al_create_display(2 * SCENE_W * o.scale, SCENE_H * o.scale);
   if (!display) {
      no_display();
      scene_free(&scene);
      return 1;
   }
   al_set_window_title(display, TITLE);

   al_set_new_bitmap_flags(o.memory ? ALLEGRO_MEMORY_BITMAP : ALLEGRO_VIDEO_BITMAP);
   al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_RGB_565);
   b16 = al_create_bitmap(SCENE_W, SCENE_H);
   al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_XRGB_8888);
   b32 = al_create_bitmap(SCENE_W, SCENE_H);
   queue = al_create_event_queue();
   timer = al_create_timer(1.0 / 60.0);
   if (!b16 || !b32 || !queue || !timer) {
      fprintf(stderr, "%s: cannot create the %s bitmaps%s\n", PROGRAM, o.memory ? "memory" : "video",
              o.memory ? "" : " (--memory uses memory bitmaps)");
      status = 1;
      goto end;
   }
   al_register_event_source(queue, al_get_display_event_source(display));
   if (al_install_keyboard())
      al_register_event_source(queue, al_get_keyboard_event_source());
   al_register_event_source(queue, al_get_timer_event_source(timer));
   stdin_keys_start();

   if (o.frame >= 0 && draw_frames(&scene, b16, b32, o.frame) != 0) {
      fprintf(stderr, "%s: cannot lock the bitmaps as RGB_565 and XRGB_8888\n", PROGRAM);
      status = 1;
      goto end;
   }
   present(display, b16, b32, o.scale);
   al_start_timer(timer);
   while (!done) {
      ALLEGRO_EVENT e;
      al_wait_for_event(queue, &e);
      if (e.type == ALLEGRO_EVENT_KEY_DOWN || e.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
         done = 1;
      } else if (e.type == ALLEGRO_EVENT_TIMER) {
         if (stdin_key()) {
            done = 1;
         } else if (al_is_event_queue_empty(queue)) {
            /* 60 frames a second (ticks that came while one was drawn are
             * dropped); a still frame is shown again as often, which also
             * repaints the window after it was covered. */
            if (o.frame < 0 && draw_frames(&scene, b16, b32, scene.frame) != 0) {
               fprintf(stderr, "%s: cannot lock the bitmaps as RGB_565 and XRGB_8888\n", PROGRAM);
               status = 1;
               done = 1;
            } else {
               present(display, b16, b32, o.scale);
            }
         }
      }
   }

end:
   stdin_keys_stop();
   if (timer)
      al_destroy_timer(timer);
   if (queue)
      al_destroy_event_queue(queue);
   if (b16)
      al_destroy_bitmap(b16);
   if (b32)
      al_destroy_bitmap(b32);
   al_destroy_display(display);
   scene_free(&scene);
   return status;
}
