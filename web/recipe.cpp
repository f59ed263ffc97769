// The web page's frames (recipe.h): one panel per routine and depth, each a
// 320x200 picture computed from the texture, a colour pattern and the
// panel's inputs.  Only integer arithmetic and float and double arithmetic
// rounded as written (-ffp-contract=off; no C library maths) go into a
// picture, so WebAssembly and the native build compute the same bits.
#include "recipe.h"

#include <tubefx/core.h>

#include <cstring>

namespace {

// Draws each panel's picture from a table of panels and a set of static arrays that share one
// index, the panel number; exported functions that take a panel check that number before using it.
// web_start comes first, once the caller has filled the texture: it converts the texture to both
// depths, builds the colour pattern and gives each panel its starting inputs and picture. After
// that web_set changes inputs, web_frame recomputes a picture from them, the pen functions draw
// strokes straight into it, and web_pixels and web_rgba hand it out. web_prepare and web_repeat
// work on scratch buffers that web_frame also uses, so no web_frame may come between them. The
// state is global and unlocked, so calls must not overlap.
enum kind { trail, mix, tint, smear, corner, rotozoom, splat, line };

// Both ends of the range are inclusive; web_set clamps to them.
struct input_info {
   const char *name;
   int min, max, start;
};

// `routine` and `call` are text for display: the function really called is picked by `what` and
// `depth` in web_frame and web_repeat, so the table and those switches have to agree. Only the
// first `inputs` entries of `in` are filled; the rest are zero, with null names, which is why
// lookups go by `inputs` and not by web_max_inputs.
struct panel_info {
   const char *name, *routine, *call, *note;
   kind what;
   int depth;
   int inputs;
   input_info in[web_max_inputs];
};

// The colour inputs of tint, splat and line: red, green and blue, 0..255
// (the 16-bit panels keep their top 5, 6 and 5 bits).
#define WEB_RGB(r, g, b) {"red", 0, 255, r}, {"green", 0, 255, g}, {"blue", 0, 255, b}

// A row's position is its panel number. The order of a row's inputs matters too, since the drawing
// code reads them by index: tint has its level at 0 and its colour from 1 on, splat and line have
// the colour from 0 on, and corner passes its four shares on in the order listed.
const panel_info panels[] = {
   {"trail16", "tubefx_trail_blend16", "one 320x200 frame",
    "Three balls bounce over the texture; each new frame fades toward the last at weight 22, the trail's own. "
    "The core's trail is 16-bit only (tubefx_mix32 does the same at 32 bits).",
    trail, 16, 1, {{"speed", 1, 8, 3}}},
   {"mix16", "tubefx_mix16", "one 320x200 frame", "The texture mixed with a colour pattern.", mix, 16, 1,
    {{"weight", 0, 31, 12}}},
   {"mix32", "tubefx_mix32", "one 320x200 frame", "The texture mixed with a colour pattern.", mix, 32, 1,
    {{"weight", 0, 255, 100}}},
   {"tint16", "tubefx_tint16", "one 320x200 frame", "The texture faded toward one colour.", tint, 16, 4,
    {{"level", 0, 255, 120}, WEB_RGB(40, 120, 255)}},
   {"tint32", "tubefx_tint32", "one 320x200 frame", "The texture faded toward one colour.", tint, 32, 4,
    {{"level", 0, 255, 120}, WEB_RGB(40, 120, 255)}},
   {"smear16", "tubefx_smear_rows16", "one 320x200 frame", "Each row of the texture smeared to the right.", smear,
    16, 1, {{"level", 0, 255, 200}}},
   {"smear32", "tubefx_smear_rows32", "one 320x200 frame", "Each row of the texture smeared to the right.", smear,
    32, 1, {{"level", 0, 255, 200}}},
   {"corner_fade16", "tubefx_corner_fade16", "one 320x200 frame",
    "The texture crossfaded into the pattern, the pattern's share set at each corner (0..256).", corner, 16, 4,
    {{"top_left", 0, 256, 0}, {"top_right", 0, 256, 192}, {"bottom_right", 0, 256, 256}, {"bottom_left", 0, 256, 64}}},
   {"corner_fade32", "tubefx_corner_fade32", "one 320x200 frame",
    "The texture crossfaded into the pattern, the pattern's share set at each corner (0..256).", corner, 32, 4,
    {{"top_left", 0, 256, 0}, {"top_right", 0, 256, 192}, {"bottom_right", 0, 256, 256}, {"bottom_left", 0, 256, 64}}},
   {"rotozoom16", "tubefx_sample_wrap_row16", "one row of 320 samples",
    "The texture turned and zoomed about its centre, read bilinearly and tiling, a row a call (zoom in percent).",
    rotozoom, 16, 2, {{"angle", 0, 359, 20}, {"zoom", 25, 400, 160}}},
   {"rotozoom32", "tubefx_sample_wrap_row32", "one row of 320 samples",
    "The texture turned and zoomed about its centre, read bilinearly and tiling, a row a call (zoom in percent).",
    rotozoom, 32, 2, {{"angle", 0, 359, 20}, {"zoom", 25, 400, 160}}},
   {"splat16", "tubefx_splats16", "64 splats", "Draw with the mouse or a finger: a brush of sub-pixel splats.",
    splat, 16, 3, {WEB_RGB(255, 180, 40)}},
   {"splat32", "tubefx_splats32", "64 splats", "Draw with the mouse or a finger: a brush of sub-pixel splats.",
    splat, 32, 3, {WEB_RGB(255, 180, 40)}},
   {"line16", "tubefx_aa_line16", "one line of 291 splats",
    "Draw with the mouse or a finger: anti-aliased lines from point to point.", line, 16, 3, {WEB_RGB(120, 255, 160)}},
   {"line32", "tubefx_aa_line32", "one line of 291 splats",
    "Draw with the mouse or a finger: anti-aliased lines from point to point.", line, 32, 3, {WEB_RGB(120, 255, 160)}},
};

#undef WEB_RGB

constexpr int panel_count = sizeof panels / sizeof panels[0];
constexpr int pixels = web_w * web_h;
// Where the panels' 320x200 of the texture starts: its panel seams cross
// at the picture's centre.
constexpr int crop_x = 32, crop_y = 60;

// value[i] belongs to the panel's input i. It is all zeros until web_start has run web_defaults,
// and zero is outside some ranges (zoom starts at 25). pen_x and pen_y hold the last point of the
// stroke, from which the next move draws.
struct panel_state {
   int value[web_max_inputs];
   int frames;       // the trail's frames since web_reset
   float pen_x, pen_y;
   bool pen;         // between web_pen_down and web_pen_up
};

// The program has one of each.
panel_state state[panel_count];
// Each panel has room at both depths so that the panel number alone is the index; picture_view
// picks the array that matches the panel's depth, and the other one stays unused.
uint16_t picture16[panel_count][pixels];
uint32_t picture32[panel_count][pixels];
uint8_t texture_rgba[web_tex_w * web_tex_h * 4];
uint16_t texture16[web_tex_w * web_tex_h];
uint32_t texture32[web_tex_w * web_tex_h];
uint16_t pattern16[pixels];
uint32_t pattern32[pixels];
// The one buffer web_rgba fills, so its contents last only until the next call for a valid panel.
uint8_t rgba[pixels * 4];
// The timed calls' own pictures and inputs, and the rotozoom's positions.
uint16_t scratch16[2][pixels];
uint32_t scratch32[2][pixels];
// One position for each picture pixel, written by rotozoom_positions and shared by both rotozoom
// panels, for frames and timing alike. Whoever samples has to compute the positions first.
float sample_xs[pixels], sample_ys[pixels];
constexpr int timed_splats = 64;
float timed_xy[2 * timed_splats];
// A pen move's splats: up to max_steps steps of a 3x3 brush.
constexpr int max_steps = 512, brush = 9;
// Two floats a splat, room for the longest stroke: 2 * 512 * 9 = 9216. brush_stroke caps its steps
// at max_steps to stay inside it.
float pen_xy[2 * max_steps * brush];

bool valid(int panel)
{
   return panel >= 0 && panel < panel_count;
}

// Checks the panel first, so that panels[panel].inputs is read only with a good index.
bool valid(int panel, int input)
{
   return valid(panel) && input >= 0 && input < panels[panel].inputs;
}

// A view's pitch is in bytes while pitch_pixels is in pixels: a packed row of 320 gives 640 here
// and 1280 in view32.
tubefx_view view16(uint16_t *p, int w, int h, int pitch_pixels)
{
   return tubefx_view{p, static_cast<ptrdiff_t>(pitch_pixels) * 2, w, h, 16};
}

tubefx_view view32(uint32_t *p, int w, int h, int pitch_pixels)
{
   return tubefx_view{p, static_cast<ptrdiff_t>(pitch_pixels) * 4, w, h, 32};
}

tubefx_view picture_view(int panel)
{
   return panels[panel].depth == 16 ? view16(picture16[panel], web_w, web_h, web_w)
                                    : view32(picture32[panel], web_w, web_h, web_w);
}

// Scratch picture 0 also holds the trail's new frame in web_frame; picture 1 is used by the timed
// calls alone.
tubefx_view scratch_view(int depth, int which)
{
   return depth == 16 ? view16(scratch16[which], web_w, web_h, web_w) : view32(scratch32[which], web_w, web_h, web_w);
}

tubefx_view texture_view(int depth)
{
   return depth == 16 ? view16(texture16, web_tex_w, web_tex_h, web_tex_w)
                      : view32(texture32, web_tex_w, web_tex_h, web_tex_w);
}

// The panels' 320x200 of the texture.
tubefx_view crop_view(int depth)
{
   const tubefx_view whole = texture_view(depth);
   const tubefx_rect r{crop_x, crop_y, web_w, web_h};
   return tubefx_sub_view(&whole, &r);
}

tubefx_view pattern_view(int depth)
{
   return depth == 16 ? view16(pattern16, web_w, web_h, web_w) : view32(pattern32, web_w, web_h, web_w);
}

// The panel's colour inputs (red, green, blue from `first` on) at its depth.
uint32_t colour_of(int panel, int first)
{
   const int *v = state[panel].value + first;
   return panels[panel].depth == 16 ? tubefx_rgb16(v[0], v[1], v[2]) : tubefx_rgb32(v[0], v[1], v[2]);
}

// Goes row by row since the two pitches may differ, as with a packed picture and a rectangle of
// the wider texture. Size and depth are taken from dst alone, so src must have the same depth and
// be at least as large; the two must not overlap, because memcpy does not allow it.
void copy_view(const tubefx_view &dst, const tubefx_view &src)
{
   const int row_bytes = dst.w * dst.depth / 8;
   for (int y = 0; y < dst.h; y++)
      std::memcpy(static_cast<char *>(dst.pixels) + y * dst.pitch, static_cast<const char *>(src.pixels) + y * src.pitch,
                  static_cast<size_t>(row_bytes));
}

// sin and cos of a whole number of degrees from their series, in double:
// the same bits on every machine, which the C library does not promise.
void sin_cos(int degrees, double &s, double &c)
{
   // Adding 360 brings a negative remainder back into 0..359, and the next step folds the angle
   // into -179..180, so r stays within pi and the series settles quickly. For example -90 becomes
   // 270 and then -90 again.
   int d = (degrees % 360 + 360) % 360;
   if (d > 180)
      d -= 360;
   const double r = d * (3.141592653589793 / 180.0), r2 = r * r;
   double ts = r, tc = 1.0;
   s = r;
   c = 1.0;
   // Each term is made from the one before: for k = 1 the sine's is multiplied by -r2 / (2 * 3)
   // and the cosine's by -r2 / (1 * 2). The number of terms is fixed and not tested against an
   // error, so the same operations run for each angle. Changing the order of the arithmetic can
   // change the last bits and so the pictures.
   for (int k = 1; k < 30; k++) {
      ts *= -r2 / ((2.0 * k) * (2.0 * k + 1.0));
      tc *= -r2 / ((2.0 * k - 1.0) * (2.0 * k));
      s += ts;
      c += tc;
   }
}

// 0, 1, ..., span, span - 1, ..., 1, 0, 1, ...: a bounce along span.
int bounce(int t, int span)
{
   const int m = t % (2 * span);
   return m <= span ? m : 2 * span - m;
}

// The trail's scene at a frame: the texture and three balls.
void trail_scene(int panel, int frame, uint16_t *out)
{
   copy_view(view16(out, web_w, web_h, web_w), crop_view(16));
   const int speed = state[panel].value[0], radius = 12;
   const uint16_t colours[3] = {tubefx_rgb16(255, 140, 20), tubefx_rgb16(40, 220, 255), tubefx_rgb16(250, 240, 90)};
   for (int i = 0; i < 3; i++) {
      // The centre stays in 12..307, and cy below in 12..187, so a ball of radius 12 never leaves
      // the picture and the pixel loop needs no clipping. Multiplying before dividing keeps half
      // steps: at speed 3 and frame 1, ball 1 has moved 3 * 3 / 2 = 4, and at frame 2 it has moved
      // 9. A larger radius is fine only while both spans stay positive.
      const int cx = radius + bounce(frame * speed * (i + 2) / 2 + 37 * i, web_w - 2 * radius - 1);
      const int cy = radius + bounce(frame * speed * (i + 3) / 3 + 53 * i, web_h - 2 * radius - 1);
      for (int y = cy - radius; y <= cy + radius; y++)
         for (int x = cx - radius; x <= cx + radius; x++)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
               out[y * web_w + x] = colours[i];
   }
}

// The rotozoom's positions, row after row: the texture's centre at the
// picture's, turned by `angle` degrees and zoomed by zoom / 100.
void rotozoom_positions(int angle, int zoom)
{
   double s, c;
   sin_cos(angle, s, c);
   // The map goes from picture to texture, so the scale is inverted: zoom 200 steps half a texel a
   // pixel and shows the texture twice as large. The work is done in double and rounded to float
   // once. zoom must not be 0, which the input's minimum of 25 ensures once the defaults are set.
   const float fs = static_cast<float>(s * 100.0 / zoom), fc = static_cast<float>(c * 100.0 / zoom);
   const float cx = web_tex_w / 2, cy = web_tex_h / 2;
   for (int y = 0; y < web_h; y++) {
      const float v = static_cast<float>(y - web_h / 2);
      for (int x = 0; x < web_w; x++) {
         const float u = static_cast<float>(x - web_w / 2);
         // Positions can lie far outside the texture: at zoom 25 and angle 0 the left edge is 192
         // - 160 * 4 = -448. Only the wrapping samplers may read with them.
         sample_xs[y * web_w + x] = cx + (u * fc - v * fs);
         sample_ys[y * web_w + x] = cy + (u * fs + v * fc);
      }
   }
}

// Expects rotozoom_positions to have run, and texture and dst to have the same depth, as dst's
// alone picks the sampler. Each row is one call.
void sample_rows(const tubefx_view &texture, const tubefx_view &dst)
{
   for (int y = 0; y < web_h; y++) {
      const float *xs = sample_xs + y * web_w, *ys = sample_ys + y * web_w;
      char *row = static_cast<char *>(dst.pixels) + y * dst.pitch;
      if (dst.depth == 16)
         tubefx_sample_wrap_row16(&texture, xs, ys, web_w, reinterpret_cast<uint16_t *>(row));
      else
         tubefx_sample_wrap_row32(&texture, xs, ys, web_w, reinterpret_cast<uint32_t *>(row));
   }
}

// A splat panel's brush from (x0, y0) to (x1, y1): steps half a pixel
// apart (at least one, at the far end), each a 3x3 block of splats 0.75
// pixels apart.
void brush_stroke(int panel, float x0, float y0, float x1, float y1)
{
   const float dx = x1 - x0, dy = y1 - y0;
   float length = dx * dx + dy * dy;
   length = length > 0.0f ? __builtin_sqrtf(length) : 0.0f;
   // A stroke of 10 pixels gets 21 steps; one of no length gets a single step, which is how
   // web_pen_down makes its dot. Past 512 steps the spacing grows instead: 320 pixels would need
   // 641, so the steps lie 0.625 apart.
   int steps = static_cast<int>(length * 2.0f) + 1;
   if (steps > max_steps)
      steps = max_steps;
   int n = 0;
   // Starts at 1, leaving out (x0, y0): the pen down or the move before has already drawn there.
   // The last step has t = 1 and lands on the end point.
   for (int i = 1; i <= steps; i++) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const float px = x0 + dx * t, py = y0 + dy * t;
      for (int by = -1; by <= 1; by++)
         for (int bx = -1; bx <= 1; bx++) {
            pen_xy[2 * n] = px + 0.75f * static_cast<float>(bx);
            pen_xy[2 * n + 1] = py + 0.75f * static_cast<float>(by);
            n++;
         }
   }
   const tubefx_view v = picture_view(panel);
   if (panels[panel].depth == 16)
      tubefx_splats16(&v, nullptr, pen_xy, n, static_cast<uint16_t>(colour_of(panel, 0)));
   else
      tubefx_splats32(&v, nullptr, pen_xy, n, colour_of(panel, 0));
}

