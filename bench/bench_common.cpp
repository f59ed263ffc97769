/*
 * Makes the bitmaps the benchmarks work on, compares them, reports counters, and finds which SIMD
 * path a routine takes. Master pictures and check results sit in function-local static maps, so
 * repeated set-ups of a benchmark reuse them. The path functions act on one library-wide setting:
 * routine_path and routine_paths both record path_in_force before they change it, and both drop a
 * path set earlier through use_path. A caller that wants a forced path must therefore call
 * use_path after them.
 */
#include "bench_common.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

using namespace tubefx;

// ---- pictures ------------------------------------------------------------------

namespace {

BITMAP *new_bitmap(int depth, int w, int h)
{
   BITMAP *b = create_bitmap_ex(depth, w, h);
   if (!b) {
      std::fprintf(stderr, "bench_effects: out of memory for a %dx%d bitmap\n", w, h);
      std::exit(1);
   }
   return b;
}

BITMAP *make_picture(int depth, int w, int h, unsigned seed)
{
   BITMAP *b = new_bitmap(depth, w, h);
   // With one row there is no line[1] to measure the pitch from, so 0 is passed.
   fill_picture(depth, w, h, seed, b->line[0], h > 1 ? b->line[1] - b->line[0] : 0);
   return b;
}

}   // namespace

BITMAP *picture(int depth, int w, int h, unsigned seed)
{
   // Benchmarks are set up again for every repetition: each picture is made
   // once and copied.
   static std::map<std::tuple<int, int, int, unsigned>, BITMAP *> made;
   // A reference into the map: a new key starts as null, and the assignment below stores the
   // master there. The master stays allocated; the caller owns and destroys only the copy.
   BITMAP *&master = made[{depth, w, h, seed}];
   if (!master)
      master = make_picture(depth, w, h, seed);
   return copy_of(master);
}

BITMAP *copy_of(BITMAP *src)
{
   BITMAP *b = new_bitmap(bitmap_color_depth(src), src->w, src->h);
   blit(src, b, 0, 0, 0, 0, src->w, src->h);
   return b;
}

int pixel_bytes(BITMAP *b)
{
   return bitmap_color_depth(b) / 8;
}

int pitch(BITMAP *b)
{
   // A single row has no second one to subtract, so its packed width stands in: 320 pixels of 16
   // bits give 640.
   return b->h > 1 ? int(b->line[1] - b->line[0]) : b->w * pixel_bytes(b);
}

uint32_t px(BITMAP *b, int x, int y)
{
   return pixel_bytes(b) == 2 ? reinterpret_cast<uint16_t *>(b->line[y])[x]
                              : reinterpret_cast<uint32_t *>(b->line[y])[x];
}

tubefx_view view_of(BITMAP *b)
{
   // The view borrows the bitmap's pixels, so it must not outlive the bitmap.
   return {b->line[0], pitch(b), b->w, b->h, bitmap_color_depth(b)};
}

int max_channel_diff(BITMAP *a, BITMAP *b)
{
   int worst = 0;
   const bool wide = pixel_bytes(a) == 4;
   // Red, green and blue in turn. In 16 bits, 0xF800 against 0xF000 is red 31 against 30, a
   // difference of 1. The top byte of a 32-bit pixel is ignored here, though same_pixels compares
   // it.
   const int shift[3] = {wide ? 16 : 11, wide ? 8 : 5, 0};
   const uint32_t mask[3] = {wide ? 255u : 31u, wide ? 255u : 63u, wide ? 255u : 31u};
   for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++) {
         const uint32_t p = px(a, x, y), q = px(b, x, y);
         for (int c = 0; c < 3; c++) {
            const int d = std::abs(int(p >> shift[c] & mask[c]) - int(q >> shift[c] & mask[c]));
            worst = d > worst ? d : worst;
         }
      }
   return worst;
}

