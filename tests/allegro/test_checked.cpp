// The checked build: every precondition of every routine, broken one at a
// time, stops the call with its one-line message on stderr; the calls at the
// edge of what is allowed go through.  In a build without TUBEFX_CHECKED the
// tests are skipped.
#include "routines.h"
#include "support.h"

#include <tubefx/effects.h>

#include <functional>
#include <string>

namespace {

// The batch routines' arrays in a correct call.
const float batch_xs[3] = {0.5f, 1.5f, 2.5f}, batch_ys[3] = {1.5f, 2.5f, 3.5f};
// The same three points as batch_xs and batch_ys, interleaved as x, y pairs, so n = 3 stands for
// six floats.
const float batch_xy[6] = {0.5f, 1.5f, 1.5f, 2.5f, 2.5f, 3.5f};
// Room for exactly the n = 3 results that the row routines are asked for in call().
uint16_t batch_out16[3];
uint32_t batch_out32[3];

// The layer's routine on three bitmap slots (unused ones ignored) in the
// order of its arguments.
void call(routine r, BITMAP *a, BITMAP *b, BITMAP *c)
{
   // A case's slot number is the position of the bitmap here, so the order of a, b and c must
   // match the messages in the table: for tint16 slot 0 is src and slot 1 is dst, while for the
   // corner fades slot 0 is dst, followed by src1 and src2. The remaining arguments are ordinary
   // values, which leaves the spoiled bitmap as the only reason for a call to stop.
   switch (r) {
   case r_trail_blend16: trail_blend16(a, b); break;
   case r_tint16: tint16(a, b, 0x1234, 128); break;
   case r_smear_rows16: smear_rows16(a, 128); break;
   case r_smear_rows32: smear_rows32(a, 128); break;
   case r_corner_fade16: corner_fade16(a, b, c, 0, 64, 128, 256); break;
   case r_corner_fade32: corner_fade32(a, b, c, 0, 64, 128, 256); break;
   case r_sample_wrap16: sample_wrap16(a, 1.5f, 1.5f); break;
   case r_sample_wrap32: sample_wrap32(a, 1.5f, 1.5f); break;
   case r_splat16: splat16(a, 1.5f, 1.5f, 0xFFFF); break;
   case r_splat32: splat32(a, 1.5f, 1.5f, 0xFFFFFF); break;
   case r_aa_line16: aa_line16(a, 1.0f, 1.0f, 4.5f, 3.0f, 0xFFFF); break;
   case r_aa_line32: aa_line32(a, 1.0f, 1.0f, 4.5f, 3.0f, 0xFFFFFF); break;
   // The missing file keeps the call independent of any picture on disk. With a good target it
   // returns an error code instead of stopping, so a death here can only come from the check on
   // target.
   case r_load_fitted: load_fitted(a, "no such file.pcx", nullptr); break;
   // The count must not exceed the three elements of the batch arrays.
   case r_sample_wrap_row16: sample_wrap_row16(a, batch_xs, batch_ys, 3, batch_out16); break;
   case r_sample_wrap_row32: sample_wrap_row32(a, batch_xs, batch_ys, 3, batch_out32); break;
   case r_splats16: splats16(a, batch_xy, 3, 0xFFFF); break;
   case r_splats32: splats32(a, batch_xy, 3, 0xFFFFFF); break;
   // Reached when a routine gets a number but no line in this switch.
   default: ADD_FAILURE() << "no routine of the layer " << r; break;
   }
}

// How the case spoils its slot.
enum spoil {
   s_null,        // NULL
   s_depth,       // a bitmap of `depth` bits, the right size
   // The change is signed, and one side may grow while the other shrinks: 3 and -1 turn 8x6 into
   // 11x5, which must still be refused because its height is short.
   s_size,        // the right depth, size changed by dw x dh
   s_video,       // flagged as a video bitmap, like the screen
   // cr and cb lie one past the last pixel, so an untouched 8x6 bitmap has (0, 0)-(8, 6), and a dw
   // of 1 makes it (0, 0)-(9, 6).
   s_clip,        // clip rectangle set by hand to (cl, ct)-(cr, cb) + (dw, dh) at the far side
   s_bad_depth,   // a vtable claiming a depth the library does not have
};

// One broken precondition: the routine is called with correct bitmaps except for the one in slot,
// and must stop with message. The sizes and depths quoted in the messages follow from the
// routine's own entry in routines plus the change given here, so altering that entry means
// altering the texts.
struct misuse {
   routine r;
   // Index from 0 into case_bitmaps::bmp; it must be below the routine's number of pictures, or no
   // bitmap would be created there to spoil.
   int slot;
   spoil how;
   // depth is read for s_depth and s_bad_depth only, dw and dh for s_size and s_clip only; the
   // other cases leave them 0.
   int depth, dw, dh;
   // The whole line expected on stderr, without its newline. It is compared literally, so any
   // change to a routine's wording has to be repeated here.
   const char *message;
};

// clang-format off
const misuse misuses[] = {
   {r_trail_blend16, 0, s_null, 0, 0, 0, "trail_blend16: trail is NULL; trail_blend16 needs a 16-bit memory bitmap"},
   {r_trail_blend16, 1, s_depth, 32, 0, 0, "trail_blend16: frame is a 32-bit bitmap; trail_blend16 needs 16-bit bitmaps"},
   {r_trail_blend16, 0, s_depth, 15, 0, 0, "trail_blend16: trail is a 15-bit bitmap; trail_blend16 needs 16-bit bitmaps"},
   {r_trail_blend16, 1, s_size, 0, -1, 0,
    "trail_blend16: frame is 319x200, smaller than the blended area (320x200); trail_blend16 needs both bitmaps at least 320x200"},
   {r_trail_blend16, 0, s_size, 0, 0, -1,
    "trail_blend16: trail is 320x199, smaller than the blended area (320x200); trail_blend16 needs both bitmaps at least 320x200"},
   {r_trail_blend16, 1, s_video, 0, 0, 0,
    "trail_blend16: frame is not a memory bitmap (the screen, a video bitmap or part of one); trail_blend16 needs memory bitmaps"},

   {r_tint16, 1, s_null, 0, 0, 0, "tint16: dst is NULL; tint16 needs a 16-bit memory bitmap"},
   {r_tint16, 0, s_null, 0, 0, 0, "tint16: src is NULL; tint16 needs a 16-bit memory bitmap"},
   {r_tint16, 1, s_depth, 32, 0, 0, "tint16: dst is a 32-bit bitmap; tint16 needs 16-bit bitmaps"},
   {r_tint16, 0, s_depth, 15, 0, 0, "tint16: src is a 15-bit bitmap; tint16 needs 16-bit bitmaps"},
   {r_tint16, 0, s_size, 0, -1, 0, "tint16: src is 7x6, smaller than dst (8x6); tint16 needs src at least as large as dst"},
   {r_tint16, 0, s_size, 0, 3, -1, "tint16: src is 11x5, smaller than dst (8x6); tint16 needs src at least as large as dst"},
   {r_tint16, 1, s_video, 0, 0, 0,
    "tint16: dst is not a memory bitmap (the screen, a video bitmap or part of one); tint16 needs memory bitmaps"},

   {r_smear_rows16, 0, s_null, 0, 0, 0, "smear_rows16: bmp is NULL; smear_rows16 needs a 16-bit memory bitmap"},
   {r_smear_rows16, 0, s_depth, 15, 0, 0, "smear_rows16: bmp is a 15-bit bitmap; smear_rows16 needs 16-bit bitmaps"},
   {r_smear_rows16, 0, s_depth, 32, 0, 0, "smear_rows16: bmp is a 32-bit bitmap; smear_rows16 needs 16-bit bitmaps"},
   {r_smear_rows32, 0, s_null, 0, 0, 0, "smear_rows32: bmp is NULL; smear_rows32 needs a 32-bit memory bitmap"},
   {r_smear_rows32, 0, s_depth, 24, 0, 0, "smear_rows32: bmp is a 24-bit bitmap; smear_rows32 needs 32-bit bitmaps"},
   {r_smear_rows32, 0, s_depth, 16, 0, 0, "smear_rows32: bmp is a 16-bit bitmap; smear_rows32 needs 32-bit bitmaps"},
   {r_smear_rows32, 0, s_video, 0, 0, 0,
    "smear_rows32: bmp is not a memory bitmap (the screen, a video bitmap or part of one); smear_rows32 needs memory bitmaps"},

   {r_corner_fade16, 0, s_null, 0, 0, 0, "corner_fade16: dst is NULL; corner_fade16 needs a 16-bit memory bitmap"},
   {r_corner_fade16, 1, s_null, 0, 0, 0, "corner_fade16: src1 is NULL; corner_fade16 needs a 16-bit memory bitmap"},
   {r_corner_fade16, 2, s_null, 0, 0, 0, "corner_fade16: src2 is NULL; corner_fade16 needs a 16-bit memory bitmap"},
   {r_corner_fade16, 1, s_depth, 32, 0, 0, "corner_fade16: src1 is a 32-bit bitmap; corner_fade16 needs 16-bit bitmaps"},
   {r_corner_fade16, 0, s_size, 0, -1, 0,
    "corner_fade16: dst is 7x6, smaller than src1 (8x6); corner_fade16 needs dst and src2 at least as large as src1"},
   {r_corner_fade16, 2, s_size, 0, 0, -1,
    "corner_fade16: src2 is 8x5, smaller than src1 (8x6); corner_fade16 needs dst and src2 at least as large as src1"},
   {r_corner_fade32, 0, s_depth, 24, 0, 0, "corner_fade32: dst is a 24-bit bitmap; corner_fade32 needs 32-bit bitmaps"},
   {r_corner_fade32, 2, s_null, 0, 0, 0, "corner_fade32: src2 is NULL; corner_fade32 needs a 32-bit memory bitmap"},
   {r_corner_fade32, 1, s_size, 0, 0, -1,
    "corner_fade32: src1 is 8x5, smaller than dst (8x6); corner_fade32 needs src1 and src2 at least as large as dst"},
   {r_corner_fade32, 2, s_size, 0, -1, 0,
    "corner_fade32: src2 is 7x6, smaller than dst (8x6); corner_fade32 needs src1 and src2 at least as large as dst"},

   {r_sample_wrap16, 0, s_null, 0, 0, 0, "sample_wrap16: bmp is NULL; sample_wrap16 needs a 16-bit memory bitmap"},
   {r_sample_wrap16, 0, s_depth, 32, 0, 0, "sample_wrap16: bmp is a 32-bit bitmap; sample_wrap16 needs 16-bit bitmaps"},
   {r_sample_wrap16, 0, s_depth, 15, 0, 0, "sample_wrap16: bmp is a 15-bit bitmap; sample_wrap16 needs 16-bit bitmaps"},
   {r_sample_wrap32, 0, s_null, 0, 0, 0, "sample_wrap32: bmp is NULL; sample_wrap32 needs a 32-bit memory bitmap"},
   {r_sample_wrap32, 0, s_depth, 16, 0, 0, "sample_wrap32: bmp is a 16-bit bitmap; sample_wrap32 needs 32-bit bitmaps"},
   {r_sample_wrap32, 0, s_depth, 24, 0, 0, "sample_wrap32: bmp is a 24-bit bitmap; sample_wrap32 needs 32-bit bitmaps"},

   {r_splat16, 0, s_null, 0, 0, 0, "splat16: bmp is NULL; splat16 needs a 16-bit memory bitmap"},
   {r_splat16, 0, s_depth, 15, 0, 0, "splat16: bmp is a 15-bit bitmap; splat16 needs 16-bit bitmaps"},
   {r_splat16, 0, s_clip, 0, 1, 0,
    "splat16: bmp has the clip rectangle (0, 0)-(9, 6) beyond its 8x6 pixels; splat16 needs a clip rectangle within the bitmap"},
   {r_splat32, 0, s_depth, 24, 0, 0, "splat32: bmp is a 24-bit bitmap; splat32 needs 32-bit bitmaps"},
   {r_splat32, 0, s_clip, 0, 0, 2,
    "splat32: bmp has the clip rectangle (0, 0)-(8, 8) beyond its 8x6 pixels; splat32 needs a clip rectangle within the bitmap"},
   {r_splat32, 0, s_video, 0, 0, 0,
    "splat32: bmp is not a memory bitmap (the screen, a video bitmap or part of one); splat32 needs memory bitmaps"},
   {r_aa_line16, 0, s_depth, 32, 0, 0, "aa_line16: bmp is a 32-bit bitmap; aa_line16 needs 16-bit bitmaps"},
   {r_aa_line16, 0, s_clip, 0, 0, 1,
    "aa_line16: bmp has the clip rectangle (0, 0)-(8, 7) beyond its 8x6 pixels; aa_line16 needs a clip rectangle within the bitmap"},
   {r_aa_line32, 0, s_null, 0, 0, 0, "aa_line32: bmp is NULL; aa_line32 needs a 32-bit memory bitmap"},
   {r_aa_line32, 0, s_clip, 0, 3, 0,
    "aa_line32: bmp has the clip rectangle (0, 0)-(11, 6) beyond its 8x6 pixels; aa_line32 needs a clip rectangle within the bitmap"},

   {r_sample_wrap_row16, 0, s_null, 0, 0, 0, "sample_wrap_row16: bmp is NULL; sample_wrap_row16 needs a 16-bit memory bitmap"},
   {r_sample_wrap_row16, 0, s_depth, 32, 0, 0, "sample_wrap_row16: bmp is a 32-bit bitmap; sample_wrap_row16 needs 16-bit bitmaps"},
   {r_sample_wrap_row32, 0, s_depth, 16, 0, 0, "sample_wrap_row32: bmp is a 16-bit bitmap; sample_wrap_row32 needs 32-bit bitmaps"},
   {r_sample_wrap_row32, 0, s_video, 0, 0, 0,
    "sample_wrap_row32: bmp is not a memory bitmap (the screen, a video bitmap or part of one); sample_wrap_row32 needs memory bitmaps"},
   {r_splats16, 0, s_null, 0, 0, 0, "splats16: bmp is NULL; splats16 needs a 16-bit memory bitmap"},
   {r_splats16, 0, s_depth, 15, 0, 0, "splats16: bmp is a 15-bit bitmap; splats16 needs 16-bit bitmaps"},
   {r_splats16, 0, s_clip, 0, 1, 0,
    "splats16: bmp has the clip rectangle (0, 0)-(9, 6) beyond its 8x6 pixels; splats16 needs a clip rectangle within the bitmap"},
   {r_splats32, 0, s_depth, 24, 0, 0, "splats32: bmp is a 24-bit bitmap; splats32 needs 32-bit bitmaps"},
   {r_splats32, 0, s_clip, 0, 0, 2,
    "splats32: bmp has the clip rectangle (0, 0)-(8, 8) beyond its 8x6 pixels; splats32 needs a clip rectangle within the bitmap"},

   {r_load_fitted, 0, s_null, 0, 0, 0, "load_fitted: target is NULL; load_fitted needs a bitmap to fill"},
   {r_load_fitted, 0, s_bad_depth, 12, 0, 0,
    "load_fitted: target has a colour depth of 12; load_fitted needs a bitmap of 8, 15, 16, 24 or 32 bits"},
};
// clang-format on

// The message as a regular expression matching it literally.
std::string literal(const std::string &s)
{
   // The messages contain parentheses, which a regular expression would take as a group: "(8x6)"
   // has to become "\(8x6\)" to match the text itself.
   std::string re;
   for (char ch : s) {
      // Only special characters get the backslash. Before an ordinary letter it could change the
      // meaning or be invalid.
      if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
         re += '\\';
      re += ch;
   }
   return re;
}

// The bitmaps of a case, freed when it ends.
struct case_bitmaps {
   // Slots that a routine does not use, or that a case wants as NULL, stay null and are skipped by
   // the destructor. The struct owns what is stored here, so a copy of it would free the bitmaps
   // twice.
   BITMAP *bmp[3] = {nullptr, nullptr, nullptr};
   ~case_bitmaps()
   {
      for (BITMAP *b : bmp)
         if (b)
            destroy_bitmap(b);
   }
};

}   // namespace

