// The PCX decoder and the stretch of the core, without Allegro: generated
// files decode to the pixels the conversion rules give, into views of every
// shape, writing nothing outside the image's w x h; every bad file is
// refused with the view untouched, reading nothing outside the file's bytes
// (each file is held in a buffer of exactly its size, for AddressSanitizer);
// the stretch takes each pixel from the truncated quotient of its position.
// test_pcx_allegro holds the same routines against Allegro 4 itself.
#include "core_support.h"
#include "pcx_support.h"

#include <tubefx/core.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace {

// A size biased toward 1 and the odd sizes around small powers of two.
int random_side(rng_t &rng, int most)
{
   switch (rng() % 4) {
   case 0: return 1 + int(rng() % 3);
   case 1: {
      const int p = 1 << (2 + rng() % 5);
      return std::min(most, std::max(1, p + int(rng() % 3) - 1));
   }
   default: return 1 + int(rng() % unsigned(most));
   }
}

int decode(int depth, const std::vector<uint8_t> &file, const tubefx_view &dst)
{
   return depth == 16 ? tubefx_pcx_decode16(file.data(), file.size(), &dst)
                      : tubefx_pcx_decode32(file.data(), file.size(), &dst);
}

uint32_t want_pixel(int depth, const pcx_image &im, int x, int y)
{
   return depth == 16 ? pcx_pixel16(im, x, y) : pcx_pixel32(im, x, y);
}

// The view's pixels in its top-left w x h, row by row.
std::vector<uint32_t> top_left(const tubefx_view &v, int w, int h)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         out.push_back(view_px(v, x, y));
   return out;
}

std::vector<uint32_t> want_pixels(int depth, const pcx_image &im)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < im.h; y++)
      for (int x = 0; x < im.w; x++)
         out.push_back(want_pixel(depth, im, x, y));
   return out;
}

// The view's pixels outside its top-left w x h.
std::vector<uint32_t> beyond(const tubefx_view &v, int w, int h)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < v.h; y++)
      for (int x = 0; x < v.w; x++)
         if (x >= w || y >= h)
            out.push_back(view_px(v, x, y));
   return out;
}

// Bytes after the image data that are not the palette's marker.
std::vector<uint8_t> random_after(rng_t &rng)
{
   std::vector<uint8_t> after(rng() % 2 ? 0 : rng() % 40);
   for (uint8_t &b : after) {
      b = uint8_t(rng());
      if (b == 12)
         b = 0xC0;
   }
   return after;
}

// The result and the view of a decode of a file that must be refused.
::testing::AssertionResult refused_untouched(const std::vector<uint8_t> &file, int want_result, rng_t &rng)
{
   int w = -7, h = -9;
   const int info = tubefx_pcx_info(file.data(), file.size(), &w, &h);
   if (want_result == TUBEFX_PCX_REFUSED && (info != TUBEFX_PCX_REFUSED || w != -7 || h != -9))
      return ::testing::AssertionFailure()
             << "tubefx_pcx_info gave " << info << " and " << w << "x" << h << ", want 2 and nothing written";
   for (int depth : {16, 32}) {
      canvas dst = make_canvas(depth, 40, 30, shape_padded, rng);
      const std::vector<uint32_t> before = view_pixels(dst.view);
      const int got = decode(depth, file, dst.view);
      if (got != want_result)
         return ::testing::AssertionFailure()
                << "decode" << depth << " gave " << got << ", want " << want_result;
      if (view_pixels(dst.view) != before)
         return ::testing::AssertionFailure() << "decode" << depth << " wrote into the view";
      ::testing::AssertionResult outside = untouched_outside(dst);
      if (!outside)
         return outside;
   }
   return ::testing::AssertionSuccess();
}

}   // namespace

