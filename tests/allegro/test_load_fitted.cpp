// The fitted load: the whole image stretched over the whole target, files at
// the limits taken, every bad file refused with the target and the palette
// untouched.
#include "support.h"

#include <tubefx/effects.h>

#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The source of the loads: the image is cut into solid blocks, so that
// where a target pixel falls within a block its colour is unambiguous.
// Block edges lie at unequal steps so that no two sizes share a grid.
int block_of(int pos, int size)
{
   // Edges at about 0, 3/10, 1/2, 4/5 of the size.
   const int tenths[] = {3, 5, 8};
   int k = 0;
   for (int t : tenths)
      if (pos * 10 >= size * t)
         k++;
   return k;
}

// The block index (0..15) of pixel (x, y) of a w x h source.
int block_at(int x, int y, int w, int h)
{
   return block_of(x, w) + 4 * block_of(y, h);
}

// Writes an 8-bit paletted (depth 8) or 24-bit (depth 24) PCX with the
// library's save_pcx; returns the 5-6-5 colour that each block must have
// once loaded in 16-bit colour.  An 8-bit file stores `pal`.
std::vector<uint32_t> save_blocks(const std::string &path, int depth, int w, int h, PALETTE pal, rng_t &rng)
{
   std::vector<uint32_t> want(16);
   BITMAP *src = create_bitmap_ex(depth, w, h);
   int index[16], r8[16], g8[16], b8[16];
   for (int k = 0; k < 16; k++) {
      // Distinct colours; for 24-bit, values whose dropped low bits are 0.
      index[k] = 16 + 13 * k;
      r8[k] = int(rng() % 32) * 8;
      g8[k] = (k * 4 + 1) % 64 * 4;
      b8[k] = int(rng() % 32) * 8;
   }
   for (int i = 0; i < 256; i++)
      pal[i] = RGB{static_cast<unsigned char>(rng() % 64), static_cast<unsigned char>(rng() % 64),
                   static_cast<unsigned char>(rng() % 64), 0};
   for (int k = 0; k < 16; k++) {
      // Distinct greens in the palette as well.
      pal[index[k]].g = static_cast<unsigned char>((k * 4 + 1) % 64);
      // Packed in the library's current 16-bit layout (without a screen mode
      // red and blue trade places).  A 6-bit palette value v converts to 5
      // bits as v >> 1 and to 6 bits as v.
      if (depth == 8)
         want[k] = uint32_t(
            makecol16((pal[index[k]].r >> 1) << 3, pal[index[k]].g << 2, (pal[index[k]].b >> 1) << 3));
      else
         want[k] = uint32_t(makecol16(r8[k], g8[k], b8[k]));
   }
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         int k = block_at(x, y, w, h);
         putpixel(src, x, y, depth == 8 ? index[k] : makecol24(r8[k], g8[k], b8[k]));
      }
   EXPECT_EQ(save_pcx(path.c_str(), src, pal), 0) << path;
   destroy_bitmap(src);
   return want;
}

// "" when every pixel of the target has the colour of a source block that
// its footprint [X * w / W, (X + 1) * w / W) x [...] overlaps, and every
// block shows somewhere; else the first fault.
std::string check_fitted(const BITMAP *target, int w, int h, const std::vector<uint32_t> &want)
{
   int tw = target->w, th = target->h;
   std::set<int> shown;
   for (int y = 0; y < th; y++) {
      int sy0 = int(int64_t(y) * h / th), sy1 = int((int64_t(y + 1) * h + th - 1) / th) - 1;
      for (int x = 0; x < tw; x++) {
         int sx0 = int(int64_t(x) * w / tw), sx1 = int((int64_t(x + 1) * w + tw - 1) / tw) - 1;
         uint32_t got = get_px(target, x, y);
         bool ok = false;
         for (int sy = sy0; sy <= sy1 && !ok; sy++)
            for (int sx = sx0; sx <= sx1 && !ok; sx++) {
               int k = block_at(sx, sy, w, h);
               if (want[k] == got) {
                  ok = true;
                  shown.insert(k);
               }
            }
         if (!ok)
            return "target (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hex(got) +
                   ", want the colour of block " + std::to_string(block_at(sx0, sy0, w, h)) + " " +
                   hex(want[block_at(sx0, sy0, w, h)]);
      }
   }
   if (shown.size() != 16)
      return std::to_string(16 - shown.size()) + " blocks never shown";
   return "";
}