// Every routine of the layer has cases here.
TEST(checked, every_routine_of_the_layer_has_its_cases)
{
   // Needs no checked build, since it only compares two tables. Entries whose layer is null do not
   // belong to the layer and are passed over.
   for (const routine_info &r : routines) {
      if (!r.layer)
         continue;
      int cases = 0;
      // The comparison adds 1 for each matching row and 0 for the others.
      for (const misuse &m : misuses)
         cases += m.r == r.r;
      EXPECT_GT(cases, 0) << r.layer << " has no case of a broken precondition";
   }
}

// Each case builds a correct set of bitmaps, spoils one, and runs the call in a child process.
// NULL, depth and size are settled while the bitmaps are created; the video flag, the clip
// rectangle and the false depth are applied to a finished bitmap inside the child.
TEST(checked, each_broken_precondition_stops_the_call_with_its_message)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   for (const misuse &m : misuses) {
      SCOPED_TRACE(m.message);
      // The enum value serves as the index, so routines must list its entries in the order of the
      // enum.
      const routine_info &c = routines[m.r];
      case_bitmaps bitmaps;
      // Creates only as many bitmaps as the routine takes; the rest stay null and call() ignores
      // them.
      for (int i = 0; i < c.pictures; i++) {
         int depth = c.depth, w = c.w, h = c.h;
         if (i == m.slot && m.how == s_depth)
            depth = m.depth;
         // For trail_blend16 a dw of -1 turns the 320x200 frame into the 319x200 one its message
         // names.
         if (i == m.slot && m.how == s_size)
            w += m.dw, h += m.dh;
         // For s_null the creation is left out, so the slot keeps its initial null.
         if (!(i == m.slot && m.how == s_null))
            bitmaps.bmp[i] = create_bitmap_ex(depth, w, h);
      }
      // Null in the s_null cases. The block below dereferences it only for the kinds of spoil that
      // come with a real bitmap.
      BITMAP *target = bitmaps.bmp[m.slot];
      // The spoils that change a bitmap in place do it in the dying child only.
      EXPECT_DEATH(
         {
            GFX_VTABLE fake;
            if (m.how == s_video)
               target->id |= BMP_ID_VIDEO;
            if (m.how == s_clip) {
               // cl and ct keep their values, so the rectangle grows at the far side only and the
               // message still begins it at (0, 0).
               target->cr += m.dw;
               target->cb += m.dh;
            }
            if (m.how == s_bad_depth) {
               // Starts from a full copy so that every other entry stays valid, and leaves the
               // library's own table, which other bitmaps may use, as it was.
               fake = *target->vtable;
               fake.color_depth = m.depth;
               // fake is declared at the top of the block because it has to outlive the call that
               // reads it through this pointer.
               target->vtable = &fake;
            }
            call(m.r, bitmaps.bmp[0], bitmaps.bmp[1], bitmaps.bmp[2]);
         },
         "^" + literal(m.message) + "\n");
   }
}

