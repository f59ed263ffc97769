// The real tube_demo_sdl2 end to end: on private X servers (Xvfb) through
// SDL's X11 driver, and on a Wayland compositor through SDL's Wayland
// driver; its command line, --dump, the libraries it links, the texture and
// display failures, keys from the terminal and the window, Alt+Enter, the
// close button, signals and the frame rate.  The frame it holds on the
// screen (tests/e2e.h: held_at_wait) is compared, block by block, with the
// frame --dump writes for the same number, itself held against the Allegro
// 4 demo's frames by test_frame_core.
//
// The Wayland compositor is weston, on its X11 backend, whose output is a
// window on a private Xvfb: there it has a seat (a keyboard and a pointer),
// which SDL 2.26's Wayland driver needs (it crashes in SDL_Init on a
// compositor without one, such as weston's headless backend), and its
// pictures and keys go through the X tools as the X11 runs' do.
#include "e2e.h"

#include "core_support.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A fresh directory, removed with what it holds when it goes.
struct scratch_dir {
   std::string path;
   scratch_dir()
   {
      std::string tmpl = (fs::temp_directory_path() / "tubefx_sdl2.XXXXXX").string();
      if (mkdtemp(tmpl.data()))
         path = tmpl;
   }
   scratch_dir(const scratch_dir &) = delete;
   scratch_dir &operator=(const scratch_dir &) = delete;
   ~scratch_dir()
   {
      if (path.empty())
         return;
      std::error_code ec;
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(path, ec);
   }
};

const char window_name[] = "tube_demo_sdl2";

// The servers: the demo fills 640x480 with 2x2 blocks, 640x400 at (0, 40).
xvfb screen;     // 640x480x24
xvfb screen16;   // 640x480x16
const area full_picture = {0, 40, 640, 400};

// ---- frames -------------------------------------------------------------------------------

// The frame --dump=n writes, as 0xRRGGBB pixels row by row; empty (with the
// reason in `why`) when the program fails or writes something else.
std::vector<uint32_t> dumped_frame(int n, std::string &why)
{
   program p = sdl2_demo_command({"--dump=" + std::to_string(n)});
   p.in = stdin_from::dev_null;   // stdout to a pipe
   run_result r = run(p, 60s);
   const std::string header = "P6\n320 200\n255\n";
   if (!r.finished || !WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      why = "--dump=" + std::to_string(n) + ": " + describe_status(r.status) + " " + r.err;
      return {};
   }
   if (r.out.size() != header.size() + 320 * 200 * 3 || r.out.compare(0, header.size(), header) != 0) {
      why = "--dump=" + std::to_string(n) + " wrote " + std::to_string(r.out.size()) +
            " bytes, not a 320x200 P6";
      return {};
   }
   std::vector<uint32_t> px(320 * 200);
   const unsigned char *b = reinterpret_cast<const unsigned char *>(r.out.data()) + header.size();
   for (size_t i = 0; i < px.size(); i++, b += 3)
      px[i] = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
   return px;
}

// The screenshot is the frame in blocks kx wide and ky tall at `picture`,
// black around it; else the first pixel that is not.
::testing::AssertionResult shows_frame(const screenshot &s, area picture, int kx, int ky,
                                       const std::vector<uint32_t> &frame)
{
   if (s.px.empty())
      return ::testing::AssertionFailure() << "no picture";
   for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++) {
         const bool inside =
            x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
         const uint32_t want =
            inside ? frame[size_t((y - picture.y) / ky) * 320 + size_t((x - picture.x) / kx)] : 0;
         if (s.at(x, y) != want)
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << hex(s.at(x, y)) << ", not " << hex(want)
                   << (inside ? ", the frame's pixel" : ", black outside the picture");
      }
   return ::testing::AssertionSuccess();
}

// ---- the demo on a server ---------------------------------------------------------------

// Waits until the demo has set its terminal up (its first look for a key).
bool wait_raw_mode(process &d, std::chrono::milliseconds limit = 10s)
{
   return wait_until([&] { return raw_mode_on(d) || poll_process(d); }, limit) && raw_mode_on(d);
}

// Waits until the screen shows the tube in `picture` (or the demo ends).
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

Window named_window(const xvfb &s)
{
   return find_window_named(s.x, window_name);
}

