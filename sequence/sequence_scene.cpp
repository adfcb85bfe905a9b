/*
 * Runs the frame protocol that every sequence scene shares. load_scene rewinds the clock, attaches
 * the target textures, loads the assets and then calls after_load. Each run_frame checks the chain
 * flags, saves the GL state, copies the frame record and steps the clock. On the frame that hands
 * over to the next scene it stops there; on any other frame it draws or skips the drawing, then
 * writes the scene time. composited_frame wraps draw() in the picture targets and the compositor
 * chain.
 */
#include "sequence/sequence_scene.h"

#include <algorithm>

#include "base/show_config.h"
#include "platform/gl_api.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "sequence/scene_assets.h"
#include "sequence/scene_kit.h"

compositor_programs scene_compositor(int32_t blur, int32_t combine, int32_t final_pass,
                                     int32_t reduce, int32_t glow) {
    return compositor_programs{blur, combine, final_pass, reduce, glow};
}

sequence_scene::sequence_scene(const scene_timing& t, const compositor_programs& c)
    : timing(t), compositor(c), running_time(t.start), local_time(t.start) {}

void sequence_scene::clock_rewind() {
    running_time = timing.start;
    local_time = timing.start;
}

void sequence_scene::load_scene(render_context& ctx) {
    clock_rewind();
    attach_scene_target_textures(ctx, g_screen.render_width, g_screen.render_height, picture_slot,
                                 second_output_slot, glow_slot, blur_slot);
    scene_assets_load(ctx, assets());
    after_load(ctx);
}

double sequence_scene::advance(double* frame_dt) {
    // The clamp is applied before the carry is added. For example, running time 1.0, step 0.02 and
    // floor -inf give 1.02, and the local time is 1.02 plus the carry.
    running_time = std::max(running_time + *frame_dt, timing.floor);
    return running_time + scene_carry;
}

bool sequence_scene::time_step(double* frame_dt, frame_state* state) {
    const double t = advance(frame_dt);
    local_time = t;
    const double show_time = sequence_time(t);
    if (!std::isnan(show_time)) state->sequence_time = show_time;
    if (t < timing.end) return false;
    // The overshoot passes to the next scene: end 10 and t 10.03 give a carry of 0.03.
    if (!timing.keeps_carry) scene_carry = t - timing.end;
    const int i = timing.chain;
    state->finished[i] = 1;
    // Nothing follows the last scene.
    state->active[i + 1 < chain_count ? i + 1 : i] = 1;
    return true;
}

void sequence_scene::run_frame(double* frame_dt, render_context& ctx, frame_state* state) {
    const int i = timing.chain;
    // In sequence mode 1 only the active scene that has not yet finished runs its frame.
    if (state->sequence_mode == 1 && (!state->active[i] || state->finished[i])) return;
    frame_gl_state_push();
    ctx.current_frame_state = state;
    frame_copy = *state;
    if (time_step(frame_dt, state)) {
        // On the hand-over frame nothing is drawn, the scene time is not written, and only the
        // saved attributes are popped.
        glPopAttrib();
        return;
    }
    if (scene_drawing_skipped)
        frame_skipped(local_time);
    else
        frame(ctx, local_time);
    frame_gl_state_pop();
    if (timing.writes_scene_time) state->scene_time = local_time + scene_carry;
}

void sequence_scene::frame(render_context& ctx, double t) { composited_frame(ctx, t); }

void sequence_scene::composited_frame(render_context& ctx, double t) {
    const int w = g_screen.render_width, h = g_screen.render_height;
    picture_begin(ctx);
    // A picture presented at level 0 is black whatever it holds: its drawing is left out, as in
    // a frame run only for its timing, and the chain runs as ever, over the target as it stands.
    const float level = float(present_level(t));
    // When drawing is left out, these defaults are used: alpha 0.2 and no bend offsets.
    frame_finish finish;
    if (level == 0)
        frame_skipped(t);
    else
        finish = draw(ctx, t);

    compositor_blur_combine(ctx, compositor, w, h);
    set_param_float(ctx, compositor.final_pass, "alpha", finish.alpha);
    set_param_float(ctx, compositor.final_pass, "RightV", finish.right_v);
    set_param_float(ctx, compositor.final_pass, "UpV", finish.up_v);
    // The one level is passed for all three colour channels.
    compositor_finish(ctx, compositor, w, h, level, level, level);
    picture_end();
}
