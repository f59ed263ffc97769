// The real tube_demo on a real X server: a private Xvfb started here, the
// demo on a pseudo-terminal (or with a pipe or /dev/null on stdin), its
// window read back through Xlib, keys typed on the terminal or pressed in
// the window (xdotool), the window's close message sent as a window manager
// sends it, signals, and the start-up failures.  Frames are counted without
// any help from the demo: every frame waits once for the retrace, an
// absolute clock_nanosleep on CLOCK_MONOTONIC, which strace records with
// its time.  Every wait has a deadline; a demo still running at the end of
// a test is killed with its whole process group.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Names that Xlib defines as macros and GoogleTest uses.
#undef None
#undef Bool

#include "support.h"

#include "retrace.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// ---- small process helpers ------------------------------------------------------

bool on_path(const std::string &tool)
{
   const char *path = std::getenv("PATH");
   std::stringstream dirs(path ? path : "/usr/bin:/bin");
   std::string dir;
   while (std::getline(dirs, dir, ':'))
      if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
         return true;
   return false;
}

void set_nonblocking(int fd)
{
   fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void drain(int fd, std::string &into)
{
   if (fd < 0)
      return;
   char buf[4096];
   ssize_t n;
   while ((n = read(fd, buf, sizeof buf)) > 0)
      into.append(buf, size_t(n));
}

// Runs a tool to completion (at most `limit`), its output discarded.
// Returns its wait status, or -1 when it could not run or took too long.
int run_tool(std::vector<std::string> args, const std::string &display, std::chrono::milliseconds limit = 5s)
{
   pid_t pid = fork();
   if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      setenv("DISPLAY", display.c_str(), 1);
      std::vector<char *> argv;
      for (auto &a : args)
         argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
   }
   if (pid < 0)
      return -1;
   auto end = clock_type::now() + limit;
   int status;
   while (waitpid(pid, &status, WNOHANG) == 0) {
      if (clock_type::now() > end) {
         kill(pid, SIGKILL);
         waitpid(pid, &status, 0);
         return -1;
      }
      std::this_thread::sleep_for(10ms);
   }
   return status;
}

std::string describe_status(int status)
{
   if (WIFEXITED(status))
      return "exit status " + std::to_string(WEXITSTATUS(status));
   if (WIFSIGNALED(status))
      return std::string("killed by signal ") + strsignal(WTERMSIG(status));
   return "status " + std::to_string(status);
}

// ---- the X server ------------------------------------------------------------------

pid_t xvfb_pid = -1;
std::string xvfb_display;   // ":N" once the server accepts connections
std::string xvfb_problem;   // why there is none
Display *x = nullptr;       // our own connection to it

int ignore_x_errors(Display *, XErrorEvent *)
{
   return 0;   // a window may vanish between two requests
}

