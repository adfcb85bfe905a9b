/*
 * Turns sampled devices into per-frame game controls, passes them through the frame record, and
 * writes and parses the text recording and the trace. game_controls_sample carries steering and
 * unserved fire presses in game_steering, so it is called once per frame, in order.
 * game_controls_to_frame and game_frame_input_from apply the same window factors in opposite
 * directions, leaving 10 steer and 10 pull as the game's x and y.
 */
#include "game/game_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "base/file_read.h"
#include "game/game_rules.h"
#include "sequence/parts.h"

const char* const game_input_header = "# talvera game input 1: step steer pull fire refill";

namespace {

double clamp01_value(double v) { return std::min(std::max(v, 0.0), 1.0); }

// The stick's deflection beyond the dead zone, rescaled to -1..1.
double stick_amount(double v) {
    // Example: 0.6 gives (0.6 − 0.2)/0.8 = 0.5, −0.1 gives 0, and values past ±1 are held at ±1.
    const double a = std::fabs(v);
    if (a <= game_stick_dead_zone) return 0;
    return std::copysign(std::min((a - game_stick_dead_zone) / (1 - game_stick_dead_zone), 1.0), v);
}

// A number that fills the whole field.
bool number_parse(const std::string& field, double& out) {
    if (field.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(field.c_str(), &end);
    // strtod accepts "inf" and "nan", which isfinite refuses; errno catches out-of-range values,
    // and the end check refuses trailing text such as "0.5x".
    return errno == 0 && end == field.c_str() + field.size() && std::isfinite(out);
}

std::string line_error(const std::string& file, int line, const std::string& problem) {
    return file + " line " + std::to_string(line) + ": " + problem;
}

}  // namespace

game_controls game_controls_sample(game_steering& s, const game_devices& d, double step) {
    // A negative step counts as 0, so nothing moves.
    const double rate = game_steer_rate * std::max(step, 0.0);
    double steer_move = (d.key_right ? 1 : 0) - (d.key_left ? 1 : 0) + stick_amount(d.stick_x);
    double pull_move = (d.key_down ? 1 : 0) - (d.key_up ? 1 : 0) + stick_amount(d.stick_y);
    // Keys and stick add up but are clamped, so the right arrow plus a full right stick still
    // moves one range per second.
    steer_move = std::min(std::max(steer_move, -1.0), 1.0);
    pull_move = std::min(std::max(pull_move, -1.0), 1.0);
    // The mouse sets an absolute position first and keys or stick then move from it in the same
    // frame; e.g. steer 0.5 with right held and step 0.1 gives 0.6.
    if (d.mouse_moved) {
        s.steer = d.mouse_x;
        s.pull = d.mouse_y;
    }
    s.steer = clamp01_value(s.steer + steer_move * rate);
    s.pull = clamp01_value(s.pull + pull_move * rate);

    game_controls c;
    c.steer = s.steer;
    c.pull = s.pull;
    const bool fire_held = d.mouse_left || d.key_fire || d.pad_fire || d.trigger > 0.5;
    // Negative press counts are ignored and the backlog is capped at 255.
    s.fire_pending = std::min(s.fire_pending + std::max(d.fire_presses, 0), 255);
    // Waiting presses override a held button: with fire_on false and two presses waiting, the next
    // frames give on, off, on, then the held state again.
    if (s.fire_pending > 0) {
        // A press after a frame with fire on first needs a frame with it off.
        c.fire = !s.fire_on;
        if (c.fire) --s.fire_pending;
    } else {
        c.fire = fire_held;
    }
    s.fire_on = c.fire;
    c.refill = d.mouse_right || d.refill_presses > 0;
    return c;
}

void game_controls_to_frame(const game_controls& c, int window_width, int window_height,
                            frame_state& fs) {
    // Example: steer 0.5 in a 1920-wide window stores 5 × 1.5 = 7.5, which game_frame_input_from
    // divides back to 5 and the rules turn into lane 0.5; pull 1 becomes a pull-back of 20.
    fs.cam_pos[0] = 10.0 * c.steer * (window_width / 1280.0);
    fs.cam_pos[1] = 10.0 * c.pull * (window_height / 1280.0);
    fs.fire = c.fire ? 1 : 0;
    fs.right_button = c.refill ? 1 : 0;
}

game_frame_input game_frame_input_from(const frame_state& copy, const frame_state& shared,
                                       int window_width, int window_height) {
    // A size of 0 or less uses the factor 1 rather than dividing by zero.
    const double width_scale = window_width > 0 ? window_width / 1280.0 : 1.0;
    const double height_scale = window_height > 0 ? window_height / 1280.0 : 1.0;
    game_frame_input in;
    in.x = copy.cam_pos[0] / width_scale;
    in.y = copy.cam_pos[1] / height_scale;
    in.z = copy.cam_pos[2];
    in.fire = copy.fire != 0;
    in.right_button = shared.right_button != 0;
    return in;
}

std::string game_input_header_line() { return std::string(game_input_header) + "\n"; }

std::string game_input_line(const game_input_frame& f) {
    char line[160];
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g %d %d\n", f.step, f.controls.steer,
                  f.controls.pull, f.controls.fire ? 1 : 0, f.controls.refill ? 1 : 0);
    return line;
}

