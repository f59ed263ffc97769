// tube_demo_sdl2: the tube demo on SDL2, its frames composed by the core
// alone (frame_core.h), so the frames of tube_demo, pixel for pixel, on X11,
// on Wayland and wherever SDL2 runs, with no Allegro.  tube_demo's command
// line, scale, texture places, terminal keys, quiet signals and 70 Hz clock,
// shared with it; --dump=N writes one frame as a PPM instead of showing any.
#include <SDL.h>
#include <tubefx/core.h>

#include "frame_core.h"
#include "options.h"
#include "places.h"
#include "retrace.h"
#include "terminal.h"
#include "tube.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const char *const program = sdl2_demo_cli.name;

// The pixels the views name: the texture and the two frame buffers, black
// at the start, so that the first frames fade in from black as tube_demo's.
uint16_t texture_pixels[512 * 512];
uint16_t frame_pixels[2][frame_w * frame_h];

void set_up_views()
{
   core_texture = {texture_pixels, 512 * 2, 512, 512, 16};
   for (int i = 0; i < 2; i++)
      core_frame_buffer[i] = {frame_pixels[i], frame_w * 2, frame_w, frame_h, 16};
}

// ---- the texture ---------------------------------------------------------------------

// Reads the whole file at path into data.  "" or why it cannot be read.
std::string read_file(const std::string &path, std::vector<unsigned char> &data)
{
   int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
   if (fd < 0) {
      std::string why = unreadable_reason(path);
      return why.empty() ? std::strerror(errno) : why;
   }
   struct stat st;
   std::string why;
   if (fstat(fd, &st) != 0)
      why = std::strerror(errno);
   else if (S_ISDIR(st.st_mode))
      why = "it is a directory";
   else if (!S_ISREG(st.st_mode))
      why = "not a regular file";
   else if (uint64_t(st.st_size) > uint64_t(TUBEFX_PCX_MAX_FILE))
      why = "not a PCX image that can be loaded (larger than any that is taken)";
   if (why.empty()) {
      data.resize(size_t(st.st_size));
      size_t got = 0;
      while (got < data.size()) {
         ssize_t n = read(fd, data.data() + got, data.size() - got);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "the file grew shorter while it was read";
            break;
         }
         got += size_t(n);
      }
   }
   close(fd);
   return why;
}

// Loads the texture as tube_demo does, from the first of its places that
// has a file of that name, decoded and stretched over the 512x512 texture by
// the core as the Allegro 4 layer's load_fitted does through the library.
// False, with one line on stderr, when there is none or it does not load.
bool load_texture()
{
   const std::string cwd = current_dir();
   std::string why;
   const std::string place = find_texture(texture_places(cwd, own_path(), TUBE_DEMO_DATA_DIR), !cwd.empty(), why);
   if (place.empty()) {
      std::fprintf(stderr, "%s: cannot find the texture %s: %s\n", program, texture_name, why.c_str());
      return false;
   }
   std::vector<unsigned char> file;
   why = read_file(place, file);
   int w = 0, h = 0;
   if (why.empty() && tubefx_pcx_info(file.data(), file.size(), &w, &h) != TUBEFX_PCX_OK)
      why = "not a PCX image that can be loaded";
   if (!why.empty()) {
      std::fprintf(stderr, "%s: cannot load the texture %s: %s\n", program, place.c_str(), why.c_str());
      return false;
   }
   std::vector<uint16_t> image(size_t(w) * size_t(h));
   const tubefx_view image_view = {image.data(), ptrdiff_t(w) * 2, w, h, 16};
   if (tubefx_pcx_decode16(file.data(), file.size(), &image_view) != TUBEFX_PCX_OK) {
      std::fprintf(stderr, "%s: cannot load the texture %s: not a PCX image that can be loaded\n", program,
                   place.c_str());
      return false;
   }
   tubefx_stretch16(&core_texture, &image_view);
   return true;
}

// ---- --dump=N ----------------------------------------------------------------------------

