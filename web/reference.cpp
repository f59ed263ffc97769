// The web page's native twin: the page's frames (recipe.cpp) computed with
// the native core, for the browser test to compare with the page's, the
// native time per call of each panel's routine, and the page's texture.
//
//    tubefx_web_reference png XMetal.pcx OUT.png
//    tubefx_web_reference frame XMetal.pcx OUT PANEL STEP...
//    tubefx_web_reference time XMetal.pcx ROUNDS [PANEL...]
//
// png writes our texture (tools/make_texture.cpp's XMetal.pcx) as a PNG,
// RGB, 8 bits a channel, no colour space chunk, for the page to decode.
//
// frame starts the panels as the page does (web_start), runs the steps on
// PANEL in order and writes its picture as OUT.rgba (the canvas's RGBA
// bytes) and OUT.raw (the core's pixels, little-endian).  A step is one of
//    NAME=VALUE          set an input (web_set)
//    defaults            the inputs back to their starting values
//    reset               web_reset
//    clear               web_clear
//    frame               web_frame
//    stroke=X,Y;X,Y;...  a pen stroke: down at the first point, a move to
//                        each next one, up
//
// time prints, for each panel (all by default), the median over ROUNDS
// rounds of the time per call of web_repeat, in microseconds; the panels
// take turns within each round, each batch about 5 ms.
#include <allegro.h>

#include "recipe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int fail(const std::string &why)
{
   std::fprintf(stderr, "tubefx_web_reference: %s\n", why.c_str());
   return 1;
}

// Loads the texture into web_texture() as RGBA; "" or why not.
std::string load_texture(const char *path)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return std::string("cannot start Allegro: ") + allegro_error;
   set_color_conversion(COLORCONV_NONE);
   PALETTE palette;
   BITMAP *bmp = load_pcx(path, palette);
   if (!bmp)
      return std::string("cannot load ") + path;
   std::string why;
   if (bitmap_color_depth(bmp) != 24 || bmp->w != web_tex_w || bmp->h != web_tex_h)
      why = std::string(path) + " is not a 24-bit " + std::to_string(web_tex_w) + "x" + std::to_string(web_tex_h) +
            " picture";
   else {
      uint8_t *out = web_texture();
      for (int y = 0; y < bmp->h; y++)
         for (int x = 0; x < bmp->w; x++) {
            const int c = getpixel(bmp, x, y);
            uint8_t *o = out + 4 * (y * web_tex_w + x);
            o[0] = static_cast<uint8_t>(getr24(c));
            o[1] = static_cast<uint8_t>(getg24(c));
            o[2] = static_cast<uint8_t>(getb24(c));
            o[3] = 255;
         }
   }
   destroy_bitmap(bmp);
   return why;
}

uint32_t crc32(const uint8_t *p, size_t n, uint32_t crc)
{
   crc = ~crc;
   for (size_t i = 0; i < n; i++) {
      crc ^= p[i];
      for (int k = 0; k < 8; k++)
         crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
   }
   return ~crc;
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
   for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data)
{
   put32(png, static_cast<uint32_t>(data.size()));
   std::vector<uint8_t> body(type, type + 4);
   body.insert(body.end(), data.begin(), data.end());
   png.insert(png.end(), body.begin(), body.end());
   put32(png, crc32(body.data(), body.size(), 0));
}

// The texture as a PNG: rows with filter 0, in stored (uncompressed)
// deflate blocks.
std::vector<uint8_t> texture_png()
{
   std::vector<uint8_t> raw;
   const uint8_t *rgba = web_texture();
   for (int y = 0; y < web_tex_h; y++) {
      raw.push_back(0);
      for (int x = 0; x < web_tex_w; x++)
         raw.insert(raw.end(), rgba + 4 * (y * web_tex_w + x), rgba + 4 * (y * web_tex_w + x) + 3);
   }
   std::vector<uint8_t> z{0x78, 0x01};
   for (size_t at = 0; at < raw.size();) {
      const size_t n = std::min<size_t>(raw.size() - at, 65535);
      z.push_back(at + n == raw.size() ? 1 : 0);
      z.push_back(static_cast<uint8_t>(n));
      z.push_back(static_cast<uint8_t>(n >> 8));
      z.push_back(static_cast<uint8_t>(~n));
      z.push_back(static_cast<uint8_t>(~n >> 8));
      z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
      at += n;
   }
   uint32_t a = 1, b = 0;
   for (uint8_t v : raw) {
      a = (a + v) % 65521;
      b = (b + a) % 65521;
   }
   put32(z, b << 16 | a);

   std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
   std::vector<uint8_t> header;
   put32(header, web_tex_w);
   put32(header, web_tex_h);
   header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, filter 0, no interlace
   chunk(png, "IHDR", header);
   chunk(png, "IDAT", z);
   chunk(png, "IEND", {});
   return png;
}

bool write_file(const std::string &path, const void *data, size_t n)
{
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f)
      return false;
   const bool ok = std::fwrite(data, 1, n, f) == n;
   return std::fclose(f) == 0 && ok;
}

