// The real tube_demo on X servers of today's sizes, 24 bits deep: 1920x1080
// and 3840x2160.  The picture's size, place and whole-number blocks, full
// screen and in a window; 70 frames a second; Alt+Enter there and back; the
// command line's refusals; Ctrl-Z and continue as a shell's job; a terminal
// that is not the controlling one; and the direct 24-bit copy against the
// library's own.
//
// A picture is read while the demo is held on one frame: strace holds its
// main thread on entering a retrace wait, after the frame before it went to
// the screen, while the library's own thread still serves the window.  The
// animation advances one step a frame, so two runs that have shown as many
// frames show the same one; the trace tells how many.
#include "e2e.h"
#include "support.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

xvfb hd;    // 1920x1080x24
xvfb uhd;   // 3840x2160x24

// ---- what a picture is made of -----------------------------------------------------

// Every pixel of `s` outside `picture` is black, and inside it every
// source pixel is a block kx wide and ky tall of one colour, neighbouring
// blocks differing somewhere both ways (the blocks are no larger).
::testing::AssertionResult blocks_on_black(const screenshot &s, area picture, int kx, int ky)
{
   for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++) {
         bool inside =
            x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
         if (!inside && s.at(x, y) != 0)
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") outside the picture is " << hex(s.at(x, y));
         if (!inside)
            continue;
         int bx = picture.x + (x - picture.x) / kx * kx, by = picture.y + (y - picture.y) / ky * ky;
         if (s.at(x, y) != s.at(bx, by))
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << hex(s.at(x, y)) << ", its block at (" << bx << ", "
                   << by << ") " << hex(s.at(bx, by));
      }
   bool across = false, down = false;
   for (int y = picture.y; y + ky < picture.y + picture.h; y += ky)
      for (int x = picture.x; x + kx < picture.x + picture.w; x += kx) {
         across = across || s.at(x, y) != s.at(x + kx, y);
         down = down || s.at(x, y) != s.at(x, y + ky);
      }
   if (!across || !down)
      return ::testing::AssertionFailure()
             << "no neighbouring blocks differ " << (across ? "down" : "across");
   return ::testing::AssertionSuccess();
}

// ---- windows -------------------------------------------------------------------------

Window named_demo_window(const xvfb &s)
{
   return find_window_named(s.x, "tube_demo");
}

// The demo's own window, viewable as a window (not full screen).
bool shown_as_window(const xvfb &s, int w, int h)
{
   window_info g = window_geometry(s.x, named_demo_window(s));
   return g.viewable && g.w == w && g.h == h;
}

int screen_w(const xvfb &s)
{
   return DisplayWidth(s.x, DefaultScreen(s.x));
}

int screen_h(const xvfb &s)
{
   return DisplayHeight(s.x, DefaultScreen(s.x));
}

// Full screen: a window covering the screen shows, the named one does not.
bool shown_full_screen(const xvfb &s)
{
   return find_viewable_window(s.x, screen_w(s), screen_h(s)) != 0 &&
          !window_geometry(s.x, named_demo_window(s)).viewable;
}

bool some_window_viewable(const xvfb &s)
{
   for (Window w : all_windows(s.x))
      if (window_geometry(s.x, w).viewable)
         return true;
   return false;
}

// The picture keeps changing: the demo goes on.
bool frames_go_on(const xvfb &s, area picture, process &d)
{
   screenshot first = grab(s.x, DefaultRootWindow(s.x), picture.x, picture.y, picture.w, picture.h);
   return wait_until(
             [&] {
                return poll_process(d) ||
                       grab(s.x, DefaultRootWindow(s.x), picture.x, picture.y, picture.w, picture.h).px !=
                          first.px;
             },
             5s, 50ms) &&
          !d.done;
}

// Waits until the demo has set its terminal up (its first kbhit).
bool wait_raw_mode(process &d, std::chrono::milliseconds limit = 10s)
{
   return wait_until([&] { return raw_mode_on(d) || poll_process(d); }, limit) && raw_mode_on(d);
}

