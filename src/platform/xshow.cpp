#include "xshow.h"

#include <allegro.h>
// _xwin, the library's X driver record, and its lock: the header the
// library installs for programs that reach its X side (after allegro.h).
#include <xalleg.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display *dpy = nullptr;   // our own connection
Window win = 0;
GC gc = nullptr;
XImage *image = nullptr;
XShmSegmentInfo shm = {};
bool use_shm = false;
bool sent = false;   // a picture has been sent and maybe not yet read
int at_x, at_y;
int repeats;   // window rows for each image row

bool x_error = false;
int note_error(Display *, XErrorEvent *)
{
   x_error = true;
   return 0;
}

// Runs a few requests with errors noted instead of ending the process.
template <class F>
bool without_errors(F f)
{
   XSync(dpy, False);
   x_error = false;
   int (*before)(Display *, XErrorEvent *) = XSetErrorHandler(note_error);
   bool ok = f();
   XSync(dpy, False);
   XSetErrorHandler(before);
   return ok && !x_error;
}

bool make_image(Visual *visual, int depth, int w, int h)
{
   if (XShmQueryExtension(dpy)) {
      image = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(w), unsigned(h));
      if (image) {
         shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * unsigned(h), IPC_CREAT | 0600);
         void *at = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : reinterpret_cast<void *>(-1);
         if (at != reinterpret_cast<void *>(-1)) {
            shm.shmaddr = image->data = static_cast<char *>(at);
            shm.readOnly = True;
            // A display on another machine refuses the segment.
            use_shm = without_errors([] { return XShmAttach(dpy, &shm) != 0; });
         }
         if (shm.shmid >= 0)
            shmctl(shm.shmid, IPC_RMID, nullptr);   // freed once both sides let go
         if (use_shm)
            return true;
         if (at != reinterpret_cast<void *>(-1))
            shmdt(at);
         image->data = nullptr;
         XDestroyImage(image);
         image = nullptr;
      }
   }
   image = XCreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
   if (!image)
      return false;
   image->data = static_cast<char *>(std::malloc(size_t(image->bytes_per_line) * unsigned(h)));
   return image->data != nullptr;
}

}   // namespace

bool xshow_open(int x, int y, int w, int rows, int repeat, int mode_w, int mode_h)
{
   const char *choice = std::getenv("TUBEFX_PRESENT");
   if (choice && std::strcmp(choice, "library") == 0)
      return false;
   if (gfx_driver == nullptr || (gfx_driver->id != GFX_XWINDOWS && gfx_driver->id != GFX_XWINDOWS_FULLSCREEN))
      return false;
   // The library's connection and window, read under its lock (its event
   // thread uses them); only the window is used, on a connection of our own,
   // and only after checking it there.
   std::string name;
   XLOCK();
   if (_xwin.display && _xwin.window) {
      name = DisplayString(_xwin.display);
      win = _xwin.window;
   }
   XUNLOCK();
   if (name.empty())
      return false;
   dpy = XOpenDisplay(name.c_str());
   if (!dpy)
      return false;
   XWindowAttributes a;
   bool ok = without_errors([&] { return XGetWindowAttributes(dpy, win, &a) != 0; }) && a.width == mode_w &&
             a.height == mode_h && a.depth == 24 && a.visual->c_class == TrueColor &&
             a.visual->red_mask == 0xff0000 && a.visual->green_mask == 0xff00 &&
             a.visual->blue_mask == 0xff && make_image(a.visual, a.depth, w, rows) &&
             image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
   if (!ok) {
      xshow_close();
      return false;
   }
   gc = XCreateGC(dpy, win, 0, nullptr);
   at_x = x;
   at_y = y;
   repeats = repeat;
   sent = false;
   return true;
}

unsigned *xshow_pixels(long *pitch)
{
   if (sent)
      XSync(dpy, False);   // the server has read the last picture
   sent = false;
   *pitch = image->bytes_per_line / 4;
   return reinterpret_cast<unsigned *>(image->data);
}

void xshow_put()
{
   // One request a window row, in order from the top: each image row is
   // read repeats times in a row, from the server's cache after the first.
   const unsigned w = unsigned(image->width);
   for (int r = 0; r < image->height; r++)
      for (int i = 0; i < repeats; i++) {
         int y = at_y + r * repeats + i;
         if (use_shm)
            XShmPutImage(dpy, win, gc, image, 0, r, at_x, y, w, 1, False);
         else
            XPutImage(dpy, win, gc, image, 0, r, at_x, y, w, 1);
      }
   XFlush(dpy);
   sent = true;
}

void xshow_wait()
{
   if (sent)
      XSync(dpy, False);
   sent = false;
}

void xshow_close()
{
   if (!dpy)
      return;
   if (image) {
      if (use_shm) {
         XShmDetach(dpy, &shm);
         XSync(dpy, False);
         shmdt(shm.shmaddr);
         image->data = nullptr;
      }
      XDestroyImage(image);   // frees malloc'ed data too
   }
   if (gc)
      XFreeGC(dpy, gc);
   XCloseDisplay(dpy);
   dpy = nullptr;
   image = nullptr;
   gc = nullptr;
   use_shm = false;
   sent = false;
}
