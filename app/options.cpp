/*
 * Turns the program's argument list into a command_line and then copies the chosen overrides into
 * the show's configuration and the screen settings. options_parse walks argv once, left to right,
 * and stops at the first bad option with a message in error. The helpers in the anonymous
 * namespace check numeric values and make file paths absolute against the starting directory.
 * options_apply_switches and options_apply_screen only read the parsed command_line, so they can
 * be called in either order once parsing has succeeded. They change only the fields whose option
 * was given.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/show_config.h"

namespace {

// Paths given on the command line are the user's, relative to where the program was started;
// the program then moves into its data folder.
std::string absolute_path(const char* path) {
    // When absolute() fails, the text is kept exactly as typed rather than dropped, so a later
    // open still sees the user's path.
    std::error_code error;
    const std::filesystem::path p = std::filesystem::absolute(path, error);
    return error ? std::string(path) : p.string();
}

// Accepts only a complete decimal integer within [low, high], both ends included. Trailing text
// such as "12a" fails the *end check, and overflow beyond long fails through errno. out is written
// only on success.
bool parse_int(const char* text, long low, long high, int& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = int(v);
    return true;
}

// "1280x720": two positive integers joined by x or X.
bool parse_size(const char* text, int& width, int& height) {
    // Splits at the first x or X. "1280x720" gives "1280" and "720". "x720" leaves an empty width,
    // which parse_int rejects. "12x34x5" fails because "34x5" is not a whole number.
    if (!text) return false;
    const char* x = std::strpbrk(text, "xX");
    if (!x) return false;
    const std::string w(text, x);
    return parse_int(w.c_str(), 1, 16384, width) && parse_int(x + 1, 1, 16384, height);
}

// A number of seconds, 0 or more.
bool parse_seconds(const char* text, double& out) {
    // strtod also takes forms such as "1e3" or "inf". The !(v >= 0.0) test rejects negatives and
    // NaN, and the 1e6 cap rejects infinity.
    if (!text || !*text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*end != '\0' || !(v >= 0.0) || v > 1e6) return false;
    out = v;
    return true;
}

}  // namespace

bool options_parse(int argc, const char* const* argv, command_line& out, std::string& error) {
    // Resets out to its defaults, so nothing from an earlier call survives. On failure, out keeps
    // whatever the options before the bad one had set.
    out = command_line{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every argument peeks at the one after it, but only options that take a value use it, and
        // they then skip past it with ++i. For the last argument the value is null, and each
        // value-taking branch treats null as missing.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--no-launcher") {
            out.no_launcher = true;
        } else if (arg == "--windowed") {
            // --windowed and --fullscreen clear each other, so the later one wins. For example,
            // "--fullscreen --windowed" ends windowed, and at most one of the two is ever true.
            out.windowed = true;
            out.full_screen = false;
        } else if (arg == "--fullscreen") {
            out.full_screen = true;
            out.windowed = false;
        } else if (arg == "--no-antialias") {
            out.no_antialias = true;
        } else if (arg == "--game") {
            out.game = true;
        } else if (arg == "--mute") {
            out.mute = true;
        } else if (arg == "--loop") {
            out.loop = true;
        } else if (arg == "--size") {
            // parse_size may already have stored the width when the height fails. The call still
            // returns false, and the parse as a whole fails.
            if (!parse_size(value, out.width, out.height)) {
                error = "--size needs a size like 1280x720";
                return false;
            }
            out.has_size = true;
            ++i;
        } else if (arg == "--jump") {
            // A value outside ±1000000 or with trailing text is refused here. Any value inside
            // that range is passed on unchanged as the start-jump word.
            if (!parse_int(value, -1000000, 1000000, out.jump)) {
                error = "--jump needs a whole number";
                return false;
            }
            out.has_jump = true;
            ++i;
        } else if (arg == "--speed") {
            char* end = nullptr;
            // strtod runs only when a value exists. The check then needs the whole text consumed
            // and 0 < v ≤ 1000, so "0", a negative or NaN fails, while "2.5" passes.
            const double v = value ? std::strtod(value, &end) : 0.0;
            if (!value || *end != '\0' || !(v > 0.0) || v > 1000.0) {
                error = "--speed needs a number above 0 and at most 1000";
                return false;
            }
            out.speed = v;
            out.has_speed = true;
            ++i;
        } else if (arg == "--capture") {
            if (!value || !*value) {
                error = "--capture needs a folder or a .mp4/.mkv file name";
                return false;
            }
            out.capture = true;
            // The output path is made absolute now, while relative paths still mean the directory
            // the program was started in.
            out.capture_output = absolute_path(value);
            ++i;
        } else if (arg == "--fps") {
            // The rate must be an integer from 1 to 1000. A bad value leaves the default of 60
            // untouched, because parse_int writes only on success.
            if (!parse_int(value, 1, 1000, out.fps)) {
                error = "--fps needs a whole number from 1 to 1000";
                return false;
            }
            ++i;
        } else if (arg == "--from" || arg == "--to" || arg == "--start") {
            double v = 0;
            if (!parse_seconds(value, v)) {
                // The message is built from arg, so it names whichever of the three options
                // failed.
                error = arg + " needs a number of seconds, 0 or more";
                return false;
            }
            if (arg == "--from") out.from = v;
            if (arg == "--to") out.to = v;
            if (arg == "--start") {
                out.start = v;
                out.has_start = true;
            }
            ++i;
        } else if (arg == "--check-assets") {
            out.check_assets = true;
        } else if (arg == "--load-report") {
            out.load_report = true;
        } else if (arg == "--data") {
            if (!value || !*value) {
                error = "--data needs a folder";
                return false;
            }
            // A repeated --data keeps the last folder given.
            out.data_dir = absolute_path(value);
            ++i;
        } else if (arg == "--record-state") {
            out.record_state = true;
        } else if (arg == "--seek-keys") {
            out.seek_keys = true;
        } else if (arg == "--asset-report") {
            out.asset_report = true;
        } else if (arg == "--frame-log") {
            out.frame_log = true;
        } else if (arg == "--frame-times") {
            if (!value || !*value) {
                error = "--frame-times needs a file name";
                return false;
            }
            out.frame_times = absolute_path(value);
            ++i;
        } else if (arg == "--record-input" || arg == "--replay-input" || arg == "--game-trace") {
            if (!value || !*value) {
                error = arg + " needs a file name";
                return false;
            }
            // Only the named file field is set, so these three options can be combined, each with
            // its own file.
            if (arg == "--record-input") out.record_input = absolute_path(value);
            if (arg == "--replay-input") out.replay_input = absolute_path(value);
            if (arg == "--game-trace") out.game_trace = absolute_path(value);
            // Each of them is about the game.
            out.game = true;
            ++i;
        } else {
            // Anything not matched above, including a bare word with no dashes, ends parsing with
            // this message.
            error = "unknown option " + arg + " (talvera --help lists the options)";
            return false;
        }
    }
    return true;
}

// Each switch only sets or overrides one field, and an option that was not given leaves its config
// field as it was. For example, --game sets mode_word to -1, the value the player treats as game
// rather than show.
void options_apply_switches(const command_line& options, show_config& config) {
    if (options.no_launcher) config.show_dialog = false;
    if (options.game) config.mode_word = -1;
    if (options.has_jump) config.start_jump = options.jump;
    if (options.mute) config.soundtrack = false;
    if (options.has_speed) config.clock_speed = options.speed;
    if (options.record_state) config.state_recording = true;
    if (options.seek_keys) config.state_loading = true;
    if (options.asset_report) config.asset_report = true;
    if (options.frame_log) config.frame_log = true;
    if (options.loop) config.loop = true;
}

void options_apply_screen(const command_line& options, launcher_settings& screen) {
    // --size sets the window and the render size together, so "--size 800x600" gives an 800 x 600
    // window drawn at 800 x 600.
    if (options.has_size) {
        screen.window_width = screen.render_width = options.width;
        screen.window_height = screen.render_height = options.height;
    }
    // Parsing leaves at most one of windowed and full_screen set, so the order of these two lines
    // never decides the result.
    if (options.windowed) screen.fullscreen = false;
    if (options.full_screen) screen.fullscreen = true;
    // This can only turn antialiasing off. Without --no-antialias, the launcher's or the defaults'
    // choice stays.
    if (options.no_antialias) screen.antialias = false;
}

const char* options_help_text() {
    // Returns a string literal with static storage, so the caller must not free it and may keep
    // the pointer.
    return "Usage: talvera [options]\n"
           "Plays the show (or, with --game, the game); leave with escape.\n"
           "\n"
           "  --help          show this text and exit\n"
           "  --version       show the version and exit\n"
           "  --no-launcher   no settings dialog: 1280x720, windowed\n"
           "  --windowed      run in a window\n"
           "  --fullscreen    run full screen in the chosen size\n"
           "  --size WxH      window and render size, e.g. 1280x720\n"
           "  --no-antialias  draw the scenes without multisampling, as when \"Antialiased\" is\n"
           "                  unticked in the launcher: a rougher edge, a faster frame\n"
           "  --game          play the game instead of the show\n"
           "  --jump N        start jump: 1..5 start the clock at 32.2, 74.1, 130, 209 or 296.88 s\n"
           "  --mute          no soundtrack (the clock then runs free; a captured video is silent)\n"
           "  --speed F       development: the clock runs F times faster (use with --mute,\n"
           "                  or the music pulls it back)\n"
           "  --start T       begin the show at clock T seconds, music and scenes moved there\n"
           "  --loop          start the show again from 0 at its end, music and scenes as at\n"
           "                  start-up, until it is left (for a screen at an exhibition)\n"
           "  --capture OUT   render without real time to OUT: a folder of numbered PNG files,\n"
           "                  or a .mp4/.mkv video with the soundtrack (needs ffmpeg);\n"
           "                  no launcher, window and render size from --size (default 1280x720)\n"
           "  --fps N         frames per second of a capture (default 60)\n"
           "  --from T0       first clock second of a capture (default 0)\n"
           "  --to T1         clock second a capture stops before (default: the end of the show)\n"
           "  --data DIR      the folder of the show's data (default: beside the program,\n"
           "                  then the installed data folder, then $XDG_DATA_DIRS/talvera)\n"
           "  --check-assets  load and decode every file the show and the game read, compare the\n"
           "                  generated files with the run directory's manifest, list them, and\n"
           "                  exit non-zero if any is missing, unreadable or changed\n"
           "  --load-report   after start-up, print the loading seconds per kind of asset and\n"
           "                  the peak memory\n"
           "  --frame-times FILE  one line per drawn frame into FILE: with --capture, frame, clock,\n"
           "                  scene and the milliseconds to draw and read it back; in a real-time\n"
           "                  run, frame, clock, scene, the milliseconds since the frame before\n"
           "                  and the soundtrack's position in seconds (-1 without one)\n"
           "  --record-input FILE  play the game and write each frame's time step and controls\n"
           "                  (steer, pull-back, fire, refill) to FILE\n"
           "  --replay-input FILE  play the game from a recording instead of the mouse, keys and\n"
           "                  controller: the same run exactly; with --capture, one picture per\n"
           "                  recorded frame (--from and --to still select by clock); the program\n"
           "                  ends when the recording does\n"
           "  --game-trace FILE  play the game and write one line per frame (frame, game time,\n"
           "                  step, lane, energy, score, hazards in reach, run, whether it shot)\n"
           "                  to FILE\n"
           "\n"
           "Development aids (all off unless given):\n"
           "  --record-state  record which scene runs when; write state.txt past 450 s and\n"
           "                  during the closing fade\n"
           "  --seek-keys     read state.txt at start-up; keys 0..7 jump to 25, 146, 165, 200,\n"
           "                  302, 265, 287 or 293 s\n"
           "  --asset-report  write diagnostics/3dsjpglist4.txt after loading and copy every\n"
           "                  loaded file once into diagnostics/brisel/\n"
           "  --frame-log     keep the frame rate of the first 240 s; write it, smoothed, to\n"
           "                  logs/vostrag2.log when the program ends\n"
           "\n"
           "Started by the program itself:\n"
           "  --keep-clipboard SECONDS  serve standard input as the clipboard's text on X11\n"
           "                  until another program copies, for at most SECONDS\n"
           "\n"
           "Keys while the show plays:\n"
           "  left, right     jump 10 s back or forward\n"
           "  Page Up, Page Down  go to the start of the previous or next scene\n"
           "  space           pause and resume (picture, clock and soundtrack together)\n"
           "  . and ,         while paused: one frame (1/60 s) forward or back\n"
           "  F11, Alt+Enter  full screen and back; the render size stays, the picture is\n"
           "                  scaled to fit with black bars\n"
           "  F12             screenshot: a PNG of the frame at the render size, named after the\n"
           "                  clock (talvera-0123.45.png), into the pictures folder\n"
           "                  (xdg-user-dir PICTURES, else the home folder); its path is printed\n"
           "  F1              show or hide the clock, scene, frame rate, render size and scale\n"
           "  escape          leave, with a short fade\n"
           "In the game, F11, Alt+Enter, F12, F1 and escape do the same; space fires.\n\n"
           "SIGINT or SIGTERM leaves a show or a game as escape does, without the fade, and stops a\n"
           "capture with the frames written so far (a video ends at its last frame); the exit code\n"
           "is then 130 or 143.\n";
}