// Waits until the root window shows the texture in `picture`.
bool wait_tube(const xvfb &s, area picture, process &d, std::chrono::milliseconds limit = 10s)
{
   return wait_until(
             [&] {
                return poll_process(d) || textured(look_at(grab(s.x, DefaultRootWindow(s.x), picture.x,
                                                                picture.y, picture.w, picture.h)));
             },
             limit, 50ms) &&
          !d.done;
}

// The process strace runs: the demo.
pid_t traced_child(pid_t strace)
{
   std::ifstream f("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) + "/children");
   pid_t child = -1;
   f >> child;
   return child;
}

// A shared-memory segment of exactly `bytes` (to the page) is attached.
bool has_shared_segment(pid_t pid, long bytes)
{
   std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
   long page = sysconf(_SC_PAGESIZE), want = (bytes + page - 1) / page * page;
   std::string line;
   while (std::getline(maps, line)) {
      if (line.find("/SYSV") == std::string::npos)
         continue;
      unsigned long from, to;
      if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && long(to - from) == want)
         return true;
   }
   return false;
}

// ---- fixture -------------------------------------------------------------------------

class demo_display : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      start_xvfb(hd, 1920, 1080, 24);
      start_xvfb(uhd, 3840, 2160, 24);
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(hd);
      stop_xvfb(uhd);
   }

   void SetUp() override
   {
      if (hd.display.empty() || uhd.display.empty())
         GTEST_SKIP() << hd.problem << uhd.problem;
      ASSERT_TRUE(demo_built());
   }

   // A fresh directory, removed at the end of the test.
   std::string make_dir()
   {
      return dirs.emplace_back().path;
   }

   std::deque<temp_dir> dirs;
};

const area hd_picture = {160, 40, 1600, 1000};   // k = 5 on 1920x1080

// ---- tests -------------------------------------------------------------------------------

// The picture's size and place, full screen and in a window, and what it is
// made of: k x k blocks (kx x ky with --aspect) of one colour, black around.
TEST_F(demo_display, picture_is_whole_number_blocks_in_place)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   struct row {
      xvfb *server;
      std::vector<std::string> args;
      bool window;
      int w, h;   // the window (full screen: the screen)
      area picture;
      int kx, ky;
   };
   const row rows[] = {
      {&hd, {}, false, 1920, 1080, hd_picture, 5, 5},
      {&uhd, {}, false, 3840, 2160, {320, 80, 3200, 2000}, 10, 10},
      {&hd, {"--aspect"}, false, 1920, 1080, {320, 40, 1280, 1000}, 4, 5},
      {&uhd, {"--aspect"}, false, 3840, 2160, {640, 80, 2560, 2000}, 8, 10},
      {&hd, {"--scale=2"}, false, 1920, 1080, {640, 340, 640, 400}, 2, 2},
      // Within 90% of the screen both ways.
      {&hd, {"--window"}, true, 1280, 800, {0, 0, 1280, 800}, 4, 4},
      {&hd, {"--scale=3", "--window"}, true, 960, 600, {0, 0, 960, 600}, 3, 3},
      {&uhd, {"--window"}, true, 2880, 1800, {0, 0, 2880, 1800}, 9, 9},
      // No CRT-shaped pair fits 90% of 1080 tall; 4/3 is the nearest to 1.2.
      {&hd, {"--window", "--aspect"}, true, 960, 800, {0, 0, 960, 800}, 3, 4},
   };
   for (const row &r : rows) {
      std::string name = std::to_string(r.w) + "x" + std::to_string(r.h);
      for (const std::string &a : r.args)
         name += " " + a;
      SCOPED_TRACE(name + " on " + std::to_string(screen_w(*r.server)) + "x" +
                   std::to_string(screen_h(*r.server)));
      xvfb &s = *r.server;
      process d;
      ASSERT_TRUE(start_process(d, held_at_wait(demo_program(s, r.args), 4, make_dir() + "/trace")));
      ASSERT_TRUE(wait_until(
                     [&] {
                        return poll_process(d) ||
                               (r.window ? shown_as_window(s, r.w, r.h) : shown_full_screen(s));
                     },
                     15s, 20ms) &&
                  !d.done)
         << "no " << (r.window ? "window" : "full screen") << " of the size; " << describe_status(d.status)
         << d.err;
      Window w = r.window ? named_demo_window(s) : DefaultRootWindow(s.x);
      screenshot still = still_picture(s.x, w, r.w, r.h, r.picture, d);
      ASSERT_FALSE(still.px.empty()) << "no still picture; " << d.err;
      screenshot picture = crop(still, r.picture.x, r.picture.y, r.picture.w, r.picture.h);
      EXPECT_TRUE(textured(look_at(picture)));
      EXPECT_TRUE(blocks_on_black(still, r.picture, r.kx, r.ky));
      if (r.window) {
         window_info g = window_geometry(s.x, w);
         EXPECT_EQ(g.w, r.w);
         EXPECT_EQ(g.h, r.h);
      }
   }
}

