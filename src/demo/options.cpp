/*
 * Turns the command line into demo_options, then those and the desktop's size into a placement.
 * parse_options checks syntax and range; choose_placement takes the blocks from fixed_scale when a
 * scale was given, else from fit_scale, and derives the picture's size and offset from them. Both
 * report a refusal as the returned text, empty on success, which refusal_text can wrap for
 * printing. Ratios are compared in integers, so no rounding decides a borderline pair.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

const demo_cli tube_demo_cli = {"tube_demo", false};
const demo_cli sdl2_demo_cli = {"tube_demo_sdl2", true};

namespace {

// A whole number from lo to hi, all of v; false otherwise.
bool whole_number(const std::string &v, int lo, int hi, int &out)
{
   int k = 0;
   auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), k);
   // from_chars stops at the first character that is no digit, so end must reach the end of v:
   // "4x" parses as 4 but is refused here. Overflow arrives through err, and out keeps its value
   // on failure.
   if (v.empty() || err != std::errc() || end != v.data() + v.size() || k < lo || k > hi)
      return false;
   out = k;
   return true;
}

bool fits(block_scale k, int w, int h)
{
   return frame_w * k.kx <= w && frame_h * k.ky <= h;
}

// ky/kx within 5% of 1.2: 1.14 <= ky/kx <= 1.26, in whole numbers.
bool crt_shaped(block_scale k)
{
   // 4 x 5 passes, 456 <= 500 <= 504; 3 x 4 fails, since 400 > 378.
   return 114 * k.kx <= 100 * k.ky && 100 * k.ky <= 126 * k.kx;
}

// |ky/kx - 1.2| compared between two pairs without division:
// |10 ky - 12 kx| / (10 kx), cross-multiplied.  Negative when a is nearer.
long compare_to_crt(block_scale a, block_scale b)
{
   // Cross-multiplying keeps the order because both kx are positive. For 3 x 4 against 2 x 2, da =
   // 4 and db = 4, giving 4 * 2 - 4 * 3 = -4: the first is nearer.
   long da = std::labs(10L * a.ky - 12L * a.kx), db = std::labs(10L * b.ky - 12L * b.kx);
   return da * b.kx - db * a.kx;
}

}   // namespace

std::string usage_text(const demo_cli &cli)
{
   return std::string("usage: ") + cli.name + " [--window] [--scale=K] [--aspect]" +
          (cli.takes_dump ? " [--dump=N]" : "") +
          " [--help] [--version]\n"
          "  --window     a window instead of the full screen (Alt+Enter switches while running)\n"
          "  --scale=K    show each frame pixel as a K x K block, K from 1 to 16 (default: the largest that fits)\n"
          "  --aspect     pixels 1.2 times as tall as wide, the shape of 320x200 on a 4:3 monitor\n" +
          (cli.takes_dump ? "  --dump=N     write frame N (the first is 1) as a binary PPM to standard output and exit\n"
                          : "") +
          "  --help       print this and exit\n"
          "  --version    print the version and exit\n"
          "Any key ends the demo.\n";
}

std::string refusal_text(const std::string &reason, const demo_cli &cli)
{
   return std::string(cli.name) + ": " + reason + "\nTry '" + cli.name + " --help'.\n";
}

std::string parse_options(const std::vector<std::string> &args, demo_options &out, const demo_cli &cli)
{
   // Drops whatever the caller left in out. A refusal further down leaves the options read before
   // it in place, and a repeated --scale= keeps the last value.
   out = demo_options();
   for (const std::string &a : args) {
      if (a == "--help" || a == "-h") {
         out.help = true;
      } else if (a == "--version") {
         out.version = true;
      } else if (a == "--window") {
         out.window = true;
      } else if (a == "--aspect") {
         out.aspect = true;
      } else if (a.rfind("--scale=", 0) == 0) {
         std::string v = a.substr(8);
         if (!whole_number(v, 1, max_scale, out.scale))
            return "--scale needs a whole number from 1 to " + std::to_string(max_scale) + ", not \"" + v + "\"";
      } else if (a == "--scale") {
         return "--scale needs a value: --scale=K, K from 1 to " + std::to_string(max_scale);
      } else if (cli.takes_dump && a.rfind("--dump=", 0) == 0) {
         std::string v = a.substr(7);
         if (!whole_number(v, 1, INT_MAX, out.dump))
            return "--dump needs a frame number from 1 to " + std::to_string(INT_MAX) + ", not \"" + v + "\"";
      } else if (cli.takes_dump && a == "--dump") {
         return "--dump needs a value: --dump=N, N the frame (the first is 1)";
      } else {
         return "unknown option \"" + a + "\"";
      }
   }
   return "";
}

block_scale fit_scale(int avail_w, int avail_h, bool aspect)
{
   block_scale best{1, 1};
   if (!aspect) {
      // The tighter direction decides: 1920x1080 gives min(6, 5) = 5. A result of 0 or 1 leaves
      // best at 1 x 1.
      int k = std::min(avail_w / frame_w, avail_h / frame_h);
      if (k > 1)
         best = {k, k};
      return best;
   }
   // False matches the starting 1 x 1, whose ratio 1 is below 1.14. Once a shaped pair is found,
   // an unshaped one can't displace it, however large: 1920x1080 ends at 4 x 5, not 6 x 5.
   bool best_shaped = false;
   for (int kx = 1; frame_w * kx <= avail_w; kx++)
      for (int ky = 1; frame_h * ky <= avail_h; ky++) {
         block_scale k{kx, ky};
         bool shaped = crt_shaped(k);
         long area = long(kx) * ky, best_area = long(best.kx) * best.ky;
         bool better;
         if (shaped != best_shaped)
            better = shaped;
         else if (shaped)
            better = area > best_area;
         else {
            // On 640x480 no pair is shaped; 1 x 1 and 2 x 2 are equally far from 1.2, so c is 0
            // and area picks 2 x 2.
            long c = compare_to_crt(k, best);
            better = c < 0 || (c == 0 && area > best_area);
         }
         if (better) {
            best = k;
            best_shaped = shaped;
         }
      }
   return best;
}

block_scale fixed_scale(int k, bool aspect)
{
   // Adding 5 before dividing by 10 rounds to nearest: K = 2 gives 29 / 10 = 2, K = 3 gives 41 /
   // 10 = 4.
   return {k, aspect ? (12 * k + 5) / 10 : k};
}

int largest_fixed_scale(int avail_w, int avail_h, bool aspect)
{
   // Counting down makes the first fit the largest.
   for (int k = max_scale; k >= 1; k--)
      if (fits(fixed_scale(k, aspect), avail_w, avail_h))
         return k;
   return 0;
}

std::string choose_placement(const demo_options &o, int desktop_w, int desktop_h, placement &out)
{
   block_scale k;
   if (o.scale) {
      k = fixed_scale(o.scale, o.aspect);
      // An explicit scale is held to the whole desktop, in a window too, and refused rather than
      // reduced; out is then left untouched.
      if (!fits(k, desktop_w, desktop_h)) {
         int largest = largest_fixed_scale(desktop_w, desktop_h, o.aspect);
         return "--scale=" + std::to_string(o.scale) + " gives a " + std::to_string(frame_w * k.kx) + "x" +
                std::to_string(frame_h * k.ky) + " picture, larger than the " + std::to_string(desktop_w) +
                "x" + std::to_string(desktop_h) + " screen; " +
                (largest ? "the largest that fits is --scale=" + std::to_string(largest)
                         : std::string("no scale fits it"));
      }
   } else if (o.window) {
      // Within 90% of the desktop: 320 kx <= 0.9 w, in whole numbers.
      k = fit_scale(desktop_w * 9 / 10, desktop_h * 9 / 10, o.aspect);
   } else {
      k = fit_scale(desktop_w, desktop_h, o.aspect);
   }
   out.k = k;
   out.w = frame_w * k.kx;
   out.h = frame_h * k.ky;
   if (o.window) {
      out.x = out.y = 0;
   } else {
      // Half the leftover goes on each side: a 1600x1000 picture on 1920x1080 lies at (160, 40).
      out.x = (desktop_w - out.w) / 2;
      out.y = (desktop_h - out.h) / 2;
   }
   return "";
}
