// The end-to-end harness itself, on plain tools (sh, cat, stty, sleep) and
// its own X servers: what the demo's tests rely on it to see.
#include "e2e.h"
#include "support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Running or stopped: neither gone nor a zombie waiting to be reaped.
bool alive(pid_t pid)
{
   if (pid <= 0 || kill(pid, 0) != 0)
      return false;
   std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
   std::string pid_field, name, state;
   return !(stat >> pid_field >> name >> state) || state != "Z";
}

const char no_xvfb[] = "Xvfb is not installed (Debian package xvfb; scripts/test.sh installs it)";

// A colour drawn on the root window reads back as 0xRRGGBB, its channels
// widened from the server's depth by repeating their top bits.
TEST(e2e_harness, screenshots_give_the_colours_drawn_at_each_depth)
{
   if (!on_path("Xvfb"))
      GTEST_SKIP() << no_xvfb;
   struct row {
      int depth;
      unsigned short r, g, b;   // 16-bit X colour values
      uint32_t want;
   };
   const row rows[] = {
      {24, 0xFFFF, 0x8000, 0x0000, 0xFF8000}, {24, 0x1200, 0x3400, 0x5600, 0x123456},
      {16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF}, {16, 0x0000, 0x0000, 0x0000, 0x000000},
      {16, 0xFFFF, 0x8000, 0x0800, 0xFF8208},   // 31, 32, 1 of 5-6-5
      {16, 0x8400, 0x0400, 0x7BFF, 0x84047B},   // 16, 1, 15
   };
   for (int depth : {16, 24}) {
      SCOPED_TRACE(std::to_string(depth) + "-bit server");
      xvfb s;
      ASSERT_TRUE(start_xvfb(s, 64, 48, depth)) << s.problem;
      screenshot whole = grab_root(s.x);
      EXPECT_EQ(whole.w, 64);
      EXPECT_EQ(whole.h, 48);
      EXPECT_EQ(whole.px.size(), size_t(64 * 48));
      for (const row &r : rows) {
         if (r.depth != depth)
            continue;
         SCOPED_TRACE("colour " + hex(r.want));
         // A grey background, then the colour in a 7 x 3 rectangle at (10, 20).
         GC gc = XCreateGC(s.x, DefaultRootWindow(s.x), 0, nullptr);
         for (int pass = 0; pass < 2; pass++) {
            XColor c = {};
            c.red = pass ? r.r : 0x5000;
            c.green = pass ? r.g : 0x5000;
            c.blue = pass ? r.b : 0x5000;
            c.flags = DoRed | DoGreen | DoBlue;
            ASSERT_TRUE(XAllocColor(s.x, DefaultColormap(s.x, DefaultScreen(s.x)), &c));
            XSetForeground(s.x, gc, c.pixel);
            if (pass)
               XFillRectangle(s.x, DefaultRootWindow(s.x), gc, 10, 20, 7, 3);
            else
               XFillRectangle(s.x, DefaultRootWindow(s.x), gc, 0, 0, 64, 48);
         }
         XFreeGC(s.x, gc);
         screenshot shot = grab_root(s.x);
         ASSERT_EQ(shot.w, 64);
         EXPECT_EQ(hex(shot.at(10, 20)), hex(r.want));
         EXPECT_EQ(hex(shot.at(16, 22)), hex(r.want));
         screenshot part = crop(shot, 9, 19, 9, 5);
         ASSERT_EQ(part.w, 9);
         EXPECT_EQ(hex(part.at(1, 1)), hex(r.want));
         EXPECT_NE(part.at(0, 0), r.want) << "outside the rectangle";
         EXPECT_NE(part.at(8, 4), r.want) << "outside the rectangle";
      }
   }
}

