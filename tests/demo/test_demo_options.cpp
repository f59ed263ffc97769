// The demo's command line, the scale and place of its picture for each kind
// of screen, and the row code that scales a frame into whole-number blocks.
#include "support.h"

#include "options.h"
#include "places.h"
#include "present.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- the command line ----------------------------------------------------------------

TEST(demo_options, argument_lists)
{
   struct row {
      std::vector<std::string> args;
      bool ok;
      bool help, version, window, aspect;
      int scale;
      const char *error_mentions;   // when refused
   };
   const row rows[] = {
      {{}, true, false, false, false, false, 0, ""},
      {{"--help"}, true, true, false, false, false, 0, ""},
      {{"-h"}, true, true, false, false, false, 0, ""},
      {{"--version"}, true, false, true, false, false, 0, ""},
      {{"--window"}, true, false, false, true, false, 0, ""},
      {{"--aspect"}, true, false, false, false, true, 0, ""},
      {{"--scale=1"}, true, false, false, false, false, 1, ""},
      {{"--scale=16"}, true, false, false, false, false, 16, ""},
      {{"--scale=3", "--window", "--aspect"}, true, false, false, true, true, 3, ""},
      {{"--window", "--scale=2", "--scale=4"}, true, false, false, true, false, 4, ""},   // the last one counts
      {{"--scale=0"}, false, false, false, false, false, 0, "\"0\""},
      {{"--scale=17"}, false, false, false, false, false, 0, "\"17\""},
      {{"--scale=-2"}, false, false, false, false, false, 0, "\"-2\""},
      {{"--scale="}, false, false, false, false, false, 0, "1 to 16"},
      {{"--scale=3x"}, false, false, false, false, false, 0, "\"3x\""},
      {{"--scale= 3"}, false, false, false, false, false, 0, "\" 3\""},
      {{"--scale=99999999999"}, false, false, false, false, false, 0, "99999999999"},
      {{"--scale", "3"}, false, false, false, false, false, 0, "--scale=K"},
      {{"--windowed"}, false, false, false, false, false, 0, "\"--windowed\""},
      {{"window"}, false, false, false, false, false, 0, "\"window\""},
      {{"--window", "-x"}, false, false, false, false, false, 0, "\"-x\""},
      {{""}, false, false, false, false, false, 0, "\"\""},
   };
   for (const row &r : rows) {
      std::string joined;
      for (const auto &a : r.args)
         joined += "[" + a + "]";
      SCOPED_TRACE(joined);
      demo_options o;
      o.window = !r.window;   // parse_options starts afresh
      std::string error = parse_options(r.args, o);
      if (!r.ok) {
         EXPECT_NE(error, "");
         EXPECT_NE(error.find(r.error_mentions), std::string::npos) << error;
         EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
         continue;
      }
      EXPECT_EQ(error, "");
      EXPECT_EQ(o.help, r.help);
      EXPECT_EQ(o.version, r.version);
      EXPECT_EQ(o.window, r.window);
      EXPECT_EQ(o.aspect, r.aspect);
      EXPECT_EQ(o.scale, r.scale);
   }
}

TEST(demo_options, usage_names_every_option)
{
   std::string u = usage_text();
   for (const char *opt : {"--window", "--scale=K", "--aspect", "--help", "--version"})
      EXPECT_NE(u.find(opt), std::string::npos) << opt;
   EXPECT_EQ(u.back(), '\n');
}

// A refusal is the reason on one line and where to read more on the next,
// never the whole usage.
TEST(demo_options, refusal_is_a_reason_and_a_pointer_to_help)
{
   EXPECT_EQ(refusal_text("unknown option \"-x\""), "tube_demo: unknown option \"-x\"\nTry 'tube_demo --help'.\n");
}

// ---- scale and place ---------------------------------------------------------------------

struct place_row {
   int w, h;
   bool window, aspect;
   int scale;                   // --scale=K, 0 for none
   int kx, ky, x, y, pw, ph;    // kx 0: refused
};

std::string describe(const place_row &r)
{
   return std::to_string(r.w) + "x" + std::to_string(r.h) + (r.window ? " --window" : "") +
          (r.aspect ? " --aspect" : "") + (r.scale ? " --scale=" + std::to_string(r.scale) : "");
}

