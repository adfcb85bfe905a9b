/*
 * Turns the system's display modes into the launcher dialog's list, and the dialog's answer into
 * window and render settings, and remembers the last choice in a settings file. run_launcher
 * labels the filtered modes and preselects 1280x720, then 1024x768, then the remembered mode with
 * its toggles. It then runs the dialog and maps the chosen mode through
 * launcher_settings_from_run, writing the choice back. An answer outside the list gives the
 * default 1280x720 window without writing the choice back.
 */
#include "app/launcher.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/file_read.h"
#include "platform/dialog.h"

namespace {

// The dialog's caption keeps its leading spaces: they centre it on the original title bar.
const char* const dialog_title = "                       Talvera by Okrim - 2009 ";

constexpr double ratio_16_9 = 1.7777777777777777;

// Tolerance of 0.01 on aspect ratios: 1680x1050 (1.6) is labelled 16:10, and 1366x768 (about
// 1.7786) is labelled 16:9.
bool near(double a, double b) { return std::fabs(a - b) < 0.01; }

}  // namespace

std::vector<display_mode> display_modes_filter(const std::vector<display_mode>& system_modes) {
    std::vector<display_mode> out;
    for (const display_mode& m : system_modes) {
        // Sizes of zero or less are skipped before the divisions below.
        if (m.width <= 0 || m.height <= 0) continue;
        const double w = m.width, h = m.height;
        // Ratios beyond 1.8 either way (2560x1080, about 2.37) are dropped, then sides over 2047,
        // then portrait modes; repeats keep their first place, and the system's order is kept.
        if (w / h > 1.8 || h / w > 1.8) continue;
        if (m.width > 2047 || m.height > 2047) continue;
        if (m.height > m.width) continue;
        bool seen = false;
        for (const display_mode& o : out) seen = seen || o == m;
        if (!seen) out.push_back(m);
    }
    return out;
}

std::string launcher_item_text(const display_mode& mode) {
    const double ratio = double(mode.width) / double(mode.height);
    const char* format = " %d x %d       ";
    if (near(ratio, 1.6))
        format = " %d x %d  (16:10)";
    else if (near(ratio, ratio_16_9))
        format = " %d x %d  (16:9)";
    char text[64];
    std::snprintf(text, sizeof text, format, mode.width, mode.height);
    return text;
}

std::vector<std::string> launcher_items(const std::vector<display_mode>& modes) {
    std::vector<std::string> items;
    items.reserve(modes.size());
    for (const display_mode& m : modes) items.push_back(launcher_item_text(m));
    return items;
}

int launcher_preselect(const std::vector<display_mode>& modes) {
    // 720p wins over 1024x768, and either wins over the first item; an empty list also gives 0,
    // which run_launcher replaces by -1.
    int last_720 = -1, last_768 = -1;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i] == display_mode{1280, 720}) last_720 = int(i);
        if (modes[i] == display_mode{1024, 768}) last_768 = int(i);
    }
    if (last_720 >= 0) return last_720;
    if (last_768 >= 0) return last_768;
    return 0;
}

launcher_settings launcher_settings_from_run(const display_mode& mode, const launcher_toggles& toggles) {
    launcher_settings s;
    s.antialias = toggles.antialias;
    s.fullscreen = !toggles.windowed;
    s.force_16_9 = toggles.force_16_9;
    s.window_width = s.render_width = mode.width;
    s.window_height = s.render_height = mode.height;
    // For a 1280x1024 mode, 1280 / (16/9) gives a render height of 720; 1366 gives 768.375,
    // truncated to 768. A window also shrinks to that height, while full screen keeps the mode's
    // height.
    if (s.force_16_9) {
        // The quotient is rounded to single precision before truncation, as the original
        // computation did; for every width the list can hold this is 9w/16 rounded down.
        const float h = float(double(mode.width) / ratio_16_9);
        s.render_height = int32_t(h);
        if (!s.fullscreen) s.window_height = s.render_height;
    }
    return s;
}