bool some_window_viewable(const xvfb &s)
{
   for (Window w : all_windows(s.x))
      if (window_geometry(s.x, w).viewable)
         return true;
   return false;
}

// A window of the demo's name of w x h is viewable.
bool window_of_size(const xvfb &s, int w, int h)
{
   XSync(s.x, False);
   window_info g = window_geometry(s.x, named_window(s));
   return g.viewable && g.w == w && g.h == h;
}

// The X tools need the pointer over a window for its keys (no window
// manager gives it the focus).
void point_at(const xvfb &s, int x, int y)
{
   run_tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, s.display);
}

class demo_sdl2 : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      start_xvfb(screen, 640, 480, 24);
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(screen);
      stop_xvfb(screen16);
   }

   void SetUp() override
   {
      ASSERT_TRUE(sdl2_demo_built());
      if (screen.display.empty())
         GTEST_SKIP() << screen.problem;
   }

   std::string make_dir()
   {
      return dirs.emplace_back().path;
   }

   std::deque<scratch_dir> dirs;
};

// ---- without a display --------------------------------------------------------------------

// No Allegro in the program or anything it loads.
TEST(demo_sdl2_alone, links_no_allegro)
{
   ASSERT_TRUE(sdl2_demo_built());
   run_result r = run(command({"ldd", sdl2_demo_path()}, stdin_from::dev_null), 30s);
   ASSERT_TRUE(r.finished && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
   EXPECT_NE(r.out.find("libSDL2"), std::string::npos) << r.out;
   std::string lower = r.out;
   for (char &c : lower)
      c = char(std::tolower(static_cast<unsigned char>(c)));
   EXPECT_EQ(lower.find("alleg"), std::string::npos) << r.out;
}

// --dump=N: a binary PPM of frame N on stdout, status 0, nothing on stderr,
// no display needed; each frame its own; refused on a terminal and for a
// number that is not a frame's.
TEST(demo_sdl2_alone, dump_writes_the_frame_as_a_ppm)
{
   ASSERT_TRUE(sdl2_demo_built());
   std::string why;
   std::vector<uint32_t> one = dumped_frame(1, why), two = dumped_frame(2, why), again = dumped_frame(2, why);
   ASSERT_FALSE(one.empty()) << why;
   ASSERT_FALSE(two.empty()) << why;
   EXPECT_NE(one, two) << "frames 1 and 2 are the same";
   EXPECT_EQ(two, again) << "the same frame differs between two runs";
   // The first frame fades in from black: 10/32 of the drawing, so nothing
   // is brighter than a third of white.
   for (uint32_t p : one)
      ASSERT_LE(p >> 16 & 255, 0x55u) << hex(p);

   struct row {
      const char *arg;
      const char *says;
   };
   for (const row &r : {row{"--dump=0", "--dump needs a frame number from 1 to 2147483647, not \"0\""},
                        row{"--dump=-3", "not \"-3\""}, row{"--dump=4x", "not \"4x\""},
                        row{"--dump", "--dump needs a value: --dump=N"}}) {
      SCOPED_TRACE(r.arg);
      program p = sdl2_demo_command({r.arg});
      p.in = stdin_from::dev_null;
      run_result res = run(p, 10s);
      EXPECT_EQ(describe_status(res.status), "exit status 2");
      EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
      EXPECT_EQ(res.out, "");
   }
   // On a terminal: one line that says where to send it, nothing written.
   process d;
   ASSERT_TRUE(start_process(d, sdl2_demo_command({"--dump=5"})));
   ASSERT_TRUE(wait_exit(d, 10s));
   EXPECT_EQ(describe_status(d.status), "exit status 1");
   EXPECT_EQ(d.err.rfind("tube_demo_sdl2: --dump writes a binary picture", 0), 0u) << d.err;
   EXPECT_EQ(d.err.find('\n'), d.err.size() - 1) << "one line: " << d.err;
   EXPECT_EQ(d.out, "") << "on the terminal";
}

// ---- on X11 -------------------------------------------------------------------------------

// --help and --version answer on stdout with status 0, option errors on
// stderr with one line of reason, a pointer to --help and status 2; none
// opens a window.
TEST_F(demo_sdl2, command_line_answers_without_a_window)
{
   struct row {
      std::vector<std::string> args;
      int status;
      const char *says;
   };
   const row rows[] = {
      {{"--help"}, 0, "usage: tube_demo_sdl2 [--window] [--scale=K] [--aspect] [--dump=N]"},
      {{"--version"}, 0, "tube_demo_sdl2 " TUBE_DEMO_VERSION},
      {{"--bogus"}, 2, "unknown option \"--bogus\""},
      {{"--scale=0"}, 2, "--scale needs a whole number from 1 to 16"},
      {{"--scale=3"},
       2,
       "--scale=3 gives a 960x600 picture, larger than the 640x480 screen; the largest that fits is "
       "--scale=2"},
      {{"--window", "--aspect", "--scale=3"}, 2, "--scale=3 gives a 960x800 picture"},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.args[0]);
      process d;
      ASSERT_TRUE(start_process(d, sdl2_demo_program(screen, r.args)));
      bool saw_window = false;
      wait_until(
         [&] {
            saw_window = saw_window || some_window_viewable(screen);
            return poll_process(d);
         },
         5s, 2ms);
      ASSERT_TRUE(wait_exit(d, 1s)) << "still running";
      EXPECT_EQ(describe_status(d.status), "exit status " + std::to_string(r.status));
      const std::string &text = r.status == 0 ? d.out : d.err;
      EXPECT_NE(text.find(r.says), std::string::npos) << text;
      if (r.status == 2) {
         EXPECT_EQ(d.err.rfind("tube_demo_sdl2: ", 0), 0u) << d.err;
         EXPECT_EQ(d.err.substr(d.err.find('\n') + 1), "Try 'tube_demo_sdl2 --help'.\n") << d.err;
      } else {
         EXPECT_EQ(d.err, "");
      }
      EXPECT_FALSE(saw_window);
      EXPECT_TRUE(terminal_restored(d));
   }
}