bool same_pixels(BITMAP *a, BITMAP *b)
{
   // Goes row by row because a sub-bitmap's rows are not contiguous. The size comes from a, so b
   // must be at least as large.
   for (int y = 0; y < a->h; y++)
      if (std::memcmp(a->line[y], b->line[y], size_t(a->w) * size_t(pixel_bytes(a))) != 0)
         return false;
   return true;
}

long changed_pixels(BITMAP *a, BITMAP *b)
{
   long n = 0;
   for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
         n += px(a, x, y) != px(b, x, y);
   return n;
}

bool check_once(benchmark::State &state, const std::string &key, const std::function<check_result()> &check)
{
   static std::map<std::string, check_result> done;
   auto it = done.find(key);
   // The key must tell apart everything the result depends on, since a failure is remembered as
   // well as a success.
   if (it == done.end())
      it = done.emplace(key, check()).first;
   for (const auto &c : it->second.counters)
      state.counters[c.first] = c.second;
   if (!it->second.error.empty()) {
      state.SkipWithError(it->second.error.c_str());
      return false;
   }
   return true;
}

void peer_close(check_result &r, BITMAP *got, BITMAP *want, int steps)
{
   const int d = max_channel_diff(got, want);
   r.counters["max_channel_diff"] = d;
   if (d > steps)
      r.error = "result differs from ours by " + std::to_string(d) + " channel steps (at most " +
                std::to_string(steps) + " expected)";
}

void peer_drew_alike(check_result &r, long theirs, long ours)
{
   r.counters["changed_pixels_vs_ours"] = ours > 0 ? double(theirs) / double(ours) : 0.0;
   // With ours at 1000, theirs passes from 250 to 4000. Zero of ours is an error, as there is
   // nothing to compare with.
   if (ours <= 0 || theirs * 4 < ours || theirs > ours * 4)
      r.error = "changed " + std::to_string(theirs) + " pixels where ours changed " + std::to_string(ours);
}

void set_pixels(benchmark::State &state, size2 s)
{
   state.counters["pixels"] = double(s.w) * s.h;
   // Widened before multiplying: 259 iterations of 3840x2160 already exceed 32 bits.
   state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
}

void set_items(benchmark::State &state, int n)
{
   state.counters["items"] = n;
   state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// ---- the paths -------------------------------------------------------------------

namespace {

// The path op's routine takes now, or -1 where op names no routine of core.h.
int path_taken(const std::string &op)
{
   const char *name = tubefx_simd_path_of(("tubefx_" + op).c_str());
   if (!name)
      return -1;
   for (int v = 0; v < simd_path_count; v++)
      if (name == std::string(simd_name(v)))
         return v;
   return -1;
}

}   // namespace

int path_in_force()
{
   // Read before any benchmark forces a path.
   static const int p = simd_path();
   return p;
}

int routine_path(const std::string &op)
{
   path_in_force();
   use_chosen_paths();
   const int p = path_taken(op);
   return p < 0 ? path_in_force() : p;
}

std::vector<int> routine_paths(const std::string &op)
{
   path_in_force();
   std::vector<int> paths;
   for (int v = 0; v < simd_path_count; v++) {
      // Skips a path that the library did not put in force as asked; otherwise v stays forced
      // while path_taken asks about op.
      if (!simd_of_family(v) || set_simd_path(v) != v)
         continue;
      const int p = path_taken(op);
      // Different forced paths can lead op to the same one, hence the search before adding. An op
      // without a routine counts as taking v itself.
      const int taken = p < 0 ? v : p;
      if (std::find(paths.begin(), paths.end(), taken) == paths.end())
         paths.push_back(taken);
   }
   // Without this the last path tried would stay forced.
   use_chosen_paths();
   return paths;
}

void use_path(int path)
{
   set_simd_path(path);
}

void use_chosen_paths()
{
   reset_simd_path();
}

std::string routine_path_list(const std::vector<std::string> &ops)
{
   std::string list;
   for (const std::string &op : ops)
      list += (list.empty() ? "" : ", ") + op + " " + simd_name(routine_path(op));
   return list;
}
