// The demo's bitmaps set up headless, as its start-up leaves them: a 512x512
// texture (random texels, so a change of mapping or lighting shows), two
// black 320x200 frame buffers, the white lighting blender, the tube at rest.
#ifndef TUBEFX_DEMO_FIXTURE_H
#define TUBEFX_DEMO_FIXTURE_H

#include "support.h"

#include "frame.h"
#include "tube.h"

class demo_bitmaps : public ::testing::Test {
 protected:
   uint64_t seed = test_seed();
   rng_t rng{seed};

   void SetUp() override
   {
      set_trans_blender(255, 255, 255, 128);
      texture = create_bitmap(512, 512);
      fill_random(texture, rng);
      frame_buffer[0] = create_bitmap(320, 200);
      frame_buffer[1] = create_bitmap(320, 200);
      clear_to_color(frame_buffer[0], 0);
      clear_to_color(frame_buffer[1], 0);
      init_tube();
      anim_time = 0;
      u_scroll = 0;
      frame_count = 0;
   }

   void TearDown() override
   {
      destroy_bitmap(frame_buffer[0]);
      destroy_bitmap(frame_buffer[1]);
      destroy_bitmap(texture);
      frame_buffer[0] = frame_buffer[1] = texture = nullptr;
   }
};

#endif
