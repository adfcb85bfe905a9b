/*
 * Finds the folder that holds the show's data and makes it the working directory. data_dir_enter
 * works out the executable's folder, the installed folder derived from it and the current
 * directory, then asks data_dir_candidates for the ordered list. It enters the first folder that
 * data_dir_holds_show accepts and that chdir can enter; when none qualifies, it prints every
 * folder it tried.
 */
#include "app/data_dir.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#ifndef TALVERA_DATA_FROM_BIN
// Relative path from the executable's folder to the installed data, joined and lexically
// normalised in data_dir_enter: /opt/t/bin with ../share/talvera gives /opt/t/share/talvera.
#define TALVERA_DATA_FROM_BIN "../share/talvera"
#endif

namespace fs = std::filesystem;

namespace {

// An unreadable link gives an empty string, which drops both the executable candidate and the
// installed one.
std::string executable_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

}  // namespace

bool data_dir_holds_show(const std::string& folder) {
    std::error_code error;
    // The empty check comes first because an empty path joined with "meshes" would test the
    // current directory; a failed check sets the error and counts as false.
    return !folder.empty() && fs::is_directory(fs::path(folder) / "meshes", error) &&
           fs::is_directory(fs::path(folder) / "cgeffects", error) &&
           fs::is_directory(fs::path(folder) / "textures", error);
}

std::vector<std::string> data_dir_candidates(const std::string& explicit_folder,
                                             const std::string& working, const std::string& executable,
                                             const std::string& installed, const char* xdg) {
    // An explicit folder replaces every other place, so a wrong --data folder fails instead of
    // falling back.
    if (!explicit_folder.empty()) return {explicit_folder};
    std::vector<std::string> out;
    if (!working.empty()) out.push_back(working);
    if (!executable.empty()) out.push_back(executable);
    if (!installed.empty()) out.push_back(installed);
    const std::string dirs = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
    size_t start = 0;
    // Using <= handles the part after the last colon, and end > start skips empty parts: "a::b"
    // gives a/talvera and b/talvera.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) out.push_back(dirs.substr(start, end - start) + "/talvera");
        start = end + 1;
    }
    return out;
}

bool data_dir_enter(const std::string& explicit_folder) {
    const std::string executable = executable_folder();
    const std::string installed =
        executable.empty() ? std::string() : (fs::path(executable) / TALVERA_DATA_FROM_BIN).lexically_normal().string();
    std::error_code error;
    const std::string working = fs::current_path(error).string();
    const std::vector<std::string> tried =
        data_dir_candidates(explicit_folder, working, executable, installed, std::getenv("XDG_DATA_DIRS"));
    for (const std::string& folder : tried)
        if (data_dir_holds_show(folder) && ::chdir(folder.c_str()) == 0) return true;
    std::string places;
    for (const std::string& folder : tried) places += "\n  " + folder;
    std::fprintf(stderr, "talvera: cannot find the show's data (meshes/, textures/, cgeffects/); looked in:%s\n",
                 places.c_str());
    return false;
}
