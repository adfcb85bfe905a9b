// The launcher: the list of display modes offered to the user, the texts of the resolution
// list, the preselected entry, and the settings that Run produces. The logic here needs no
// toolkit; app/launcher.cpp shows it through platform/dialog.h.
//
// Usage at start: display_modes_filter(modes reported by the window layer) -> launcher_items ->
// launcher_preselect -> the dialog -> launcher_settings_from_run. Quit ends the process with
// exit code 0 before any window exists. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/show_config.h"

struct display_mode {
    int32_t width = 0, height = 0;
    bool operator==(const display_mode& o) const { return width == o.width && height == o.height; }
};

// The state of the dialog's three toggles when Run is pressed.
struct launcher_toggles {
    bool antialias = true;
    bool windowed = false;
    bool force_16_9 = true;
};

// Keeps modes in the system's order, each size once at its first occurrence, and drops
// portrait modes, sides above 2047 and ratios beyond 1.8 either way.
std::vector<display_mode> display_modes_filter(const std::vector<display_mode>& system_modes);

// " %d x %d  (16:10)", " %d x %d  (16:9)" or " %d x %d       " by the mode's ratio.
std::string launcher_item_text(const display_mode& mode);
std::vector<std::string> launcher_items(const std::vector<display_mode>& modes);

// The last 1280 x 720 entry, else the last 1024 x 768 entry, else 0.
int launcher_preselect(const std::vector<display_mode>& modes);

// The settings Run gives for the selected mode. With 16:9 forced the render height becomes
// 9w/16 (rounded down); a windowed show gets that height for its window too.
launcher_settings launcher_settings_from_run(const display_mode& mode, const launcher_toggles& toggles);

// The launcher's outcome.
enum class launcher_outcome { run, quit, no_display };

// Shows the dialog for the given modes and fills `out` on Run. With an empty mode list the
// dialog still opens with an empty list, and Run falls back to the 1280 x 720 windowed
// defaults that are used when the dialog is off. The last choice is remembered in the user's
// configuration directory and preselected next time when that mode is still offered.
launcher_outcome run_launcher(const std::vector<display_mode>& modes, launcher_settings& out);

// The settings used when the dialog is not shown: 1280 x 720, windowed.
launcher_settings launcher_default_settings();

// Where the last choice is kept ($XDG_CONFIG_HOME/talvera/launcher.conf, or ~/.config/...);
// empty when neither variable is set.
std::string launcher_memory_path();
// The remembered choice: mode and toggles; false when nothing usable is stored.
bool launcher_memory_read(const std::string& path, display_mode& mode, launcher_toggles& toggles);
bool launcher_memory_write(const std::string& path, const display_mode& mode, const launcher_toggles& toggles);
