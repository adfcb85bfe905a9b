#include "render/render_target.h"

#include "platform/gl_api.h"

#include <utility>

#include "render/render_context.h"
#include "render/texture_loader.h"

namespace {

int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

const GLenum colour_attachments[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                      GL_COLOR_ATTACHMENT2};

void make_renderbuffer(uint32_t& name, GLsizei samples, GLenum format, GLsizei width,
                       GLsizei height) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    name = rb;
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

}  // namespace

int32_t render_target_clamp_slot(int32_t slot) {
    return clamp_int(slot, 0, render_target_slot_count - 1);
}

void create_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                          int32_t samples) {
    const int32_t s = render_target_clamp_slot(slot);
    make_renderbuffer(ctx.rt_colour0[s], samples, GL_RGBA8, width, height);
    make_renderbuffer(ctx.rt_colour1[s], samples, GL_RGBA8, width, height);
    make_renderbuffer(ctx.rt_depth[s], samples, GL_DEPTH_COMPONENT24, width, height);
    ctx.rt_width[s] = width;
    ctx.rt_height[s] = height;

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    ctx.rt_multisample_fbo[s] = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              ctx.rt_colour0[s]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER,
                              ctx.rt_colour1[s]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              ctx.rt_depth[s]);

    // Full-screen passes draw into textures, not into these buffers: see begin_pass_target.
    GLuint pass_fbo = 0;
    glGenFramebuffers(1, &pass_fbo);
    ctx.rt_pass_fbo[s] = pass_fbo;
    ctx.rt_pass_texture[s] = 0;
    ctx.rt_attached_slot[s] = -1;

    GLuint resolve = 0;
    glGenFramebuffers(1, &resolve);
    ctx.rt_resolve_fbo[s] = resolve;
    glBindFramebuffer(GL_FRAMEBUFFER, resolve);
}

uint32_t attach_target_texture(render_context& ctx, int32_t target_slot, int32_t attachment,
                               int32_t texture_slot) {
    const int32_t s = render_target_clamp_slot(target_slot);
    const int32_t a = clamp_int(attachment, 0, 2);
    const GLuint texture = texture_name(ctx, texture_slot);
    // The pass framebuffer shares attachments 1 and 2, so that after the two trade places the
    // resolve framebuffer is whole again; its attachment 0 is the spare, made to match.
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_pass_fbo[s]);
    if (a == 0) {
        ctx.rt_attached_slot[s] = texture_slot_index(ctx, texture_slot);
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (ctx.rt_pass_texture[s] == 0) glGenTextures(1, &ctx.rt_pass_texture[s]);
        glBindTexture(GL_TEXTURE_2D, ctx.rt_pass_texture[s]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               ctx.rt_pass_texture[s], 0);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, colour_attachments[a], GL_TEXTURE_2D, texture, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_resolve_fbo[s]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, colour_attachments[a], GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void bind_render_target(render_context& ctx, int32_t slot, int32_t buffer_count) {
    const int32_t s = render_target_clamp_slot(slot);
    const int32_t n = clamp_int(buffer_count, 1, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_multisample_fbo[s]);
    glDrawBuffers(n, colour_attachments);
}

void resolve_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                           int32_t colour_count) {
    // The slot is clamped like everywhere else here: the arrays have 16 entries.
    const int32_t s = render_target_clamp_slot(slot);
    const int32_t n = clamp_int(colour_count, 1, 3);
    for (int32_t k = 0; k < n; ++k) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ctx.rt_multisample_fbo[s]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx.rt_resolve_fbo[s]);
        glDrawBuffer(colour_attachments[k]);
        glReadBuffer(colour_attachments[k]);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    }
}

bool target_texture_is(const render_context& ctx, int32_t target_slot, int32_t texture_slot) {
    return texture_slot >= 0 &&
           ctx.rt_attached_slot[render_target_clamp_slot(target_slot)] ==
               texture_slot_index(ctx, texture_slot);
}

void begin_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture) {
    const int32_t s = render_target_clamp_slot(slot);
    glBindFramebuffer(GL_FRAMEBUFFER,
                      samples_own_texture ? ctx.rt_pass_fbo[s] : ctx.rt_resolve_fbo[s]);
    glDrawBuffers(1, colour_attachments);
}

void end_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture) {
    const int32_t s = render_target_clamp_slot(slot);
    const int32_t own = ctx.rt_attached_slot[s];
    if (!samples_own_texture || own < 0) return;
    // The spare now holds the pass's picture: it becomes the slot's texture and attachment 0,
    // and the texture the pass read becomes the spare.
    std::swap(ctx.texture_names[size_t(own)], ctx.rt_pass_texture[s]);
    std::swap(ctx.rt_resolve_fbo[s], ctx.rt_pass_fbo[s]);
}

void bind_screen(render_context& ctx) { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void attach_scene_target_textures(render_context& ctx, int32_t width, int32_t height,
                                  int32_t full_slot, int32_t full_b_slot, int32_t quarter_slot,
                                  int32_t half_slot) {
    create_noise_texture(ctx, quarter_slot, width / 4, height / 4);
    create_noise_texture(ctx, half_slot, width / 2, height / 2);
    create_noise_texture(ctx, full_slot, width, height);
    create_noise_texture(ctx, full_b_slot, width, height);
    attach_target_texture(ctx, 0, 0, full_slot);
    attach_target_texture(ctx, 0, 1, full_b_slot);
    attach_target_texture(ctx, 1, 0, quarter_slot);
    attach_target_texture(ctx, 2, 0, half_slot);
}