// 5 and 6 bits to 8 by repeating the top bits.
uint32_t widen5(uint32_t v)
{
   return v << 3 | v >> 2;
}
uint32_t widen6(uint32_t v)
{
   return v << 2 | v >> 4;
}

// Frame n, composed from the start, as a binary PPM on standard output.
int dump_frame(int n)
{
   if (isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "%s: --dump writes a binary picture, not for a terminal: send it to a file "
                           "(%s --dump=%d > frame.ppm)\n",
                   program, program, n);
      return 1;
   }
   if (!load_texture())
      return 1;
   for (int i = 0; i < n; i++)
      compose_frame_core();
   static unsigned char ppm[32 + frame_w * frame_h * 3];
   int at = std::snprintf(reinterpret_cast<char *>(ppm), 32, "P6\n%d %d\n255\n", frame_w, frame_h);
   const tubefx_view &f = *core_draw_buffer;
   for (int y = 0; y < frame_h; y++) {
      const uint16_t *row = reinterpret_cast<const uint16_t *>(static_cast<const char *>(f.pixels) + y * f.pitch);
      for (int x = 0; x < frame_w; x++) {
         uint32_t p = row[x];
         ppm[at++] = uint8_t(widen5(p >> 11 & 31));
         ppm[at++] = uint8_t(widen6(p >> 5 & 63));
         ppm[at++] = uint8_t(widen5(p & 31));
      }
   }
   if (std::fwrite(ppm, 1, size_t(at), stdout) != size_t(at) || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "%s: cannot write the picture to standard output: %s\n", program, std::strerror(errno));
      return 1;
   }
   return 0;
}

// ---- the window --------------------------------------------------------------------------

demo_options options;
int desktop_w, desktop_h;
SDL_Window *window = nullptr;

// What the last picture was drawn on, and where.
SDL_Surface *drawn_on = nullptr;
int drawn_w = -1, drawn_h = -1;
uint32_t drawn_format = 0;
placement where;
uint32_t colour_lut[1 << 16];   // 5-6-5 to the surface's pixel, widened by bit repetition

// SDL's last error on one line.
std::string sdl_error()
{
   std::string e = SDL_GetError();
   for (char &c : e)
      if (c == '\n' || c == '\r')
         c = ' ';
   return e.empty() ? "no reason given" : e;
}

// Closes the window (if any), stops SDL and ends with status 1.  The
// terminal is restored by its exit handler.
[[noreturn]] void fail()
{
   if (window)
      SDL_DestroyWindow(window);
   SDL_Quit();
   std::exit(1);
}