// The batch routines' arrays: NULL stops the call when there are values to
// read or write, and is let through when n is 0.
TEST(checked, a_batch_array_that_is_null_stops_the_call)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   // Both bitmaps are correct for their routines, so the null array is the only thing that can
   // stop a call.
   BITMAP *b16 = create_bitmap_ex(16, 8, 6), *b32 = create_bitmap_ex(32, 8, 6);
   struct {
      // std::function gives the lambdas, each of its own type, one common type for the array. They
      // refer to b16 and b32, which therefore have to stay alive until the loop below is done.
      std::function<void()> call;
      const char *message;
   } cases[] = {
      {[&] { sample_wrap_row16(b16, nullptr, batch_ys, 3, batch_out16); },
       "sample_wrap_row16: xs is NULL with n = 3; sample_wrap_row16 needs n values there"},
      {[&] { sample_wrap_row16(b16, batch_xs, nullptr, 3, batch_out16); },
       "sample_wrap_row16: ys is NULL with n = 3; sample_wrap_row16 needs n values there"},
      {[&] { sample_wrap_row32(b32, batch_xs, batch_ys, 2, nullptr); },
       "sample_wrap_row32: out is NULL with n = 2; sample_wrap_row32 needs n values there"},
      {[&] { splats16(b16, nullptr, 1, 0xFFFF); }, "splats16: xy is NULL with n = 1; splats16 needs n values there"},
      {[&] { splats32(b32, nullptr, 3, 0xFFFFFF); }, "splats32: xy is NULL with n = 3; splats32 needs n values there"},
   };
   // The counts differ between the cases (3, 2 and 1), so the message has to carry the n that was
   // passed and not a fixed number.
   for (auto &c : cases)
      EXPECT_DEATH(c.call(), "^" + literal(c.message) + "\n") << c.message;
   // With n = 0 there is nothing to read or write, so all arrays may be null at once. These calls
   // run in the test process itself, where a wrong stop would end the whole program.
   sample_wrap_row16(b16, nullptr, nullptr, 0, nullptr);
   sample_wrap_row32(b32, nullptr, nullptr, 0, nullptr);
   // An empty batch gives the result 0.
   EXPECT_EQ(splats16(b16, nullptr, 0, 0xFFFF), 0);
   EXPECT_EQ(splats32(b32, nullptr, 0, 0xFFFFFF), 0);
   destroy_bitmap(b16);
   destroy_bitmap(b32);
}