void line_stroke(int panel, float x0, float y0, float x1, float y1)
{
   const tubefx_view v = picture_view(panel);
   if (panels[panel].depth == 16)
      tubefx_aa_line16(&v, nullptr, x0, y0, x1, y1, static_cast<uint16_t>(colour_of(panel, 0)));
   else
      tubefx_aa_line32(&v, nullptr, x0, y0, x1, y1, colour_of(panel, 0));
}

// The pen panels' first drawing: a spiral of splats, a star of lines.
void first_drawing(int panel)
{
   if (panels[panel].what == splat) {
      // 61 points 14 degrees apart make two and a third turns, the radius growing from 4 to 82;
      // the factor 0.8 flattens the spiral to 65.6 pixels up and down.
      for (int i = 0; i <= 60; i++) {
         double s, c;
         sin_cos(i * 14, s, c);
         const double r = 4.0 + i * 1.3;
         const float x = static_cast<float>(160.0 + r * c), y = static_cast<float>(100.0 + r * s * 0.8);
         if (i == 0)
            web_pen_down(panel, x, y);
         else
            web_pen_move(panel, x, y);
      }
      web_pen_up(panel);
   } else {
      // 24 separate strokes, one every 15 degrees, each with its own pen down so that it starts
      // again from the centre.
      for (int a = 0; a < 360; a += 15) {
         double s, c;
         sin_cos(a, s, c);
         web_pen_down(panel, 160.5f, 100.5f);
         web_pen_move(panel, static_cast<float>(160.0 + 150.0 * c), static_cast<float>(100.0 + 90.0 * s));
         web_pen_up(panel);
      }
   }
}

}   // namespace