// Many files, both kinds, both depths, views of every shape at least as
// large as the image: the pixels are the conversion's, and nothing beyond
// the image's w x h is written.
TEST(core_pcx, generated_files_decode_to_the_converted_pixels_in_views_of_every_shape)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int i = 0; i < 400; i++) {
      const int planes = rng() % 2 ? 1 : 3;
      const int w = random_side(rng, 70), h = random_side(rng, 40);
      pcx_image im = random_pcx_image(rng, w, h, planes);
      pcx_coding coding;
      coding.bytes_per_line = w + (rng() % 2 ? 0 : int(rng() % 4));
      coding.varied_runs = rng() % 2;
      coding.after = random_after(rng);
      const std::vector<uint8_t> file = encode_pcx(im, coding, rng);
      const int shape = int(rng() % shape_count), depth = rng() % 2 ? 16 : 32;
      SCOPED_TRACE("file " + std::to_string(i) + ": " + std::to_string(planes * 8) + "-bit " +
                   std::to_string(w) + "x" + std::to_string(h) + ", bytes per line " +
                   std::to_string(coding.bytes_per_line) + (coding.varied_runs ? ", varied runs" : "") +
                   ", into a " + shape_name(shape) + " view, " + std::to_string(depth) + "-bit");

      int got_w = 0, got_h = 0;
      ASSERT_EQ(tubefx_pcx_info(file.data(), file.size(), &got_w, &got_h), TUBEFX_PCX_OK);
      ASSERT_EQ(got_w, w);
      ASSERT_EQ(got_h, h);
      canvas dst = make_canvas(depth, w + int(rng() % 3), h + int(rng() % 3), shape, rng);
      const std::vector<uint32_t> around = beyond(dst.view, w, h);
      ASSERT_EQ(decode(depth, file, dst.view), TUBEFX_PCX_OK);
      ASSERT_TRUE(same_pixels(top_left(dst.view, w, h), want_pixels(depth, im), w));
      ASSERT_EQ(beyond(dst.view, w, h), around) << "written beyond the image's " << w << "x" << h;
      ASSERT_TRUE(untouched_outside(dst));
   }
}

// Cut anywhere short of its end, a file is refused; a 24-bit one is taken
// from the end of its image data on, a paletted one only whole.  (The runs
// are plain here: an empty run after the last line would move the end.)
TEST(core_pcx, every_file_cut_short_is_refused)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int planes : {1, 3}) {
      SCOPED_TRACE(std::to_string(planes * 8) + "-bit");
      pcx_image im = random_pcx_image(rng, 6, 4, planes);
      pcx_coding coding;
      coding.bytes_per_line = 7;
      coding.after = {1, 2, 3};
      const std::vector<uint8_t> whole = encode_pcx(im, coding, rng);
      const size_t data_end = whole.size() - coding.after.size() - (planes == 1 ? 769 : 0);
      for (size_t n = 0; n <= whole.size(); n++) {
         SCOPED_TRACE("the first " + std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
         const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
         const bool taken = planes == 1 ? n == whole.size() : n >= data_end;
         if (taken) {
            int w = 0, h = 0;
            ASSERT_EQ(tubefx_pcx_info(cut.data(), cut.size(), &w, &h), TUBEFX_PCX_OK);
            canvas dst = make_canvas(16, 6, 4, shape_tight, rng);
            ASSERT_EQ(tubefx_pcx_decode16(cut.data(), cut.size(), &dst.view), TUBEFX_PCX_OK);
            ASSERT_TRUE(same_pixels(view_pixels(dst.view), want_pixels(16, im), 6));
         } else
            ASSERT_TRUE(refused_untouched(cut, TUBEFX_PCX_REFUSED, rng));
      }
   }
}

