// The end-to-end harness: real programs on real, private X servers.
//
//   X servers    start_xvfb(server, w, h, depth) starts an Xvfb of any size
//                and depth on a free display (through scripts/xvfb.sh, as
//                the shell tests do) and connects to it; several may run at
//                once; the record ends its server when it goes.
//   processes    start_process(p, program) runs the demo or any program
//                (command(args) builds one) with arguments, environment and
//                working directory, stdin on a pseudo-terminal, a pipe or
//                /dev/null, and collects stdout and stderr; send_input(),
//                wait_exit(p, limit), run(program, limit), describe_status();
//                the record kills the process's whole group when it goes.
//                As a job (program::as_job) Ctrl-Z on its terminal stops it
//                as at a shell prompt; stops show in p.stopped.  The terminal
//                need not be its controlling one (program::controlling).
//   terminal     raw_mode_on(), terminal_restored(), unread_input();
//                quit_with_key() checks a clean end on a typed "q".
//   windows      all_windows(), find_window_named(), find_viewable_window(),
//                window_geometry(), send_close_message(); xdotool and other
//                X tools through run_tool(); missing_tool() for a skip.
//   screenshots  grab_root() and grab() as arrays of 0xRRGGBB pixels,
//                crop(), write_ppm() to look at one; look_at() and textured()
//                tell whether the tube's texture shows.
//   held frames  held_at_wait() holds a demo on entering its n-th retrace
//                wait, frames_shown() tells how many frames it has shown by
//                then, still_picture() reads the frame it holds.
//   waiting      wait_until(condition, limit): every wait has a deadline.
//   the demo     demo_program(server, args) runs the built tube_demo from
//                the build directory (where XMetal.pcx lies) on a server,
//                demo_built() tells whether both are there;
//                traced() runs a program under strace and retrace_waits()
//                reads back the time of every frame's retrace wait;
//                sdl2_demo_program() and sdl2_demo_built() the same for
//                tube_demo_sdl2 on X11.
//
// Plain records and functions; the records that own a process or a server
// end it in their destructor, so a failed assertion leaves nothing running.
// Link the e2e library (tests/demo/CMakeLists.txt); test_demo_e2e.cpp shows
// it in use.
#ifndef TUBEFX_E2E_H
#define TUBEFX_E2E_H

#include <X11/Xlib.h>
// Names that Xlib defines as macros and GoogleTest uses.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- waiting ----------------------------------------------------------------------
// Checks `condition` at once and then every `step` until it holds or `limit`
// has passed; returns whether it held.
bool wait_until(const std::function<bool()> &condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds step = std::chrono::milliseconds(5));

// ---- processes --------------------------------------------------------------------

enum class stdin_from {
   terminal,   // a new pseudo-terminal, the process's controlling terminal, on 0, 1 and 2
   pipe,       // a pipe held open here (send_input, close_input); stdout to a pipe
   dev_null,   // /dev/null; stdout to a pipe
};

// What to run and how.
struct program {
   std::vector<std::string> args;   // args[0] is the program, looked up on PATH when it has no '/'
   std::string dir;                 // the working directory; "" keeps the test's
   std::vector<std::string> env;    // applied in order: "NAME=value" sets, "NAME" unsets; the rest inherited
   stdin_from in = stdin_from::terminal;
   std::string input;          // written to the terminal or the pipe before it runs
   bool close_stdin = false;   // pipe: closed right after `input` (end of file)
   // terminal: run it as a shell runs a foreground job, in its own process
   // group under a session leader that stands in for the shell, so that
   // Ctrl-Z ("\x1a" on the terminal) stops it as at a shell prompt (a
   // session leader's own group is orphaned, and the kernel drops the
   // terminal's stop signals there); kill(-p.pid, SIGCONT) resumes it, as fg.
   bool as_job = false;
   // terminal: false puts the program in a session of its own with the
   // terminal on 0, 1 and 2 but not as its controlling terminal, as
   // `setsid program` from a shell does.  No job control then (as_job ignored).
   bool controlling = true;
};

// The program `args` with stdin `in`, everything else as above.
program command(std::vector<std::string> args, stdin_from in = stdin_from::terminal);