bool fullscreen_now()
{
   return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The blocks and place of the picture on a surface of sw x sh: those the
// options give for the desktop in the present kind of mode, centred; when
// that picture does not fit the surface (a window made smaller than asked
// for), the largest that does.
placement place_on(int sw, int sh)
{
   demo_options o = options;
   o.window = !fullscreen_now();
   placement p;
   if (!choose_placement(o, desktop_w, desktop_h, p).empty() || p.w > sw || p.h > sh) {
      p.k = fit_scale(sw, sh, o.aspect);
      p.w = frame_w * p.k.kx;
      p.h = frame_h * p.k.ky;
   }
   p.x = (sw - p.w) / 2;
   p.y = (sh - p.h) / 2;
   return p;
}

// Every source pixel of the frame as a kx x ky block at the place, through
// the colour table; bpp 2 or 4 bytes per pixel.
template <class pixel>
void scale_frame(const tubefx_view &frame, SDL_Surface *s, const placement &p)
{
   char *base = static_cast<char *>(s->pixels) + ptrdiff_t(p.y) * s->pitch + ptrdiff_t(p.x) * ptrdiff_t(sizeof(pixel));
   const size_t row_bytes = size_t(p.w) * sizeof(pixel);
   for (int sy = 0; sy < frame_h; sy++) {
      const uint16_t *src = reinterpret_cast<const uint16_t *>(static_cast<const char *>(frame.pixels) + sy * frame.pitch);
      char *first = base + ptrdiff_t(sy) * p.k.ky * s->pitch;
      pixel *d = reinterpret_cast<pixel *>(first);
      for (int sx = 0; sx < frame_w; sx++) {
         const pixel c = pixel(colour_lut[src[sx]]);
         for (int i = 0; i < p.k.kx; i++)
            *d++ = c;
      }
      for (int r = 1; r < p.k.ky; r++)
         std::memcpy(first + ptrdiff_t(r) * s->pitch, first, row_bytes);
   }
}

// Shows the frame on the window's surface, scaled; a surface seen for the
// first time (a new window size or mode) is cleared to black first.
void present(const tubefx_view &frame)
{
   SDL_Surface *s = SDL_GetWindowSurface(window);
   if (!s) {
      std::fprintf(stderr, "%s: cannot draw in the window: %s\n", program, sdl_error().c_str());
      fail();
   }
   const int bytes = s->format->BytesPerPixel;
   if (bytes != 2 && bytes != 4) {
      std::fprintf(stderr, "%s: cannot draw in the window: its pixels have %d bytes, not 2 or 4\n", program, bytes);
      fail();
   }
   const bool fresh = s != drawn_on || s->w != drawn_w || s->h != drawn_h || s->format->format != drawn_format;
   if (s->format->format != drawn_format) {
      for (uint32_t i = 0; i < (1u << 16); i++)
         colour_lut[i] = SDL_MapRGB(s->format, uint8_t(widen5(i >> 11 & 31)), uint8_t(widen6(i >> 5 & 63)),
                                    uint8_t(widen5(i & 31)));
   }
   if (fresh) {
      drawn_on = s;
      drawn_w = s->w;
      drawn_h = s->h;
      drawn_format = s->format->format;
      where = place_on(s->w, s->h);
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
   }
   if (SDL_MUSTLOCK(s))
      SDL_LockSurface(s);
   if (bytes == 2)
      scale_frame<uint16_t>(frame, s, where);
   else
      scale_frame<uint32_t>(frame, s, where);
   if (SDL_MUSTLOCK(s))
      SDL_UnlockSurface(s);
   if (fresh) {
      SDL_UpdateWindowSurface(window);
   } else {
      const SDL_Rect r = {where.x, where.y, where.w, where.h};
      SDL_UpdateWindowSurfaceRects(window, &r, 1);
   }
}

// Opens the window: full screen (the whole desktop, the picture centred
// in it) or a window the size of the picture.  False when SDL refuses.
bool open_window(bool full)
{
   demo_options o = options;
   o.window = !full;
   placement p;
   choose_placement(o, desktop_w, desktop_h, p);
   const int w = full ? desktop_w : p.w, h = full ? desktop_h : p.h;
   window = SDL_CreateWindow(program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
   drawn_on = nullptr;   // the next frame clears the surface and places the picture
   // No pointer over the picture in full screen.
   SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
   return window != nullptr;
}

// Alt+Enter: the other kind of window, or back to this kind if it cannot
// be opened.  A new window, as tube_demo sets a new mode: a window made full
// screen in place needs a window manager that does it.
void switch_mode()
{
   const bool full = !fullscreen_now();
   SDL_DestroyWindow(window);
   if (open_window(full))
      return;
   const std::string why = sdl_error();
   if (!open_window(!full)) {
      std::fprintf(stderr, "%s: cannot open %s (%s), nor return to %s: %s\n", program,
                   full ? "a full screen" : "a window", why.c_str(), full ? "a window" : "the full screen",
                   sdl_error().c_str());
      fail();
   }
}

// Keys that are no key on their own, as a terminal sends nothing for them.
bool modifier_key(SDL_Keycode k)
{
   switch (k) {
   case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
   case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
   case SDLK_SCROLLLOCK:
      return true;
   default:
      return false;
   }
}

// The window's events since the last call: true when a key was pressed
// there or the window was closed.  Alt+Enter switches the mode and is no key.
bool window_ends_it()
{
   bool end = false;
   SDL_Event e;
   while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
         end = true;
      } else if (e.type == SDL_KEYDOWN) {
         const SDL_Keycode k = e.key.keysym.sym;
         if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat)
               switch_mode();
         } else if (!modifier_key(k)) {
            end = true;
         }
      }
   }
   return end;
}

