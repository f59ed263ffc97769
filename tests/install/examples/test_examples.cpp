// The examples of the core, tubefx_sdl2 and tubefx_allegro5, built against
// the core installed into a scratch prefix (build_examples.sh, the fixture
// that runs first), on private X servers; and the Allegro 4 layer's C
// example, tubefx_example, as built here.
//
// What a window shows is checked against the picture the same program
// writes with --dump and no display: the scene is computed by one code
// path, into plain buffers for the dump and straight into the SDL surfaces
// or the Allegro 5 locked regions for the window, so the comparison tests
// the views over the display library's pixels and the upload, pixel for
// pixel, at two scales.

// Xutil.h before e2e.h, which takes Xlib's None and Bool macros away.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "e2e.h"
#include "support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const int picture_w = 320, picture_h = 200;   // each of the two pictures, before scaling
const int screen_w = 1920, screen_h = 600;    // room for the window at scale 3

struct example {
   const char *name;    // examples/<name>, program tubefx_<name>
   const char *title;   // its window's name
};
const example sdl2 = {"sdl2", "tubefx_sdl2 - RGB565 left, XRGB8888 right - any key ends it"};
const example allegro5 = {"allegro5", "tubefx_allegro5 - RGB_565 left, XRGB_8888 right - any key ends it"};

std::string program_path(const example &e)
{
   return std::string(EXAMPLES_DIR) + "/build-" + e.name + "/tubefx_" + e.name;
}

// Why the example was not built (its display library's development files
// are missing), or "".
std::string why_missing(const example &e)
{
   std::ifstream f(std::string(EXAMPLES_DIR) + "/" + e.name + ".missing");
   std::string why;
   std::getline(f, why);
   return why;
}

std::string read_file(const std::string &path)
{
   std::ifstream f(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A binary PPM of maxval 255 as 0xRRGGBB pixels; empty when it is not one.
screenshot read_ppm(const std::string &path)
{
   std::ifstream f(path, std::ios::binary);
   std::string magic;
   int w = 0, h = 0, maxval = 0;
   screenshot s;
   if (!(f >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0)
      return s;
   f.get();
   std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 3);
   if (!f.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size())))
      return s;
   s.w = w;
   s.h = h;
   for (size_t i = 0; i < bytes.size(); i += 3)
      s.px.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
   return s;
}

std::string hex(uint32_t v)
{
   char buf[16];
   snprintf(buf, sizeof buf, "0x%06X", v);
   return buf;
}

// ---- how a display widens 5-6-5 ----------------------------------------------------------

// A 5- or 6-bit channel to 8 bits.
enum class widening {
   replicate,   // v << 3 | v >> 2 (6 bits: v << 2 | v >> 4): the dump's, and Mesa's for a 5-6-5 texture
   scale,       // v * 255 / 31 (or 63) truncated: SDL's scaled blit, Allegro 5's memory bitmaps
   // SDL's unscaled blit from RGB565 (Blit_RGB565_ARGB8888): two tables
   // indexed by the pixel's high and low byte, their entries added, so
   // green is the sum of its top 3 and its low 3 bits each scaled by
   // 255 / 63 and truncated (22 shows as 64 + 24 = 88, not 89; 63 as 254);
   // red and blue as `scale`.
   split_table,
};

uint32_t widen_channel(uint32_t v, int bits, widening w)
{
   uint32_t top = (1u << bits) - 1;
   if (w == widening::split_table && bits == 6)
      return (v & 0x38) * 255 / 63 + (v & 7) * 255 / 63;
   if (w != widening::replicate)
      return v * 255 / top;
   return v << (8 - bits) | v >> (2 * bits - 8);
}

const char *name_of(widening w)
{
   switch (w) {
   case widening::replicate:
      return "bit replication";
   case widening::scale:
      return "v * 255 / max truncated";
   case widening::split_table:
      return "SDL's split table";
   }
   return "?";
}

// The window's picture against the dump: every screen pixel of each k x k
// block is the dump's pixel, the left half's channels widened as the
// display does (the dump's 5-6-5 channels are its top bits).
struct comparison {
   size_t wrong[2] = {0, 0};   // screen pixels that differ, left (5-6-5) and right (8-8-8) half
   std::string first[2];
};

