// Draws every routine of the toolkit into a picture for docs/effects.md:
//
//   gallery <texture.pcx> <output directory>
//
// writes one <name>.bmp per routine (or pair of routines) there;
// scripts/gallery.sh turns them into docs/gallery/<name>.png.  Each picture
// is laid out on a dark 32-bit sheet, small results enlarged pixel for pixel.
#include <allegro.h>
#include <tubefx/effects.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Both are set once at the start of main and read by the helpers below, so no picture can be drawn
// before main has filled them in.
const char *texture_file;
std::string out_dir;

const int gap = 8;
// The sheet sizes below are summed from gap, label_h and the item sizes, and the running y
// advances by the same amounts; a change to one must be made in the other or the last row falls
// off the sheet.
const int label_h = 12;

// Takes channels of 0..255 and drops the low 3, 2 and 3 bits to pack 5-6-5. For (255, 128, 0) that
// is 31 << 11 | 32 << 5 | 0 = 0xFC00, the value named in the orange label of tint_picture.
int rgb16(int r, int g, int b)
{
   return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
}

// Packs 8-8-8 with the top byte left at zero. The shifts must agree with the _rgb_*_shift_32
// values set in main, or Allegro would read the channels in other places.
int rgb32(int r, int g, int b)
{
   return r << 16 | g << 8 | b;
}

// Ends with status 1, while wrong usage returns 2 from main. std::exit runs the atexit handlers,
// so Allegro is shut down, but pictures saved earlier stay on disk.
[[noreturn]] void die(const std::string &message)
{
   std::fprintf(stderr, "gallery: %s\n", message.c_str());
   std::exit(1);
}

// The result is never null and belongs to the caller, who destroys it or hands it to save.
BITMAP *make(int depth, int w, int h)
{
   BITMAP *bmp = create_bitmap_ex(depth, w, h);
   if (!bmp)
      die("out of memory");
   // create_bitmap_ex leaves the memory unset. Several pictures draw only some pixels and count on
   // the rest being black, and the trails start from such a black bitmap.
   clear_to_color(bmp, 0);
   return bmp;
}

// The texture stretched over a new w x h bitmap of the given depth.
BITMAP *texture(int depth, int w, int h)
{
   // The colour depth is global in Allegro and stays changed after the return. The other bitmaps
   // here are made through make, which names its depth, so they do not depend on it.
   set_color_depth(depth);
   BITMAP *bmp = make(depth, w, h);
   PALETTE palette;
   if (load_fitted(bmp, texture_file, palette) != 0)
      die(std::string("cannot load ") + texture_file);
   return bmp;
}

// The caller owns the sheet until it goes to save, which destroys it.
BITMAP *sheet(int w, int h)
{
   BITMAP *bmp = make(32, w, h);
   clear_to_color(bmp, rgb32(36, 36, 40));
   return bmp;
}

void label(BITMAP *sheet, int x, int y, const std::string &text)
{
   // The built-in font is 8 pixels high, so starting 2 down centres it in the 12 pixels of
   // label_h. Background -1 leaves the sheet showing between the letters.
   textout_ex(sheet, font, text.c_str(), x, y + 2, rgb32(225, 225, 225), -1);
}

// bmp (16- or 32-bit) onto the sheet at (x, y), every pixel scale x scale.
void place(BITMAP *sheet, BITMAP *bmp, int x, int y, int scale = 1)
{
   // stretch_blit needs source and target of one depth, whereas blit converts between depths, so
   // the picture passes through a 32-bit copy first. bmp itself is only read and may be redrawn as
   // soon as this returns.
   BITMAP *wide = make(32, bmp->w, bmp->h);
   blit(bmp, wide, 0, 0, 0, 0, bmp->w, bmp->h);
   stretch_blit(wide, sheet, 0, 0, wide->w, wide->h, x, y, wide->w * scale, wide->h * scale);
   destroy_bitmap(wide);
}

