// The checked build of the core: every precondition on a view, a clip
// rectangle or an array, broken one at a time, stops the call with its
// one-line message naming the routine and the argument; the calls at the
// edge of what is allowed go through.  In a build without TUBEFX_CHECKED the
// tests are skipped.
#include "core_support.h"
#include "routines.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The batch routines' arrays in a correct call.
const float batch_xs[3] = {0.5f, 1.5f, 2.5f}, batch_ys[3] = {1.5f, 2.5f, 3.5f};
// The same three points as batch_xs and batch_ys, interleaved as x, y, x, y: (0.5, 1.5), (1.5,
// 2.5), (2.5, 3.5). The splat routines take one array of pairs where the sampling rows take two
// arrays, so n = 3 means six floats here.
const float batch_xy[6] = {0.5f, 1.5f, 1.5f, 2.5f, 2.5f, 3.5f};
// Three entries each, matching the n = 3 passed with them; a larger n in a call would need these
// and the input arrays to grow together.
uint16_t batch_out16[3];
uint32_t batch_out32[3];

// The routine on up to three views in the order of its arguments (unused
// ones ignored) and a clip rectangle (NULL for none).
void call(routine r, const tubefx_view *a, const tubefx_view *b, const tubefx_view *c, const tubefx_rect *clip)
{
   // A case's slot counts the arguments as they are passed here, so the order differs by family:
   // slot 0 is dst for the mixes and corner fades, but src for the tints and trail for the trail
   // blend. The weights, points and colours are fixed, so that between two cases of one routine
   // only the views or the clip differ.
   switch (r) {
   case r_mix16: tubefx_mix16(a, b, c, 16); break;
   case r_mix32: tubefx_mix32(a, b, c, 128); break;
   case r_trail_blend16: tubefx_trail_blend16(a, b); break;
   case r_tint16: tubefx_tint16(a, b, 0x1234, 128); break;
   case r_tint32: tubefx_tint32(a, b, 0x123456, 128); break;
   case r_smear_rows16: tubefx_smear_rows16(a, 128); break;
   case r_smear_rows32: tubefx_smear_rows32(a, 128); break;
   case r_corner_fade16: tubefx_corner_fade16(a, b, c, 0, 64, 128, 256); break;
   case r_corner_fade32: tubefx_corner_fade32(a, b, c, 0, 64, 128, 256); break;
   case r_corner_fade_rows16: tubefx_corner_fade_rows16(a, b, c, 0, 64, 128, 256, 1, 5); break;
   case r_corner_fade_rows32: tubefx_corner_fade_rows32(a, b, c, 0, 64, 128, 256, 1, 5); break;
   case r_sample_wrap16: tubefx_sample_wrap16(a, 1.5f, 1.5f); break;
   case r_sample_wrap32: tubefx_sample_wrap32(a, 1.5f, 1.5f); break;
   // The arrays are correct ones here; NULL arrays have a test of their own, because a misuse can
   // spoil only a view or the clip.
   case r_sample_wrap_row16: tubefx_sample_wrap_row16(a, batch_xs, batch_ys, 3, batch_out16); break;
   case r_sample_wrap_row32: tubefx_sample_wrap_row32(a, batch_xs, batch_ys, 3, batch_out32); break;
   case r_splat16: tubefx_splat16(a, clip, 1.5f, 1.5f, 0xFFFF); break;
   case r_splat32: tubefx_splat32(a, clip, 1.5f, 1.5f, 0xFFFFFF); break;
   case r_splats16: tubefx_splats16(a, clip, batch_xy, 3, 0xFFFF); break;
   case r_splats32: tubefx_splats32(a, clip, batch_xy, 3, 0xFFFFFF); break;
   case r_aa_line16: tubefx_aa_line16(a, clip, 1.0f, 1.0f, 4.5f, 3.0f, 0xFFFF); break;
   case r_aa_line32: tubefx_aa_line32(a, clip, 1.0f, 1.0f, 4.5f, 3.0f, 0xFFFFFF); break;
   // One function serves both depths, so two enumerators share the call and the depth comes from
   // the view that was laid. The clip argument doubles as the rectangle to cut to.
   case r_sub_view16:
   case r_sub_view32: (void)tubefx_sub_view(a, clip); break;
   // These enumerators have no call on views here. Reaching them records a failure and returns,
   // and inside a death test a statement that returns also fails for not having died.
   case r_load_fitted:
   case routine_count: ADD_FAILURE() << "no core routine " << r; break;
   }
}

// How a case spoils its view (or the clip rectangle).
enum spoil {
   s_null,             // the view is NULL
   s_null_pixels,      // its pixels are NULL
   s_depth,            // depth = a
   // Unlike the other kinds, this one is applied before the view is laid out, so pitch and storage
   // follow the changed size. With a = -1 an 8 pixel wide 16-bit view becomes 7 wide with pitch
   // 18, and the size is the only thing wrong with it.
   s_size,             // w += a, h += b (negative or smaller than needed)
   // Replaces the pitch alone, the size staying as laid. For a 16-bit row of 8 pixels, 14 is too
   // short for the 16 bytes needed, while 21 is long enough but odd, so the two values reach
   // different messages.
   s_pitch,            // pitch = a
   // The offset counts bytes, not pixels, and may be negative: a case with -1 relies on the spare
   // word that lay() leaves before the first pixel.
   s_pixels_offset,    // pixels moved by a bytes
   s_clip,             // the clip rectangle (a, b) c x d
};

