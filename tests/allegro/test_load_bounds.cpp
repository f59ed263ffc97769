// Bounded work in load_fitted: the largest files it takes allocate no more
// than its header comment states, and hostile files (a huge claimed size
// with little data, runs that never end a line, files of zeros up to and
// past the size limit) are refused at once, without a large allocation.
#include "support.h"

#include <tubefx/effects.h>
#include "heap_probe.h"
#include "allegro/load_fitted_mem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using tubefx::load_fitted_max_file;
using tubefx::load_fitted_mem;

namespace {

const int64_t MiB = 1024 * 1024;
const int64_t slack = MiB;   // the library's small allocations around a load

// Run-length data of h lines of `line` bytes in runs of up to 63.
void append_runs(std::vector<uint8_t> &b, long line, long h)
{
   for (long y = 0; y < h; y++)
      pcx_append_run(b, uint8_t(0x40 + y % 64), line);
}

void append_palette(std::vector<uint8_t> &b)
{
   std::vector<uint8_t> rgb;
   for (int i = 0; i < 768; i++)
      rgb.push_back(uint8_t(i % 64 * 4));
   pcx_append_palette(b, rgb);
}

// A file: `head` bytes, then zeros (a hole) up to `size` less the tail's
// length, then `tail`.  size 0 means no padding.
struct pcx_layout {
   const char *name;
   std::vector<uint8_t> head;
   int64_t size;
   std::vector<uint8_t> tail;
};

int64_t write_layout(const std::string &path, const pcx_layout &s)
{
   int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   if (fd < 0)
      return -1;
   bool ok = s.head.empty() || write(fd, s.head.data(), s.head.size()) == ssize_t(s.head.size());
   int64_t total = int64_t(s.head.size());
   if (ok && s.size > 0) {
      total = s.size;
      ok = ftruncate(fd, off_t(s.size - int64_t(s.tail.size()))) == 0 &&
           lseek(fd, 0, SEEK_END) == off_t(s.size - int64_t(s.tail.size()));
   }
   if (ok && !s.tail.empty()) {
      ok = write(fd, s.tail.data(), s.tail.size()) == ssize_t(s.tail.size());
      if (s.size == 0)
         total += int64_t(s.tail.size());
   }
   close(fd);
   return ok ? total : -1;
}

struct load_run {
   int result;
   int64_t peak;   // the most held above what was held before the call
   double seconds;
};

load_run run_load(BITMAP *target, const std::string &path)
{
   PALETTE pal;
   heap_reset_peak();
   heap_counts before = heap_now();
   auto t0 = std::chrono::steady_clock::now();
   int result = load_fitted(target, path.c_str(), pal);
   auto t1 = std::chrono::steady_clock::now();
   heap_counts after = heap_now();
   return {result, after.peak_bytes - before.live_bytes, std::chrono::duration<double>(t1 - t0).count()};
}

std::string mib(int64_t bytes)
{
   return std::to_string(double(bytes) / double(MiB)) + " MiB";
}

// The load held at most `bound` bytes at once.
::testing::AssertionResult peak_within(const load_run &got, int64_t bound)
{
   if (got.peak <= bound)
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure()
          << "held " << mib(got.peak) << " at once, bound " << mib(bound) << " (" << heap_probe_kind() << ")";
}

// The layout written to path and loaded into target; its size in `size`, or
// -1 (and nothing loaded) when it could not be written.
load_run write_and_load(BITMAP *target, const std::string &path, const pcx_layout &layout, int64_t &size)
{
   size = write_layout(path, layout);
   return size > 0 ? run_load(target, path) : load_run{-1, 0, 0.0};
}

}   // namespace

TEST(load_bounds, the_size_limit_is_the_largest_file_an_image_within_the_limits_needs)
{
   // 3 planes of 16M bytes, every byte a run of one (2 bytes), then the
   // marker and the palette of an 8-bit image.
   EXPECT_EQ(load_fitted_max_file, 128 + 2L * 3 * 16 * MiB + 1 + 768);
}

// What a file taken costs at most: its size, 3 bytes per pixel for the decoded
// image and the target's 2 bytes per pixel for its converted copy.
TEST(load_bounds, files_taken_at_the_limits_allocate_within_the_stated_bound)
{
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   std::vector<uint8_t> wide24 = pcx_header(8192, 2048, 3, 8192), wide8 = pcx_header(8192, 2048, 1, 8192);
   append_runs(wide24, 3L * 8192, 2048);
   append_runs(wide8, 8192, 2048);
   append_palette(wide8);
   std::vector<uint8_t> tiny = pcx_header(1, 1, 1, 1), palette;
   tiny.push_back(0x21);
   append_palette(palette);
   struct row {
      pcx_layout layout;
      int64_t pixels;
   };
   const row rows[] = {
      {{"8192x2048, 24-bit", wide24, 0, {}}, 8192L * 2048},
      {{"8192x2048, 8-bit", wide8, 0, {}}, 8192L * 2048},
      // The largest file taken: a 1x1 image, the rest zeros until its palette.
      {{"a file of the largest size", tiny, load_fitted_max_file, palette}, 1},
   };
   BITMAP *target = create_bitmap_ex(16, 64, 64);
   for (const row &r : rows) {
      SCOPED_TRACE(r.layout.name);
      int64_t size;
      load_run got = write_and_load(target, dir.file("taken.pcx"), r.layout, size);
      ASSERT_GT(size, 0);
      ASSERT_EQ(got.result, 0);
      EXPECT_TRUE(peak_within(got, size + 5 * r.pixels + slack));
      EXPECT_GE(got.peak, size) << "the file is read into memory once, whole";
   }
   destroy_bitmap(target);
}