comparison compare_shown(const screenshot &shown, const screenshot &dump, int k, widening w)
{
   const int bits[3] = {5, 6, 5}, shift[3] = {16, 8, 0};
   comparison c;
   if (shown.w != dump.w * k || shown.h != dump.h * k) {
      c.wrong[0] = c.wrong[1] = 1;
      c.first[0] = c.first[1] = "no " + std::to_string(dump.w * k) + "x" + std::to_string(dump.h * k) +
                                " picture to read (" + std::to_string(shown.w) + "x" + std::to_string(shown.h) + ")";
      return c;
   }
   for (int y = 0; y < shown.h; y++)
      for (int x = 0; x < shown.w; x++) {
         int px = x / k, py = y / k, half = px >= picture_w;
         uint32_t dumped = dump.at(px, py), got = shown.at(x, y), want = dumped;
         if (!half) {
            want = 0;
            for (int ch = 0; ch < 3; ch++) {
               uint32_t v = dumped >> (shift[ch] + 8 - bits[ch]) & ((1u << bits[ch]) - 1);
               want |= widen_channel(v, bits[ch], w) << shift[ch];
            }
         }
         if (got == want)
            continue;
         if (c.wrong[half]++ == 0)
            c.first[half] = "screen (" + std::to_string(x) + ", " + std::to_string(y) + "), picture (" +
                            std::to_string(px - half * picture_w) + ", " + std::to_string(py) + "): shows " +
                            hex(got) + ", frame has " + hex(want);
      }
   return c;
}

// ---- running them --------------------------------------------------------------------------

// The server of the tests in this process, started once.
xvfb screen;

// A sanitizer build checks for leaks only where no display library runs:
// SDL, D-Bus and Mesa keep allocations for the life of the process, some
// in modules unloaded by the exit, which no suppression can name.  The
// runs without a display (--dump, the command line) keep the check.
std::string without_leak_check()
{
   const char *asan = std::getenv("ASAN_OPTIONS");
   return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
}

program example_program(const example &e, const std::vector<std::string> &args,
                        stdin_from in = stdin_from::terminal)
{
   program p = command({program_path(e)}, in);
   p.args.insert(p.args.end(), args.begin(), args.end());
   p.env = {"DISPLAY=" + screen.display, without_leak_check()};
   return p;
}

// With no display at all: DISPLAY unset.
program headless(program p)
{
   p.env = {"DISPLAY", "WAYLAND_DISPLAY"};
   p.in = stdin_from::dev_null;
   return p;
}

// The window whose WM_NAME is `title`, in whatever encoding the library
// set it (Allegro 5 sets a UTF8_STRING, which XFetchName does not read).
Window titled_window(const std::string &title)
{
   for (Window w : all_windows(screen.x)) {
      XTextProperty name;
      if (!XGetWMName(screen.x, w, &name))
         continue;
      bool match = name.value && name.format == 8 &&
                   std::string(reinterpret_cast<const char *>(name.value), name.nitems) == title;
      if (name.value)
         XFree(name.value);
      if (match)
         return w;
   }
   return 0;
}

Window window_of(const example &e)
{
   return titled_window(e.title);
}

// Waits until its window is on the screen at w x h (or it has ended).
::testing::AssertionResult wait_window(process &p, const example &e, int w, int h)
{
   window_info info;
   wait_until(
      [&] {
         if (poll_process(p))
            return true;
         info = window_geometry(screen.x, window_of(e));
         return info.viewable && info.w == w && info.h == h;
      },
      10s, 20ms);
   if (p.done)
      return ::testing::AssertionFailure() << "ended before its window showed: " << describe_status(p.status)
                                           << "\n"
                                           << p.out << p.err;
   if (!info.viewable || info.w != w || info.h != h)
      return ::testing::AssertionFailure() << "no viewable " << w << "x" << h << " window named \"" << e.title
                                           << "\" (found " << info.w << "x" << info.h
                                           << (info.viewable ? ", viewable" : "") << ")";
   return ::testing::AssertionSuccess();
}

