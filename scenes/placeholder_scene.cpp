#include "scenes/placeholder_scene.h"

#include <GL/glew.h>

#include "render/render_context.h"

const float placeholder_colours[chain_count][3] = {
    {0.60f, 0.20f, 0.20f},  // video
    {0.20f, 0.60f, 0.20f},  // motor
    {0.80f, 0.40f, 0.00f},  // truck
    {0.00f, 0.60f, 0.40f},  // rail
    {0.00f, 0.20f, 0.80f},  // boat
    {0.60f, 0.00f, 0.60f},  // city
    {0.80f, 0.80f, 0.00f},  // end
};

bool scene_hand_over(frame_state* state, int chain, double local, double end, bool keep_carry) {
    if (local < end) return false;
    if (!keep_carry) scene_carry = local - end;
    state->finished[chain] = 1;
    state->active[chain + 1 < chain_count ? chain + 1 : chain] = 1;
    return true;
}

placeholder_scene::placeholder_scene(int chain_index, double start, double end)
    : chain(chain_index), start_time(start), end_time(end), running_time(start), local_time(start) {}

void placeholder_scene::load_scene(render_context& ctx) {
    running_time = start_time;
    local_time = start_time;
}

void placeholder_scene::run_frame(double* frame_dt, render_context& ctx, frame_state* state) {
    if (state->sequence_mode == 1 && (!state->active[chain] || state->finished[chain])) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    ctx.current_frame_state = state;
    frame_copy = *state;

    const double t = advance(*frame_dt);
    write_sequence_time(state, t);
    if (scene_hand_over(state, chain, t, end_time, keeps_carry()) || scene_drawing_skipped) {
        glPopAttrib();
        return;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const float* c = placeholder_colours[chain];
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
    state->scene_time = t + scene_carry;
    glFlush();
}
