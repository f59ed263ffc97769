// The wait for the vertical retrace.
#ifndef TUBEFX_RETRACE_H
#define TUBEFX_RETRACE_H

// Returns at the next retrace of a steady 70 Hz clock.
void wait_retrace();

#endif