screenshot grab_window(const example &e)
{
   window_info info = window_geometry(screen.x, window_of(e));
   return grab(screen.x, DefaultRootWindow(screen.x), info.x, info.y, info.w, info.h);
}

// Waits until the window shows a scene (thousands of colours), not just
// the blank window it maps first.
::testing::AssertionResult wait_painted(process &p, const example &e)
{
   look l;
   wait_until(
      [&] {
         if (poll_process(p))
            return true;
         l = look_at(grab_window(e));
         return l.colours > 1000;
      },
      10s, 50ms);
   if (l.colours > 1000)
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "the window shows " << l.colours << " colours, no scene; "
                                        << describe_status(p.status) << "\n"
                                        << p.out << p.err;
}

void end_with_close_button(process &p, const example &e)
{
   send_close_message(screen.x, window_of(e));
   ASSERT_TRUE(wait_exit(p, 5s)) << "the close button did not end it";
   EXPECT_EQ(describe_status(p.status), "exit status 0") << p.out << p.err;
}

// The picture the program writes with --dump=file and `args`, without a display.
screenshot dumped(const example &e, const std::string &file, const std::vector<std::string> &args,
                  const std::vector<std::string> &env = {})
{
   program p = headless(example_program(e, args));
   p.args.push_back("--dump=" + file);
   p.env.insert(p.env.end(), env.begin(), env.end());
   run_result r = run(p, 20s);
   EXPECT_TRUE(r.finished && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0)
      << "--dump: " << describe_status(r.status) << "\n"
      << r.err;
   screenshot s = read_ppm(file);
   EXPECT_EQ(s.w, 2 * picture_w) << file << " is not a " << 2 * picture_w << "x" << picture_h << " PPM";
   EXPECT_EQ(s.h, picture_h);
   return s;
}

// The server, once per suite: 24 bits deep, as a desktop is.
void start_screen()
{
   if (screen.display.empty())
      start_xvfb(screen, screen_w, screen_h, 24);
}

// ---- each program: its command line, its dump, its keys ---------------------------------------

class example_program_test : public ::testing::TestWithParam<const example *> {
 protected:
   static void SetUpTestSuite()
   {
      start_screen();
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(screen);
   }
   void SetUp() override
   {
      const example &e = *GetParam();
      if (std::string why = why_missing(e); !why.empty())
         GTEST_SKIP() << why;
      ASSERT_EQ(access(program_path(e).c_str(), X_OK), 0)
         << program_path(e) << " is not built (the test examples.build builds it)";
      if (screen.display.empty())
         GTEST_SKIP() << screen.problem;
   }
   const example &ex() const
   {
      return *GetParam();
   }
   temp_dir dir;
};

// --dump needs no display, and its frame follows from the frame number
// alone: the same bytes on every run and on the plain loops
// (TUBEFX_SIMD=off), another picture for the next frame; the 5-6-5 half is
// widened by bit replication, and both halves are full of colour.
TEST_P(example_program_test, dump_is_the_frame_alone)
{
   screenshot a = dumped(ex(), dir.file("a.ppm"), {"--frame=150"});
   ASSERT_FALSE(a.px.empty());
   std::string bytes = read_file(dir.file("a.ppm"));
   dumped(ex(), dir.file("again.ppm"), {"--frame=150"});
   EXPECT_EQ(read_file(dir.file("again.ppm")), bytes) << "two runs give two pictures";
   dumped(ex(), dir.file("plain.ppm"), {"--frame=150"}, {"TUBEFX_SIMD=off"});
   EXPECT_EQ(read_file(dir.file("plain.ppm")), bytes) << "the plain loops give another picture";
   dumped(ex(), dir.file("next.ppm"), {"--frame=151"});
   EXPECT_NE(read_file(dir.file("next.ppm")), bytes) << "frame 151 is frame 150";
   dumped(ex(), dir.file("zero.ppm"), {});
   dumped(ex(), dir.file("zero_again.ppm"), {"--frame=0"});
   EXPECT_EQ(read_file(dir.file("zero.ppm")), read_file(dir.file("zero_again.ppm")))
      << "--dump alone is not frame 0";

   std::set<uint32_t> colours[2];
   size_t not_replicated = 0;
   for (int y = 0; y < a.h; y++)
      for (int x = 0; x < a.w; x++) {
         uint32_t p = a.at(x, y);
         colours[x >= picture_w].insert(p);
         uint32_t r = p >> 16, g = p >> 8 & 255, b = p & 255;
         not_replicated += x < picture_w && (r != widen_channel(r >> 3, 5, widening::replicate) ||
                                             g != widen_channel(g >> 2, 6, widening::replicate) ||
                                             b != widen_channel(b >> 3, 5, widening::replicate));
      }
   EXPECT_EQ(not_replicated, 0u) << "5-6-5 pixels not widened by bit replication";
   EXPECT_GT(colours[0].size(), 1000u) << "the 5-6-5 picture";
   EXPECT_GT(colours[1].size(), 3000u) << "the 8-8-8 picture";
}

