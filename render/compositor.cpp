#include "render/compositor.h"

#include "platform/gl_api.h"

#include <cstdio>

#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/target_slots.h"
#include "render/text_billboard.h"

namespace {

// The combined picture is blurred six times for the glow: once into B at half size, then five
// times at a quarter size, where the blur's taps (a fixed share of the picture's width apart)
// cover the same ground at a quarter of the cost. The glow comes out within a few levels of six
// half-size passes.
constexpr int glow_quarter_repeats = 5;

void check_gl(const char* where, int program) {
#ifndef NDEBUG
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        std::fprintf(stderr, "compositor: %s (program slot %d): GL error %s\n", where, program,
                     reinterpret_cast<const char*>(gluErrorString(e)));
#else
    (void)where;
    (void)program;
#endif
}

// The samplers of one pass. The vertex stage stays off so the quad goes through fixed function.
void set_one_sampler(render_context& ctx, int program, int32_t a) {
    disable_profile(ctx.vertex_profile);
    disable_profile(ctx.fragment_profile);
    unbind_profile(ctx.fragment_profile);
    enable_profile(ctx.fragment_profile);
    bind_program(ctx, program);
    set_param_texture(ctx, program, 7, "decal", a);
}

void set_two_samplers(render_context& ctx, int program, int32_t a, int32_t b) {
    disable_profile(ctx.vertex_profile);
    enable_profile(ctx.fragment_profile);
    bind_program(ctx, program);
    set_param_texture(ctx, program, 7, "decal", a);
    set_param_texture(ctx, program, 8, "decal2", b);
}

void set_three_samplers(render_context& ctx, int program, int32_t a, int32_t b, int32_t c) {
    disable_profile(ctx.vertex_profile);
    enable_profile(ctx.fragment_profile);
    bind_program(ctx, program);
    set_param_texture(ctx, program, 7, "decal", a);
    set_param_texture(ctx, program, 8, "decal2", b);
    set_param_texture(ctx, program, 9, "decal3", c);
}

void load_identities() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// One full-screen quad of program into whatever framebuffer is bound, with its samplers set as
// the pass's texture arguments say.
void draw_pass(render_context& ctx, int program, int width, int height, int32_t source,
               int32_t second, int32_t third) {
    glPushMatrix();
    glViewport(0, 0, width, height);
    load_identities();
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    if (second >= 0 && third < 0) {
        set_two_samplers(ctx, program, source, second);
    } else if (second >= 0 && third >= 0) {
        set_three_samplers(ctx, program, source, second, third);
    } else if (second < 0 && third < 0) {
        set_one_sampler(ctx, program, source);
    }
    // (second < 0, third >= 0 sets no sampler; no caller asks for it.)
    draw_billboard(0, 1, 1, true);
    glPopMatrix();
}

}  // namespace

void post_process(render_context& ctx, int program, int target, int pass_count, int width,
                  int height, int32_t first_source, int32_t repeat_source, int32_t second,
                  int32_t third) {
    for (int pass = 0; pass < pass_count; ++pass) {
        enable_programs(ctx);
        const int32_t source = pass == 0 ? first_source : repeat_source;
        // A pass that reads the texture it writes draws into the target's spare instead.
        const bool samples_own = target_texture_is(ctx, target, source) ||
                                 target_texture_is(ctx, target, second) ||
                                 target_texture_is(ctx, target, third);
        begin_pass_target(ctx, target, samples_own);
        draw_pass(ctx, program, width, height, source, second, third);
        end_pass_target(ctx, target, samples_own);
        bind_screen(ctx);
        check_gl("post_process", program);
    }
    disable_programs(ctx);
}

void compositor_blur_combine(render_context& ctx, const compositor_programs& fx, int width,
                             int height) {
    resolve_render_target(ctx, full_target, width, height, 2);
    bind_screen(ctx);
    glDisable(GL_DEPTH_TEST);
    const int half_w = width / 2, half_h = height / 2;
    post_process(ctx, fx.blur, half_target, 1, half_w, half_h, picture_slot, blur_slot, -1, -1);
    post_process(ctx, fx.combine, full_target, 1, width, height, picture_slot, picture_slot,
                 blur_slot, second_output_slot);
    post_process(ctx, fx.blur, half_target, 1, half_w, half_h, picture_slot, blur_slot, -1, -1);
    post_process(ctx, fx.blur, quarter_target, glow_quarter_repeats, width / 4, height / 4,
                 blur_slot, glow_slot, -1, -1);
}

void compositor_finish(render_context& ctx, const compositor_programs& fx, int width, int height,
                       float r, float g, float b) {
    // The final pass draws straight onto the window, its picture multiplied by (r, g, b) and
    // added by the blending: what drawing it into A and then adding A in that colour would give,
    // without the second full-size pass.
    bind_screen(ctx);
    glEnable(GL_BLEND);
    glBlendColor(r, g, b, 1);
    glBlendFunc(GL_CONSTANT_COLOR, GL_ONE);
    enable_programs(ctx);
    draw_pass(ctx, fx.final_pass, width, height, picture_slot, glow_slot, -1);
    disable_programs(ctx);
    glBlendColor(0, 0, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glFlush();
    check_gl("final pass", fx.final_pass);
}

void compositor_chain(render_context& ctx, const compositor_programs& fx, int width, int height,
                      double right_v, double up_v, double alpha) {
    compositor_blur_combine(ctx, fx, width, height);
    set_param_float(ctx, fx.final_pass, "RightV", right_v);
    set_param_float(ctx, fx.final_pass, "UpV", up_v);
    set_param_float(ctx, fx.final_pass, "alpha", alpha);
    compositor_finish(ctx, fx, width, height);
}
