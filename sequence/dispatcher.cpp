/*
 * Runs one frame of the show or the game per call. It advances the clock, clears the frame
 * record's inputs, runs the scenes in slot order, then handles the start jump, the end of the show
 * and the closing fade. Its state lives in globals shared with the scenes, the clock and the
 * shell. Once an end of the program is requested, each call returns at once.
 */
#include "sequence/dispatcher.h"

#include "platform/gl_api.h"

#include <algorithm>

#include "base/input_state.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/window.h"
#include "render/render_context.h"
#include "sequence/clock.h"
#include "sequence/diagnostics.h"
#include "sequence/parts.h"
#include "sequence/show_seek.h"
#include "sequence/state_recorder.h"

dispatcher_state g_dispatch;

namespace {

// A null text goes to the clipboard as an empty string.
bool copy_text_to_clipboard(const char* text) { return clipboard_set_text(text ? text : ""); }

// Both ends of the show close the sound and end the program with code 0; the loop that called
// the dispatcher returns to main, which releases the window.
void end_show(bool close_sound) {
    if (close_sound) g_clock_services.sound_close();
    process_end_request(exit_code_done);
}

}  // namespace

parts* scene_slots[chain_count] = {};
void (*g_game_controls_source)(double* frame_dt, frame_state& state) = nullptr;

dispatcher_outputs platform_dispatcher_outputs() { return dispatcher_outputs{copy_text_to_clipboard}; }

dispatcher_outputs g_dispatcher_outputs = platform_dispatcher_outputs();

bool start_jump_clock(int32_t word, double* clock) {
    // Words 1..5 index this table, so word 3, for instance, sets the clock to 130.0.
    static const double jump_clock[5] = {32.2, 74.1, 130.0, 209.0, 296.88};
    if (word < 1 || word > 5) return false;
    *clock = jump_clock[word - 1];
    return true;
}

double closing_fade_level(double clock, double fade_start, double rate) {
    // With rate 0.5, one second after fade_start gives 0.5. Before the start the level is 0, and
    // from two seconds on it is 1.
    return std::clamp(rate * (clock - fade_start), 0.0, 1.0);
}

bool dispatch_frame() {
    if (g_process_end.requested) return true;
    advance_clock_step();
    // The rate is 1/frame_dt, for instance 50 for a 0.02 s frame, and the floor keeps a zero step
    // finite. It is logged at the clock before this frame's step is added.
    if (g_config.frame_log) log_frame(1.0 / std::max(frame_dt, frame_log_min_step), demo_clock, 0);

    frame_state& fs = g_frame_state;
    fs.cam_pos[0] = fs.cam_pos[1] = fs.cam_pos[2] = 0;
    fs.fire = 0;
    // Incremented before the start-jump test, so the first frame sees 1.
    ++g_dispatch.frame_counter;
    fs.right_button = g_shell.right_button ? 1 : 0;
    const bool game_mode = g_config.mode_word == -1;
    // The source runs before the clock advance, so a frame_dt it replaces is the one added to
    // demo_clock.
    if (game_mode && g_game_controls_source) g_game_controls_source(&frame_dt, fs);

    demo_clock += frame_dt;

    if (game_mode) {
        // Game mode draws with additive blending and runs slot 0 only.
        glBlendFunc(GL_ONE, GL_ONE);
        fs.sequence_mode = 0;
        if (scene_slots[0]) scene_slots[0]->run_frame(&frame_dt, g_render, &fs);
    } else {
        fs.sequence_mode = 1;
        // Every slot runs every frame; the scenes gate themselves on the active and finished
        // flags.
        for (int i = 0; i < chain_count; ++i)
            if (scene_slots[i]) scene_slots[i]->run_frame(&frame_dt, g_render, &fs);
        if (g_config.state_recording) record_state();
    }
    if (g_config.state_loading) seek_keys();

    if (g_config.start_jump > -1 && g_dispatch.frame_counter == 1) {
        double clock = 0;
        if (start_jump_clock(g_config.start_jump, &clock)) demo_clock = clock;
        // The music moves to the clock even when the word is out of range and the clock stays
        // where it was.
        set_music_position(demo_clock);
    }

    if (!game_mode && demo_clock > show_end_clock) {
        // Looping, the frame past the end is the last of this pass and the next one is the
        // first of the next.
        if (g_config.loop && !g_shell.closing) {
            // Returns before the closing checks, so this frame runs no fade step.
            show_restart();
            return true;
        }
        end_show(true);
        return true;
    }

    if (g_shell.closing) {
        if (g_config.state_recording) write_state_file(state_file_name);
        const double a = closing_fade_level(demo_clock, g_shell.fade_start, g_config.fade_rate);
        if (g_config.soundtrack)
            g_clock_services.set_volume(-3, int(255.0 - 255.0 * a));
        // With rate 0.5, the level passes 0.999 just under 2 s after fade_start.
        if (a > double(fade_out_threshold)) {
            leave_show(exit_code_done);
            return true;
        }
    }
    return true;
}

void leave_show(int exit_code) {
    // Makes a repeated call, such as a signal arriving after the fade has already ended the
    // program, do nothing.
    if (g_process_end.requested) return;
    if (g_config.state_recording) write_state_file(state_file_name);
    g_dispatcher_outputs.copy_text(debug_text.c_str());
    if (g_config.soundtrack) g_clock_services.sound_close();
    process_end_request(exit_code);
}
