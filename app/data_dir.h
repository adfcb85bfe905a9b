// Where the show's data (meshes, textures, video frames, effects, music) is found. The program
// opens its files by relative path, so once the folder is found it becomes the working
// directory. Tried in order:
//   1. the folder named by --data DIR;
//   2. the working directory, when it holds the data (started from a run directory);
//   3. the folder of the executable, when it holds the data (the build's run directory);
//   4. the installed data folder, PREFIX/share/talvera beside PREFIX/bin (wherever the prefix is);
//   5. talvera/ under each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// Paths the user gives on the command line (capture output, frame times) are made absolute
// before the working directory changes. Main thread, before anything is loaded.
#pragma once

#include <string>
#include <vector>

// True when `folder` holds the show's data.
bool data_dir_holds_show(const std::string& folder);
// The folders tried, in order, for an explicit folder (may be empty), the working directory,
// the executable's folder, the installed folder and $XDG_DATA_DIRS.
std::vector<std::string> data_dir_candidates(const std::string& explicit_folder,
                                             const std::string& working_folder,
                                             const std::string& executable_folder,
                                             const std::string& installed_folder,
                                             const char* xdg_data_dirs);
// Finds the data and makes it the working directory. On failure prints one message naming the
// places tried and returns false.
bool data_dir_enter(const std::string& explicit_folder);
