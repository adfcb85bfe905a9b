// The scene framework: the abstract scene class `parts`, the shared per-frame record
// `frame_state`, the overshoot `scene_carry` handed from a finished scene to its successor,
// and the chain indices of the sequence.
//
// Every frame the dispatcher calls run_frame of every scene in chain order with the same three
// arguments; a sequence scene returns at its gate unless it is the running one (active[i] set,
// finished[i] clear). When its local time reaches its end it sets finished[i] and active[i + 1],
// stores its overshoot in scene_carry and returns without drawing, so its successor draws in the
// same frame. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "sequence/scene_assets.h"

struct render_context;

// Chain indices of the sequence scenes.
enum chain_index : int {
    chain_video = 0,
    chain_motor = 1,
    chain_truck = 2,
    chain_rail = 3,
    chain_boat = 4,
    chain_city = 5,
    chain_end = 6,
    chain_count = 7,
};

struct frame_state {
    double cam_pos[3] = {0, 0, 0};   // the game's steering inputs; zeroed by the dispatcher each frame
    int32_t fire = 0;                // the game's fire input; zeroed each frame
    int32_t right_button = 0;        // 1 while the right mouse button is held
    double mark_pos[3] = {0, 0, 0};  // printed by the middle-button record
    uint8_t active[32] = {};         // chain started flags
    uint8_t finished[32] = {};       // chain finished flags
    int32_t sequence_mode = 0;       // 1 while the sequence runs (scenes gate on the flags)
    double scene_time = 0;           // the running scene's local time, written at the end of its frame
    double sequence_time = 0;        // local time plus the scene's offset in the show, written at its head
};

class parts {
public:
    virtual ~parts() = default;
    virtual void run_frame(double* frame_dt, render_context& ctx, frame_state* state) = 0;
    virtual void load_scene(render_context& ctx) = 0;
    // Every file the scene reads, in load order: its load works through this list and the
    // asset check checks it (sequence/scene_assets.h).
    virtual std::vector<scene_asset> assets() { return {}; }
    // Puts the scene's clock back where load_scene left it (exact seeking starts from there).
    virtual void clock_rewind() {}

    double saved_time = 0;  // touched only by state recording and restoring
};

// The global per-frame record handed to every run_frame.
extern frame_state g_frame_state;
// The time by which the last finished scene overshot its end (seconds).
extern double scene_carry;
// Set while frames are run only for their time keeping (seeking to a start time): the running
// scene advances its time and hands over as usual, then returns before drawing anything.
extern bool scene_drawing_skipped;