// What the checks let through: the sizes each routine needs exactly, larger
// sources, sub-bitmaps, a clip rectangle up to the bitmap's edges, bitmaps
// without pixels, and load_fitted's defined failures.
TEST(checked, calls_at_the_edge_of_the_rules_go_through)
{
   if (!checked_build)
      GTEST_SKIP() << not_checked;
   // a has exactly the 320x200 that trail_blend16 needs and b is one pixel larger each way, so the
   // pair serves both as the exact fit and as the larger partner.
   BITMAP *a = create_bitmap_ex(16, 320, 200), *b = create_bitmap_ex(16, 321, 201);
   BITMAP *parent = create_bitmap_ex(32, 12, 10);
   // Covers columns 2 to 9 and rows 3 to 8 of the 12x10 parent. It shares the parent's pixels, but
   // its own coordinates run from (0, 0) to (7, 5).
   BITMAP *sub = create_sub_bitmap(parent, 2, 3, 8, 6);
   // w32 is one pixel larger than sub each way. The empty bitmaps come in two forms: no width and
   // no height here, and five columns without a single row below.
   BITMAP *w32 = create_bitmap_ex(32, 9, 7), *empty16 = create_bitmap_ex(16, 0, 0);
   BITMAP *empty32 = create_bitmap_ex(32, 5, 0), *target32 = create_bitmap_ex(32, 4, 4);
   // Called both ways round, since either the trail or the frame may be the larger one.
   trail_blend16(a, b);
   trail_blend16(b, a);
   tint16(b, a, 0, 128);   // src larger than dst
   // Source and destination may be the same bitmap.
   tint16(a, a, 0, 128);
   corner_fade16(a, a, b, 0, 0, 256, 256);   // src1 sets the size, src2 larger
   // Here dst sets the size, unlike in corner_fade16: sub is 8x6 and src1 is 9x7. The same
   // sub-bitmap is also passed as src2.
   corner_fade32(sub, w32, sub, 0, 0, 256, 256);
   // A bitmap without pixels passes the check and leaves the routine nothing to smear.
   smear_rows16(empty16, 200);
   smear_rows32(sub, 200);
   // Wrapping has no size to work with when a side is 0, so the defined answer is colour 0.
   EXPECT_EQ(sample_wrap16(empty16, 1.5f, 2.5f), 0);
   EXPECT_EQ(sample_wrap32(empty32, 1.5f, 2.5f), 0);
   EXPECT_EQ(splat32(sub, 6.5f, 4.5f, 0xFFFFFF), 0);   // up to the sub-bitmap's last column and row
   // The line ends on (7, 5), the last pixel of the 8x6 sub-bitmap.
   EXPECT_EQ(aa_line32(sub, 0.0f, 0.0f, 7.0f, 5.0f, 0xFFFFFF), 0);
   // The same point as the single splat32 above, now through the batch routine.
   const float far_corner[2] = {6.5f, 4.5f};
   EXPECT_EQ(splats32(sub, far_corner, 1, 0xFFFFFF), 0);
   sample_wrap_row16(empty16, batch_xs, batch_ys, 3, batch_out16);
   EXPECT_EQ(batch_out16[2], 0);
   // set_clip_rect takes inclusive corners, so 319 and 199 name the last column and row and the
   // clip ends exactly at the bitmap's edge.
   set_clip_rect(a, 300, 190, 319, 199);
   // The end point at x = 330 lies outside the 320 columns. Coordinates are not a precondition:
   // the line is clipped and the call returns normally.
   EXPECT_EQ(aa_line16(a, 300.0f, 190.0f, 330.0f, 190.0f, 0xFFFF), 0);
   // A target of another depth than the colour depth, or no file name: results, not mistakes.
   EXPECT_EQ(load_fitted(target32, "no such file.pcx", nullptr), TUBEFX_LOAD_CANNOT_OPEN);
   // A null file name yields the same code as a file that does not exist.
   EXPECT_EQ(load_fitted(a, nullptr, nullptr), TUBEFX_LOAD_CANNOT_OPEN);
   // sub stands before parent in the list because a sub-bitmap must be destroyed before the bitmap
   // whose memory it uses.
   for (BITMAP *bmp : {a, b, sub, parent, w32, empty16, empty32, target32})
      destroy_bitmap(bmp);
}