// One broken precondition: which routine, which argument, how it is spoilt and the whole line
// expected. The meaning of a to d depends on how, and the ones a kind does not use are 0. Each
// case should break its rule in a way that makes the expected message the first one reported,
// since the call stops there.
struct misuse {
   routine r;
   // Index into the views handed to call(), from 0 and below the routine's number of pictures.
   // Clip cases keep it at 0, since they change the rectangle and leave the views alone.
   int slot;
   spoil how;
   int a, b, c, d;
   const char *message;   // "%p" stands for the pixels' address
};

// The correct views have a pitch of two pixels more than a row: 20 bytes
// (16-bit 8x6), 40 (32-bit 8x6), 644 (16-bit 320x200).
// clang-format off
const misuse misuses[] = {
   {r_mix16, 0, s_null, 0, 0, 0, 0, "tubefx_mix16: dst is NULL; tubefx_mix16 needs a 16-bit view"},
   {r_mix16, 1, s_null, 0, 0, 0, 0, "tubefx_mix16: a is NULL; tubefx_mix16 needs a 16-bit view"},
   {r_mix16, 2, s_null, 0, 0, 0, 0, "tubefx_mix16: b is NULL; tubefx_mix16 needs a 16-bit view"},
   {r_mix16, 0, s_depth, 32, 0, 0, 0, "tubefx_mix16: dst has depth 32; tubefx_mix16 needs 16-bit views"},
   {r_mix16, 2, s_depth, 15, 0, 0, 0, "tubefx_mix16: b has depth 15; tubefx_mix16 needs 16-bit views"},
   {r_mix16, 0, s_null_pixels, 0, 0, 0, 0, "tubefx_mix16: dst has NULL pixels; tubefx_mix16 needs the pixels of a 8x6 view"},
   {r_mix16, 1, s_null_pixels, 0, 0, 0, 0, "tubefx_mix16: a has NULL pixels; tubefx_mix16 needs the pixels of a 8x6 view"},
   {r_mix16, 0, s_size, -9, 0, 0, 0, "tubefx_mix16: dst is -1x6; tubefx_mix16 needs a width and height of 0 or more"},
   {r_mix16, 1, s_size, -1, 0, 0, 0,
    "tubefx_mix16: a is 7x6, smaller than dst (8x6); tubefx_mix16 needs a and b at least as large as dst"},
   {r_mix16, 2, s_size, 0, -1, 0, 0,
    "tubefx_mix16: b is 8x5, smaller than dst (8x6); tubefx_mix16 needs a and b at least as large as dst"},
   {r_mix16, 0, s_pitch, 14, 0, 0, 0,
    "tubefx_mix16: dst has pitch 14, less than its 8 pixels of 2 bytes; tubefx_mix16 needs |pitch| >= w * 2"},
   {r_mix16, 1, s_pitch, -14, 0, 0, 0,
    "tubefx_mix16: a has pitch -14, less than its 8 pixels of 2 bytes; tubefx_mix16 needs |pitch| >= w * 2"},
   {r_mix16, 0, s_pixels_offset, 1, 0, 0, 0,
    "tubefx_mix16: dst has pixels at %p and pitch 20; tubefx_mix16 needs both multiples of 2 bytes"},
   {r_mix16, 2, s_pitch, 21, 0, 0, 0,
    "tubefx_mix16: b has pixels at %p and pitch 21; tubefx_mix16 needs both multiples of 2 bytes"},
   {r_mix32, 0, s_depth, 16, 0, 0, 0, "tubefx_mix32: dst has depth 16; tubefx_mix32 needs 32-bit views"},
   {r_mix32, 1, s_depth, 24, 0, 0, 0, "tubefx_mix32: a has depth 24; tubefx_mix32 needs 32-bit views"},
   {r_mix32, 0, s_size, 0, -7, 0, 0, "tubefx_mix32: dst is 8x-1; tubefx_mix32 needs a width and height of 0 or more"},
   {r_mix32, 2, s_size, -1, -1, 0, 0,
    "tubefx_mix32: b is 7x5, smaller than dst (8x6); tubefx_mix32 needs a and b at least as large as dst"},
   {r_mix32, 1, s_pitch, 28, 0, 0, 0,
    "tubefx_mix32: a has pitch 28, less than its 8 pixels of 4 bytes; tubefx_mix32 needs |pitch| >= w * 4"},
   {r_mix32, 2, s_pixels_offset, 2, 0, 0, 0,
    "tubefx_mix32: b has pixels at %p and pitch 40; tubefx_mix32 needs both multiples of 4 bytes"},
   {r_mix32, 0, s_pitch, -42, 0, 0, 0,
    "tubefx_mix32: dst has pixels at %p and pitch -42; tubefx_mix32 needs both multiples of 4 bytes"},

   {r_trail_blend16, 0, s_null, 0, 0, 0, 0, "tubefx_trail_blend16: trail is NULL; tubefx_trail_blend16 needs a 16-bit view"},
   {r_trail_blend16, 1, s_depth, 32, 0, 0, 0,
    "tubefx_trail_blend16: frame has depth 32; tubefx_trail_blend16 needs 16-bit views"},
   {r_trail_blend16, 1, s_size, -1, 0, 0, 0,
    "tubefx_trail_blend16: frame is 319x200, smaller than the blended area (320x200); tubefx_trail_blend16 needs both views at least 320x200"},
   {r_trail_blend16, 0, s_size, 0, -1, 0, 0,
    "tubefx_trail_blend16: trail is 320x199, smaller than the blended area (320x200); tubefx_trail_blend16 needs both views at least 320x200"},
   {r_trail_blend16, 1, s_null_pixels, 0, 0, 0, 0,
    "tubefx_trail_blend16: frame has NULL pixels; tubefx_trail_blend16 needs the pixels of a 320x200 view"},
   {r_trail_blend16, 0, s_pitch, -600, 0, 0, 0,
    "tubefx_trail_blend16: trail has pitch -600, less than its 320 pixels of 2 bytes; tubefx_trail_blend16 needs |pitch| >= w * 2"},

   {r_tint16, 1, s_null, 0, 0, 0, 0, "tubefx_tint16: dst is NULL; tubefx_tint16 needs a 16-bit view"},
   {r_tint16, 0, s_null, 0, 0, 0, 0, "tubefx_tint16: src is NULL; tubefx_tint16 needs a 16-bit view"},
   {r_tint16, 1, s_depth, 32, 0, 0, 0, "tubefx_tint16: dst has depth 32; tubefx_tint16 needs 16-bit views"},
   {r_tint16, 0, s_size, -1, 0, 0, 0,
    "tubefx_tint16: src is 7x6, smaller than dst (8x6); tubefx_tint16 needs src at least as large as dst"},
   {r_tint16, 0, s_size, 3, -1, 0, 0,
    "tubefx_tint16: src is 11x5, smaller than dst (8x6); tubefx_tint16 needs src at least as large as dst"},
   {r_tint16, 1, s_pixels_offset, -1, 0, 0, 0,
    "tubefx_tint16: dst has pixels at %p and pitch 20; tubefx_tint16 needs both multiples of 2 bytes"},
   {r_tint32, 0, s_depth, 16, 0, 0, 0, "tubefx_tint32: src has depth 16; tubefx_tint32 needs 32-bit views"},
   {r_tint32, 0, s_size, 0, -1, 0, 0,
    "tubefx_tint32: src is 8x5, smaller than dst (8x6); tubefx_tint32 needs src at least as large as dst"},
   {r_tint32, 1, s_size, -10, -10, 0, 0, "tubefx_tint32: dst is -2x-4; tubefx_tint32 needs a width and height of 0 or more"},
   {r_tint32, 1, s_null_pixels, 0, 0, 0, 0, "tubefx_tint32: dst has NULL pixels; tubefx_tint32 needs the pixels of a 8x6 view"},

   {r_smear_rows16, 0, s_null, 0, 0, 0, 0, "tubefx_smear_rows16: view is NULL; tubefx_smear_rows16 needs a 16-bit view"},
   {r_smear_rows16, 0, s_depth, 8, 0, 0, 0, "tubefx_smear_rows16: view has depth 8; tubefx_smear_rows16 needs 16-bit views"},
   {r_smear_rows16, 0, s_pitch, 2, 0, 0, 0,
    "tubefx_smear_rows16: view has pitch 2, less than its 8 pixels of 2 bytes; tubefx_smear_rows16 needs |pitch| >= w * 2"},
   {r_smear_rows32, 0, s_null, 0, 0, 0, 0, "tubefx_smear_rows32: view is NULL; tubefx_smear_rows32 needs a 32-bit view"},
   {r_smear_rows32, 0, s_depth, 16, 0, 0, 0, "tubefx_smear_rows32: view has depth 16; tubefx_smear_rows32 needs 32-bit views"},
   {r_smear_rows32, 0, s_pixels_offset, 1, 0, 0, 0,
    "tubefx_smear_rows32: view has pixels at %p and pitch 40; tubefx_smear_rows32 needs both multiples of 4 bytes"},

   {r_corner_fade16, 0, s_null, 0, 0, 0, 0, "tubefx_corner_fade16: dst is NULL; tubefx_corner_fade16 needs a 16-bit view"},
   {r_corner_fade16, 1, s_null, 0, 0, 0, 0, "tubefx_corner_fade16: src1 is NULL; tubefx_corner_fade16 needs a 16-bit view"},
   {r_corner_fade16, 2, s_null, 0, 0, 0, 0, "tubefx_corner_fade16: src2 is NULL; tubefx_corner_fade16 needs a 16-bit view"},
   {r_corner_fade16, 1, s_depth, 32, 0, 0, 0, "tubefx_corner_fade16: src1 has depth 32; tubefx_corner_fade16 needs 16-bit views"},
   {r_corner_fade16, 0, s_size, -1, 0, 0, 0,
    "tubefx_corner_fade16: dst is 7x6, smaller than src1 (8x6); tubefx_corner_fade16 needs dst and src2 at least as large as src1"},
   {r_corner_fade16, 2, s_size, 0, -1, 0, 0,
    "tubefx_corner_fade16: src2 is 8x5, smaller than src1 (8x6); tubefx_corner_fade16 needs dst and src2 at least as large as src1"},
   {r_corner_fade16, 1, s_size, 0, -8, 0, 0,
    "tubefx_corner_fade16: src1 is 8x-2; tubefx_corner_fade16 needs a width and height of 0 or more"},
   {r_corner_fade32, 0, s_depth, 24, 0, 0, 0, "tubefx_corner_fade32: dst has depth 24; tubefx_corner_fade32 needs 32-bit views"},
   {r_corner_fade32, 2, s_null, 0, 0, 0, 0, "tubefx_corner_fade32: src2 is NULL; tubefx_corner_fade32 needs a 32-bit view"},
   {r_corner_fade32, 1, s_size, 0, -1, 0, 0,
    "tubefx_corner_fade32: src1 is 8x5, smaller than dst (8x6); tubefx_corner_fade32 needs src1 and src2 at least as large as dst"},
   {r_corner_fade32, 2, s_size, -1, 0, 0, 0,
    "tubefx_corner_fade32: src2 is 7x6, smaller than dst (8x6); tubefx_corner_fade32 needs src1 and src2 at least as large as dst"},
   {r_corner_fade32, 0, s_pitch, 30, 0, 0, 0,
    "tubefx_corner_fade32: dst has pitch 30, less than its 8 pixels of 4 bytes; tubefx_corner_fade32 needs |pitch| >= w * 4"},

   {r_corner_fade_rows16, 0, s_null, 0, 0, 0, 0, "tubefx_corner_fade_rows16: dst is NULL; tubefx_corner_fade_rows16 needs a 16-bit view"},
   {r_corner_fade_rows16, 1, s_depth, 32, 0, 0, 0,
    "tubefx_corner_fade_rows16: src1 has depth 32; tubefx_corner_fade_rows16 needs 16-bit views"},
   {r_corner_fade_rows16, 2, s_size, 0, -1, 0, 0,
    "tubefx_corner_fade_rows16: src2 is 8x5, smaller than src1 (8x6); tubefx_corner_fade_rows16 needs dst and src2 at least as large as src1"},
   {r_corner_fade_rows16, 0, s_pitch, -14, 0, 0, 0,
    "tubefx_corner_fade_rows16: dst has pitch -14, less than its 8 pixels of 2 bytes; tubefx_corner_fade_rows16 needs |pitch| >= w * 2"},
   {r_corner_fade_rows32, 0, s_depth, 16, 0, 0, 0,
    "tubefx_corner_fade_rows32: dst has depth 16; tubefx_corner_fade_rows32 needs 32-bit views"},
   {r_corner_fade_rows32, 1, s_size, -1, 0, 0, 0,
    "tubefx_corner_fade_rows32: src1 is 7x6, smaller than dst (8x6); tubefx_corner_fade_rows32 needs src1 and src2 at least as large as dst"},
   {r_corner_fade_rows32, 2, s_null_pixels, 0, 0, 0, 0,
    "tubefx_corner_fade_rows32: src2 has NULL pixels; tubefx_corner_fade_rows32 needs the pixels of a 8x6 view"},
   {r_corner_fade_rows32, 1, s_pixels_offset, 2, 0, 0, 0,
    "tubefx_corner_fade_rows32: src1 has pixels at %p and pitch 40; tubefx_corner_fade_rows32 needs both multiples of 4 bytes"},

   {r_sample_wrap16, 0, s_null, 0, 0, 0, 0, "tubefx_sample_wrap16: view is NULL; tubefx_sample_wrap16 needs a 16-bit view"},
   {r_sample_wrap16, 0, s_depth, 32, 0, 0, 0, "tubefx_sample_wrap16: view has depth 32; tubefx_sample_wrap16 needs 16-bit views"},
   {r_sample_wrap16, 0, s_null_pixels, 0, 0, 0, 0,
    "tubefx_sample_wrap16: view has NULL pixels; tubefx_sample_wrap16 needs the pixels of a 8x6 view"},
   {r_sample_wrap32, 0, s_depth, 16, 0, 0, 0, "tubefx_sample_wrap32: view has depth 16; tubefx_sample_wrap32 needs 32-bit views"},
   {r_sample_wrap32, 0, s_size, -9, 0, 0, 0, "tubefx_sample_wrap32: view is -1x6; tubefx_sample_wrap32 needs a width and height of 0 or more"},
   {r_sample_wrap_row16, 0, s_null, 0, 0, 0, 0,
    "tubefx_sample_wrap_row16: view is NULL; tubefx_sample_wrap_row16 needs a 16-bit view"},
   {r_sample_wrap_row16, 0, s_pitch, -10, 0, 0, 0,
    "tubefx_sample_wrap_row16: view has pitch -10, less than its 8 pixels of 2 bytes; tubefx_sample_wrap_row16 needs |pitch| >= w * 2"},
   {r_sample_wrap_row32, 0, s_depth, 16, 0, 0, 0,
    "tubefx_sample_wrap_row32: view has depth 16; tubefx_sample_wrap_row32 needs 32-bit views"},
   {r_sample_wrap_row32, 0, s_pixels_offset, 2, 0, 0, 0,
    "tubefx_sample_wrap_row32: view has pixels at %p and pitch 40; tubefx_sample_wrap_row32 needs both multiples of 4 bytes"},

   {r_splat16, 0, s_null, 0, 0, 0, 0, "tubefx_splat16: view is NULL; tubefx_splat16 needs a 16-bit view"},
   {r_splat16, 0, s_depth, 32, 0, 0, 0, "tubefx_splat16: view has depth 32; tubefx_splat16 needs 16-bit views"},
   {r_splat16, 0, s_clip, 0, 0, 9, 6,
    "tubefx_splat16: clip is (0, 0) 9x6, beyond the view's 8x6 pixels; tubefx_splat16 needs a clip within the view"},
   {r_splat16, 0, s_clip, -1, 2, 3, 3,
    "tubefx_splat16: clip is (-1, 2) 3x3, beyond the view's 8x6 pixels; tubefx_splat16 needs a clip within the view"},
   {r_splat32, 0, s_clip, 2, 0, 2, 7,
    "tubefx_splat32: clip is (2, 0) 2x7, beyond the view's 8x6 pixels; tubefx_splat32 needs a clip within the view"},
   {r_splat32, 0, s_clip, 9, 0, 0, 0,
    "tubefx_splat32: clip is (9, 0) 0x0, beyond the view's 8x6 pixels; tubefx_splat32 needs a clip within the view"},
   {r_splat32, 0, s_null_pixels, 0, 0, 0, 0, "tubefx_splat32: view has NULL pixels; tubefx_splat32 needs the pixels of a 8x6 view"},
   {r_splats16, 0, s_depth, 15, 0, 0, 0, "tubefx_splats16: view has depth 15; tubefx_splats16 needs 16-bit views"},
   {r_splats16, 0, s_clip, 0, -3, 2, 2,
    "tubefx_splats16: clip is (0, -3) 2x2, beyond the view's 8x6 pixels; tubefx_splats16 needs a clip within the view"},
   {r_splats32, 0, s_null, 0, 0, 0, 0, "tubefx_splats32: view is NULL; tubefx_splats32 needs a 32-bit view"},
   {r_splats32, 0, s_clip, 4, 4, 5, 2,
    "tubefx_splats32: clip is (4, 4) 5x2, beyond the view's 8x6 pixels; tubefx_splats32 needs a clip within the view"},
   {r_aa_line16, 0, s_depth, 32, 0, 0, 0, "tubefx_aa_line16: view has depth 32; tubefx_aa_line16 needs 16-bit views"},
   {r_aa_line16, 0, s_clip, 0, 0, 8, 7,
    "tubefx_aa_line16: clip is (0, 0) 8x7, beyond the view's 8x6 pixels; tubefx_aa_line16 needs a clip within the view"},
   {r_aa_line32, 0, s_null, 0, 0, 0, 0, "tubefx_aa_line32: view is NULL; tubefx_aa_line32 needs a 32-bit view"},
   {r_aa_line32, 0, s_clip, 3, 0, 6, 1,
    "tubefx_aa_line32: clip is (3, 0) 6x1, beyond the view's 8x6 pixels; tubefx_aa_line32 needs a clip within the view"},
   {r_aa_line32, 0, s_pitch, 34, 0, 0, 0,
    "tubefx_aa_line32: view has pixels at %p and pitch 34; tubefx_aa_line32 needs both multiples of 4 bytes"},

   {r_sub_view16, 0, s_null, 0, 0, 0, 0, "tubefx_sub_view: view is NULL; tubefx_sub_view needs a 16-bit or 32-bit view"},
   {r_sub_view16, 0, s_depth, 24, 0, 0, 0, "tubefx_sub_view: view has depth 24; tubefx_sub_view needs 16-bit or 32-bit views"},
   {r_sub_view32, 0, s_depth, 0, 0, 0, 0, "tubefx_sub_view: view has depth 0; tubefx_sub_view needs 16-bit or 32-bit views"},
   {r_sub_view16, 0, s_size, -9, 0, 0, 0, "tubefx_sub_view: view is -1x6; tubefx_sub_view needs a width and height of 0 or more"},
   {r_sub_view32, 0, s_size, 0, -7, 0, 0, "tubefx_sub_view: view is 8x-1; tubefx_sub_view needs a width and height of 0 or more"},
   {r_sub_view16, 0, s_null_pixels, 0, 0, 0, 0,
    "tubefx_sub_view: view has NULL pixels; tubefx_sub_view needs the pixels of a 8x6 view"},
   {r_sub_view16, 0, s_pitch, 14, 0, 0, 0,
    "tubefx_sub_view: view has pitch 14, less than its 8 pixels of 2 bytes; tubefx_sub_view needs |pitch| >= w * 2"},
   {r_sub_view32, 0, s_pitch, -28, 0, 0, 0,
    "tubefx_sub_view: view has pitch -28, less than its 8 pixels of 4 bytes; tubefx_sub_view needs |pitch| >= w * 4"},
   {r_sub_view32, 0, s_pixels_offset, 2, 0, 0, 0,
    "tubefx_sub_view: view has pixels at %p and pitch 40; tubefx_sub_view needs both multiples of 4 bytes"},
};
// clang-format on

