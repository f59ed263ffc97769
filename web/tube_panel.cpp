// The page's tube (tube_panel.h): the demo's own update and composer on buffers
// of this file's, so that frame n here is frame n of tube_demo_sdl2.
#include "tube_panel.h"

#include "frame_core.h"
#include "tube.h"

#include <tubefx/core.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

uint16_t texture_pixels[512 * 512];
uint16_t frame_pixels[2][web_w * web_h];
uint8_t rgba[web_w * web_h * 4];
std::unique_ptr<uint8_t[]> file;   // the PCX file, from the page
size_t file_size = 0;
bool loaded = false;

// The buffer shown: the last frame composed, the first (black) before any.
const tubefx_view &shown()
{
   return core_draw_buffer ? *core_draw_buffer : core_frame_buffer[0];
}

}   // namespace

uint8_t *web_tube_file(int size)
{
   if (size <= 0 || size > TUBEFX_PCX_MAX_FILE)
      return nullptr;
   // Without exceptions (WebAssembly), a failed allocation gives null here.
   file.reset(new (std::nothrow) uint8_t[size_t(size)]);
   file_size = file ? size_t(size) : 0;
   return file.get();
}

const char *web_tube_load(int size)
{
   loaded = false;
   if (size <= 0 || size_t(size) > file_size)
      return "no file";
   int w = 0, h = 0;
   if (tubefx_pcx_info(file.get(), size_t(size), &w, &h) != TUBEFX_PCX_OK)
      return "not a PCX image that can be loaded";
   const std::unique_ptr<uint16_t[]> image(new (std::nothrow) uint16_t[size_t(w) * size_t(h)]);
   if (!image)
      return "too large an image for the page's memory";
   const tubefx_view image_view = {image.get(), ptrdiff_t(w) * 2, w, h, 16};
   if (tubefx_pcx_decode16(file.get(), size_t(size), &image_view) != TUBEFX_PCX_OK)
      return "not a PCX image that can be loaded";
   core_texture = {texture_pixels, 512 * 2, 512, 512, 16};
   tubefx_stretch16(&core_texture, &image_view);
   loaded = true;
   web_tube_reset();
   return "";
}

void web_tube_reset(void)
{
   std::memset(frame_pixels, 0, sizeof frame_pixels);
   for (int i = 0; i < 2; i++)
      core_frame_buffer[i] = {frame_pixels[i], web_w * 2, web_w, web_h, 16};
   core_draw_buffer = nullptr;
   core_prev_buffer = nullptr;
   core_frame_count = 0;
   anim_time = 0;
   u_scroll = 0;
   init_tube();
}

void web_tube_frame(void)
{
   if (loaded)
      compose_frame_core();
}

int web_tube_count(void)
{
   return int(core_frame_count);
}

const uint16_t *web_tube_pixels(void)
{
   return static_cast<const uint16_t *>(shown().pixels);
}

const uint8_t *web_tube_rgba(void)
{
   const uint16_t *p = web_tube_pixels();
   for (int i = 0; i < web_w * web_h; i++) {
      const unsigned r = p[i] >> 11, g = p[i] >> 5 & 63, b = p[i] & 31;
      rgba[4 * i] = uint8_t(r << 3 | r >> 2);
      rgba[4 * i + 1] = uint8_t(g << 2 | g >> 4);
      rgba[4 * i + 2] = uint8_t(b << 3 | b >> 2);
      rgba[4 * i + 3] = 255;
   }
   return rgba;
}