void start_xvfb()
{
   if (!on_path("Xvfb")) {
      xvfb_problem = "Xvfb is not installed (Debian package xvfb; scripts/test.sh installs it)";
      return;
   }
   int ready[2];
   if (pipe(ready) != 0) {
      xvfb_problem = "pipe failed";
      return;
   }
   xvfb_pid = fork();
   if (xvfb_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlive the tests
      close(ready[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(ready[1]);
      // -displayfd: the server picks a free display and writes its number
      // once it accepts connections.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x16", "-nolisten", "tcp",
             "-noreset", static_cast<char *>(nullptr));
      _exit(127);
   }
   close(ready[1]);
   std::string number;
   auto end = clock_type::now() + 10s;
   while (clock_type::now() < end && number.find('\n') == std::string::npos) {
      pollfd p = {ready[0], POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
         char buf[32];
         ssize_t n = read(ready[0], buf, sizeof buf);
         if (n <= 0)
            break;
         number.append(buf, size_t(n));
      }
   }
   close(ready[0]);
   if (number.find('\n') == std::string::npos) {
      xvfb_problem = "Xvfb did not start within 10 s";
      return;
   }
   xvfb_display = ":" + number.substr(0, number.find('\n'));
   x = XOpenDisplay(xvfb_display.c_str());
   if (!x) {
      xvfb_problem = "cannot connect to Xvfb at " + xvfb_display;
      xvfb_display.clear();
      return;
   }
   XSetErrorHandler(ignore_x_errors);
}

void stop_xvfb()
{
   if (x)
      XCloseDisplay(x);
   x = nullptr;
   if (xvfb_pid > 0) {
      kill(xvfb_pid, SIGTERM);
      int status;
      auto end = clock_type::now() + 5s;
      while (waitpid(xvfb_pid, &status, WNOHANG) == 0) {
         if (clock_type::now() > end) {
            kill(xvfb_pid, SIGKILL);
            waitpid(xvfb_pid, &status, 0);
            break;
         }
         std::this_thread::sleep_for(10ms);
      }
   }
   xvfb_pid = -1;
}

void collect_windows(Window w, std::vector<Window> &out)
{
   Window root, parent, *children = nullptr;
   unsigned n = 0;
   if (!XQueryTree(x, w, &root, &parent, &children, &n))
      return;
   for (unsigned i = 0; i < n; i++) {
      out.push_back(children[i]);
      collect_windows(children[i], out);
   }
   if (children)
      XFree(children);
}

std::vector<Window> all_windows()
{
   std::vector<Window> out;
   collect_windows(DefaultRootWindow(x), out);
   return out;
}

// The window the library names after the program (it takes WM messages).
Window named_demo_window()
{
   for (Window w : all_windows()) {
      char *name = nullptr;
      bool match = XFetchName(x, w, &name) && name && std::strcmp(name, "tube_demo") == 0;
      if (name)
         XFree(name);
      if (match)
         return w;
   }
   return 0;
}

// On the 640x480 server the demo fills the screen, fullscreen or in a
// window the library's configuration chose: 2x2 blocks, 640x400 at (0, 40).
const int screen_w = 640, screen_h = 480, block = 2, picture_y = 40;

// The visible window that shows the frames, the size of the screen.
Window frame_window()
{
   for (Window w : all_windows()) {
      XWindowAttributes a;
      if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable && a.width == screen_w &&
          a.height == screen_h)
         return w;
   }
   return 0;
}

struct frame_look {
   bool found = false;
   size_t colours = 0;
   double black_share = 1.0;
};

// A screenshot of the frame window: how many colours, how much black.
frame_look look_at_frame()
{
   frame_look look;
   XSync(x, False);
   Window w = frame_window();
   if (!w)
      return look;
   XImage *img = XGetImage(x, w, 0, picture_y, 320 * block, 200 * block, AllPlanes, ZPixmap);
   if (!img)
      return look;
   look.found = true;
   std::set<unsigned long> colours;
   long black = 0;
   for (int yy = 0; yy < 200; yy++)
      for (int xx = 0; xx < 320; xx++) {
         unsigned long p = XGetPixel(img, xx * block, yy * block);
         colours.insert(p);
         black += p == 0;
      }
   XDestroyImage(img);
   look.colours = colours.size();
   look.black_share = double(black) / (320 * 200);
   return look;
}

bool textured(const frame_look &l)
{
   return l.found && l.colours >= 64 && l.black_share < 0.1;
}

void send_close_message(Window w)
{
   XEvent ev = {};
   ev.xclient.type = ClientMessage;
   ev.xclient.window = w;
   ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
   ev.xclient.format = 32;
   ev.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
   ev.xclient.data.l[1] = CurrentTime;
   XSendEvent(x, w, False, NoEventMask, &ev);
   XFlush(x);
}

// ---- the demo ----------------------------------------------------------------------

enum class input { terminal, dev_null, closed_pipe, pipe_with_key };

struct demo_options {
   input in = input::terminal;
   std::string dir = TUBE_BUILD_DIR;
   std::string display = "xvfb";   // "xvfb", "" for unset, or a display name
   std::string typed_ahead;        // written to the terminal before the start
   std::string trace_file;         // run under strace, the retrace waits recorded here
   std::string config_dir;         // the library's configuration directory (ALLEGRO)
   std::vector<std::string> args;  // the demo's command line
};

demo_options with_input(input in)
{
   demo_options o;
   o.in = in;
   return o;
}

struct demo {
   pid_t pid = -1;    // the demo, or strace running it; leads its own process group
   int master = -1;   // the terminal's master side
   int slave = -1;    // kept open here to read the terminal's settings
   int err = -1;      // the demo's stderr
   std::string err_text;
   std::string terminal_out;
   termios before = {};
   bool done = false;
   int status = 0;
};

// Every demo a test starts; the fixture kills what is still running.
std::deque<demo> demos;

demo &new_demo()
{
   return demos.emplace_back();
}