// The message as a regular expression matching it literally, "%p" any
// address.
std::string pattern(const std::string &s)
{
   // Builds the expression character by character, so that the table can hold the messages exactly
   // as they are printed, with only the address left open.
   std::string re;
   for (size_t i = 0; i < s.size(); i++) {
      // Near the end of the string compare() looks at the characters that are left, so a lone
      // final '%' is compared as one character, does not match and is taken literally.
      if (s.compare(i, 2, "%p") == 0) {
         re += "0x[0-9a-fA-F]+";
         // Steps over the 'p'; the loop's own increment then moves on to the character after it.
         i++;
         continue;
      }
      // The messages are full of such characters. Unescaped, the bars in "needs |pitch| >= w * 2"
      // would split the expression into alternatives, and the bare word "pitch" would be enough to
      // match.
      if (std::string("\\^$.|?*+()[]{}").find(s[i]) != std::string::npos)
         re += '\\';
      re += s[i];
   }
   // A death test searches for the expression anywhere in the error output, so both ends are
   // pinned: the caret keeps other output from coming first, and the newline keeps a longer
   // message with the same beginning from passing.
   return "^" + re + "\n";
}

// The pixels of a case's views: each its own block, rows two pixels apart
// more than their width.
struct case_views {
   // Words of 32 bits, whatever the depth of the view, so that the pixels start at a multiple of 4
   // bytes and the alignment rule holds for both depths until a case breaks it.
   std::vector<uint32_t> store[3];
   tubefx_view view[3];
   // What is passed to the routine: NULL until lay() fills the slot, then the address of the view
   // in this same object. A copy of a laid case_views would still point into the original, so it
   // is used in place.
   const tubefx_view *arg[3] = {nullptr, nullptr, nullptr};
};

