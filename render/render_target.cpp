/*
 * Creates and switches the off-screen targets kept in the render context's rt_ arrays, with every
 * slot argument clamped to 0..15 first. Each slot owns three framebuffers. The drawing one holds
 * the target's own colour textures and depth buffer. The slot one holds textures from the texture
 * table. The spare one holds the spare texture at attachment 0 and shares attachments 1 and 2 with
 * the slot framebuffer. end_pass_target trades the table's texture name and the two framebuffer
 * names, so rt_attached_slot keeps naming the table entry that now holds the latest picture.
 * create_render_target must run before attach_target_texture, and attachment 0 must be attached
 * before a pass can sample its own texture.
 */
#include "render/render_target.h"

#include "platform/gl_api.h"

#include <utility>

#include "render/render_context.h"
#include "render/texture_loader.h"

namespace {

int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Indexed by attachment number; glDrawBuffers reads the first n entries.
const GLenum colour_attachments[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                      GL_COLOR_ATTACHMENT2};

// A framebuffer attachment must name the same texture target as the texture it attaches.
GLenum colour_target(int32_t samples) { return samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D; }

// An RGBA8 texture to draw into: multisampled, or plain with nearest filtering (it is read
// texel by texel).
void make_colour_texture(uint32_t& name, GLsizei samples, GLsizei width, GLsizei height) {
    GLuint t = 0;
    glGenTextures(1, &t);
    name = t;
    if (samples > 0) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, t);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

}  // namespace

int32_t render_target_clamp_slot(int32_t slot) {
    return clamp_int(slot, 0, render_target_slot_count - 1);
}

void create_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                          int32_t samples) {
    const int32_t s = render_target_clamp_slot(slot);
    // A negative sample count is treated as 0, which gives plain 2D textures.
    const int32_t n = samples > 0 ? samples : 0;
    make_colour_texture(ctx.rt_colour0[s], n, width, height);
    make_colour_texture(ctx.rt_colour1[s], n, width, height);
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    ctx.rt_depth[s] = depth;
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // With n = 0 this allocates an ordinary single-sample depth buffer, so one call serves both
    // kinds of target.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
    ctx.rt_samples[s] = n;
    ctx.rt_width[s] = width;
    ctx.rt_height[s] = height;

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    ctx.rt_draw_fbo[s] = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The attachments use the same target kind as the textures made above.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour_target(n), ctx.rt_colour0[s], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, colour_target(n), ctx.rt_colour1[s], 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    // Full-screen passes draw into the slot textures, not into these: see begin_pass_target.
    GLuint spare_fbo = 0;
    glGenFramebuffers(1, &spare_fbo);
    ctx.rt_spare_fbo[s] = spare_fbo;
    // A spare of 0 lets the first attachment-0 call create it, and -1 makes end_pass_target swap
    // nothing until then.
    ctx.rt_spare_texture[s] = 0;
    ctx.rt_attached_slot[s] = -1;

    GLuint slot_fbo = 0;
    glGenFramebuffers(1, &slot_fbo);
    ctx.rt_slot_fbo[s] = slot_fbo;
    // The slot framebuffer stays bound for the attach calls that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, slot_fbo);
}

uint32_t attach_target_texture(render_context& ctx, int32_t target_slot, int32_t attachment,
                               int32_t texture_slot) {
    const int32_t s = render_target_clamp_slot(target_slot);
    const int32_t a = clamp_int(attachment, 0, 2);
    const GLuint texture = texture_name(ctx, texture_slot);
    // The spare's framebuffer shares attachments 1 and 2, so that after the two trade places the
    // slot framebuffer is whole again; its attachment 0 is the spare, made to match.
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_spare_fbo[s]);
    if (a == 0) {
        // The resolved table index is stored, not the slot. end_pass_target then swaps that table
        // entry directly, and target_texture_is compares indices. With texture_base 1000, slot 5
        // stores 1005, while slot 90000 stores 90000.
        ctx.rt_attached_slot[s] = texture_slot_index(ctx, texture_slot);
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        // The spare is sized from level 0 of the attached texture, so the two can trade places.
        // The texture binding of the active unit is left pointing at the spare afterwards.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        // The spare's name is created once and its storage is reallocated on each attachment-0
        // call.
        if (ctx.rt_spare_texture[s] == 0) glGenTextures(1, &ctx.rt_spare_texture[s]);
        glBindTexture(GL_TEXTURE_2D, ctx.rt_spare_texture[s]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               ctx.rt_spare_texture[s], 0);
    } else {
        // Attachments 1 and 2 go into the spare framebuffer too, so both framebuffers stay
        // complete after a swap.
        glFramebufferTexture2D(GL_FRAMEBUFFER, colour_attachments[a], GL_TEXTURE_2D, texture, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_slot_fbo[s]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, colour_attachments[a], GL_TEXTURE_2D, texture, 0);
    // The status is that of the slot framebuffer only; nothing here acts on it.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void bind_render_target(render_context& ctx, int32_t slot, int32_t buffer_count) {
    const int32_t s = render_target_clamp_slot(slot);
    // A count of 0 becomes 1 and a count of 5 becomes 3.
    const int32_t n = clamp_int(buffer_count, 1, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.rt_draw_fbo[s]);
    glDrawBuffers(n, colour_attachments);
}

uint32_t render_target_colour_texture(const render_context& ctx, int32_t slot, int32_t output) {
    const int32_t s = render_target_clamp_slot(slot);
    // Any output other than 1 gives the first colour texture.
    return output == 1 ? ctx.rt_colour1[s] : ctx.rt_colour0[s];
}

int32_t render_target_samples(const render_context& ctx, int32_t slot) {
    return ctx.rt_samples[render_target_clamp_slot(slot)];
}

bool target_texture_is(const render_context& ctx, int32_t target_slot, int32_t texture_slot) {
    // A negative texture slot never matches, even when texture_base would bring its index to 0 or
    // above.
    return texture_slot >= 0 &&
           ctx.rt_attached_slot[render_target_clamp_slot(target_slot)] ==
               texture_slot_index(ctx, texture_slot);
}

void begin_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture) {
    const int32_t s = render_target_clamp_slot(slot);
    glBindFramebuffer(GL_FRAMEBUFFER,
                      samples_own_texture ? ctx.rt_spare_fbo[s] : ctx.rt_slot_fbo[s]);
    glDrawBuffers(1, colour_attachments);
}

void end_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture) {
    const int32_t s = render_target_clamp_slot(slot);
    const int32_t own = ctx.rt_attached_slot[s];
    if (!samples_own_texture || own < 0) return;
    // The spare now holds the pass's picture: it becomes the slot's texture and attachment 0,
    // and the texture the pass read becomes the spare.
    std::swap(ctx.texture_names[size_t(own)], ctx.rt_spare_texture[s]);
    std::swap(ctx.rt_slot_fbo[s], ctx.rt_spare_fbo[s]);
}

void bind_screen(render_context& ctx) { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
