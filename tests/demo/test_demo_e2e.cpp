// The real tube_demo on a real X server: a private Xvfb started here, the
// demo on a pseudo-terminal (or with a pipe or /dev/null on stdin), its
// window read back through Xlib, keys typed on the terminal or pressed in
// the window (xdotool), the window's close message sent as a window manager
// sends it, signals, and the start-up failures.  Frames are counted without
// any help from the demo: every frame waits once for the retrace, an
// absolute clock_nanosleep on CLOCK_MONOTONIC, which strace records with
// its time.  Every wait has a deadline; a demo still running at the end of
// a test is killed with its whole process group.
#include "e2e.h"
#include "support.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

// The server every test here runs the demo on.
xvfb screen;

// On the 640x480 server the demo fills the screen, full screen or in a
// window the library's configuration chose: 2x2 blocks, 640x400 at (0, 40).
const int screen_w = 640, screen_h = 480;
const int picture_x = 0, picture_y = 40, picture_w = 640, picture_h = 400;

// The picture the demo shows, once a window of the screen's size shows it
// (full screen: a child of the full-screen window; windowed: the named
// window itself).
look look_at_frame()
{
   XSync(screen.x, False);
   if (!find_viewable_window(screen.x, screen_w, screen_h))
      return look();
   return look_at(grab(screen.x, DefaultRootWindow(screen.x), picture_x, picture_y, picture_w, picture_h));
}

// Waits until the demo has set its terminal up (its first kbhit).
bool wait_raw_mode(process &d, std::chrono::milliseconds limit = 5s)
{
   return wait_until([&] { return raw_mode_on(d) || poll_process(d); }, limit) && raw_mode_on(d);
}

// Waits until the window shows a textured frame (or the demo has ended).
look wait_tube(process &d, std::chrono::milliseconds limit = 5s)
{
   look l;
   wait_until(
      [&] {
         if (poll_process(d))
            return true;
         l = look_at_frame();
         return textured(l);
      },
      limit, 50ms);
   return l;
}

Window named_demo_window()
{
   return find_window_named(screen.x, "tube_demo");
}

// ---- fixture -------------------------------------------------------------------------

class demo_e2e : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      start_xvfb(screen, screen_w, screen_h, 16);
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(screen);
   }

   void SetUp() override
   {
      if (screen.display.empty())
         GTEST_SKIP() << screen.problem;
      ASSERT_TRUE(demo_built());
   }

   // A fresh directory, removed at the end of the test.
   std::string make_dir()
   {
      return dirs.emplace_back().path;
   }

   std::deque<temp_dir> dirs;
};

// ---- tests -------------------------------------------------------------------------------

// On a terminal: the tube shows, the terminal is in raw mode without echo
// meanwhile, a key ends the demo with status 0 and the settings come back.
TEST_F(demo_e2e, terminal_key_ends_it_and_restores_the_terminal)
{
   process d;
   ASSERT_TRUE(start_process(d, demo_program(screen)));
   ASSERT_TRUE(wait_raw_mode(d)) << "the terminal never went to raw mode; " << d.err;
   look look = wait_tube(d);
   EXPECT_TRUE(textured(look)) << "window found " << look.found << ", " << look.colours << " colours, "
                               << look.black_share * 100 << "% black";
   ASSERT_FALSE(poll_process(d)) << "ended by itself: " << describe_status(d.status) << "\n" << d.err;
   // Only canonical mode and echo are off; the library's keyboard driver,
   // installed by now, has left the terminal alone.
   termios during;
   ASSERT_EQ(tcgetattr(d.terminal_slave, &during), 0);
   EXPECT_EQ(during.c_lflag, d.before.c_lflag & ~tcflag_t(ICANON | ECHO));
   EXPECT_EQ(during.c_iflag, d.before.c_iflag);
   EXPECT_EQ(during.c_oflag, d.before.c_oflag);
   EXPECT_EQ(during.c_cflag, d.before.c_cflag);
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key on the terminal did not end it"));
   EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
}