// On a terminal: the tube shows, full screen, in raw mode without echo; a
// key there ends it with status 0, the key taken, the terminal restored and
// the window gone.
TEST_F(demo_sdl2, terminal_key_ends_it_and_restores_the_terminal)
{
   process d;
   ASSERT_TRUE(start_process(d, sdl2_demo_program(screen)));
   ASSERT_TRUE(wait_raw_mode(d)) << "the terminal never went to raw mode; " << d.err;
   ASSERT_TRUE(wait_tube(screen, full_picture, d)) << "no tube shown; " << d.err;
   termios during;
   ASSERT_EQ(tcgetattr(d.terminal_slave, &during), 0);
   EXPECT_EQ(during.c_lflag, d.before.c_lflag & ~tcflag_t(ICANON | ECHO));
   EXPECT_EQ(during.c_iflag, d.before.c_iflag);
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key on the terminal did not end it"));
   EXPECT_EQ(d.err, "");
   XSync(screen.x, False);
   EXPECT_EQ(named_window(screen), Window(0)) << "a window is left open";
}

// Two codes typed before the start: exactly one frame (one retrace wait),
// one code taken, the second left waiting on the terminal.
TEST_F(demo_sdl2, key_typed_ahead_gives_exactly_one_frame)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   std::string trace = make_dir() + "/trace";
   process d;
   program p = sdl2_demo_program(screen);
   p.input = "ab";
   ASSERT_TRUE(start_process(d, traced(p, trace)));
   ASSERT_TRUE(wait_exit(d, 10s)) << "a key typed ahead did not end it";
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
   EXPECT_EQ(retrace_waits(trace).size(), 1u) << "frames shown";
   EXPECT_TRUE(terminal_restored(d));
   EXPECT_EQ(unread_input(d), "b");
}

// A key pressed in the window ends it, full screen and in a window; Shift,
// Control and Alt alone are no key.
TEST_F(demo_sdl2, key_in_the_window_ends_it)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "--window" : "full screen");
      process d;
      ASSERT_TRUE(start_process(d, sdl2_demo_program(screen, windowed ? std::vector<std::string>{"--window"}
                                                                      : std::vector<std::string>{})));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      ASSERT_TRUE(
         wait_until([&] { return window_of_size(screen, windowed ? 320 : 640, windowed ? 200 : 480); }, 5s))
         << "no window of the picture's size";
      window_info g = window_geometry(screen.x, named_window(screen));
      point_at(screen, g.x + 10, g.y + 10);
      for (const char *k : {"shift", "ctrl", "alt"})
         EXPECT_EQ(run_tool({"xdotool", "key", k}, screen.display), 0);
      std::this_thread::sleep_for(300ms);
      ASSERT_FALSE(poll_process(d)) << "a modifier alone ended it: " << describe_status(d.status);
      EXPECT_EQ(run_tool({"xdotool", "key", "a"}, screen.display), 0);
      ASSERT_TRUE(wait_exit(d, 3s)) << "a key in the window did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_TRUE(terminal_restored(d));
      EXPECT_EQ(unread_input(d), "");
   }
}