bool game_input_parse(const std::string& text, const std::string& file, std::vector<game_input_frame>& frames,
                      std::string& error) {
    // On failure, frames keeps the lines accepted before the bad one.
    frames.clear();
    if (text.empty()) {
        error = file + ": the file is empty";
        return false;
    }
    size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        ++line_number;
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            error = line_error(file, line_number, "the line has no end: the file is cut short");
            return false;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A trailing '\r' is dropped, so Windows line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line_number == 1) {
            if (line != game_input_header) {
                error = line_error(file, 1, std::string("not a recording of the game's input (the first "
                                                        "line must be \"") + game_input_header + "\")");
                return false;
            }
            continue;
        }
        std::istringstream fields(line);
        // Fields split on runs of whitespace; a blank line has 0 fields and is refused.
        std::vector<std::string> words{std::istream_iterator<std::string>(fields),
                                       std::istream_iterator<std::string>()};
        if (words.size() != 5) {
            error = line_error(file, line_number, "expected 5 fields (step steer pull fire refill), found " +
                                                      std::to_string(words.size()));
            return false;
        }
        double v[5];
        for (int i = 0; i < 5; ++i) {
            if (!number_parse(words[size_t(i)], v[i])) {
                error = line_error(file, line_number, "\"" + words[size_t(i)] + "\" is not a number");
                return false;
            }
        }
        if (v[0] < 0 || v[0] > 10) {
            error = line_error(file, line_number, "the step must be 0 to 10 seconds");
            return false;
        }
        if (v[1] < 0 || v[1] > 1 || v[2] < 0 || v[2] > 1) {
            error = line_error(file, line_number, "steer and pull must be 0 to 1");
            return false;
        }
        // "1.0" counts as 1 and passes; "0.5" is refused.
        if ((v[3] != 0 && v[3] != 1) || (v[4] != 0 && v[4] != 1)) {
            error = line_error(file, line_number, "fire and refill must be 0 or 1");
            return false;
        }
        game_input_frame f;
        f.step = v[0];
        f.controls.steer = v[1];
        f.controls.pull = v[2];
        f.controls.fire = v[3] != 0;
        f.controls.refill = v[4] != 0;
        frames.push_back(f);
    }
    if (frames.empty()) {
        error = line_error(file, line_number + 1, "the recording holds no frames");
        return false;
    }
    return true;
}

bool game_input_read(const std::string& file, std::vector<game_input_frame>& frames, std::string& error) {
    std::string text, problem;
    if (!file_read_text(file, file_kind_recording, text, problem)) {
        error = file_problem_line(file, problem);
        return false;
    }
    return game_input_parse(text, file, frames, error);
}

std::string game_trace_header_line() {
    return "# frame game_time step lane energy score hazards run fired\n";
}

std::string game_trace_line(int64_t frame, const game_state& s) {
    char line[200];
    // Six decimals for time, step and energy, four for the lane and three for the score.
    std::snprintf(line, sizeof line, "%lld %.6f %.6f %.4f %.6f %.3f %d %d %d\n", static_cast<long long>(frame),
                  s.game_time, s.step, s.lane, s.energy, s.score, s.hazards_near, s.run, s.fired ? 1 : 0);
    return line;
}