// A running (or ended) process.  Not copyable; ends the process on scope exit.
struct process {
   pid_t pid = -1;            // the program; leads its own process group (and session, unless a job)
   pid_t leader = -1;         // as a job: the session leader standing in for the shell
   int job_fd = -1;           // as a job: the leader's reports of the program's stops and end
   int terminal = -1;         // the pseudo-terminal's master side
   int terminal_slave = -1;   // its slave side, kept open here to read the settings
   int stdin_pipe = -1;       // the write end of the stdin pipe, until closed
   int out_fd = -1, err_fd = -1;
   std::string out;        // stdout so far (on a terminal: what it wrote there)
   std::string err;        // stderr so far
   termios before{};       // the terminal's settings before the start
   bool done = false;      // it has ended; status is its wait status
   bool stopped = false;   // stopped by a signal and not continued since
   int status = 0;

   process() = default;
   process(const process &) = delete;
   process &operator=(const process &) = delete;
   ~process();
};

// Starts it; on failure (no such program, a directory that cannot be entered,
// ...) nothing runs and the result says why.
::testing::AssertionResult start_process(process &p, const program &prog);
// Collects its output and notices a stop, a continue or its end; true once ended.
bool poll_process(process &p);
// Waits for its end; then kills whatever it left in its process group.
bool wait_exit(process &p, std::chrono::milliseconds limit);
// SIGKILL to its process group, reaped, every descriptor closed.
void kill_process(process &p);
// Bytes to its terminal or its stdin pipe; false when not all were written.
bool send_input(process &p, const std::string &bytes);
// Closes the stdin pipe: end of file.
void close_input(process &p);
// "exit status 0", "killed by signal Terminated", ...
std::string describe_status(int status);

struct run_result {
   bool finished = false;   // ended within the limit (else it was killed)
   int status = -1;
   std::string out, err;   // err also says why it could not start
};
// Runs it to its end, at most `limit`.
run_result run(const program &prog, std::chrono::milliseconds limit);
// Runs an X tool (xdotool, xwininfo, ...) on a display, stdin /dev/null;
// returns its wait status, or -1 when it could not run or took too long.
int run_tool(const std::vector<std::string> &args, const std::string &display,
             std::chrono::milliseconds limit = std::chrono::seconds(5));
bool on_path(const std::string &tool);
// Why a test cannot run without `tool` (from the Debian package `package`),
// or "" when it is on PATH.  A skip ends a test only from its own body:
//   if (std::string why = missing_tool("strace", "strace"); !why.empty())
//      GTEST_SKIP() << why;
std::string missing_tool(const std::string &tool, const std::string &package);

// ---- the terminal -----------------------------------------------------------------
// Canonical mode and echo are off.
bool raw_mode_on(const process &p);
// Every setting as it was before the start.
::testing::AssertionResult terminal_restored(const process &p);
// What still waits to be read on the terminal (read without waiting).
std::string unread_input(const process &p);
// Types "q" on its terminal and checks that this ends it within `limit`
// with exit status 0, the key neither echoed nor left unread, the terminal
// restored; `not_ended` is the failure when it does not end.  A failed wait
// ends only this call: wrap it in ASSERT_NO_FATAL_FAILURE().
void quit_with_key(process &p, std::chrono::milliseconds limit, const std::string &not_ended);

// ---- X servers ----------------------------------------------------------------------

struct xvfb {
   std::string display;    // ":N" once it accepts connections
   Display *x = nullptr;   // our own connection; errors about vanished windows are ignored
   pid_t server = -1;      // the Xvfb process
   process helper;         // scripts/xvfb.sh: ends the server when its stdin closes
   std::string problem;    // why there is no server

   xvfb() = default;
   xvfb(const xvfb &) = delete;
   xvfb &operator=(const xvfb &) = delete;
   ~xvfb();
};

// A private server with one screen of w x h pixels of the given depth (16,
// 24, ...); false with s.problem set when there is none.
bool start_xvfb(xvfb &s, int w, int h, int depth);
void stop_xvfb(xvfb &s);

// ---- windows --------------------------------------------------------------------------