::testing::AssertionResult same_palette(const RGB *a, const RGB *b)
{
   for (int i = 0; i < 256; i++)
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
         return ::testing::AssertionFailure()
                << "entry " << i << " is " << int(a[i].r) << "," << int(a[i].g) << "," << int(a[i].b)
                << ", want " << int(b[i].r) << "," << int(b[i].g) << "," << int(b[i].b);
   return ::testing::AssertionSuccess();
}

// load_fitted of the file into a fresh 16-bit w x h target.
int load_into_new_target(const std::string &path, int w, int h)
{
   BITMAP *target = create_bitmap_ex(16, w, h);
   PALETTE pal;
   int result = load_fitted(target, path.c_str(), pal);
   destroy_bitmap(target);
   return result;
}

void fill_palette(PALETTE pal, int v)
{
   for (int i = 0; i < 256; i++)
      pal[i] = RGB{static_cast<unsigned char>(v), static_cast<unsigned char>(v ^ 21),
                   static_cast<unsigned char>(v ^ 42), 0};
}

}   // namespace

TEST(load_fitted, stretches_the_whole_image_over_the_whole_target)
{
   SEEDED_RNG(rng);
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   struct row {
      int depth, w, h, tw, th;
   };
   const row rows[] = {
      {8, 37, 23, 64, 48},    // smaller than the target, odd bytes per line
      {8, 150, 90, 64, 48},   // larger
      {24, 37, 23, 64, 48}, {24, 211, 130, 64, 48}, {24, 64, 48, 64, 48},   // the same size
      {8, 5, 300, 512, 7},                                                  // narrower and taller
   };
   for (const row &r : rows) {
      std::string name = std::to_string(r.depth) + "-bit " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                         " into " + std::to_string(r.tw) + "x" + std::to_string(r.th);
      SCOPED_TRACE(name);
      std::string path = dir.file("blocks.pcx");
      PALETTE stored;
      std::vector<uint32_t> want = save_blocks(path, r.depth, r.w, r.h, stored, rng);
      BITMAP *target = create_bitmap_ex(16, r.tw, r.th);
      clear_to_color(target, 0x1234);
      PALETTE got;
      fill_palette(got, 7);

      ASSERT_EQ(load_fitted(target, path.c_str(), got), 0);

      EXPECT_EQ(check_fitted(target, r.w, r.h, want), "");
      if (r.depth == 8) {
         EXPECT_TRUE(same_palette(got, stored));
      } else {
         PALETTE rgb332;   // what the loader gives for a truecolour file
         generate_332_palette(rgb332);
         EXPECT_TRUE(same_palette(got, rgb332));
      }
      destroy_bitmap(target);
   }
}

// Files at the limits of what is taken: they load.
TEST(load_fitted, takes_files_at_the_limits)
{
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   struct row {
      const char *name;
      pcx_file pcx;
   };
   const row rows[] = {
      {"8192 wide", make_pcx(8192, 1, 1)},          {"8192 high, 24-bit", make_pcx(1, 8192, 3)},
      {"16M pixels", make_pcx(4096, 4096, 1)},      {"bytes per line 8192", make_pcx(2, 3, 1, 8192)},
      {"odd bytes per line", make_pcx(3, 2, 3, 5)},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::string path = dir.file("limit.pcx");
      ASSERT_TRUE(write_file(path, r.pcx.bytes));
      EXPECT_EQ(load_into_new_target(path, 16, 16), 0);
   }
}

