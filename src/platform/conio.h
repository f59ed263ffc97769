// The console keyboard, as the demo uses it.
#ifndef TUBEFX_CONIO_H
#define TUBEFX_CONIO_H

// Nonzero when a key is waiting; never blocks and leaves the key waiting.
int kbhit();

// Removes one code of the waiting key, without echo, and returns it.
int getch();

#endif
