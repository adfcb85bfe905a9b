#include "render/compositor.h"

#include "platform/gl_api.h"

#include <cstdio>

#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"

namespace {

// Texture slots and render targets of the chain.
constexpr int32_t picture_slot = 0;        // A: target 0, attachment 0
constexpr int32_t second_output_slot = 11; // C: target 0, attachment 1
constexpr int32_t blur_slot = 3;           // B: target 2, attachment 0
constexpr int full_target = 0;
constexpr int half_target = 2;
constexpr int blur_repeats = 6;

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

}  // namespace

void post_process(render_context& ctx, int program, int target, int pass_count, int width,
                  int height, int32_t first_source, int32_t repeat_source, int32_t second,
                  int32_t third) {
    for (int pass = 0; pass < pass_count; ++pass) {
        enable_programs(ctx);
        glPushMatrix();
        glViewport(0, 0, width, height);
        bind_pass_target(ctx, target);
        load_identities();
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);

        int32_t source = pass == 0 ? first_source : repeat_source;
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
        // The copy writes the target's texture after the pass, so the next pass may read it.
        resolve_pass_target(ctx, target, width, height);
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
    post_process(ctx, fx.blur, half_target, blur_repeats, half_w, half_h, picture_slot, blur_slot,
                 -1, -1);
}

void compositor_present(render_context& ctx, int32_t texture, int width, int height, float r,
                        float g, float b) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glPushMatrix();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    bind_texture(ctx, texture);
    glColor3f(r, g, b);
    draw_billboard(0, 1, 1, true);
    glPopMatrix();
    glDisable(GL_BLEND);
    glFlush();
    check_gl("present", -1);
}

void compositor_finish(render_context& ctx, const compositor_programs& fx, int width, int height,
                       float r, float g, float b) {
    post_process(ctx, fx.final_pass, full_target, 1, width, height, picture_slot, picture_slot,
                 blur_slot, -1);
    compositor_present(ctx, picture_slot, width, height, r, g, b);
}

void compositor_chain(render_context& ctx, const compositor_programs& fx, int width, int height,
                      double right_v, double up_v, double alpha) {
    compositor_blur_combine(ctx, fx, width, height);
    set_param_float(ctx, fx.final_pass, "RightV", right_v);
    set_param_float(ctx, fx.final_pass, "UpV", up_v);
    set_param_float(ctx, fx.final_pass, "alpha", alpha);
    compositor_finish(ctx, fx, width, height);
}
