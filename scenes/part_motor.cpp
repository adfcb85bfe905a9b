#include "scenes/part_motor.h"

#include <GL/glew.h>

#include <algorithm>

#include "render/render_context.h"

namespace {
constexpr int motor_chain = chain_motor;
constexpr double motor_start = -35.0;
constexpr double motor_lower_bound = -35.01;
constexpr double motor_end = 29.0;
}  // namespace

part_motor::part_motor() = default;

void part_motor::load_scene(render_context& ctx) {
    local_time = motor_start;
    running_time = motor_start;
}

void part_motor::run_frame(double* frame_dt, render_context& ctx, frame_state* state) {
    if (state->sequence_mode == 1 && (!state->active[motor_chain] || state->finished[motor_chain]))
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    ctx.current_frame_state = state;
    frame_copy = *state;

    running_time += *frame_dt;
    running_time = std::max(running_time, motor_lower_bound);
    local_time = running_time + scene_carry;
    const double t = local_time;
    state->sequence_time = t + 73;
    ctx.z_far = 550;
    ctx.z_near = 0.35;

    if (t >= motor_end) {
        scene_carry = t - motor_end;
        glPopAttrib();
        state->finished[motor_chain] = 1;
        state->active[motor_chain + 1] = 1;
        return;
    }

    glClearColor(0.02f, 0.02f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPopAttrib();
    state->scene_time = t + scene_carry;
    glFlush();
}
