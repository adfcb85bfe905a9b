// Command-line options: development, test and user overrides of the build switches and of the
// launcher's choices. With no options the program behaves as shipped.
//
// Use: options_parse fills a command_line from argv; options_apply_switches changes g_config
// before the window opens, options_apply_screen changes g_screen after the launcher (or the
// no-launcher defaults) have set it. A malformed option gives false and a message naming it.
// Main thread only.
#pragma once

#include <string>

struct show_config;
struct launcher_settings;

struct command_line {
    bool help = false;         // --help
    bool version = false;      // --version
    bool no_launcher = false;  // --no-launcher: no dialog, 1280 x 720 windowed
    bool windowed = false;     // --windowed
    bool full_screen = false;  // --fullscreen
    bool no_antialias = false; // --no-antialias: the launcher's "Antialiased" unticked
    bool has_size = false;     // --size WxH
    int width = 0, height = 0;
    bool game = false;         // --game: mode word -1
    bool has_jump = false;     // --jump N: the start-jump word
    int jump = 0;
    bool mute = false;         // --mute: soundtrack off
    bool has_speed = false;    // --speed F: the clock runs F times faster
    double speed = 1.0;
    bool capture = false;      // --capture OUT: render to PNG files or a video at a fixed rate
    std::string capture_output;
    int fps = 60;              // --fps N: frames per second of a capture
    double from = 0;           // --from T0: first clock second captured
    double to = -1;            // --to T1: clock second the capture stops before (-1 = the end)
    bool has_start = false;    // --start T: the show begins at clock T
    double start = 0;
    bool check_assets = false; // --check-assets: decode every file the show reads, then exit
    bool load_report = false;  // --load-report: print the seconds per asset kind after start-up
    std::string frame_times;   // --frame-times FILE: one line per drawn frame (capture or real time)
    bool loop = false;         // --loop: the show starts again from 0 at its end
    bool record_state = false; // --record-state: the state recorder writes "state.txt"
    bool seek_keys = false;    // --seek-keys: "state.txt" read at start-up, keys 0..7 seek
    bool asset_report = false; // --asset-report: the asset report and the copies
    bool frame_log = false;    // --frame-log: the frame-rate log of the first 240 s
    std::string data_dir;      // --data DIR: where the show's data is
    std::string record_input;  // --record-input FILE: the game's steps and controls, per frame
    std::string replay_input;  // --replay-input FILE: played back instead of the devices
    std::string game_trace;    // --game-trace FILE: the game's clock, energy and score per frame
};

// False when an option is unknown or its value malformed; error then says which.
bool options_parse(int argc, const char* const* argv, command_line& out, std::string& error);
void options_apply_switches(const command_line& options, show_config& config);
void options_apply_screen(const command_line& options, launcher_settings& screen);
// The --help text.
const char* options_help_text();