// Takes over the sheet and destroys it, so the caller must not touch it afterwards. The output
// directory is not created here; if the file cannot be written the program ends.
void save(BITMAP *sheet, const char *name)
{
   std::string path = out_dir + "/" + name + ".bmp";
   if (save_bmp(path.c_str(), sheet, nullptr) != 0)
      die("cannot write " + path);
   destroy_bitmap(sheet);
}

// Lets one drawing loop serve both depths by packing the channels to suit the bitmap. Anything not
// 16-bit is treated as 32-bit.
void put(BITMAP *bmp, int x, int y, int r, int g, int b)
{
   putpixel(bmp, x, y, bitmap_color_depth(bmp) == 16 ? rgb16(r, g, b) : rgb32(r, g, b));
}

// Channels of 0..255, kept apart from any pixel format so that the same table can be packed for 16
// and for 32 bits.
struct colour {
   int r, g, b;
};

// ---- blend16, blend32: every weight, left to right --------------------------------
void blend_picture()
{
   const colour pairs[][2] = {
      {{0, 0, 0}, {255, 255, 255}},
      {{255, 0, 0}, {0, 0, 255}},
      {{0, 255, 64}, {255, 0, 255}},
      {{255, 160, 0}, {0, 96, 128}},
   };
   // 512 columns divide evenly among both weight ranges: 16 columns for each of the 32 weights, 2
   // for each of the 256. Column 511 gives 511 / 16 = 31 and 511 / 2 = 255, the last weight of
   // each.
   const int n = sizeof pairs / sizeof pairs[0], bar_h = 18, w = 512;
   BITMAP *out = sheet(2 * gap + w, 2 * (label_h + n * bar_h + gap) + gap);
   int y = gap;
   for (int depth : {16, 32}) {
      label(out, gap, y,
            depth == 16 ? "blend16(a, b, weight), weight 0 .. 31 from left to right"
                        : "blend32(a, b, weight), weight 0 .. 255 from left to right");
      y += label_h;
      // One bar serves all four pairs, since every column is redrawn over its full height before
      // the bar is placed.
      BITMAP *bar = make(depth, w, bar_h);
      for (const auto &p : pairs) {
         for (int x = 0; x < w; x++) {
            int c;
            if (depth == 16)
               c = blend16(rgb16(p[0].r, p[0].g, p[0].b), rgb16(p[1].r, p[1].g, p[1].b), x / 16);
            else
               c = blend32(rgb32(p[0].r, p[0].g, p[0].b), rgb32(p[1].r, p[1].g, p[1].b), x / 2);
            vline(bar, x, 0, bar_h - 1, c);
         }
         place(out, bar, gap, y);
         y += bar_h;
      }
      destroy_bitmap(bar);
      y += gap;
   }
   save(out, "blend");
}

// ---- load_fitted: one file stretched over bitmaps of any size ----------------------
void load_fitted_picture()
{
   // load_pcx converts to the current colour depth, so this has to come before it.
   set_color_depth(32);
   PALETTE palette;
   BITMAP *original = load_pcx(texture_file, palette);
   if (!original)
      die(std::string("cannot load ") + texture_file);
   // Keeping the file's own height means that only the width is stretched here.
   BITMAP *tall = texture(32, 160, original->h);
   // As wide as the two upper pictures with the gap between them, so the lower one lines up with
   // both edges.
   int wide_w = original->w + gap + tall->w;
   BITMAP *wide = texture(32, wide_w, 96);
   BITMAP *out = sheet(2 * gap + wide_w, gap + 2 * label_h + original->h + gap + wide->h + gap);
   label(out, gap, gap, "the file, " + std::to_string(original->w) + "x" + std::to_string(original->h));
   label(out, 2 * gap + original->w, gap, "fitted to 160x" + std::to_string(tall->h));
   place(out, original, gap, gap + label_h);
   place(out, tall, 2 * gap + original->w, gap + label_h);
   int y = gap + label_h + original->h + gap;
   label(out, gap, y, "fitted to " + std::to_string(wide_w) + "x96");
   place(out, wide, gap, y + label_h);
   destroy_bitmap(original);
   destroy_bitmap(tall);
   destroy_bitmap(wide);
   save(out, "load_fitted");
}

