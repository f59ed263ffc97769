// The tube demo: start-up, the frame loop until a key is waiting, shutdown.
#include <allegro.h>
#include <tubefx/effects.h>

#include "conio.h"
#include "frame.h"
#include "retrace.h"
#include "tube.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char texture_file[] = "XMetal.pcx";

// Closes the window (if any) and ends with status 1.  The terminal is
// restored by the keyboard layer's exit handler.
[[noreturn]] void fail()
{
   allegro_exit();
   std::exit(1);
}

std::string current_directory()
{
   std::string dir(4096, '\0');
   if (!getcwd(dir.data(), dir.size()))
      return std::string("(unknown: ") + std::strerror(errno) + ")";
   dir.resize(std::strlen(dir.c_str()));
   return dir;
}

// Why the texture did not load, found after the loader refused it.
std::string texture_problem()
{
   struct stat st;
   if (stat(texture_file, &st) != 0)
      return std::strerror(errno);
   if (S_ISDIR(st.st_mode))
      return "it is a directory";
   if (access(texture_file, R_OK) != 0)
      return std::strerror(errno);
   return "not a PCX image that can be loaded";
}

// Where the library found no display to open, say how to get one.
void explain_display()
{
   const char *display = std::getenv("DISPLAY");
   if (!display || !*display)
      std::fprintf(stderr, "tube_demo: DISPLAY is not set; run it in an X session, or under a virtual one: "
                           "Xvfb :99 -screen 0 640x480x16 & DISPLAY=:99 ./tube_demo\n");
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

int main()
{
   init_tube();
   if (allegro_init() != 0) {
      // The library's only system driver here is X's: it failed to open the display.
      const char *display = std::getenv("DISPLAY");
      std::fprintf(stderr,
                   "tube_demo: cannot start the Allegro library: %s (no X display could be opened%s%s)\n",
                   *allegro_error ? allegro_error : "no system driver", display && *display ? " at " : "",
                   display && *display ? display : "");
      explain_display();
      return 1;
   }
   set_color_depth(16);
   if (set_gfx_mode(GFX_AUTODETECT, 320, 200, 0, 0) != 0) {
      std::string error = allegro_error;
      std::fprintf(stderr, "tube_demo: cannot set a 320x200 16-bit graphics mode: %s\n", error.c_str());
      explain_display();
      fail();
   }
   texture = create_or_fail(512, 512);
   if (load_fitted(texture, texture_file, image_palette) != 0) {
      std::string dir = current_directory();
      std::fprintf(stderr, "tube_demo: cannot load the texture \"%s\" from the directory %s: %s\n",
                   texture_file, dir.c_str(), texture_problem().c_str());
      fail();
   }
   frame_buffer[0] = create_or_fail(320, 200);
   frame_buffer[1] = create_or_fail(320, 200);
   // Cleared, so the first frames fade in from black.
   clear_bitmap(frame_buffer[0]);
   clear_bitmap(frame_buffer[1]);
   set_trans_blender(255, 255, 255, 128);

   for (;;) {
      compose_frame();
      wait_retrace();   // the library's vsync() returns at once on X: this waits at 70 Hz
      blit(draw_buffer, screen, 0, 0, 0, 0, 320, 200);
      if (kbhit())
         break;
   }

   getch();
   destroy_bitmap(frame_buffer[0]);
   destroy_bitmap(frame_buffer[1]);
   destroy_bitmap(texture);
   allegro_exit();
   return 0;
}
END_OF_MAIN()
