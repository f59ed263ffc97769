// Xutil.h before e2e.h, which takes Xlib's None and Bool macros away.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "e2e.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- waiting ----------------------------------------------------------------------

bool wait_until(const std::function<bool()> &condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds step)
{
   // The condition is tested before the clock, so a zero limit still tests it once and a success
   // during the last sleep counts. The call can overrun the limit by about one step plus the time
   // the condition takes.
   const auto end = clock_type::now() + limit;
   for (;;) {
      if (condition())
         return true;
      if (clock_type::now() >= end)
         return false;
      std::this_thread::sleep_for(step);
   }
}

// ---- processes --------------------------------------------------------------------

namespace {

// Leaves -1 behind, so closing the same variable again does nothing. The clean-up loops in
// start_process() and kill_process() rely on this to sweep descriptors that may never have been
// opened.
void close_fd(int &fd)
{
   if (fd >= 0)
      close(fd);
   fd = -1;
}

void set_flags(int fd, bool nonblocking)
{
   // Each flag is added to those already set. Close-on-exec keeps this descriptor out of programs
   // started later, which would otherwise hold the terminal or pipe open after the test closes it.
   fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
   if (nonblocking)
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// On a non-blocking descriptor this takes what is there and returns. On a blocking one it waits
// for end of file, which is how start_process() uses it on the report pipe.
void drain(int fd, std::string &into)
{
   if (fd < 0)
      return;
   char buf[4096];
   ssize_t n;
   while ((n = read(fd, buf, sizeof buf)) > 0)
      into.append(buf, size_t(n));
}

bool write_all(int fd, const std::string &bytes)
{
   // A write may take only part of the bytes, so the loop goes on from `done`. On a non-blocking
   // descriptor a full buffer ends it with false, with the first part already sent.
   size_t done = 0;
   while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      done += size_t(n);
   }
   return true;
}

// In the child: why it could not run, to the parent, then out.
[[noreturn]] void child_failed(int report, const char *stage)
{
   // Saved first, because the calls below may change errno.
   int e = errno;
   char msg[256];
   int n = std::snprintf(msg, sizeof msg, "%s: %s", stage, std::strerror(e));
   if (n > 0 && write(report, msg, size_t(n)) < 0) {
      // nothing more to say
   }
   // _exit rather than exit: the forked copy must not run the test program's exit handlers or
   // flush its copied stdio buffers a second time.
   _exit(127);
}

}   // namespace

program command(std::vector<std::string> args, stdin_from in)
{
   program p;
   p.args = std::move(args);
   p.in = in;
   return p;
}

process::~process()
{
   kill_process(*this);
}

