/*
 * Tests the render-target slots of a render_context. It checks creation of multisampled or plain
 * colour textures with a depth renderbuffer, and clamping of slot, draw-buffer and attachment
 * indices. It also checks clears into two draw buffers at once, and noise textures. A further test
 * shows how a pass that reads its own slot texture draws into a spare, which then takes the slot
 * texture's place. Small helpers query renderbuffer, integer and texture state. The fixture
 * creates a fresh render_context for each test, so slots never carry over between tests.
 */
#include "gl_fixture.h"

#include <memory>
#include <vector>

#include "render/render_context.h"
#include "render/render_target.h"
#include "render/texture_loader.h"

namespace {

// Leaves the renderbuffer bound; -1 stays if the query writes nothing.
GLint renderbuffer_param(GLuint rb, GLenum what) {
    GLint v = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, what, &v);
    return v;
}

GLint integer(GLenum what) {
    GLint v = -1;
    glGetIntegerv(what, &v);
    return v;
}

// Leaves the texture bound on GL_TEXTURE_2D; the noise test then queries filters on that binding.
// Pack alignment 1 keeps rows tightly packed at width*4 bytes.
std::vector<unsigned char> texture_rgba(GLuint name, int width, int height) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

class render_target : public gl_test {
protected:
    // Built per test object, so each test starts with empty slots.
    std::unique_ptr<render_context> ctx = std::make_unique<render_context>();
};

}  // namespace