// Keeps a demo's output flowing and notices its exit.
bool poll_demo(demo &d)
{
   drain(d.master, d.terminal_out);
   drain(d.err, d.err_text);
   if (!d.done && waitpid(d.pid, &d.status, WNOHANG) == d.pid) {
      d.done = true;
      drain(d.master, d.terminal_out);
      drain(d.err, d.err_text);
   }
   return d.done;
}

bool wait_exit(demo &d, std::chrono::milliseconds limit)
{
   auto end = clock_type::now() + limit;
   while (!poll_demo(d)) {
      if (clock_type::now() > end)
         return false;
      std::this_thread::sleep_for(5ms);
   }
   // Whatever it left behind in its process group goes too.
   kill(-d.pid, SIGKILL);
   return true;
}

void kill_demo(demo &d)
{
   if (d.pid > 0 && !d.done) {
      kill(-d.pid, SIGKILL);
      waitpid(d.pid, &d.status, 0);
      d.done = true;
   }
   for (int *fd : {&d.master, &d.slave, &d.err})
      if (*fd >= 0) {
         close(*fd);
         *fd = -1;
      }
}

void start_demo(demo &d, const demo_options &o)
{
   int err_pipe[2], in_pipe[2] = {-1, -1};
   ASSERT_EQ(pipe(err_pipe), 0);
   if (o.in == input::terminal) {
      ASSERT_EQ(openpty(&d.master, &d.slave, nullptr, nullptr, nullptr), 0);
      ASSERT_EQ(tcgetattr(d.slave, &d.before), 0);
      if (!o.typed_ahead.empty()) {
         ASSERT_EQ(write(d.master, o.typed_ahead.data(), o.typed_ahead.size()),
                   ssize_t(o.typed_ahead.size()));
      }
   } else if (o.in != input::dev_null) {
      ASSERT_EQ(pipe(in_pipe), 0);
   }
   std::string display = o.display == "xvfb" ? xvfb_display : o.display;
   d.pid = fork();
   ASSERT_GE(d.pid, 0);
   if (d.pid == 0) {
      if (o.in == input::terminal) {
         close(d.master);
         login_tty(d.slave);   // own session, the terminal its controlling one, on 0, 1 and 2
      } else {
         setsid();
         int null = open("/dev/null", O_RDWR);
         dup2(o.in == input::dev_null ? null : in_pipe[0], 0);
         dup2(null, 1);
         if (in_pipe[1] >= 0)
            close(in_pipe[1]);
      }
      dup2(err_pipe[1], 2);
      close(err_pipe[0]);
      close(err_pipe[1]);
      if (chdir(o.dir.c_str()) != 0)
         _exit(126);
      if (o.config_dir.empty())
         unsetenv("ALLEGRO");
      else
         setenv("ALLEGRO", o.config_dir.c_str(), 1);
      if (display.empty())
         unsetenv("DISPLAY");
      else
         setenv("DISPLAY", display.c_str(), 1);
      std::vector<std::string> argv_text = {"tube_demo"};
      argv_text.insert(argv_text.end(), o.args.begin(), o.args.end());
      std::vector<char *> argv;
      for (auto &a : argv_text)
         argv.push_back(a.data());
      argv.push_back(nullptr);
      if (o.trace_file.empty()) {
         execv(TUBE_DEMO_PATH, argv.data());
         _exit(127);
      }
      // LeakSanitizer cannot run under ptrace (a sanitizer build would fail
      // at exit); the runs without strace still check for leaks.
      const char *asan = std::getenv("ASAN_OPTIONS");
      std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
      execlp("strace", "strace", "-f", "-qq", "-ttt", "-e", "trace=clock_nanosleep", "-o",
             o.trace_file.c_str(), TUBE_DEMO_PATH, static_cast<char *>(nullptr));
      _exit(127);
   }
   close(err_pipe[1]);
   d.err = err_pipe[0];
   set_nonblocking(d.err);
   if (d.master >= 0)
      set_nonblocking(d.master);
   if (in_pipe[0] >= 0) {
      close(in_pipe[0]);
      if (o.in == input::pipe_with_key) {
         ASSERT_EQ(write(in_pipe[1], "k", 1), 1);
      }
      close(in_pipe[1]);   // the closed pipe is at its end; the key stays readable before it
   }
}

bool raw_mode_on(const demo &d)
{
   termios t;
   return tcgetattr(d.slave, &t) == 0 && !(t.c_lflag & (ICANON | ECHO));
}

