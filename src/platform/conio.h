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

#endif
