#include "scenes/part_video.h"

#include <GL/glew.h>

#include "render/render_context.h"

double video_advance_time(double local_time, double* frame_dt) {
    if (local_time >= video_speed_up_from) *frame_dt *= video_speed_up;
    return local_time + *frame_dt;
}

part_video::part_video() = default;

void part_video::load_scene(render_context& ctx) { local_time = 0; }

void part_video::run_frame(double* frame_dt, render_context& ctx, frame_state* state) {
    if (state->sequence_mode == 1 && (!state->active[chain_video] || state->finished[chain_video]))
        return;
    // The step is scaled before anything else so every later scene of this frame sees it.
    local_time = video_advance_time(local_time, frame_dt);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    ctx.current_frame_state = state;
    frame_copy = *state;
    if (local_time >= video_end_time) {
        scene_carry = local_time - video_end_time;
        glPopAttrib();
        state->finished[chain_video] = 1;
        state->active[chain_video + 1] = 1;
        return;
    }
    glClearColor(0.015f, 0.02f, 0.025f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
}
