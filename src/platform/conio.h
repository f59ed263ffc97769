// The console keyboard, as the demo uses it.
#ifndef TUBEFX_CONIO_H
#define TUBEFX_CONIO_H

// Nonzero when a key is waiting; never blocks and leaves the key waiting.
int kbhit();

// Removes one code of the waiting key, without echo, and returns it.
int getch();

// Nonzero once for each Alt+Enter pressed in the window since the last
// call: a request to switch between full screen and window, not a key.
int take_mode_switch();

// Catches SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT in place of the
// library's own handlers, which shut it down inside the handler and print a
// line about it: call it after allegro_init, which installs those.  Such a
// signal puts the terminal back at once and is kept for end_signal(); the
// program then shuts down as after a key and calls end_by_signal().  A
// second one ends the program at once.  A signal ignored when the program
// started stays ignored.  kbhit and getch call it on first use if the
// program has not.
void catch_end_signals();

// The signal that asked the program to end, or 0.
int end_signal();

// Ends the program by sig's default action, as if it had not been caught
// (a shell then sees status 128 + sig), with the terminal restored.
[[noreturn]] void end_by_signal(int sig);

#endif
