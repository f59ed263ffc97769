// Writes the demo's desktop icons: a frame of the demo itself, composed
// off-screen by the demo's own frame code, cropped to the square around the
// tube's far end, scaled to each size and given rounded corners.
//
//    make_icons TEXTURE.pcx OUT_DIR [--pam]
//
// writes OUT_DIR/<s>x<s>/tube_demo.png for s = 48, 128 and 256 (8-bit RGBA,
// the layout of share/icons/hicolor); --pam writes each picture once more
// beside it as tube_demo.pam (P7, RGB_ALPHA), the same pixels uncompressed,
// for a test to read back.  The same files on every machine: the frame is
// bit-exact, the scaling is in integers and zlib compresses at a fixed level.
#include <allegro.h>
#include <tubefx/effects.h>

#include "frame.h"
#include "tube.h"

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The frame shown: far enough in that the trail has built up and the tube
// bends away from the middle.
const int frames_run = 120;
// The square cut from the 320x200 frame, around its centre.
const int crop = 200;
const int crop_x = (320 - crop) / 2, crop_y = (200 - crop) / 2;
const int sizes[] = {48, 128, 256};

struct rgba_image {
   int w = 0, h = 0;
   std::vector<uint8_t> px;   // w * h * 4 bytes, R G B A
};

// The demo's frame after frames_run frames, as 8-bit RGB.
std::vector<uint8_t> demo_frame(const char *texture_file)
{
   // The pixel layout the library's X driver sets for a 16-bit mode (red on
   // top), which the demo draws in; without a mode it would be the reverse.
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   init_tube();
   texture = create_bitmap(512, 512);
   frame_buffer[0] = create_bitmap(320, 200);
   frame_buffer[1] = create_bitmap(320, 200);
   if (!texture || !frame_buffer[0] || !frame_buffer[1]) {
      std::fprintf(stderr, "make_icons: out of memory\n");
      return {};
   }
   if (load_fitted(texture, texture_file, image_palette) != 0) {
      std::fprintf(stderr, "make_icons: cannot load the texture %s\n", texture_file);
      return {};
   }
   clear_bitmap(frame_buffer[0]);
   clear_bitmap(frame_buffer[1]);
   set_trans_blender(255, 255, 255, 128);
   for (int i = 0; i < frames_run; i++)
      compose_frame();
   std::vector<uint8_t> rgb;
   for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
         int p = reinterpret_cast<const uint16_t *>(draw_buffer->line[y])[x];
         rgb.push_back(uint8_t(getr16(p)));
         rgb.push_back(uint8_t(getg16(p)));
         rgb.push_back(uint8_t(getb16(p)));
      }
   destroy_bitmap(frame_buffer[0]);
   destroy_bitmap(frame_buffer[1]);
   destroy_bitmap(texture);
   return rgb;
}

// How much of source pixel j (of n) falls in destination pixel i (of m),
// in units of 1/(n * m) of a destination pixel's width: the overlap of
// [j m, (j + 1) m) and [i n, (i + 1) n).
long overlap(int i, int m, int j, int n)
{
   long lo = std::max(long(j) * m, long(i) * n), hi = std::min(long(j + 1) * m, long(i + 1) * n);
   return hi > lo ? hi - lo : 0;
}

// Inside a square of side s with corners rounded at radius r: the share of
// pixel (x, y) covered, 0 to 255, from 8 x 8 samples.
int coverage(int x, int y, int s, double r)
{
   int in = 0;
   for (int sy = 0; sy < 8; sy++)
      for (int sx = 0; sx < 8; sx++) {
         double px = x + (sx + 0.5) / 8, py = y + (sy + 0.5) / 8;
         double cx = px < r ? r : px > s - r ? s - r : px;
         double cy = py < r ? r : py > s - r ? s - r : py;
         double dx = px - cx, dy = py - cy;
         in += dx * dx + dy * dy <= r * r;
      }
   return (in * 255 + 32) / 64;
}

