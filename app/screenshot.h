// Screenshots of the running show and game: where they go, what they are called, and the
// writing itself. A screenshot is the frame on screen at the render size, as a PNG file named
// after the clock ("talvera-0123.45.png"), in the user's pictures folder.
//
// The pictures folder is the one `xdg-user-dir PICTURES` names: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs without it), "$HOME" expanded;
// without that entry, or when it names no existing folder, the home folder.
//
// Failures: screenshot_save writes under a temporary name and renames it only once the file is
// complete, so a full disk or a folder that cannot be written leaves no file under the
// screenshot's name; it returns false with a message naming the file and the system's reason.
// Main thread only (nothing here keeps state).
#pragma once

#include <cstdint>
#include <string>

// The folder XDG_PICTURES_DIR names in the text of a user-dirs.dirs file ("" when none), with
// a leading $HOME replaced by home.
std::string user_dirs_pictures(const std::string& user_dirs_text, const std::string& home);
// The pictures folder for the given home and XDG_CONFIG_HOME (null or empty: home/.config).
std::string pictures_folder_for(const std::string& home, const char* config_home);
// The pictures folder of the user running the program.
std::string pictures_folder();
// "talvera-0123.45.png": the clock in seconds, rounded to hundredths, four digits before the point.
std::string screenshot_file_name(double clock);
// Writes the RGB picture (rows from the top) into folder under the clock's name; on success
// path is the file written.
bool screenshot_save(const std::string& folder, double clock, const uint8_t* rgb, int width,
                     int height, std::string& path, std::string& error);