// Two codes typed before the start: exactly one frame (one retrace wait),
// one code consumed, the second left waiting on the terminal.
TEST_F(demo_e2e, key_typed_ahead_gives_exactly_one_frame)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   std::string trace = make_dir() + "/trace";
   process d;
   program p = demo_program(screen);
   p.input = "ab";
   ASSERT_TRUE(start_process(d, traced(p, trace)));
   ASSERT_TRUE(wait_exit(d, 5s)) << "a key typed ahead did not end it";
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
   EXPECT_EQ(retrace_waits(trace).size(), 1u) << "frames shown";
   EXPECT_TRUE(terminal_restored(d));
   EXPECT_EQ(unread_input(d), "b");
}

// The demo in the mode GFX_AUTODETECT picks on Xvfb (fullscreen, which
// grabs the keyboard) or, through the library's configuration, windowed.
program window_mode(bool windowed, const std::string &config_dir)
{
   program p = demo_program(screen);   // on a terminal that offers no key, to see it restored
   if (windowed) {
      std::ofstream(config_dir + "/allegro.cfg") << "[graphics]\ngfx_card = XWIN\n";
      p.env.push_back("ALLEGRO=" + config_dir);
   }
   return p;
}

bool named_window_viewable()
{
   return window_geometry(screen.x, named_demo_window()).viewable;
}

// Any window on the screen, full screen or not.
bool some_window_viewable()
{
   for (Window w : all_windows(screen.x))
      if (window_geometry(screen.x, w).viewable)
         return true;
   return false;
}

// A key pressed in the window ends it (the terminal offers none), and the
// terminal is restored.
TEST_F(demo_e2e, key_in_the_window_ends_it)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
      process d;
      ASSERT_TRUE(start_process(d, window_mode(windowed, make_dir())));
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err;
      EXPECT_EQ(named_window_viewable(), windowed);
      if (windowed) {
         // No window manager: give the window the keyboard as one would.
         std::string id = std::to_string(named_demo_window());
         EXPECT_EQ(run_tool({"xdotool", "mousemove", "--sync", "100", "100"}, screen.display), 0);
         EXPECT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}, screen.display), 0);
      }
      std::this_thread::sleep_for(100ms);
      ASSERT_FALSE(poll_process(d)) << "ended by itself: " << describe_status(d.status);
      EXPECT_EQ(run_tool({"xdotool", "key", "a"}, screen.display), 0);
      ASSERT_TRUE(wait_exit(d, 3s)) << "a key in the window did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_TRUE(terminal_restored(d));
   }
}

// The close button (the WM_DELETE_WINDOW message a window manager sends
// for it) ends the demo as a key does, the terminal restored.
TEST_F(demo_e2e, close_button_ends_it)
{
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
      process d;
      ASSERT_TRUE(start_process(d, window_mode(windowed, make_dir())));
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err;
      std::this_thread::sleep_for(100ms);
      Window w = named_demo_window();
      ASSERT_NE(w, Window(0)) << "no window named tube_demo";
      send_close_message(screen.x, w);
      ASSERT_TRUE(wait_exit(d, 3s)) << "the close message did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_TRUE(terminal_restored(d));
   }
}

// End of file on stdin is no key; a byte from a pipe is one.
TEST_F(demo_e2e, stdin_end_of_file_is_not_a_key)
{
   struct row {
      const char *name;
      stdin_from in;
      const char *input;   // written to the pipe, which is then closed
      bool ends;
   };
   for (row r : {row{"/dev/null", stdin_from::dev_null, "", false},
                 row{"closed empty pipe", stdin_from::pipe, "", false},
                 row{"pipe holding a key", stdin_from::pipe, "k", true}}) {
      SCOPED_TRACE(r.name);
      process d;
      program p = demo_program(screen);
      p.in = r.in;
      p.input = r.input;
      p.close_stdin = true;
      ASSERT_TRUE(start_process(d, p));
      if (r.ends) {
         ASSERT_TRUE(wait_exit(d, 3s)) << "still running";
         EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
         continue;
      }
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err;
      std::this_thread::sleep_for(1s);
      ASSERT_FALSE(poll_process(d)) << "ended: " << describe_status(d.status) << "\n" << d.err;
      kill(d.pid, SIGTERM);
      ASSERT_TRUE(wait_exit(d, 3s)) << "SIGTERM did not end it";
      EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == SIGTERM) << describe_status(d.status);
   }
}