// Waits until the demo has set its terminal up (its first kbhit).
bool wait_raw_mode(demo &d, std::chrono::milliseconds limit = 5s)
{
   auto end = clock_type::now() + limit;
   while (!raw_mode_on(d)) {
      if (poll_demo(d) || clock_type::now() > end)
         return false;
      std::this_thread::sleep_for(5ms);
   }
   return true;
}

// Waits until the window shows a textured frame.
frame_look wait_tube(demo &d, std::chrono::milliseconds limit = 5s)
{
   auto end = clock_type::now() + limit;
   frame_look look;
   while (!poll_demo(d) && clock_type::now() < end) {
      look = look_at_frame();
      if (textured(look))
         break;
      std::this_thread::sleep_for(50ms);
   }
   return look;
}

::testing::AssertionResult terminal_restored(const demo &d)
{
   termios now;
   if (tcgetattr(d.slave, &now) != 0)
      return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
   if (now.c_iflag != d.before.c_iflag || now.c_oflag != d.before.c_oflag ||
       now.c_cflag != d.before.c_cflag || now.c_lflag != d.before.c_lflag ||
       std::memcmp(now.c_cc, d.before.c_cc, sizeof now.c_cc) != 0)
      return ::testing::AssertionFailure()
             << "terminal settings differ: lflag " << hex(now.c_lflag) << " was " << hex(d.before.c_lflag);
   return ::testing::AssertionSuccess();
}

// What is still waiting to be read on the terminal (read without waiting).
std::string unread_input(const demo &d)
{
   termios t = d.before;
   t.c_lflag &= ~tcflag_t(ICANON | ECHO);
   t.c_cc[VMIN] = 0;
   t.c_cc[VTIME] = 0;
   tcsetattr(d.slave, TCSANOW, &t);
   std::string s;
   char buf[64];
   ssize_t n;
   while ((n = read(d.slave, buf, sizeof buf)) > 0)
      s.append(buf, size_t(n));
   tcsetattr(d.slave, TCSANOW, &d.before);
   return s;
}

// The retrace waits of the demo's main thread, as strace recorded them:
// the wall-clock time of each, in seconds.
std::vector<double> retrace_waits(const std::string &trace_file)
{
   std::ifstream in(trace_file);
   std::string line;
   std::vector<double> times;
   while (std::getline(in, line)) {
      std::istringstream words(line);
      long tid;
      double t;
      std::string call;
      if (!(words >> tid >> t >> call))
         continue;
      if (call.rfind("clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME", 0) == 0 ||
          (call == "clock_nanosleep(CLOCK_MONOTONIC," && line.find("TIMER_ABSTIME") != std::string::npos))
         times.push_back(t);
   }
   return times;
}

std::string temp_dir()
{
   std::string tmpl = (fs::temp_directory_path() / "tube_e2e_XXXXXX").string();
   if (!mkdtemp(tmpl.data()))
      return "";
   return tmpl;
}

// ---- fixture -------------------------------------------------------------------------

class demo_e2e : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      start_xvfb();
   }
   static void TearDownTestSuite()
   {
      stop_xvfb();
   }

   void SetUp() override
   {
      if (xvfb_display.empty())
         GTEST_SKIP() << xvfb_problem;
      ASSERT_EQ(access(TUBE_DEMO_PATH, X_OK), 0) << TUBE_DEMO_PATH << " is not built";
      ASSERT_EQ(access(TUBE_BUILD_DIR "/XMetal.pcx", R_OK), 0) << "XMetal.pcx is not built";
   }

   void TearDown() override
   {
      for (demo &d : demos)
         kill_demo(d);
      demos.clear();
      for (auto &dir : dirs)
         fs::remove_all(dir);
   }

   std::string make_dir()
   {
      std::string dir = temp_dir();
      dirs.push_back(dir);
      return dir;
   }

   std::vector<std::string> dirs;
};

void need_tool(const char *tool, const char *package)
{
   if (!on_path(tool))
      GTEST_SKIP() << tool << " is not installed (Debian package " << package
                   << "; scripts/test.sh installs it)";
}

// ---- tests -------------------------------------------------------------------------------

