/* Keys from standard input, for the examples' "any key ends it".
 *
 * A terminal on standard input is put in non-canonical mode without echo
 * (keys typed before that still count) and restored at exit, on SIGINT,
 * SIGTERM, SIGHUP and SIGQUIT, and while stopped by Ctrl-Z (raw again after
 * fg); a background job neither reads nor changes it.  From a pipe or a
 * file any byte is a key.  End of file is not a key: `example </dev/null`
 * and a pipe closed without a byte leave the window running until a key
 * there or its close button; standard input is no longer read after it.
 */
#ifndef TUBEFX_EXAMPLE_STDIN_KEYS_H
#define TUBEFX_EXAMPLE_STDIN_KEYS_H

/* Starts reading keys; call once the window is open, so that the signal
 * handlers installed here pass each signal on to the display library's. */
void stdin_keys_start(void);

/* 1 when a byte has come on standard input since the last call; never
 * waits. */
int stdin_key(void);

/* The terminal as it was (also done at exit). */
void stdin_keys_stop(void);

#endif