// A steady 70 frames a second at both sizes, timed by the demo's retrace waits.
TEST_F(demo_display, keeps_70_frames_a_second)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   for (xvfb *s : {&hd, &uhd}) {
      SCOPED_TRACE(std::to_string(screen_w(*s)) + "x" + std::to_string(screen_h(*s)));
      std::string trace = make_dir() + "/trace";
      process d;
      ASSERT_TRUE(start_process(d, traced(demo_program(*s), trace)));
      ASSERT_TRUE(wait_raw_mode(d, 15s)) << d.err;
      // About two seconds of frames, the first ones (the start) left out.
      std::vector<double> t;
      wait_until(
         [&] {
            t = retrace_waits(trace);
            return poll_process(d) || (t.size() > 20 && t.back() - t[10] > 2.0);
         },
         20s, 100ms);
      ASSERT_TRUE(send_input(d, " "));
      ASSERT_TRUE(wait_exit(d, 5s));
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      t = retrace_waits(trace);
      ASSERT_GT(t.size(), 80u) << "frames in about two seconds";
      double rate = double(t.size() - 11) / (t.back() - t[10]);
      EXPECT_GT(rate, 60.0);
      EXPECT_LT(rate, 72.0);
   }
}

// Alt+Enter in the full-screen window gives the window, and in the window
// the full screen again; the demo goes on through both, and a key in the
// window ends it afterwards with status 0.
TEST_F(demo_display, alt_enter_switches_and_back)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   process d;
   ASSERT_TRUE(start_process(d, demo_program(hd)));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   ASSERT_TRUE(wait_tube(hd, hd_picture, d)) << "no tube; " << describe_status(d.status) << d.err;
   ASSERT_TRUE(shown_full_screen(hd));

   // The full-screen window has the keyboard.
   EXPECT_EQ(run_tool({"xdotool", "key", "alt+Return"}, hd.display), 0);
   ASSERT_TRUE(wait_until([&] { return poll_process(d) || shown_as_window(hd, 1280, 800); }, 10s, 20ms) &&
               !d.done)
      << "no 1280x800 window after Alt+Enter; " << describe_status(d.status) << d.err;
   EXPECT_EQ(find_viewable_window(hd.x, 1920, 1080), Window(0)) << "the full screen is still there";
   window_info g = window_geometry(hd.x, named_demo_window(hd));
   const area in_window = {g.x, g.y, 1280, 800};
   EXPECT_TRUE(wait_tube(hd, in_window, d)) << "no tube in the window";
   EXPECT_TRUE(frames_go_on(hd, in_window, d)) << "the picture stands still; " << d.err;

   // No window manager: give the window the keyboard as one would.
   std::string id = std::to_string(named_demo_window(hd));
   EXPECT_EQ(
      run_tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 100), std::to_string(g.y + 100)},
               hd.display),
      0);
   EXPECT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}, hd.display), 0);
   EXPECT_EQ(run_tool({"xdotool", "key", "alt+Return"}, hd.display), 0);
   ASSERT_TRUE(wait_until([&] { return poll_process(d) || shown_full_screen(hd); }, 10s, 20ms) && !d.done)
      << "no full screen after the second Alt+Enter; " << describe_status(d.status) << d.err;
   EXPECT_TRUE(wait_tube(hd, hd_picture, d)) << "no tube on the full screen";
   EXPECT_TRUE(frames_go_on(hd, hd_picture, d)) << "the picture stands still; " << d.err;
   screenshot top = grab(hd.x, DefaultRootWindow(hd.x), 0, 0, 1920, hd_picture.y);
   EXPECT_EQ(look_at(top).black_share, 1.0) << "the border above the picture is not black";

   EXPECT_EQ(run_tool({"xdotool", "key", "a"}, hd.display), 0);
   ASSERT_TRUE(wait_exit(d, 5s)) << "a key in the window did not end it";
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
   EXPECT_TRUE(terminal_restored(d));
}

