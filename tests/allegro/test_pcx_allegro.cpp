// The core's PCX decoder and stretch against Allegro 4 itself: for files of
// both kinds, of many sizes, coded in every way the format allows,
// tubefx_pcx_info, tubefx_pcx_decode16/32 and tubefx_stretch16/32 give, pixel
// for pixel, what load_fitted gives through the library's loader, its
// colour conversion and stretch_blit, at 16 and 32 bits; the decode alone
// is the library's load_pcx, the stretch its stretch_blit; files broken at
// random are taken or refused alike; and the demo's texture comes out as
// the demo loads it.  The library packs pixels in the core's layout here,
// red on top, as it does once a screen mode is set.
#include "support.h"

#include "pcx_support.h"
#include <tubefx/effects.h>
#include "allegro/load_fitted_mem.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Allegro's 16-bit and 32-bit layouts set to the core's for a test's
// duration, and 16-bit colour, the suite's, set back after it.
class pcx_allegro : public ::testing::Test {
 protected:
   void SetUp() override
   {
      saved_ = {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16,
                _rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32};
      _rgb_r_shift_16 = 11;
      _rgb_g_shift_16 = 5;
      _rgb_b_shift_16 = 0;
      _rgb_r_shift_32 = 16;
      _rgb_g_shift_32 = 8;
      _rgb_b_shift_32 = 0;
   }
   void TearDown() override
   {
      _rgb_r_shift_16 = saved_[0];
      _rgb_g_shift_16 = saved_[1];
      _rgb_b_shift_16 = saved_[2];
      _rgb_r_shift_32 = saved_[3];
      _rgb_g_shift_32 = saved_[4];
      _rgb_b_shift_32 = saved_[5];
      set_color_depth(16);
   }

 private:
   std::vector<int> saved_;
};

// A picture of w x h pixels of a depth, row by row.
struct picture_t {
   int w = 0, h = 0;
   std::vector<uint32_t> px;
};

// The core's fitted load: the file's size, its decode into a buffer of that
// size, the stretch over a tw x th buffer.  w is 0 when it is refused.
picture_t core_fitted(int depth, const std::vector<uint8_t> &file, int tw, int th, int *result = nullptr)
{
   picture_t out;
   int w = 0, h = 0;
   int r = tubefx_pcx_info(file.data(), file.size(), &w, &h);
   if (result)
      *result = r;
   if (r != TUBEFX_PCX_OK)
      return out;
   std::vector<uint32_t> image(size_t(w) * h, 0xA5A5A5A5u), target(size_t(tw) * th, 0x5A5A5A5Au);
   const tubefx_view iv = {image.data(), ptrdiff_t(w) * 4, w, h, 32};
   const tubefx_view tv = {target.data(), ptrdiff_t(tw) * 4, tw, th, 32};
   if (depth == 16) {
      std::vector<uint16_t> image16(image.size()), target16(target.size());
      const tubefx_view iv16 = {image16.data(), ptrdiff_t(w) * 2, w, h, 16};
      const tubefx_view tv16 = {target16.data(), ptrdiff_t(tw) * 2, tw, th, 16};
      r = tubefx_pcx_decode16(file.data(), file.size(), &iv16);
      tubefx_stretch16(&tv16, &iv16);
      target.assign(target16.begin(), target16.end());
   } else {
      r = tubefx_pcx_decode32(file.data(), file.size(), &iv);
      tubefx_stretch32(&tv, &iv);
   }
   if (result)
      *result = r;
   out.w = tw;
   out.h = th;
   out.px = target;
   return out;
}

// The core's decode alone.
picture_t core_decoded(int depth, const std::vector<uint8_t> &file)
{
   int w = 0, h = 0;
   if (tubefx_pcx_info(file.data(), file.size(), &w, &h) != TUBEFX_PCX_OK)
      return {};
   return core_fitted(depth, file, w, h);
}

picture_t picture_of_bitmap(const BITMAP *bmp)
{
   return {bmp->w, bmp->h, pixels(bmp)};
}