// Lays a correct view of w x h in slot i. The store owns the pixels and the view and arg only
// point at them, so laying a slot again invalidates the pixel pointer of the earlier view there.
void lay(case_views &cv, int i, int depth, int w, int h)
{
   // A negative size is clamped for the storage only, and the view keeps it as given. A width of
   // -1 is thus reported as -1 while the pitch is computed from 0 pixels.
   const int bpp = depth / 8, pw = w > 0 ? w : 0, ph = h > 0 ? h : 0;
   // Two pixels of padding a row: (8 + 2) * 2 = 20 bytes for 16-bit, (8 + 2) * 4 = 40 for 32-bit
   // and (320 + 2) * 2 = 644 for the trail's views. The pitches 20 and 40 appear in expected
   // messages, so a change here has to be made there too.
   const ptrdiff_t pitch = ptrdiff_t(pw + 2) * bpp;
   // One row and four words more than the view needs. For 16-bit 8x6 that is 20 * 7 / 4 + 4 = 39
   // words, 156 bytes, where the six rows take 120. The size is in bytes until the division by 4,
   // the store's element size.
   cv.store[i].assign(size_t(pitch * (ph + 1)) / 4 + 4, 0);
   // Starting one word in keeps a pointer moved back by a byte inside the block, and still leaves
   // the pixels at a multiple of 4.
   cv.view[i] = {cv.store[i].data() + 1, pitch, w, h, depth};
   // A pointer to the stored view, not a copy, so a field spoilt later through cv.view[i] is what
   // the routine sees.
   cv.arg[i] = &cv.view[i];
}