// Every refusal: the result is the documented nonzero value, the target and
// the palette are untouched, nothing crashes.  Malformed headers are
// patches of a well-formed file, so each case breaks one thing only.
TEST(load_fitted, refuses_bad_files_and_leaves_the_target_untouched)
{
   SEEDED_RNG(rng);
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());

   enum kind_t { missing, directory, fifo, bytes };
   struct patch {
      size_t at;
      int value;
      bool word;
   };
   struct row {
      const char *name;
      kind_t kind;
      std::vector<uint8_t> file;   // the well-formed file that is patched, or the text
      std::vector<patch> patches;
      long cut;   // bytes dropped at the end; -1 keeps only the first `keep`
      long keep;
      int result;
   };
   const int good_w = 7, good_h = 5;
   const std::vector<uint8_t> good8 = make_pcx(good_w, good_h, 1).bytes,
                              good24 = make_pcx(good_w, good_h, 3).bytes;
   auto text = [](const std::string &t) { return std::vector<uint8_t>(t.begin(), t.end()); };
   // Cases that break the header only: the data fits what the header says,
   // so the library's loader would take them.
   const std::vector<row> rows = {
      {"missing file", missing, {}, {}, 0, 0, 1},
      {"a directory", directory, {}, {}, 0, 0, 1},
      {"a FIFO (must not wait on it)", fifo, {}, {}, 0, 0, 1},
      {"empty file", bytes, {}, {}, 0, 0, 2},
      {"text file", bytes, text("This is not an image, just some words of text.\n"), {}, 0, 0, 2},
      {"long text file", bytes, text(std::string(4000, 'x')), {}, 0, 0, 2},
      {"header cut short", bytes, good8, {}, -1, 100, 2},
      {"header only", bytes, good8, {}, -1, 128, 2},
      {"manufacturer 11", bytes, good8, {{0, 11, false}}, 0, 0, 2},
      {"encoding 0", bytes, good8, {{2, 0, false}}, 0, 0, 2},
      {"window inverted in x", bytes, good8, {{4, 10, true}, {8, 3, true}}, 0, 0, 2},
      {"window inverted in y", bytes, good24, {{6, 9, true}, {10, 2, true}}, 0, 0, 2},
      {"window inverted by two in both (a -1 x -1 bitmap)",
       bytes,
       good8,
       {{4, 3, true}, {6, 3, true}, {8, 1, true}, {10, 1, true}},
       0,
       0,
       2},
      {"zero width", bytes, good8, {{4, 5, true}, {8, 4, true}}, 0, 0, 2},
      {"zero height", bytes, good24, {{6, 1, true}, {10, 0, true}}, 0, 0, 2},
      {"absurd size", bytes, good8, {{8, 65535, true}, {10, 65535, true}, {66, 65535, true}}, 0, 0, 2},
      {"absurd size, 24-bit",
       bytes,
       good24,
       {{8, 65535, true}, {10, 65535, true}, {66, 65535, true}},
       0,
       0,
       2},
      {"width 8193", bytes, make_pcx(8193, 1, 1).bytes, {}, 0, 0, 2},
      {"height 8193", bytes, make_pcx(1, 8193, 3).bytes, {}, 0, 0, 2},
      {"16M pixels and one row more", bytes, make_pcx(4096, 4097, 1).bytes, {}, 0, 0, 2},
      {"4 bits per pixel", bytes, good8, {{3, 4, false}}, 0, 0, 2},
      {"1 bit per pixel", bytes, good8, {{3, 1, false}}, 0, 0, 2},
      {"24 bits per pixel in 1 plane", bytes, good8, {{3, 24, false}}, 0, 0, 2},
      {"2 planes", bytes, make_pcx(good_w, good_h, 2).bytes, {}, 0, 0, 2},
      {"4 planes", bytes, make_pcx(good_w, good_h, 4).bytes, {}, 0, 0, 2},
      {"0 planes", bytes, make_pcx(good_w, good_h, 0).bytes, {}, 0, 0, 2},
      {"bytes per line below the width", bytes, make_pcx(good_w, good_h, 1, good_w - 1).bytes, {}, 0, 0, 2},
      {"bytes per line 0, 24-bit", bytes, make_pcx(good_w, good_h, 3, 0).bytes, {}, 0, 0, 2},
      {"bytes per line 8193", bytes, make_pcx(good_w, good_h, 1, 8193).bytes, {}, 0, 0, 2},
      {"bytes per line times height above 16M", bytes, make_pcx(2, 2049, 1, 8192).bytes, {}, 0, 0, 2},
      {"image data cut short", bytes, good8, {}, -1, 128 + 10, 2},
      {"image data cut short, 24-bit", bytes, good24, {}, 30, 0, 2},
      {"a run past the end of its scan line", bytes, good8, {{128, 0xC0 | 40, false}}, 0, 0, 2},
      {"8-bit without its palette", bytes, good8, {}, 769, 0, 2},
      {"palette cut short", bytes, good8, {}, 100, 0, 2},
   };
   for (const row &r : rows) {
      SCOPED_TRACE(r.name);
      std::string path = dir.file("bad.pcx");
      unlink(path.c_str());
      rmdir(path.c_str());
      if (r.kind == directory)
         ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      else if (r.kind == fifo)
         ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      else if (r.kind == bytes) {
         std::vector<uint8_t> b = r.file;
         for (const patch &p : r.patches) {
            if (p.word)
               pcx_put16(b, p.at, p.value);
            else
               b[p.at] = uint8_t(p.value);
         }
         if (r.cut < 0)
            b.resize(size_t(r.keep));
         else
            b.resize(b.size() - size_t(r.cut));
         ASSERT_TRUE(write_file(path, b));
      }

      BITMAP *target = create_bitmap_ex(16, 24, 17);
      fill_random(target, rng);
      std::vector<uint32_t> before = pixels(target);
      PALETTE pal, pal_before;
      fill_palette(pal, 33);
      fill_palette(pal_before, 33);

      EXPECT_EQ(load_fitted(target, path.c_str(), pal), r.result);

      EXPECT_TRUE(same_pixels(pixels(target), before, target->w));
      EXPECT_TRUE(same_palette(pal, pal_before));
      destroy_bitmap(target);
   }
   std::string path = dir.file("bad.pcx");
   unlink(path.c_str());
   rmdir(path.c_str());

   // The well-formed files that the cases patch do load.
   for (int planes : {1, 3}) {
      ASSERT_TRUE(write_file(path, make_pcx(good_w, good_h, planes).bytes));
      EXPECT_EQ(load_into_new_target(path, 24, 17), 0) << planes << " planes";
   }
}