// The close button (the WM_DELETE_WINDOW message a window manager sends
// for it) ends it as a key does.
TEST_F(demo_sdl2, close_button_ends_it)
{
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "--window" : "full screen");
      process d;
      ASSERT_TRUE(start_process(d, sdl2_demo_program(screen, windowed ? std::vector<std::string>{"--window"}
                                                                      : std::vector<std::string>{})));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      Window w = 0;
      ASSERT_TRUE(wait_until([&] { return (w = named_window(screen)) != 0; }, 5s)) << "no window";
      std::this_thread::sleep_for(200ms);
      send_close_message(screen.x, w);
      ASSERT_TRUE(wait_exit(d, 3s)) << "the close message did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_TRUE(terminal_restored(d));
   }
}

// Alt+Enter switches from full screen to a window of the picture's size and
// back, and is no key: the demo goes on until a key.
TEST_F(demo_sdl2, alt_enter_switches_and_back)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   process d;
   ASSERT_TRUE(start_process(d, sdl2_demo_program(screen)));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   ASSERT_TRUE(wait_until([&] { return window_of_size(screen, 640, 480); }, 5s)) << "not full screen";
   point_at(screen, 300, 300);
   EXPECT_EQ(run_tool({"xdotool", "key", "alt+Return"}, screen.display), 0);
   EXPECT_TRUE(wait_until([&] { return window_of_size(screen, 320, 200); }, 5s)) << "no 320x200 window";
   ASSERT_FALSE(poll_process(d)) << "Alt+Enter ended it: " << describe_status(d.status);
   window_info g = window_geometry(screen.x, named_window(screen));
   EXPECT_TRUE(wait_tube(screen, {g.x, g.y, 320, 200}, d)) << "no tube in the window";
   point_at(screen, g.x + 10, g.y + 10);
   EXPECT_EQ(run_tool({"xdotool", "key", "alt+KP_Enter"}, screen.display), 0);
   EXPECT_TRUE(wait_until([&] { return window_of_size(screen, 640, 480); }, 5s)) << "not full screen again";
   EXPECT_TRUE(wait_tube(screen, full_picture, d)) << "no tube full screen";
   ASSERT_FALSE(poll_process(d)) << describe_status(d.status);
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key did not end it"));
   EXPECT_EQ(d.err, "");
}

// A signal ends it by that signal, quietly, with the terminal restored and
// the window gone: right after the first frame and once the tube runs.
TEST_F(demo_sdl2, signals_restore_the_terminal)
{
   for (int sig : {SIGINT, SIGTERM, SIGHUP})
      for (bool running : {false, true}) {
         SCOPED_TRACE(std::string(strsignal(sig)) + (running ? ", running" : ", first frame"));
         process d;
         ASSERT_TRUE(start_process(d, sdl2_demo_program(screen)));
         ASSERT_TRUE(wait_raw_mode(d)) << d.err;
         if (running) {
            ASSERT_TRUE(wait_tube(screen, full_picture, d)) << d.err;
         }
         kill(d.pid, sig);
         ASSERT_TRUE(wait_exit(d, 3s)) << "the signal did not end it";
         EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == sig) << describe_status(d.status) << "\n"
                                                                         << d.err;
         EXPECT_FALSE(WCOREDUMP(d.status)) << "it crashed on the way out";
         EXPECT_TRUE(terminal_restored(d));
         EXPECT_EQ(d.err, "");
         EXPECT_EQ(d.out, "") << "on the terminal";
         XSync(screen.x, False);
         EXPECT_EQ(named_window(screen), Window(0)) << "a window is left open";
      }
}

