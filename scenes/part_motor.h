// The motorcycle ride, second scene of the sequence (chain index 1): the camera circles the intro
// object while the rider waits at the start of the road, then follows him in a fixed series of
// shots past tilting rows of room blocks and over the terrain. Local time runs from -35 to 29.
//
// The start-up sequence constructs the scene and calls load_scene once (a missing asset ends the
// program in its loader, except the height image, whose absence only leaves the terrain out);
// the dispatcher calls run_frame every frame, and the scene returns at its gate unless it is the
// running one. Main thread only.
#pragma once

#include "sequence/parts.h"

class part_motor : public parts {
public:
    part_motor();
    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) override;
    void load_scene(render_context& ctx) override;

    double local_time = -35;
    double running_time = -35;
    frame_state frame_copy;
};