// ---- trail_blend16: the demo's frame loop over a moving scene ----------------------
// Black, a white ball going round, a red square going right, a green bar
// turning.
void trail_scene(BITMAP *bmp, int frame, bool clear)
{
   // Without clearing, the shapes are drawn over what the bitmap already holds, which the comet
   // variant needs to keep its faded trail.
   if (clear)
      clear_to_color(bmp, rgb16(0, 0, 0));
   double a = frame * 0.05;
   circlefill(bmp, 160 + int(95 * std::cos(a)), 100 + int(62 * std::sin(a)), 13, rgb16(255, 255, 255));
   // The left edge runs from 20 to at most 299, so the right edge at sx + 14 stays within 313 of
   // the 320 columns. Frame 59 gives 20 + 177 = 197; the wrap would first come at frame 94.
   int sx = 20 + (frame * 3) % 280;
   rectfill(bmp, sx, 170, sx + 14, 184, rgb16(255, 64, 32));
   // The bar is five parallel lines shifted sideways, so its thickness depends on the angle: at
   // frame 0 it lies flat and is a single pixel high.
   double b = frame * 0.04;
   for (int d = -2; d <= 2; d++)
      line(bmp, 160 + d, 100, 160 + d + int(55 * std::cos(b)), 100 + int(55 * std::sin(b)),
           rgb16(64, 255, 96));
}

// Each variant keeps two bitmaps that swap roles by the parity of f: f & 1 is drawn now, (f + 1) &
// 1 holds the finished previous frame. trail_blend16 puts its result in its second argument, which
// then serves as the next frame's trail.
void trail_picture()
{
   const int frames = 60;
   // As the demo does it: draw the frame, then pull it toward the last one.
   BITMAP *demo[2] = {make(16, 320, 200), make(16, 320, 200)};
   // Or pull a black frame toward the last one, then draw on top.
   BITMAP *comet[2] = {make(16, 320, 200), make(16, 320, 200)};
   BITMAP *plain = make(16, 320, 200);
   for (int f = 0; f < frames; f++) {
      // The shapes are drawn before the blend and so are dimmed as well: white over a black trail
      // comes out as 0x4A69, that is red 9, green 19, blue 9.
      trail_scene(demo[f & 1], f, true);
      trail_blend16(demo[(f + 1) & 1], demo[f & 1]);
      // The blend needs a black frame to fade the old picture toward, and the shapes must follow
      // it to keep their full colour. Drawing them first would give the demo variant again.
      clear_to_color(comet[f & 1], 0);
      trail_blend16(comet[(f + 1) & 1], comet[f & 1]);
      trail_scene(comet[f & 1], f, false);
   }
   // Uses the last frame number, so all three pictures show the same moment.
   trail_scene(plain, frames - 1, true);
   BITMAP *out = sheet(4 * gap + 3 * 320, 2 * gap + 2 * label_h + 200);
   label(out, gap, gap, "one frame as drawn");
   label(out, 2 * gap + 320, gap, "each frame drawn, then");
   label(out, 2 * gap + 320, gap + label_h, "trail_blend16(last, frame)");
   label(out, 3 * gap + 640, gap, "trail_blend16(last, black frame),");
   label(out, 3 * gap + 640, gap + label_h, "then the frame drawn on top");
   place(out, plain, gap, gap + 2 * label_h);
   place(out, demo[(frames - 1) & 1], 2 * gap + 320, gap + 2 * label_h);
   place(out, comet[(frames - 1) & 1], 3 * gap + 640, gap + 2 * label_h);
   for (BITMAP *bmp : {demo[0], demo[1], comet[0], comet[1], plain})
      destroy_bitmap(bmp);
   save(out, "trail_blend16");
}