// On a terminal: the tube shows, the terminal is in raw mode without echo
// meanwhile, a key ends the demo with status 0 and the settings come back.
TEST_F(demo_e2e, terminal_key_ends_it_and_restores_the_terminal)
{
   demo &d = new_demo();
   start_demo(d, {});
   ASSERT_TRUE(wait_raw_mode(d)) << "the terminal never went to raw mode; " << d.err_text;
   frame_look look = wait_tube(d);
   EXPECT_TRUE(textured(look)) << "window found " << look.found << ", " << look.colours << " colours, "
                               << look.black_share * 100 << "% black";
   ASSERT_FALSE(poll_demo(d)) << "ended by itself: " << describe_status(d.status) << "\n" << d.err_text;
   // Only canonical mode and echo are off; the library's keyboard driver,
   // installed by now, has left the terminal alone.
   termios during;
   ASSERT_EQ(tcgetattr(d.slave, &during), 0);
   EXPECT_EQ(during.c_lflag, d.before.c_lflag & ~tcflag_t(ICANON | ECHO));
   EXPECT_EQ(during.c_iflag, d.before.c_iflag);
   EXPECT_EQ(during.c_oflag, d.before.c_oflag);
   EXPECT_EQ(during.c_cflag, d.before.c_cflag);
   size_t echoed_before = d.terminal_out.size();
   ASSERT_EQ(write(d.master, "q", 1), 1);
   ASSERT_TRUE(wait_exit(d, 3s)) << "a key on the terminal did not end it";
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
   EXPECT_EQ(d.terminal_out.find('q', echoed_before), std::string::npos) << "the key was echoed";
   EXPECT_TRUE(terminal_restored(d));
   EXPECT_EQ(unread_input(d), "") << "the key was not consumed";
   EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
}

// Two codes typed before the start: exactly one frame (one retrace wait),
// one code consumed, the second left waiting on the terminal.
TEST_F(demo_e2e, key_typed_ahead_gives_exactly_one_frame)
{
   need_tool("strace", "strace");
   std::string trace = make_dir() + "/trace";
   demo &d = new_demo();
   demo_options o;
   o.typed_ahead = "ab";
   o.trace_file = trace;
   start_demo(d, o);
   ASSERT_TRUE(wait_exit(d, 5s)) << "a key typed ahead did not end it";
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
   EXPECT_EQ(retrace_waits(trace).size(), 1u) << "frames shown";
   EXPECT_TRUE(terminal_restored(d));
   EXPECT_EQ(unread_input(d), "b");
}

// The demo in the mode GFX_AUTODETECT picks on Xvfb (fullscreen, which
// grabs the keyboard) or, through the library's configuration, windowed.
demo_options window_mode(bool windowed, const std::string &config_dir)
{
   demo_options o;   // on a terminal that offers no key, to see it restored
   if (windowed) {
      std::ofstream(config_dir + "/allegro.cfg") << "[graphics]\ngfx_card = XWIN\n";
      o.config_dir = config_dir;
   }
   return o;
}

bool named_window_viewable()
{
   XWindowAttributes a;
   Window w = named_demo_window();
   return w && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
}

// A key pressed in the window ends it (the terminal offers none), and the
// terminal is restored.
TEST_F(demo_e2e, key_in_the_window_ends_it)
{
   need_tool("xdotool", "xdotool");
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
      demo &d = new_demo();
      start_demo(d, window_mode(windowed, make_dir()));
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err_text;
      EXPECT_EQ(named_window_viewable(), windowed);
      if (windowed) {
         // No window manager: give the window the keyboard as one would.
         std::string id = std::to_string(named_demo_window());
         EXPECT_EQ(run_tool({"xdotool", "mousemove", "--sync", "100", "100"}, xvfb_display), 0);
         EXPECT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}, xvfb_display), 0);
      }
      std::this_thread::sleep_for(100ms);
      ASSERT_FALSE(poll_demo(d)) << "ended by itself: " << describe_status(d.status);
      EXPECT_EQ(run_tool({"xdotool", "key", "a"}, xvfb_display), 0);
      ASSERT_TRUE(wait_exit(d, 3s)) << "a key in the window did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
      EXPECT_TRUE(terminal_restored(d));
      kill_demo(d);
   }
}

// The close button (the WM_DELETE_WINDOW message a window manager sends
// for it) ends the demo as a key does, the terminal restored.
TEST_F(demo_e2e, close_button_ends_it)
{
   for (bool windowed : {false, true}) {
      SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
      demo &d = new_demo();
      start_demo(d, window_mode(windowed, make_dir()));
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err_text;
      std::this_thread::sleep_for(100ms);
      Window w = named_demo_window();
      ASSERT_NE(w, Window(0)) << "no window named tube_demo";
      send_close_message(w);
      ASSERT_TRUE(wait_exit(d, 3s)) << "the close message did not end it";
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
      EXPECT_TRUE(terminal_restored(d));
      kill_demo(d);
   }
}