// Several servers at once, each with its own display and windows; a server
// stopped is gone.
TEST(e2e_harness, servers_run_side_by_side_and_end_when_stopped)
{
   if (!on_path("Xvfb"))
      GTEST_SKIP() << no_xvfb;
   xvfb big, small;
   ASSERT_TRUE(start_xvfb(big, 1920, 1080, 24)) << big.problem;
   ASSERT_TRUE(start_xvfb(small, 320, 240, 16)) << small.problem;
   EXPECT_NE(big.display, small.display);
   EXPECT_EQ(DisplayWidth(big.x, 0), 1920);
   EXPECT_EQ(DisplayHeight(big.x, 0), 1080);
   EXPECT_EQ(DefaultDepth(big.x, 0), 24);
   EXPECT_EQ(DisplayWidth(small.x, 0), 320);
   EXPECT_EQ(DefaultDepth(small.x, 0), 16);

   Window w = XCreateSimpleWindow(small.x, DefaultRootWindow(small.x), 30, 40, 50, 60, 0, 0, 0);
   XStoreName(small.x, w, "harness probe");
   XMapWindow(small.x, w);
   XSync(small.x, False);
   EXPECT_EQ(find_window_named(small.x, "harness probe"), w);
   EXPECT_EQ(find_window_named(big.x, "harness probe"), Window(0));
   EXPECT_EQ(find_viewable_window(small.x, 50, 60), w);
   window_info info = window_geometry(small.x, w);
   EXPECT_TRUE(info.exists && info.viewable);
   EXPECT_EQ(info.x, 30);
   EXPECT_EQ(info.y, 40);
   XUnmapWindow(small.x, w);
   XSync(small.x, False);
   EXPECT_FALSE(window_geometry(small.x, w).viewable);
   EXPECT_EQ(find_viewable_window(small.x, 50, 60), Window(0));

   // xdotool and the like run on the display given.
   if (on_path("xdpyinfo")) {
      EXPECT_EQ(run_tool({"xdpyinfo"}, small.display), 0);
   }

   pid_t server = small.server;
   ASSERT_TRUE(alive(server));
   stop_xvfb(small);
   EXPECT_TRUE(small.display.empty());
   EXPECT_TRUE(wait_until([&] { return !alive(server); }, 2s)) << "Xvfb " << server << " still runs";
   EXPECT_TRUE(alive(big.server));
}

// Arguments, environment, working directory and each kind of stdin reach
// the program; stdout, stderr and the status come back.
TEST(e2e_harness, programs_get_their_setup_and_give_back_output_and_status)
{
   setenv("E2E_HARNESS_KEPT", "inherited", 1);
   setenv("E2E_HARNESS_GONE", "still here", 1);
   struct row {
      const char *name;
      program prog;
      std::string out, err;
      int exit_status;
   };
   const char *script = "echo \"$1 $E2E_HARNESS_KEPT $E2E_HARNESS_SET ${E2E_HARNESS_GONE-unset}\"; pwd; "
                        "cat; echo to stderr >&2; exit 3";
   auto prog = [&](stdin_from in, const char *dir, const char *input) {
      program p = command({"sh", "-c", script, "sh", "first argument"}, in);
      p.dir = dir;
      p.env = {"E2E_HARNESS_SET=set", "E2E_HARNESS_GONE"};
      p.input = input;
      p.close_stdin = true;
      return p;
   };
   program later = command({"sh", "-c", "echo $E2E_HARNESS_SET"}, stdin_from::dev_null);
   later.env = {"E2E_HARNESS_SET=a", "E2E_HARNESS_SET=b"};
   const row rows[] = {
      {"a pipe, closed after its bytes", prog(stdin_from::pipe, "/tmp", "piped\n"),
       "first argument inherited set unset\n/tmp\npiped\n", "to stderr\n", 3},
      {"/dev/null", prog(stdin_from::dev_null, "/", ""), "first argument inherited set unset\n/\n",
       "to stderr\n", 3},
      {"later settings win", later, "b\n", "", 0},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      run_result got = run(r.prog, 5s);
      ASSERT_TRUE(got.finished) << got.err;
      EXPECT_EQ(describe_status(got.status), "exit status " + std::to_string(r.exit_status));
      EXPECT_EQ(got.out, r.out);
      EXPECT_EQ(got.err, r.err);
   }
}

TEST(e2e_harness, start_failures_say_why)
{
   struct row {
      const char *name;
      program prog;
      const char *says;
   };
   program in_no_dir = command({"true"});
   in_no_dir.dir = "/nonexistent/dir";
   const row rows[] = {
      {"no such program", command({"/nonexistent/e2e_program"}), "cannot run /nonexistent/e2e_program"},
      {"not on PATH", command({"e2e_no_such_program_anywhere"}), "cannot run e2e_no_such_program_anywhere"},
      {"no such directory", in_no_dir, "cannot enter /nonexistent/dir"},
      {"nothing to run", command({}), "no program"},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      for (bool as_job : {false, true}) {
         program prog = r.prog;
         prog.as_job = as_job;
         process p;
         ::testing::AssertionResult started = start_process(p, prog);
         ASSERT_FALSE(started);
         EXPECT_NE(std::string(started.message()).find(r.says), std::string::npos) << started.message();
         EXPECT_FALSE(alive(p.pid) || alive(p.leader));
      }
   }
}