// The crop scaled to s x s, each destination pixel the area-weighted mean
// of the source pixels under it, rounded; rounded corners in alpha.
rgba_image icon(const std::vector<uint8_t> &frame, int s)
{
   rgba_image out;
   out.w = out.h = s;
   out.px.resize(size_t(s) * s * 4);
   const double radius = s * 0.1875;
   for (int y = 0; y < s; y++)
      for (int x = 0; x < s; x++) {
         long sum[3] = {0, 0, 0}, total = 0;
         for (int j = 0; j < crop; j++) {
            long wy = overlap(y, s, j, crop);
            if (!wy)
               continue;
            for (int i = 0; i < crop; i++) {
               long w = wy * overlap(x, s, i, crop);
               if (!w)
                  continue;
               const uint8_t *p = &frame[(size_t(crop_y + j) * 320 + size_t(crop_x + i)) * 3];
               for (int c = 0; c < 3; c++)
                  sum[c] += w * p[c];
               total += w;
            }
         }
         uint8_t *d = &out.px[(size_t(y) * s + size_t(x)) * 4];
         for (int c = 0; c < 3; c++)
            d[c] = uint8_t((sum[c] + total / 2) / total);
         d[3] = uint8_t(coverage(x, y, s, radius));
      }
   return out;
}

void put_u32(std::vector<uint8_t> &v, uint32_t x)
{
   for (int shift = 24; shift >= 0; shift -= 8)
      v.push_back(uint8_t(x >> shift));
}

void put_chunk(std::vector<uint8_t> &png, const char type[4], const std::vector<uint8_t> &data)
{
   put_u32(png, uint32_t(data.size()));
   size_t start = png.size();
   png.insert(png.end(), type, type + 4);
   png.insert(png.end(), data.begin(), data.end());
   uLong crc = crc32(0L, Z_NULL, 0);
   crc = crc32(crc, &png[start], uInt(png.size() - start));
   put_u32(png, uint32_t(crc));
}

int paeth(int a, int b, int c)
{
   int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
   return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The PNG file of an RGBA image: IHDR, one IDAT (every row Paeth-filtered,
// zlib at level 9), IEND.
bool png_file(const rgba_image &img, std::vector<uint8_t> &png)
{
   const size_t row = size_t(img.w) * 4;
   std::vector<uint8_t> filtered;
   for (int y = 0; y < img.h; y++) {
      filtered.push_back(4);   // Paeth
      const uint8_t *cur = &img.px[y * row], *up = y ? &img.px[(y - 1) * row] : nullptr;
      for (size_t i = 0; i < row; i++) {
         int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
         filtered.push_back(uint8_t(cur[i] - paeth(a, b, c)));
      }
   }
   uLongf size = compressBound(uLong(filtered.size()));
   std::vector<uint8_t> packed(size);
   if (compress2(packed.data(), &size, filtered.data(), uLong(filtered.size()), 9) != Z_OK)
      return false;
   packed.resize(size);
   png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
   std::vector<uint8_t> ihdr;
   put_u32(ihdr, uint32_t(img.w));
   put_u32(ihdr, uint32_t(img.h));
   ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});   // 8 bits per channel, RGBA, deflate, adaptive filters, no interlace
   put_chunk(png, "IHDR", ihdr);
   put_chunk(png, "IDAT", packed);
   put_chunk(png, "IEND", {});
   return true;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f) {
      std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
   }
   bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   ok = std::fclose(f) == 0 && ok;
   if (!ok)
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
   return ok;
}

bool make_dir(const std::string &path)
{
   if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
      return true;
   std::fprintf(stderr, "make_icons: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
   return false;
}

}   // namespace

int main(int argc, char **argv)
{
   bool pam = argc == 4 && std::strcmp(argv[3], "--pam") == 0;
   if (argc != 3 && !pam) {
      std::fprintf(stderr, "usage: make_icons TEXTURE.pcx OUT_DIR [--pam]\n");
      return 2;
   }
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      std::fprintf(stderr, "make_icons: cannot start the library: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(16);
   std::vector<uint8_t> frame = demo_frame(argv[1]);
   if (frame.empty())
      return 1;
   const std::string out = argv[2];
   if (!make_dir(out))
      return 1;
   for (int s : sizes) {
      rgba_image img = icon(frame, s);
      std::vector<uint8_t> png;
      if (!png_file(img, png)) {
         std::fprintf(stderr, "make_icons: zlib failed\n");
         return 1;
      }
      const std::string dir = out + "/" + std::to_string(s) + "x" + std::to_string(s);
      if (!make_dir(dir) || !write_file(dir + "/tube_demo.png", png))
         return 1;
      if (pam) {
         std::string head = "P7\nWIDTH " + std::to_string(s) + "\nHEIGHT " + std::to_string(s) +
                            "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
         std::vector<uint8_t> bytes(head.begin(), head.end());
         bytes.insert(bytes.end(), img.px.begin(), img.px.end());
         if (!write_file(dir + "/tube_demo.pam", bytes))
            return 1;
      }
   }
   return 0;
}
END_OF_MAIN()
