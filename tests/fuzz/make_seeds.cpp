// Writes the fuzzer's seed files into the directory given: small valid PCX
// images, 8-bit paletted and 24-bit, made with the library's save_pcx.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Blocks, stripes and noise, so that the files hold runs and single bytes.
int pattern(int x, int y, int k)
{
   switch (k % 3) {
   case 0: return (x / 4 + y / 3) % 5 * 47;
   case 1: return x % 7 == 0 ? 0xC5 : 0x21 + y;
   default: return (x * 131 + y * 71 + (x * y) % 13) & 255;
   }
}

}   // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: make_seeds DIR\n");
      return 2;
   }
   if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
      std::fprintf(stderr, "make_seeds: cannot start the Allegro library\n");
      return 1;
   }
   struct seed {
      int depth, w, h;
   };
   const seed seeds[] = {{8, 1, 1},  {8, 16, 12}, {8, 37, 5},   {8, 5, 20},
                         {24, 1, 1}, {24, 9, 7},  {24, 32, 16}, {24, 3, 30}};
   PALETTE pal;
   for (int i = 0; i < 256; i++)
      pal[i] = RGB{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(i * 5 % 64),
                   static_cast<unsigned char>(63 - i % 64), 0};
   int k = 0;
   for (const seed &s : seeds) {
      BITMAP *bmp = create_bitmap_ex(s.depth, s.w, s.h);
      for (int y = 0; y < s.h; y++)
         for (int x = 0; x < s.w; x++) {
            int v = pattern(x, y, k);
            putpixel(bmp, x, y, s.depth == 8 ? v : makecol24(v, 255 - v, (v * 3) & 255));
         }
      std::string path = std::string(argv[1]) + "/seed-" + std::to_string(s.depth) + "bit-" +
                         std::to_string(s.w) + "x" + std::to_string(s.h) + ".pcx";
      if (save_pcx(path.c_str(), bmp, pal) != 0) {
         std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
         return 1;
      }
      destroy_bitmap(bmp);
      k++;
   }
   return 0;
}