::testing::AssertionResult start_process(process &p, const program &prog)
{
   // A record can be used again: the earlier process is ended and its descriptors closed before
   // the fields that describe it are reset.
   kill_process(p);
   p.pid = p.leader = -1;
   p.out.clear();
   p.err.clear();
   p.before = {};
   p.done = p.stopped = false;
   p.status = 0;
   if (prog.args.empty())
      return ::testing::AssertionFailure() << "no program to run";
   const std::string name = prog.args[0];
   const bool as_job = prog.as_job && prog.in == stdin_from::terminal && prog.controlling;
   int err[2] = {-1, -1}, out[2] = {-1, -1}, in[2] = {-1, -1}, report[2] = {-1, -1}, job[2] = {-1, -1};
   // Every failure leaves through here. The locals still open are closed here, those already moved
   // into `p` by kill_process(). Callers build `why` first, so these closes cannot change the
   // errno it quotes.
   auto fail = [&](const std::string &why) {
      for (int *fd :
           {&err[0], &err[1], &out[0], &out[1], &in[0], &in[1], &report[0], &report[1], &job[0], &job[1]})
         close_fd(*fd);
      kill_process(p);
      return ::testing::AssertionFailure() << why;
   };
   // Close-on-exec matters twice: a successful exec closes the report pipe and so signals success,
   // and no pipe end leaks into the program. The copies that dup2 makes on 0, 1 and 2 lack the
   // flag and survive.
   if (pipe2(err, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0 || (as_job && pipe2(job, O_CLOEXEC) != 0))
      return fail(std::string("pipe: ") + std::strerror(errno));
   if (prog.in == stdin_from::terminal) {
      if (openpty(&p.terminal, &p.terminal_slave, nullptr, nullptr, nullptr) != 0)
         return fail(std::string("openpty: ") + std::strerror(errno));
      // The master stays blocking for now, so that typing ahead does not fail on a full buffer; it
      // becomes non-blocking once the program has started.
      set_flags(p.terminal, false);
      set_flags(p.terminal_slave, false);
      // Taken before the fork, while nothing can have changed the settings; terminal_restored()
      // compares with this copy and unread_input() writes it back.
      if (tcgetattr(p.terminal_slave, &p.before) != 0)
         return fail(std::string("tcgetattr: ") + std::strerror(errno));
      // Typed ahead: waiting on the terminal before the program starts.
      if (!write_all(p.terminal, prog.input))
         return fail("cannot type ahead on the terminal");
   } else {
      if (pipe2(out, O_CLOEXEC) != 0)
         return fail(std::string("pipe: ") + std::strerror(errno));
      if (prog.in == stdin_from::pipe && pipe2(in, O_CLOEXEC) != 0)
         return fail(std::string("pipe: ") + std::strerror(errno));
   }
   // execvp wants writable strings, so the arguments are copied. `argv` points into the copies,
   // which must not be changed or moved after the pointers are taken.
   std::vector<std::string> args = prog.args;
   std::vector<char *> argv;
   for (auto &a : args)
      argv.push_back(a.data());
   argv.push_back(nullptr);

   // A write to a pipe whose reader has gone fails here instead of ending the tests.
   signal(SIGPIPE, SIG_IGN);
   p.pid = fork();
   if (p.pid < 0)
      return fail(std::string("fork: ") + std::strerror(errno));
   if (p.pid == 0) {
      // An ignored signal stays ignored across exec, so the default is put back for the program.
      signal(SIGPIPE, SIG_DFL);
      if (prog.in == stdin_from::terminal && prog.controlling) {
         // Its own session, the terminal its controlling one, on 0, 1 and 2.
         if (login_tty(p.terminal_slave) != 0)
            child_failed(report[1], "login_tty");
      } else if (prog.in == stdin_from::terminal) {
         // Its own session without a controlling terminal (the slave was
         // opened before setsid, so it does not become one), the terminal on 0, 1 and 2.
         setsid();
         for (int fd = 0; fd < 3; fd++)
            dup2(p.terminal_slave, fd);
      } else {
         setsid();
         int null = open("/dev/null", O_RDWR);
         dup2(prog.in == stdin_from::pipe ? in[0] : null, 0);
         dup2(out[1], 1);
      }
      // Stderr has its own pipe in every mode. With a terminal this replaces the copy just put on
      // 2, so p.out and p.err stay apart.
      dup2(err[1], 2);
      if (as_job) {
         // The shell's part: the program in a process group of its own, in
         // the terminal's foreground; its stops and its end reported on `job`.
         signal(SIGTTOU, SIG_IGN);
         // From here the first child is the session leader and the second becomes the program.
         // SIGTTOU is ignored because tcsetpgrp from a background group would otherwise stop the
         // caller.
         pid_t child = fork();
         if (child < 0)
            child_failed(report[1], "fork");
         if (child > 0) {
            // Leader and child both set the group and the foreground, so whichever runs first, the
            // program is in its own foreground group before it execs.
            setpgid(child, child);
            tcsetpgrp(0, child);
            // Nothing of the test's held here but the terminal and the reports.
            dup2(job[1], 3);
            // This also closes the leader's copy of the report pipe. The leader never execs, so
            // with that copy open start_process() would wait for end of file until the job ended.
            close_range(4, ~0u, 0);
            int st;
            // The pid goes first, then one int for each change of state; start_process() and
            // poll_process() read them in that order and with those sizes.
            if (write(3, &child, sizeof child) != ssize_t(sizeof child))
               _exit(1);
            for (;;) {
               // Stops and continues are asked for as well as the end, and the raw wait status is
               // passed on, so poll_process() decodes a job like a direct child.
               pid_t r = waitpid(child, &st, WUNTRACED | WCONTINUED);
               if (r < 0 && errno == EINTR)
                  continue;
               if (r < 0 || write(3, &st, sizeof st) != ssize_t(sizeof st))
                  _exit(1);
               if (WIFEXITED(st) || WIFSIGNALED(st))
                  _exit(0);
            }
         }
         setpgid(0, 0);
         tcsetpgrp(0, getpid());
         // Set back before exec, or the program would inherit the ignored SIGTTOU.
         signal(SIGTTOU, SIG_DFL);
      }
      // The directory is entered before execvp, so a relative program path containing a '/' is
      // resolved from prog.dir.
      if (!prog.dir.empty() && chdir(prog.dir.c_str()) != 0)
         child_failed(report[1], ("cannot enter " + prog.dir).c_str());
      // This runs after the fork, so the test's own environment stays as it was. Only the first
      // '=' splits: "ASAN_OPTIONS=detect_leaks=0" sets ASAN_OPTIONS to "detect_leaks=0", and
      // "NAME=" sets an empty value. A changed PATH also applies to the execvp below.
      for (const std::string &e : prog.env) {
         size_t eq = e.find('=');
         if (eq == std::string::npos)
            unsetenv(e.c_str());
         else
            setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
      }
      execvp(argv[0], argv.data());
      child_failed(report[1], ("cannot run " + name).c_str());
   }
   // The parent must drop its own write ends, or the reads below would never see end of file when
   // the child execs or dies.
   close_fd(report[1]);
   close_fd(job[1]);
   if (as_job) {
      // The leader says which process the program is, then reports on it.
      p.leader = p.pid;
      p.pid = -1;
      pid_t child;
      // This read still blocks. If the leader ends without starting the program, it returns 0 and
      // the start fails.
      if (read(job[0], &child, sizeof child) != ssize_t(sizeof child)) {
         waitpid(p.leader, nullptr, 0);
         p.leader = -1;
         return fail("the job's session leader did not start it");
      }
      p.pid = child;
      std::swap(p.job_fd, job[0]);
      // Non-blocking only now, after the pid has been read, so that poll_process() never waits for
      // a report.
      set_flags(p.job_fd, true);
   }
   close_fd(err[1]);
   close_fd(out[1]);
   close_fd(in[0]);
   // Each swap hands the descriptor to `p` and leaves -1 in the local, so it has one owner and a
   // later fail() does not close it twice.
   std::swap(p.err_fd, err[0]);
   std::swap(p.out_fd, out[0]);
   std::swap(p.stdin_pipe, in[1]);
   set_flags(p.err_fd, true);
   if (p.terminal >= 0)
      set_flags(p.terminal, true);
   if (p.out_fd >= 0)
      set_flags(p.out_fd, true);
   // The report pipe closes on exec; a message means the exec never came.
   std::string why;
   // Blocks until the exec closes the last write end or a message arrives followed by the child's
   // exit. After a success the program itself is therefore already running.
   drain(report[0], why);
   close_fd(report[0]);
   if (!why.empty()) {
      // A job's program is reaped by its leader, so only the leader is waited for here; otherwise
      // the program is our own child.
      if (p.leader > 0) {
         waitpid(p.leader, nullptr, 0);
         p.leader = -1;
      } else {
         waitpid(p.pid, &p.status, 0);
      }
      // Already reaped: without this, kill_process() inside fail() would signal and wait for a pid
      // that is gone.
      p.done = true;
      return fail(why);
   }
   if (p.stdin_pipe >= 0) {
      // The pipe is left blocking, so input larger than its capacity is written as the program
      // reads it.
      if (!write_all(p.stdin_pipe, prog.input))
         return fail("cannot write to the stdin pipe");
      if (prog.close_stdin)
         close_input(p);   // the bytes written stay readable before the end of file
   }
   return ::testing::AssertionSuccess();
}

bool poll_process(process &p)
{
   // Emptying the pipes on each poll also keeps a talkative program from blocking on a full one,
   // which would stop it from ever ending.
   drain(p.terminal, p.out);
   drain(p.out_fd, p.out);
   drain(p.err_fd, p.err);
   int st;
   // As a job the leader reports what waitpid would say.
   auto next = [&] {
      if (p.leader > 0)
         return p.job_fd >= 0 && read(p.job_fd, &st, sizeof st) == ssize_t(sizeof st);
      return p.pid > 0 && waitpid(p.pid, &st, WNOHANG | WUNTRACED | WCONTINUED) == p.pid;
   };
   // Several changes may have queued up since the last poll. They are taken in order, so a stop
   // followed by a continue leaves p.stopped false.
   while (!p.done && next()) {
      if (WIFSTOPPED(st)) {
         p.stopped = true;
      } else if (WIFCONTINUED(st)) {
         p.stopped = false;
      } else {
         p.status = st;
         p.done = true;
         p.stopped = false;
         if (p.leader > 0) {
            waitpid(p.leader, nullptr, 0);   // it ends right after its report
            p.leader = -1;
         }
         // Read once more, since the program may have written between the first drain and its end.
         drain(p.terminal, p.out);
         drain(p.out_fd, p.out);
         drain(p.err_fd, p.err);
      }
   }
   return p.done;
}

bool wait_exit(process &p, std::chrono::milliseconds limit)
{
   // After a timeout the process still runs and `p` holds its output so far; the caller decides
   // whether to wait again or kill it.
   if (!wait_until([&] { return poll_process(p); }, limit))
      return false;
   // Whatever it left behind in its process group goes too.
   kill(-p.pid, SIGKILL);
   return true;
}

void kill_process(process &p)
{
   if (p.pid > 0 && !p.done) {
      // The negative pid addresses the whole process group, so children of the program that stayed
      // in it die too.
      kill(-p.pid, SIGKILL);
      // As a job, the leader reaps it and reports its end.
      if (p.leader <= 0)
         waitpid(p.pid, &p.status, 0);
      else if (!wait_until([&] { return poll_process(p); }, 1s))
         p.status = SIGKILL;   // as waitpid gives it: killed by SIGKILL
      p.done = true;
      p.stopped = false;
   }
   // The leader is still set only if its report of the end did not come in time, since
   // poll_process() clears it. The descriptors are closed last because that report arrives on
   // job_fd.
   if (p.leader > 0) {
      kill(p.leader, SIGKILL);
      waitpid(p.leader, nullptr, 0);
      p.leader = -1;
   }
   for (int *fd : {&p.terminal, &p.terminal_slave, &p.stdin_pipe, &p.out_fd, &p.err_fd, &p.job_fd})
      close_fd(*fd);
}

bool send_input(process &p, const std::string &bytes)
{
   // With stdin on /dev/null, or once the pipe is closed, both are -1 and the result is false.
   int fd = p.terminal >= 0 ? p.terminal : p.stdin_pipe;
   return fd >= 0 && write_all(fd, bytes);
}

void close_input(process &p)
{
   // The program sees end of file because this is the only write end left: its own copy closed on
   // exec.
   close_fd(p.stdin_pipe);
}

std::string describe_status(int status)
{
   // The argument is the raw wait status, not the exit code: 256 reads "exit status 1", and 9
   // reads "killed by signal Killed".
   if (WIFEXITED(status))
      return "exit status " + std::to_string(WEXITSTATUS(status));
   if (WIFSIGNALED(status))
      return std::string("killed by signal ") + strsignal(WTERMSIG(status));
   return "status " + std::to_string(status);
}

run_result run(const program &prog, std::chrono::milliseconds limit)
{
   run_result r;
   process p;
   ::testing::AssertionResult started = start_process(p, prog);
   if (!started) {
      r.err = started.message();
      return r;
   }
   r.finished = wait_exit(p, limit);
   kill_process(p);
   // Read after kill_process(), so a run that timed out carries the status of its SIGKILL while
   // `finished` stays false.
   r.status = p.status;
   r.out = p.out;
   r.err = p.err;
   return r;
}

int run_tool(const std::vector<std::string> &args, const std::string &display,
             std::chrono::milliseconds limit)
{
   program prog = command(args, stdin_from::dev_null);
   prog.env = {"DISPLAY=" + display};
   run_result r = run(prog, limit);
   // The raw wait status: 0 is success and an exit code of 1 comes back as 256.
   return r.finished ? r.status : -1;
}

bool on_path(const std::string &tool)
{
   const char *path = std::getenv("PATH");
   std::stringstream dirs(path ? path : "/usr/bin:/bin");
   std::string dir;
   // Empty PATH entries, which a shell takes as the current directory, are skipped.
   while (std::getline(dirs, dir, ':'))
      if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
         return true;
   return false;
}

std::string missing_tool(const std::string &tool, const std::string &package)
{
   if (on_path(tool))
      return "";
   return tool + " is not installed (Debian package " + package + "; scripts/test.sh installs it)";
}

// ---- the terminal -----------------------------------------------------------------

bool raw_mode_on(const process &p)
{
   termios t;
   // Both sides share one set of settings, so the slave kept open here shows what the program set.
   // The mask test fails if either flag is still on.
   return tcgetattr(p.terminal_slave, &t) == 0 && !(t.c_lflag & (ICANON | ECHO));
}

::testing::AssertionResult terminal_restored(const process &p)
{
   termios now;
   if (tcgetattr(p.terminal_slave, &now) != 0)
      return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
   const termios &b = p.before;
   // Compared field by field: the flag words and the control characters, which include VMIN and
   // VTIME. The line speeds are not compared.
   if (now.c_iflag != b.c_iflag || now.c_oflag != b.c_oflag || now.c_cflag != b.c_cflag ||
       now.c_lflag != b.c_lflag || std::memcmp(now.c_cc, b.c_cc, sizeof now.c_cc) != 0) {
      char msg[96];
      // Only lflag is printed, so two equal values mean that another field differs.
      std::snprintf(msg, sizeof msg, "terminal settings differ: lflag 0x%08X was 0x%08X",
                    unsigned(now.c_lflag), unsigned(b.c_lflag));
      return ::testing::AssertionFailure() << msg;
   }
   return ::testing::AssertionSuccess();
}

std::string unread_input(const process &p)
{
   termios t = p.before;
   // In canonical mode a read returns only whole lines, so a lone "q" would stay hidden. With VMIN
   // and VTIME at 0 the read returns at once when nothing waits. TCSANOW keeps the pending input,
   // which TCSAFLUSH would discard.
   t.c_lflag &= ~tcflag_t(ICANON | ECHO);
   t.c_cc[VMIN] = 0;
   t.c_cc[VTIME] = 0;
   tcsetattr(p.terminal_slave, TCSANOW, &t);
   std::string s;
   char buf[64];
   ssize_t n;
   while ((n = read(p.terminal_slave, buf, sizeof buf)) > 0)
      s.append(buf, size_t(n));
   // This puts back p.before, whatever was set on entry, so terminal_restored() has to be checked
   // before this call, as quit_with_key() does.
   tcsetattr(p.terminal_slave, TCSANOW, &p.before);
   return s;
}

void quit_with_key(process &p, std::chrono::milliseconds limit, const std::string &not_ended)
{
   // The search for an echo starts here, because earlier output may contain a 'q' of its own.
   const size_t echoed_before = p.out.size();
   ASSERT_TRUE(send_input(p, "q"));
   ASSERT_TRUE(wait_exit(p, limit)) << not_ended;
   EXPECT_EQ(describe_status(p.status), "exit status 0") << p.err;
   EXPECT_EQ(p.out.find('q', echoed_before), std::string::npos) << "the key was echoed";
   EXPECT_TRUE(terminal_restored(p));
   EXPECT_EQ(unread_input(p), "") << "the key was not consumed";
}

// ---- X servers ----------------------------------------------------------------------

namespace {

// Xlib's default handler ends the whole test process on such an error. With this one the failing
// call returns, and callers look at its result.
int ignore_x_errors(Display *, XErrorEvent *)
{
   return 0;   // a window may vanish between two requests
}

}   // namespace

xvfb::~xvfb()
{
   stop_xvfb(*this);
}

bool start_xvfb(xvfb &s, int w, int h, int depth)
{
   stop_xvfb(s);
   s.problem.clear();
   if (!on_path("Xvfb")) {
      s.problem = "Xvfb is not installed (Debian package xvfb; scripts/test.sh installs it)";
      return false;
   }
   // The size is passed as one word, such as "640x480x24". The stdin pipe stays open as long as
   // the server is wanted.
   program helper = command(
      {"bash", TUBEFX_XVFB_SCRIPT, std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth)},
      stdin_from::pipe);
   ::testing::AssertionResult started = start_process(s.helper, helper);
   if (!started) {
      s.problem = started.message();
      return false;
   }
   // It prints "DISPLAY PID" once the server accepts connections.
   wait_until([&] { return poll_process(s.helper) || s.helper.out.find('\n') != std::string::npos; }, 15s,
              10ms);
   std::istringstream line(s.helper.out);
   std::string display;
   long pid = -1;
   // The expected line looks like ":99 4321". If the helper ended early or printed something else,
   // the parse fails here and its stderr becomes the reason.
   if (!(line >> display >> pid) || display.empty() || display[0] != ':') {
      s.problem = s.helper.err.empty() ? "Xvfb did not start within 15 s" : s.helper.err;
      while (!s.problem.empty() && s.problem.back() == '\n')
         s.problem.pop_back();
      stop_xvfb(s);
      return false;
   }
   // Recorded before connecting, so stop_xvfb() can still kill the server if the connection fails.
   s.server = pid_t(pid);
   s.x = XOpenDisplay(display.c_str());
   if (!s.x) {
      s.problem = "cannot connect to Xvfb at " + display;
      stop_xvfb(s);
      return false;
   }
   set_flags(ConnectionNumber(s.x), false);   // not inherited by the programs started
   s.display = display;
   // The handler applies to the whole process, so it covers every open connection, not just this
   // one.
   XSetErrorHandler(ignore_x_errors);
   return true;
}

