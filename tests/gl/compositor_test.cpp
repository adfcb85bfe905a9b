#include "platform/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "png_io.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "render/texture_loader.h"
#include "shader_test_files.h"

namespace {

constexpr int W = 256, H = 192;

// An RGB picture read back from a texture or the window, rows bottom-up.
struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    double at(int x, int y, int c) const { return rgb[size_t((y * width + x) * 3 + c)]; }
    double mean() const {
        double s = 0;
        for (unsigned char v : rgb) s += v;
        return rgb.empty() ? 0 : s / double(rgb.size());
    }
    // Mean absolute difference of horizontal and vertical neighbours, sampling every `step`
    // pixels so that pictures of different sizes are compared over the same picture distance.
    double roughness(int step) const {
        double s = 0;
        int n = 0;
        for (int y = 0; y + step < height; y += step)
            for (int x = 0; x + step < width; x += step)
                for (int c = 0; c < 3; ++c) {
                    s += std::fabs(at(x + step, y, c) - at(x, y, c));
                    s += std::fabs(at(x, y + step, c) - at(x, y, c));
                    n += 2;
                }
        return n ? s / n : 0;
    }
    // Written top row first, for looking at; only when TALVERA_TEST_PNG_DIR is set.
    void save(const char* name) const {
        const char* dir = std::getenv("TALVERA_TEST_PNG_DIR");
        if (!dir) return;
        png_io::write(std::string(dir) + "/" + name, png_io::from_gl(rgb.data(), width, height, 3));
    }
};

