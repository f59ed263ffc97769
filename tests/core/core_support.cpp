/*
 * Provides the pieces of a randomised pixel test, from generating input to judging output. A seed
 * drives the biased generators, which fill a whole buffer; make_canvas lays a view in it and the
 * buffer keeps a copy of its first state. After a routine has drawn, view_pixels and same_pixels
 * compare the view with the wanted pixels, such as those of the reference blends, and
 * untouched_outside compares every other byte with the copy. The SIMD helpers share one path
 * selection inside tubefx and put the best path back when done, not the one selected before, so
 * they don't nest.
 */
#include "core_support.h"

#include "simd/simd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/mman.h>

uint64_t test_seed()
{
   // Base 0 lets the variable hold decimal, 0x hexadecimal or 0-prefixed octal.
   if (const char *s = std::getenv("TUBEFX_SEED"))
      return std::strtoull(s, nullptr, 0);
   // The multiplication copies the first 32-bit draw into both halves; the XOR then changes the
   // low half, so all 64 bits vary.
   return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
}

uint32_t biased_channel(rng_t &rng, int bits)
{
   uint32_t top = (1u << bits) - 1;
   switch (rng() & 3) {
   case 0: return 0;
   case 1: return top;
   // The uniform case can also give 0 or top, so each end comes up slightly more often than 1/4.
   default: return uint32_t(rng()) & top;
   }
}

uint32_t biased16(rng_t &rng, bool wide)
{
   uint32_t p = make16(int(biased_channel(rng, 5)), int(biased_channel(rng, 6)), int(biased_channel(rng, 5)));
   if (wide)
      p |= uint32_t(rng()) << 16;
   return p;
}

uint32_t biased32(rng_t &rng)
{
   uint32_t p = make32(int(biased_channel(rng, 8)), int(biased_channel(rng, 8)), int(biased_channel(rng, 8)));
   return p | (uint32_t(rng()) << 24);
}

int biased_int(rng_t &rng, int lo, int hi)
{
   // Needs lo <= hi: with hi == lo - 1 the modulus below would be zero. The count is taken in 64
   // bits so that hi - lo + 1 can't overflow int; -3..4 gives 8 values, offsets 0 to 7.
   switch (rng() & 3) {
   case 0: return lo;
   case 1: return hi;
   default: return lo + int(rng() % uint64_t(int64_t(hi) - lo + 1));
   }
}

