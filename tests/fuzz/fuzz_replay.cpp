// Runs a libFuzzer harness's LLVMFuzzerTestOneInput on files, without
// libFuzzer: the regressions test of a build that has no libFuzzer (GCC, the
// tests' sanitizer build).  Each argument is a file or a directory of them
// (README.md and dot files skipped); it names each file before running it,
// so that the last name printed is the input of a crash.
//   fuzz_replay <file or dir>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
   if (argc < 2) {
      std::fprintf(stderr, "usage: %s <file or dir>...\n", argv[0]);
      return 2;
   }
   LLVMFuzzerInitialize(&argc, &argv);
   std::vector<std::filesystem::path> files;
   for (int i = 1; i < argc; i++) {
      const std::filesystem::path p = argv[i];
      std::error_code err;
      if (std::filesystem::is_directory(p, err)) {
         std::vector<std::filesystem::path> in_dir;
         for (const auto &e : std::filesystem::directory_iterator(p))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().filename() != "README.md")
               in_dir.push_back(e.path());
         std::sort(in_dir.begin(), in_dir.end());
         files.insert(files.end(), in_dir.begin(), in_dir.end());
      } else if (std::filesystem::is_regular_file(p, err)) {
         files.push_back(p);
      } else {
         std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
         return 2;
      }
   }
   for (const auto &f : files) {
      std::ifstream in(f, std::ios::binary);
      const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::printf("%s\n", f.c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(data.data(), data.size());
   }
   std::printf("%zu inputs, no finding\n", files.size());
   return 0;
}