// Option errors that depend on the screen: status 2, one line of reason
// (naming the largest scale that fits) and a pointer to --help on stderr,
// and no window at any time.
TEST_F(demo_display, refused_scales_give_status_2_and_no_window)
{
   struct row {
      xvfb *server;
      std::vector<std::string> args;
      const char *says;
   };
   const row rows[] = {
      {&hd, {"--scale=6"},
       "--scale=6 gives a 1920x1200 picture, larger than the 1920x1080 screen; the largest that fits is --scale=5"},
      {&hd, {"--aspect", "--scale=5"}, "--scale=5 gives a 1600x1200 picture, larger than the 1920x1080 screen; "
                                       "the largest that fits is --scale=4"},
      {&hd, {"--window", "--scale=7"}, "--scale=7 gives a 2240x1400 picture"},
      {&uhd, {"--scale=11"},
       "--scale=11 gives a 3520x2200 picture, larger than the 3840x2160 screen; the largest that fits is --scale=10"},
      {&uhd, {"--aspect", "--scale=10"}, "the largest that fits is --scale=8"},
      {&uhd, {"--window", "--scale=17"}, "--scale needs a whole number from 1 to 16, not \"17\""},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.args.back());
      process d;
      ASSERT_TRUE(start_process(d, demo_program(*r.server, r.args)));
      bool saw_window = false;
      wait_until(
         [&] {
            saw_window = saw_window || some_window_viewable(*r.server);
            return poll_process(d);
         },
         10s, 2ms);
      ASSERT_TRUE(wait_exit(d, 1s)) << "still running";
      EXPECT_EQ(describe_status(d.status), "exit status 2");
      EXPECT_NE(d.err.find(r.says), std::string::npos) << d.err;
      EXPECT_EQ(d.err.substr(d.err.find('\n') + 1), "Try 'tube_demo --help'.\n")
         << "one line of reason, then the pointer to --help: " << d.err;
      EXPECT_FALSE(saw_window);
      EXPECT_TRUE(terminal_restored(d));
   }
}

// Ctrl-Z as a shell's job: stopped with the terminal as it was; continued
// (fg), raw again, the picture going on; twice; then a key ends it with the
// terminal restored.
TEST_F(demo_display, ctrl_z_then_continue)
{
   process d;
   program p = demo_program(hd);
   p.as_job = true;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   ASSERT_TRUE(wait_tube(hd, hd_picture, d)) << "no tube; " << d.err;
   for (int round = 1; round <= 2; round++) {
      SCOPED_TRACE("stop " + std::to_string(round));
      ASSERT_TRUE(send_input(d, "\x1a"));
      ASSERT_TRUE(wait_until([&] { return poll_process(d) || d.stopped; }, 5s) && d.stopped)
         << "Ctrl-Z did not stop it; " << describe_status(d.status) << d.err;
      EXPECT_TRUE(terminal_restored(d)) << "while stopped";
      kill(-d.pid, SIGCONT);
      EXPECT_TRUE(wait_until([&] { return poll_process(d) || (!d.stopped && raw_mode_on(d)); }, 5s) &&
                  !d.done)
         << "not in raw mode again after continuing";
      EXPECT_TRUE(frames_go_on(hd, hd_picture, d)) << "the picture stands still; " << d.err;
   }
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 5s, "a key on the terminal did not end it after continuing"));
}