void stop_xvfb(xvfb &s)
{
   // Disconnect before the server goes: Xlib treats a lost connection as fatal and exits the
   // process.
   if (s.x)
      XCloseDisplay(s.x);
   s.x = nullptr;
   s.display.clear();
   if (s.helper.pid > 0) {
      // End of file on its stdin: it ends the server and waits for it.
      close_input(s.helper);
      if (!wait_exit(s.helper, 10s) && s.server > 0)
         kill(s.server, SIGKILL);
      kill_process(s.helper);
   }
   s.server = -1;
}

// ---- windows --------------------------------------------------------------------------

namespace {

void collect_windows(Display *x, Window w, std::vector<Window> &out)
{
   Window root, parent, *children = nullptr;
   unsigned n = 0;
   if (!XQueryTree(x, w, &root, &parent, &children, &n))
      return;
   for (unsigned i = 0; i < n; i++) {
      // A window is listed before its descendants, and siblings come in stacking order from the
      // bottom up. The find functions return the first match in this order.
      out.push_back(children[i]);
      collect_windows(x, children[i], out);
   }
   if (children)
      XFree(children);
}

}   // namespace

std::vector<Window> all_windows(Display *x)
{
   std::vector<Window> out;
   collect_windows(x, DefaultRootWindow(x), out);
   return out;
}

