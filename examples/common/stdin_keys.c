/* Keys from standard input: see stdin_keys.h. */
#define _XOPEN_SOURCE 700

#include "stdin_keys.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static const int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#define CAUGHT (int)(sizeof caught / sizeof caught[0])
static struct sigaction previous[CAUGHT];

static int started = 0;
static int stdin_open = 1;             /* 0 after end of file or an error */
static volatile sig_atomic_t terminal = 0;   /* stdin is a terminal we read keys from */
static volatile sig_atomic_t changed = 0;    /* its settings are ours, saved ones in `saved` */
static struct termios saved;
static struct sigaction stop_action;

/* The foreground job of the terminal, or not its controlling terminal at
 * all (no job control then): a background job would be stopped by a read
 * or a change of the settings. */
static int in_foreground(void)
{
   pid_t fg = tcgetpgrp(STDIN_FILENO);
   return fg == -1 || fg == getpgrp();
}

/* Async-signal-safe, as make_raw. */
static void restore(void)
{
   if (changed) {
      sigset_t block, before;
      sigemptyset(&block);
      sigaddset(&block, SIGTTOU);
      pthread_sigmask(SIG_BLOCK, &block, &before);
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      pthread_sigmask(SIG_SETMASK, &before, NULL);
      changed = 0;
   }
}

/* The present settings become the ones to restore.  TCSANOW, not
 * TCSAFLUSH: a key typed ahead stays waiting. */
static void make_raw(void)
{
   struct termios now, raw;
   if (!terminal || changed || !in_foreground() || tcgetattr(STDIN_FILENO, &now) != 0)
      return;
   saved = now;
   raw = now;
   raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
   raw.c_cc[VMIN] = 1;
   raw.c_cc[VTIME] = 0;
   changed = 1;
   if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
      changed = 0;
}

/* The terminal back, then the display library's handler (SDL's asks the
 * program to quit and returns), else the signal's default action. */
static void on_signal(int sig)
{
   int i;
   restore();
   for (i = 0; i < CAUGHT; i++)
      if (caught[i] == sig && !(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler != SIG_DFL &&
          previous[i].sa_handler != SIG_IGN) {
         previous[i].sa_handler(sig);
         return;
      }
   signal(sig, SIG_DFL);
   raise(sig);
}

/* Ctrl-Z: the terminal back, stop; raw again on continuing. */
static void on_stop(int sig)
{
   int saved_errno = errno;
   struct sigaction dfl;
   sigset_t stop;
   (void)sig;
   restore();
   dfl.sa_handler = SIG_DFL;
   dfl.sa_flags = 0;
   sigemptyset(&dfl.sa_mask);
   sigaction(SIGTSTP, &dfl, NULL);
   sigemptyset(&stop);
   sigaddset(&stop, SIGTSTP);
   pthread_sigmask(SIG_UNBLOCK, &stop, NULL);
   raise(SIGTSTP);
   sigaction(SIGTSTP, &stop_action, NULL);
   make_raw();
   errno = saved_errno;
}

static void on_continue(int sig)
{
   int saved_errno = errno;
   (void)sig;
   make_raw();
   errno = saved_errno;
}

void stdin_keys_start(void)
{
   struct sigaction a, prev;
   int i;
   if (started)
      return;
   started = 1;
   for (i = 0; i < CAUGHT; i++) {
      a.sa_handler = on_signal;
      a.sa_flags = SA_NODEFER;
      sigemptyset(&a.sa_mask);
      sigaction(caught[i], &a, &previous[i]);
      /* A signal ignored by whoever started us stays ignored. */
      if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN)
         sigaction(caught[i], &previous[i], NULL);
   }
   if (!isatty(STDIN_FILENO))
      return;
   terminal = 1;
   atexit(restore);
   sigaction(SIGTSTP, NULL, &prev);
   if ((prev.sa_flags & SA_SIGINFO) || prev.sa_handler != SIG_IGN) {
      stop_action.sa_handler = on_stop;
      stop_action.sa_flags = 0;
      sigemptyset(&stop_action.sa_mask);
      sigaction(SIGTSTP, &stop_action, NULL);
      a.sa_handler = on_continue;
      a.sa_flags = SA_RESTART;
      sigemptyset(&a.sa_mask);
      sigaction(SIGCONT, &a, NULL);
   }
   make_raw();
}

int stdin_key(void)
{
   struct pollfd p;
   unsigned char c;
   ssize_t n;
   if (!started || !stdin_open)
      return 0;
   if (terminal) {
      if (!in_foreground())
         return 0;
      make_raw();
   }
   p.fd = STDIN_FILENO;
   p.events = POLLIN;
   p.revents = 0;
   if (poll(&p, 1, 0) <= 0)
      return 0;
   n = read(STDIN_FILENO, &c, 1);
   if (n == 1)
      return 1;
   if (n == 0 || (errno != EINTR && errno != EAGAIN))
      stdin_open = 0;
   return 0;
}

void stdin_keys_stop(void)
{
   restore();
}
