/*
 * Supplies the game's controls each frame, from the devices or from a replayed recording, and
 * writes the recording and trace files. game_session_open fills the single g_session record from
 * the request. game_session_start, only in game mode, installs controls_source as the dispatcher's
 * hook and hands the trace handle to the game in slot 0. The dispatcher then calls controls_source
 * once per frame: it takes the next recorded frame or samples the devices, writes the frame to the
 * record file when one is open, and converts the controls into the frame state. game_session_close
 * removes the hook and closes the files.
 */
#include "app/game_session.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "base/input_state.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "game/game_input.h"
#include "game/part_game.h"
#include "platform/window.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"

namespace {

// The session's one state record.
struct game_session_state {
    std::vector<game_input_frame> replay;  // the recording played back (empty: the devices)
    bool replaying = false;
    // Only controls_source advances this index; game_replay_next_step reads the entry at it
    // without advancing, so a capture learns a step before the frame uses it.
    size_t next = 0;                       // index of the next recorded frame
    std::FILE* record = nullptr;
    std::FILE* trace = nullptr;
    // Kept across frames, so movement from the keys and the stick builds up from frame to frame.
    game_steering steering;                // where the keys and the stick have moved the controls
};
game_session_state g_session;

std::FILE* open_for_writing(const std::string& file, const char* what) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) std::fprintf(stderr, "talvera: cannot write the %s to %s: %s\n", what, file.c_str(), std::strerror(errno));
    return f;
}

game_devices devices_sample() {
    game_devices d;
    d.mouse_moved = g_shell.mouse_moved;
    d.mouse_x = g_shell.mouse_x;
    d.mouse_y = g_shell.mouse_y;
    d.mouse_left = g_shell.left_button;
    d.mouse_right = g_shell.right_button;
    // The arrow keys or the W, A, S and D letters, looked up by their uppercase character codes.
    d.key_left = key_down[vk_left] || key_down['A'];
    d.key_right = key_down[vk_right] || key_down['D'];
    d.key_up = key_down[vk_up] || key_down['W'];
    d.key_down = key_down[vk_down] || key_down['S'];
    d.key_fire = key_down[vk_space] || key_down[vk_control];
    // Presses of the left mouse button, the space bar and the control key add up to one fire
    // count.
    d.fire_presses = presses_take(g_shell.left_presses) + key_presses_take(vk_space) +
                     key_presses_take(vk_control);
    d.refill_presses = presses_take(g_shell.right_presses);
    const game_controller_state pad = window_game_controller();
    // Without a connected controller, the stick, trigger and pad fire keep their default values.
    if (pad.connected) {
        d.stick_x = pad.left_x;
        d.stick_y = pad.left_y;
        d.trigger = pad.trigger;
        d.pad_fire = pad.south;
    }
    return d;
}

// The dispatcher's source of the game's controls, once per frame.
void controls_source(double* frame_dt, frame_state& state) {
    game_controls controls;
    if (g_session.replaying) {
        if (g_session.next >= g_session.replay.size()) {
            // The recording is over, and so is the run it recorded.
            process_end_request(exit_code_done);
            *frame_dt = 0;
        } else {
            const game_input_frame& f = g_session.replay[g_session.next++];
            // In real time, wait until the recorded step has passed.
            if (g_clock.fixed_fps == 0 && f.step > *frame_dt)
                std::this_thread::sleep_for(std::chrono::duration<double>(f.step - *frame_dt));
            *frame_dt = f.step;
            controls = f.controls;
        }
    } else {
        controls = game_controls_sample(g_session.steering, devices_sample(), *frame_dt);
        // Cleared once sampled, so one mouse movement is used by a single frame.
        g_shell.mouse_moved = false;
    }
    if (g_session.record) {
        game_input_frame f;
        // The step actually used is recorded, so recording during a replay writes the replayed
        // steps. Each line is flushed, so a run ended early leaves whole lines.
        f.step = *frame_dt;
        f.controls = controls;
        std::fputs(game_input_line(f).c_str(), g_session.record);
        std::fflush(g_session.record);
    }
    game_controls_to_frame(controls, g_screen.window_width, g_screen.window_height, state);
}

}  // namespace

bool game_session_open(const game_session_request& r) {
    // Resetting the whole record means a second open starts with an empty replay and index 0.
    g_session = game_session_state{};
    if (!r.replay_file.empty()) {
        std::string error;
        if (!game_input_read(r.replay_file, g_session.replay, error)) {
            std::fprintf(stderr, "talvera: cannot replay %s\n", error.c_str());
            return false;
        }
        g_session.replaying = true;
    }
    if (!r.record_file.empty()) {
        g_session.record = open_for_writing(r.record_file, "recorded input");
        if (!g_session.record) return false;
        std::fputs(game_input_header_line().c_str(), g_session.record);
    }
    if (!r.trace_file.empty()) {
        g_session.trace = open_for_writing(r.trace_file, "game trace");
        if (!g_session.trace) {
            // The record file opened just before would otherwise stay open.
            game_session_close();
            return false;
        }
        std::fputs(game_trace_header_line().c_str(), g_session.trace);
    }
    return true;
}

void game_session_start() {
    // Outside game mode (mode_word other than -1), nothing is installed.
    if (g_config.mode_word != -1) return;
    g_game_controls_source = controls_source;
    // When slot 0 does not hold a part_game, no trace is handed over.
    if (part_game* game = dynamic_cast<part_game*>(scene_slots[0])) game->trace = g_session.trace;
}

void game_session_close() {
    // Detached before the file closes, so the game never keeps a closed handle.
    if (part_game* game = dynamic_cast<part_game*>(scene_slots[0])) game->trace = nullptr;
    if (g_session.record) std::fclose(g_session.record);
    if (g_session.trace) std::fclose(g_session.trace);
    g_session.record = g_session.trace = nullptr;
    g_game_controls_source = nullptr;
}

bool game_replay_active() { return g_session.replaying; }

bool game_replay_next_step(double* step) {
    if (!g_session.replaying || g_session.next >= g_session.replay.size()) return false;
    *step = g_session.replay[g_session.next].step;
    return true;
}

size_t game_replay_frame_count() { return g_session.replay.size(); }
