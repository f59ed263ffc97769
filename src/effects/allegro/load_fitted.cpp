#include <allegro.h>

#include <tubefx/effects.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allegro/checked_bitmap.h"
#include "allegro/load_fitted_mem.h"
#include "core/pcx.h"

// The library's PCX loader trusts the file's header: an inverted window
// comes back as a bitmap of negative size, a huge one overflows the size of
// the allocation and crashes, a short scan line or short data leaves pixels
// it never read, and an 8-bit image without its 256-colour palette takes
// its colours from whatever the palette held.  So the file is read into
// memory once and checked there, by the core's checks of a PCX file
// (pcx.h), and only bytes that the loader decodes exactly as stored are
// handed to it, the same bytes, through a packfile that reads from the
// buffer.

using tubefx::load_fitted_max_file;
using tubefx::load_fitted_mem;
using tubefx::pcx_header_size;

namespace {

const int header_size = pcx_header_size;

// A read-only packfile over a buffer, for the loader.
struct memory_file {
   const unsigned char *data;
   size_t size, pos;
};

int mem_fclose(void *)
{
   return 0;
}

int mem_getc(void *user)
{
   memory_file *m = static_cast<memory_file *>(user);
   return m->pos < m->size ? m->data[m->pos++] : EOF;
}

int mem_ungetc(int c, void *user)
{
   memory_file *m = static_cast<memory_file *>(user);
   if (m->pos == 0 || m->data[m->pos - 1] != (c & 0xFF))
      return EOF;
   m->pos--;
   return c & 0xFF;
}

long mem_fread(void *p, long n, void *user)
{
   memory_file *m = static_cast<memory_file *>(user);
   if (n <= 0)
      return 0;
   size_t k = m->size - m->pos < size_t(n) ? m->size - m->pos : size_t(n);
   std::memcpy(p, m->data + m->pos, k);
   m->pos += k;
   return long(k);
}

int mem_putc(int, void *)
{
   return EOF;
}
long mem_fwrite(const void *, long, void *)
{
   return 0;
}

// Forward from the current position, as pack_fseek.
int mem_fseek(void *user, int offset)
{
   memory_file *m = static_cast<memory_file *>(user);
   if (offset < 0 || size_t(offset) > m->size - m->pos)
      return -1;
   m->pos += size_t(offset);
   return 0;
}

int mem_feof(void *user)
{
   memory_file *m = static_cast<memory_file *>(user);
   return m->pos >= m->size;
}

int mem_ferror(void *)
{
   return 0;
}

const PACKFILE_VTABLE memory_vtable = {mem_fclose, mem_getc,  mem_ungetc, mem_fread, mem_putc,
                                       mem_fwrite, mem_fseek, mem_feof,   mem_ferror};

// Reads up to n bytes at buf; returns the count read, or -1 on an error.
long read_full(int fd, unsigned char *buf, long n)
{
   long done = 0;
   while (done < n) {
      ssize_t got = read(fd, buf + done, size_t(n - done));
      if (got < 0 && errno == EINTR)
         continue;
      if (got < 0)
         return -1;
      if (got == 0)
         break;
      done += got;
   }
   return done;
}

struct fd_closer {
   int fd;
   ~fd_closer()
   {
      close(fd);
   }
};

}   // namespace

int tubefx::load_fitted_mem(BITMAP *target, const unsigned char *data, size_t size, PALETTE palette)
{
   if (!target)
      return TUBEFX_LOAD_FAILED;
   tubefx::pcx_layout layout;
   if (!tubefx::pcx_taken(data, size, &layout))
      return TUBEFX_LOAD_REFUSED;
   memory_file file = {data, size, 0};
   PACKFILE *f = pack_fopen_vtable(&memory_vtable, &file);
   if (!f)
      return TUBEFX_LOAD_FAILED;
   PALETTE loaded;
   std::memset(loaded, 0, sizeof loaded);
   BITMAP *image = load_pcx_pf(f, loaded);
   pack_fclose(f);
   if (!image)
      return TUBEFX_LOAD_FAILED;
   if (bitmap_color_depth(image) != bitmap_color_depth(target) || image->w <= 0 || image->h <= 0) {
      destroy_bitmap(image);
      return TUBEFX_LOAD_FAILED;
   }
   stretch_blit(image, target, 0, 0, image->w, image->h, 0, 0, target->w, target->h);
   destroy_bitmap(image);
   if (palette)
      std::memcpy(palette, loaded, sizeof loaded);
   return TUBEFX_LOAD_OK;
}

int load_fitted(BITMAP *target, const char *filename, PALETTE palette)
{
   CHECK_TARGET(target);
   if (!target)
      return TUBEFX_LOAD_FAILED;   // nothing to fill: the file is not opened
   if (!filename)
      return TUBEFX_LOAD_CANNOT_OPEN;
   // Non-blocking, so that a FIFO or a device is refused instead of waited on.
   int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0)
      return TUBEFX_LOAD_CANNOT_OPEN;
   fd_closer closer{fd};
   struct stat st;
   if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
      return TUBEFX_LOAD_CANNOT_OPEN;
   if (st.st_size < header_size || st.st_size > load_fitted_max_file)
      return TUBEFX_LOAD_REFUSED;
   // The header first, so that a file refused by it is not read further.
   unsigned char header[header_size];
   long got = read_full(fd, header, header_size);
   if (got < 0)
      return TUBEFX_LOAD_CANNOT_OPEN;
   tubefx::pcx_layout layout;
   if (got < header_size || !tubefx::pcx_header_taken(header, &layout))
      return TUBEFX_LOAD_REFUSED;
   // The rest, at most the size seen above: a file that grows meanwhile is
   // cut there, one that shrinks is taken as it is now.
   long size = long(st.st_size);
   std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size_t(size)]);
   if (!data)
      return TUBEFX_LOAD_FAILED;
   std::memcpy(data.get(), header, header_size);
   got = read_full(fd, data.get() + header_size, size - header_size);
   if (got < 0)
      return TUBEFX_LOAD_CANNOT_OPEN;
   return load_fitted_mem(target, data.get(), size_t(header_size + got), palette);
}
