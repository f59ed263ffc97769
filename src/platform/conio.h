// The console keyboard, as the Allegro 4 demo uses it: keys from the
// terminal (terminal.h, which also gives the end signals) and from the
// library's window.
#ifndef TUBEFX_CONIO_H
#define TUBEFX_CONIO_H

#include "terminal.h"

// Nonzero when a key is waiting; never blocks and leaves the key waiting.
int kbhit();

// Removes one code of the waiting key, without echo, and returns it.
int getch();

// Nonzero once for each Alt+Enter pressed in the window since the last
// call: a request to switch between full screen and window, not a key.
int take_mode_switch();

#endif