// The drawing textures of a target: multisampled with the sample count asked for, or plain 2D
// textures for 0 samples; the framebuffer is complete either way.
TEST_F(render_target, drawing_textures_of_a_multisampled_and_a_plain_target) {
    // Slot 0 is multisampled with 4 samples; slot 1 uses 0 samples, which must give plain 2D
    // textures.
    const struct { int slot, width, height, samples; } targets[] = {{0, 1366, 768, 4}, {1, 170, 96, 0}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.slot);
        create_render_target(*ctx, t.slot, t.width, t.height, t.samples);
        EXPECT_EQ(ctx->rt_samples[t.slot], t.samples);
        // The query target must match how the texture was created, or the level queries fail.
        const GLenum target = t.samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
        for (GLuint texture : {ctx->rt_colour0[t.slot], ctx->rt_colour1[t.slot]}) {
            ASSERT_NE(texture, 0u);
            // rt_colour0 must be output 0 of render_target_colour_texture, and rt_colour1 output
            // 1.
            EXPECT_EQ(texture, texture == ctx->rt_colour0[t.slot] ? render_target_colour_texture(*ctx, t.slot, 0)
                                                                    : render_target_colour_texture(*ctx, t.slot, 1));
            glBindTexture(target, texture);
            GLint width = 0, height = 0, samples = -1, format = 0;
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
            // A plain 2D texture reports 0 samples, matching the 0 asked for.
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_SAMPLES, &samples);
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glBindTexture(target, 0);
            EXPECT_EQ(width, t.width);
            EXPECT_EQ(height, t.height);
            EXPECT_EQ(samples, t.samples);
            EXPECT_EQ(format, GL_RGBA8);
        }
        EXPECT_EQ(renderbuffer_param(ctx->rt_depth[t.slot], GL_RENDERBUFFER_SAMPLES), t.samples);
        EXPECT_EQ(renderbuffer_param(ctx->rt_depth[t.slot], GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
        glBindFramebuffer(GL_FRAMEBUFFER, ctx->rt_draw_fbo[t.slot]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Creating leaves the slot framebuffer bound.
        create_render_target(*ctx, t.slot, t.width, t.height, t.samples);
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(ctx->rt_slot_fbo[t.slot]));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(render_target, slots_and_counts_are_clamped) {
    // Slot 16 is clamped to 15 and slot -1 to 0, so valid slots are 0 through 15.
    create_render_target(*ctx, 16, 8, 8, 0);
    create_render_target(*ctx, -1, 8, 8, 0);
    EXPECT_NE(ctx->rt_draw_fbo[15], 0u);
    EXPECT_NE(ctx->rt_draw_fbo[0], 0u);
    EXPECT_EQ(ctx->rt_width[15], 8);

    // Counts are clamped to 1..3: count 0 enables only attachment 0, and count 5 enables three.
    // Slots clamp as in creation.
    const struct { int slot, count, expect_slot; GLenum buffers[3]; } binds[] = {
        {99, 0, 15, {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE}},
        {-3, 2, 0, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_NONE}},
        {15, 5, 15, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2}},
    };
    for (const auto& b : binds) {
        SCOPED_TRACE(b.slot);
        bind_render_target(*ctx, b.slot, b.count);
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(ctx->rt_draw_fbo[b.expect_slot]));
        // Draw buffers beyond the count must read GL_NONE.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(integer(GL_DRAW_BUFFER0 + GLenum(i)), GLint(b.buffers[i])) << i;
    }

    // Attachment 7 is attachment 2; target slot 20 is slot 15.
    create_noise_texture(*ctx, 40, 8, 8);
    // Texture slot 40 comes from the noise texture created just above. Target slot 20 clamps to 15
    // and attachment 7 to 2.
    attach_target_texture(*ctx, 20, 7, 40);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(ctx->rt_slot_fbo[15]));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), texture_name(*ctx, 40));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(render_target, two_draw_buffers_fill_both_drawing_textures) {
    const int w = 64, h = 32;
    create_render_target(*ctx, 0, w, h, 0);
    // Two draw buffers, so clear buffers 0 and 1 reach colour attachments 0 and 1.
    bind_render_target(*ctx, 0, 2);
    glViewport(0, 0, w, h);
    const GLfloat orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const GLfloat teal[4] = {0.0f, 0.25f, 0.75f, 0.5f};
    glClearBufferfv(GL_COLOR, 0, orange);
    glClearBufferfv(GL_COLOR, 1, teal);
    bind_screen(*ctx);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);

    const struct { int output; unsigned char rgba[4]; } expected[] = {
        {0, {255, 128, 0, 255}}, {1, {0, 64, 191, 128}}};
    for (const auto& e : expected) {
        const std::vector<unsigned char> px = texture_rgba(render_target_colour_texture(*ctx, 0, e.output), w, h);
        for (size_t i = 0; i < px.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(px[i + size_t(c)], e.rgba[c], 1) << "output " << e.output << " byte " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(render_target, passes_draw_into_the_slot_texture_and_a_pass_that_reads_it_swaps_in_the_spare) {
    const int w = 64, h = 32;
    // A multisampled target, with noise textures 0 and 11 attached as its slot textures 0 and 1.
    create_render_target(*ctx, 0, w, h, 4);
    create_noise_texture(*ctx, 0, w, h);
    create_noise_texture(*ctx, 11, w, h);
    attach_target_texture(*ctx, 0, 0, 0);
    attach_target_texture(*ctx, 0, 1, 11);
    EXPECT_TRUE(target_texture_is(*ctx, 0, 0));
    EXPECT_FALSE(target_texture_is(*ctx, 0, 11));
    // Only a texture attached to the slot counts; 11 is attachment 1, not 0, and -1 matches
    // nothing.
    EXPECT_FALSE(target_texture_is(*ctx, 0, -1));

    const GLfloat earlier[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const GLfloat pass[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    // Both slot textures filled with one colour, as earlier passes might have left them.
    auto fill_slots = [&](const GLfloat* colour) {
        bind_screen(*ctx);
        for (int slot : {0, 11}) {
            // Writes straight into the slot framebuffer; glDrawBuffer picks which attachment the
            // clear of draw buffer 0 reaches.
            glBindFramebuffer(GL_FRAMEBUFFER, ctx->rt_slot_fbo[0]);
            glDrawBuffer(slot == 0 ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1);
            glViewport(0, 0, w, h);
            glClearBufferfv(GL_COLOR, 0, colour);
        }
        bind_screen(*ctx);
    };
    struct rgb { unsigned char r, g, b; };
    // Compares only RGB; every byte of both textures must be within 1 of the wanted colour.
    auto expect_slots = [&](const char* when, rgb a, rgb c) {
        const struct { int slot; rgb want; } expected[] = {{0, a}, {11, c}};
        for (const auto& e : expected) {
            const std::vector<unsigned char> px = texture_rgba(texture_name(*ctx, e.slot), w, h);
            const unsigned char want[3] = {e.want.r, e.want.g, e.want.b};
            for (size_t i = 0; i < px.size(); i += 4)
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(px[i + size_t(k)], want[k], 1)
                        << when << ", slot " << e.slot << " byte " << i;
        }
    };
    // green is the earlier colour; pink is the pass colour, with 0.5 giving byte 128.
    const rgb green{0, 255, 0}, pink{255, 0, 128};

    // A pass that does not read the target's own texture draws straight into it.
    fill_slots(earlier);
    const GLuint picture = texture_name(*ctx, 0);
    // false means the pass does not read texture slot 0, so its clear lands in that same texture
    // and the name is kept.
    begin_pass_target(*ctx, 0, false);
    EXPECT_EQ(integer(GL_DRAW_BUFFER0), GLint(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearBufferfv(GL_COLOR, 0, pass);
    end_pass_target(*ctx, 0, false);
    bind_screen(*ctx);
    EXPECT_EQ(texture_name(*ctx, 0), picture);
    // Texture 11 keeps the earlier green, so the pass wrote only attachment 0.
    expect_slots("pass into the texture", pink, green);

    // One that reads it draws into the spare, which then becomes the slot's texture.
    fill_slots(earlier);
    // true means the pass reads texture slot 0. The clear goes to the spare, which then becomes
    // texture 0, and the old texture becomes the spare.
    begin_pass_target(*ctx, 0, true);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearBufferfv(GL_COLOR, 0, pass);
    end_pass_target(*ctx, 0, true);
    bind_screen(*ctx);
    EXPECT_NE(texture_name(*ctx, 0), picture);
    EXPECT_EQ(ctx->rt_spare_texture[0], picture);
    EXPECT_TRUE(target_texture_is(*ctx, 0, 0));
    expect_slots("pass into the spare", pink, green);

    // After the swap the slot framebuffer holds both slot textures again.
    glBindFramebuffer(GL_FRAMEBUFFER, ctx->rt_slot_fbo[0]);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    for (int a = 0; a < 2; ++a) {
        GLint attached = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(a),
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(GLuint(attached), texture_name(*ctx, a == 0 ? 0 : 11)) << "attachment " << a;
    }
    bind_screen(*ctx);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(render_target, noise_textures_hold_bytes_0_to_254_with_linear_filters) {
    create_noise_texture(*ctx, 3, 64, 64);
    const GLuint name = texture_name(*ctx, 3);
    ASSERT_NE(name, 0u);
    const std::vector<unsigned char> px = texture_rgba(name, 64, 64);
    int counts[256] = {};
    // Counts every RGBA byte of the 64x64 texture; 255 must never appear, while 0 and 254 must.
    for (unsigned char b : px) ++counts[b];
    EXPECT_EQ(counts[255], 0);
    EXPECT_GT(counts[254], 0);  // the whole range is used
    EXPECT_GT(counts[0], 0);
    GLint min_filter = 0, mag_filter = 0;
    // Queries the texture that texture_rgba left bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    EXPECT_EQ(min_filter, GL_LINEAR);
    EXPECT_EQ(mag_filter, GL_LINEAR);
}