// ---- tint16: toward black, orange and blue at rising levels ------------------------
void tint_picture()
{
   // cols must equal the length of this list and rows the number of colours, as both the sheet
   // size and the loop rely on them.
   const int levels[] = {0, 64, 128, 192, 248};
   const struct {
      int colour;
      const char *name;
   } colours[] = {{rgb16(0, 0, 0), "0x0000 (black)"},
                  {rgb16(255, 128, 0), "0xFC00 (orange)"},
                  {rgb16(0, 64, 255), "0x021F (blue)"}};
   const int pw = 128, ph = 96, rows = 3, cols = 5;
   BITMAP *src = texture(16, pw, ph);
   BITMAP *dst = make(16, pw, ph);
   BITMAP *out = sheet(gap + cols * (pw + gap), gap + rows * (2 * label_h + ph + gap));
   int y = gap;
   for (const auto &c : colours) {
      label(out, gap, y, std::string("tint16(src, dst, ") + c.name + ", level)");
      y += label_h;
      for (int i = 0; i < cols; i++) {
         // Each tile is tinted from src, not from the tile before, so the levels do not add up
         // along the row.
         tint16(src, dst, c.colour, levels[i]);
         label(out, gap + i * (pw + gap), y, "level " + std::to_string(levels[i]));
         place(out, dst, gap + i * (pw + gap), y + label_h);
      }
      y += label_h + ph + gap;
   }
   destroy_bitmap(src);
   destroy_bitmap(dst);
   save(out, "tint16");
}

// ---- smear_rows16, smear_rows32: bars and texture rows pulled to the right ---------
BITMAP *smear_strip(int depth, BITMAP *tex, int row)
{
   // Rows 0 to 7 hold four bars on black, rows 8 to 15 hold eight rows of the texture. The bars
   // fill only rows 1 to 6, leaving a black row above and below. The caller destroys the strip.
   BITMAP *strip = make(depth, 256, 16);
   for (int y = 1; y < 7; y++)
      for (int x = 0; x < 6; x++) {
         put(strip, 4 + x, y, 255, 255, 255);
         put(strip, 64 + x, y, 255, 48, 32);
         put(strip, 128 + x, y, 64, 255, 96);
         put(strip, 192 + x, y, 80, 128, 255);
      }
   blit(tex, strip, 0, row, 0, 8, 256, 8);
   return strip;
}

void smear_picture()
{
   const int levels[] = {0, 8, 64, 128, 192, 240, 255};
   const int n = sizeof levels / sizeof levels[0], scale = 2, left = 80;
   BITMAP *out = sheet(gap + left + 256 * scale + gap, gap + 2 * (label_h + n * (16 * scale + 4) + gap));
   int y = gap;
   for (int depth : {16, 32}) {
      BITMAP *tex = texture(depth, 256, 200);
      label(out, gap, y, depth == 16 ? "smear_rows16(bmp, level)" : "smear_rows32(bmp, level)");
      y += label_h;
      for (int i = 0; i < n; i++) {
         // The smear works on the strip itself, so every level needs a fresh one. The texture rows
         // start at 40 + 8 * i, from 40 to 88, well inside the 200 available.
         BITMAP *strip = smear_strip(depth, tex, 40 + 8 * i);
         if (depth == 16)
            smear_rows16(strip, levels[i]);
         else
            smear_rows32(strip, levels[i]);
         label(out, gap, y + 10, "level " + std::to_string(levels[i]));
         place(out, strip, gap + left, y, scale);
         destroy_bitmap(strip);
         y += 16 * scale + 4;
      }
      destroy_bitmap(tex);
      y += gap;
   }
   save(out, "smear_rows");
}

// ---- corner_fade16, corner_fade32: texture toward a pattern, four corners ----------
BITMAP *fade_pattern(int depth, int w, int h)
{
   BITMAP *bmp = make(depth, w, h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         // Cells of 8 x 8 pixels alternate, as the bit is set when the cell's column and row
         // numbers differ in parity.
         bool check = ((x >> 3) ^ (y >> 3)) & 1;
         // Red rises and blue falls from left to right; at a width of 128 the last column has 255
         // * 127 / 128 = 253 red and 2 blue.
         int r = 255 * x / w, b = 255 - r;
         put(bmp, x, y, check ? r : r / 2, check ? 200 : 60, check ? b : b / 2);
      }
   return bmp;
}