// Every routine of the core that takes a view has cases here.
TEST(core_checked, every_routine_of_the_core_has_its_cases)
{
   // Reads only the two tables and calls no routine, so it needs no checked build and runs in
   // every one. A routine added to the table without a misuse fails here.
   for (const routine_info &r : routines) {
      // core is also the name printed on failure; an entry without one is left out of the count.
      if (!r.core)
         continue;
      int cases = 0;
      for (const misuse &m : misuses)
         cases += m.r == r.r;
      EXPECT_GT(cases, 0) << r.core << " has no case of a broken precondition";
   }
}

TEST(core_checked, each_broken_precondition_stops_the_call_with_its_message)
{
   // Without the checks these calls would really run on NULL or misdescribed pixels, so the test
   // has to be left before the first of them.
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   // Every case builds fresh views, so that nothing spoilt in one carries over into the next.
   for (const misuse &m : misuses) {
      SCOPED_TRACE(m.message);
      // Indexed by the enumerator itself, so the table must list the routines in the order of the
      // enum. The entry gives the depth, the size of a correct view and the number of views to
      // lay.
      const routine_info &c = routines[m.r];
      case_views cv;
      // Slots past the routine's views keep a NULL arg, which call() passes on only to routines
      // that ignore it.
      for (int i = 0; i < c.pictures; i++) {
         const bool spoilt = i == m.slot && m.how == s_size;
         // For a = -9 on a width of 8 the view is laid as -1 wide, the value the message quotes.
         // The other views keep the full size, and that is what makes a view smaller by one too
         // small for its partner.
         lay(cv, i, c.depth, c.w + (spoilt ? m.a : 0), c.h + (spoilt ? m.b : 0));
      }
      tubefx_view &v = cv.view[m.slot];
      // Covers the whole view, the largest clip allowed, so that for cases other than s_clip the
      // rectangle is never the reason to stop.
      tubefx_rect clip = {0, 0, c.w, c.h};
      switch (m.how) {
      // Only the pointer passed is cleared; the view itself stays laid.
      case s_null: cv.arg[m.slot] = nullptr; break;
      case s_null_pixels: v.pixels = nullptr; break;
      // Pitch and size are kept, so a changed depth can break a second rule: a 16-bit row of 8
      // pixels has pitch 20, too short for the 32 bytes of a 32-bit row. The expected message
      // names the depth, so the depth has to be checked before the pitch.
      case s_depth: v.depth = m.a; break;
      case s_pitch: v.pitch = m.a; break;
      // Moved as a char pointer to count in bytes, since pixels is untyped. The pitch stays
      // correct, and the message quotes it next to the address because one rule covers both.
      case s_pixels_offset: v.pixels = static_cast<char *>(v.pixels) + m.a; break;
      case s_clip: clip = {m.a, m.b, m.c, m.d}; break;
      // Already done while the views were laid.
      case s_size: break;
      }
      // The call runs in a child process, so the stop ends the child and the loop goes on with the
      // next case. Returning normally, or dying with other text, fails the case, and EXPECT rather
      // than ASSERT lets the remaining cases still run.
      EXPECT_DEATH(call(m.r, cv.arg[0], cv.arg[1], cv.arg[2], &clip), pattern(m.message));
   }
}

