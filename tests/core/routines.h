// Every public routine that takes pixels, in one table: its name in
// <tubefx/core.h> and in the Allegro 4 layer's <tubefx/effects.h>, the views
// or bitmaps it takes and the size of each in a correct call.  The checked
// build's tests (tests/core/test_core_checked.cpp, tests/allegro/
// test_checked.cpp) and the layer's test against the core (tests/allegro/
// test_core_allegro.cpp) take their routines from here, and each checks that
// it has cases for every routine of its kind; tests/tree/routine_lists.sh
// checks that every routine of core.h is here, or among its exemptions.
#ifndef TUBEFX_TEST_ROUTINES_H
#define TUBEFX_TEST_ROUTINES_H

enum routine {
   r_mix16,
   r_mix32,
   r_trail_blend16,
   r_tint16,
   r_tint32,
   r_smear_rows16,
   r_smear_rows32,
   r_corner_fade16,
   r_corner_fade32,
   r_corner_fade_rows16,
   r_corner_fade_rows32,
   r_sample_wrap16,
   r_sample_wrap32,
   r_sample_wrap_row16,
   r_sample_wrap_row32,
   r_splat16,
   r_splat32,
   r_splats16,
   r_splats32,
   r_aa_line16,
   r_aa_line32,
   r_sub_view16,   // tubefx_sub_view of a 16-bit view
   r_sub_view32,   // and of a 32-bit one
   r_load_fitted,
   routine_count
};

struct routine_info {
   routine r;
   const char *core;    // its name in core.h, or nullptr (the layer's alone)
   const char *layer;   // its name in effects.h, or nullptr (the core's alone)
   int pictures;        // the views (bitmaps) it takes, in the order of its arguments
   int depth;           // their depth
   int w, h;            // the size of each in a correct call
};

// clang-format off
inline constexpr routine_info routines[routine_count] = {
   {r_mix16, "tubefx_mix16", nullptr, 3, 16, 8, 6},
   {r_mix32, "tubefx_mix32", nullptr, 3, 32, 8, 6},
   {r_trail_blend16, "tubefx_trail_blend16", "trail_blend16", 2, 16, 320, 200},
   {r_tint16, "tubefx_tint16", "tint16", 2, 16, 8, 6},
   {r_tint32, "tubefx_tint32", nullptr, 2, 32, 8, 6},
   {r_smear_rows16, "tubefx_smear_rows16", "smear_rows16", 1, 16, 8, 6},
   {r_smear_rows32, "tubefx_smear_rows32", "smear_rows32", 1, 32, 8, 6},
   {r_corner_fade16, "tubefx_corner_fade16", "corner_fade16", 3, 16, 8, 6},
   {r_corner_fade32, "tubefx_corner_fade32", "corner_fade32", 3, 32, 8, 6},
   {r_corner_fade_rows16, "tubefx_corner_fade_rows16", nullptr, 3, 16, 8, 6},
   {r_corner_fade_rows32, "tubefx_corner_fade_rows32", nullptr, 3, 32, 8, 6},
   {r_sample_wrap16, "tubefx_sample_wrap16", "sample_wrap16", 1, 16, 8, 6},
   {r_sample_wrap32, "tubefx_sample_wrap32", "sample_wrap32", 1, 32, 8, 6},
   {r_sample_wrap_row16, "tubefx_sample_wrap_row16", "sample_wrap_row16", 1, 16, 8, 6},
   {r_sample_wrap_row32, "tubefx_sample_wrap_row32", "sample_wrap_row32", 1, 32, 8, 6},
   {r_splat16, "tubefx_splat16", "splat16", 1, 16, 8, 6},
   {r_splat32, "tubefx_splat32", "splat32", 1, 32, 8, 6},
   {r_splats16, "tubefx_splats16", "splats16", 1, 16, 8, 6},
   {r_splats32, "tubefx_splats32", "splats32", 1, 32, 8, 6},
   {r_aa_line16, "tubefx_aa_line16", "aa_line16", 1, 16, 8, 6},
   {r_aa_line32, "tubefx_aa_line32", "aa_line32", 1, 32, 8, 6},
   {r_sub_view16, "tubefx_sub_view", nullptr, 1, 16, 8, 6},
   {r_sub_view32, "tubefx_sub_view", nullptr, 1, 32, 8, 6},
   {r_load_fitted, nullptr, "load_fitted", 1, 16, 8, 6},
};
// clang-format on

constexpr bool routines_in_order()
{
   for (int i = 0; i < routine_count; i++)
      if (routines[i].r != i)
         return false;
   return true;
}
static_assert(routines_in_order(), "routines[] lists the routines in the order of enum routine");

#endif
