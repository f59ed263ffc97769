// PCX files held in memory: their checks, shared with the Allegro 4 layer's
// load_fitted, and their decoding into a caller's view, without allocating.
//
// The pixels are those Allegro 4's PCX loader gives a file that the checks
// take, converted as its default colour conversion converts them to a 16-bit
// or 32-bit colour depth.  What the checks refuse is where that loader
// would go wrong: an inverted window, a size that overflows, a short line or
// short data (pixels it never reads), a run past the end of a line (the rest
// of the run lost and the next lines shifted), an 8-bit image whose palette
// is missing (colours from whatever its palette held).
#include "core/pcx.h"

#include "core/checked.h"
#include "core/core_private.h"
#include "base/picture.h"

#include <cstdint>
#include <cstring>

namespace tubefx {

namespace {

const long max_side = TUBEFX_PCX_MAX_SIDE;
const long max_area = TUBEFX_PCX_MAX_AREA;
const long palette_bytes = 768;
static_assert(TUBEFX_PCX_MAX_FILE == pcx_header_size + 2L * 3 * max_area + 1 + palette_bytes,
              "the largest file: the header, 3 planes stored as runs of one, the marker and the palette");

// A little-endian 16-bit field of the header.
long field16(const unsigned char *p)
{
   return long(p[0]) | long(p[1]) << 8;
}

// A byte with its top two bits set starts a run: its low six bits count the
// copies (0 to 63) of the byte after it.  Any other byte stands for itself.
bool is_run(unsigned c)
{
   return (c & 0xC0) == 0xC0;
}

// Walks the image data (after the header) as the loader consumes it: every
// scan line, bytes_per_line bytes of each plane, there in full, no run
// reaching past its end.  A paletted image must then have its palette: the
// first marker byte 12 after the data and 768 bytes after that.  The work is
// bounded by the size of the data.
bool data_taken(const unsigned char *data, size_t size, pcx_layout *layout)
{
   const long line = long(layout->bytes_per_line) * layout->planes;
   size_t pos = 0;
   for (long y = 0; y < layout->h; y++) {
      long x = 0;
      while (x < line) {
         if (pos == size)
            return false;
         const unsigned c = data[pos++];
         if (is_run(c)) {
            if (pos == size)
               return false;
            pos++;
            x += c & 0x3F;
         } else
            x++;
      }
      if (x != line)
         return false;
   }
   if (layout->planes == 3)
      return true;
   const void *marker = std::memchr(data + pos, 12, size - pos);
   if (!marker)
      return false;
   pos = size_t(static_cast<const unsigned char *>(marker) - data) + 1;
   if (size - pos < size_t(palette_bytes))
      return false;
   layout->palette = pcx_header_size + pos;
   return true;
}

// The bytes of run-length data one at a time, from data the checks took (so
// never past the end of a scan line).
struct run_reader {
   const unsigned char *next;   // the next code
   unsigned left;               // copies of `value` still to give
   unsigned char value;
};

inline void start_run(run_reader &r)
{
   const unsigned c = *r.next++;
   if (is_run(c)) {
      r.left = c & 0x3F;   // 0 for an empty run
      r.value = *r.next++;
   } else {
      r.left = 1;
      r.value = static_cast<unsigned char>(c);
   }
}

inline unsigned char read_byte(run_reader &r)
{
   while (r.left == 0)
      start_run(r);
   r.left--;
   return r.value;
}

// Passes over n bytes.  With n 0 nothing is read: at the end of a scan line
// the reader stays at the first code of the next one.
void skip_bytes(run_reader &r, long n)
{
   while (n > 0) {
      if (r.left == 0)
         start_run(r);
      const long k = r.left < unsigned(n) ? long(r.left) : n;
      r.left -= unsigned(k);
      n -= k;
   }
}

// The loader's palette: each byte to 6 bits, then the library's 6-bit to
// 8-bit scale, which repeats the top two bits below.
inline unsigned palette_channel(unsigned char v)
{
   const unsigned six = v >> 2;
   return six << 2 | six >> 4;
}

inline uint16_t pack16(unsigned r, unsigned g, unsigned b)
{
   return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

inline uint32_t pack32(unsigned r, unsigned g, unsigned b)
{
   return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct pack_to16 {
   using pixel = uint16_t;
   static pixel pack(unsigned r, unsigned g, unsigned b)
   {
      return pack16(r, g, b);
   }
};

struct pack_to32 {
   using pixel = uint32_t;
   static pixel pack(unsigned r, unsigned g, unsigned b)
   {
      return pack32(r, g, b);
   }
};

template <class to>
int decode(const void *data, size_t size, const tubefx_view *dst)
{
   using pixel = typename to::pixel;
   const unsigned char *file = static_cast<const unsigned char *>(data);
   pcx_layout layout;
   if (!pcx_taken(file, size, &layout))
      return TUBEFX_PCX_REFUSED;
   if (dst->w < layout.w || dst->h < layout.h)
      return TUBEFX_PCX_VIEW_TOO_SMALL;
   const picture out = picture_of(dst);
   const long bpl = layout.bytes_per_line, padding = bpl - layout.w;
   run_reader line = {file + pcx_header_size, 0, 0};
   if (layout.planes == 1) {
      pixel colours[256];
      const unsigned char *pal = file + layout.palette;
      for (int i = 0; i < 256; i++)
         colours[i] = to::pack(palette_channel(pal[3 * i]), palette_channel(pal[3 * i + 1]),
                               palette_channel(pal[3 * i + 2]));
      for (int y = 0; y < layout.h; y++) {
         pixel *row = row_of<pixel>(out, y);
         for (int x = 0; x < layout.w; x++)
            row[x] = colours[read_byte(line)];
         skip_bytes(line, padding);
      }
      return TUBEFX_PCX_OK;
   }
   for (int y = 0; y < layout.h; y++) {
      // A reader on each plane of the line; a run may cross from one plane
      // into the next.
      run_reader red = line, green = red, blue;
      skip_bytes(green, bpl);
      blue = green;
      skip_bytes(blue, bpl);
      pixel *row = row_of<pixel>(out, y);
      for (int x = 0; x < layout.w; x++) {
         const unsigned r = read_byte(red), g = read_byte(green), b = read_byte(blue);
         row[x] = to::pack(r, g, b);
      }
      // The blue plane ends the line, and its last run ends with it.
      skip_bytes(blue, padding);
      line = blue;
   }
   return TUBEFX_PCX_OK;
}

}   // namespace

bool pcx_header_taken(const unsigned char *header, pcx_layout *layout)
{
   const unsigned char *p = header;
   const int manufacturer = p[0], encoding = p[2], bits_per_pixel = p[3], planes = p[65];
   const long xmin = field16(p + 4), ymin = field16(p + 6), xmax = field16(p + 8), ymax = field16(p + 10);
   const long bytes_per_line = field16(p + 66);
   if (manufacturer != 10 || encoding != 1 || bits_per_pixel != 8)
      return false;
   if (planes != 1 && planes != 3)
      return false;
   if (xmin > xmax || ymin > ymax)
      return false;
   const long w = xmax - xmin + 1, h = ymax - ymin + 1;
   if (w > max_side || h > max_side)
      return false;
   // As bytes_per_line >= w, this also keeps the image within max_area pixels.
   if (bytes_per_line < w || bytes_per_line > max_side || bytes_per_line * h > max_area)
      return false;
   layout->w = int(w);
   layout->h = int(h);
   layout->planes = planes;
   layout->bytes_per_line = int(bytes_per_line);
   layout->palette = 0;
   return true;
}

bool pcx_taken(const unsigned char *file, size_t size, pcx_layout *layout)
{
   if (size < size_t(pcx_header_size) || size > size_t(TUBEFX_PCX_MAX_FILE))
      return false;
   pcx_layout found;
   if (!pcx_header_taken(file, &found) ||
       !data_taken(file + pcx_header_size, size - size_t(pcx_header_size), &found))
      return false;
   *layout = found;
   return true;
}

}   // namespace tubefx

using namespace tubefx;

// The file's bytes are there: data is NULL only where size is below the
// header's, where nothing is read.
#ifdef TUBEFX_CHECKED
#define CHECK_DATA(data, size) \
   ((data) || (size) < size_t(pcx_header_size) \
       ? (void)0 \
       : check_failed(__func__, "data is NULL with size %zu; %s needs the file's bytes there", size_t(size), \
                      __func__))
#else
#define CHECK_DATA(data, size) ((void)0)
#endif

int tubefx_pcx_info(const void *data, size_t size, int *w, int *h)
{
   CHECK_DATA(data, size);
   pcx_layout layout;
   if (!pcx_taken(static_cast<const unsigned char *>(data), size, &layout))
      return TUBEFX_PCX_REFUSED;
   if (w)
      *w = layout.w;
   if (h)
      *h = layout.h;
   return TUBEFX_PCX_OK;
}

int tubefx_pcx_decode16(const void *data, size_t size, const tubefx_view *dst)
{
   CHECK_DATA(data, size);
   CHECK_VIEW(dst, 16);
   return decode<pack_to16>(data, size, dst);
}

int tubefx_pcx_decode32(const void *data, size_t size, const tubefx_view *dst)
{
   CHECK_DATA(data, size);
   CHECK_VIEW(dst, 32);
   return decode<pack_to32>(data, size, dst);
}