// floor(n / d) for d > 0.
static int64_t floor_div(int64_t n, int64_t d)
{
   // C++ division truncates toward zero, so a negative n is negated, rounded up and negated back:
   // -7 / 32 becomes -((7 + 31) / 32) = -1, where plain division gives 0.
   return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// n / d rounded down when `down`, else up, d > 0.
static int64_t round_div(int64_t n, int64_t d, bool down)
{
   // Rounding up is floor mirrored through zero: 7 / 32 becomes -floor(-7 / 32) = 1.
   return down ? floor_div(n, d) : -floor_div(-n, d);
}

uint32_t ref_blend16(uint32_t a, uint32_t b, int weight)
{
   // The top weight counts as 32/32 so that it yields b exactly; 31/32 would stop short of it.
   int64_t s = weight == 31 ? 32 : weight;
   rgb ca = channels16(a), cb = channels16(b);
   int64_t dr = cb.r - ca.r, dg = cb.g - ca.g, db = cb.b - ca.b;
   // The packed product: green at bit 21, red at bit 11, blue at bit 0,
   // times the scaled weight, wrapped to 32 bits.
   uint32_t p = uint32_t(uint64_t((dg * (1 << 21) + dr * (1 << 11) + db) * s));
   // Blue's rounding depends on the sign bit of the whole wrapped product, not on blue's own sign.
   // With db = 1 and weight 16, dg = dr = 0 gives p = 16 and blue gains floor(16/32) = 0; dg = -1
   // makes p negative and blue gains 1. Wrapping matters too: dg = 63 at weight 20 passes 2^31, so
   // it counts as negative although the difference is positive.
   bool p_negative = (p >> 31) != 0;
   int r = int(ca.r + floor_div(dr * s, 32));
   int g = int(ca.g + floor_div(dg * s, 32));
   int bl = int(ca.b + round_div(db * s, 32, !p_negative));
   return make16(r, g, bl);
}

uint32_t ref_blend32(uint32_t a, uint32_t b, int weight)
{
   int64_t s = weight == 255 ? 256 : weight;
   rgb ca = channels32(a), cb = channels32(b);
   int64_t dr = cb.r - ca.r, dg = cb.g - ca.g, db = cb.b - ca.b;
   // Only red and blue share this product, so green has no say in blue's rounding. It wraps as
   // well: dr = 255 at weight 129 gives 32895 * 65536, above 2^31, and blue rounds up.
   uint32_t p1 = uint32_t(uint64_t((dr * 65536 + db) * s));
   bool p1_negative = (p1 >> 31) != 0;
   // The channel below in a acts as a fraction of 1/256 steps, so it can tip the rounding: dr = 1
   // at weight 128 adds 1 to red when ca.g is 128, but 0 when it is 127. Green takes its fraction
   // from blue in the same way.
   int r = int(ca.r + floor_div(dr * s + ca.g, 256));
   int g = int(ca.g + floor_div(dg * s + ca.b, 256));
   int bl = int(ca.b + round_div(db * s, 256, !p1_negative));
   // The top byte of the result is 0, whatever the top bytes of a and b held.
   return make32(r, g, bl);
}

std::string hex(uint32_t v)
{
   char buf[16];
   std::snprintf(buf, sizeof buf, "0x%08X", v);
   return buf;
}

::testing::AssertionResult same_pixels(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                                       int w)
{
   if (got.size() != want.size())
      return ::testing::AssertionFailure() << "size " << got.size() << " != " << want.size();
   // w serves only to turn an index into a position, and is divided by only at a difference, so
   // two empty lists compare equal even with w = 0.
   for (size_t i = 0; i < got.size(); i++)
      if (got[i] != want[i])
         return ::testing::AssertionFailure()
                << "first difference at (" << i % size_t(w) << ", " << i / size_t(w) << "): got "
                << hex(got[i]) << ", want " << hex(want[i]);
   return ::testing::AssertionSuccess();
}

// ---- pixels of views ---------------------------------------------------------------

static unsigned char *px_address(const tubefx_view &v, int x, int y)
{
   // The offset is computed in ptrdiff_t, so a negative pitch steps back through memory and
   // far-apart rows don't overflow int.
   return static_cast<unsigned char *>(v.pixels) + ptrdiff_t(y) * v.pitch + ptrdiff_t(x) * (v.depth / 8);
}

uint32_t view_px(const tubefx_view &v, int x, int y)
{
   const unsigned char *p = px_address(v, x, y);
   if (v.depth == 32) {
      uint32_t px;
      // memcpy reads the pixel without requiring alignment or breaking the aliasing rules.
      std::memcpy(&px, p, 4);
      return px;
   }
   uint16_t px;
   std::memcpy(&px, p, 2);
   return px;
}

void set_view_px(const tubefx_view &v, int x, int y, uint32_t px)
{
   unsigned char *p = px_address(v, x, y);
   if (v.depth == 32) {
      std::memcpy(p, &px, 4);
   } else {
      uint16_t px16 = uint16_t(px);
      std::memcpy(p, &px16, 2);
   }
}

std::vector<uint32_t> view_pixels(const tubefx_view &v)
{
   std::vector<uint32_t> out;
   out.reserve(size_t(v.w) * size_t(v.h));
   for (int y = 0; y < v.h; y++)
      for (int x = 0; x < v.w; x++)
         out.push_back(view_px(v, x, y));
   return out;
}

void fill_view(const tubefx_view &v, rng_t &rng)
{
   // Row padding and guard bytes keep their contents. The saved copy isn't updated, so call
   // keep_as_guard afterwards if the view's own pixels are to be checked for changes too.
   for (int y = 0; y < v.h; y++)
      for (int x = 0; x < v.w; x++)
         set_view_px(v, x, y, v.depth == 32 ? biased32(rng) : biased16(rng));
}

// ---- guarded buffers -------------------------------------------------------------------

tubefx_view guarded_buffer::view(ptrdiff_t offset, ptrdiff_t pitch, int w, int h) const
{
   // The view borrows the memory: it is valid only while words keeps its storage, and it is
   // writable even though taken from a const buffer.
   return {const_cast<unsigned char *>(bytes()) + offset, pitch, w, h, depth};
}

guarded_buffer make_buffer(int depth, size_t bytes, rng_t &rng)
{
   guarded_buffer b;
   b.depth = depth;
   b.words.resize((bytes + 3) / 4);
   // At 16 bits each word holds two separately drawn pixels.
   for (uint32_t &w : b.words)
      w = depth == 32 ? biased32(rng) : (biased16(rng) | biased16(rng) << 16);
   b.saved = b.words;
   return b;
}

void keep_as_guard(guarded_buffer &b)
{
   b.saved = b.words;
}

::testing::AssertionResult untouched_outside(const guarded_buffer &b, const std::vector<tubefx_view> &written)
{
   std::vector<bool> inside(b.size(), false);
   // Marks the bytes that may change. Each view must lie wholly within b, as the index isn't
   // checked; views may overlap, and an empty list means that no byte may change.
   for (const tubefx_view &v : written)
      for (int y = 0; y < v.h; y++) {
         const ptrdiff_t row = static_cast<const unsigned char *>(v.pixels) - b.bytes() + ptrdiff_t(y) * v.pitch;
         for (ptrdiff_t i = 0; i < ptrdiff_t(v.w) * (v.depth / 8); i++)
            inside[size_t(row + i)] = true;
      }
   const unsigned char *now = b.bytes();
   const unsigned char *was = reinterpret_cast<const unsigned char *>(b.saved.data());
   for (size_t i = 0; i < b.size(); i++)
      if (!inside[i] && now[i] != was[i]) {
         auto failure = ::testing::AssertionFailure();
         failure << "byte " << i << " of the buffer, outside the views written, changed from " << int(was[i])
                 << " to " << int(now[i]);
         if (!written.empty() && written[0].pitch != 0) {
            // Row k of memory at k * |pitch| from the first view's pixel (0, 0).
            const ptrdiff_t rel = ptrdiff_t(i) - (static_cast<const unsigned char *>(written[0].pixels) - now);
            const ptrdiff_t ap = written[0].pitch < 0 ? -written[0].pitch : written[0].pitch;
            // Floor division keeps the byte column non-negative for bytes before the first pixel.
            // With pitch -20 and rel = -3, k = -1, reported as row 1, byte -3 + 20 = 17.
            const ptrdiff_t k = rel >= 0 ? rel / ap : -((-rel + ap - 1) / ap);
            failure << " (row " << (written[0].pitch > 0 ? k : -k) << ", byte " << rel - k * ap
                    << " of the first view's rows)";
         }
         return failure;
      }
   return ::testing::AssertionSuccess();
}

tubefx_view same_place(const tubefx_view &v, const guarded_buffer &from, const guarded_buffer &to)
{
   tubefx_view out = v;
   out.pixels = const_cast<unsigned char *>(to.bytes()) + (static_cast<const unsigned char *>(v.pixels) - from.bytes());
   return out;
}

address_span::address_span(size_t bytes)
{
   // On failure base stays null and size 0, so callers must test base before use, and the
   // destructor then unmaps nothing.
   void *mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
   if (mem != MAP_FAILED) {
      base = static_cast<unsigned char *>(mem);
      size = bytes;
   }
}

address_span::~address_span()
{
   if (base)
      munmap(base, size);
}

// ---- views of every shape ------------------------------------------------------------------

const char *shape_name(int shape)
{
   switch (shape) {
   case shape_tight: return "tight";
   case shape_padded: return "padded";
   case shape_bottom_up: return "bottom-up";
   case shape_offset: return "offset";
   case shape_sub_far: return "sub-view cut far";
   case shape_sub_near: return "sub-view cut near";
   default: return "?";
   }
}

canvas make_canvas(int depth, int w, int h, int shape, rng_t &rng)
{
   // 64 guard bytes lie before and after the rows, so small overruns land in memory that is
   // compared.
   const ptrdiff_t bpp = depth / 8, guard = 64, row = ptrdiff_t(w) * bpp;
   canvas c;
   switch (shape) {
   case shape_tight:
      c.buf = make_buffer(depth, size_t(2 * guard + row * h), rng);
      c.view = c.buf.view(guard, row, w, h);
      break;
   case shape_padded: {
      const ptrdiff_t pitch = row + 5 * bpp;
      c.buf = make_buffer(depth, size_t(2 * guard + pitch * h), rng);
      c.view = c.buf.view(guard, pitch, w, h);
      break;
   }
   case shape_bottom_up: {
      const ptrdiff_t pitch = row + 5 * bpp;
      c.buf = make_buffer(depth, size_t(2 * guard + pitch * h), rng);
      // Pixel (0, 0) starts the last row in memory: with h = 3 the rows lie at 2, 1 and 0 pitches
      // past the guard. An empty view stays at the guard instead of one pitch before it.
      c.view = c.buf.view(guard + pitch * (h > 0 ? h - 1 : 0), -pitch, w, h);
      break;
   }
   case shape_offset: {
      const ptrdiff_t pitch = (ptrdiff_t(w) + 7) * bpp;
      c.buf = make_buffer(depth, size_t(2 * guard + pitch * (h + 5)), rng);
      // Leaves 3 pixels to the left and 4 to the right of the view, with 2 rows above and 3 below.
      c.view = c.buf.view(guard + 2 * pitch + 3 * bpp, pitch, w, h);
      break;
   }
   case shape_sub_far: {
      const ptrdiff_t pitch = (ptrdiff_t(w) + 4 + 2) * bpp;
      c.buf = make_buffer(depth, size_t(2 * guard + pitch * (h + 3)), rng);
      const tubefx_view parent = c.buf.view(guard + pitch * (h + 2), -pitch, w + 4, h + 3);
      // Starting at (4, 3) in a parent of w + 4 by h + 3, the oversized rectangle is cut to
      // exactly w x h.
      const tubefx_rect rect = {4, 3, w + 100, h + 100};
      c.view = tubefx_sub_view(&parent, &rect);
      break;
   }
   case shape_sub_near: {
      const ptrdiff_t pitch = (ptrdiff_t(w) + 4 + 3) * bpp;
      c.buf = make_buffer(depth, size_t(2 * guard + pitch * (h + 3)), rng);
      const tubefx_view parent = c.buf.view(guard, pitch, w + 4, h + 3);
      // Cutting 7 columns and 9 rows before the origin leaves w x h at (0, 0); the parent's last 4
      // columns and 3 rows stay outside the view.
      const tubefx_rect rect = {-7, -9, w + 7, h + 9};
      c.view = tubefx_sub_view(&parent, &rect);
      break;
   }
   default:
      // Records a failure without stopping the test, which goes on with an empty view.
      ADD_FAILURE() << "no view shape " << shape;
      c.buf = make_buffer(depth, 0, rng);
      c.view = c.buf.view(0, 0, 0, 0);
      break;
   }
   return c;
}

::testing::AssertionResult untouched_outside(const canvas &c)
{
   return untouched_outside(c.buf, {c.view});
}

// ---- SIMD paths ------------------------------------------------------------------------

std::vector<int> simd_paths()
{
   std::vector<int> paths;
   // Availability is found by selecting each path and seeing whether it took effect. The selection
   // therefore changes during the loop, and a path forced by the caller is lost.
   for (int p = 0; p < tubefx::simd_path_count; p++)
      if (tubefx::simd_of_family(p) && tubefx::set_simd_path(p) == p)
         paths.push_back(p);
   tubefx::set_simd_path(tubefx::simd_best());
   return paths;
}

std::vector<int> family_paths()
{
   std::vector<int> paths;
   for (int p = tubefx::simd_none + 1; p < tubefx::simd_path_count; p++)
      if (tubefx::simd_of_family(p))
         paths.push_back(p);
   return paths;
}

void on_path::SetUp()
{
   // GoogleTest runs TearDown even after a skip here, so the best path comes back in either case.
   if (tubefx::set_simd_path(GetParam()) != GetParam())
      GTEST_SKIP() << "this build or CPU has no " << simd_name(GetParam());
}

void on_path::TearDown()
{
   tubefx::set_simd_path(tubefx::simd_best());
}

std::string path_param_name(const ::testing::TestParamInfo<int> &info)
{
   return simd_name(info.param);
}

int each_path::iterator::operator*() const
{
   // Reading the element is what switches the path; a range-for does so once per pass, before the
   // body.
   tubefx::set_simd_path(*at);
   return *at;
}

each_path::~each_path()
{
   // Runs however the loop is left, including by break or by the return in a failed ASSERT.
   tubefx::set_simd_path(tubefx::simd_best());
}

path_scope::path_scope(int path)
{
   // The outcome isn't checked, so pass a path that simd_paths() lists.
   tubefx::set_simd_path(path);
}

path_scope::~path_scope()
{
   tubefx::set_simd_path(tubefx::simd_best());
}

// ---- threads started together ----------------------------------------------------------

void arrive_and_wait(start_line &line)
{
   // waiting must be set to the number of threads beforehand; if fewer arrive, the others spin
   // forever. It isn't reset, so each start needs it set again. The acquire and release ordering
   // makes what each thread wrote before arriving visible to all after the start.
   line.waiting.fetch_sub(1, std::memory_order_acq_rel);
   while (line.waiting.load(std::memory_order_acquire) > 0)
      std::this_thread::yield();
}