// load_fitted into a fresh tw x th bitmap of the depth, as the demo loads
// its texture; w is 0 when it does not return TUBEFX_LOAD_OK.
picture_t allegro_fitted(int depth, const std::string &path, int tw, int th, rng_t &rng)
{
   set_color_depth(depth);
   BITMAP *target = create_bitmap_ex(depth, tw, th);
   fill_random(target, rng);
   PALETTE pal;
   picture_t out;
   if (load_fitted(target, path.c_str(), pal) == TUBEFX_LOAD_OK)
      out = picture_of_bitmap(target);
   destroy_bitmap(target);
   return out;
}

// The library's load_pcx in the depth, converted as it converts by default.
picture_t allegro_loaded(int depth, const std::string &path)
{
   set_color_depth(depth);
   PALETTE pal;
   BITMAP *bmp = load_pcx(path.c_str(), pal);
   picture_t out;
   if (bmp) {
      EXPECT_EQ(bitmap_color_depth(bmp), depth);
      out = picture_of_bitmap(bmp);
      destroy_bitmap(bmp);
   }
   return out;
}

::testing::AssertionResult same_picture(const picture_t &got, const picture_t &want)
{
   if (got.w != want.w || got.h != want.h)
      return ::testing::AssertionFailure()
             << "got " << got.w << "x" << got.h << ", want " << want.w << "x" << want.h;
   return same_pixels(got.px, want.px, want.w);
}

// Sides around the demo's 512 and the texture's 384x320, small and odd
// ones, and any up to 1100.
int random_side(rng_t &rng)
{
   static const int sides[] = {1,   2,   3,   5,   63,  64,  65,  255, 256, 257,
                               320, 383, 384, 385, 511, 512, 513, 767, 1024};
   return rng() % 2 ? sides[rng() % std::size(sides)] : 1 + int(rng() % 1100);
}

std::vector<uint8_t> read_file(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace

// Files of both kinds and many sizes, coded with plain and varied runs and
// padded lines, fitted up and down and to the demo's 512x512.
TEST_F(pcx_allegro, the_fitted_load_of_generated_files_is_the_librarys)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   const std::string path = dir.file("generated.pcx");
   for (int i = 0; i < 80; i++) {
      const int planes = rng() % 2 ? 1 : 3;
      int w = random_side(rng), h = random_side(rng);
      if (int64_t(w) * h > 400000)   // the large ones narrow or low
         (rng() % 2 ? w : h) = 1 + int(rng() % 300);
      const int tw = rng() % 2 ? 512 : random_side(rng), th = rng() % 2 ? 512 : random_side(rng);
      pcx_image im = random_pcx_image(rng, w, h, planes);
      pcx_coding coding;
      coding.bytes_per_line = w + (rng() % 2 ? 0 : int(rng() % 3));
      coding.varied_runs = rng() % 2;
      for (int k = int(rng() % 8); k > 0; k--)
         coding.after.push_back(uint8_t(0x80 + rng() % 64));
      const std::vector<uint8_t> file = encode_pcx(im, coding, rng);
      ASSERT_TRUE(write_file(path, file));
      for (int depth : {16, 32}) {
         SCOPED_TRACE("file " + std::to_string(i) + ": " + std::to_string(planes * 8) + "-bit " +
                      std::to_string(w) + "x" + std::to_string(h) + ", bytes per line " +
                      std::to_string(coding.bytes_per_line) + (coding.varied_runs ? ", varied runs" : "") +
                      ", at " + std::to_string(depth) + " bits into " + std::to_string(tw) + "x" +
                      std::to_string(th));
         ASSERT_TRUE(same_picture(core_decoded(depth, file), allegro_loaded(depth, path))) << "the decode";
         ASSERT_TRUE(same_picture(core_fitted(depth, file, tw, th), allegro_fitted(depth, path, tw, th, rng)))
            << "the fitted load";
      }
   }
}

