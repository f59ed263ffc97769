// Writes the demo's texture: a brushed-metal plate as a 24-bit PCX.
//
//    make_texture OUTPUT.pcx
//
// The image is 384 x 320 (the demo stretches it to 512 x 512) and the same on
// every machine: its noise comes from a fixed-seed generator of our own.  It
// tiles seamlessly, since the tube wraps the texture around and along itself.
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int width = 384;
const int height = 320;
const double two_pi = 6.283185307179586;

// splitmix64: small, fast and fully specified.
uint64_t rng_state = 0x5EED0F7E7A1ull;

uint64_t next_random()
{
   uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
   z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
   return z ^ (z >> 31);
}

// Uniform in [-1, 1).
double noise()
{
   return double(next_random() >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// One row of noise smoothed along x by a circular box of `radius`, scaled
// back to a standard deviation of about 1.
std::vector<double> streak_row(int radius)
{
   std::vector<double> raw(width), out(width);
   for (double &v : raw)
      v = noise();
   int n = 2 * radius + 1;
   double sum = 0.0;
   for (int k = -radius; k <= radius; k++)
      sum += raw[(k + width) % width];
   double scale = std::sqrt(3.0 * n) / n;
   for (int x = 0; x < width; x++) {
      out[x] = sum * scale;
      sum += raw[(x + radius + 1) % width] - raw[(x - radius + width) % width];
   }
   return out;
}

// Brightness change of the panel seams and rivets at (x, y), 0 elsewhere.
double panel_relief(int x, int y)
{
   const int panel_w = width / 2, panel_h = height / 2;
   int px = x % panel_w, py = y % panel_h;
   double d = 0.0;
   // A groove along the top and left edge of each panel, lit from the top left.
   if (py < 2 || px < 2)
      d -= 0.30;
   else if (py == 2 || px == 2)
      d += 0.12;
   else if (py == panel_h - 1 || px == panel_w - 1)
      d -= 0.08;
   // A rivet near each panel corner.
   for (int cy : {14, panel_h - 14}) {
      for (int cx : {14, panel_w - 14}) {
         double dx = px - cx, dy = py - cy;
         double r = std::sqrt(dx * dx + dy * dy);
         if (r < 4.5)
            d += 0.10 - 0.05 * (dx + dy);   // domed: bright toward the top left
         else if (r < 6.0)
            d -= 0.18;   // its dark rim
      }
   }
   return d;
}

int to_byte(double v)
{
   if (v <= 0.0)
      return 0;
   if (v >= 1.0)
      return 255;
   return int(v * 255.0 + 0.5);
}

}   // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: make_texture OUTPUT.pcx\n");
      return 2;
   }
   const char *path = argv[1];
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "make_texture: cannot start the library: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(24);
   BITMAP *bmp = create_bitmap_ex(24, width, height);
   if (!bmp) {
      std::fprintf(stderr, "make_texture: cannot create a %dx%d bitmap\n", width, height);
      return 1;
   }

   for (int y = 0; y < height; y++) {
      std::vector<double> coarse = streak_row(40);
      std::vector<double> fine = streak_row(5);
      double row_shift = 0.025 * noise();
      for (int x = 0; x < width; x++) {
         // A soft diagonal sheen, periodic so the plate still tiles.
         double sheen = 0.07 * std::sin(two_pi * (double(x) / width + double(y) / height));
         double grey = 0.60 + row_shift + 0.035 * coarse[x] + 0.025 * fine[x] + 0.008 * noise() + sheen +
                       panel_relief(x, y);
         // A faint cool tint, as on steel.
         putpixel(bmp, x, y, makecol24(to_byte(grey * 0.97), to_byte(grey * 0.99), to_byte(grey * 1.04)));
      }
   }

   PALETTE palette;
   std::memset(palette, 0, sizeof palette);
   errno = 0;
   if (save_pcx(path, bmp, palette) != 0) {
      // The library reports a failed write (a full disk) as EFAULT.
      int err = errno;
      const char *why = err && err != EFAULT ? std::strerror(err) : "write failed";
      std::fprintf(stderr, "make_texture: cannot write %s: %s\n", path, why);
      destroy_bitmap(bmp);
      return 1;
   }
   destroy_bitmap(bmp);
   return 0;
}
END_OF_MAIN()