void corner_fade_picture()
{
   // Weights go clockwise from the top left, 0 for src1 and 256 for src2. In turn: left to right,
   // top to bottom, along the diagonal, src2 in one corner only, and an even mix throughout.
   const struct {
      int tl, tr, br, bl;
   } corners[] = {
      {0, 256, 256, 0}, {0, 0, 256, 256}, {0, 128, 256, 128}, {256, 0, 0, 0}, {128, 128, 128, 128}};
   const int pw = 128, ph = 80, cols = 5;
   BITMAP *out = sheet(gap + cols * (pw + gap), gap + 3 * (2 * label_h + ph + gap));
   int y = gap;
   label(out, gap, y, "src1 (weight 0)");
   label(out, gap + pw + gap, y, "src2 (256)");
   // The two inputs are shown once, in 16 bits, before the results; the loop below makes its own
   // pair for each depth.
   BITMAP *s1 = texture(16, pw, ph), *s2 = fade_pattern(16, pw, ph);
   place(out, s1, gap, y + label_h);
   place(out, s2, gap + pw + gap, y + label_h);
   destroy_bitmap(s1);
   destroy_bitmap(s2);
   y += label_h + ph + gap;
   for (int depth : {16, 32}) {
      BITMAP *src1 = texture(depth, pw, ph), *src2 = fade_pattern(depth, pw, ph), *dst = make(depth, pw, ph);
      label(out, gap, y,
            std::string(depth == 16 ? "corner_fade16" : "corner_fade32") +
               "(dst, src1, src2, top_left, top_right, bottom_right, bottom_left)");
      y += label_h;
      for (int i = 0; i < cols; i++) {
         const auto &c = corners[i];
         if (depth == 16)
            corner_fade16(dst, src1, src2, c.tl, c.tr, c.br, c.bl);
         else
            corner_fade32(dst, src1, src2, c.tl, c.tr, c.br, c.bl);
         label(out, gap + i * (pw + gap), y,
               std::to_string(c.tl) + " " + std::to_string(c.tr) + " " + std::to_string(c.br) + " " +
                  std::to_string(c.bl));
         place(out, dst, gap + i * (pw + gap), y + label_h);
      }
      destroy_bitmap(src1);
      destroy_bitmap(src2);
      destroy_bitmap(dst);
      y += label_h + ph + gap;
   }
   save(out, "corner_fade");
}

