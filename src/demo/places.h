// Where the demo looks for its texture: pure functions, so that the order
// and the paths can be tested as a table.
#ifndef TUBEFX_PLACES_H
#define TUBEFX_PLACES_H

#include <string>
#include <vector>

extern const char texture_name[];   // "XMetal.pcx"

// The files the texture is looked for in, in order, as absolute paths:
//   cwd/XMetal.pcx                       the current directory (cwd absolute)
//   dirname(exe)/data_dir/XMetal.pcx     the data directory of the prefix the
//                                        program is installed in
// exe is the program's own absolute path (/proc/self/exe), "" when unknown;
// data_dir the data directory relative to the program's directory
// ("../share/tubefx": the prefix may move) or an absolute one.  The paths
// are normalised ("a/b/../c" is "a/c"); a place that is the one before
// (the program run from its data directory) is given once.  Without cwd or
// exe, that place is left out.
std::vector<std::string> texture_places(const std::string &cwd, const std::string &exe,
                                        const std::string &data_dir);

// The texture file to load: the first of `places` that exists (stat fails
// with anything but ENOENT or ENOTDIR, so that an unreadable file or a
// directory of that name is found, and then fails to load with its reason).
// "" when there is none; `why` then says where it was looked for, the end of
// "cannot find the texture XMetal.pcx: <why>".  cwd_known: places begins
// with the current directory's.
std::string find_texture(const std::vector<std::string> &places, bool cwd_known, std::string &why);

// Why the file at path cannot be read as a file (stat's or access's error,
// or "it is a directory"), or "" when it can.
std::string unreadable_reason(const std::string &path);

// The program's own absolute path (the link /proc/self/exe), "" when unknown.
std::string own_path();

// The current directory, "" when unknown (removed, or too long).
std::string current_dir();

#endif
