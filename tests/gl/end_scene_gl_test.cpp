// The closing scene drawn for real from the generated run directory: its pictures across the
// scene (written as PNG files when TALVERA_END_CAPTURE names a folder), the black window from
// local 29 on while the scene still draws, the titles added right of the centre, the parameters
// its effect files must declare, and the last frame, which draws nothing and starts nothing.
#include "platform/gl_api.h"
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/show_config.h"
#include "gl_fixture.h"
#include "scene_gl_fixture.h"
#include "png_io.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "scenes/part_end.h"

namespace {

// 16:9 and small enough to fit the test window, which the scene presents onto.
constexpr int render_w = 256, render_h = 144;

struct picture {
    std::vector<unsigned char> rgba;  // bottom row first
    int grey(int x, int y) const {  // y from the top
        const unsigned char* p = &rgba[(size_t(render_h - 1 - y) * render_w + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Mean grey level (0..255) of the rectangle given in pixels (y from the top).
    double mean(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) sum += grey(x, y);
        return n ? sum / n : 0;
    }
    int max() const {
        int m = 0;
        for (int y = 0; y < render_h; ++y)
            for (int x = 0; x < render_w; ++x) m = std::max(m, grey(x, y));
        return m;
    }
};

// The finished picture before it is presented (texture A).
picture scene_picture() {
    picture out;
    out.rgba.resize(size_t(render_w) * render_h * 4);
    glBindTexture(GL_TEXTURE_2D, texture_name(g_render, 0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return out;
}

// What the window shows: the presented picture and the titles over it.
picture window_picture() {
    picture out;
    out.rgba = window_rgba(render_w, render_h);
    return out;
}

void picture_write(const picture& pic, const std::string& name) {
    const char* dir = std::getenv("TALVERA_END_CAPTURE");
    if (!dir) return;
    png_io::write(std::string(dir) + "/" + name + ".png", png_io::from_gl(pic.rgba.data(), render_w, render_h, 4));
}

class end_scene_gl : public gl_test {
protected:
    static part_end* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        scene_gl::targets_create(render_w, render_h);
        if (!scene) {
            char previous[4096];
            ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
            ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
            scene = new part_end();
            scene->load_scene(g_render);
            ASSERT_EQ(chdir(previous), 0);
            // Loading leaves a target's resolve framebuffer bound; a frame starts on the window.
            bind_screen(g_render);
        }
    }

    // Runs one frame that ends at local time t (the scene running, nothing carried).
    static void frame_at(double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_end] = 1;
        scene_carry = 0;
        double dt = 1.0 / 60;
        scene->running_time = t - dt;
        scene->run_frame(&dt, g_render, &fs);
    }
};

part_end* end_scene_gl::scene = nullptr;

TEST_F(end_scene_gl, frames_show_the_scene_and_from_29_the_window_is_black_and_nothing_is_drawn) {
    ASSERT_FALSE(scene->heli_debris_mesh.pieces.empty());
    ASSERT_FALSE(scene->output_mesh.pieces.empty());
    // The fade in, both titles, the shards flying home, the tremor's end, the fade out.
    for (double t : {1.0, 5.5, 9.0, 13.0, 16.0, 23.0, 26.5}) {
        frame_at(t);
        const picture shown = window_picture();
        char name[32];
        std::snprintf(name, sizeof name, "end_%04.1f", t);
        picture_write(shown, name);
        EXPECT_NEAR(scene->local_time, t, 1e-9);
        EXPECT_GT(shown.mean(0, 0, render_w, render_h), 3.0) << "window black at t = " << t;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
    // From 29 on nothing of the scene is presented: the window is black, and the scene's
    // drawing is left out, so its picture stays as the last frame drawn (26.5) left it.
    const picture last_drawn = scene_picture();
    ASSERT_GT(last_drawn.max(), 10);
    for (double t : {29.0, 35.0, 53.9}) {
        frame_at(t);
        EXPECT_TRUE(scene_picture().rgba == last_drawn.rgba) << "the scene drew at t = " << t;
        EXPECT_LE(window_picture().max(), 1) << "window not black at t = " << t;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
}

TEST_F(end_scene_gl, titles_are_added_right_of_the_centre) {
    // The title's rectangle: H wide and H/2 high, centred 0.402 half-widths right of the centre.
    const int cx = int(render_w / 2 * (1 + 0.402)), half = render_h / 2;
    const int x0 = cx - half, x1 = std::min(cx + half, render_w), y0 = render_h / 4, y1 = 3 * render_h / 4;
    struct title_case {
        double t;
        bool shown;
    };
    GLuint black = 0, black_too = 0;
    for (GLuint* name : {&black, &black_too}) {
        const unsigned char texel[4] = {0, 0, 0, 255};
        glGenTextures(1, name);
        glBindTexture(GL_TEXTURE_2D, *name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    // Title 0 at full brightness, title 1 at full brightness, then no title (11.7 to 13).
    for (const title_case& c : {title_case{5.5, true}, title_case{9.4, true}, title_case{12.2, false}}) {
        SCOPED_TRACE(c.t);
        frame_at(c.t);
        const picture shown = window_picture();
        // The same frame with black title pictures: the window without the titles' light.
        std::swap(g_render.texture_names[texture_slot_index(g_render, part_end::texture_title)], black);
        std::swap(g_render.texture_names[texture_slot_index(g_render, part_end::texture_title + 1)], black_too);
        frame_at(c.t);
        const picture drawn = window_picture();
        std::swap(g_render.texture_names[texture_slot_index(g_render, part_end::texture_title)], black);
        std::swap(g_render.texture_names[texture_slot_index(g_render, part_end::texture_title + 1)], black_too);
        // The titles are added onto the window where they stand, and nowhere else.
        double inside = 0, outside = 0;
        int n_in = 0, n_out = 0;
        for (int y = 0; y < render_h; ++y)
            for (int x = 0; x < render_w; ++x) {
                const int added = shown.grey(x, y) - drawn.grey(x, y);
                if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                    inside += added;
                    ++n_in;
                } else {
                    outside += std::abs(added);
                    ++n_out;
                }
            }
        if (c.shown)
            EXPECT_GT(inside / n_in, 4.0);
        else
            EXPECT_LT(inside / n_in, 0.5);
        EXPECT_LT(outside / n_out, 0.5);
    }
    glDeleteTextures(1, &black);
    glDeleteTextures(1, &black_too);
}

TEST_F(end_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {part_end::fx_heli + 1, "ttime"},   {part_end::fx_heli + 1, "strong"},
        {part_end::fx_heli_r + 1, "ttime"}, {part_end::fx_heli_r + 1, "strong"},
        {part_end::fx_heli, "ModelViewObject"}, {part_end::fx_heli_r, "ModelViewObject"},
        {part_end::fx_projection + 1, "planecut"},
        {part_end::fx_bend, "alpha"},       {part_end::fx_bend, "RightV"},
        {part_end::fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
    // Loaded and not drawn here, but compiled.
    for (int slot : {5048, 5049, 5042, 5043, 5034, 5035, part_end::fx_circle, part_end::fx_blur_fov})
        EXPECT_TRUE(shader_program_valid(g_render.programs[slot])) << "slot " << slot;
}

TEST_F(end_scene_gl, the_frame_that_reaches_54_draws_nothing_and_starts_nothing) {
    frame_at(30);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, render_w, render_h);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    frame_state& fs = g_frame_state;
    scene_carry = 0.3;
    double dt = 0.02;
    scene->running_time = 53.99;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_end], 1);
    EXPECT_EQ(fs.active[chain_end], 1);
    EXPECT_EQ(fs.active[chain_end + 1], 0);
    EXPECT_DOUBLE_EQ(scene_carry, 0.3);
    const picture shown = window_picture();
    EXPECT_NEAR(shown.mean(0, 0, render_w, render_h), 127.5, 1.0);

    // Finished, it stays at its gate.
    const double running = scene->running_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->running_time, running);
    scene_carry = 0;
}

}  // namespace