extern "C" {

const char *web_core_version(void)
{
   return tubefx_version();
}

const char *web_core_path(void)
{
   return tubefx_simd_path();
}

int web_panels(void)
{
   return panel_count;
}

// A bad panel number gives an empty string here and in the text getters below, never a null
// pointer, so callers can use the result unchecked.
const char *web_panel_name(int panel)
{
   return valid(panel) ? panels[panel].name : "";
}

const char *web_panel_routine(int panel)
{
   return valid(panel) ? panels[panel].routine : "";
}

const char *web_panel_call(int panel)
{
   return valid(panel) ? panels[panel].call : "";
}

const char *web_panel_note(int panel)
{
   return valid(panel) ? panels[panel].note : "";
}

int web_panel_depth(int panel)
{
   return valid(panel) ? panels[panel].depth : 0;
}

// False for a bad panel number too, so the pen functions and web_clear use it as their only check.
int web_panel_pen(int panel)
{
   return valid(panel) && (panels[panel].what == splat || panels[panel].what == line);
}

int web_inputs(int panel)
{
   return valid(panel) ? panels[panel].inputs : 0;
}

const char *web_input_name(int panel, int input)
{
   return valid(panel, input) ? panels[panel].in[input].name : "";
}

int web_input_min(int panel, int input)
{
   return valid(panel, input) ? panels[panel].in[input].min : 0;
}

int web_input_max(int panel, int input)
{
   return valid(panel, input) ? panels[panel].in[input].max : 0;
}

int web_input_start(int panel, int input)
{
   return valid(panel, input) ? panels[panel].in[input].start : 0;
}

int web_get(int panel, int input)
{
   return valid(panel, input) ? state[panel].value[input] : 0;
}

// Stores the value only; the picture changes at the next web_frame or web_reset, or with the next
// stroke on a pen panel. Values out of range are clamped and bad panel or input numbers ignored.
void web_set(int panel, int input, int value)
{
   if (!valid(panel, input))
      return;
   const input_info &in = panels[panel].in[input];
   state[panel].value[input] = value < in.min ? in.min : value > in.max ? in.max : value;
}

// The caller writes straight into this buffer, but the panels read the converted copies, so a
// change shows only after web_start.
uint8_t *web_texture(void)
{
   return texture_rgba;
}

void web_start(void)
{
   for (int i = 0; i < web_tex_w * web_tex_h; i++) {
      const uint8_t *p = texture_rgba + 4 * i;
      texture16[i] = tubefx_rgb16(p[0], p[1], p[2]);
      texture32[i] = tubefx_rgb32(p[0], p[1], p[2]);
   }
   // The pattern: red across, green down, and a checkerboard of blue.
   for (int y = 0; y < web_h; y++)
      for (int x = 0; x < web_w; x++) {
         // Dividing by the last index makes the ramps reach 255 exactly at the right and bottom
         // edges. The blue squares are 40 pixels wide: at (200, 0) the sum is 5, odd, so r = 159
         // and b = 255 - 79 = 176; at (160, 0) it is 4 and b = 48.
         const int r = x * 255 / (web_w - 1), g = y * 255 / (web_h - 1);
         const int b = (x / 40 + y / 40) % 2 ? 255 - r / 2 : 48;
         pattern16[y * web_w + x] = tubefx_rgb16(r, g, b);
         pattern32[y * web_w + x] = tubefx_rgb32(r, g, b);
      }
   for (int p = 0; p < panel_count; p++) {
      // The defaults go first because web_reset draws with the inputs: with zoom still 0 the
      // rotozoom would divide by zero.
      web_defaults(p);
      web_reset(p);
   }
}

void web_defaults(int panel)
{
   if (!valid(panel))
      return;
   for (int i = 0; i < panels[panel].inputs; i++)
      state[panel].value[i] = panels[panel].in[i].start;
}

// The trail gets frame 0 unblended, so nothing of the old trail remains, and the next web_frame
// draws frame 1. The pen panels need the bare texture before their first drawing. For the other
// kinds the picture depends on the inputs alone, so a reset is just a frame.
void web_reset(int panel)
{
   if (!valid(panel))
      return;
   state[panel].frames = 0;
   state[panel].pen = false;
   const kind what = panels[panel].what;
   if (what == trail)
      trail_scene(panel, 0, picture16[panel]);
   else if (what == splat || what == line) {
      copy_view(picture_view(panel), crop_view(panels[panel].depth));
      first_drawing(panel);
   } else
      web_frame(panel);
}

void web_clear(int panel)
{
   // A bad panel number also takes this path, and web_reset ignores it.
   if (!web_panel_pen(panel)) {
      web_reset(panel);
      return;
   }
   state[panel].pen = false;
   copy_view(picture_view(panel), crop_view(panels[panel].depth));
}

void web_frame(int panel)
{
   if (!valid(panel))
      return;
   const panel_info &info = panels[panel];
   const int *v = state[panel].value;
   const int d = info.depth;
   const tubefx_view out = picture_view(panel), crop = crop_view(d), pattern = pattern_view(d);
   switch (info.what) {
   case trail: {
      // A new frame, faded toward the one shown, becomes the one shown.
      const tubefx_view frame = scratch_view(16, 0);
      trail_scene(panel, ++state[panel].frames, scratch16[0]);
      tubefx_trail_blend16(&out, &frame);
      // The blend leaves its result in `frame`, the scratch picture, so it has to be copied back
      // to be shown and to serve as the last frame for the next call.
      copy_view(out, frame);
      break;
   }
   case mix:
      if (d == 16)
         tubefx_mix16(&out, &crop, &pattern, v[0]);
      else
         tubefx_mix32(&out, &crop, &pattern, v[0]);
      break;
   case tint:
      // The tint routines take the source before the destination, unlike mix and corner fade,
      // which take the destination first.
      if (d == 16)
         tubefx_tint16(&crop, &out, static_cast<uint16_t>(colour_of(panel, 1)), v[0]);
      else
         tubefx_tint32(&crop, &out, colour_of(panel, 1), v[0]);
      break;
   case smear:
      // The smear works in place, so each frame starts from a fresh copy of the texture; without
      // it, repeated frames would smear the smeared picture again.
      copy_view(out, crop);
      if (d == 16)
         tubefx_smear_rows16(&out, v[0]);
      else
         tubefx_smear_rows32(&out, v[0]);
      break;
   case corner:
      if (d == 16)
         tubefx_corner_fade16(&out, &crop, &pattern, v[0], v[1], v[2], v[3]);
      else
         tubefx_corner_fade32(&out, &crop, &pattern, v[0], v[1], v[2], v[3]);
      break;
   case rotozoom:
      rotozoom_positions(v[0], v[1]);
      sample_rows(texture_view(d), out);
      break;
   case splat:
   case line:
      // Drawn by the pen; the picture stays as it is.
      break;
   }
}

void web_pen_down(int panel, float x, float y)
{
   if (!web_panel_pen(panel))
      return;
   panel_state &s = state[panel];
   s.pen = true;
   s.pen_x = x;
   s.pen_y = y;
   // A splat panel shows a dot at once; a line panel shows nothing until the first move.
   if (panels[panel].what == splat)
      brush_stroke(panel, x, y, x, y);
}

void web_pen_move(int panel, float x, float y)
{
   // Moves with the pen up are dropped, so a caller may pass on every pointer move.
   if (!web_panel_pen(panel) || !state[panel].pen)
      return;
   panel_state &s = state[panel];
   if (panels[panel].what == splat)
      brush_stroke(panel, s.pen_x, s.pen_y, x, y);
   else
      line_stroke(panel, s.pen_x, s.pen_y, x, y);
   // Updated after drawing, since the stroke starts from the old point.
   s.pen_x = x;
   s.pen_y = y;
}

void web_pen_up(int panel)
{
   if (valid(panel))
      state[panel].pen = false;
}

void web_prepare(int panel)
{
   if (!valid(panel))
      return;
   const int d = panels[panel].depth;
   const tubefx_view a = scratch_view(d, 0), b = scratch_view(d, 1);
   // Sets the scratch pictures back to known contents before each batch, outside the timed part.
   // The trail needs two different frames; the line falls under the default, its end points being
   // constants in web_repeat.
   switch (panels[panel].what) {
   case trail:
      trail_scene(panel, 0, scratch16[0]);
      trail_scene(panel, 1, scratch16[1]);
      break;
   case rotozoom:
      rotozoom_positions(state[panel].value[0], state[panel].value[1]);
      break;
   case splat:
      for (int i = 0; i < timed_splats; i++) {
         // A grid of 16 columns and 4 rows, from (8.3, 6.7) to (294.8, 142.3), all inside the
         // picture and off whole pixels.
         timed_xy[2 * i] = 8.3f + static_cast<float>(i % 16) * 19.1f;
         timed_xy[2 * i + 1] = 6.7f + static_cast<float>(i / 16) * 45.2f;
      }
      copy_view(a, crop_view(d));
      break;
   default:
      copy_view(a, crop_view(d));
      copy_view(b, crop_view(d));
      break;
   }
}

void web_repeat(int panel, int calls)
{
   if (!valid(panel))
      return;
   const panel_info &info = panels[panel];
   const int *v = state[panel].value;
   const int d = info.depth;
   const tubefx_view a = scratch_view(d, 0), b = scratch_view(d, 1);
   const tubefx_view crop = crop_view(d), pattern = pattern_view(d), texture = texture_view(d);
   // Worked out before the loop so that the packing is not timed with each call.
   const uint32_t colour = info.what == tint                       ? colour_of(panel, 1)
                           : info.what == splat || info.what == line ? colour_of(panel, 0)
                                                                     : 0;
   // Nothing is restored between calls: the smear, splats and line go on working on what the last
   // call left in `a`, and the trail on `b`. A copy here would be counted in the time.
   for (int i = 0; i < calls; i++) {
      switch (info.what) {
      case trail:
         tubefx_trail_blend16(&a, &b);
         break;
      case mix:
         d == 16 ? tubefx_mix16(&a, &crop, &pattern, v[0]) : tubefx_mix32(&a, &crop, &pattern, v[0]);
         break;
      case tint:
         d == 16 ? tubefx_tint16(&crop, &a, static_cast<uint16_t>(colour), v[0])
                 : tubefx_tint32(&crop, &a, colour, v[0]);
         break;
      case smear:
         d == 16 ? tubefx_smear_rows16(&a, v[0]) : tubefx_smear_rows32(&a, v[0]);
         break;
      case corner:
         d == 16 ? tubefx_corner_fade16(&a, &crop, &pattern, v[0], v[1], v[2], v[3])
                 : tubefx_corner_fade32(&a, &crop, &pattern, v[0], v[1], v[2], v[3]);
         break;
      case rotozoom: {
         // One call is one row, so the calls walk down the picture and start over: call 200 is row
         // 0 again.
         const int row = i % web_h;
         const float *xs = sample_xs + row * web_w, *ys = sample_ys + row * web_w;
         if (d == 16)
            tubefx_sample_wrap_row16(&texture, xs, ys, web_w, scratch16[0] + row * web_w);
         else
            tubefx_sample_wrap_row32(&texture, xs, ys, web_w, scratch32[0] + row * web_w);
         break;
      }
      case splat:
         d == 16 ? tubefx_splats16(&a, nullptr, timed_xy, timed_splats, static_cast<uint16_t>(colour))
                 : tubefx_splats32(&a, nullptr, timed_xy, timed_splats, colour);
         break;
      case line:
         // The ends are fixed, whatever the inputs. The table's text for these panels gives the
         // splat count of this line, so the two belong together.
         d == 16 ? tubefx_aa_line16(&a, nullptr, 10.25f, 20.5f, 300.75f, 180.125f, static_cast<uint16_t>(colour))
                 : tubefx_aa_line32(&a, nullptr, 10.25f, 20.5f, 300.75f, 180.125f, colour);
         break;
      }
   }
}

const void *web_pixels(int panel)
{
   if (!valid(panel))
      return nullptr;
   // The cast gives both arms one type, const void *. The pointer leads to the live picture, so
   // later frames and strokes show through it.
   return panels[panel].depth == 16 ? static_cast<const void *>(picture16[panel]) : picture32[panel];
}

const uint8_t *web_rgba(int panel)
{
   // The buffer as the last call left it, not null, so the caller has to know its panel number is
   // good.
   if (!valid(panel))
      return rgba;
   for (int i = 0; i < pixels; i++) {
      uint8_t *o = rgba + 4 * i;
      if (panels[panel].depth == 16) {
         const uint32_t p = picture16[panel][i];
         const uint32_t r = p >> 11, g = p >> 5 & 63, b = p & 31;
         // Copying the top bits into the low ones makes full intensity reach 255: r = 31 gives 248
         // | 7 = 255, and r = 16 gives 128 | 4 = 132.
         o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
         o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
         o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
      } else {
         const uint32_t p = picture32[panel][i];
         o[0] = static_cast<uint8_t>(p >> 16);
         o[1] = static_cast<uint8_t>(p >> 8);
         o[2] = static_cast<uint8_t>(p);
      }
      o[3] = 255;
   }
   return rgba;
}

}   // extern "C"