// stdin a terminal that is not the controlling one (as `setsid tube_demo`
// from a shell): its keys still count, and it is restored.
TEST_F(demo_display, key_on_a_terminal_that_is_not_the_controlling_one)
{
   process d;
   program p = demo_program(hd);
   p.controlling = false;
   ASSERT_TRUE(start_process(d, p));
   // Field 7 of /proc/PID/stat, the controlling terminal: none.
   std::ifstream stat("/proc/" + std::to_string(d.pid) + "/stat");
   std::string field;
   for (int i = 0; i < 7; i++)
      stat >> field;
   EXPECT_EQ(field, "0") << "the demo has a controlling terminal";
   ASSERT_TRUE(wait_raw_mode(d)) << "the terminal never went to raw mode; " << d.err;
   ASSERT_TRUE(wait_tube(hd, hd_picture, d)) << "no tube; " << d.err;
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 5s, "a key on the terminal did not end it"));
}

// The direct copy of 8-8-8 words into the window shows, pixel for pixel,
// what the library's own copy (TUBEFX_PRESENT=library) shows for the same
// frame: both runs held at the same retrace wait, with no wait skipped.
TEST_F(demo_display, direct_copy_shows_the_library_colours)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   struct run {
      const char *name;
      const char *present;
      bool direct;
      std::map<int, screenshot> shown;   // by the number of frames shown
   };
   run runs[] = {{"direct", "TUBEFX_PRESENT", true, {}}, {"library", "TUBEFX_PRESENT=library", false, {}}};
   // Held at the 4th wait, frame 3 shows unless a frame came late (a loaded
   // machine, or the first frames of a way that starts slower); until both
   // ways have shown the same frame, a few runs each, each run held one wait
   // later than the one before, so that a way that is a frame ahead still
   // meets the other.
   int same = -1;
   for (int attempt = 1; attempt <= 6 && same < 0; attempt++)
      for (run &r : runs) {
         SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(attempt));
         std::string trace = make_dir() + "/trace";
         program p = demo_program(hd);
         p.env.push_back(r.present);
         process d;
         ASSERT_TRUE(start_process(d, held_at_wait(p, 3 + attempt, trace)));
         ASSERT_TRUE(wait_until([&] { return poll_process(d) || shown_full_screen(hd); }, 15s, 20ms) &&
                     !d.done)
            << describe_status(d.status) << d.err;
         screenshot s = still_picture(hd.x, DefaultRootWindow(hd.x), 1920, 1080, hd_picture, d);
         ASSERT_FALSE(s.px.empty()) << "no still picture; " << d.err;
         // The direct copy writes into a shared image of the picture's
         // width holding each of the 200 rows of blocks once.
         EXPECT_EQ(has_shared_segment(traced_child(d.pid), long(hd_picture.w) * 200 * 4), r.direct);
         int frames = frames_shown(trace);
         ASSERT_GT(frames, 0) << "no frame shown in the trace";
         r.shown[frames] = s;
         for (const auto &[n, _] : runs[0].shown)
            if (runs[1].shown.count(n))
               same = n;
      }
   ASSERT_GE(same, 0) << "the two ways never showed the same frame";
   SCOPED_TRACE("frame " + std::to_string(same));
   EXPECT_TRUE(blocks_on_black(runs[0].shown[same], hd_picture, 5, 5));
   EXPECT_TRUE(same_pixels(runs[0].shown[same].px, runs[1].shown[same].px, 1920));
}

}   // namespace