Window find_window_named(Display *x, const std::string &name)
{
   for (Window w : all_windows(x)) {
      char *got = nullptr;
      // XFetchName leaves `got` null for a window without a name. The comparison is exact and has
      // to happen before the string is freed.
      bool match = XFetchName(x, w, &got) && got && name == got;
      if (got)
         XFree(got);
      if (match)
         return w;
   }
   return 0;
}

Window find_viewable_window(Display *x, int w, int h)
{
   for (Window win : all_windows(x)) {
      XWindowAttributes a;
      // IsViewable requires all ancestors to be mapped as well. The size excludes the border.
      if (XGetWindowAttributes(x, win, &a) && a.map_state == IsViewable && a.width == w && a.height == h)
         return win;
   }
   return 0;
}

window_info window_geometry(Display *x, Window w)
{
   window_info info;
   XWindowAttributes a;
   // A zero window gives exists = false, so the result of a find function can be passed in
   // directly.
   if (!w || !XGetWindowAttributes(x, w, &a))
      return info;
   info.exists = true;
   info.viewable = a.map_state == IsViewable;
   info.w = a.width;
   info.h = a.height;
   Window child;
   // The attributes give a position relative to the parent, which may be a window manager's frame,
   // so the corner is translated to root coordinates.
   XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &info.x, &info.y, &child);
   return info;
}