// Ctrl-C on the terminal of a shell's foreground job: it ends by SIGINT
// with nothing printed and the terminal as it was.
TEST_F(demo_sdl2, ctrl_c_on_the_terminal_ends_it_quietly)
{
   process d;
   program p = sdl2_demo_program(screen);
   p.as_job = true;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << d.out;
   ASSERT_TRUE(wait_tube(screen, full_picture, d)) << d.out;
   ASSERT_TRUE(send_input(d, "\x03"));
   ASSERT_TRUE(wait_exit(d, 3s)) << "Ctrl-C did not end it";
   EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == SIGINT) << describe_status(d.status);
   EXPECT_EQ(d.out, "") << "on the terminal";
   EXPECT_TRUE(terminal_restored(d));
}

// Ctrl-Z on the terminal of a shell's job stops it with the terminal as it
// was; continued, it is in raw mode again, the frames go on and a key ends
// it.
TEST_F(demo_sdl2, ctrl_z_then_continue)
{
   process d;
   program p = sdl2_demo_program(screen);
   p.as_job = true;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << d.out;
   ASSERT_TRUE(wait_tube(screen, full_picture, d)) << d.out;
   ASSERT_TRUE(send_input(d, "\x1a"));
   ASSERT_TRUE(wait_until([&] { return poll_process(d) || d.stopped; }, 5s) && d.stopped)
      << "Ctrl-Z did not stop it; " << describe_status(d.status);
   EXPECT_TRUE(terminal_restored(d)) << "while stopped";
   kill(-d.pid, SIGCONT);
   EXPECT_TRUE(wait_until([&] { return poll_process(d) || (!d.stopped && raw_mode_on(d)); }, 5s) && !d.done)
      << "not in raw mode again after continuing";
   screenshot first = grab(screen.x, DefaultRootWindow(screen.x), 0, 40, 640, 400);
   EXPECT_TRUE(wait_until(
                  [&] {
                     return poll_process(d) ||
                            grab(screen.x, DefaultRootWindow(screen.x), 0, 40, 640, 400).px != first.px;
                  },
                  5s, 50ms) &&
               !d.done)
      << "the picture stands still";
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 5s, "a key on the terminal did not end it after continuing"));
}

// A terminal that is not its controlling one (setsid) still gives keys.
TEST_F(demo_sdl2, key_on_a_terminal_that_is_not_the_controlling_one)
{
   process d;
   program p = sdl2_demo_program(screen);
   p.controlling = false;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << "the terminal never went to raw mode; " << d.err;
   ASSERT_TRUE(wait_tube(screen, full_picture, d)) << d.err;
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 5s, "a key on the terminal did not end it"));
}

// About 70 frames a second, timed by its own retrace waits.
TEST_F(demo_sdl2, frame_rate_near_70)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   std::string trace = make_dir() + "/trace";
   process d;
   ASSERT_TRUE(start_process(d, traced(sdl2_demo_program(screen), trace)));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   std::this_thread::sleep_for(2s);
   ASSERT_TRUE(send_input(d, " "));
   ASSERT_TRUE(wait_exit(d, 3s));
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
   std::vector<double> t = retrace_waits(trace);
   ASSERT_GE(t.size(), 60u) << "frames in about 2 s";
   double rate = double(t.size() - 1) / (t.back() - t.front());
   EXPECT_GT(rate, 60.0);
   EXPECT_LT(rate, 72.0);
}

