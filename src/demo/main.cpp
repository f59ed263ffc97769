// The tube demo: the command line, start-up, the frame loop until a key is
// waiting or an end signal came (Alt+Enter switching between full screen
// and a window), shutdown.
#include <allegro.h>
#include <tubefx/effects.h>

#include "conio.h"
#include "frame.h"
#include "options.h"
#include "places.h"
#include "present.h"
#include "retrace.h"
#include "tube.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef TUBE_DEMO_VERSION
#define TUBE_DEMO_VERSION "unknown"
#endif
// The data directory relative to the program's (or absolute), from CMake.
#ifndef TUBE_DEMO_DATA_DIR
#define TUBE_DEMO_DATA_DIR "../share/tubefx"
#endif

namespace {

// Closes the window (if any) and ends with status 1.  The terminal is
// restored by the keyboard layer's exit handler.
[[noreturn]] void fail()
{
   stop_present();
   allegro_exit();
   std::exit(1);
}

// Loads the texture from the first of its places that has a file of that
// name (texture_places: the current directory, then the installed data).
// False, with one line on stderr, when there is none or it does not load.
bool load_texture()
{
   const std::string cwd = current_dir();
   std::string why;
   const std::string place = find_texture(texture_places(cwd, own_path(), TUBE_DEMO_DATA_DIR), !cwd.empty(), why);
   if (place.empty()) {
      std::fprintf(stderr, "tube_demo: cannot find the texture %s: %s\n", texture_name, why.c_str());
      return false;
   }
   if (load_fitted(texture, place.c_str(), image_palette) == 0)
      return true;
   std::string problem = unreadable_reason(place);
   std::fprintf(stderr, "tube_demo: cannot load the texture %s: %s\n", place.c_str(),
                problem.empty() ? "not a PCX image that can be loaded" : problem.c_str());
   return false;
}

demo_options options;
int desktop_w, desktop_h;
bool windowed = false;   // the mode now set

// Sets the mode for full screen (the whole desktop, the picture centred in
// it) or a window the size of the picture, and prepares the copy.  The
// first mode comes from the library's automatic choice, as a full screen
// unless --window; a switch asks for the other kind.  False with
// allegro_error set when the library refuses.
bool set_mode(bool window, bool first)
{
   demo_options o = options;
   o.window = window;
   placement p;
   std::string refused = choose_placement(o, desktop_w, desktop_h, p);
   if (!refused.empty()) {
      std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "%s", refused.c_str());
      return false;
   }
   int card = window ? GFX_AUTODETECT_WINDOWED : first ? GFX_AUTODETECT : GFX_AUTODETECT_FULLSCREEN;
   int w = window ? p.w : desktop_w, h = window ? p.h : desktop_h;
   if (set_gfx_mode(card, w, h, 0, 0) != 0)
      return false;
   // The library's configuration may choose a window for the automatic
   // driver: it is then the size of the desktop, the picture centred in it.
   windowed = is_windowed_mode() != 0;
   set_window_title("tube_demo");
   if (!start_present(p))
      fail();
   return true;
}

// Alt+Enter: the other kind of mode, or back to this one if it cannot be set.
void switch_mode()
{
   stop_present();
   bool want = !windowed;
   if (set_mode(want, false))
      return;
   std::string why = allegro_error;
   if (!set_mode(!want, false)) {
      std::fprintf(stderr, "tube_demo: cannot set a %s mode (%s), nor return to the %s one: %s\n",
                   want ? "window" : "full screen", why.c_str(), want ? "full screen" : "window", allegro_error);
      fail();
   }
}

BITMAP *create_or_fail(int w, int h)
{
   BITMAP *bmp = create_bitmap(w, h);
   if (!bmp) {
      std::fprintf(stderr, "tube_demo: cannot create a %dx%d bitmap: out of memory\n", w, h);
      fail();
   }
   return bmp;
}

}   // namespace

int main(int argc, char **argv)
{
   std::string refused = parse_options(std::vector<std::string>(argv + 1, argv + argc), options);
   if (!refused.empty()) {
      std::fputs(refusal_text(refused).c_str(), stderr);
      return 2;
   }
   if (options.help) {
      std::fputs(usage_text().c_str(), stdout);
      return 0;
   }
   if (options.version) {
      std::printf("tube_demo %s\n", TUBE_DEMO_VERSION);
      return 0;
   }
   init_tube();
   if (allegro_init() != 0) {
      // The library's only system driver here is X's: it found no display.
      const char *display = std::getenv("DISPLAY");
      if (!display || !*display)
         std::fprintf(stderr, "tube_demo: DISPLAY is not set: run it in an X session, or on a virtual X server: "
                              "Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 tube_demo\n");
      else
         std::fprintf(stderr, "tube_demo: cannot open the X display %s%s%s\n", display, *allegro_error ? ": " : "",
                      allegro_error);
      return 1;
   }
   // Ctrl-C and the other end signals end the frame loop quietly, in place
   // of the library's handlers that allegro_init has just installed.
   catch_end_signals();
   // The 16-bit mode fixes the frames' pixel layout; it comes before any bitmap.
   set_color_depth(16);
   if (get_desktop_resolution(&desktop_w, &desktop_h) != 0) {
      std::fprintf(stderr, "tube_demo: cannot find the size of the screen\n");
      fail();
   }
   placement check;
   std::string too_big = choose_placement(options, desktop_w, desktop_h, check);
   if (!too_big.empty()) {
      std::fputs(refusal_text(too_big).c_str(), stderr);
      allegro_exit();
      return 2;
   }
   if (!set_mode(options.window, true)) {
      std::string error = allegro_error;
      std::fprintf(stderr, "tube_demo: cannot set a %dx%d 16-bit graphics mode: %s\n",
                   options.window ? check.w : desktop_w, options.window ? check.h : desktop_h, error.c_str());
      fail();
   }
   texture = create_or_fail(512, 512);
   if (!load_texture())
      fail();
   frame_buffer[0] = create_or_fail(320, 200);
   frame_buffer[1] = create_or_fail(320, 200);
   // Cleared, so the first frames fade in from black.
   clear_bitmap(frame_buffer[0]);
   clear_bitmap(frame_buffer[1]);
   set_trans_blender(255, 255, 255, 128);

   for (;;) {
      compose_frame();
      wait_retrace();   // the library's vsync() returns at once on X: this waits at 70 Hz
      present_frame(draw_buffer);
      if (take_mode_switch())
         switch_mode();
      if (end_signal() || kbhit())
         break;
   }

   // A key is taken; a signal is not a key and leaves any key waiting.
   const int sig = end_signal();
   if (!sig)
      getch();
   stop_present();
   destroy_bitmap(frame_buffer[0]);
   destroy_bitmap(frame_buffer[1]);
   destroy_bitmap(texture);
   allegro_exit();
   if (sig)
      end_by_signal(sig);   // as the signal ends a program by default: a shell sees 128 + sig
   return 0;
}
END_OF_MAIN()
