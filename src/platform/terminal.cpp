// Keys from standard input and the end signals.  Standard input is a
// terminal, switched to non-canonical mode without echo on first use (keys
// typed before that stay in the terminal's buffer and still count), or a
// pipe or file.  End of file is not a key; after it standard input is no
// longer polled.  The terminal may be the controlling one, or one that is
// not (started with setsid): its keys count either way.  While the program
// is a background job of the terminal's session it neither reads nor
// changes the terminal.
//
// A byte seen on standard input is held here until it is taken, so that a
// test for a key can leave it waiting.  The terminal's settings are restored
// at exit and at once on SIGINT, SIGTERM, SIGHUP and SIGQUIT (see
// catch_end_signals).  On SIGTSTP (Ctrl-Z) the settings are restored and the
// program stops; when it continues in the foreground the terminal is read as
// the shell left it and put back in raw mode, as full-screen terminal
// programs do.  The handlers do only what is async-signal-safe.
#include "terminal.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

const int end_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int end_signal_count = sizeof end_signals / sizeof end_signals[0];

// The signals the program was started with set to be ignored (nohup, a
// background job of a shell without job control): they stay ignored.  Noted
// before main, ahead of any display library, which may replace some of them.
bool ignored_at_start[end_signal_count];
bool note_ignored_signals()
{
   for (int i = 0; i < end_signal_count; i++) {
      struct sigaction now;
      ignored_at_start[i] = sigaction(end_signals[i], nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
                            now.sa_handler == SIG_IGN;
   }
   return true;
}
const bool ignored_signals_noted = note_ignored_signals();

bool end_signals_caught = false;
volatile sig_atomic_t end_requested = 0;   // the signal that asks the program to end

bool stdin_started = false;
bool stdin_open = true;   // false after end of file or an error
int held_byte = -1;       // read from stdin, not yet taken

termios saved_termios;
volatile sig_atomic_t termios_changed = 0;

volatile sig_atomic_t raw_wanted = 0;   // stdin is a terminal we read keys from

struct sigaction stop_action;   // ours for SIGTSTP, once installed

// Whether this process may read and set its terminal now: it is the
// terminal's foreground job, or the terminal is not its controlling one
// (then no job control applies).
bool may_touch_terminal()
{
   pid_t fg = tcgetpgrp(STDIN_FILENO);
   return fg == -1 || fg == getpgrp();
}

void restore_terminal()
{
   if (termios_changed) {
      // SIGTTOU blocked: a background job may still put the terminal back.
      sigset_t block, before;
      sigemptyset(&block);
      sigaddset(&block, SIGTTOU);
      pthread_sigmask(SIG_BLOCK, &block, &before);
      tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      termios_changed = 0;
   }
}

// Takes the terminal's present settings as the ones to restore and sets
// raw mode from them.  TCSANOW, not TCSAFLUSH: a key typed ahead must stay
// waiting.  Async-signal-safe.
void make_raw()
{
   if (!raw_wanted || termios_changed || end_requested || !may_touch_terminal())
      return;
   termios now;
   if (tcgetattr(STDIN_FILENO, &now) != 0)
      return;
   saved_termios = now;
   termios raw = now;
   raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
   raw.c_cc[VMIN] = 1;
   raw.c_cc[VTIME] = 0;
   termios_changed = 1;
   if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
      termios_changed = 0;
}

// Ctrl-Z: the terminal back as it was, then stop; on continuing, raw again.
void on_stop(int)
{
   int saved_errno = errno;
   restore_terminal();
   struct sigaction dfl = {};
   dfl.sa_handler = SIG_DFL;
   sigemptyset(&dfl.sa_mask);
   sigaction(SIGTSTP, &dfl, nullptr);
   sigset_t stop;
   sigemptyset(&stop);
   sigaddset(&stop, SIGTSTP);
   pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
   raise(SIGTSTP);   // stopped here until SIGCONT
   sigaction(SIGTSTP, &stop_action, nullptr);
   make_raw();
   errno = saved_errno;
}

// Also after a stop that could not be caught (SIGSTOP).
void on_continue(int)
{
   int saved_errno = errno;
   make_raw();
   errno = saved_errno;
}

void catch_stops()
{
   struct sigaction prev;
   sigaction(SIGTSTP, nullptr, &prev);
   if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN)
      return;   // a stop the caller chose to ignore stays ignored
   stop_action = {};
   stop_action.sa_handler = on_stop;
   sigemptyset(&stop_action.sa_mask);
   sigaction(SIGTSTP, &stop_action, nullptr);
   struct sigaction cont = {};
   cont.sa_handler = on_continue;
   sigemptyset(&cont.sa_mask);
   cont.sa_flags = SA_RESTART;
   sigaction(SIGCONT, &cont, nullptr);
}

