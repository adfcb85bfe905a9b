// The opening scene of the show (chain index 0, local time 0 to 39): a camera sweeps down onto a
// field of hexagonal tiles lit by a projected video clip, a wall bursts into shards in waves, and
// from local 29 the whole show runs 1.1 times faster while the camera shakes and pulls back.
//
// Start-up constructs it with `new part_video()` and calls load_scene once; the dispatcher calls
// run_frame every frame, and the scene gates itself on the chain flags. The pure timing and
// camera formulas live in free functions (video_*) so they can be checked without a GL context.
// Missing assets end the program at load time through the loaders' own message boxes.
// Main thread only.
#pragma once

#include <cstdint>

#include "render/vec_math.h"
#include "sequence/parts.h"

struct render_context;

// Local time at which the scene hands over to its successor.
constexpr double video_end_time = 39.0;
// Local time from which the shared frame step is scaled by video_speed_up.
constexpr double video_speed_up_from = 29.0;
constexpr double video_speed_up = 1.1;

// Advances the scene's local time by one frame: scales *frame_dt in place when the time before
// the advance has reached the speed-up point, then returns the new local time.
double video_advance_time(double local_time, double* frame_dt);

class part_video : public parts {
public:
    part_video();
    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) override;
    void load_scene(render_context& ctx) override;

    double local_time = 0;
    frame_state frame_copy{};
};