TEST(demo_options, scale_and_placement)
{
   const place_row rows[] = {
      // Full screen, square blocks: the largest k, centred.
      {320, 200, false, false, 0, 1, 1, 0, 0, 320, 200},
      {640, 480, false, false, 0, 2, 2, 0, 40, 640, 400},
      {1024, 768, false, false, 0, 3, 3, 32, 84, 960, 600},
      {1366, 768, false, false, 0, 3, 3, 203, 84, 960, 600},
      {1920, 1080, false, false, 0, 5, 5, 160, 40, 1600, 1000},
      {2560, 1440, false, false, 0, 7, 7, 160, 20, 2240, 1400},
      {3840, 2160, false, false, 0, 10, 10, 320, 80, 3200, 2000},
      // Full screen, CRT-shaped blocks.
      {320, 200, false, true, 0, 1, 1, 0, 0, 320, 200},
      {640, 480, false, true, 0, 2, 2, 0, 40, 640, 400},
      {1024, 768, false, true, 0, 3, 3, 32, 84, 960, 600},
      {1366, 768, false, true, 0, 3, 3, 203, 84, 960, 600},
      {1920, 1080, false, true, 0, 4, 5, 320, 40, 1280, 1000},
      {2560, 1440, false, true, 0, 6, 7, 320, 20, 1920, 1400},
      {3840, 2160, false, true, 0, 8, 10, 640, 80, 2560, 2000},
      // A window within 90% of the desktop both ways, at its top left.
      {320, 200, true, false, 0, 1, 1, 0, 0, 320, 200},
      {640, 480, true, false, 0, 1, 1, 0, 0, 320, 200},
      {1024, 768, true, false, 0, 2, 2, 0, 0, 640, 400},
      {1366, 768, true, false, 0, 3, 3, 0, 0, 960, 600},
      {1920, 1080, true, false, 0, 4, 4, 0, 0, 1280, 800},
      {2560, 1440, true, false, 0, 6, 6, 0, 0, 1920, 1200},
      {3840, 2160, true, false, 0, 9, 9, 0, 0, 2880, 1800},
      {1778, 1000, true, false, 0, 4, 4, 0, 0, 1280, 800},   // 90%: 1600.2 x 900, 5 needs 1000 tall
      {3556, 2223, true, false, 0, 10, 10, 0, 0, 3200, 2000},   // exactly 3200 and 2000.7 within 90%
      {3555, 2223, true, false, 0, 9, 9, 0, 0, 2880, 1800},     // 3199.5: 10 no longer fits
      {320, 200, true, true, 0, 1, 1, 0, 0, 320, 200},
      {640, 480, true, true, 0, 1, 1, 0, 0, 320, 200},
      {1024, 768, true, true, 0, 2, 2, 0, 0, 640, 400},
      {1366, 768, true, true, 0, 3, 3, 0, 0, 960, 600},
      {1920, 1080, true, true, 0, 3, 4, 0, 0, 960, 800},   // 90%: ky at most 4, none shaped; 4/3 is nearest
      {2560, 1440, true, true, 0, 5, 6, 0, 0, 1600, 1200},
      {3840, 2160, true, true, 0, 7, 8, 0, 0, 2240, 1600},  // 8x9 is larger but 1.125: not shaped
      // --scale=K fixes k; refused when the picture does not fit the screen.
      {1920, 1080, false, false, 3, 3, 3, 480, 240, 960, 600},
      {1920, 1080, true, false, 3, 3, 3, 0, 0, 960, 600},
      {1920, 1080, true, false, 5, 5, 5, 0, 0, 1600, 1000},   // beyond 90%, within the screen
      {1920, 1080, false, false, 6, 0, 0, 0, 0, 0, 0},
      {1920, 1080, true, false, 6, 0, 0, 0, 0, 0, 0},
      {320, 200, false, false, 1, 1, 1, 0, 0, 320, 200},
      {319, 200, false, false, 1, 0, 0, 0, 0, 0, 0},
      {3840, 2160, false, false, 10, 10, 10, 320, 80, 3200, 2000},
      {3840, 2160, false, false, 11, 0, 0, 0, 0, 0, 0},
      {5120, 3200, false, false, 16, 16, 16, 0, 0, 5120, 3200},
      // With --aspect, ky is the whole number nearest 1.2 K.
      {1920, 1080, false, true, 1, 1, 1, 800, 440, 320, 200},
      {1920, 1080, false, true, 2, 2, 2, 640, 340, 640, 400},     // 2.4
      {1920, 1080, false, true, 3, 3, 4, 480, 140, 960, 800},     // 3.6
      {1920, 1080, false, true, 4, 4, 5, 320, 40, 1280, 1000},    // 4.8
      {1920, 1080, false, true, 5, 0, 0, 0, 0, 0, 0},             // 6: 1200 tall
      {3840, 2160, true, true, 8, 8, 10, 0, 0, 2560, 2000},       // 9.6
      {3840, 2160, true, true, 10, 0, 0, 0, 0, 0, 0},             // 12: 2400 tall
   };
   for (const place_row &r : rows) {
      SCOPED_TRACE(describe(r));
      demo_options o;
      o.window = r.window;
      o.aspect = r.aspect;
      o.scale = r.scale;
      placement p;
      std::string error = choose_placement(o, r.w, r.h, p);
      if (r.kx == 0) {
         EXPECT_NE(error, "");
         EXPECT_NE(error.find("--scale=" + std::to_string(r.scale)), std::string::npos) << error;
         EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
         // It names the largest K that fits, worked out here from the
         // picture's size: 320 K wide, 200 K (or 200 round(1.2 K)) tall.
         int largest = 0;
         for (int k = 1; k <= 16; k++)
            if (320 * k <= r.w && 200 * (r.aspect ? std::lround(1.2 * k) : k) <= r.h)
               largest = k;
         std::string names = largest ? "the largest that fits is --scale=" + std::to_string(largest)
                                     : std::string("no scale fits");
         EXPECT_NE(error.find(names), std::string::npos) << error;
         continue;
      }
      ASSERT_EQ(error, "");
      EXPECT_EQ(p.k.kx, r.kx);
      EXPECT_EQ(p.k.ky, r.ky);
      EXPECT_EQ(p.x, r.x);
      EXPECT_EQ(p.y, r.y);
      EXPECT_EQ(p.w, r.pw);
      EXPECT_EQ(p.h, r.ph);
   }
}