// A PPM texture replaces the pattern; --help answers on stdout; a bad
// option, a texture that cannot be read and a dump that cannot be written
// give one line on stderr (and the usage, for an option) and status 2 or 1,
// before any display is needed.
TEST_P(example_program_test, command_line)
{
   const std::string prog = std::string("tubefx_") + ex().name;
   {
      std::ofstream f(dir.file("texture.ppm"), std::ios::binary);
      f << "P6\n# made by the test\n40 30\n255\n";
      for (int i = 0; i < 40 * 30; i++)
         f << char(i * 7) << char(i / 5) << char(255 - i % 256);
   }
   {
      std::ofstream f(dir.file("short.ppm"), std::ios::binary);
      f << "P6\n40 30\n255\n" << std::string(100, 'x');
   }
   std::ofstream(dir.file("text.ppm")) << "P3\n2 2\n255\n0 0 0 0 0 0 0 0 0 0 0 0\n";
   screenshot pattern = dumped(ex(), dir.file("pattern.ppm"), {"--frame=20"});
   screenshot textured = dumped(ex(), dir.file("textured.ppm"), {"--frame=20", "--texture=" + dir.file("texture.ppm")});
   ASSERT_FALSE(textured.px.empty());
   EXPECT_NE(textured.px, pattern.px) << "--texture changes nothing";

   struct row {
      std::vector<std::string> args;
      int status;
      std::string says;   // the first line of stdout (status 0) or stderr
   };
   const row rows[] = {
      {{"--help"}, 0, "usage: " + prog},
      {{"--bogus"}, 2, prog + ": unknown option --bogus"},
      {{"--frame=x"}, 2, prog + ": --frame=x: the frame must be a whole number from 0 to 36000"},
      {{"--frame=-1"}, 2, prog + ": --frame=-1: the frame must be a whole number from 0 to 36000"},
      {{"--frame=36001"}, 2, prog + ": --frame=36001: the frame must be a whole number from 0 to 36000"},
      {{"--scale=9"}, 2, prog + ": --scale=9: the scale must be a whole number from 1 to 8"},
      {{"--scale=0"}, 2, prog + ": --scale=0: the scale must be a whole number from 1 to 8"},
      {{"--texture=" + dir.file("none.ppm")}, 1, prog + ": cannot open " + dir.file("none.ppm")},
      {{"--texture=" + dir.file("text.ppm")}, 1, prog + ": " + dir.file("text.ppm") + " is not a binary PPM"},
      {{"--texture=" + dir.file("short.ppm")}, 1, prog + ": " + dir.file("short.ppm") + " ends before"},
      {{"--dump=" + dir.file("no/such/dir.ppm")}, 1, prog + ": cannot write " + dir.file("no/such/dir.ppm")},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.args[0]);
      run_result got = run(headless(example_program(ex(), r.args)), 10s);
      ASSERT_TRUE(got.finished) << "hangs";
      EXPECT_EQ(describe_status(got.status), "exit status " + std::to_string(r.status)) << got.out << got.err;
      const std::string &text = r.status == 0 ? got.out : got.err;
      EXPECT_EQ(text.substr(0, r.says.size()), r.says) << text;
      if (r.status == 1) {
         EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << "not one line:\n" << got.err;
      }
      if (r.status == 2) {
         EXPECT_NE(got.err.find("usage: " + prog), std::string::npos) << got.err;
      }
      if (r.status != 0) {
         EXPECT_EQ(got.out, "");
      }
   }
}