// ---- sample_wrap16, sample_wrap32: a 4x4 patch enlarged; the texture turned --------
void sample_picture()
{
   const colour patch[4][4] = {
      {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {255, 255, 0}, {0, 0, 0}, {0, 255, 0}},
      {{0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
      {{0, 0, 0}, {255, 0, 255}, {0, 0, 0}, {0, 255, 255}},
   };
   // 8 tiled pixels at zoom 32 fill exactly size, so the enlarged patch and the sampled pictures
   // cover the same two repeats each way.
   const int size = 256, zoom = 32;
   BITMAP *out = sheet(gap + 3 * (size + gap), gap + 2 * (label_h + size + gap));
   BITMAP *p16 = make(16, 4, 4), *p32 = make(32, 4, 4), *tiled = make(32, 8, 8);
   for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) {
         const colour &c = patch[y][x];
         put(p16, x, y, c.r, c.g, c.b);
         put(p32, x, y, c.r, c.g, c.b);
      }
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         putpixel(tiled, x, y, getpixel(p32, x & 3, y & 3));
   BITMAP *s16 = make(16, size, size), *s32 = make(32, size, size);
   for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
         // Pixel centres over the enlarged cells' centres; 4 is a whole tile.
         float u = float(x) / zoom + 3.5f, v = float(y) / zoom + 3.5f;
         // _putpixel16 and _putpixel32 do no clipping, so the coordinates must stay inside the
         // bitmap, as the loop bounds ensure. At x = 16, the middle of the first cell, u is 0.5 +
         // 3.5 = 4, which wraps to column 0.
         _putpixel16(s16, x, y, uint16_t(sample_wrap16(p16, u, v)));
         _putpixel32(s32, x, y, sample_wrap32(p32, u, v));
      }
   int y = gap;
   label(out, gap, y, "4x4 pixels, tiled, enlarged");
   label(out, 2 * gap + size, y, "sample_wrap16, steps of 1/32");
   label(out, 3 * gap + 2 * size, y, "sample_wrap32, steps of 1/32");
   place(out, tiled, gap, y + label_h, zoom);
   place(out, s16, 2 * gap + size, y + label_h);
   place(out, s32, 3 * gap + 2 * size, y + label_h);
   y += label_h + size + gap;

   // The texture turned by 30 degrees and shrunk, so that it repeats.
   BITMAP *t16 = texture(16, 128, 128), *t32 = texture(32, 128, 128);
   // 0.5236 is 30 degrees in radians. Each output pixel moves 1.6 texture pixels, so 256 of them
   // cross about 410, or 3.2 repeats of the 128-pixel texture.
   const float c = std::cos(0.5236f) * 1.6f, s = std::sin(0.5236f) * 1.6f;
   for (int py = 0; py < size; py++)
      for (int px = 0; px < size; px++) {
         // Turning about the middle gives offsets of both signs, at most about 280. Adding 1024,
         // which is 8 whole tiles of 128, keeps the coordinates positive without shifting the
         // picture.
         float u = 1024.0f + c * float(px - size / 2) - s * float(py - size / 2);
         float v = 1024.0f + s * float(px - size / 2) + c * float(py - size / 2);
         _putpixel16(s16, px, py, uint16_t(sample_wrap16(t16, u, v)));
         _putpixel32(s32, px, py, sample_wrap32(t32, u, v));
      }
   label(out, gap, y, "the texture, 128x128");
   label(out, 2 * gap + size, y, "sample_wrap16, turned 30 deg");
   label(out, 3 * gap + 2 * size, y, "sample_wrap32, turned 30 deg");
   // 64 is half of 256 - 128, which centres the texture in its cell. s16 and s32 could be reused
   // because place had already copied their first contents to the sheet.
   place(out, t32, gap + 64, y + label_h + 64);
   place(out, s16, 2 * gap + size, y + label_h);
   place(out, s32, 3 * gap + 2 * size, y + label_h);
   for (BITMAP *bmp : {p16, p32, tiled, s16, s32, t16, t32})
      destroy_bitmap(bmp);
   save(out, "sample_wrap");
}

// ---- splat16, splat32: points at eighths of a pixel, on a pixel grid ----------------
void splat_picture()
{
   // Each of the eight points gets 5 columns of its own. The last lies at x = 36.875 and the
   // lowest at y = 9.875, leaving room for the spread into neighbouring pixels.
   const int step = 5, w = 8 * step, h = 13, scale = 12;
   BITMAP *out = sheet(2 * gap + w * scale, gap + 2 * (2 * label_h + h * scale + gap));
   int y = gap;
   for (int depth : {16, 32}) {
      BITMAP *bmp = make(depth, w, h);
      int white = depth == 16 ? rgb16(255, 255, 255) : rgb32(255, 255, 255);
      for (int i = 0; i < 8; i++) {
         // Eighths are exact in a float, so the positions carry no rounding. For i = 3 the points
         // are (16.375, 1), (16, 5.375) and (16.375, 9.375).
         float f = float(i) / 8, x = float(1 + step * i);
         const float at[3][2] = {{x + f, 1.0f}, {x, 5.0f + f}, {x + f, 9.0f + f}};
         for (const auto &p : at) {
            if (depth == 16)
               splat16(bmp, p[0], p[1], uint16_t(white));
            else
               splat32(bmp, p[0], p[1], white);
         }
      }
      label(out, gap, y,
            std::string(depth == 16 ? "splat16" : "splat32") + ", white; rows: x + i/8, y + i/8, both");
      y += label_h;
      for (int i = 0; i < 8; i++)
         label(out, gap + (1 + step * i) * scale, y, std::string("+") + char('0' + i) + "/8");
      y += label_h;
      place(out, bmp, gap, y, scale);
      // The grid goes on after place, which would otherwise cover it. Running up to and including
      // w and h draws the closing lines on the right and at the bottom.
      for (int gx = 0; gx <= w; gx++)
         vline(out, gap + gx * scale, y, y + h * scale, rgb32(60, 60, 66));
      for (int gy = 0; gy <= h; gy++)
         hline(out, gap, y + gy * scale, gap + w * scale, rgb32(60, 60, 66));
      destroy_bitmap(bmp);
      y += h * scale + gap;
   }
   save(out, "splat");
}

