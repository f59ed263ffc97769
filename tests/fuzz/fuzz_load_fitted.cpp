// libFuzzer harness of the texture load: every input is a file for
// load_fitted, loaded as a file into a 64x64 16-bit target, the same bytes
// through the in-memory entry, and, when taken, as the demo loads its
// texture (into 512x512).  Any crash, hang, leak or sanitizer report is a
// finding; so is a refusal that changes the target or the palette, or a
// file and an in-memory load that disagree.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <tubefx/effects.h>
#include "allegro/load_fitted_mem.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

using tubefx::load_fitted_max_file;
using tubefx::load_fitted_mem;

namespace {

BITMAP *small_target, *texture;
PALETTE image_palette;
std::string file_path;
int file_fd = -1;

void fill_pattern(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         reinterpret_cast<uint16_t *>(bmp->line[y])[x] = uint16_t(x * 31 + y * 7 + 0x5A5A);
}

bool pattern_intact(const BITMAP *bmp)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         if (reinterpret_cast<const uint16_t *>(bmp->line[y])[x] != uint16_t(x * 31 + y * 7 + 0x5A5A))
            return false;
   return true;
}

void fill_palette(PALETTE pal)
{
   for (int i = 0; i < 256; i++)
      pal[i] = RGB{static_cast<unsigned char>(i % 64), 1, 2, 3};
}

bool palette_intact(const PALETTE pal)
{
   for (int i = 0; i < 256; i++)
      if (pal[i].r != i % 64 || pal[i].g != 1 || pal[i].b != 2)
         return false;
   return true;
}

void finding(const char *what, int result)
{
   std::fprintf(stderr, "fuzz_load_fitted: %s (result %d)\n", what, result);
   std::abort();
}

void write_input(const uint8_t *data, size_t size)
{
   if (ftruncate(file_fd, 0) != 0 || pwrite(file_fd, data, size, 0) != ssize_t(size)) {
      std::perror("fuzz_load_fitted: writing the input file");
      std::abort();
   }
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
      std::abort();
   set_color_depth(16);
   small_target = create_bitmap_ex(16, 64, 64);
   texture = create_bitmap(512, 512);   // as the demo makes it, in the current depth
   const char *dir = std::getenv("TMPDIR");
   std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_load_fitted.XXXXXX";
   file_fd = mkstemp(tmpl.data());
   if (!small_target || !texture || file_fd < 0)
      std::abort();
   file_path = tmpl;
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   write_input(data, size);
   PALETTE pal;

   fill_pattern(small_target);
   fill_palette(pal);
   int from_file = load_fitted(small_target, file_path.c_str(), pal);
   if (from_file != 0 && from_file != 2)
      finding("the file load gave neither 0 nor 2", from_file);
   if (from_file != 0 && (!pattern_intact(small_target) || !palette_intact(pal)))
      finding("a refused file changed the target or the palette", from_file);

   fill_pattern(small_target);
   fill_palette(pal);
   int from_memory = load_fitted_mem(small_target, data, size, pal);
   if (from_memory != from_file)
      finding("the file and the in-memory load disagree", from_memory);
   if (from_memory != 0 && (!pattern_intact(small_target) || !palette_intact(pal)))
      finding("a refused buffer changed the target or the palette", from_memory);

   // The demo's start-up load, for the files it would take.
   if (from_file == 0 && load_fitted(texture, file_path.c_str(), image_palette) != 0)
      finding("the demo's load refused a file that was taken", 1);
   return 0;
}
