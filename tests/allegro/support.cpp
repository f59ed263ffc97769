/*
 * Starts the library without a display, runs the tests, and supplies the bitmaps and files they
 * work on. Pixel helpers go through get_px and put_px, which address the row table directly, so
 * clipping does not apply to them. A guarded bitmap is filled and recorded when made, handed to
 * the code under test, then compared outside its inner area. The PCX helpers build a file in
 * memory from header, coded lines and palette. The macro must come before allegro.h, or the
 * library's header would redefine main.
 */
#define ALLEGRO_NO_MAGIC_MAIN
#include "support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Any depth other than 32 is read as 16-bit words. Coordinates are not checked; the cast is there
// because the library's depth query takes a non-const pointer.
uint32_t get_px(const BITMAP *bmp, int x, int y)
{
   if (bitmap_color_depth(const_cast<BITMAP *>(bmp)) == 32)
      return reinterpret_cast<const uint32_t *>(bmp->line[y])[x];
   return reinterpret_cast<const uint16_t *>(bmp->line[y])[x];
}

// In a 16-bit bitmap only the low half is kept: 0x12345678 is stored as 0x5678.
void put_px(BITMAP *bmp, int x, int y, uint32_t v)
{
   if (bitmap_color_depth(bmp) == 32)
      reinterpret_cast<uint32_t *>(bmp->line[y])[x] = v;
   else
      reinterpret_cast<uint16_t *>(bmp->line[y])[x] = uint16_t(v);
}

guarded make_guarded(int depth, int w, int h, int guard)
{
   guarded g;
   g.guard = guard;
   // The guard is added on both sides: 4x2 with a guard of 3 gives a 10x8 parent.
   g.parent = create_bitmap_ex(depth, w + 2 * guard, h + 2 * guard);
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++) {
         // The products wrap modulo 2^32, so the pattern varies with position yet is the same on
         // every run.
         uint32_t v = 0xA5C3E187u ^ uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
         put_px(g.parent, x, y, depth == 32 ? v : (v & 0xFFFF));
      }
   // The sub-bitmap shares the parent's memory, so a write just past its edge lands in the guard.
   g.bmp = create_sub_bitmap(g.parent, guard, guard, w, h);
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++)
         g.saved.push_back(get_px(g.parent, x, y));
   return g;
}

void destroy_guarded(guarded &g)
{
   // The sub-bitmap goes first because its rows point into the parent. The null pointers
   // afterwards let the destructor follow an explicit call without freeing twice.
   if (g.bmp)
      destroy_bitmap(g.bmp);
   if (g.parent)
      destroy_bitmap(g.parent);
   g.bmp = g.parent = nullptr;
}

guarded::guarded(guarded &&other) noexcept
    : parent(other.parent), bmp(other.bmp), guard(other.guard), saved(std::move(other.saved))
{
   // The source gives up ownership; otherwise its destructor would free bitmaps now held here.
   other.parent = other.bmp = nullptr;
}

guarded &guarded::operator=(guarded &&other) noexcept
{
   // Moving onto itself must do nothing, as the next step destroys the bitmaps held here.
   if (this != &other) {
      destroy_guarded(*this);
      parent = other.parent;
      bmp = other.bmp;
      guard = other.guard;
      saved = std::move(other.saved);
      other.parent = other.bmp = nullptr;
   }
   return *this;
}

guarded::~guarded()
{
   destroy_guarded(*this);
}

bool guard_intact(const guarded &g)
{
   // Needs both bitmaps alive, so call it before destroy_guarded(). With width 4 and guard 3, the
   // inner columns are 3 to 6 of the parent.
   int w = g.bmp->w, h = g.bmp->h;
   for (int y = 0; y < g.parent->h; y++)
      for (int x = 0; x < g.parent->w; x++) {
         bool inside = x >= g.guard && x < g.guard + w && y >= g.guard && y < g.guard + h;
         if (!inside && get_px(g.parent, x, y) != g.saved[size_t(y) * g.parent->w + x])
            return false;
      }
   return true;
}

void fill_random(BITMAP *bmp, rng_t &rng)
{
   bool wide = bitmap_color_depth(bmp) == 32;
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         put_px(bmp, x, y, wide ? biased32(rng) : biased16(rng));
}

void fill_uniform(BITMAP *bmp, uint64_t seed)
{
   // The generator is local and starts from the seed, so the pixels do not depend on earlier
   // calls.
   rng_t rng(seed);
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         put_px(bmp, x, y, uint32_t(rng()));
}