// A signal ends the demo by that signal, with the terminal restored and the
// window gone: right after the terminal was set up (the first frame) and
// once the tube runs.
TEST_F(demo_e2e, signals_restore_the_terminal)
{
   struct row {
      int sig;
      bool running;
   };
   for (row r : {row{SIGINT, false}, row{SIGTERM, false}, row{SIGHUP, false}, row{SIGINT, true},
                 row{SIGTERM, true}, row{SIGHUP, true}}) {
      int sig = r.sig;
      SCOPED_TRACE(std::string(strsignal(sig)) + (r.running ? ", running" : ", first frame"));
      process d;
      ASSERT_TRUE(start_process(d, demo_program(screen)));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      if (r.running) {
         ASSERT_TRUE(textured(wait_tube(d))) << d.err;
      }
      kill(d.pid, sig);
      ASSERT_TRUE(wait_exit(d, 3s)) << "the signal did not end it";
      EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == sig) << describe_status(d.status) << "\n"
                                                                      << d.err;
      EXPECT_FALSE(WCOREDUMP(d.status)) << "it crashed on the way out";
      EXPECT_TRUE(terminal_restored(d));
      // Quietly: nothing on stderr or the terminal, so not the library's
      // "Shutting down Allegro due to signal" either.
      EXPECT_EQ(d.err, "");
      EXPECT_EQ(d.out, "") << "on the terminal";
      XSync(screen.x, False);
      EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
   }
}

// Ctrl-C typed on the terminal of a shell's foreground job: the demo ends
// by SIGINT (a shell shows status 130) with nothing printed and the terminal
// as it was.
TEST_F(demo_e2e, ctrl_c_on_the_terminal_ends_it_quietly)
{
   process d;
   program p = demo_program(screen);
   p.as_job = true;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << d.out;
   ASSERT_TRUE(textured(wait_tube(d))) << d.out;
   ASSERT_TRUE(send_input(d, "\x03"));
   ASSERT_TRUE(wait_exit(d, 3s)) << "Ctrl-C did not end it";
   EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == SIGINT) << describe_status(d.status) << "\n"
                                                                     << d.err;
   EXPECT_EQ(d.err, "");
   EXPECT_EQ(d.out, "") << "on the terminal";
   EXPECT_TRUE(terminal_restored(d));
   EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
}

// A signal the demo was started with ignored (as a shell without job
// control starts a background job, or nohup) stays ignored, though the
// library installs a handler for it; a key still ends the demo.
TEST_F(demo_e2e, signals_ignored_at_the_start_stay_ignored)
{
   process d;
   program p = demo_program(screen);
   p.args = {"bash", "-c", "trap '' INT HUP; exec \"$0\"", demo_path()};
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_raw_mode(d)) << d.err;
   ASSERT_TRUE(textured(wait_tube(d))) << d.err;
   kill(d.pid, SIGINT);
   kill(d.pid, SIGHUP);
   std::this_thread::sleep_for(300ms);
   ASSERT_FALSE(poll_process(d)) << "ended: " << describe_status(d.status) << "\n" << d.err;
   EXPECT_TRUE(raw_mode_on(d)) << "the terminal was put back while it runs";
   ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key did not end it"));
   EXPECT_EQ(d.err, "");
}

