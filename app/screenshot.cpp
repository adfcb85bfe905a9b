/*
 * Finds the user's pictures folder, then names and writes screenshots there. pictures_folder reads
 * HOME (or the password entry) and XDG_CONFIG_HOME, and pictures_folder_for opens user-dirs.dirs
 * under that config folder. user_dirs_pictures then takes XDG_PICTURES_DIR from the file's text,
 * and the home folder stands in whenever that yields no existing directory. screenshot_save joins
 * the folder with the clock's file name and leaves the PNG writing to write_png_rgb, turning its
 * message into an error that names the path.
 */
#include "app/screenshot.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/capture.h"

namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A shell word as user-dirs.dirs writes it: double quotes, backslash escapes inside.
std::string unquote(const std::string& word) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') return word;
    std::string out;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        // A backslash is dropped and the next character kept, except just before the closing
        // quote, where the backslash itself stays.
        if (word[i] == '\\' && i + 2 < word.size()) ++i;
        out += word[i];
    }
    return out;
}

std::string home_folder() {
    // An empty HOME counts as unset; with no password entry either, the current folder is used.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string user_dirs_pictures(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line, found;
    // The file is read as the shell sources it: the last assignment wins.
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "XDG_PICTURES_DIR") continue;
        std::string value = unquote(trim(line.substr(eq + 1)));
        // With home "/h", both "$HOME/Pictures" and "${HOME}/Pictures" give "/h/Pictures"; any
        // other value is kept as written.
        if (value.rfind("${HOME}", 0) == 0) value = home + value.substr(7);
        else if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        found = value;
    }
    return found;
}

std::string pictures_folder_for(const std::string& home, const char* config_home) {
    const std::string config = config_home && *config_home ? std::string(config_home) : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    if (in) {
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string pictures = user_dirs_pictures(text, home);
        std::error_code error;
        // The error_code form keeps a missing or unreadable path from throwing; such a path simply
        // falls back to home.
        if (!pictures.empty() && fs::is_directory(pictures, error)) return pictures;
    }
    return home;
}

std::string pictures_folder() { return pictures_folder_for(home_folder(), std::getenv("XDG_CONFIG_HOME")); }

std::string screenshot_file_name(double clock) {
    char name[64];
    // Seven characters with two decimals: 123.456 gives "0123.46", and a negative clock is written
    // as "0000.00".
    std::snprintf(name, sizeof name, "talvera-%07.2f.png", clock < 0 ? 0.0 : clock);
    return name;
}

bool screenshot_save(const std::string& folder, double clock, const uint8_t* rgb, int width,
                     int height, std::string& path, std::string& error) {
    const std::string name = screenshot_file_name(clock);
    path = (fs::path(folder) / name).string();
    // Written beside its name and renamed: a failed write leaves nothing behind.
    const std::string problem = write_png_rgb(path, rgb, width, height);
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}
