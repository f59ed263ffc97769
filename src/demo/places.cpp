/*
 * Lists the candidate paths of the texture, picks the first that is not plainly absent, and words
 * the reason when there is none or the file can't be read. Empty strings stand for unknown paths
 * throughout, and texture_places skips them.
 */
#include "places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

// The extern declaration in places.h gives this const external linkage; without it the name would
// be local to this source file.
const char texture_name[] = "XMetal.pcx";

std::vector<std::string> texture_places(const std::string &cwd, const std::string &exe,
                                        const std::string &data_dir)
{
   std::vector<std::string> places;
   auto add = [&](const fs::path &dir) {
      // Normalising works on the text alone, without following links, and lets the comparison
      // below catch one place spelled two ways.
      std::string p = (dir / texture_name).lexically_normal().string();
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

std::string find_texture(const std::vector<std::string> &places, bool cwd_known, std::string &why)
{
   for (const std::string &place : places) {
      struct stat st;
      if (stat(place.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
         continue;
      why.clear();
      return place;
   }
   std::string labelled[2];
   for (size_t i = 0; i < places.size() && i < 2; i++)
      labelled[i] = places[i] + (i == 0 && cwd_known ? " (the current directory)" : " (the installed data)");
   if (places.size() >= 2)
      why = "neither " + labelled[0] + " nor " + labelled[1] + " exists";
   else if (places.size() == 1)
      why = labelled[0] + " does not exist" + (cwd_known ? "" : ", and the current directory is unknown");
   else
      why = "the current directory and the program's own are unknown";
   return "";
}

std::string unreadable_reason(const std::string &path)
{
   struct stat st;
   if (stat(path.c_str(), &st) != 0)
      return std::strerror(errno);
   // Tested before access, which would succeed on a readable directory.
   if (S_ISDIR(st.st_mode))
      return "it is a directory";
   if (access(path.c_str(), R_OK) != 0)
      return std::strerror(errno);
   return "";
}

std::string own_path()
{
   std::string path(4096, '\0');
   ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
   // readlink cuts a long target short without an error, so a completely filled buffer counts as
   // unknown.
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
   // getcwd ends the path with a null inside the 4096-byte string; the rest is cut off so the
   // length is the path's.
   dir.resize(std::strlen(dir.c_str()));
   return dir;
}