// The arrays of the batch routines: NULL stops the call when there are
// values to read or write, and is let through when n is 0 or less.
TEST(core_checked, null_array_with_values_stops_the_call)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   // One holder for both depths: slot 0 is the 16-bit view, slot 1 the 32-bit one. Both are
   // correct, so only the missing array can stop a call.
   case_views cv;
   lay(cv, 0, 16, 8, 6);
   lay(cv, 1, 32, 8, 6);
   const tubefx_view *v16 = cv.arg[0], *v32 = cv.arg[1];
   EXPECT_DEATH(tubefx_sample_wrap_row16(v16, nullptr, batch_ys, 3, batch_out16),
                pattern("tubefx_sample_wrap_row16: xs is NULL with n = 3; tubefx_sample_wrap_row16 needs n values there"));
   EXPECT_DEATH(tubefx_sample_wrap_row16(v16, batch_xs, nullptr, 2, batch_out16),
                pattern("tubefx_sample_wrap_row16: ys is NULL with n = 2; tubefx_sample_wrap_row16 needs n values there"));
   // A single value is enough to need the array, so n = 1 is the smallest count that must stop.
   EXPECT_DEATH(tubefx_sample_wrap_row16(v16, batch_xs, batch_ys, 1, nullptr),
                pattern("tubefx_sample_wrap_row16: out is NULL with n = 1; tubefx_sample_wrap_row16 needs n values there"));
   EXPECT_DEATH(tubefx_sample_wrap_row32(v32, nullptr, batch_ys, 3, batch_out32),
                pattern("tubefx_sample_wrap_row32: xs is NULL with n = 3; tubefx_sample_wrap_row32 needs n values there"));
   EXPECT_DEATH(tubefx_sample_wrap_row32(v32, batch_xs, batch_ys, 3, nullptr),
                pattern("tubefx_sample_wrap_row32: out is NULL with n = 3; tubefx_sample_wrap_row32 needs n values there"));
   // The first NULL is the clip, which is allowed and means none; the second is the array the
   // message names.
   EXPECT_DEATH(tubefx_splats16(v16, nullptr, nullptr, 1, 0xFFFF),
                pattern("tubefx_splats16: xy is NULL with n = 1; tubefx_splats16 needs n values there"));
   EXPECT_DEATH(tubefx_splats32(v32, nullptr, nullptr, 3, 0xFFFFFF),
                pattern("tubefx_splats32: xy is NULL with n = 3; tubefx_splats32 needs n values there"));
   // These run in the test's own process, not in a death test: a check that stopped them would end
   // the whole program. With n at 0 or below all the arrays may be NULL together.
   tubefx_sample_wrap_row16(v16, nullptr, nullptr, 0, nullptr);
   tubefx_sample_wrap_row32(v32, nullptr, nullptr, -4, nullptr);
   // With no points there is nothing to refuse, so the result is 0, also for a negative n.
   EXPECT_EQ(tubefx_splats16(v16, nullptr, nullptr, 0, 0xFFFF), 0);
   EXPECT_EQ(tubefx_splats32(v32, nullptr, nullptr, -1, 0xFFFFFF), 0);
}

