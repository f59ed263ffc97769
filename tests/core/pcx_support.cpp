#include "pcx_support.h"

namespace {

uint8_t random_byte(rng_t &rng)
{
   switch (rng() % 6) {
   case 0: return 0;
   case 1: return 255;
   case 2: return uint8_t(0xC0 + rng() % 64);
   case 3: return 12;
   default: return uint8_t(rng());
   }
}

void put_run(std::vector<uint8_t> &out, uint8_t value, int n, bool code)
{
   if (code || n != 1 || (value & 0xC0) == 0xC0)
      out.push_back(uint8_t(0xC0 | n));
   out.push_back(value);
}

// One scan line, all its planes; runs never reach past its end.
void encode_line(std::vector<uint8_t> &out, const std::vector<uint8_t> &line, bool varied, rng_t &rng)
{
   for (size_t x = 0; x < line.size();) {
      if (varied && rng() % 8 == 0)
         put_run(out, random_byte(rng), 0, true);   // empty: moves no byte
      int n = 1;
      while (x + n < line.size() && n < 63 && line[x + n] == line[x])
         n++;
      if (varied && n > 1 && rng() % 3 == 0)
         n = 1 + int(rng() % unsigned(n));
      put_run(out, line[x], n, varied && rng() % 4 == 0);
      x += size_t(n);
   }
   // Read as the next line's; after the last line the palette's marker is
   // searched from its code on, so its value is not 12 there.
   if (varied && rng() % 8 == 0) {
      const uint8_t v = random_byte(rng);
      put_run(out, v == 12 ? 13 : v, 0, true);
   }
}

uint32_t channel_to_8_through_6(uint8_t v)
{
   // 6 bits widened by repeating the top bits: the low two bits of the
   // 8-bit value become its top two.
   return uint32_t(v & 0xFC) | uint32_t(v >> 6);
}

}   // namespace

pcx_image random_pcx_image(rng_t &rng, int w, int h, int planes)
{
   pcx_image im;
   im.w = w;
   im.h = h;
   im.planes = planes;
   im.bytes.resize(size_t(w) * h * planes);
   // Stretches of one value, of random lengths, in each plane.
   for (int p = 0; p < planes; p++) {
      uint8_t v = random_byte(rng);
      int left = 0;
      for (size_t i = 0; i < size_t(w) * h; i++) {
         if (left-- <= 0) {
            v = random_byte(rng);
            left = rng() % 3 == 0 ? int(rng() % 200) : 0;
         }
         im.bytes[i * planes + p] = v;
      }
   }
   if (planes == 1)
      for (int i = 0; i < 768; i++)
         im.palette.push_back(random_byte(rng));
   return im;
}

std::vector<uint8_t> encode_pcx(const pcx_image &im, const pcx_coding &coding, rng_t &rng)
{
   const int bpl = coding.bytes_per_line < 0 ? im.w : coding.bytes_per_line;
   std::vector<uint8_t> out(128, 0);
   out[0] = 10;   // manufacturer
   out[1] = 5;    // version
   out[2] = 1;    // run-length encoded
   out[3] = 8;    // bits a pixel in each plane
   pcx_set16(out, 8, im.w - 1);
   pcx_set16(out, 10, im.h - 1);
   out[65] = uint8_t(im.planes);
   pcx_set16(out, 66, bpl);
   pcx_set16(out, 68, 1);
   for (int y = 0; y < im.h; y++) {
      std::vector<uint8_t> line;
      for (int p = 0; p < im.planes; p++)
         for (int x = 0; x < bpl; x++)
            line.push_back(x < im.w             ? im.bytes[(size_t(y) * im.w + x) * im.planes + p]
                           : coding.padding < 0 ? random_byte(rng)
                                                : uint8_t(coding.padding));
      encode_line(out, line, coding.varied_runs, rng);
   }
   out.insert(out.end(), coding.after.begin(), coding.after.end());
   if (im.planes == 1) {
      out.push_back(12);
      out.insert(out.end(), im.palette.begin(), im.palette.end());
   }
   return out;
}

uint32_t pcx_pixel16(const pcx_image &im, int x, int y)
{
   const uint8_t *p = &im.bytes[(size_t(y) * im.w + x) * im.planes];
   if (im.planes == 1)
      p = &im.palette[size_t(p[0]) * 3];
   // 6 bits and back to 8 loses nothing that 5 or 6 bits keep.
   return make16(p[0] >> 3, p[1] >> 2, p[2] >> 3);
}

uint32_t pcx_pixel32(const pcx_image &im, int x, int y)
{
   const uint8_t *p = &im.bytes[(size_t(y) * im.w + x) * im.planes];
   if (im.planes == 3)
      return make32(p[0], p[1], p[2]);
   p = &im.palette[size_t(p[0]) * 3];
   return make32(int(channel_to_8_through_6(p[0])), int(channel_to_8_through_6(p[1])),
                 int(channel_to_8_through_6(p[2])));
}

void pcx_set16(std::vector<uint8_t> &file, size_t at, int v)
{
   file[at] = uint8_t(v & 0xFF);
   file[at + 1] = uint8_t(v >> 8 & 0xFF);
}