// Every window below the root, depth first.
std::vector<Window> all_windows(Display *x);
// The first window whose WM_NAME is `name`, or 0.
Window find_window_named(Display *x, const std::string &name);
// The first viewable window of w x h pixels, or 0.
Window find_viewable_window(Display *x, int w, int h);

struct window_info {
   bool exists = false, viewable = false;
   int x = 0, y = 0;   // the top-left corner on the screen
   int w = 0, h = 0;
};
window_info window_geometry(Display *x, Window w);
// The WM_DELETE_WINDOW message a window manager sends for the close button.
void send_close_message(Display *x, Window w);

// ---- screenshots ------------------------------------------------------------------------

// Pixels row by row as 0xRRGGBB; channels of fewer bits are widened by
// repeating their top bits, so 0 stays 0, the top value becomes 0xFF and a
// 5-6-5 pixel is the top bits of each channel.
struct screenshot {
   int w = 0, h = 0;
   std::vector<uint32_t> px;
   uint32_t at(int x, int y) const
   {
      return px[size_t(y) * size_t(w) + size_t(x)];
   }
};

// The w x h area at (left, top) of a window; empty when it cannot be read.
screenshot grab(Display *x, Window w, int left, int top, int width, int height);
// The whole screen.
screenshot grab_root(Display *x);
screenshot crop(const screenshot &s, int left, int top, int width, int height);
// A binary PPM, for `convert x.ppm x.png` and a look.
bool write_ppm(const screenshot &s, const std::string &path);

// How a picture looks.
struct look {
   bool found = false;   // there was a picture
   size_t colours = 0;
   double black_share = 1.0;
};
look look_at(const screenshot &s);
// The tube's texture shows: at least 64 colours, less than a tenth black.
bool textured(const look &l);

// ---- the demo ---------------------------------------------------------------------------

std::string demo_path();        // the built tube_demo
std::string demo_build_dir();   // the directory holding it and XMetal.pcx
// Both are there: a failure names the one that is not built.
::testing::AssertionResult demo_built();
// tube_demo with `args`, run from the build directory on the server's
// display, on a terminal, without the library's configuration (ALLEGRO unset).
program demo_program(const xvfb &s, const std::vector<std::string> &args = {});
// tube_demo_sdl2 with `args`, run the same way on the server's display
// through SDL's X11 driver (WAYLAND_DISPLAY and SDL_VIDEODRIVER unset).
std::string sdl2_demo_path();
::testing::AssertionResult sdl2_demo_built();
program sdl2_demo_program(const xvfb &s, const std::vector<std::string> &args = {});
// The same without a display (DISPLAY unset too), for --dump and the like.
program sdl2_demo_command(const std::vector<std::string> &args);
// The same program under strace, which records the time of every retrace
// wait (an absolute clock_nanosleep on CLOCK_MONOTONIC) in trace_file, and
// of the system calls listed in `also` ("poll,ioctl", ...) beside them.
// LeakSanitizer is off there: it cannot run under ptrace.
program traced(program p, const std::string &trace_file, const std::string &also = "");
// The retrace waits in a trace: the wall-clock time of each, in seconds.
std::vector<double> retrace_waits(const std::string &trace_file);

// ---- a demo held on one frame ---------------------------------------------------------
// The demos show a frame, then look once whether a key waits on their
// terminal (a poll of stdin that does not wait), then compose the next and
// wait for its retrace: held on entering a wait, the frames before it stay
// shown, and the animation advances one step a frame, so two runs that have
// shown as many frames show the same one.

struct area {
   int x, y, w, h;
};

// The demo as `p` runs it (on a terminal), held for a minute on entering its
// n-th retrace wait, its retrace waits and polls recorded in trace_file.
program held_at_wait(const program &p, int n, const std::string &trace_file);
// The frames a held demo has shown: the polls of stdin before the last
// wait (a frame that comes late skips its wait, so not the number of waits).
int frames_shown(const std::string &trace_file);
// Grabs the w x h area at the top left of window `win` until two grabs a
// moment apart agree and show many colours in `picture`: the held frame,
// drawn (whether it is right is for the caller to check).  Empty when the
// demo ends or no such picture comes within the limit.
screenshot still_picture(Display *x, Window win, int w, int h, area picture, process &d,
                         std::chrono::milliseconds limit = std::chrono::seconds(15));

#endif