// ---- aa_line16, aa_line32: a fan of lines, beside the library's plain line() -------
void aa_line_picture()
{
   const int size = 160, scale = 2, lines = 24;
   BITMAP *out = sheet(gap + 3 * (size * scale + gap), 2 * gap + label_h + size * scale);
   const char *names[] = {"aa_line16", "aa_line32", "line() of the library, for comparison"};
   for (int k = 0; k < 3; k++) {
      int depth = k == 1 ? 32 : 16;
      BITMAP *bmp = make(depth, size, size);
      for (int i = 0; i < lines; i++) {
         // 24 lines stand 15 degrees apart; the extra 0.05 radians keeps them all from being
         // exactly horizontal or vertical, where the routines would differ little.
         float a = float(i) * 6.2831853f / lines + 0.05f;
         float x1 = 80.0f + 12.0f * std::cos(a), y1 = 80.0f + 12.0f * std::sin(a);
         // Radius 76 about the centre 80 keeps the ends between 4 and 156, inside the 160-pixel
         // bitmap.
         float x2 = 80.0f + 76.0f * std::cos(a), y2 = 80.0f + 76.0f * std::sin(a);
         // Each comparison yields 0 or 1, so one channel is 255 and the other two 128, changing
         // from line to line.
         int r = 128 + 127 * (i % 3 == 0), g = 128 + 127 * (i % 3 == 1), b = 128 + 127 * (i % 3 == 2);
         if (k == 0)
            aa_line16(bmp, x1, y1, x2, y2, uint16_t(rgb16(r, g, b)));
         else if (k == 1)
            aa_line32(bmp, x1, y1, x2, y2, rgb32(r, g, b));
         else
            line(bmp, int(x1), int(y1), int(x2), int(y2), rgb16(r, g, b));
      }
      label(out, gap + k * (size * scale + gap), gap, names[k]);
      place(out, bmp, gap + k * (size * scale + gap), gap + label_h, scale);
      destroy_bitmap(bmp);
   }
   save(out, "aa_line");
}

}   // namespace

int main(int argc, char **argv)
{
   if (argc != 3) {
      std::fprintf(stderr, "usage: gallery <texture.pcx> <output directory>\n");
      return 2;
   }
   texture_file = argv[1];
   out_dir = argv[2];
   // SYSTEM_NONE needs no display, as all drawing is into memory bitmaps. Passing std::atexit lets
   // Allegro shut itself down on a normal return and also when die exits.
   if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
      die("cannot start Allegro");
   // The toolkit's layouts, 5-6-5 and 8-8-8 with red on top, for the
   // library's colour conversions (without a display it defaults to others).
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;

   // The pictures share no bitmaps and can run in any order, but only after the shifts above are
   // set. A failure in one ends the program, so those after it are not written.
   blend_picture();
   load_fitted_picture();
   trail_picture();
   tint_picture();
   smear_picture();
   corner_fade_picture();
   sample_picture();
   splat_picture();
   aa_line_picture();
   return 0;
}
// Allegro requires this macro right after main on platforms where the library supplies the real
// entry point.
END_OF_MAIN()