// No X server to talk to: one line that says so on stderr, status 1.
TEST_P(example_program_test, no_display)
{
   struct row {
      const char *name;
      std::string display;
      const char *mentions;
   };
   for (const row &r : {row{"DISPLAY unset", "", "DISPLAY"}, row{"no server there", ":4999", ":4999"}}) {
      SCOPED_TRACE(r.name);
      program p = example_program(ex(), {"--frame=3"}, stdin_from::dev_null);
      p.env = {r.display.empty() ? "DISPLAY" : "DISPLAY=" + r.display, "WAYLAND_DISPLAY", without_leak_check()};
      run_result got = run(p, 10s);
      ASSERT_TRUE(got.finished) << "hangs";
      EXPECT_EQ(describe_status(got.status), "exit status 1") << got.err;
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << "not one line:\n" << got.err;
      EXPECT_NE(got.err.find(r.mentions), std::string::npos) << got.err;
   }
}

// Live on a terminal: the terminal in non-canonical mode without echo, the
// window animating; a key typed there ends it with status 0, the key
// neither echoed nor left unread, the terminal as it was.
TEST_P(example_program_test, live_until_a_key_on_the_terminal)
{
   process p;
   ASSERT_TRUE(start_process(p, example_program(ex(), {})));
   ASSERT_TRUE(wait_window(p, ex(), 2 * picture_w * 2, picture_h * 2));
   ASSERT_TRUE(wait_until([&] { return raw_mode_on(p) || poll_process(p); }, 5s) && raw_mode_on(p))
      << "the terminal never went to non-canonical mode without echo";
   termios during;
   ASSERT_EQ(tcgetattr(p.terminal_slave, &during), 0);
   EXPECT_EQ(during.c_lflag, p.before.c_lflag & ~tcflag_t(ICANON | ECHO)) << "more than ICANON and ECHO changed";
   EXPECT_EQ(during.c_iflag, p.before.c_iflag);
   EXPECT_EQ(during.c_oflag, p.before.c_oflag);
   ASSERT_TRUE(wait_painted(p, ex()));
   screenshot first = grab_window(ex());
   EXPECT_TRUE(wait_until([&] { return grab_window(ex()).px != first.px; }, 3s, 50ms)) << "the window is still";
   ASSERT_FALSE(poll_process(p)) << "ended by itself: " << describe_status(p.status) << "\n" << p.out;
   ASSERT_NO_FATAL_FAILURE(quit_with_key(p, 3s, "a key on the terminal did not end it"));
   EXPECT_EQ(window_of(ex()), Window(0)) << "a window is left open";
}

// A key pressed in the window ends it with status 0, the terminal restored.
TEST_P(example_program_test, key_in_the_window_ends_it)
{
   if (std::string why = missing_tool("xdotool", "xdotool"); !why.empty())
      GTEST_SKIP() << why;
   process p;
   ASSERT_TRUE(start_process(p, example_program(ex(), {"--frame=10"})));
   ASSERT_TRUE(wait_window(p, ex(), 2 * picture_w * 2, picture_h * 2));
   ASSERT_TRUE(wait_painted(p, ex()));
   // No window manager: give the window the keyboard as one would.
   std::string id = std::to_string(window_of(ex()));
   EXPECT_EQ(run_tool({"xdotool", "mousemove", "--sync", "100", "100"}, screen.display), 0);
   EXPECT_EQ(run_tool({"xdotool", "windowfocus", "--sync", id}, screen.display), 0);
   std::this_thread::sleep_for(200ms);
   ASSERT_FALSE(poll_process(p)) << "ended by itself: " << describe_status(p.status) << "\n" << p.out;
   EXPECT_EQ(run_tool({"xdotool", "key", "a"}, screen.display), 0);
   ASSERT_TRUE(wait_exit(p, 5s)) << "a key in the window did not end it";
   EXPECT_EQ(describe_status(p.status), "exit status 0") << p.out;
   EXPECT_TRUE(terminal_restored(p));
}