void send_close_message(Display *x, Window w)
{
   XEvent ev = {};
   ev.xclient.type = ClientMessage;
   ev.xclient.window = w;
   ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
   ev.xclient.format = 32;
   // With format 32 Xlib takes the data as an array of longs, even where a long has 64 bits.
   ev.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
   ev.xclient.data.l[1] = CurrentTime;
   // An empty event mask sends the event to the client that created the window.
   XSendEvent(x, w, False, NoEventMask, &ev);
   // No reply is awaited, so without the flush the message could sit in our output buffer.
   XFlush(x);
}

// ---- screenshots ------------------------------------------------------------------------

namespace {

// One channel of a pixel, widened to 8 bits by repeating its top bits.
uint32_t channel8(unsigned long p, unsigned long mask)
{
   if (!mask)
      return 0;
   int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
   uint32_t v = uint32_t((p & mask) >> shift);
   if (bits >= 8)
      return v >> (bits - 8);
   uint32_t out = 0;
   for (int have = 0; have < 8; have += bits)
      out = out << bits | v;
   // The loop repeats the value until it has at least 8 bits; this drops the surplus. For the
   // 5-bit value 16 it builds 1000010000, ten bits, and the shift is 12 / 5 * 5 - 8 = 2, giving
   // 132.
   return out >> ((8 + bits - 1) / bits * bits - 8);
}

}   // namespace