// Each case breaks one thing of a well-formed file.
TEST(core_pcx, bad_files_are_refused_and_leave_the_view_untouched)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   pcx_coding plain;
   const pcx_image im8 = random_pcx_image(rng, 7, 5, 1), im24 = random_pcx_image(rng, 7, 5, 3);
   const std::vector<uint8_t> good8 = encode_pcx(im8, plain, rng), good24 = encode_pcx(im24, plain, rng);
   struct patch {
      size_t at;
      int value;
      bool word;
   };
   struct row {
      const char *name;
      std::vector<uint8_t> file;
      std::vector<patch> patches;
      long keep;   // bytes kept from the start; -1 all
   };
   // A file of h lines, each one run of w bytes, at bytes per line bpl.
   auto runs = [](int w, int h, int planes, int bpl, int line_bytes) {
      std::vector<uint8_t> f(128, 0);
      f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = uint8_t(planes);
      pcx_set16(f, 8, w - 1);
      pcx_set16(f, 10, h - 1);
      pcx_set16(f, 66, bpl);
      for (int y = 0; y < h; y++)
         for (int left = line_bytes; left > 0; left -= 63) {
            f.push_back(uint8_t(0xC0 | std::min(left, 63)));
            f.push_back(0x40);
         }
      if (planes == 1) {
         f.push_back(12);
         f.resize(f.size() + 768, 0x33);
      }
      return f;
   };
   const std::vector<row> rows = {
      {"empty", {}, {}, -1},
      {"header cut short", good8, {}, 100},
      {"header only", good8, {}, 128},
      {"text", std::vector<uint8_t>(200, 'x'), {}, -1},
      {"manufacturer 11", good8, {{0, 11, false}}, -1},
      {"encoding 0", good8, {{2, 0, false}}, -1},
      {"4 bits a pixel", good8, {{3, 4, false}}, -1},
      {"24 bits a pixel in 1 plane", good8, {{3, 24, false}}, -1},
      {"0 planes", good8, {{65, 0, false}}, -1},
      {"2 planes", good8, {{65, 2, false}}, -1},
      {"4 planes", good24, {{65, 4, false}}, -1},
      {"window inverted in x", good8, {{4, 10, true}, {8, 3, true}}, -1},
      {"window inverted in y", good24, {{6, 9, true}, {10, 2, true}}, -1},
      {"zero width (xmax one below xmin)", good8, {{4, 5, true}, {8, 4, true}}, -1},
      {"window at the top of the range, 65535 wide", good8, {{4, 0, true}, {8, 65535, true}}, -1},
      {"width 8193", runs(8193, 1, 1, 8193, 8193), {}, -1},
      {"height 8193", runs(1, 8193, 3, 1, 3), {}, -1},
      {"bytes per line below the width", good8, {{66, 6, true}}, -1},
      {"bytes per line 0", good24, {{66, 0, true}}, -1},
      {"bytes per line 8193", runs(2, 2, 1, 8193, 8193), {}, -1},
      {"bytes per line times height above 16M", runs(2, 2049, 1, 8192, 8192), {}, -1},
      {"a run past the end of its scan line", runs(5, 3, 1, 5, 6), {}, -1},
      {"a run past the end of a 24-bit scan line", runs(5, 3, 3, 5, 16), {}, -1},
      {"a scan line short and the next run across", runs(5, 3, 3, 5, 14), {}, -1},
      {"the image data one byte short", good24, {}, long(good24.size()) - 1},
      {"paletted without its palette", good8, {}, long(good8.size()) - 769},
      {"the palette's marker without the palette", good8, {}, long(good8.size()) - 768},
      {"the palette one byte short", good8, {}, long(good8.size()) - 1},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::vector<uint8_t> f = r.file;
      for (const patch &p : r.patches) {
         if (p.word)
            pcx_set16(f, p.at, p.value);
         else
            f[p.at] = uint8_t(p.value);
      }
      if (r.keep >= 0)
         f.resize(size_t(r.keep));
      ASSERT_TRUE(refused_untouched(f, TUBEFX_PCX_REFUSED, rng));
   }
   // The files broken above are taken whole.
   EXPECT_EQ(tubefx_pcx_info(good8.data(), good8.size(), nullptr, nullptr), TUBEFX_PCX_OK);
   EXPECT_EQ(tubefx_pcx_info(good24.data(), good24.size(), nullptr, nullptr), TUBEFX_PCX_OK);
   EXPECT_EQ(tubefx_pcx_info(nullptr, 0, nullptr, nullptr), TUBEFX_PCX_REFUSED);
}