// The close button ends it with status 0; end of file on standard input
// (/dev/null, a pipe closed empty) does not end it; a byte down a pipe
// does.
TEST_P(example_program_test, close_button_and_standard_input)
{
   struct row {
      const char *name;
      stdin_from in;
      bool close;         // end of file after the start
      const char *byte;   // sent once the window shows; "" for none
   };
   for (row r : {row{"terminal, close button", stdin_from::terminal, false, ""},
                 row{"/dev/null", stdin_from::dev_null, false, ""},
                 row{"closed empty pipe", stdin_from::pipe, true, ""},
                 row{"byte down a pipe", stdin_from::pipe, false, "k"}}) {
      SCOPED_TRACE(r.name);
      process p;
      program prog = example_program(ex(), {"--frame=10"}, r.in);
      prog.close_stdin = r.close;
      ASSERT_TRUE(start_process(p, prog));
      ASSERT_TRUE(wait_window(p, ex(), 2 * picture_w * 2, picture_h * 2));
      if (*r.byte) {
         ASSERT_TRUE(send_input(p, r.byte));
         ASSERT_TRUE(wait_exit(p, 5s)) << "a byte on its stdin did not end it";
         EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
         continue;
      }
      std::this_thread::sleep_for(r.in == stdin_from::terminal ? 100ms : 1s);
      ASSERT_FALSE(poll_process(p)) << "ended: " << describe_status(p.status) << "\n" << p.out << p.err;
      ASSERT_NO_FATAL_FAILURE(end_with_close_button(p, ex()));
      if (r.in == stdin_from::terminal) {
         EXPECT_TRUE(terminal_restored(p));
      }
   }
}

void PrintTo(const example *e, std::ostream *os)
{
   *os << e->name;
}

std::string param_name(const ::testing::TestParamInfo<const example *> &info)
{
   return info.param->name;
}

INSTANTIATE_TEST_SUITE_P(examples, example_program_test, ::testing::Values(&sdl2, &allegro5), param_name);

// ---- each way to the screen: the picture shown is the frame --------------------------------

struct display_path {
   const char *name;
   const example *ex;
   std::vector<std::string> args;
   // How the 5-6-5 picture is widened at scale 1 and at scale 3: SDL's
   // blit to the window through its split table when it copies, by v * 255
   // / max when it scales, as Allegro 5 does for memory bitmaps; Allegro 5's
   // video bitmaps are OpenGL textures, which Mesa widens by bit
   // replication.
   widening widen_1, widen_3;
   // Allegro 5 prints the pitch of its locked regions: negative (bottom-up)
   // for video bitmaps, positive for memory ones.  "" for SDL2.
   const char *pitches;
};

const display_path display_paths[] = {
   {"sdl2", &sdl2, {}, widening::split_table, widening::scale, ""},
   {"allegro5_video", &allegro5, {}, widening::replicate, widening::replicate,
    "video bitmaps, RGB_565 region pitch -640, XRGB_8888 region pitch -1280"},
   {"allegro5_memory", &allegro5, {"--memory"}, widening::scale, widening::scale,
    "memory bitmaps, RGB_565 region pitch 640, XRGB_8888 region pitch 1280"},
};

class example_display_test : public ::testing::TestWithParam<display_path> {
 protected:
   static void SetUpTestSuite()
   {
      start_screen();
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(screen);
   }
   void SetUp() override
   {
      const example &e = *GetParam().ex;
      if (std::string why = why_missing(e); !why.empty())
         GTEST_SKIP() << why;
      ASSERT_EQ(access(program_path(e).c_str(), X_OK), 0)
         << program_path(e) << " is not built (the test examples.build builds it)";
      if (screen.display.empty())
         GTEST_SKIP() << screen.problem;
   }
   temp_dir dir;
};