screenshot grab(Display *x, Window w, int left, int top, int width, int height)
{
   screenshot s;
   XSync(x, False);
   if (!w || width <= 0 || height <= 0)
      return s;
   // If the area reaches outside the window, or the window is not viewable, the server answers
   // with an error; the handler swallows it and the null image becomes an empty screenshot.
   XImage *img = XGetImage(x, w, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
   if (!img)
      return s;
   s.w = width;
   s.h = height;
   s.px.reserve(size_t(width) * size_t(height));
   for (int y = 0; y < height; y++)
      for (int xx = 0; xx < width; xx++) {
         unsigned long p = XGetPixel(img, xx, y);
         // Going through the masks drops unused bits and makes pictures from servers of different
         // depths take the same form.
         s.px.push_back(channel8(p, img->red_mask) << 16 | channel8(p, img->green_mask) << 8 |
                        channel8(p, img->blue_mask));
      }
   XDestroyImage(img);
   return s;
}

screenshot grab_root(Display *x)
{
   return grab(x, DefaultRootWindow(x), 0, 0, DisplayWidth(x, DefaultScreen(x)),
               DisplayHeight(x, DefaultScreen(x)));
}

screenshot crop(const screenshot &s, int left, int top, int width, int height)
{
   screenshot c;
   // An area that sticks out is refused, not clipped: from a 320x200 picture, left 300 with width
   // 40 reaches 340 and gives an empty result.
   if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > s.w || top + height > s.h)
      return c;
   c.w = width;
   c.h = height;
   for (int y = top; y < top + height; y++)
      for (int x = left; x < left + width; x++)
         c.px.push_back(s.at(x, y));
   return c;
}