// Under a shell: what it reports for a demo ended by SIGTERM, while its
// loop runs (stdin /dev/null, so no key ends it first).
TEST_F(demo_e2e, a_shell_sees_128_plus_the_signal)
{
   process d;
   program p = demo_program(screen);
   p.in = stdin_from::dev_null;
   p.args = {"bash", "-c", "\"$0\" & echo \"pid $!\"; wait $!; echo \"status $?\"", demo_path()};
   ASSERT_TRUE(start_process(d, p));
   pid_t demo = 0;
   ASSERT_TRUE(wait_until(
      [&] {
         poll_process(d);
         return std::sscanf(d.out.c_str(), "pid %d", &demo) == 1;
      },
      5s));
   ASSERT_TRUE(textured(wait_tube(d))) << d.err;
   kill(demo, SIGTERM);
   ASSERT_TRUE(wait_exit(d, 5s)) << "SIGTERM did not end it";
   EXPECT_NE(d.out.find("status 143\n"), std::string::npos) << d.out;
   EXPECT_EQ(d.err, "");
}

// About 70 frames a second, timed by the demo's own retrace waits.
TEST_F(demo_e2e, frame_rate_near_70)
{
   if (std::string why = missing_tool("strace", "strace"); !why.empty())
      GTEST_SKIP() << why;
   std::string trace = make_dir() + "/trace";
   process d;
   ASSERT_TRUE(start_process(d, traced(demo_program(screen), trace)));
   ASSERT_TRUE(wait_raw_mode(d, 10s)) << d.err;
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

// A texture that cannot be loaded: status 1, a message naming the file and
// the directory it was looked for in, the terminal restored.
void expect_texture_failure(const process &d, const std::string &dir)
{
   EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
   EXPECT_NE(d.err.find("XMetal.pcx"), std::string::npos) << d.err;
   EXPECT_NE(d.err.find(fs::canonical(dir).string()), std::string::npos) << d.err;
   EXPECT_TRUE(terminal_restored(d));
}

// An unusable texture: a message naming the file and the directory, status
// 1, no window left, the terminal as it was.
TEST_F(demo_e2e, texture_failures)
{
   struct row {
      const char *name;
      void (*make)(const std::string &dir);
   };
   const row rows[] = {
      {"missing", [](const std::string &) {}},
      {"a directory", [](const std::string &dir) { fs::create_directory(dir + "/XMetal.pcx"); }},
      {"malformed",
       [](const std::string &dir) { std::ofstream(dir + "/XMetal.pcx") << "not a picture at all\n"; }},
      {"truncated",
       [](const std::string &dir) {
          fs::copy_file(demo_build_dir() + "/XMetal.pcx", dir + "/XMetal.pcx");
          fs::resize_file(dir + "/XMetal.pcx", 100);
       }},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::string dir = make_dir();
      r.make(dir);
      process d;
      program p = demo_program(screen);
      p.dir = dir;
      ASSERT_TRUE(start_process(d, p));
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      expect_texture_failure(d, dir);
      EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
   }
}

// The first file under dir named `name`, or "".
std::string find_file(const std::string &dir, const std::string &name)
{
   for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir))
      if (e.path().filename() == name && !e.is_directory())
         return e.path().string();
   return "";
}

