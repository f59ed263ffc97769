// Writes the demo's texture: a brushed-metal plate as a 24-bit PCX.
//
//    make_texture OUTPUT.pcx
//
// The image is 384 x 320 (the demo stretches it to 512 x 512) and the same on
// every machine: its noise comes from a fixed-seed generator of our own.  It
// tiles seamlessly, since the tube wraps the texture around and along itself.
// The file is written by our own PCX writer, so that a build without Allegro
// makes it too: the bytes Allegro 4's save_pcx writes for the same image
// (tests/test_texture.sh and test_pcx_allegro check both).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

// The 3 planes of the image, one byte a pixel each: red, green, blue.
struct planes {
   std::vector<uint8_t> r, g, b;
};

void put_word(std::vector<uint8_t> &out, int v)
{
   out.push_back(uint8_t(v & 0xFF));
   out.push_back(uint8_t(v >> 8 & 0xFF));
}

// One run: a count byte 0xC0 | n before the value, except for a single byte
// that cannot be taken for a count.
void put_run(std::vector<uint8_t> &out, uint8_t value, int n)
{
   if (n > 1 || (value & 0xC0) == 0xC0)
      out.push_back(uint8_t(0xC0 | n));
   out.push_back(value);
}

// The file: a version 5, run-length encoded, 24-bit PCX (8 bits in each of
// 3 planes) with a black 16-colour header palette, then each scan line's
// red, green and blue planes in runs of up to 63 equal bytes, a run never
// crossing into the next line (it may cross from one plane into the next).
std::vector<uint8_t> pcx_file(const planes &image)
{
   std::vector<uint8_t> out;
   out.push_back(10);   // manufacturer
   out.push_back(5);    // version
   out.push_back(1);    // run-length encoded
   out.push_back(8);    // bits a pixel in each plane
   put_word(out, 0);    // the window: xmin, ymin, xmax, ymax
   put_word(out, 0);
   put_word(out, width - 1);
   put_word(out, height - 1);
   put_word(out, 320);   // dots per inch, across and down, as Allegro writes them
   put_word(out, 200);
   out.resize(out.size() + 48, 0);   // the 16-colour palette
   out.push_back(0);                 // reserved
   out.push_back(3);                 // planes
   put_word(out, width);             // bytes per line of a plane
   put_word(out, 1);                 // a colour image
   put_word(out, width);             // the screen size
   put_word(out, height);
   out.resize(128, 0);
   for (int y = 0; y < height; y++) {
      std::vector<uint8_t> line;
      for (const std::vector<uint8_t> *plane : {&image.r, &image.g, &image.b})
         line.insert(line.end(), plane->begin() + y * width, plane->begin() + (y + 1) * width);
      for (size_t x = 0; x < line.size();) {
         int n = 1;
         while (x + n < line.size() && n < 63 && line[x + n] == line[x])
            n++;
         put_run(out, line[x], n);
         x += size_t(n);
      }
   }
   return out;
}

// Writes the bytes to path; "" or why it failed.
std::string write_file(const char *path, const std::vector<uint8_t> &bytes)
{
   FILE *f = std::fopen(path, "wb");
   if (!f)
      return std::strerror(errno);
   errno = 0;
   bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   int err = errno;
   if (std::fclose(f) != 0 && written) {
      written = false;
      err = errno;
   }
   if (!written)
      return err ? std::strerror(err) : "write failed";
   return "";
}

}   // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: make_texture OUTPUT.pcx\n");
      return 2;
   }
   const char *path = argv[1];
   planes image;
   for (std::vector<uint8_t> *plane : {&image.r, &image.g, &image.b})
      plane->resize(size_t(width) * height);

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
         size_t at = size_t(y) * width + size_t(x);
         image.r[at] = uint8_t(to_byte(grey * 0.97));
         image.g[at] = uint8_t(to_byte(grey * 0.99));
         image.b[at] = uint8_t(to_byte(grey * 1.04));
      }
   }

   std::string failed = write_file(path, pcx_file(image));
   if (!failed.empty()) {
      std::fprintf(stderr, "make_texture: cannot write %s: %s\n", path, failed.c_str());
      return 1;
   }
   return 0;
}