// A program over its time limit is killed with all it started.
TEST(e2e_harness, time_limit_kills_the_whole_process_group)
{
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   std::string pid_file = dir.file("pid");
   run_result r =
      run(command({"sh", "-c", "sleep 30 & echo $! >" + pid_file + "; wait"}, stdin_from::dev_null), 300ms);
   EXPECT_FALSE(r.finished);
   EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL) << describe_status(r.status);
   std::ifstream in(pid_file);
   pid_t sleeper = 0;
   ASSERT_TRUE(in >> sleeper) << "the shell did not start its child";
   EXPECT_TRUE(wait_until([&] { return !alive(sleeper); }, 2s)) << "the child " << sleeper << " still runs";
}

// On a terminal: settings changed and left, typed-ahead input, and Ctrl-Z
// stopping a job until it is continued.
TEST(e2e_harness, terminal_settings_input_and_job_control)
{
   {
      process p;
      program prog = command({"sh", "-c", "stty -icanon -echo; sleep 30"});
      ASSERT_TRUE(start_process(p, prog));
      EXPECT_TRUE(wait_until([&] { return raw_mode_on(p); }, 3s));
      EXPECT_FALSE(terminal_restored(p));
   }
   {
      process p;
      program prog =
         command({"sh", "-c", "stty -icanon -echo; stty icanon echo; read line; echo \"got $line\""});
      prog.input = "typed ahead\nleft over";
      ASSERT_TRUE(start_process(p, prog));
      ASSERT_TRUE(wait_exit(p, 3s));
      EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
      EXPECT_NE(p.out.find("got typed ahead"), std::string::npos) << p.out;
      EXPECT_TRUE(terminal_restored(p));
      EXPECT_EQ(unread_input(p), "left over");
   }
   {
      process p;
      program prog = command({"sh", "-c", "echo ready; while :; do sleep 0.02; done"});
      prog.as_job = true;
      ASSERT_TRUE(start_process(p, prog));
      // Once the shell runs its script: a Ctrl-Z typed while it is still
      // starting is now and then lost.
      ASSERT_TRUE(
         wait_until([&] { return poll_process(p) || p.out.find("ready") != std::string::npos; }, 3s));
      // On a loaded machine the shell may print "ready" before the terminal
      // has made its job the foreground one, and a Ctrl-Z typed then is
      // lost: type it again, a few times, before calling it a failure.
      for (int tries = 0; tries < 5 && !p.stopped && !p.done; tries++) {
         ASSERT_TRUE(send_input(p, "\x1a"));
         wait_until([&] { return poll_process(p) || p.stopped; }, 2s);
      }
      EXPECT_TRUE(p.stopped) << "Ctrl-Z did not stop the job";
      kill(-p.pid, SIGCONT);
      EXPECT_TRUE(wait_until([&] { return poll_process(p) || !p.stopped; }, 3s) && !p.stopped);
      EXPECT_FALSE(p.done);
      kill(p.pid, SIGTERM);
      ASSERT_TRUE(wait_exit(p, 3s));
      EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGTERM) << describe_status(p.status);
   }
   for (bool controlling : {true, false}) {
      // stdin is the terminal either way; only the controlling one has a name in ps.
      SCOPED_TRACE(controlling ? "controlling terminal" : "not the controlling terminal");
      process p;
      program prog = command({"sh", "-c", "read -r line; echo \"[$line]\"; ps -o tty= -p $$"});
      prog.controlling = controlling;
      prog.input = "typed\n";
      ASSERT_TRUE(start_process(p, prog));
      ASSERT_TRUE(wait_exit(p, 3s));
      EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
      EXPECT_NE(p.out.find("[typed]"), std::string::npos) << p.out;
      EXPECT_EQ(p.out.find("?") != std::string::npos, !controlling) << p.out;
   }
}

}   // namespace