// Installed into a scratch prefix and run from elsewhere, the demo finds its
// texture in the prefix's data directory, and still does once the prefix
// has moved; one in the current directory comes first; with neither, the
// message names both places.
TEST_F(demo_e2e, installed_demo_finds_its_texture)
{
   if (std::string why = missing_tool("cmake", "cmake"); !why.empty())
      GTEST_SKIP() << why;
   const std::string scratch = make_dir();
   run_result inst = run(command({"cmake", "--install", demo_build_dir(), "--prefix", scratch + "/first"},
                                 stdin_from::dev_null),
                         120s);
   ASSERT_TRUE(inst.finished && WIFEXITED(inst.status) && WEXITSTATUS(inst.status) == 0)
      << describe_status(inst.status) << "\n" << inst.out << inst.err;
   if (find_file(scratch + "/first", "tube_demo").empty())
      GTEST_SKIP() << "this build installs no demo (TUBEFX_INSTALL is off)";
   ASSERT_NE(find_file(scratch + "/first", "XMetal.pcx"), "") << "no texture installed";
   fs::rename(scratch + "/first", scratch + "/moved");
   const std::string prefix = scratch + "/moved";
   const std::string demo = find_file(prefix, "tube_demo");
   const std::string texture = fs::canonical(find_file(prefix, "XMetal.pcx")).string();

   auto run_from = [&](const std::string &dir, process &d) {
      program p = demo_program(screen);
      p.args[0] = demo;
      p.dir = dir;
      return start_process(d, p);
   };
   {
      SCOPED_TRACE("moved prefix, run from another directory");
      process d;
      ASSERT_TRUE(run_from(make_dir(), d));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      look l = wait_tube(d);
      EXPECT_TRUE(textured(l)) << l.colours << " colours, " << l.black_share * 100 << "% black; " << d.err;
      ASSERT_NO_FATAL_FAILURE(quit_with_key(d, 3s, "a key did not end it"));
   }
   {
      SCOPED_TRACE("the current directory first");
      std::string dir = make_dir();
      std::ofstream(dir + "/XMetal.pcx") << "not a picture\n";
      process d;
      ASSERT_TRUE(run_from(dir, d));
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
      EXPECT_EQ(d.err, "tube_demo: cannot load the texture " + fs::canonical(dir).string() +
                          "/XMetal.pcx: not a PCX image that can be loaded\n");
   }
   {
      SCOPED_TRACE("neither");
      fs::remove(texture);
      std::string dir = make_dir();
      process d;
      ASSERT_TRUE(run_from(dir, d));
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
      EXPECT_EQ(d.err, "tube_demo: cannot find the texture XMetal.pcx: neither " + fs::canonical(dir).string() +
                          "/XMetal.pcx (the current directory) nor " + texture + " (the installed data) exists\n");
      EXPECT_TRUE(terminal_restored(d));
      EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
   }
}

TEST_F(demo_e2e, unreadable_texture)
{
   if (geteuid() == 0)
      GTEST_SKIP() << "running as root: file permissions do not stop root from reading";
   std::string dir = make_dir();
   fs::copy_file(demo_build_dir() + "/XMetal.pcx", dir + "/XMetal.pcx");
   chmod((dir + "/XMetal.pcx").c_str(), 0);
   process d;
   program p = demo_program(screen);
   p.dir = dir;
   ASSERT_TRUE(start_process(d, p));
   ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
   expect_texture_failure(d, dir);
}

// No X server to talk to: one line that says why (and, without DISPLAY, how
// to get a virtual one), status 1.
TEST_F(demo_e2e, no_display)
{
   struct row {
      const char *name;
      std::string display;
      const char *mentions;
   };
   for (const row &r : {row{"DISPLAY unset", "", "DISPLAY is not set"},
                        row{"DISPLAY empty", "=", "DISPLAY is not set"},
                        row{"no server there", ":4999", "cannot open the X display :4999"}}) {
      SCOPED_TRACE(r.name);
      process d;
      program p = demo_program(screen);
      p.env.push_back(r.display.empty() ? "DISPLAY" : r.display == "=" ? "DISPLAY=" : "DISPLAY=" + r.display);
      ASSERT_TRUE(start_process(d, p));
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err;
      EXPECT_EQ(d.err.rfind(std::string("tube_demo: ") + r.mentions, 0), 0u) << d.err;
      EXPECT_EQ(d.err.find('\n'), d.err.size() - 1) << "one line: " << d.err;
      if (r.display.empty() || r.display == "=") {
         EXPECT_NE(d.err.find("Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 tube_demo"), std::string::npos) << d.err;
      }
      EXPECT_EQ(d.out, "") << "on the terminal";
      EXPECT_TRUE(terminal_restored(d));
   }
}