// End of file on stdin is no key; a byte from a pipe is one.
TEST_F(demo_e2e, stdin_end_of_file_is_not_a_key)
{
   struct row {
      const char *name;
      input in;
      bool ends;
   };
   for (row r :
        {row{"/dev/null", input::dev_null, false}, row{"closed empty pipe", input::closed_pipe, false},
         row{"pipe holding a key", input::pipe_with_key, true}}) {
      SCOPED_TRACE(r.name);
      demo &d = new_demo();
      start_demo(d, with_input(r.in));
      if (r.ends) {
         ASSERT_TRUE(wait_exit(d, 3s)) << "still running";
         EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
         continue;
      }
      ASSERT_TRUE(textured(wait_tube(d))) << "no tube shown; " << d.err_text;
      std::this_thread::sleep_for(1s);
      ASSERT_FALSE(poll_demo(d)) << "ended: " << describe_status(d.status) << "\n" << d.err_text;
      kill(d.pid, SIGTERM);
      ASSERT_TRUE(wait_exit(d, 3s)) << "SIGTERM did not end it";
      EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == SIGTERM) << describe_status(d.status);
      kill_demo(d);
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
      demo &d = new_demo();
      start_demo(d, {});
      ASSERT_TRUE(wait_raw_mode(d)) << d.err_text;
      if (r.running) {
         ASSERT_TRUE(textured(wait_tube(d))) << d.err_text;
      }
      kill(d.pid, sig);
      ASSERT_TRUE(wait_exit(d, 3s)) << "the signal did not end it";
      EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == sig) << describe_status(d.status) << "\n"
                                                                      << d.err_text;
      EXPECT_TRUE(terminal_restored(d));
      XSync(x, False);
      EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
      kill_demo(d);
   }
}

// About 70 frames a second, timed by the demo's own retrace waits.
TEST_F(demo_e2e, frame_rate_near_70)
{
   need_tool("strace", "strace");
   std::string trace = make_dir() + "/trace";
   demo &d = new_demo();
   demo_options o;
   o.trace_file = trace;
   start_demo(d, o);
   ASSERT_TRUE(wait_raw_mode(d, 10s)) << d.err_text;
   std::this_thread::sleep_for(2s);
   ASSERT_EQ(write(d.master, " ", 1), 1);
   ASSERT_TRUE(wait_exit(d, 3s));
   EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
   std::vector<double> t = retrace_waits(trace);
   ASSERT_GE(t.size(), 60u) << "frames in about 2 s";
   double rate = double(t.size() - 1) / (t.back() - t.front());
   EXPECT_GT(rate, 60.0);
   EXPECT_LT(rate, 72.0);
}

// A texture that cannot be loaded: status 1, a message naming the file and
// the directory it was looked for in, the terminal restored.
void expect_texture_failure(const demo &d, const std::string &dir)
{
   EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err_text;
   EXPECT_NE(d.err_text.find("XMetal.pcx"), std::string::npos) << d.err_text;
   EXPECT_NE(d.err_text.find(fs::canonical(dir).string()), std::string::npos) << d.err_text;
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
          fs::copy_file(TUBE_BUILD_DIR "/XMetal.pcx", dir + "/XMetal.pcx");
          fs::resize_file(dir + "/XMetal.pcx", 100);
       }},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::string dir = make_dir();
      r.make(dir);
      demo &d = new_demo();
      demo_options o;
      o.dir = dir;
      start_demo(d, o);
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      expect_texture_failure(d, dir);
      EXPECT_EQ(named_demo_window(), Window(0)) << "a window is left open";
      kill_demo(d);
   }
}

TEST_F(demo_e2e, unreadable_texture)
{
   if (geteuid() == 0)
      GTEST_SKIP() << "running as root: file permissions do not stop root from reading";
   std::string dir = make_dir();
   fs::copy_file(TUBE_BUILD_DIR "/XMetal.pcx", dir + "/XMetal.pcx");
   chmod((dir + "/XMetal.pcx").c_str(), 0);
   demo &d = new_demo();
   demo_options o;
   o.dir = dir;
   start_demo(d, o);
   ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
   expect_texture_failure(d, dir);
}