TEST(load_fitted, refuses_an_unreadable_file)
{
   if (geteuid() == 0)
      GTEST_SKIP() << "running as root: every file is readable";
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   std::string path = dir.file("locked.pcx");
   ASSERT_TRUE(write_file(path, make_pcx(4, 4, 1).bytes));
   ASSERT_EQ(chmod(path.c_str(), 0), 0);
   BITMAP *target = create_bitmap_ex(16, 8, 8);
   clear_to_color(target, 0x5A5A);
   PALETTE pal;
   EXPECT_EQ(load_fitted(target, path.c_str(), pal), 1);
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         ASSERT_EQ(get_px(target, x, y), 0x5A5Au);
   destroy_bitmap(target);
}

// A bitmap of another depth than the loader's result is not stretched into.
TEST(load_fitted, refuses_a_target_of_another_depth)
{
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   std::string path = dir.file("ok.pcx");
   ASSERT_TRUE(write_file(path, make_pcx(4, 4, 3).bytes));
   BITMAP *target = create_bitmap_ex(32, 8, 8);
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         put_px(target, x, y, 0x00123456);
   PALETTE pal;
   EXPECT_EQ(load_fitted(target, path.c_str(), pal), 3);
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
         ASSERT_EQ(get_px(target, x, y), 0x00123456u);
   destroy_bitmap(target);
}