// What the screen shows is the frame --dump writes, in sharp blocks in its
// place and black around it: full screen on 24-bit and 16-bit screens, in a
// window at --scale=1, and with --aspect on a 1920x1080 screen (4x5 blocks).
TEST_F(demo_sdl2, screen_shows_the_dumped_frame_in_sharp_blocks)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   if (screen16.display.empty() && !start_xvfb(screen16, 640, 480, 16))
      GTEST_SKIP() << screen16.problem;
   xvfb hd;
   if (!start_xvfb(hd, 1920, 1080, 24))
      GTEST_SKIP() << hd.problem;
   struct row {
      const char *name;
      const xvfb *on;
      std::vector<std::string> args;
      bool in_window;   // grab the named window, else the whole screen
      area picture;
      int kx, ky;
      int hold;   // the retrace wait to hold it at
   };
   const row rows[] = {
      {"full screen, 24-bit", &screen, {}, false, full_picture, 2, 2, 40},
      {"full screen, 16-bit", &screen16, {}, false, full_picture, 2, 2, 90},
      {"--window --scale=1", &screen, {"--window", "--scale=1"}, true, {0, 0, 320, 200}, 1, 1, 25},
      {"--aspect on 1920x1080", &hd, {"--aspect"}, false, {320, 40, 1280, 1000}, 4, 5, 60},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::string trace = make_dir() + "/trace";
      process d;
      ASSERT_TRUE(start_process(d, held_at_wait(sdl2_demo_program(*r.on, r.args), r.hold, trace)));
      Window w = 0;
      ASSERT_TRUE(wait_until([&] { return (w = find_window_named(r.on->x, window_name)) != 0; }, 10s));
      window_info g = window_geometry(r.on->x, w);
      screenshot shot = r.in_window
                           ? still_picture(r.on->x, w, g.w, g.h, r.picture, d)
                           : still_picture(r.on->x, DefaultRootWindow(r.on->x), DisplayWidth(r.on->x, 0),
                                           DisplayHeight(r.on->x, 0), r.picture, d);
      ASSERT_FALSE(shot.px.empty()) << "no still picture; " << d.err;
      if (r.in_window) {
         EXPECT_EQ(g.w, r.picture.w);
         EXPECT_EQ(g.h, r.picture.h);
      }
      const int n = frames_shown(trace);
      ASSERT_GT(n, 0) << "no frame shown by the time it was held";
      std::string why;
      std::vector<uint32_t> frame = dumped_frame(n, why);
      ASSERT_FALSE(frame.empty()) << why;
      EXPECT_TRUE(shows_frame(shot, r.picture, r.kx, r.ky, frame)) << "frame " << n;
      kill_process(d);
   }
}

// A window another program makes larger shows the picture centred in it,
// black around; one made smaller than the picture shows what fits of it,
// and the demo goes on.
TEST_F(demo_sdl2, window_resized_from_outside)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   process d;
   ASSERT_TRUE(start_process(d, sdl2_demo_program(screen, {"--window", "--scale=1"})));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   ASSERT_TRUE(wait_until([&] { return window_of_size(screen, 320, 200); }, 5s));
   const std::string id = std::to_string(named_window(screen));
   // At the top left, so that the larger window lies on the screen.
   EXPECT_EQ(run_tool({"xdotool", "windowmove", "--sync", id, "0", "0"}, screen.display), 0);
   struct row {
      int w, h;
      area picture;   // in the window
   };
   for (const row &r : {row{600, 400, {140, 100, 320, 200}}, row{200, 150, {0, 0, 200, 150}}}) {
      SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
      EXPECT_EQ(run_tool({"xdotool", "windowsize", "--sync", id, std::to_string(r.w), std::to_string(r.h)},
                         screen.display),
                0);
      ASSERT_TRUE(wait_until([&] { return window_of_size(screen, r.w, r.h); }, 5s));
      Window w = named_window(screen);
      bool shown = wait_until(
         [&] {
            if (poll_process(d))
               return true;
            screenshot s = grab(screen.x, w, 0, 0, r.w, r.h);
            if (!textured(look_at(crop(s, r.picture.x, r.picture.y, r.picture.w, r.picture.h))))
               return false;
            for (int y = 0; y < s.h; y++)
               for (int x = 0; x < s.w; x++)
                  if ((x < r.picture.x || x >= r.picture.x + r.picture.w || y < r.picture.y ||
                       y >= r.picture.y + r.picture.h) &&
                      s.at(x, y) != 0)
                     return false;
            return true;
         },
         5s, 50ms);
      ASSERT_FALSE(d.done) << describe_status(d.status) << d.err;
      EXPECT_TRUE(shown) << "no picture in its place, black around";
   }
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key did not end it"));
   EXPECT_EQ(d.err, "");
}

