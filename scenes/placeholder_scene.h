// Stand-in scenes for the chain slots whose real scenes are not built yet. Each keeps exactly
// the time rules of its slot (start value, lower bound, repeated stretch, end, hand-over with
// scene_carry) and clears the window to a colour of its own, so a run shows which scene is on.
//
// Use: each stand-in class (part_truck, part_rail, ...) derives from placeholder_scene and
// supplies its advance rule; start-up creates and loads it like any scene; a real scene replaces
// its stand-in's files. Nothing here fails. Main thread only.
#pragma once

#include "sequence/parts.h"

// The clear colour of each chain slot's stand-in (red, green, blue), chosen far from black and
// from one another.
extern const float placeholder_colours[chain_count][3];

// The common hand-over: when local ≥ end the scene is done and starts its successor (the last
// scene restarts itself, as nothing follows). With keep_carry the overshoot is not handed on.
// Returns true when the scene has finished.
bool scene_hand_over(frame_state* state, int chain, double local, double end, bool keep_carry);

class placeholder_scene : public parts {
public:
    placeholder_scene(int chain, double start, double end);
    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) override;
    void load_scene(render_context& ctx) override;

    // Adds one frame step to the running time and returns the new local time.
    virtual double advance(double step) = 0;

    const int chain;
    const double start_time;
    const double end_time;
    double running_time;
    double local_time;
    frame_state frame_copy{};

protected:
    // The show time the scene writes into the shared record at the head of its frame.
    virtual void write_sequence_time(frame_state* state, double local) {}
    // The last scene keeps the carry it was given.
    virtual bool keeps_carry() const { return false; }
};