picture gl_texture_picture(GLuint texture) {
    picture p;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &p.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &p.height);
    p.rgb.resize(size_t(p.width * p.height * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return p;
}

picture texture_picture(const render_context& ctx, int32_t slot) { return gl_texture_picture(texture_name(ctx, slot)); }

picture window_picture() {
    picture p;
    p.width = W;
    p.height = H;
    p.rgb.resize(size_t(W * H * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    return p;
}

void identity_matrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

class compositor_test : public gl_test {
protected:
    void SetUp() override {
        ctx = std::make_unique<render_context>();
        testing::internal::CaptureStdout();
        init_cg(*ctx);
        // The chain's targets as start-up makes them, and their textures as a scene gives them.
        targets(4);
    }
    void targets(int samples) {
        compositor_targets_create(*ctx, W, H, samples);
        attach_scene_target_textures(*ctx, W, H, 0, 11, 2, 3);
        bind_screen(*ctx);
    }
    void TearDown() override {
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("draw nothing"), std::string::npos) << log;
        disable_programs(*ctx);
    }

    void load_chain_effects() {
        const std::string dir = std::string(TALVERA_RUN_DIR) + "/cgeffects/";
        load_fragment_effect(*ctx, (dir + "fragment_blur256.cpp").c_str(), fx.blur);
        load_fragment_effect(*ctx, (dir + "fragment_wireframe.cpp").c_str(), fx.combine);
        load_fragment_effect(*ctx, (dir + "fragment_bend3.cpp").c_str(), fx.final_pass);
        load_fragment_effect(*ctx, (dir + "fragment_reduce.cpp").c_str(), fx.reduce);
        load_fragment_effect(*ctx, (dir + "fragment_glow.cpp").c_str(), fx.glow);
    }

    // The test picture: a checkerboard of 8-pixel squares with a bright disc, drawn into
    // target `slot` with both outputs; the second output only holds the disc (what should glow).
    void draw_test_picture(int slot = 0) {
        bind_render_target(*ctx, slot, 2);
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bind_render_target(*ctx, slot, 1);
        glDisable(GL_TEXTURE_2D);
        identity_matrices();
        glOrtho(0, W, 0, H, -1, 1);
        glBegin(GL_QUADS);
        for (int y = 0; y < H; y += 8)
            for (int x = 0; x < W; x += 8) {
                bool light = ((x / 8) + (y / 8)) % 2 == 0;
                glColor3f(light ? 0.55f : 0.1f, light ? 0.5f : 0.12f, light ? 0.4f : 0.2f);
                glVertex2i(x, y);
                glVertex2i(x + 8, y);
                glVertex2i(x + 8, y + 8);
                glVertex2i(x, y + 8);
            }
        glEnd();
        bind_render_target(*ctx, slot, 2);
        glColor3f(1, 0.9f, 0.6f);
        glBegin(GL_TRIANGLE_FAN);
        for (int i = 0; i < 32; ++i) {
            double a = 6.2831853 * i / 32;
            glVertex2d(170 + 20 * std::cos(a), 120 + 20 * std::sin(a));
        }
        glEnd();
        glColor3f(1, 1, 1);
        identity_matrices();
    }

    std::unique_ptr<render_context> ctx;
    compositor_programs fx{23, 27, 31, 25, 33};
};

TEST_F(compositor_test, the_chain_blurs_at_its_smaller_sizes_and_ends_with_a_visible_picture) {
    load_chain_effects();
    // What the scene draws, drawn once more into a plain target of its own for comparison.
    create_render_target(*ctx, 5, W, H, 0);
    draw_test_picture(5);
    picture input = gl_texture_picture(render_target_colour_texture(*ctx, 5, 0));
    input.save("chain_input.png");
    draw_test_picture();

    bind_screen(*ctx);
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    compositor_chain(*ctx, fx, W, H, 0.004, -0.003, 0.2);
    picture blur = texture_picture(*ctx, 3);
    picture glow = texture_picture(*ctx, 2);
    picture out = window_picture();
    blur.save("chain_blur.png");
    glow.save("chain_glow.png");
    out.save("chain_final.png");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_EQ(blur.width, W / compositor_blur_divisor);
    ASSERT_EQ(blur.height, H / compositor_blur_divisor);
    ASSERT_EQ(glow.width, W / compositor_glow_divisor);
    ASSERT_EQ(glow.height, H / compositor_glow_divisor);
    // Over the same distance in the picture (8 full-size pixels: 2 of the blur's, 1 of the
    // glow's) the blur (one pass) is smoother than the checkerboard it came from, the glow (the
    // picture spread by 1.3% of its width) far smoother, though at this small size each square is
    // a single glow pixel; both keep its brightness.
    EXPECT_LT(blur.roughness(2), input.roughness(8));
    EXPECT_LT(glow.roughness(1), 0.3 * input.roughness(8));
    EXPECT_GT(blur.mean(), 0.5 * input.mean());
    EXPECT_GT(glow.mean(), 0.5 * input.mean());
    // The final picture is neither black nor flat: the squares still show through.
    EXPECT_GT(out.mean(), 0.5 * input.mean());
    EXPECT_GT(out.roughness(4), 0.2 * input.roughness(4));
    // The glowing disc is the brightest part of the result.
    EXPECT_GT(out.at(170, 120, 0), out.at(40, 40, 0));
    // The chain leaves both stages off, the window bound, depth test and blending off.
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), 0u);
    GLint fbo = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(compositor_test, the_final_pass_follows_tremor_and_fade) {
    load_chain_effects();
    struct { double right_v, up_v, alpha; const char* png; } cases[] = {
        {0, 0, 0.2, "final_still.png"}, {0.02, 0.01, 0.2, "final_tremor.png"},
        {0, 0, 0.9, "final_haze.png"}};
    std::vector<picture> results;
    for (auto c : cases) {
        draw_test_picture();
        bind_screen(*ctx);
        glViewport(0, 0, W, H);
        glClear(GL_COLOR_BUFFER_BIT);
        compositor_chain(*ctx, fx, W, H, c.right_v, c.up_v, c.alpha);
        results.push_back(window_picture());
        results.back().save(c.png);
    }
    // The tremor moves the picture, most at the edges; the haze softens it.
    double moved = 0;
    for (size_t i = 0; i < results[0].rgb.size(); ++i)
        moved += std::fabs(double(results[0].rgb[i]) - results[1].rgb[i]);
    EXPECT_GT(moved / double(results[0].rgb.size()), 5.0);
    EXPECT_LT(results[2].roughness(4), 0.8 * results[0].roughness(4));
}

// The chain reads the scene's outputs whether they were drawn with four samples a pixel or
// without antialiasing: the final pictures differ only along the disc's edge. The chain's
// effects are compiled for the target's sample count, so they are loaded after it is made, as
// the program does.
TEST_F(compositor_test, a_picture_drawn_without_antialiasing_composes_the_same) {
    std::vector<picture> results;
    for (int samples : {4, 0}) {
        targets(samples);
        load_chain_effects();
        draw_test_picture();
        bind_screen(*ctx);
        glViewport(0, 0, W, H);
        compositor_chain(*ctx, fx, W, H, 0.0, 0.0, 0.2);
        results.push_back(window_picture());
        results.back().save(samples ? "composed_4_samples.png" : "composed_plain.png");
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    double sum = 0, worst = 0;
    for (size_t i = 0; i < results[0].rgb.size(); ++i) {
        const double d = std::fabs(double(results[0].rgb[i]) - results[1].rgb[i]);
        sum += d;
        worst = std::max(worst, d);
    }
    EXPECT_LT(sum / double(results[0].rgb.size()), 0.5);
    EXPECT_GT(results[0].mean(), 20.0);
    // The disc's edge is antialiased in one and not in the other.
    EXPECT_GT(worst, 10.0);
}

TEST_F(compositor_test, passes_ping_pong_through_the_target_texture) {
    // Each pass adds a quarter to red: n passes from a black start give n quarters.
    std::string file = write_shader_file(
        "add_red.cpp",
        "#version 120\nuniform sampler2D decal;\n"
        "void main() { gl_FragColor = texture2D(decal, gl_TexCoord[0].xy) + vec4(0.25, 0.0, 0.0, 0.0); }\n");
    load_fragment_effect(*ctx, file.c_str(), 40);
    // Target 2 and its texture (slot 3) have the blur's size.
    const int bw = W / compositor_blur_divisor, bh = H / compositor_blur_divisor;
    GLuint black = 0;
    glGenTextures(1, &black);
    glBindTexture(GL_TEXTURE_2D, black);
    std::vector<unsigned char> zeros(size_t(bw * bh * 4), 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    ctx->texture_names[20] = black;

    struct { int passes; double red; } cases[] = {{1, 64}, {3, 191}};
    for (auto c : cases) {
        post_process(*ctx, 40, 2, c.passes, bw, bh, 20, 3, -1, -1);
        picture out = texture_picture(*ctx, 3);
        EXPECT_NEAR(out.at(10, 10, 0), c.red, 2) << c.passes << " passes";
        EXPECT_NEAR(out.at(bw - 1, bh - 1, 0), c.red, 2) << c.passes << " passes";
        EXPECT_NEAR(out.at(10, 10, 1), 0, 1);
    }
    glDeleteTextures(1, &black);
}

TEST_F(compositor_test, zero_passes_draw_nothing_but_disable_the_programs) {
    load_chain_effects();
    const int bw = W / compositor_blur_divisor, bh = H / compositor_blur_divisor;
    picture before = texture_picture(*ctx, 3);
    bind_program(*ctx, fx.blur);
    enable_programs(*ctx);
    ASSERT_NE(shader_stage_active_program(shader_stage::fragment), 0u);
    post_process(*ctx, fx.blur, 2, 0, bw, bh, 0, 3, -1, -1);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), 0u);
    picture after = texture_picture(*ctx, 3);
    EXPECT_EQ(before.rgb, after.rgb);
}

}  // namespace