// tubefx_sub_view's rectangle: NULL stops the call, for a view of either
// depth; a view with no pixels is cut like any other.
TEST(core_checked, sub_view_of_a_null_rect_stops_the_call)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   case_views cv;
   lay(cv, 0, 16, 8, 6);
   // A view of 0x0 whose pixels are still a real address, so the missing rectangle is the only
   // fault in the second call below.
   lay(cv, 1, 32, 0, 0);
   EXPECT_DEATH((void)tubefx_sub_view(cv.arg[0], nullptr),
                pattern("tubefx_sub_view: rect is NULL; tubefx_sub_view needs a rectangle to cut the view to"));
   // The rectangle is required even where there is nothing to cut, so an early return for an empty
   // view must not come before this check.
   EXPECT_DEATH((void)tubefx_sub_view(cv.arg[1], nullptr),
                pattern("tubefx_sub_view: rect is NULL; tubefx_sub_view needs a rectangle to cut the view to"));
}

// What the checks let through: exact sizes and larger sources, bottom-up
// views, views with no pixels (and NULL pixels then), one row with any
// pitch, clip rectangles up to the view's edges and empty ones within it.
TEST(core_checked, calls_at_the_edge_of_the_rules_go_through)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   // Shared by all the views below, which therefore overlap. That is harmless here, as the drawing
   // calls only have to return and no pixel values are compared. It holds 336000 bytes, and the
   // largest view takes 200 * 660 = 132000.
   std::vector<uint32_t> store(400 * 210);
   char *base = reinterpret_cast<char *>(store.data());
   const tubefx_view t16 = {base, 640, 320, 200, 16};                    // exactly the trail's area
   // Pixels points at the top row, which is the last in memory: 199 * 660 bytes in, with each
   // following row 660 lower, so that row 199 starts at base. The pitch is exactly 330 * 2, the
   // shortest allowed.
   const tubefx_view big16 = {base + 199 * 660, -660, 330, 200, 16};     // larger, bottom-up
   const tubefx_view s16 = {base, 20, 8, 6, 16}, l16 = {base, 24, 10, 7, 16};
   // The first has a pitch of exactly 8 * 4 = 32. The second starts at 4 + 5 * 36 = 184 bytes and
   // ends with its sixth row at byte 4, its pitch of -36 being exactly nine pixels.
   const tubefx_view s32 = {base, 32, 8, 6, 32}, l32 = {base + 4 + 5 * 36, -36, 9, 6, 32};   // bottom-up
   // Empty through one dimension each, the width in the first and the height in the second. The
   // other dimension stays positive, so a check looking at only one of them would wrongly ask for
   // pixels or a longer pitch.
   const tubefx_view none16 = {nullptr, 0, 0, 5, 16}, none32 = {nullptr, 0, 7, 0, 32};
   // Pitches shorter than the row, 0 and -4, which would stop a view of two or more rows. With one
   // row there is no next row to reach, so the rule does not apply.
   const tubefx_view row16 = {base, 0, 8, 1, 16}, row32 = {base, -4, 8, 1, 32};
   // Both ways round, so that each argument is once exactly the blended area and once larger and
   // bottom-up.
   tubefx_trail_blend16(&t16, &big16);
   tubefx_trail_blend16(&big16, &t16);
   // A larger source next to one that is dst itself; neither is a reason to stop.
   tubefx_mix16(&s16, &l16, &s16, 7);
   tubefx_mix32(&s32, &l32, &s32, 7);
   tubefx_tint16(&l16, &s16, 0, 128);
   tubefx_tint32(&l32, &s32, 0, 128);
   tubefx_corner_fade16(&l16, &s16, &l16, 0, 0, 256, 256);   // src1 sets the size
   // Here dst sets the size, unlike the 16-bit routine above, so it is src1 that may be larger.
   tubefx_corner_fade32(&s32, &l32, &s32, 0, 0, 256, 256);
   tubefx_mix16(&none16, &none16, &none16, 3);
   tubefx_tint32(&none32, &none32, 0, 3);
   tubefx_smear_rows16(&row16, 100);
   tubefx_smear_rows32(&row32, 100);
   // Wrapping has no pixel to land on in an empty view, and the sample is 0 rather than a read
   // through the NULL pointer.
   EXPECT_EQ(tubefx_sample_wrap16(&none16, 1.5f, 2.5f), 0);
   EXPECT_EQ(tubefx_sample_wrap32(&none32, 1.5f, 2.5f), 0u);
   // The second is empty and sits exactly at the far corner, where 8 + 0 and 6 + 0 still reach no
   // further than the view; one column on, (9, 0) 0x0 is among the misuses. The third has negative
   // sizes and counts as empty, not as out of bounds.
   const tubefx_rect whole = {0, 0, 8, 6}, corner = {8, 6, 0, 0}, inverted = {3, 3, -5, -9};
   EXPECT_EQ(tubefx_splat16(&s16, &whole, 6.5f, 4.5f, 0xFFFF), 0);   // the last column and row
   // A result of 1 is a refusal by the clip, 0 a splat that was drawn. The empty clips pass the
   // check and then refuse the point, which lies well inside the view.
   EXPECT_EQ(tubefx_splat32(&s32, &corner, 1.5f, 1.5f, 0xFFFFFF), 1);
   EXPECT_EQ(tubefx_splat32(&s32, &inverted, 3.5f, 3.5f, 0xFFFFFF), 1);
   // Ends on the first and last pixel of the 8x6 view, the longest diagonal that still fits the
   // clip.
   EXPECT_EQ(tubefx_aa_line32(&s32, &whole, 0.0f, 0.0f, 7.0f, 5.0f, 0xFFFFFF), 0);
   // Without a clip the view is the limit, and a view of width 0 refuses the line before its NULL
   // pixels matter.
   EXPECT_EQ(tubefx_aa_line16(&none16, nullptr, 0.0f, 0.0f, 7.0f, 5.0f, 0xFFFF), 1);
   const float far_corner[2] = {6.5f, 4.5f};
   EXPECT_EQ(tubefx_splats16(&s16, &whole, far_corner, 1, 0xFFFF), 0);
   tubefx_sample_wrap_row16(&none16, batch_xs, batch_ys, 3, batch_out16);
   EXPECT_EQ(batch_out16[2], 0);
   // Clips of w or h INT_MIN lie within the view and refuse every splat.
   const tubefx_rect int_min = {0, 0, INT_MIN, INT_MIN}, tall_min = {0, 0, 5, INT_MIN}, wide_min = {0, 0, INT_MIN, 5};
   // The point is below the view's six rows, so only a correct refusal gives 1. A last row
   // computed as y + h - 1 would overflow int with h at INT_MIN, and if it wrapped to a large
   // positive bound the point would be let in.
   EXPECT_EQ(tubefx_splat16(&s16, &int_min, 3.0f, 50.0f, 0xFFFF), 1);
   EXPECT_EQ(tubefx_splat32(&s32, &tall_min, 1.0f, 1000.0f, 0xFFFFFF), 1);
   EXPECT_EQ(tubefx_splats16(&s16, &wide_min, far_corner, 1, 0xFFFF), 1);
   EXPECT_EQ(tubefx_splats32(&s32, &int_min, far_corner, 1, 0xFFFFFF), 1);
   // A vertical line against the clip with the extreme height, and below a horizontal one against
   // the extreme width, so that each axis meets its own INT_MIN.
   EXPECT_EQ(tubefx_aa_line16(&s16, &tall_min, 1.0f, 1.0f, 1.0f, 100.0f, 0xFFFF), 1);
   EXPECT_EQ(tubefx_aa_line32(&s32, &wide_min, 1.0f, 1.0f, 100.0f, 1.0f, 0xFFFFFF), 1);
   // One row at the largest pitches, either sign (any pitch is one row's).
   const tubefx_view far16 = {base, PTRDIFF_MIN, 8, 1, 16}, far32 = {base, PTRDIFF_MAX - 3, 8, 1, 32};
   // The same view is source and target in these calls. They have to handle the one row without
   // stepping to a second, as adding such a pitch to the pointer would leave the store.
   tubefx_tint16(&far16, &far16, 0, 128);
   tubefx_smear_rows32(&far32, 100);
   tubefx_mix32(&far32, &far32, &far32, 9);
   tubefx_corner_fade16(&far16, &far16, &far16, 0, 0, 256, 256);
   tubefx_sample_wrap_row32(&far32, batch_xs, batch_ys, 3, batch_out32);
   // The point is on the only row and no clip is given, yet the splat is refused: a view one row
   // high has no room for it.
   EXPECT_EQ(tubefx_splat16(&far16, nullptr, 1.5f, 0.0f, 0xFFFF), 1);
   // tubefx_sub_view of views with no pixels, of one row at the largest
   // pitch, and rectangles far outside.
   const tubefx_view cut_none = tubefx_sub_view(&none16, &whole);
   // Cutting an empty view keeps its NULL pixels instead of moving the pointer by the rectangle's
   // origin.
   EXPECT_EQ(cut_none.pixels, nullptr);
   EXPECT_EQ(cut_none.w, 0);
   const tubefx_view cut_far = tubefx_sub_view(&far16, &int_min);
   // The rectangle starts at (0, 0), so the pixel pointer must not move, however extreme its size
   // and the view's pitch are.
   EXPECT_EQ(cut_far.pixels, far16.pixels);
   const tubefx_rect below = {0, 1, 8, 1};
   // Row 1 is just past the only row, so the cut has height 0. Finding its address from the pitch
   // would move the pointer by nearly PTRDIFF_MAX bytes.
   EXPECT_EQ(tubefx_sub_view(&far32, &below).h, 0);
   // A width of -5 comes out as 0, so a cut view never carries a negative size into a routine that
   // would stop on it.
   EXPECT_EQ(tubefx_sub_view(&s32, &inverted).w, 0);
}

}   // namespace