// Refused in well under 2 s (a hang guard, not a speed test), holding no
// more than the file's size, or next to nothing when the size or the
// header is refused before the file is read.
TEST(load_bounds, hostile_files_are_refused_at_once_without_large_allocations)
{
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   std::vector<uint8_t> claimed = pcx_header(8192, 2048, 3, 8192), endless = claimed;
   for (int i = 0; i < 512; i++)
      claimed.push_back(uint8_t(0xC0 | 63)), claimed.push_back(0x55);
   // Zero-length runs (code 0xC0) move no pixel: 8 MiB of them never end a line.
   for (int i = 0; i < 4 * 1024 * 1024; i++)
      endless.push_back(0xC0), endless.push_back(0x00);
   std::vector<uint8_t> no_marker = pcx_header(4, 4, 1, 4);
   append_runs(no_marker, 4, 4);
   std::vector<uint8_t> absurd = pcx_header(65535, 65535, 3, 65535);
   absurd.resize(absurd.size() + 4096, 0xFF);
   struct row {
      pcx_layout layout;
      bool reads_the_file;
   };
   const row rows[] = {
      {{"8192x2048 claimed, 1 KiB of data", claimed, 0, {}}, true},
      {{"8192x2048 claimed, runs that never end a line", endless, 0, {}}, true},
      {{"8-bit 4x4, then 64 MiB without the palette marker", no_marker, 64 * MiB, {}}, true},
      {{"65535x65535 claimed, 4 KiB of data", absurd, 0, {}}, false},
      {{"zeros, the largest size taken", {}, load_fitted_max_file, {}}, false},
      {{"zeros, one byte over the largest size", {}, load_fitted_max_file + 1, {}}, false},
      {{"zeros, 1 GiB", {}, 1024 * MiB, {}}, false},
      {{"a valid header over 1 GiB of zeros", pcx_header(8192, 2048, 3, 8192), 1024 * MiB, {}}, false},
   };
   BITMAP *target = create_bitmap_ex(16, 64, 64);
   for (const row &r : rows) {
      SCOPED_TRACE(r.layout.name);
      int64_t size;
      load_run got = write_and_load(target, dir.file("hostile.pcx"), r.layout, size);
      ASSERT_GT(size, 0);
      EXPECT_EQ(got.result, 2);
      EXPECT_LT(got.seconds, 2.0);
      EXPECT_TRUE(peak_within(got, (r.reads_the_file ? size : 0) + 64 * 1024));
   }
   destroy_bitmap(target);
}

namespace {

// A valid 4x4 8-bit file in dir; "" when it cannot be written.
std::string write_small_pcx(const temp_dir &dir)
{
   std::vector<uint8_t> small = pcx_header(4, 4, 1, 4);
   append_runs(small, 4, 4);
   append_palette(small);
   std::string path = dir.path + "/small.pcx";
   return !dir.path.empty() && write_layout(path, {"4x4, 8-bit", small, 0, {}}) > 0 ? path : "";
}

}   // namespace

// No file name: "cannot open", without calling open() (open(NULL) sets errno
// to EFAULT).  A valid file still loads with no palette to receive its
// colours.
TEST(load_bounds, a_null_file_name_cannot_be_opened_and_a_null_palette_is_not_written)
{
   temp_dir dir;
   std::string path = write_small_pcx(dir);
   ASSERT_FALSE(path.empty());
   BITMAP *target = create_bitmap_ex(16, 8, 8);
   clear_to_color(target, 0x1234);
   PALETTE pal;
   errno = 0;
   EXPECT_EQ(load_fitted(target, nullptr, pal), TUBEFX_LOAD_CANNOT_OPEN);
   EXPECT_NE(errno, EFAULT);
   EXPECT_EQ(get_px(target, 3, 3), 0x1234u);
   EXPECT_EQ(load_fitted(target, path.c_str(), nullptr), TUBEFX_LOAD_OK);
   EXPECT_NE(get_px(target, 3, 3), 0x1234u);
   destroy_bitmap(target);
}

// No target: "failed", before the file is opened (a missing file gives the
// same), never a crash.  The checked build stops the call instead.
TEST(load_bounds, a_null_target_fails_before_the_file_is_opened)
{
#ifdef TUBEFX_CHECKED
   GTEST_SKIP() << "the checked build stops load_fitted at a NULL target (see test_checked)";
#endif
   temp_dir dir;
   std::string path = write_small_pcx(dir);
   ASSERT_FALSE(path.empty());
   PALETTE pal;
   EXPECT_EQ(load_fitted(nullptr, path.c_str(), pal), TUBEFX_LOAD_FAILED);
   EXPECT_EQ(load_fitted(nullptr, (dir.path + "/missing.pcx").c_str(), pal), TUBEFX_LOAD_FAILED);
   EXPECT_EQ(load_fitted(nullptr, nullptr, pal), TUBEFX_LOAD_FAILED);
}
