// Sources and destinations laid on one buffer: the same view, views a pixel
// apart, a row apart, with other pitches or the other way up.  The result is
// the plain loop's (rows top to bottom, pixels left to right, each pixel
// read and then written before the next), written here from the per-channel
// blends and run on a copy of the buffer, on every SIMD path.
#include "core_support.h"

#include "simd/simd.h"

#include <cmath>
#include <functional>

namespace {

// Where a view lies: dx pixels and dy rows from the buffer's origin, its
// pitch `pitch_rows` times the buffer's (negative: bottom-up, over the same
// rows).
struct placement {
   int dx, dy, pitch_rows;
};

struct overlap_case {
   const char *name;
   placement dst, src;
};

// clang-format off
const overlap_case overlap_cases[] = {
   {"the same view",               {0, 0, 1},  {0, 0, 1}},
   {"dst a pixel right of src",    {1, 0, 1},  {0, 0, 1}},
   {"dst a pixel left of src",     {-1, 0, 1}, {0, 0, 1}},
   {"dst three pixels right",      {3, 0, 1},  {0, 0, 1}},
   {"dst a row below src",         {0, 1, 1},  {0, 0, 1}},
   {"dst a row above src",         {0, -1, 1}, {0, 0, 1}},
   {"dst a row and a pixel below", {1, 1, 1},  {0, 0, 1}},
   {"src at twice the pitch",      {0, 0, 1},  {0, 0, 2}},
   {"dst at twice the pitch",      {0, 0, 2},  {0, 0, 1}},
   {"dst bottom-up over src",      {0, 0, -1}, {0, 0, 1}},
   {"src bottom-up, dst a pixel right", {1, 0, 1}, {0, 0, -1}},
};
// clang-format on

// A buffer for views of w x h placed as above: rows of w + 4 pixels
// (padded) or w pixels (tight, where a pixel to the side is in the next or
// the last row), two rows and two pixels before the origin.
struct shared_buffer {
   guarded_buffer buf;
   ptrdiff_t origin, pitch;
   int depth, w, h;
};

shared_buffer make_shared(int depth, int w, int h, bool tight, rng_t &rng)
{
   const ptrdiff_t bpp = depth / 8, pitch = (ptrdiff_t(w) + (tight ? 0 : 4)) * bpp;
   const ptrdiff_t rows = 2 * ptrdiff_t(h) + 8;
   shared_buffer s{make_buffer(depth, size_t(128 + rows * pitch + 8 * bpp), rng), 64 + 2 * pitch + 2 * bpp, pitch,
                   depth, w, h};
   return s;
}

tubefx_view place(const shared_buffer &s, const placement &p)
{
   const ptrdiff_t bpp = s.depth / 8;
   ptrdiff_t at = s.origin + p.dy * s.pitch + p.dx * bpp;
   if (p.pitch_rows < 0 && s.h > 0)
      at += ptrdiff_t(s.h - 1) * -p.pitch_rows * s.pitch;
   return s.buf.view(at, p.pitch_rows * s.pitch, s.w, s.h);
}

// The plain loop on dst: each pixel is pixel(x, y), which reads what it
// needs at that moment, then written.
void plain_loop(const tubefx_view &dst, const std::function<uint32_t(int, int)> &pixel)
{
   for (int y = 0; y < dst.h; y++)
      for (int x = 0; x < dst.w; x++)
         set_view_px(dst, x, y, pixel(x, y));
}

uint32_t blend(int depth, uint32_t a, uint32_t b, int weight)
{
   return depth == 16 ? ref_blend16(a, b, weight) : ref_blend32(a, b, weight);
}

// The whole weight of each pixel of a corner fade (core.h's recipe).
std::vector<int> fade_weights(int depth, int w, int h, int tl, int tr, int br, int bl)
{
   std::vector<int> out;
   if (w <= 0 || h <= 0)
      return out;
   const double s = depth == 16 ? 8191.875 : 65535.0;
   uint32_t left = uint32_t(int32_t(std::trunc(tl * s))), right = uint32_t(int32_t(std::trunc(tr * s)));
   const uint32_t left_step = uint32_t(int32_t(std::trunc(double(bl - tl) * (s / h))));
   const uint32_t right_step = uint32_t(int32_t(std::trunc(double(br - tr) * (s / h))));
   for (int y = 0; y < h; y++) {
      const uint32_t step = uint32_t(int32_t(right - left) / w);
      uint32_t v = left;
      for (int x = 0; x < w; x++, v += step)
         out.push_back(int32_t(v) >> 16);
      left += left_step;
      right += right_step;
   }
   return out;
}

// The routines that take a source and a destination, each run on the views
// given and, as the plain loop, on the same views of a copy of the buffer.
enum routine { r_mix_a, r_mix_b, r_mix_both, r_tint, r_fade_src1, r_fade_src2 };
const char *routine_name(routine r, int depth)
{
   switch (r) {
   case r_mix_a: return depth == 16 ? "mix16, src as a" : "mix32, src as a";
   case r_mix_b: return depth == 16 ? "mix16, src as b" : "mix32, src as b";
   case r_mix_both: return depth == 16 ? "mix16, src as a and b" : "mix32, src as a and b";
   case r_tint: return depth == 16 ? "tint16" : "tint32";
   case r_fade_src1: return depth == 16 ? "corner_fade16, src as src1" : "corner_fade32, src as src1";
   default: return depth == 16 ? "corner_fade16, src as src2" : "corner_fade32, src as src2";
   }
}

struct call_args {
   int weight, level, corners[4];
   uint32_t colour;
};

// The library's call: dst and src on the shared buffer, other a view elsewhere.
void run(routine r, int depth, const tubefx_view &dst, const tubefx_view &src, const tubefx_view &other,
         const call_args &k)
{
   const int *c = k.corners;
   switch (r) {
   case r_mix_a:
   case r_mix_b:
   case r_mix_both: {
      const tubefx_view &a = r == r_mix_b ? other : src, &b = r == r_mix_a ? other : src;
      if (depth == 16)
         tubefx_mix16(&dst, &a, &b, k.weight);
      else
         tubefx_mix32(&dst, &a, &b, k.weight);
      break;
   }
   case r_tint:
      if (depth == 16)
         tubefx_tint16(&src, &dst, uint16_t(k.colour), k.level);
      else
         tubefx_tint32(&src, &dst, k.colour, k.level);
      break;
   case r_fade_src1:
   case r_fade_src2: {
      const tubefx_view &s1 = r == r_fade_src1 ? src : other, &s2 = r == r_fade_src1 ? other : src;
      if (depth == 16)
         tubefx_corner_fade16(&dst, &s1, &s2, c[0], c[1], c[2], c[3]);
      else
         tubefx_corner_fade32(&dst, &s1, &s2, c[0], c[1], c[2], c[3]);
      break;
   }
   }
}

// The same as the plain loop.
void run_plain(routine r, int depth, const tubefx_view &dst, const tubefx_view &src, const tubefx_view &other,
               const call_args &k)
{
   switch (r) {
   case r_mix_a:
   case r_mix_b:
   case r_mix_both: {
      const tubefx_view &a = r == r_mix_b ? other : src, &b = r == r_mix_a ? other : src;
      plain_loop(dst, [&](int x, int y) { return blend(depth, view_px(a, x, y), view_px(b, x, y), k.weight); });
      break;
   }
   case r_tint:
      plain_loop(dst, [&](int x, int y) {
         const uint32_t p = view_px(src, x, y);
         return depth == 16 ? ref_blend16(k.colour, p, 31 - (k.level & 255) / 8) : ref_blend32(p, k.colour, k.level & 255);
      });
      break;
   case r_fade_src1:
   case r_fade_src2: {
      const tubefx_view &s1 = r == r_fade_src1 ? src : other, &s2 = r == r_fade_src1 ? other : src;
      const std::vector<int> weights =
         fade_weights(depth, dst.w, dst.h, k.corners[0], k.corners[1], k.corners[2], k.corners[3]);
      plain_loop(dst, [&](int x, int y) {
         return blend(depth, view_px(s1, x, y), view_px(s2, x, y), weights[size_t(y) * dst.w + x]);
      });
      break;
   }
   }
}

void check_overlaps(int depth)
{
   SEEDED_RNG(rng);
   const int top = depth == 16 ? 31 : 255;
   for (int path : each_path()) {
      for (const overlap_case &oc : overlap_cases)
         for (bool tight : {false, true})
            for (int r = r_mix_a; r <= r_fade_src2; r++)
               for (int w = 0; w <= max_row_width; w++) {
                  const int h = 3;
                  const call_args k = {biased_int(rng, 0, top), biased_int(rng, 0, 255),
                                       {biased_int(rng, 0, 256), biased_int(rng, 0, 256), biased_int(rng, 0, 256),
                                        biased_int(rng, 0, 256)},
                                       depth == 16 ? biased16(rng) : biased32(rng)};
                  SCOPED_TRACE(std::string(simd_name(path)) + ", " + routine_name(routine(r), depth) + ", " + oc.name +
                               (tight ? ", tight rows" : ", padded rows") + ", " + std::to_string(w) + "x" +
                               std::to_string(h));
                  shared_buffer s = make_shared(depth, w, h, tight, rng);
                  canvas other = make_canvas(depth, w, h, shape_padded, rng);
                  guarded_buffer plain = s.buf;
                  const tubefx_view dst = place(s, oc.dst), src = place(s, oc.src);
                  run_plain(routine(r), depth, same_place(dst, s.buf, plain), same_place(src, s.buf, plain), other.view,
                            k);
                  run(routine(r), depth, dst, src, other.view, k);
                  if (s.buf.words != plain.words) {
                     const tubefx_view got = dst, want = same_place(dst, s.buf, plain);
                     ASSERT_TRUE(same_pixels(view_pixels(got), view_pixels(want), w)) << "in dst";
                     ASSERT_TRUE(false) << "the buffer differs from the plain loop's outside dst";
                  }
                  ASSERT_TRUE(untouched_outside(s.buf, {dst}));
                  ASSERT_TRUE(untouched_outside(other));
               }
   }
}

TEST(core_overlap, routines16_are_the_plain_loop)
{
   check_overlaps(16);
}

TEST(core_overlap, routines32_are_the_plain_loop)
{
   check_overlaps(32);
}

// The trail on a frame and a trail of one buffer, 320x200, placed as above.
TEST(core_overlap, trail_blend16_is_the_plain_loop)
{
   SEEDED_RNG(rng);
   for (int path : each_path()) {
      for (const overlap_case &oc : overlap_cases)
         for (bool tight : {false, true}) {
            SCOPED_TRACE(std::string(simd_name(path)) + ", frame and trail as dst and src: " + oc.name +
                         (tight ? ", tight rows" : ", padded rows"));
            shared_buffer s = make_shared(16, 320, 200, tight, rng);
            guarded_buffer plain = s.buf;
            const tubefx_view frame = place(s, oc.dst), trail = place(s, oc.src);
            const tubefx_view pf = same_place(frame, s.buf, plain), pt = same_place(trail, s.buf, plain);
            plain_loop(pf, [&](int x, int y) { return ref_blend16(view_px(pf, x, y), view_px(pt, x, y), 22); });
            tubefx_trail_blend16(&trail, &frame);
            ASSERT_TRUE(same_pixels(view_pixels(frame), view_pixels(pf), 320));
            ASSERT_TRUE(s.buf.words == plain.words) << "the buffer differs from the plain loop's outside the frame";
            ASSERT_TRUE(untouched_outside(s.buf, {frame}));
         }
   }
}

}   // namespace