// Files written by the library's own save_pcx, whose runs cross from one
// plane into the next.
TEST_F(pcx_allegro, files_the_library_writes_decode_as_it_loads_them)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   const std::string path = dir.file("saved.pcx");
   for (int i = 0; i < 24; i++) {
      const int bpp = i % 2 ? 8 : 24, w = 1 + int(rng() % 200), h = 1 + int(rng() % 100);
      SCOPED_TRACE(std::to_string(bpp) + "-bit " + std::to_string(w) + "x" + std::to_string(h));
      BITMAP *bmp = create_bitmap_ex(bpp, w, h);
      PALETTE pal;
      for (int c = 0; c < 256; c++)
         pal[c] = RGB{uint8_t(rng() % 64), uint8_t(rng() % 64), uint8_t(rng() % 64), 0};
      uint32_t v = 0;
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++) {
            if (rng() % 4 == 0)   // stretches of one colour, for runs
               v = uint32_t(bpp == 8 ? rng() % 256 : rng() & 0xFFFFFF);
            putpixel(bmp, x, y, int(v));
         }
      ASSERT_EQ(save_pcx(path.c_str(), bmp, pal), 0);
      destroy_bitmap(bmp);
      const std::vector<uint8_t> file = read_file(path);
      for (int depth : {16, 32}) {
         SCOPED_TRACE(std::to_string(depth) + " bits");
         ASSERT_TRUE(same_picture(core_decoded(depth, file), allegro_loaded(depth, path)));
         ASSERT_TRUE(
            same_picture(core_fitted(depth, file, 512, 512), allegro_fitted(depth, path, 512, 512, rng)));
      }
   }
}

// Bytes of valid files changed at random, in the header, the data and the
// palette: the core takes what load_fitted takes, refuses what it refuses,
// and where both take a file their pixels are the same.
TEST_F(pcx_allegro, files_broken_at_random_are_taken_or_refused_alike)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   int taken = 0, refused = 0;
   for (int i = 0; i < 3000; i++) {
      const int planes = rng() % 2 ? 1 : 3, w = 1 + int(rng() % 40), h = 1 + int(rng() % 20);
      pcx_coding coding;
      coding.bytes_per_line = w + int(rng() % 2);
      coding.varied_runs = true;
      std::vector<uint8_t> file = encode_pcx(random_pcx_image(rng, w, h, planes), coding, rng);
      for (int k = 1 + int(rng() % 3); k > 0; k--) {
         const size_t at = rng() % (rng() % 3 == 0 ? std::min<size_t>(128, file.size()) : file.size());
         switch (rng() % 4) {
         case 0: file[at] = uint8_t(rng()); break;
         case 1: file[at] ^= uint8_t(1u << (rng() % 8)); break;
         case 2: file.resize(at); break;
         default: file.insert(file.begin() + ptrdiff_t(at), uint8_t(rng())); break;
         }
         if (file.empty())
            break;
      }
      const int depth = rng() % 2 ? 16 : 32, tw = 1 + int(rng() % 70), th = 1 + int(rng() % 70);
      SCOPED_TRACE("case " + std::to_string(i) + ", " + std::to_string(file.size()) + " bytes, " +
                   std::to_string(depth) + " bits into " + std::to_string(tw) + "x" + std::to_string(th));
      set_color_depth(depth);
      BITMAP *target = create_bitmap_ex(depth, tw, th);
      fill_random(target, rng);
      const std::vector<uint32_t> before = pixels(target);
      const int library = tubefx::load_fitted_mem(target, file.data(), file.size(), nullptr);
      int core = -1;
      const picture_t ours = core_fitted(depth, file, tw, th, &core);
      ASSERT_EQ(core, library);
      if (library == TUBEFX_LOAD_OK) {
         taken++;
         ASSERT_TRUE(same_picture(ours, picture_of_bitmap(target)));
      } else {
         refused++;
         ASSERT_EQ(pixels(target), before);
      }
      destroy_bitmap(target);
   }
   // Both outcomes come up often enough to count.
   EXPECT_GT(taken, 300);
   EXPECT_GT(refused, 300);
}