// --frame=N shows frame N still; the window shows the dump's pixels
// exactly, each as a sharp k x k block, at scales 1 and 3.
TEST_P(example_display_test, shows_the_frame_it_dumps)
{
   const display_path &d = GetParam();
   screenshot frame = dumped(*d.ex, dir.file("frame.ppm"), {"--frame=150"});
   ASSERT_FALSE(frame.px.empty());
   for (int k : {1, 3}) {
      SCOPED_TRACE("scale " + std::to_string(k));
      std::vector<std::string> args = {"--frame=150", "--scale=" + std::to_string(k)};
      args.insert(args.end(), d.args.begin(), d.args.end());
      process p;
      ASSERT_TRUE(start_process(p, example_program(*d.ex, args, stdin_from::dev_null)));
      ASSERT_TRUE(wait_window(p, *d.ex, 2 * picture_w * k, picture_h * k));
      widening widen = k == 1 ? d.widen_1 : d.widen_3;
      screenshot shown;
      comparison c;
      wait_until(
         [&] {
            shown = grab_window(*d.ex);
            c = compare_shown(shown, frame, k, widen);
            return c.wrong[0] + c.wrong[1] == 0;
         },
         10s, 100ms);
      if (c.wrong[0] + c.wrong[1] != 0) {
         std::string file = std::string("shown_") + d.name + "_" + std::to_string(k) + ".ppm";
         write_ppm(shown, file);
         ADD_FAILURE() << "the window (written to " << file << ") differs from frame 150:\n"
                       << "  5-6-5 half, widened by " << name_of(widen) << ": " << c.wrong[0]
                       << " pixels, first at " << c.first[0] << "\n"
                       << "  8-8-8 half: " << c.wrong[1] << " pixels, first at " << c.first[1] << "\n";
         for (widening other : {widening::replicate, widening::scale, widening::split_table}) {
            comparison o = compare_shown(shown, frame, k, other);
            if (other != widen && c.wrong[1] == 0 && o.wrong[0] == 0)
               ADD_FAILURE() << "  the 5-6-5 half matches when widened by " << name_of(other) << " instead";
         }
      }
      ASSERT_NO_FATAL_FAILURE(end_with_close_button(p, *d.ex));
      if (*d.pitches) {
         EXPECT_NE(p.out.find(d.pitches), std::string::npos) << "the locked regions' pitches: " << p.out;
      }
   }
}

void PrintTo(const display_path &d, std::ostream *os)
{
   *os << d.name;
}

std::string path_name(const ::testing::TestParamInfo<display_path> &info)
{
   return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(examples, example_display_test, ::testing::ValuesIn(display_paths), path_name);

// ---- the Allegro 4 layer's C example ----------------------------------------------------------

class allegro4_example_test : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      start_screen();
   }
   static void TearDownTestSuite()
   {
      stop_xvfb(screen);
   }
   void SetUp() override
   {
      if (screen.display.empty())
         GTEST_SKIP() << screen.problem;
      ASSERT_EQ(access(TUBEFX_EXAMPLE_PATH, X_OK), 0) << TUBEFX_EXAMPLE_PATH " is not built";
   }
   static program example4(stdin_from in, const std::vector<std::string> &args = {})
   {
      std::vector<std::string> all = {TUBEFX_EXAMPLE_PATH};
      all.insert(all.end(), args.begin(), args.end());
      program p = command(all, in);
      p.dir = TUBE_BUILD_DIR;   // where XMetal.pcx lies
      p.env = {"DISPLAY=" + screen.display, "ALLEGRO"};
      return p;
   }
   static Window window()
   {
      return find_window_named(screen.x, "tubefx example - any key ends it");
   }
   static ::testing::AssertionResult wait_shown(process &p)
   {
      if (wait_until([&] { return poll_process(p) || window_geometry(screen.x, window()).viewable; }, 10s) &&
          !p.done)
         return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "no window: " << describe_status(p.status) << "\n" << p.out << p.err;
   }
};

// A key typed on its terminal ends it with status 0, unechoed, the terminal
// restored; the terminal is in non-canonical mode without echo meanwhile.
TEST_F(allegro4_example_test, key_on_the_terminal_ends_it)
{
   process p;
   ASSERT_TRUE(start_process(p, example4(stdin_from::terminal)));
   ASSERT_TRUE(wait_shown(p));
   ASSERT_TRUE(wait_until([&] { return raw_mode_on(p) || poll_process(p); }, 5s) && raw_mode_on(p))
      << "the terminal never went to non-canonical mode without echo";
   std::this_thread::sleep_for(200ms);
   ASSERT_FALSE(poll_process(p)) << "ended by itself: " << describe_status(p.status) << "\n" << p.out;
   ASSERT_NO_FATAL_FAILURE(quit_with_key(p, 3s, "a key on the terminal did not end it"));
}

