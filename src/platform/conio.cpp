// The console keyboard on Linux/X11.  A key comes from one of three sources:
//
// - standard input, as terminal.h reads it (a terminal in raw mode, or a
//   pipe or file; end of file is no key).
// - the library's keyboard driver, installed here as soon as a graphics
//   mode is set: under X the window (fullscreen or not) has the keyboard,
//   and its events reach nobody unless that driver is installed.  Alt+Enter
//   there is no key: it asks for the switch between full screen and window.
// - the window's close button, which ends the program like a key.
//
// A byte seen on standard input stays waiting until getch takes it.
#include "conio.h"

#include <allegro.h>

#include <atomic>
#include <ctime>

namespace {

bool window_started = false;
bool keyboard_ok = false;
std::atomic<bool> close_requested{false};   // set by the library's event thread
std::atomic<bool> switch_requested{false};  // Alt+Enter, from the same thread
int second_code = -1;                       // scan code after an extended key's 0

// The library's thread hands every window key through here first.
int filter_window_key(int key)
{
   int scancode = key >> 8;
   if ((scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) && (key_shifts & KB_ALT_FLAG)) {
      switch_requested = true;
      return 0;   // not a key
   }
   return key;
}

void on_close_button()
{
   close_requested = true;
}

void start_window()
{
   window_started = true;
   keyboard_ok = install_keyboard() == 0;
   keyboard_callback = filter_window_key;
   set_close_button_callback(on_close_button);
}

void start()
{
   start_stdin_keys();
   if (!window_started && screen != nullptr)
      start_window();
}

bool window_key_waiting()
{
   return keyboard_ok && screen != nullptr && keypressed();
}

}   // namespace

int kbhit()
{
   start();
   if (second_code >= 0 || close_requested)
      return 1;
   return stdin_key_waiting() || window_key_waiting();
}

int take_mode_switch()
{
   start();
   return switch_requested.exchange(false);
}

int getch()
{
   for (;;) {
      start();
      if (second_code >= 0) {
         int c = second_code;
         second_code = -1;
         return c;
      }
      int c = take_stdin_key();
      if (c >= 0)
         return c;
      if (window_key_waiting()) {
         int k = readkey();
         // An extended key gives 0 first and its scan code on the next call.
         if ((k & 0xff) == 0)
            second_code = k >> 8 & 0xff;
         return k & 0xff;
      }
      if (close_requested.exchange(false))
         return 27;   // the close button reads as Escape
      wait_stdin_key(10);
   }
}