// Random pixels, every bit, through stretch_blit and the core's stretch at
// sizes up and down, small and odd.
TEST_F(pcx_allegro, the_stretch_is_the_librarys_stretch_blit)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   for (int i = 0; i < 300; i++) {
      const int depth = rng() % 2 ? 16 : 32;
      auto side = [&] { return rng() % 3 ? 1 + int(rng() % 40) : random_side(rng) % 700 + 1; };
      const int sw = side(), sh = side(), dw = side(), dh = side();
      SCOPED_TRACE(std::to_string(depth) + "-bit " + std::to_string(sw) + "x" + std::to_string(sh) +
                   " over " + std::to_string(dw) + "x" + std::to_string(dh));
      BITMAP *src = create_bitmap_ex(depth, sw, sh), *dst = create_bitmap_ex(depth, dw, dh);
      fill_uniform(src, rng());
      fill_random(dst, rng);
      std::vector<uint32_t> ours(size_t(dw) * dh);
      std::vector<uint16_t> ours16(ours.size());
      const tubefx_view sv = {src->line[0], sh > 1 ? src->line[1] - src->line[0] : ptrdiff_t(sw) * depth / 8,
                              sw, sh, depth};
      tubefx_view dv = {ours.data(), ptrdiff_t(dw) * 4, dw, dh, 32};
      if (depth == 16) {
         dv = {ours16.data(), ptrdiff_t(dw) * 2, dw, dh, 16};
         tubefx_stretch16(&dv, &sv);
         ours.assign(ours16.begin(), ours16.end());
      } else
         tubefx_stretch32(&dv, &sv);
      stretch_blit(src, dst, 0, 0, sw, sh, 0, 0, dw, dh);
      ASSERT_TRUE(same_pixels(ours, pixels(dst), dw));
      destroy_bitmap(src);
      destroy_bitmap(dst);
   }
}

// The demo's texture, loaded as the demo loads it (512x512, 16 bits) and at
// 32 bits; and the bytes make_texture writes are those the library's
// save_pcx writes for the image they hold.
TEST_F(pcx_allegro, the_texture_loads_as_the_demo_loads_it)
{
   const uint64_t seed = test_seed();
   SEED_TRACE(seed);
   rng_t rng(seed);
   const std::vector<uint8_t> file = read_file(TUBE_TEXTURE);
   ASSERT_GT(file.size(), 128u) << TUBE_TEXTURE;
   int w = 0, h = 0;
   ASSERT_EQ(tubefx_pcx_info(file.data(), file.size(), &w, &h), TUBEFX_PCX_OK);
   EXPECT_EQ(w, 384);
   EXPECT_EQ(h, 320);
   for (int depth : {16, 32}) {
      SCOPED_TRACE(std::to_string(depth) + " bits");
      ASSERT_TRUE(same_picture(core_fitted(depth, file, 512, 512),
                               allegro_fitted(depth, TUBE_TEXTURE, 512, 512, rng)));
   }

   set_color_depth(24);
   PALETTE pal;
   BITMAP *image = load_pcx(TUBE_TEXTURE, pal);
   ASSERT_NE(image, nullptr);
   ASSERT_EQ(bitmap_color_depth(image), 24);
   temp_dir dir;
   ASSERT_FALSE(dir.path.empty());
   PALETTE black;
   std::memset(black, 0, sizeof black);
   ASSERT_EQ(save_pcx(dir.file("saved.pcx").c_str(), image, black), 0);
   destroy_bitmap(image);
   const std::vector<uint8_t> saved = read_file(dir.file("saved.pcx"));
   ASSERT_EQ(saved.size(), file.size());
   for (size_t i = 0; i < file.size(); i++)
      ASSERT_EQ(int(file[i]), int(saved[i])) << "byte " << i << " differs from save_pcx's";
}