// A texture that cannot be loaded: status 1, one line naming the file and
// the directory it was looked for in, no window, the terminal as it was.
TEST_F(demo_sdl2, texture_failures)
{
   struct row {
      const char *name;
      void (*make)(const std::string &dir);
      const char *says;
   };
   const row rows[] = {
      {"missing", [](const std::string &) {}, "cannot find the texture XMetal.pcx: "},
      {"a directory", [](const std::string &dir) { fs::create_directory(dir + "/XMetal.pcx"); },
       "XMetal.pcx: it is a directory\n"},
      {"malformed",
       [](const std::string &dir) { std::ofstream(dir + "/XMetal.pcx") << "not a picture at all\n"; },
       "XMetal.pcx: not a PCX image that can be loaded\n"},
      {"truncated",
       [](const std::string &dir) {
          fs::copy_file(demo_build_dir() + "/XMetal.pcx", dir + "/XMetal.pcx");
          fs::resize_file(dir + "/XMetal.pcx", 100);
       },
       "XMetal.pcx: not a PCX image that can be loaded\n"},
   };
   for (const row &r : rows)
      for (bool dump : {false, true}) {
         SCOPED_TRACE(std::string(r.name) + (dump ? ", --dump=3" : ""));
         std::string dir = make_dir();
         r.make(dir);
         process d;
         program p = sdl2_demo_program(screen, dump ? std::vector<std::string>{"--dump=3"}
                                                    : std::vector<std::string>{});
         p.dir = dir;
         if (dump)
            p.in = stdin_from::dev_null;   // stdout to a pipe
         ASSERT_TRUE(start_process(d, p));
         ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
         EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
         EXPECT_EQ(d.err.rfind("tube_demo_sdl2: ", 0), 0u) << d.err;
         EXPECT_NE(d.err.find(r.says), std::string::npos) << d.err;
         EXPECT_NE(d.err.find(fs::canonical(dir).string()), std::string::npos) << d.err;
         EXPECT_EQ(d.err.find('\n'), d.err.size() - 1) << "one line: " << d.err;
         if (dump) {
            EXPECT_EQ(d.out, "");
         } else {
            EXPECT_TRUE(terminal_restored(d));
         }
         XSync(screen.x, False);
         EXPECT_EQ(named_window(screen), Window(0)) << "a window is left open";
      }
}

// No display to talk to: one line that says why (and, with nothing set,
// how to get a virtual one), status 1.
TEST_F(demo_sdl2, no_display)
{
   struct row {
      const char *name;
      std::vector<std::string> env;
      const char *says;
   };
   const row rows[] = {
      {"DISPLAY unset", {"DISPLAY"}, "tube_demo_sdl2: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"DISPLAY empty", {"DISPLAY="}, "tube_demo_sdl2: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"no server there", {"DISPLAY=:4999"}, "tube_demo_sdl2: cannot open the X display :4999: "},
      {"no compositor there",
       {"DISPLAY", "WAYLAND_DISPLAY=tubefx-nowhere", "XDG_RUNTIME_DIR=/tmp"},
       "tube_demo_sdl2: cannot open the Wayland display tubefx-nowhere: "},
      {"an unknown driver",
       {"SDL_VIDEODRIVER=nonesuch"},
       "tube_demo_sdl2: cannot open a display with "
       "SDL_VIDEODRIVER=nonesuch: "},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      process d;
      program p = sdl2_demo_program(screen);
      p.env.insert(p.env.end(), r.env.begin(), r.env.end());
      ASSERT_TRUE(start_process(d, p));
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
      EXPECT_EQ(d.err.rfind(r.says, 0), 0u) << d.err;
      EXPECT_EQ(d.err.find('\n'), d.err.size() - 1) << "one line: " << d.err;
      if (std::string(r.name).rfind("DISPLAY ", 0) == 0) {
         EXPECT_NE(d.err.find("Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 tube_demo_sdl2"),
                   std::string::npos)
            << d.err;
      }
      EXPECT_TRUE(terminal_restored(d));
   }
}

// ---- on Wayland ----------------------------------------------------------------------------

// weston on a private Xvfb (its X11 backend, the pixman renderer): its
// output is the X window `output`, its Wayland socket `socket` in the
// private runtime directory `runtime`.
struct weston {
   scratch_dir runtime;
   std::string socket = "tubefx-wayland";
   process server;
   Window output = 0;
   std::string problem;
};

