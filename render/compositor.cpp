#include "render/compositor.h"

#include "platform/gl_api.h"

#include <cstdio>

#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/target_slots.h"
#include "render/text_billboard.h"
#include "render/texture_loader.h"

namespace {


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

// The scene's two colour outputs as the reduce and combine programs read them: the drawing
// textures of target 0, through the multisample samplers or, drawn without antialiasing, the
// plain ones (the other pair is left without a texture).
void set_scene_outputs(render_context& ctx, int program) {
    const int32_t samples = render_target_samples(ctx, full_target);
    const uint32_t picture = render_target_colour_texture(ctx, full_target, 0);
    const uint32_t glow = render_target_colour_texture(ctx, full_target, 1);
    const bool multisampled = samples > 0;
    set_param_gl_texture(ctx, program, 10, "picture_ms", multisampled ? picture : 0);
    set_param_gl_texture(ctx, program, 11, "picture", multisampled ? 0 : picture);
    set_param_gl_texture(ctx, program, 12, "glow_ms", multisampled ? glow : 0);
    set_param_gl_texture(ctx, program, 13, "glow_layer", multisampled ? 0 : glow);
    set_param_float(ctx, program, "samples", samples);
}

void load_identities() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// One full-screen quad into whatever framebuffer is bound, with the program and its samplers
// already set.
void draw_quad(int width, int height) {
    glPushMatrix();
    glViewport(0, 0, width, height);
    load_identities();
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    draw_billboard(0, 1, 1, true);
    glPopMatrix();
}

// One full-screen quad of program, with its samplers set as the pass's texture arguments say.
void draw_pass(render_context& ctx, int program, int width, int height, int32_t source,
               int32_t second, int32_t third) {
    if (second >= 0 && third < 0) {
        set_two_samplers(ctx, program, source, second);
    } else if (second >= 0 && third >= 0) {
        set_three_samplers(ctx, program, source, second, third);
    } else if (second < 0 && third < 0) {
        set_one_sampler(ctx, program, source);
    }
    // (second < 0, third >= 0 sets no sampler; no caller asks for it.)
    draw_quad(width, height);
}

// A pass of program over the scene's drawn outputs (and B as "decal2" when with_blur) into the
// slot texture of target, which it does not read.
void scene_output_pass(render_context& ctx, int program, int target, int width, int height,
                       bool with_blur) {
    enable_programs(ctx);
    begin_pass_target(ctx, target, false);
    disable_profile(ctx.vertex_profile);
    enable_profile(ctx.fragment_profile);
    bind_program(ctx, program);
    set_scene_outputs(ctx, program);
    if (with_blur) set_param_texture(ctx, program, 8, "decal2", blur_slot);
    draw_quad(width, height);
    end_pass_target(ctx, target, false);
    bind_screen(ctx);
    check_gl("scene output pass", program);
    disable_programs(ctx);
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

void compositor_targets_create(render_context& ctx, int32_t width, int32_t height, int32_t samples) {
    create_render_target(ctx, full_target, width, height, samples);
    create_render_target(ctx, glow_target, width / compositor_glow_divisor,
                         height / compositor_glow_divisor, 0);
    create_render_target(ctx, blur_target, width / compositor_blur_divisor,
                         height / compositor_blur_divisor, 0);
}

namespace {

// The four slot textures of the chain for a picture of width x height, in the order the noise of
// a fresh buffer has always been drawn (glow, blur, then the two full-size ones), made by `make`
// and attached to their targets.
template <typename make_texture>
void slot_textures_attach(render_context& ctx, int32_t width, int32_t height, int32_t full_slot,
                          int32_t full_b_slot, int32_t quarter_slot, int32_t half_slot,
                          make_texture make) {
    make(quarter_slot, width / compositor_glow_divisor, height / compositor_glow_divisor);
    make(half_slot, width / compositor_blur_divisor, height / compositor_blur_divisor);
    make(full_slot, width, height);
    make(full_b_slot, width, height);
    attach_target_texture(ctx, full_target, 0, full_slot);
    attach_target_texture(ctx, full_target, 1, full_b_slot);
    attach_target_texture(ctx, glow_target, 0, quarter_slot);
    attach_target_texture(ctx, blur_target, 0, half_slot);
}

}  // namespace

void attach_scene_target_textures(render_context& ctx, int32_t width, int32_t height,
                                  int32_t full_slot, int32_t full_b_slot, int32_t quarter_slot,
                                  int32_t half_slot) {
    slot_textures_attach(ctx, width, height, full_slot, full_b_slot, quarter_slot, half_slot,
                         [&](int32_t slot, int32_t w, int32_t h) { create_noise_texture(ctx, slot, w, h); });
}

void compositor_targets_resize(render_context& ctx, int32_t width, int32_t height, int32_t samples,
                               int32_t full_slot, int32_t full_b_slot, int32_t quarter_slot,
                               int32_t half_slot) {
    for (int32_t target : {full_target, glow_target, blur_target}) release_render_target(ctx, target);
    compositor_targets_create(ctx, width, height, samples);
    slot_textures_attach(ctx, width, height, full_slot, full_b_slot, quarter_slot, half_slot,
                         [&](int32_t slot, int32_t w, int32_t h) {
                             uint32_t& name = ctx.texture_names[texture_slot_index(ctx, slot)];
                             if (name) glDeleteTextures(1, &name);
                             name = 0;
                             create_empty_texture(ctx, slot, w, h);
                         });
    bind_screen(ctx);
}

void compositor_blur_combine(render_context& ctx, const compositor_programs& fx, int width,
                             int height) {
    bind_screen(ctx);
    glDisable(GL_DEPTH_TEST);
    const int blur_w = width / compositor_blur_divisor, blur_h = height / compositor_blur_divisor;
    const int glow_w = width / compositor_glow_divisor, glow_h = height / compositor_glow_divisor;
    set_param_float(ctx, fx.reduce, "scale", compositor_blur_divisor);
    scene_output_pass(ctx, fx.reduce, blur_target, blur_w, blur_h, false);
    post_process(ctx, fx.blur, blur_target, 1, blur_w, blur_h, blur_slot, blur_slot, -1, -1);
    scene_output_pass(ctx, fx.combine, full_target, width, height, true);
    post_process(ctx, fx.blur, blur_target, 1, blur_w, blur_h, picture_slot, blur_slot, -1, -1);
    // The glow: B spread across into G at the glow's size, then up in G.
    set_param_float(ctx, fx.glow, "across", 1);
    post_process(ctx, fx.glow, glow_target, 1, glow_w, glow_h, blur_slot, glow_slot, -1, -1);
    set_param_float(ctx, fx.glow, "across", 0);
    post_process(ctx, fx.glow, glow_target, 1, glow_w, glow_h, glow_slot, glow_slot, -1, -1);
}

void compositor_finish(render_context& ctx, const compositor_programs& fx, int width, int height,
                       float r, float g, float b) {
    // The final pass covers the picture's rectangle of the window with the finished picture,
    // scaled by (r, g, b) in the program.
    bind_screen(ctx);
    glDisable(GL_BLEND);
    shader_param_set_float3(get_param(ctx, fx.final_pass, 14, "level"), r, g, b);
    enable_programs(ctx);
    draw_pass(ctx, fx.final_pass, width, height, picture_slot, glow_slot, -1);
    disable_programs(ctx);
    glBlendFunc(GL_ONE, GL_ONE);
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