namespace {

// The chain's three targets and four slot textures made again at another size while the show
// runs (a changed render scale), and back: the chain composes at the small size, and at the old
// size again it composes exactly what fresh targets compose.
TEST_F(compositor_test, targets_resized_and_back_compose_as_fresh_ones) {
    load_chain_effects();
    auto compose = [&](int w, int h) {
        draw_test_picture();
        bind_screen(*ctx);
        glViewport(0, 0, w, h);
        compositor_chain(*ctx, fx, w, h, 0.0, 0.0, 0.2);
        return window_picture();
    };
    const picture fresh = compose(W, H);

    compositor_targets_resize(*ctx, W / 2, H / 2, 4, 0, 11, 2, 3);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const picture small = compose(W / 2, H / 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(texture_picture(*ctx, 0).width, W / 2);
    EXPECT_EQ(texture_picture(*ctx, 3).width, W / 2 / compositor_blur_divisor);
    // The picture fills the lower-left quarter of the window and nothing beyond it.
    double inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) (x < W / 2 && y < H / 2 ? inside : outside) += small.at(x, y, 0);
    EXPECT_GT(inside / (W * H / 4), 20.0);
    EXPECT_EQ(outside, 0.0);

    compositor_targets_resize(*ctx, W, H, 4, 0, 11, 2, 3);
    const picture again = compose(W, H);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(again.rgb, fresh.rgb);
}

}  // namespace