bool write_ppm(const screenshot &s, const std::string &path)
{
   std::ofstream f(path, std::ios::binary);
   f << "P6\n" << s.w << " " << s.h << "\n255\n";
   for (uint32_t p : s.px) {
      const char rgb[3] = {char(p >> 16 & 255), char(p >> 8 & 255), char(p & 255)};
      f.write(rgb, 3);
   }
   // If the file could not be opened, the writes above did nothing and the stream's failed state
   // is returned here.
   return bool(f);
}

look look_at(const screenshot &s)
{
   look l;
   if (s.px.empty())
      return l;
   l.found = true;
   std::set<uint32_t> colours(s.px.begin(), s.px.end());
   size_t black = 0;
   for (uint32_t p : s.px)
      black += p == 0;
   l.colours = colours.size();
   l.black_share = double(black) / double(s.px.size());
   return l;
}

bool textured(const look &l)
{
   return l.found && l.colours >= 64 && l.black_share < 0.1;
}

// ---- the demo ---------------------------------------------------------------------------

std::string demo_path()
{
   return TUBE_DEMO_PATH;
}

std::string demo_build_dir()
{
   return TUBE_BUILD_DIR;
}

::testing::AssertionResult demo_built()
{
   if (access(demo_path().c_str(), X_OK) != 0)
      return ::testing::AssertionFailure() << demo_path() << " is not built";
   if (access((demo_build_dir() + "/XMetal.pcx").c_str(), R_OK) != 0)
      return ::testing::AssertionFailure() << "XMetal.pcx is not built";
   return ::testing::AssertionSuccess();
}

program demo_program(const xvfb &s, const std::vector<std::string> &args)
{
   program p;
   p.args = {demo_path()};
   p.args.insert(p.args.end(), args.begin(), args.end());
   p.dir = demo_build_dir();
   p.env = {"DISPLAY=" + s.display, "ALLEGRO"};
   return p;
}

std::string sdl2_demo_path()
{
   return TUBE_DEMO_SDL2_PATH;
}

::testing::AssertionResult sdl2_demo_built()
{
   if (access(sdl2_demo_path().c_str(), X_OK) != 0)
      return ::testing::AssertionFailure() << sdl2_demo_path() << " is not built";
   if (access((demo_build_dir() + "/XMetal.pcx").c_str(), R_OK) != 0)
      return ::testing::AssertionFailure() << "XMetal.pcx is not built";
   return ::testing::AssertionSuccess();
}

program sdl2_demo_command(const std::vector<std::string> &args)
{
   program p;
   p.args = {sdl2_demo_path()};
   p.args.insert(p.args.end(), args.begin(), args.end());
   p.dir = demo_build_dir();
   // DISPLAY must stay first: sdl2_demo_program() replaces entry 0 with its server's display.
   p.env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
   // Under LeakSanitizer: what it is told to ignore of the libraries
   // (tests/lsan.supp: SDL2's D-Bus connection) is not listed on stderr.
   if (const char *lsan = std::getenv("LSAN_OPTIONS"))
      p.env.push_back("LSAN_OPTIONS=" + std::string(lsan) + (*lsan ? ":" : "") + "print_suppressions=0");
   return p;
}