// The default action of sig, now (none of the end signals is ignored by
// default, so it ends the process).  Async-signal-safe.
[[noreturn]] void die_by(int sig)
{
   struct sigaction dfl = {};
   dfl.sa_handler = SIG_DFL;
   sigemptyset(&dfl.sa_mask);
   sigaction(sig, &dfl, nullptr);
   sigset_t unblock;
   sigemptyset(&unblock);
   sigaddset(&unblock, sig);
   pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
   raise(sig);
   _exit(128 + sig);   // not reached
}

// The first end signal: the terminal back at once, the request kept for the
// frame loop.  A second one: the program ends now.
void on_end_signal(int sig)
{
   int saved_errno = errno;
   restore_terminal();
   if (end_requested)
      die_by(sig);
   end_requested = sig;
   errno = saved_errno;
}

void start_stdin()
{
   stdin_started = true;
   if (!end_signals_caught)
      catch_end_signals();
   if (!isatty(STDIN_FILENO))
      return;
   std::atexit(restore_terminal);
   catch_stops();
   raw_wanted = 1;
   // A background job must not touch the terminal (it would be stopped):
   // raw mode waits until it is in the foreground.
   make_raw();
}

// Polls standard input once without waiting (timeout_ms 0) or up to
// timeout_ms; holds a byte that arrived.  True when a byte is held.
bool poll_stdin(int timeout_ms)
{
   if (held_byte >= 0)
      return true;
   if (!stdin_open)
      return false;
   if (raw_wanted) {
      // A terminal: only in the foreground, and in raw mode by then.
      if (!may_touch_terminal()) {
         if (timeout_ms > 0) {
            timespec pause = {0, long(timeout_ms) * 1000000};
            nanosleep(&pause, nullptr);
         }
         return false;
      }
      make_raw();
   }
   pollfd p = {STDIN_FILENO, POLLIN, 0};
   if (poll(&p, 1, timeout_ms) <= 0)
      return false;
   unsigned char c;
   ssize_t n = read(STDIN_FILENO, &c, 1);
   if (n == 1) {
      held_byte = c;
      return true;
   }
   if (n == 0 || (errno != EINTR && errno != EAGAIN))
      stdin_open = false;
   return false;
}

}   // namespace

void catch_end_signals()
{
   end_signals_caught = true;
   (void)ignored_signals_noted;
   for (int i = 0; i < end_signal_count; i++) {
      struct sigaction action = {};
      // Ignored again where a library put its handler in place of SIG_IGN.
      action.sa_handler = ignored_at_start[i] ? SIG_IGN : on_end_signal;
      sigemptyset(&action.sa_mask);
      // Every end signal waits while one is handled: the second sees the first's mark.
      for (int other : end_signals)
         sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESTART;
      sigaction(end_signals[i], &action, nullptr);
   }
}

int end_signal()
{
   return end_requested;
}

void end_by_signal(int sig)
{
   restore_terminal();
   die_by(sig);
}

void start_stdin_keys()
{
   if (!stdin_started)
      start_stdin();
}

bool stdin_key_waiting()
{
   start_stdin_keys();
   return poll_stdin(0);
}

int take_stdin_key()
{
   if (!stdin_key_waiting())
      return -1;
   int c = held_byte;
   held_byte = -1;
   return c;
}

void wait_stdin_key(int timeout_ms)
{
   start_stdin_keys();
   if (stdin_open) {
      poll_stdin(timeout_ms);
   } else {
      timespec pause = {timeout_ms / 1000, long(timeout_ms % 1000) * 1000000};
      nanosleep(&pause, nullptr);
   }
}