// ---- the texture's places ----------------------------------------------------------------

// The current directory first, then the data directory beside the program's
// own, wherever that prefix lies now; each path absolute and normalised,
// given once.
TEST(demo_places, texture_places_in_order)
{
   struct row {
      const char *cwd, *exe, *data_dir;
      std::vector<std::string> places;
   };
   const row rows[] = {
      {"/home/u", "/usr/bin/tube_demo", "../share/tubefx",
       {"/home/u/XMetal.pcx", "/usr/share/tubefx/XMetal.pcx"}},
      {"/tmp/run", "/opt/moved/bin/tube_demo", "../share/tubefx",
       {"/tmp/run/XMetal.pcx", "/opt/moved/share/tubefx/XMetal.pcx"}},
      // Debian's games: the program in /usr/games, its data in /usr/share/games.
      {"/", "/usr/games/tube_demo", "../share/games/tubefx", {"/XMetal.pcx", "/usr/share/games/tubefx/XMetal.pcx"}},
      // An absolute data directory is taken as it is.
      {"/home/u", "/opt/t/bin/tube_demo", "/srv/data/tubefx", {"/home/u/XMetal.pcx", "/srv/data/tubefx/XMetal.pcx"}},
      // Run from its own data directory: one place.
      {"/opt/t/share/tubefx", "/opt/t/bin/tube_demo", "../share/tubefx", {"/opt/t/share/tubefx/XMetal.pcx"}},
      {"/opt/t/share/tubefx/", "/opt/t/bin/tube_demo", "../share/tubefx", {"/opt/t/share/tubefx/XMetal.pcx"}},
      // A build tree: the program at its root.
      {"/src/build", "/src/build/tube_demo", "../share/tubefx",
       {"/src/build/XMetal.pcx", "/src/share/tubefx/XMetal.pcx"}},
      // What is not known is left out.
      {"", "/usr/bin/tube_demo", "../share/tubefx", {"/usr/share/tubefx/XMetal.pcx"}},
      {"/home/u", "", "../share/tubefx", {"/home/u/XMetal.pcx"}},
      {"", "", "../share/tubefx", {}},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(std::string(r.cwd) + " | " + r.exe + " | " + r.data_dir);
      EXPECT_EQ(texture_places(r.cwd, r.exe, r.data_dir), r.places);
   }
}

// Every pair that fits, against the rule written out directly: a shaped pair
// (ky/kx from 1.14 to 1.26, compared as doubles) of the most area, else the
// pair nearest 1.2, the larger on a tie.  All screens up to 16 blocks.
TEST(demo_options, aspect_choice_against_the_rule)
{
   for (int w = 320; w <= 320 * 16; w += 160)
      for (int h = 200; h <= 200 * 16; h += 100) {
         block_scale want{1, 1};
         double want_area = 0, want_off = 1e9;
         bool want_shaped = false;
         for (int kx = 1; kx * 320 <= w; kx++)
            for (int ky = 1; ky * 200 <= h; ky++) {
               double ratio = double(ky) / kx, off = ratio > 1.2 ? ratio - 1.2 : 1.2 - ratio;
               bool shaped = ratio >= 1.14 - 1e-12 && ratio <= 1.26 + 1e-12;
               double area = double(kx) * ky;
               bool better = shaped ? (!want_shaped || area > want_area)
                                    : (!want_shaped && (off < want_off - 1e-12 ||
                                                        (off < want_off + 1e-12 && area > want_area)));
               if (better) {
                  want = {kx, ky};
                  want_area = area;
                  want_off = off;
                  want_shaped = shaped;
               }
            }
         block_scale got = fit_scale(w, h, true);
         ASSERT_TRUE(got.kx == want.kx && got.ky == want.ky)
            << w << "x" << h << ": got " << got.kx << "x" << got.ky << ", want " << want.kx << "x" << want.ky;
      }
}