// No X server to talk to: a clear message and status 1.
TEST_F(demo_e2e, no_display)
{
   struct row {
      const char *name;
      std::string display;
      const char *mentions;
   };
   for (const row &r : {row{"DISPLAY unset", "", "DISPLAY"}, row{"no server there", ":4999", ":4999"}}) {
      SCOPED_TRACE(r.name);
      demo &d = new_demo();
      demo_options o;
      o.display = r.display;
      start_demo(d, o);
      ASSERT_TRUE(wait_exit(d, 5s)) << "hangs";
      EXPECT_EQ(describe_status(d.status), "exit status 1") << d.err_text;
      EXPECT_NE(d.err_text.find(r.mentions), std::string::npos) << d.err_text;
      EXPECT_TRUE(terminal_restored(d));
      kill_demo(d);
   }
}

// ---- the command line ---------------------------------------------------------------

// --help and --version answer on stdout with status 0, option errors with
// a reason and the usage on stderr and status 2; none opens a window.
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
      {{"--scale=3"}, 2, "--scale=3 gives a 960x600 picture, larger than the 640x480 screen"},
      {{"--window", "--aspect", "--scale=3"}, 2, "--scale=3 gives a 960x800"},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.args[0]);
      demo &d = new_demo();
      demo_options o;
      o.args = r.args;
      start_demo(d, o);
      bool saw_window = false;
      auto end = clock_type::now() + 5s;
      while (!poll_demo(d) && clock_type::now() < end) {
         saw_window = saw_window || named_window_viewable();
         std::this_thread::sleep_for(2ms);
      }
      ASSERT_TRUE(wait_exit(d, 1s)) << "still running";
      EXPECT_EQ(describe_status(d.status), "exit status " + std::to_string(r.status));
      const std::string &text = r.status == 0 ? d.terminal_out : d.err_text;
      EXPECT_NE(text.find(r.says), std::string::npos) << text;
      if (r.status == 2) {
         EXPECT_NE(d.err_text.find("usage: tube_demo"), std::string::npos) << d.err_text;
         EXPECT_EQ(d.err_text.find('\n'), d.err_text.find("\nusage:")) << "one line of reason: " << d.err_text;
      }
      EXPECT_FALSE(saw_window);
      EXPECT_TRUE(terminal_restored(d));
      kill_demo(d);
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
      demo &d = new_demo();
      demo_options o;
      o.args = r.args;
      start_demo(d, o);
      ASSERT_TRUE(wait_raw_mode(d)) << d.err_text;
      auto end = clock_type::now() + 5s;
      while (!named_window_viewable() && !poll_demo(d) && clock_type::now() < end)
         std::this_thread::sleep_for(10ms);
      std::this_thread::sleep_for(300ms);
      Window w = named_demo_window();
      XWindowAttributes a;
      ASSERT_TRUE(w && XGetWindowAttributes(x, w, &a)) << "no window; " << d.err_text;
      EXPECT_EQ(a.map_state, IsViewable);
      EXPECT_EQ(a.width, r.w);
      EXPECT_EQ(a.height, r.h);
      ASSERT_FALSE(poll_demo(d)) << describe_status(d.status) << d.err_text;
      ASSERT_EQ(write(d.master, "q", 1), 1);
      ASSERT_TRUE(wait_exit(d, 3s));
      EXPECT_EQ(describe_status(d.status), "exit status 0") << d.err_text;
      EXPECT_TRUE(terminal_restored(d));
      kill_demo(d);
   }
}

// ---- the retrace wait itself -------------------------------------------------------------

double seconds_since(clock_type::time_point t0)
{
   return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// 35 waits take half a second (the first may re-anchor and return at once).
TEST(retrace, paces_at_70_hz)
{
   wait_retrace();
   auto t0 = clock_type::now();
   for (int i = 0; i < 35; i++)
      wait_retrace();
   double s = seconds_since(t0);
   EXPECT_GT(s, 0.49);
   EXPECT_LT(s, 0.75);
}

// After a stall of several periods the next waits are paced again, not a
// burst of catch-up retraces.
TEST(retrace, no_burst_after_a_stall)
{
   wait_retrace();
   std::this_thread::sleep_for(100ms);   // seven periods
   auto t0 = clock_type::now();
   for (int i = 0; i < 5; i++)
      wait_retrace();
   EXPECT_GT(seconds_since(t0), 4 * 0.0142);
}

}   // namespace