launcher_settings launcher_default_settings() {
    // Windowed 1280x720 with the other fields at their defaults.
    launcher_settings s;
    s.window_width = s.render_width = 1280;
    s.window_height = s.render_height = 720;
    s.fullscreen = false;
    return s;
}

std::string launcher_memory_path() {
    // XDG_CONFIG_HOME first, then HOME/.config; with neither set, the path is empty, and both read
    // and write then do nothing.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/talvera/launcher.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/talvera/launcher.conf";
    return {};
}

bool launcher_memory_read(const std::string& path, display_mode& mode, launcher_toggles& toggles) {
    if (path.empty()) return false;
    // Whatever cannot be read (no file yet, a folder, a pipe) leaves the defaults.
    std::string text, problem;
    if (!file_read_text(path, file_kind_settings, text, problem)) return false;
    std::istringstream in(text);
    display_mode m;
    int aa = 0, win = 0, f169 = 0;
    std::string key;
    bool have_mode = false;
    // Reads key/value words until a read fails. Unknown keys skip the rest of their line, missing
    // toggles stay 0 (off), and "mode 1280 x" leaves no mode.
    while (in >> key) {
        if (key == "mode") {
            have_mode = bool(in >> m.width >> m.height);
        } else if (key == "antialias") {
            in >> aa;
        } else if (key == "windowed") {
            in >> win;
        } else if (key == "force_16_9") {
            in >> f169;
        } else {
            std::string rest;
            std::getline(in, rest);
        }
        if (!in) break;
    }
    // Without a mode of positive size, the parsed toggles are discarded too.
    if (!have_mode || m.width <= 0 || m.height <= 0) return false;
    mode = m;
    toggles = launcher_toggles{aa != 0, win != 0, f169 != 0};
    return true;
}

bool launcher_memory_write(const std::string& path, const display_mode& mode, const launcher_toggles& toggles) {
    if (path.empty()) return false;
    // Create the folders on the way (mkdir -p); a failure shows up as a failed open below.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << "mode " << mode.width << ' ' << mode.height << '\n'
        << "antialias " << int(toggles.antialias) << '\n'
        << "windowed " << int(toggles.windowed) << '\n'
        << "force_16_9 " << int(toggles.force_16_9) << '\n';
    // The stream state after the writes reports any failed write; run_launcher ignores the result.
    return bool(out);
}

launcher_outcome run_launcher(const std::vector<display_mode>& modes, launcher_settings& out) {
    dialog_request request;
    request.title = dialog_title;
    request.items = launcher_items(modes);
    request.selected = modes.empty() ? -1 : launcher_preselect(modes);

    const std::string memory = launcher_memory_path();
    display_mode remembered;
    launcher_toggles toggles;
    // A remembered mode that is no longer in the filtered list leaves the preselection and the
    // dialog's default toggles as they were.
    if (launcher_memory_read(memory, remembered, toggles)) {
        for (size_t i = 0; i < modes.size(); ++i) {
            if (modes[i] == remembered) {
                request.selected = int(i);
                request.antialias = toggles.antialias;
                request.windowed = toggles.windowed;
                request.force_16_9 = toggles.force_16_9;
            }
        }
    }

    dialog_answer answer;
    // Quit and no display return before `out` is touched.
    switch (dialog_run(request, answer)) {
        case dialog_result::quit: return launcher_outcome::quit;
        case dialog_result::no_display: return launcher_outcome::no_display;
        case dialog_result::run: break;
    }
    const launcher_toggles chosen{answer.antialias, answer.windowed, answer.force_16_9};
    // Out of range, for example -1 with an empty list: the default window is used, the windowed
    // toggle has no effect, and nothing is remembered.
    if (answer.selected < 0 || answer.selected >= int(modes.size())) {
        out = launcher_default_settings();
        out.antialias = chosen.antialias;
        out.force_16_9 = chosen.force_16_9;
        return launcher_outcome::run;
    }
    const display_mode mode = modes[size_t(answer.selected)];
    out = launcher_settings_from_run(mode, chosen);
    // A failed write of the memory does not stop the run.
    launcher_memory_write(memory, mode, chosen);
    return launcher_outcome::run;
}
