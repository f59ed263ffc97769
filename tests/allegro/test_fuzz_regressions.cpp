// Replays the fuzzers' findings kept in tests/fuzz/regressions through
// load_fitted: into a 64x64 target, as the demo loads its texture (512x512)
// and through the in-memory entry.  A file named taken-* must load; every
// other one must be refused (2) and leave target and palette untouched.
#include "support.h"

#include <tubefx/effects.h>
#include "allegro/load_fitted_mem.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using tubefx::load_fitted_max_file;
using tubefx::load_fitted_mem;

namespace {

// Hidden files and README.md are skipped, so notes can sit beside the findings; subdirectories are
// not entered.
std::vector<std::filesystem::path> regression_files()
{
   std::vector<std::filesystem::path> files;
   for (const auto &e : std::filesystem::directory_iterator(FUZZ_REGRESSIONS))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().filename() != "README.md")
         files.push_back(e.path());
   // Directory iteration has no specified order; sorting gives each file the same random fill
   // again under the same seed.
   std::sort(files.begin(), files.end());
   return files;
}

std::vector<unsigned char> read_all(const std::filesystem::path &p)
{
   std::ifstream in(p, std::ios::binary);
   return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace

TEST(fuzz_regressions, every_finding_is_refused_or_loads_cleanly)
{
   SEEDED_RNG(rng);
   std::vector<std::filesystem::path> files = regression_files();
   // Without this an empty directory would pass, as the loop below would check nothing.
   ASSERT_FALSE(files.empty()) << "no files in " << FUZZ_REGRESSIONS;
   BITMAP *small = create_bitmap_ex(16, 64, 64), *texture = create_bitmap(512, 512);
   BITMAP *small_before = create_bitmap_ex(16, 64, 64), *texture_before = create_bitmap(512, 512);
   for (const auto &path : files) {
      std::string name = path.filename().string();
      SCOPED_TRACE(name);
      // rfind from position 0 matches a prefix only: "taken-a" gives 0, "mistaken-a" gives 2.
      int want = name.rfind("taken-", 0) == 0 ? 0 : 2;
      std::vector<unsigned char> bytes = read_all(path);
      for (BITMAP *target : {small, texture}) {
         BITMAP *before = target == small ? small_before : texture_before;
         // Refilled for every file and target, since an earlier load may have overwritten the
         // pixels; the copy in `before` must be made ahead of the load.
         fill_random(target, rng);
         blit(target, before, 0, 0, 0, 0, target->w, target->h);
         PALETTE pal, pal_before;
         // Red follows the index (entry 70 gets 6), so moved entries show up too. The fourth byte
         // is set because memcmp below compares whole structs.
         for (int i = 0; i < 256; i++)
            pal[i] = pal_before[i] = RGB{static_cast<unsigned char>(i % 64), 5, 9, 0};

         int got = load_fitted(target, path.c_str(), pal);
         EXPECT_EQ(got, want) << "into " << target->w << "x" << target->h;
         if (want != 0) {
            EXPECT_TRUE(same_bitmap(target, before)) << "the target changed";
            EXPECT_EQ(std::memcmp(pal, pal_before, sizeof pal), 0) << "the palette changed";
         }
         // Runs after the untouched checks because it may write to target and pal itself. Compared
         // with got, not want: both entries must agree whatever the first returned.
         EXPECT_EQ(load_fitted_mem(target, bytes.data(), bytes.size(), pal), got) << "in memory";
      }
   }
   destroy_bitmap(small);
   destroy_bitmap(texture);
   destroy_bitmap(small_before);
   destroy_bitmap(texture_before);
}