bool start_weston(weston &w, const xvfb &on, int width, int height)
{
   if (!on_path("weston")) {
      w.problem = "weston is not installed (Debian package weston)";
      return false;
   }
   chmod(w.runtime.path.c_str(), 0700);
   program p = command({"weston", "--backend=x11-backend.so", "--socket=" + w.socket, "--use-pixman",
                        "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                        "--idle-time=0", "--no-config"},
                       stdin_from::dev_null);
   p.env = {"DISPLAY=" + on.display, "XDG_RUNTIME_DIR=" + w.runtime.path, "WAYLAND_DISPLAY"};
   if (!start_process(w.server, p)) {
      w.problem = "weston does not start";
      return false;
   }
   const std::string sock = w.runtime.path + "/" + w.socket;
   bool up = wait_until(
      [&] {
         if (poll_process(w.server))
            return true;
         w.output = find_viewable_window(on.x, width, height);
         return access(sock.c_str(), F_OK) == 0 && w.output != 0;
      },
      15s, 20ms);
   if (!up || w.server.done) {
      w.problem = "weston did not come up: " + w.server.err;
      return false;
   }
   return true;
}

// The demo on the compositor, through SDL's Wayland driver (libdecor's
// notes about its missing plugins kept off stderr).  In a sanitizer build,
// without LeakSanitizer: the GL driver that gives a Wayland window its
// surface, libwayland and SDL's Wayland driver keep allocations to the end,
// whose stacks are lost with the driver's module (the X11 runs above keep
// it, for the program's own code).
program on_wayland(const weston &w, const std::vector<std::string> &args = {})
{
   program p = sdl2_demo_command(args);
   p.env.insert(p.env.end(), {"XDG_RUNTIME_DIR=" + w.runtime.path, "WAYLAND_DISPLAY=" + w.socket,
                              "SDL_VIDEODRIVER=wayland", "SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0"});
   const char *asan = std::getenv("ASAN_OPTIONS");
   p.env.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                   "detect_leaks=0");
   return p;
}

// Full screen on a 640x480 output: the frame --dump writes, in 2x2 blocks;
// a key typed into the compositor's window (its keyboard) ends it, and a
// terminal key does too.
TEST_F(demo_sdl2, wayland_shows_the_frame_and_takes_keys)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   xvfb host;
   if (!start_xvfb(host, 800, 600, 24))
      GTEST_SKIP() << host.problem;
   weston w;
   ASSERT_TRUE(start_weston(w, host, 640, 480)) << w.problem;
   {
      SCOPED_TRACE("the frame held");
      std::string trace = make_dir() + "/trace";
      process d;
      ASSERT_TRUE(start_process(d, held_at_wait(on_wayland(w), 50, trace)));
      screenshot shot = still_picture(host.x, w.output, 640, 480, full_picture, d, 30s);
      ASSERT_FALSE(shot.px.empty()) << "no still picture; " << d.err;
      const int n = frames_shown(trace);
      ASSERT_GT(n, 0);
      std::string why;
      std::vector<uint32_t> frame = dumped_frame(n, why);
      ASSERT_FALSE(frame.empty()) << why;
      EXPECT_TRUE(shows_frame(shot, full_picture, 2, 2, frame)) << "frame " << n << "; " << d.err;
      kill_process(d);
   }
   {
      SCOPED_TRACE("a key in the compositor");
      process d;
      ASSERT_TRUE(start_process(d, on_wayland(w)));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      ASSERT_TRUE(wait_until(
         [&] { return poll_process(d) || textured(look_at(grab(host.x, w.output, 0, 40, 640, 400))); }, 10s))
         << d.err;
      ASSERT_FALSE(d.done) << describe_status(d.status) << d.err;
      window_info g = window_geometry(host.x, w.output);
      point_at(host, g.x + 300, g.y + 200);
      EXPECT_EQ(run_tool({"xdotool", "key", "a"}, host.display), 0);
      ASSERT_TRUE(wait_exit(d, 5s)) << "a key in the compositor did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_EQ(d.err, "");
      EXPECT_TRUE(terminal_restored(d));
   }
   {
      SCOPED_TRACE("a key on the terminal, in a window");
      process d;
      ASSERT_TRUE(start_process(d, on_wayland(w, {"--window"})));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      std::this_thread::sleep_for(500ms);
      ASSERT_FALSE(poll_process(d)) << describe_status(d.status) << d.err;
      ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key on the terminal did not end it"));
      EXPECT_EQ(d.err, "");
   }
}

}   // namespace