// ---- the row code -----------------------------------------------------------------------

// Every destination pixel is the source pixel under it, nothing outside the
// picture is written: square and CRT-shaped blocks, at an offset.
TEST(demo_present, scale_frame16_makes_blocks)
{
   SEEDED_RNG(rng);
   BITMAP *frame = create_bitmap(320, 200);
   fill_random(frame, rng);
   for (block_scale k : {block_scale{1, 1}, block_scale{2, 2}, block_scale{3, 4}, block_scale{5, 5}, block_scale{4, 5}}) {
      SCOPED_TRACE(std::to_string(k.kx) + "x" + std::to_string(k.ky));
      const int w = 320 * k.kx, h = 200 * k.ky, x0 = 3, y0 = 2;
      guarded g = make_guarded(16, w + x0 + 1, h + y0 + 1, 3);
      std::vector<uint32_t> before;
      for (int y = 0; y < g.bmp->h; y++)
         for (int x = 0; x < g.bmp->w; x++)
            before.push_back(get_px(g.bmp, x, y));
      scale_frame16(frame, g.bmp, x0, y0, k);
      EXPECT_TRUE(guard_intact(g));
      std::vector<uint32_t> got, want;
      for (int y = 0; y < g.bmp->h; y++)
         for (int x = 0; x < g.bmp->w; x++) {
            got.push_back(get_px(g.bmp, x, y));
            bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            want.push_back(inside ? get_px(frame, (x - x0) / k.kx, (y - y0) / k.ky) : before[size_t(y) * g.bmp->w + x]);
         }
      EXPECT_TRUE(same_pixels(got, want, g.bmp->w));
      destroy_guarded(g);
   }
   destroy_bitmap(frame);
}

// The same blocks as display words through a colour table, in rows of a
// wider pitch whose tail stays untouched.
TEST(demo_present, scale_frame32_makes_blocks_through_the_table)
{
   SEEDED_RNG(rng);
   BITMAP *frame = create_bitmap(320, 200);
   fill_random(frame, rng);
   std::vector<uint32_t> lut(1 << 16);
   for (auto &c : lut)
      c = uint32_t(rng());
   for (block_scale k : {block_scale{1, 1}, block_scale{2, 3}, block_scale{5, 5}}) {
      SCOPED_TRACE(std::to_string(k.kx) + "x" + std::to_string(k.ky));
      const int w = 320 * k.kx, h = 200 * k.ky;
      const long pitch = w + 7;
      std::vector<uint32_t> dst(size_t(pitch) * h + 7, 0xdeadbeef);
      scale_frame32(frame, dst.data(), pitch, k, lut.data());
      std::vector<uint32_t> got, want;
      for (int y = 0; y < h; y++)
         for (long x = 0; x < pitch; x++) {
            got.push_back(dst[size_t(y * pitch + x)]);
            want.push_back(x < w ? lut[get_px(frame, int(x) / k.kx, y / k.ky)] : 0xdeadbeef);
         }
      EXPECT_TRUE(same_pixels(got, want, int(pitch)));
      for (size_t i = size_t(pitch) * h; i < dst.size(); i++)
         EXPECT_EQ(dst[i], 0xdeadbeefu) << "past the end";
   }
   destroy_bitmap(frame);
}

// Red and blue widen as the library's own 5-bit table does; green's two
// halves: every value is the same colour in 16 bits, grey ramps stay
// monotonic, and black and white stay black and white.
TEST(demo_present, shown_colour_widens_each_channel)
{
   for (uint32_t p = 0; p < (1u << 16); p++) {
      uint32_t c = shown_colour(p);
      ASSERT_EQ(c >> 24, 0u) << hex(p);
      ASSERT_EQ(int(c >> 16 & 255), _rgb_scale_5[p >> 11]) << hex(p);
      ASSERT_EQ(int(c & 255), _rgb_scale_5[p & 31]) << hex(p);
   }
   uint32_t last = 0;
   for (uint32_t g = 0; g < 64; g++) {
      uint32_t green = shown_colour(g << 5) >> 8 & 255;
      EXPECT_GE(green, last) << g;
      EXPECT_EQ(green >> 2, g) << "the top six bits keep the value, " << g;
      last = green;
   }
   EXPECT_EQ(shown_colour(0), 0u);
   EXPECT_EQ(shown_colour(0xffff), 0xffffffu);
}

}   // namespace
