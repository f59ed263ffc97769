#include "present.h"

#include "xshow.h"

#include <cstdio>
#include <cstring>

namespace {

placement where;
bool direct = false;           // straight to the X window (xshow)
BITMAP *picture = nullptr;     // else: the scaled picture, 16-bit, blitted to the screen
uint32_t colour_lut[1 << 16];  // 5-6-5 to 0x00RRGGBB, for the direct copy
bool lut_ready = false;

// 5 bits to 8 by repeating the top bits: round(v * 255 / 31) for every v.
uint32_t widen5(uint32_t v)
{
   return v << 3 | v >> 2;
}

}   // namespace

uint32_t shown_colour(uint32_t p)
{
   uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
   // The library widens green in two halves, the top three bits and the
   // bottom three, each from its own byte of the pixel, and adds them.
   uint32_t g_top = (g >> 3) << 5, g_low = (g & 7) << 2;
   if (g_top >= 68)
      g_top++;
   if (g_top >= 160)
      g_top++;
   if (g_low == 0x1c)
      g_low++;
   return widen5(r) << 16 | (g_top + g_low) << 8 | widen5(b);
}

void scale_frame16(const BITMAP *frame, BITMAP *dst, int x, int y, block_scale k)
{
   const int w = frame_w * k.kx;
   for (int sy = 0; sy < frame_h; sy++) {
      const uint16_t *s = reinterpret_cast<const uint16_t *>(frame->line[sy]);
      uint16_t *first = reinterpret_cast<uint16_t *>(dst->line[y + sy * k.ky]) + x;
      uint16_t *d = first;
      for (int sx = 0; sx < frame_w; sx++) {
         uint16_t p = s[sx];
         for (int i = 0; i < k.kx; i++)
            *d++ = p;
      }
      for (int r = 1; r < k.ky; r++)
         std::memcpy(reinterpret_cast<uint16_t *>(dst->line[y + sy * k.ky + r]) + x, first, size_t(w) * 2);
   }
}

void scale_frame32(const BITMAP *frame, uint32_t *dst, long pitch, block_scale k, const uint32_t *lut)
{
   const int w = frame_w * k.kx;
   for (int sy = 0; sy < frame_h; sy++) {
      const uint16_t *s = reinterpret_cast<const uint16_t *>(frame->line[sy]);
      uint32_t *first = dst + long(sy) * k.ky * pitch;
      uint32_t *d = first;
      for (int sx = 0; sx < frame_w; sx++) {
         uint32_t c = lut[s[sx]];
         for (int i = 0; i < k.kx; i++)
            *d++ = c;
      }
      for (int r = 1; r < k.ky; r++)
         std::memcpy(first + r * pitch, first, size_t(w) * 4);
   }
}

bool start_present(const placement &p)
{
   where = p;
   clear_to_color(screen, 0);
   if (!lut_ready) {
      for (uint32_t i = 0; i < (1u << 16); i++)
         colour_lut[i] = shown_colour(i);
      lut_ready = true;
   }
   // Each row of blocks once in the image; the X side repeats it ky times.
   direct = xshow_open(p.x, p.y, p.w, frame_h, p.k.ky, SCREEN_W, SCREEN_H);
   if (direct)
      return true;
   picture = create_bitmap(p.w, p.h);
   if (!picture) {
      std::fprintf(stderr, "tube_demo: cannot create the %dx%d picture: out of memory\n", p.w, p.h);
      return false;
   }
   return true;
}

void present_frame(const BITMAP *frame)
{
   if (direct) {
      long pitch;
      uint32_t *px = xshow_pixels(&pitch);
      scale_frame32(frame, px, pitch, {where.k.kx, 1}, colour_lut);
      xshow_put();
      return;
   }
   scale_frame16(frame, picture, 0, 0, where.k);
   // One copy, one update of the window by the library.
   blit(picture, screen, 0, 0, where.x, where.y, where.w, where.h);
}

void present_wait()
{
   if (direct)
      xshow_wait();
   else
      vsync();   // on X: waits until the library's connection has been served
}

void stop_present()
{
   if (direct)
      xshow_close();
   direct = false;
   if (picture)
      destroy_bitmap(picture);
   picture = nullptr;
}

const char *present_path()
{
   return direct ? "X window" : "library";
}