// ---- the command line ---------------------------------------------------------------

// --help and --version answer on stdout with status 0, option errors on
// stderr with a one-line reason, a pointer to --help and status 2; none
// opens a window.
TEST_F(demo_e2e, command_line_answers_without_a_window)
{
   struct row {
      std::vector<std::string> args;
      int status;
      const char *says;   // on the terminal (0) or stderr (2)
   };
   const row rows[] = {
      {{"--help"}, 0, "usage: tube_demo"},
      {{"--version"}, 0, "tube_demo " TUBE_DEMO_VERSION},
      {{"--bogus"}, 2, "unknown option \"--bogus\""},
      {{"--scale=0"}, 2, "--scale needs a whole number from 1 to 16"},
      {{"--scale=3"}, 2,
       "--scale=3 gives a 960x600 picture, larger than the 640x480 screen; the largest that fits is --scale=2"},
      {{"--window", "--aspect", "--scale=3"}, 2, "--scale=3 gives a 960x800 picture"},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.args[0]);
      process d;
      ASSERT_TRUE(start_process(d, demo_program(screen, r.args)));
      bool saw_window = false;
      wait_until(
         [&] {
            saw_window = saw_window || some_window_viewable();
            return poll_process(d);
         },
         5s, 2ms);
      ASSERT_TRUE(wait_exit(d, 1s)) << "still running";
      EXPECT_EQ(describe_status(d.status), "exit status " + std::to_string(r.status));
      const std::string &text = r.status == 0 ? d.out : d.err;
      EXPECT_NE(text.find(r.says), std::string::npos) << text;
      if (r.status == 2) {
         EXPECT_EQ(d.err.rfind("tube_demo: ", 0), 0u) << d.err;
         EXPECT_EQ(d.err.substr(d.err.find('\n') + 1), "Try 'tube_demo --help'.\n")
            << "one line of reason, then the pointer to --help: " << d.err;
      } else {
         EXPECT_EQ(d.err, "");
      }
      EXPECT_FALSE(saw_window);
      EXPECT_TRUE(terminal_restored(d));
   }
}

// --window opens a window the size of the picture, named tube_demo: 320x200
// within 90% of 640x480, or 640x400 at --scale=2; a key ends it.
TEST_F(demo_e2e, window_takes_the_size_of_the_picture)
{
   struct row {
      std::vector<std::string> args;
      int w, h;
   };
   for (const row &r : {row{{"--window"}, 320, 200}, row{{"--scale=2", "--window"}, 640, 400}}) {
      SCOPED_TRACE(r.args.size() == 1 ? "--window" : "--scale=2 --window");
      process d;
      ASSERT_TRUE(start_process(d, demo_program(screen, r.args)));
      ASSERT_TRUE(wait_raw_mode(d)) << d.err;
      // Its size once it shows the tube: the library sizes it before mapping it.
      look l;
      wait_until(
         [&] {
            if (poll_process(d))
               return true;
            window_info g = window_geometry(screen.x, named_demo_window());
            l = g.viewable ? look_at(grab(screen.x, named_demo_window(), 0, 0, g.w, g.h)) : look();
            return textured(l);
         },
         5s, 20ms);
      window_info g = window_geometry(screen.x, named_demo_window());
      ASSERT_TRUE(g.exists) << "no window named tube_demo; " << d.err;
      EXPECT_TRUE(g.viewable);
      EXPECT_EQ(g.w, r.w);
      EXPECT_EQ(g.h, r.h);
      EXPECT_TRUE(textured(l)) << l.colours << " colours, " << l.black_share * 100 << "% black";
      ASSERT_FALSE(poll_process(d)) << describe_status(d.status) << d.err;
      ASSERT_TRUE(send_input(d, "q"));
      ASSERT_TRUE(wait_exit(d, 3s));
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err;
      EXPECT_TRUE(terminal_restored(d));
   }
}

}   // namespace