// Files at the limits are taken; the size limit counts to the byte.
TEST(core_pcx, files_at_the_limits_are_taken)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   struct row {
      const char *name;
      int w, h, planes, bpl;
   };
   const row rows[] = {
      {"8192 wide", 8192, 1, 1, 8192},
      {"8192 high, 24-bit", 1, 8192, 3, 1},
      {"16M pixels", 4096, 4096, 1, 4096},
      {"bytes per line 8192", 2, 3, 1, 8192},
      {"bytes per line times height 16M", 1, 2048, 3, 8192},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      pcx_image im = random_pcx_image(rng, 1, 1, r.planes);
      // One value a plane, so that the file stays small.
      im.w = r.w;
      im.h = r.h;
      im.bytes.assign(size_t(r.w) * r.h * r.planes, 0x41);
      pcx_coding coding;
      coding.bytes_per_line = r.bpl;
      coding.padding = 0x41;
      const std::vector<uint8_t> file = encode_pcx(im, coding, rng);
      int w = 0, h = 0;
      ASSERT_EQ(tubefx_pcx_info(file.data(), file.size(), &w, &h), TUBEFX_PCX_OK);
      EXPECT_EQ(w, r.w);
      EXPECT_EQ(h, r.h);
      std::vector<uint16_t> pixels(size_t(r.w) * r.h, 0x1234);
      const tubefx_view v = {pixels.data(), ptrdiff_t(r.w) * 2, r.w, r.h, 16};
      ASSERT_EQ(tubefx_pcx_decode16(file.data(), file.size(), &v), TUBEFX_PCX_OK);
      const uint32_t want = pcx_pixel16(im, 0, 0);
      EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](uint16_t p) { return p == want; }));
   }

   // A 1x1 paletted file as large as a file may be, its palette at the very
   // end after zeros: taken; one byte more and it is refused.
   pcx_image one = random_pcx_image(rng, 1, 1, 1);
   const std::vector<uint8_t> small = encode_pcx(one, pcx_coding{}, rng);
   std::vector<uint8_t> large(size_t(TUBEFX_PCX_MAX_FILE), 0);
   std::copy(small.begin(), small.end() - 769, large.begin());
   std::copy(small.end() - 769, small.end(), large.end() - 769);
   int w = 0, h = 0;
   ASSERT_EQ(tubefx_pcx_info(large.data(), large.size(), &w, &h), TUBEFX_PCX_OK);
   uint32_t px = 0;
   const tubefx_view v = {&px, 4, 1, 1, 32};
   ASSERT_EQ(tubefx_pcx_decode32(large.data(), large.size(), &v), TUBEFX_PCX_OK);
   EXPECT_EQ(hex(px), hex(pcx_pixel32(one, 0, 0)));
   large.insert(large.end() - 769, 0);
   EXPECT_EQ(tubefx_pcx_info(large.data(), large.size(), &w, &h), TUBEFX_PCX_REFUSED);
}

// The palette is the 768 bytes after the first 12 that follows the image
// data, whatever comes between, even the value of what would be an empty
// run.
TEST(core_pcx, the_palette_follows_the_first_marker_after_the_image_data)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   pcx_image im = random_pcx_image(rng, 3, 2, 1);
   im.bytes = {0, 1, 2, 2, 1, 0};
   for (int i = 0; i < 9; i++)
      im.palette[size_t(i)] = uint8_t(40 * i + 3);
   struct row {
      const char *name;
      std::vector<uint8_t> after;
   };
   const row rows[] = {
      {"nothing between", {}},
      {"bytes between", {0xC5, 0x00, 0xFF, 0x0B, 0x0D}},
      {"a second marker and palette after it", {}},
      {"an empty run's code just after the data", {0xC0}},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      pcx_coding coding;
      coding.after = r.after;
      std::vector<uint8_t> file = encode_pcx(im, coding, rng);
      if (std::string(r.name).find("second") != std::string::npos)
         file.insert(file.end(), 769, 12);   // a marker, then a palette of 12s
      canvas dst = make_canvas(32, 3, 2, shape_tight, rng);
      ASSERT_EQ(tubefx_pcx_decode32(file.data(), file.size(), &dst.view), TUBEFX_PCX_OK);
      ASSERT_TRUE(same_pixels(view_pixels(dst.view), want_pixels(32, im), 3));
   }
}