// One line on why there is no display: what is unset, or which display SDL
// could not open and its reason.
void no_display()
{
   const char *x = std::getenv("DISPLAY"), *wayland = std::getenv("WAYLAND_DISPLAY"),
              *driver = std::getenv("SDL_VIDEODRIVER");
   const std::string why = sdl_error();
   if (driver && *driver)
      std::fprintf(stderr, "%s: cannot open a display with SDL_VIDEODRIVER=%s: %s\n", program, driver, why.c_str());
   else if (wayland && *wayland)
      std::fprintf(stderr, "%s: cannot open the Wayland display %s%s%s: %s\n", program, wayland,
                   x && *x ? " nor the X display " : "", x && *x ? x : "", why.c_str());
   else if (x && *x)
      std::fprintf(stderr, "%s: cannot open the X display %s: %s\n", program, x, why.c_str());
   else
      std::fprintf(stderr, "%s: neither DISPLAY nor WAYLAND_DISPLAY is set: run it in a desktop session, or on a "
                           "virtual X server: Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 %s\n",
                   program, program);
}

}   // namespace

int main(int argc, char **argv)
{
   std::string refused = parse_options(std::vector<std::string>(argv + 1, argv + argc), options, sdl2_demo_cli);
   if (!refused.empty()) {
      std::fputs(refusal_text(refused, sdl2_demo_cli).c_str(), stderr);
      return 2;
   }
   if (options.help) {
      std::fputs(usage_text(sdl2_demo_cli).c_str(), stdout);
      return 0;
   }
   if (options.version) {
      std::printf("%s %s\n", program, TUBE_DEMO_VERSION);
      return 0;
   }
   init_tube();
   set_up_views();
   if (options.dump)
      return dump_frame(options.dump);
   if (!load_texture())
      return 1;

   // The end signals are ours (catch_end_signals), not SDL's, which would
   // turn them into a quit event.
   SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
   // Only drivers that show a window: SDL would otherwise fall back on one
   // that draws nowhere when there is no display.  Wayland (first) only
   // where a compositor is named: probing for one elsewhere prints a line of
   // its own.  SDL_VIDEODRIVER in the environment still chooses.
   const char *wayland = std::getenv("WAYLAND_DISPLAY");
   SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
#endif
   if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      no_display();
      SDL_Quit();
      return 1;
   }
   // On X11 the window's surface is the driver's own image (an XImage), not
   // a texture of a GL renderer: no GL is loaded.  Elsewhere SDL may need
   // the renderer to give the window a surface at all (Wayland).
   if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
   catch_end_signals();

   SDL_DisplayMode desktop;
   if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      std::fprintf(stderr, "%s: cannot find the size of the screen: %s\n", program, sdl_error().c_str());
      fail();
   }
   desktop_w = desktop.w;
   desktop_h = desktop.h;
   placement check;
   std::string too_big = choose_placement(options, desktop_w, desktop_h, check);
   if (!too_big.empty()) {
      std::fputs(refusal_text(too_big, sdl2_demo_cli).c_str(), stderr);
      SDL_Quit();
      return 2;
   }
   if (!open_window(!options.window)) {
      std::fprintf(stderr, "%s: cannot open a %dx%d %s: %s\n", program, options.window ? check.w : desktop_w,
                   options.window ? check.h : desktop_h, options.window ? "window" : "full screen",
                   sdl_error().c_str());
      fail();
   }

   bool key = false;
   for (;;) {
      compose_frame_core();
      wait_retrace();
      present(*core_draw_buffer);
      key = window_ends_it();
      if (key || end_signal() || stdin_key_waiting())
         break;
   }

   // A key on the terminal is taken, one code of it; a signal is not a key
   // and leaves any key waiting.
   const int sig = end_signal();
   if (!sig && !key)
      take_stdin_key();
   SDL_DestroyWindow(window);
   SDL_Quit();
   if (sig)
      end_by_signal(sig);   // as the signal ends a program by default: a shell sees 128 + sig
   return 0;
}
