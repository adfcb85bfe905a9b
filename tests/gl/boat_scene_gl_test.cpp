// The boat scene drawn for real from the generated run directory: its pictures across the scene
// (written as PNG files when TALVERA_BOAT_CAPTURE names a folder), the fade of its first frame,
// the parameters its effect files must declare, and the hand-over frame at 54.
#include "platform/gl_api.h"
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/show_config.h"
#include "gl_fixture.h"
#include "scene_gl_fixture.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "scenes/part_boat.h"
#include "scenes/part_city.h"

namespace {

constexpr int render_w = 480, render_h = 270;
using scene_gl::picture;

// The scene's combined picture (texture A), which the final pass bends, fades and adds onto the
// window.
picture composited_read() {
    picture out;
    out.rgba.resize(size_t(render_w) * render_h * 4);
    glBindTexture(GL_TEXTURE_2D, texture_name(g_render, picture_slot));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return out;
}

// What the window shows: the finished frame.
picture window_read() { return scene_gl::picture_read(render_w, render_h); }

class boat_scene_gl : public gl_test {
protected:
    static part_boat* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        if (scene) return;
        // The window's initial state, as the program's GL set-up leaves it.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        scene_gl::targets_create(render_w, render_h);
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
        frame_state loading{};
        loading.sequence_mode = 1;
        g_render.current_frame_state = &loading;
        scene = new part_boat();
        scene->load_scene(g_render);
        ASSERT_EQ(chdir(previous), 0);
        g_render.current_frame_state = nullptr;
        // Loading leaves a target's resolve framebuffer bound; a frame starts on the window.
        bind_screen(g_render);
    }

    // Runs one frame that ends at local time t, as the dispatcher would: the window cleared,
    // then the scene.
    static void frame_at(double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_boat] = 1;
        scene_carry = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double dt = 1.0 / 60;
        scene->running_time = t - dt;
        scene->run_frame(&dt, g_render, &fs);
        glFinish();
    }
};

part_boat* boat_scene_gl::scene = nullptr;

TEST_F(boat_scene_gl, frames_across_the_scene_show_it) {
    // The sinking train, the rocking boat, the rows, the dive, the wreckage, the orbit, the
    // bursts and the fall.
    for (double t : {0.5, 6.0, 15.0, 25.0, 30.0, 40.0, 47.0, 52.0}) {
        frame_at(t);
        const picture pic = window_read();
        char name[32];
        std::snprintf(name, sizeof name, "boat_%+05.1f", t);
        scene_gl::picture_write("TALVERA_BOAT_CAPTURE", name, pic, render_w, render_h);
        EXPECT_NEAR(scene->local_time, t, 1e-9);
        EXPECT_GT(pic.mean(), 3.0) << "picture at t = " << t << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
}

TEST_F(boat_scene_gl, first_frame_presents_black_and_the_next_second_fades_in) {
    frame_at(-7);
    EXPECT_EQ(scene->local_time, -7.0);
    EXPECT_LT(window_read().mean(), 0.5);
    frame_at(-6);
    EXPECT_GT(window_read().mean(), 3.0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(boat_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {scene->fx_projection + 1, "planecut"}, {scene->fx_projection + 1, "sides"},
        {scene->fx_projection + 1, "ttime"},    {scene->fx_projection + 1, "blue"},
        {scene->fx_projection, "Reduction"},    {scene->fx_hex_far + 1, "sides"},
        {scene->fx_boat + 1, "planecut"},       {scene->fx_boat2 + 1, "planecut"},
        {scene->fx_train + 1, "planecut"},      {scene->fx_bridge + 1, "planecut"},
        {scene->fx_projection, "ModelViewObject"}, {scene->fx_boat, "ModelViewObject"},
        {scene->fx_boat2, "ModelViewObject"},   {scene->fx_train, "ModelViewObject"},
        {scene->fx_bridge, "ModelViewObject"},
        {scene->fx_bend, "alpha"},              {scene->fx_bend, "RightV"},
        {scene->fx_bend, "UpV"},                {scene->fx_bend, "ttime"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
}

TEST_F(boat_scene_gl, hand_over_at_54_draws_nothing_and_the_city_runs_in_that_frame) {
    part_city city;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
    city.load_scene(g_render);
    ASSERT_EQ(chdir(previous), 0);
    bind_screen(g_render);
    frame_at(52.5);
    const picture before = composited_read();
    EXPECT_GT(window_read().mean(), 1.0);

    frame_state& fs = g_frame_state;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    double dt = 0.02;
    scene->running_time = 53.99;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_boat], 1);
    EXPECT_EQ(fs.active[chain_city], 1);
    EXPECT_NEAR(scene_carry, 0.01, 1e-9);
    // The boat scene drew nothing in that frame: its picture is untouched, the window black.
    EXPECT_EQ(composited_read().difference(before), 0.0);
    EXPECT_LT(window_read().mean(), 0.5);

    // The city scene runs in the same frame, from its start plus the carry and this step.
    city.run_frame(&dt, g_render, &fs);
    EXPECT_NEAR(city.local_time, 0.02 + 0.01, 1e-9);

    // A later frame leaves the finished boat scene at its gate.
    const double local = scene->local_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->local_time, local);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    scene_carry = 0;
}

}  // namespace