TEST(core_pcx, a_view_smaller_than_the_image_is_left_untouched)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   pcx_image im = random_pcx_image(rng, 9, 4, 3);
   const std::vector<uint8_t> file = encode_pcx(im, pcx_coding{}, rng);
   for (int depth : {16, 32})
      for (int dw : {0, -1})
         for (int dh : {0, -1}) {
            if (dw == 0 && dh == 0)
               continue;
            SCOPED_TRACE(std::to_string(depth) + "-bit, " + std::to_string(9 + dw) + "x" +
                         std::to_string(4 + dh));
            canvas dst = make_canvas(depth, 9 + dw, 4 + dh, shape_padded, rng);
            const std::vector<uint32_t> before = view_pixels(dst.view);
            EXPECT_EQ(decode(depth, file, dst.view), TUBEFX_PCX_VIEW_TOO_SMALL);
            EXPECT_EQ(view_pixels(dst.view), before);
            EXPECT_TRUE(untouched_outside(dst));
         }
   // A refused file is refused, whatever the view.
   std::vector<uint8_t> bad = file;
   bad[0] = 11;
   canvas tiny = make_canvas(16, 1, 1, shape_tight, rng);
   EXPECT_EQ(tubefx_pcx_decode16(bad.data(), bad.size(), &tiny.view), TUBEFX_PCX_REFUSED);
}

// The fuzzers' findings kept in tests/fuzz/regressions: those named taken-*
// are taken, every other one refused.
TEST(core_pcx, the_fuzzers_findings_are_refused_or_taken)
{
   std::vector<std::filesystem::path> files;
   for (const auto &e : std::filesystem::directory_iterator(FUZZ_REGRESSIONS))
      if (e.is_regular_file() && e.path().extension() == ".pcx")
         files.push_back(e.path());
   ASSERT_FALSE(files.empty()) << "no files in " << FUZZ_REGRESSIONS;
   rng_t rng(1);
   for (const auto &path : files) {
      const std::string name = path.filename().string();
      SCOPED_TRACE(name);
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (name.rfind("taken-", 0) == 0) {
         int w = 0, h = 0;
         ASSERT_EQ(tubefx_pcx_info(file.data(), file.size(), &w, &h), TUBEFX_PCX_OK);
         canvas dst = make_canvas(32, w, h, shape_padded, rng);
         EXPECT_EQ(tubefx_pcx_decode32(file.data(), file.size(), &dst.view), TUBEFX_PCX_OK);
         EXPECT_TRUE(untouched_outside(dst));
      } else
         EXPECT_TRUE(refused_untouched(file, TUBEFX_PCX_REFUSED, rng));
   }
}

// ---- the stretch ------------------------------------------------------------------

namespace {

std::vector<uint32_t> want_stretch(const tubefx_view &src, int dw, int dh)
{
   std::vector<uint32_t> out;
   for (int y = 0; y < dh; y++)
      for (int x = 0; x < dw; x++)
         out.push_back(view_px(src, int(int64_t(x) * src.w / dw), int(int64_t(y) * src.h / dh)));
   return out;
}

void stretch(int depth, const tubefx_view &dst, const tubefx_view &src)
{
   if (depth == 16)
      tubefx_stretch16(&dst, &src);
   else
      tubefx_stretch32(&dst, &src);
}

}   // namespace

