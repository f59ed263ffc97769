#include <allegro.h>

#include "effects.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The library's PCX loader trusts the file's header: an inverted window
// comes back as a bitmap of negative size, a huge one overflows the size of
// the allocation and crashes, a short scan line or short data leaves pixels
// it never read, and an 8-bit image without its 256-colour palette takes
// its colours from whatever the palette held.  So the file is read here
// first, header and run-length data, and only a file the loader decodes
// exactly as stored is handed to it.

namespace {

const int max_side = 8192;
const long max_area = 16L * 1024 * 1024;   // pixels, and bytes per plane

// The loader's fields of the 128-byte PCX header.
struct pcx_header {
   int manufacturer, encoding, bits_per_pixel, planes;
   int xmin, ymin, xmax, ymax;
   int bytes_per_line;
};

int get16(const unsigned char *p) { return p[0] | p[1] << 8; }

pcx_header parse_header(const unsigned char *h)
{
   pcx_header p;
   p.manufacturer = h[0];
   p.encoding = h[2];
   p.bits_per_pixel = h[3];
   p.xmin = get16(h + 4);
   p.ymin = get16(h + 6);
   p.xmax = get16(h + 8);
   p.ymax = get16(h + 10);
   p.planes = h[65];
   p.bytes_per_line = get16(h + 66);
   return p;
}

bool header_acceptable(const pcx_header &p)
{
   if (p.manufacturer != 10 || p.encoding != 1 || p.bits_per_pixel != 8)
      return false;
   if (p.planes != 1 && p.planes != 3)
      return false;
   if (p.xmin > p.xmax || p.ymin > p.ymax)
      return false;
   long w = long(p.xmax) - p.xmin + 1, h = long(p.ymax) - p.ymin + 1;
   if (w > max_side || h > max_side)
      return false;
   // As bytes_per_line >= w, this also keeps the image within max_area pixels.
   return p.bytes_per_line >= w && p.bytes_per_line <= max_side && long(p.bytes_per_line) * h <= max_area;
}

// Buffered reads from a file descriptor; next() gives -1 at the end or on
// an error.
struct reader {
   int fd;
   unsigned char buf[65536];
   ssize_t len, pos;
   bool failed;
};

int next(reader &r)
{
   if (r.pos == r.len) {
      if (r.failed)
         return -1;
      do
         r.len = read(r.fd, r.buf, sizeof r.buf);
      while (r.len < 0 && errno == EINTR);
      r.pos = 0;
      if (r.len <= 0) {
         r.len = 0;
         r.failed = true;
         return -1;
      }
   }
   return r.buf[r.pos++];
}

// Walks the run-length data the way the loader consumes it.  Every scan line
// (bytes_per_line x planes bytes) must be there in full and no run may reach
// past its end (the loader would drop the rest of it and shift what follows).
// An 8-bit image must then carry its 256-colour palette: the loader takes
// the first marker byte 12 after the data and the 768 bytes after it.
bool data_acceptable(reader &r, const pcx_header &p)
{
   long line = long(p.bytes_per_line) * p.planes;
   long rows = long(p.ymax) - p.ymin + 1;
   for (long y = 0; y < rows; y++) {
      long x = 0;
      while (x < line) {
         int c = next(r);
         if (c < 0)
            return false;
         if ((c & 0xC0) == 0xC0) {
            x += c & 0x3F;
            if (next(r) < 0)
               return false;
         }
         else
            x++;
      }
      if (x != line)
         return false;
   }
   if (p.planes == 3)
      return true;
   int c;
   while ((c = next(r)) >= 0 && c != 12) {
   }
   if (c < 0)
      return false;
   for (int i = 0; i < 768; i++)
      if (next(r) < 0)
         return false;
   return true;
}

// 0 when the file may go to the loader, else the return value of load_fitted.
int check_file(const char *filename)
{
   // Non-blocking, so that a FIFO or a device is refused instead of waited on.
   int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0)
      return 1;
   int result = 0;
   struct stat st;
   if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return 1;
   }
   auto r = std::make_unique<reader>();
   r->fd = fd;
   unsigned char h[128];
   int i = 0, c = 0;
   while (i < 128 && (c = next(*r)) >= 0)
      h[i++] = static_cast<unsigned char>(c);
   if (i < 128)
      result = 2;
   else {
      pcx_header p = parse_header(h);
      if (!header_acceptable(p) || !data_acceptable(*r, p))
         result = 2;
   }
   close(fd);
   return result;
}

}  // namespace

int load_fitted(BITMAP *target, const char *filename, PALETTE palette)
{
   if (int refused = check_file(filename))
      return refused;
   PALETTE loaded;
   std::memset(loaded, 0, sizeof loaded);
   BITMAP *image = load_pcx(filename, loaded);
   if (!image)
      return 3;
   if (bitmap_color_depth(image) != bitmap_color_depth(target) || image->w <= 0 || image->h <= 0) {
      destroy_bitmap(image);
      return 3;
   }
   stretch_blit(image, target, 0, 0, image->w, image->h, 0, 0, target->w, target->h);
   destroy_bitmap(image);
   if (palette)
      std::memcpy(palette, loaded, sizeof loaded);
   return 0;
}
