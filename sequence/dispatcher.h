// The frame dispatcher: one call per idle pass of the message loop while the window is active.
// It advances the clock, refreshes the shared frame_state, runs every scene of the chain (or
// the game) with the frame's arguments, applies the start jump on the first frame, ends the
// process once the clock passes the end of the show (or, with g_config.loop, starts the show
// again from 0: sequence/show_seek.h), and runs the closing fade after escape.
//
// Use: dispatch_frame from the message loop; it does not swap buffers. It never returns false.
// At the end of the show and at the end of the fade it closes the sound and ends the program
// with exit code 0 (base/process_end.h): the calling loop stops and main releases the window.
// The game (mode word -1) has no end of its own: only the fade after escape ends it.
// Once the program is ending it does nothing. The clipboard goes through g_dispatcher_outputs,
// which tests replace. Main thread only.
#pragma once

#include <cstdint>

#include "sequence/parts.h"

constexpr double show_end_clock = 401.0;
constexpr float fade_out_threshold = 0.999f;

struct dispatcher_state {
    int32_t frame_counter = 0;  // 1 during the first frame
};
extern dispatcher_state g_dispatch;

// The scenes of the chain in slots 0..6 (the game alone in slot 0 in game mode), filled by
// start-up; they live until the process ends.
extern parts* scene_slots[chain_count];

struct dispatcher_outputs {
    bool (*copy_text)(const char*);  // the system clipboard
};
extern dispatcher_outputs g_dispatcher_outputs;
dispatcher_outputs platform_dispatcher_outputs();

// Game mode: where the game's controls come from. Called every frame after the frame record's
// inputs are cleared and before the clock advances; it may replace the frame's time step (a
// replay) and fills cam_pos x and y, fire and right_button of the record. Null: the inputs stay
// as cleared.
extern void (*g_game_controls_source)(double* frame_dt, frame_state& state);

// The clock of start-jump words 1..5; any other word leaves the clock where it is (returns false).
bool start_jump_clock(int32_t word, double* clock);
// Closing fade level: clamp(rate * (clock - fade start), 0, 1).
double closing_fade_level(double clock, double fade_start, double rate);

bool dispatch_frame();

// Leaves the show (or the game) as the end of the closing fade does, at once: the state file
// when recording, the middle-button records to the clipboard, the sound closed, and the end of
// the program with exit_code. Nothing once the program is already ending. The message loop calls
// it for SIGINT and SIGTERM, which leave without the fade.
void leave_show(int exit_code);