program sdl2_demo_program(const xvfb &s, const std::vector<std::string> &args)
{
   program p = sdl2_demo_command(args);
   p.env[0] = "DISPLAY=" + s.display;
   return p;
}

program traced(program p, const std::string &trace_file, const std::string &also)
{
   // -f puts the thread id at the start of each line and -ttt the time in seconds since the epoch;
   // retrace_waits() parses both columns.
   std::vector<std::string> args = {
      "strace", "-f",      "-qq", "-ttt", "-e", "trace=clock_nanosleep" + (also.empty() ? "" : "," + also),
      "-o",     trace_file};
   args.insert(args.end(), p.args.begin(), p.args.end());
   p.args = args;
   const char *asan = std::getenv("ASAN_OPTIONS");
   // Options already set are kept and this one goes last, so "a=1" becomes "a=1:detect_leaks=0"
   // and an earlier detect_leaks is overridden.
   p.env.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                   "detect_leaks=0");
   return p;
}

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
      // `call` ends at the first blank. For "1234 12.5 clock_nanosleep(CLOCK_MONOTONIC,
      // TIMER_ABSTIME, ..." it is "clock_nanosleep(CLOCK_MONOTONIC,", so the flag is looked for in
      // the whole line, and 12.5 is kept.
      if (call.rfind("clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME", 0) == 0 ||
          (call == "clock_nanosleep(CLOCK_MONOTONIC," && line.find("TIMER_ABSTIME") != std::string::npos))
         times.push_back(t);
   }
   return times;
}

// ---- a demo held on one frame ---------------------------------------------------------

program held_at_wait(const program &p, int n, const std::string &trace_file)
{
   // "poll" is traced too because frames_shown() counts those calls. The injected delay is in
   // microseconds, 60000000 being one minute, and `n` counts clock_nanosleep calls from 1,
   // whatever their clock or flags.
   program t = traced(p, trace_file, "poll");
   // Only those calls stop the demo (seccomp), so strace hardly slows it.
   t.args.insert(
      t.args.begin() + 1,
      {"--seccomp-bpf", "-e", "inject=clock_nanosleep:delay_enter=60000000:when=" + std::to_string(n)});
   return t;
}

// The frames a held demo has shown: after showing each frame it looks once
// whether a key waits on its terminal, a poll of stdin that does not wait.
// A frame that comes late skips its retrace wait, so this is the count of
// those polls before the last wait, not the number of waits.
int frames_shown(const std::string &trace_file)
{
   std::ifstream in(trace_file);
   std::string line;
   // `shown` is updated only at a wait, so polls after the last one do not count: poll, poll,
   // wait, poll gives 2. It stays -1 when the trace has no wait.
   int polls = 0, shown = -1;
   while (std::getline(in, line)) {
      if (line.find("poll([{fd=0, events=POLLIN}], 1, 0") != std::string::npos)
         polls++;
      else if (line.find("clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME") != std::string::npos)
         shown = polls;
   }
   return shown;
}

// Grabs the w x h area at the top left of window `win` until two grabs a
// moment apart agree and show many colours in `picture`: the held frame,
// drawn (whether it is right is for the caller to check).  Empty when the
// demo ends or no such picture comes within the limit.
screenshot still_picture(Display *x, Window win, int w, int h, area picture, process &d,
                         std::chrono::milliseconds limit)
{
   screenshot last, now;
   bool still = wait_until(
      [&] {
         // Returning true ends the wait at once when the demo has ended; the check of d.done below
         // turns that into an empty result.
         if (poll_process(d))
            return true;
         now = grab(x, win, 0, 0, w, h);
         // The first grab has nothing to be compared with. The colour count keeps two equal blank
         // grabs from passing as the held frame; a `picture` outside the grabbed area crops to
         // nothing and never passes.
         bool same = !last.px.empty() && now.px == last.px &&
                     look_at(crop(now, picture.x, picture.y, picture.w, picture.h)).colours >= 64;
         last = now;
         return same;
      },
      limit, 150ms);
   if (!still || d.done)
      return screenshot();
   return now;
}