TEST(core_stretch, each_pixel_comes_from_the_truncated_quotient_of_its_position)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int i = 0; i < 600; i++) {
      const int depth = rng() % 2 ? 16 : 32;
      const int sw = random_side(rng, 90), sh = random_side(rng, 50);
      int dw = random_side(rng, 150), dh = random_side(rng, 80);
      if (rng() % 8 == 0)
         dw = sw * (1 + int(rng() % 3)), dh = sh;   // whole multiples, and the same size
      const int dshape = int(rng() % shape_count), sshape = int(rng() % shape_count);
      SCOPED_TRACE(std::to_string(depth) + "-bit " + std::to_string(sw) + "x" + std::to_string(sh) + " " +
                   shape_name(sshape) + " over " + std::to_string(dw) + "x" + std::to_string(dh) + " " +
                   shape_name(dshape));
      canvas src = make_canvas(depth, sw, sh, sshape, rng);
      canvas dst = make_canvas(depth, dw, dh, dshape, rng);
      if (depth == 32)   // every bit of a pixel is copied, the top byte too
         for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
               set_view_px(src.view, x, y, uint32_t(rng()));
      keep_as_guard(src.buf);
      stretch(depth, dst.view, src.view);
      ASSERT_TRUE(same_pixels(view_pixels(dst.view), want_stretch(src.view, dw, dh), dw));
      ASSERT_TRUE(untouched_outside(dst));
      ASSERT_TRUE(untouched_outside(src.buf, {}));
   }
}

TEST(core_stretch, an_empty_view_writes_nothing_and_a_view_over_itself_is_unchanged)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int depth : {16, 32}) {
      SCOPED_TRACE(std::to_string(depth) + "-bit");
      canvas full = make_canvas(depth, 5, 4, shape_padded, rng);
      const std::vector<uint32_t> before = view_pixels(full.view);
      for (const auto &size : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
         canvas empty = make_canvas(depth, size.first, size.second, shape_padded, rng);
         stretch(depth, full.view, empty.view);
         EXPECT_EQ(view_pixels(full.view), before) << "from " << size.first << "x" << size.second;
         stretch(depth, empty.view, full.view);
         EXPECT_TRUE(untouched_outside(empty)) << "into " << size.first << "x" << size.second;
      }
      stretch(depth, full.view, full.view);
      EXPECT_EQ(view_pixels(full.view), before) << "over itself";
      EXPECT_TRUE(untouched_outside(full));
   }
}

// Sides near the int range: the positions are right where x * w overflows
// 32 bits (and UndefinedBehaviorSanitizer would name a signed overflow).
// The source is address space reserved, not memory: only the pixels read
// are ever touched.
TEST(core_stretch, positions_stay_exact_at_sides_near_the_int_range)
{
   if (narrow_address_space)
      GTEST_SKIP() << narrow_address_space;
   const size_t bytes = size_t(INT_MAX) * 2 + 2;
   void *space =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
   if (space == MAP_FAILED)
      GTEST_SKIP() << "cannot reserve " << bytes << " bytes of address space";
   uint16_t *px = static_cast<uint16_t *>(space);
   struct row {
      const char *name;
      int sw, sh, dw, dh;
   };
   const row rows[] = {{"INT_MAX wide onto 7", INT_MAX, 1, 7, 1}, {"INT_MAX high onto 5", 1, INT_MAX, 1, 5}};
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      const int n = r.sw > 1 ? r.dw : r.dh;
      // Mark each position read and its neighbours.
      std::vector<int64_t> at;
      for (int i = 0; i < n; i++) {
         const int64_t p = int64_t(i) * INT_MAX / n;
         at.push_back(p);
         px[p] = uint16_t(0x100 + i);
         if (p > 0)
            px[p - 1] = 0xDEAD;
         px[p + 1] = 0xBEEF;
      }
      const tubefx_view src = {px, r.sw > 1 ? ptrdiff_t(bytes) : 2, r.sw, r.sh, 16};
      std::vector<uint16_t> out(size_t(n), 0);
      const tubefx_view dst = {out.data(), r.dw * 2, r.dw, r.dh, 16};
      tubefx_stretch16(&dst, &src);
      for (int i = 0; i < n; i++)
         EXPECT_EQ(out[size_t(i)], 0x100 + i) << "pixel " << i << ", from " << at[size_t(i)];
      for (int64_t p : at) {
         px[p] = 0;
         if (p > 0)
            px[p - 1] = 0;
         px[p + 1] = 0;
      }
   }
   munmap(space, bytes);
}