int find_panel(const char *name)
{
   for (int p = 0; p < web_panels(); p++)
      if (std::strcmp(web_panel_name(p), name) == 0)
         return p;
   return -1;
}

int find_input(int panel, const std::string &name)
{
   for (int i = 0; i < web_inputs(panel); i++)
      if (name == web_input_name(panel, i))
         return i;
   return -1;
}

// Runs one step on the panel; "" or why it is not a step.
std::string run_step(int panel, const std::string &step)
{
   if (step == "defaults")
      web_defaults(panel);
   else if (step == "reset")
      web_reset(panel);
   else if (step == "clear")
      web_clear(panel);
   else if (step == "frame")
      web_frame(panel);
   else if (step.rfind("stroke=", 0) == 0) {
      const char *s = step.c_str() + 7;
      bool first = true;
      while (*s) {
         char *end;
         const float x = std::strtof(s, &end);
         if (end == s || *end != ',')
            return "bad stroke point in " + step;
         s = end + 1;
         const float y = std::strtof(s, &end);
         if (end == s || (*end != ';' && *end))
            return "bad stroke point in " + step;
         s = *end ? end + 1 : end;
         first ? web_pen_down(panel, x, y) : web_pen_move(panel, x, y);
         first = false;
      }
      web_pen_up(panel);
   } else {
      const size_t eq = step.find('=');
      const int input = eq == std::string::npos ? -1 : find_input(panel, step.substr(0, eq));
      if (input < 0)
         return "unknown step " + step;
      char *end;
      const long v = std::strtol(step.c_str() + eq + 1, &end, 10);
      if (*end || end == step.c_str() + eq + 1)
         return "bad value in " + step;
      web_set(panel, input, static_cast<int>(v));
   }
   return "";
}

double now_us()
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// One batch of `calls`, in microseconds.
double batch_us(int panel, int calls)
{
   web_prepare(panel);
   const double t0 = now_us();
   web_repeat(panel, calls);
   return now_us() - t0;
}

int time_panels(int rounds, std::vector<int> chosen)
{
   if (chosen.empty())
      for (int p = 0; p < web_panels(); p++)
         chosen.push_back(p);
   // Calls a batch: about 5 ms each.
   std::vector<int> calls;
   for (int p : chosen) {
      int n = 1;
      while (batch_us(p, n) < 5000.0 && n < (1 << 24))
         n *= 2;
      calls.push_back(n);
   }
   std::vector<std::vector<double>> per_call(chosen.size());
   for (int r = 0; r < rounds; r++)
      for (size_t i = 0; i < chosen.size(); i++)
         per_call[i].push_back(batch_us(chosen[i], calls[i]) / calls[i]);
   for (size_t i = 0; i < chosen.size(); i++) {
      std::vector<double> &v = per_call[i];
      std::sort(v.begin(), v.end());
      std::printf("%-14s %-26s %-24s %10.3f\n", web_panel_name(chosen[i]), web_panel_routine(chosen[i]),
                  web_panel_call(chosen[i]), v[v.size() / 2]);
   }
   return 0;
}

const char usage[] = "usage: tubefx_web_reference png XMetal.pcx OUT.png\n"
                     "       tubefx_web_reference frame XMetal.pcx OUT PANEL STEP...\n"
                     "       tubefx_web_reference time XMetal.pcx ROUNDS [PANEL...]\n";

}   // namespace

int main(int argc, char **argv)
{
   if (argc < 4) {
      std::fputs(usage, stderr);
      return 2;
   }
   const std::string mode = argv[1];
   if (mode != "png" && mode != "frame" && mode != "time") {
      std::fputs(usage, stderr);
      return 2;
   }
   const std::string why = load_texture(argv[2]);
   if (!why.empty())
      return fail(why);
   web_start();

   if (mode == "png") {
      const std::vector<uint8_t> png = texture_png();
      return write_file(argv[3], png.data(), png.size()) ? 0 : fail(std::string("cannot write ") + argv[3]);
   }
   if (mode == "time") {
      const int rounds = std::atoi(argv[3]);
      std::vector<int> chosen;
      for (int i = 4; i < argc; i++) {
         const int p = find_panel(argv[i]);
         if (p < 0)
            return fail(std::string("no panel ") + argv[i]);
         chosen.push_back(p);
      }
      return rounds > 0 ? time_panels(rounds, chosen) : fail("ROUNDS must be 1 or more");
   }
   if (argc < 5) {
      std::fputs(usage, stderr);
      return 2;
   }
   const int panel = find_panel(argv[4]);
   if (panel < 0)
      return fail(std::string("no panel ") + argv[4]);
   for (int i = 5; i < argc; i++) {
      const std::string bad = run_step(panel, argv[i]);
      if (!bad.empty())
         return fail(bad);
   }
   const std::string out = argv[3];
   const size_t bytes = size_t{web_w} * web_h;
   if (!write_file(out + ".rgba", web_rgba(panel), bytes * 4) ||
       !write_file(out + ".raw", web_pixels(panel), bytes * static_cast<size_t>(web_panel_depth(panel) / 8)))
      return fail("cannot write " + out + ".rgba or .raw");
   return 0;
}
END_OF_MAIN()