// The caller owns the result and must destroy it.
BITMAP *filled(int depth, int w, int h, uint32_t px)
{
   BITMAP *bmp = create_bitmap_ex(depth, w, h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         put_px(bmp, x, y, px);
   return bmp;
}

std::vector<uint32_t> pixels(const BITMAP *bmp, int w, int h)
{
   std::vector<uint32_t> v;
   v.reserve(size_t(w) * size_t(h));
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         v.push_back(get_px(bmp, x, y));
   return v;
}

std::vector<uint32_t> pixels(const BITMAP *bmp)
{
   return pixels(bmp, bmp->w, bmp->h);
}

::testing::AssertionResult same_bitmap(const BITMAP *got, const BITMAP *want)
{
   // Sizes are compared first because 2x3 and 3x2 both flatten to six pixels.
   if (got->w != want->w || got->h != want->h)
      return ::testing::AssertionFailure()
             << "size " << got->w << "x" << got->h << " != " << want->w << "x" << want->h;
   return same_pixels(pixels(got), pixels(want), want->w);
}

// ---- files ----------------------------------------------------------------------

temp_dir::temp_dir()
{
   std::string tmpl = (std::filesystem::temp_directory_path() / "tubefx_test.XXXXXX").string();
   // mkdtemp writes the chosen name over the X's in place, so tmpl must be writable; on failure
   // path stays empty.
   if (mkdtemp(tmpl.data()))
      path = tmpl;
}

temp_dir::~temp_dir()
{
   if (!path.empty()) {
      // The error_code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
   }
}

::testing::AssertionResult write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f)
      return ::testing::AssertionFailure() << "cannot write " << path << ": " << std::strerror(errno);
   size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
   // Buffered bytes may fail only when flushed, so closing counts as part of the write. It happens
   // even after a short write, which releases the handle.
   bool closed = std::fclose(f) == 0;
   if (written != bytes.size() || !closed)
      return ::testing::AssertionFailure()
             << "wrote " << written << " of " << bytes.size() << " bytes to " << path;
   return ::testing::AssertionSuccess();
}

// ---- PCX files ----------------------------------------------------------------------

void pcx_put16(std::vector<uint8_t> &file, size_t at, int v)
{
   // 319, or 0x013F, becomes 0x3F then 0x01. Both bytes must already exist in the vector.
   file[at] = uint8_t(v & 0xFF);
   file[at + 1] = uint8_t(v >> 8 & 0xFF);
}

std::vector<uint8_t> pcx_header(int w, int h, int planes, int bytes_per_line)
{
   std::vector<uint8_t> b(128, 0);
   b[0] = 10;   // manufacturer
   b[1] = 5;    // version
   b[2] = 1;    // run-length encoding
   b[3] = 8;    // bits per pixel per plane
   pcx_put16(b, 4, 0);
   pcx_put16(b, 6, 0);
   // The corners are inclusive: an image 320 wide stores 319.
   pcx_put16(b, 8, w - 1);
   pcx_put16(b, 10, h - 1);
   b[65] = uint8_t(planes);
   pcx_put16(b, 66, bytes_per_line);
   pcx_put16(b, 68, 1);   // colour palette
   return b;
}

void pcx_append_run(std::vector<uint8_t> &file, uint8_t v, long n)
{
   while (n > 0) {
      long k = n < 63 ? n : 63;
      // Bytes from 0xC0 up would read as a count, so even a single 0xC5 becomes 0xC1 0xC5. A run
      // of 64 times 0x21 gives 0xFF 0x21, then a plain 0x21.
      if (k > 1 || v >= 0xC0)
         file.push_back(uint8_t(0xC0 | k));
      file.push_back(v);
      n -= k;
   }
}

void pcx_append_line(std::vector<uint8_t> &file, const std::vector<uint8_t> &line)
{
   for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      while (i + n < line.size() && n < 63 && line[i + n] == line[i])
         n++;
      pcx_append_run(file, line[i], long(n));
      i += n;
   }
}

void pcx_append_palette(std::vector<uint8_t> &file, const std::vector<uint8_t> &rgb)
{
   file.push_back(12);
   file.insert(file.end(), rgb.begin(), rgb.end());
}

pcx_file make_pcx(int w, int h, int planes, int bytes_per_line)
{
   pcx_file p{w, h, planes, bytes_per_line >= 0 ? bytes_per_line : w, {}};
   p.bytes = pcx_header(w, h, planes, p.bytes_per_line);
   // 100x100 is exactly 10000 and still gets bands of 5; 101x100 gets 50.
   int band = w * h > 10000 ? 50 : 5;
   std::vector<uint8_t> coded[2];
   // Only two different rows exist, so each is coded once and copied for every second line. With
   // bands of 5, even rows start with five 0x21 and odd rows with five 0xC5. The index runs on
   // through all planes, so bands do not restart at a plane.
   for (int odd = 0; odd < 2; odd++) {
      std::vector<uint8_t> line;
      for (int i = 0; i < p.bytes_per_line * planes; i++)
         line.push_back((i / band + odd) % 2 ? 0xC5 : 0x21);
      pcx_append_line(coded[odd], line);
   }
   for (int y = 0; y < h; y++)
      p.bytes.insert(p.bytes.end(), coded[y % 2].begin(), coded[y % 2].end());
   if (planes != 3) {
      std::vector<uint8_t> rgb;
      for (int i = 0; i < 768; i++)
         rgb.push_back(uint8_t(i * 7 % 256));
      pcx_append_palette(p.bytes, rgb);
   }
   return p;
}

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   // Has to succeed before any test makes a bitmap. atexit lets the library register its own
   // shutdown.
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "cannot start the library: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(16);
   return RUN_ALL_TESTS();
}
