// Keys typed on the terminal (or any byte on standard input) and the end
// signals, without any display library: what both demos share of their
// console.  conio.h adds the window's keys of the Allegro 4 demo.
#ifndef TUBEFX_TERMINAL_H
#define TUBEFX_TERMINAL_H

// Catches SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT in place of any
// handlers a display library installed for them (call it after that
// library has started).  Such a signal puts the terminal back at once and
// is kept for end_signal(); the program then shuts down as after a key and
// calls end_by_signal().  A second one ends the program at once.  A signal
// ignored when the program started stays ignored.  start_stdin_keys calls
// it if the program has not.
void catch_end_signals();

// The signal that asked the program to end, or 0.
int end_signal();

// Ends the program by sig's default action, as if it had not been caught
// (a shell then sees status 128 + sig), with the terminal restored.
[[noreturn]] void end_by_signal(int sig);

// Starts reading keys from standard input, once (the calls below do it on
// first use): a terminal is switched to non-canonical mode without echo
// (keys typed before still count) and restored at exit.  End of file is not
// a key; after it standard input is no longer read.
void start_stdin_keys();

// True when a byte is waiting on standard input; never blocks, and the
// byte stays waiting (held here) until take_stdin_key.
bool stdin_key_waiting();

// Takes the byte that stdin_key_waiting found, or -1 when there is none.
int take_stdin_key();

// Waits up to timeout_ms for a byte on standard input (and holds it), or
// sleeps that long when standard input is no longer read.
void wait_stdin_key(int timeout_ms);

#endif
