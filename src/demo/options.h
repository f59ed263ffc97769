// The demo's command line and the whole-number scale at which its 320x200
// frames are shown: pure functions, apart from the library, so that they can
// be tested as tables.
#ifndef TUBEFX_OPTIONS_H
#define TUBEFX_OPTIONS_H

#include <string>
#include <vector>

const int frame_w = 320;
const int frame_h = 200;
const int max_scale = 16;

struct demo_options {
   bool help = false;
   bool version = false;
   bool window = false;   // a window instead of the full screen
   bool aspect = false;   // pixels 1.2 times as tall as wide, as on a 4:3 CRT
   int scale = 0;         // --scale=K: 1 to max_scale, 0 when not given
};

// Parses the arguments after the program's name.  Returns an empty string,
// or the one-line reason the command line is refused.
std::string parse_options(const std::vector<std::string> &args, demo_options &out);

// The usage text, one option per line, ending in a newline (--help).
std::string usage_text();

// What a refused command line prints on stderr: "tube_demo: " and the
// reason on one line, then "Try 'tube_demo --help'." on the next.
std::string refusal_text(const std::string &reason);

// Every source pixel becomes a block kx screen pixels wide and ky tall.
struct block_scale {
   int kx = 0, ky = 0;
};

// Where a scaled frame lies on a screen or in a window.
struct placement {
   block_scale k;
   int x = 0, y = 0;   // top left of the picture
   int w = 0, h = 0;   // 320 kx by 200 ky
};

// The largest picture of whole-number blocks that fits avail_w x avail_h.
// Without aspect: square blocks, the largest k.  With aspect: among the
// pairs whose ky/kx lies within 5% of 1.2 (1.14 to 1.26), the one with the
// most area; when none fits, the pair nearest 1.2, the larger on a tie.
// Never less than 1 x 1.
block_scale fit_scale(int avail_w, int avail_h, bool aspect);

// The blocks --scale=K gives: K x K, or with aspect K wide and the whole
// number nearest 1.2 K tall.
block_scale fixed_scale(int k, bool aspect);

// The largest K from 1 to max_scale whose fixed_scale(K, aspect) picture
// fits avail_w x avail_h, or 0 when none does.
int largest_fixed_scale(int avail_w, int avail_h, bool aspect);

// The scale and place of the picture for the options on a desktop of
// desktop_w x desktop_h.  Full screen: the picture is centred on the whole
// desktop.  Window: the window is the picture; without --scale it fits
// within 90% of the desktop both ways.  Returns an empty string, or why
// --scale=K is refused: its picture does not fit the screen, and the
// largest K that does (or that none does).
std::string choose_placement(const demo_options &o, int desktop_w, int desktop_h, placement &out);

#endif
