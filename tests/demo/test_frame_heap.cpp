// The demo's frame loop allocates nothing: with the demo's bitmaps set up
// headless, hundreds of composed frames make no heap call and leave the
// heap as it was, from the library's composer and from the core's.
#include "demo_fixture.h"

#include "frame.h"
#include "frame_core.h"
#include "heap_probe.h"
#include "tube.h"

#include <cstdint>

namespace {

using frame_heap = demo_bitmaps;

struct window {
   heap_counts before, after;
   uint64_t allocations() const
   {
      return after.allocations - before.allocations;
   }
   uint64_t frees() const
   {
      return after.frees - before.frees;
   }
   int64_t growth() const
   {
      return after.live_bytes - before.live_bytes;
   }
   int64_t peak_above_start() const
   {
      return after.peak_bytes - before.live_bytes;
   }
};

// Runs f with nothing else between the two readings of the counts.
template <class F>
window measure(F f)
{
   window w;
   heap_reset_peak();
   w.before = heap_now();
   f();
   w.after = heap_now();
   return w;
}

}   // namespace

// The probe sees what the test relies on it to see: operator new, and the
// library's allocations (a bitmap made and destroyed), so a frame loop that
// allocated would not pass unnoticed.
TEST_F(frame_heap, probe_counts_the_library_and_new)
{
   window w = measure([] {
      BITMAP *b = create_bitmap(64, 64);
      destroy_bitmap(b);
   });
   EXPECT_GE(w.allocations(), 1u) << heap_probe_kind();
   EXPECT_GE(w.frees(), 1u) << heap_probe_kind();
   EXPECT_EQ(w.growth(), 0) << heap_probe_kind();
   EXPECT_GE(w.peak_above_start(), 64 * 64 * 2) << heap_probe_kind();

   int *volatile kept = nullptr;
   w = measure([&] { kept = new int[1000]; });
   EXPECT_EQ(w.allocations(), 1u) << heap_probe_kind();
   EXPECT_GE(w.growth(), int64_t(1000 * sizeof(int))) << heap_probe_kind();
   delete[] kept;
}

// Frames from the start, and from a state a long run reaches (the tube far
// along and bending, the frame counter about to wrap).  A few frames first,
// so that a buffer the library grows once on first use is not counted.
TEST_F(frame_heap, frames_allocate_nothing)
{
   SEED_TRACE(seed);
   struct row {
      const char *name;
      int64_t anim;
      int u;
      unsigned count;
      int frames;
   };
   const row rows[] = {
      {"from the start", 0, 0, 0, 400},
      {"late in a long run", int64_t(1) << 40, 2040, 0xFFFFFF00u, 300},
   };
   for (int warm = 0; warm < 5; warm++)
      compose_frame();
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      anim_time = r.anim;
      u_scroll = r.u;
      frame_count = r.count;
      window w = measure([&] {
         for (int f = 0; f < r.frames; f++)
            compose_frame();
      });
      EXPECT_EQ(w.allocations(), 0u) << r.frames << " frames made heap calls (" << heap_probe_kind() << ")";
      EXPECT_EQ(w.frees(), 0u) << heap_probe_kind();
      EXPECT_EQ(w.growth(), 0) << "the heap grew by " << w.growth() << " bytes";
      EXPECT_EQ(w.peak_above_start(), 0) << heap_probe_kind();
   }
}

// The same for the core's composer (tube_demo_sdl2's), on views of the
// demo's bitmaps.
TEST_F(frame_heap, core_frames_allocate_nothing)
{
   SEED_TRACE(seed);
   auto view_of = [](BITMAP *b) { return tubefx_view{b->line[0], b->line[1] - b->line[0], b->w, b->h, 16}; };
   core_texture = view_of(texture);
   core_frame_buffer[0] = view_of(frame_buffer[0]);
   core_frame_buffer[1] = view_of(frame_buffer[1]);
   for (int warm = 0; warm < 5; warm++)
      compose_frame_core();
   window w = measure([] {
      for (int f = 0; f < 400; f++)
         compose_frame_core();
   });
   EXPECT_EQ(w.allocations(), 0u) << "400 frames made heap calls (" << heap_probe_kind() << ")";
   EXPECT_EQ(w.frees(), 0u) << heap_probe_kind();
   EXPECT_EQ(w.growth(), 0) << "the heap grew by " << w.growth() << " bytes";
}
