/*
 * Builds the candidate list purely from the strings passed in; the two system queries return an
 * empty string on failure, which drops that candidate.
 */
#include "places.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

const char texture_name[] = "XMetal.pcx";

std::vector<std::string> texture_places(const std::string &cwd, const std::string &exe,
                                        const std::string &data_dir)
{
   std::vector<std::string> places;
   auto add = [&](const fs::path &dir) {
      std::string p = (dir / texture_name).lexically_normal().string();
      // Compared after normalising, so /usr/bin/../share/tubefx matches a cwd of
      // /usr/share/tubefx.
      if (places.empty() || places.back() != p)
         places.push_back(p);
   };
   if (!cwd.empty())
      add(cwd);
   if (!exe.empty()) {
      // An absolute data_dir replaces the program's directory.
      add(fs::path(exe).parent_path() / data_dir);
   }
   return places;
}

std::string own_path()
{
   std::string path(4096, '\0');
   ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
   // readlink truncates silently, so a completely filled buffer counts as failure.
   if (n <= 0 || size_t(n) >= path.size())
      return "";
   path.resize(size_t(n));
   return path;
}

std::string current_dir()
{
   std::string dir(4096, '\0');
   if (!getcwd(dir.data(), dir.size()))
      return "";
   // Cuts the zero padding, which would otherwise stay inside a path built from it.
   dir.resize(std::strlen(dir.c_str()));
   return dir;
}