// A byte down a pipe ends it; end of file (/dev/null) does not, the close
// button does.
TEST_F(allegro4_example_test, standard_input)
{
   {
      SCOPED_TRACE("byte down a pipe");
      process p;
      ASSERT_TRUE(start_process(p, example4(stdin_from::pipe)));
      ASSERT_TRUE(wait_shown(p));
      ASSERT_TRUE(send_input(p, "k"));
      ASSERT_TRUE(wait_exit(p, 5s)) << "a byte on its stdin did not end it";
      EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
   }
   {
      SCOPED_TRACE("/dev/null");
      process p;
      ASSERT_TRUE(start_process(p, example4(stdin_from::dev_null)));
      ASSERT_TRUE(wait_shown(p));
      std::this_thread::sleep_for(1s);
      ASSERT_FALSE(poll_process(p)) << "ended: " << describe_status(p.status) << "\n" << p.err;
      send_close_message(screen.x, window());
      ASSERT_TRUE(wait_exit(p, 5s)) << "the close button did not end it";
      EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
   }
}

// --help prints the usage and opens no window; an unknown option or a
// second file is refused with a reason and a pointer to --help, status 2;
// after "--" a name that looks like an option is a file.
TEST_F(allegro4_example_test, help_and_refused_arguments)
{
   run_result help = run(example4(stdin_from::dev_null, {"--help"}), 10s);
   ASSERT_TRUE(help.finished) << "--help did not end";
   EXPECT_EQ(describe_status(help.status), "exit status 0") << help.err;
   EXPECT_EQ(help.out.rfind("Usage: tubefx_example [IMAGE.pcx]\n", 0), 0u) << help.out;
   EXPECT_EQ(help.err, "");
   struct refused {
      std::vector<std::string> args;
      std::string first_line;
   };
   for (const refused &r : {refused{{"--bogus"}, "tubefx_example: unknown option '--bogus'"},
                            refused{{"-x", "XMetal.pcx"}, "tubefx_example: unknown option '-x'"},
                            refused{{"a.pcx", "b.pcx"}, "tubefx_example: one image at most ('a.pcx' and 'b.pcx')"}}) {
      SCOPED_TRACE(r.args[0]);
      run_result got = run(example4(stdin_from::dev_null, r.args), 10s);
      ASSERT_TRUE(got.finished);
      EXPECT_EQ(describe_status(got.status), "exit status 2") << got.err;
      EXPECT_EQ(got.err, r.first_line + "\nTry 'tubefx_example --help'.\n");
      EXPECT_EQ(got.out, "");
   }
   // "-- --help": the file --help, which does not exist, so the pattern shows.
   process p;
   ASSERT_TRUE(start_process(p, example4(stdin_from::pipe, {"--", "--help"})));
   ASSERT_TRUE(wait_shown(p));
   ASSERT_TRUE(send_input(p, "k"));
   ASSERT_TRUE(wait_exit(p, 5s));
   EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
   EXPECT_EQ(p.err, "tubefx_example: cannot load --help; showing a pattern instead\n");
}

// Ctrl-C, SIGTERM and SIGHUP end it by the signal, with the terminal
// restored and nothing printed: not the library's "Shutting down Allegro
// due to signal" either.
TEST_F(allegro4_example_test, signals_end_it_quietly)
{
   for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(strsignal(sig));
      process p;
      ASSERT_TRUE(start_process(p, example4(stdin_from::terminal)));
      ASSERT_TRUE(wait_shown(p));
      ASSERT_TRUE(wait_until([&] { return raw_mode_on(p) || poll_process(p); }, 5s) && raw_mode_on(p));
      kill(p.pid, sig);
      ASSERT_TRUE(wait_exit(p, 5s)) << "the signal did not end it";
      EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == sig) << describe_status(p.status);
      EXPECT_FALSE(WCOREDUMP(p.status)) << "it crashed on the way out";
      EXPECT_TRUE(terminal_restored(p));
      EXPECT_EQ(p.err, "");
      EXPECT_EQ(p.out, "") << "on the terminal";
   }
}

}   // namespace
