// The truck scene drawn for real from the generated run directory: its pictures across the
// scene and its replays (written as PNG files when TALVERA_TRUCK_CAPTURE names a folder), the
// parameters its effect files must declare, and the hand-over to the rail scene.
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
#include "png_io.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "scenes/part_truck.h"

namespace {

constexpr int render_w = 480, render_h = 270;

using scene_gl::picture;

picture picture_read() { return scene_gl::picture_read(render_w, render_h); }

void picture_write(const picture& pic, const std::string& name) {
    scene_gl::picture_write("TALVERA_TRUCK_CAPTURE", name, pic, render_w, render_h);
}

class truck_scene_gl : public gl_test {
protected:
    static part_truck* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        scene_gl::targets_create(render_w, render_h);
        if (!scene) {
            scene = new part_truck();
            ASSERT_TRUE(scene_gl::scene_load(*scene));
        }
    }

    // Runs one frame that ends at running time r and returns the final picture (texture A).
    static picture frame_at_running(double r) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_truck] = 1;
        scene_carry = 0;
        double dt = 1.0 / 60;
        scene->running_time = r - dt;
        scene->run_frame(&dt, g_render, &fs);
        return picture_read();
    }
};

part_truck* truck_scene_gl::scene = nullptr;

TEST_F(truck_scene_gl, frames_across_the_scene_and_its_replays_show_it) {
    ASSERT_FALSE(scene->wreck_mesh.pieces.empty());
    ASSERT_EQ(scene->truck_halves_mesh.groups.size(), 2u);
    EXPECT_GT(scene->column_radius, 0);
    struct moment {
        double r, t;
    };
    // The start, the honeycomb growing in, the lamps stuttering on, every later shot, the
    // crash and its two replays.
    const moment moments[] = {{-7, -7},   {2.5, 2.5},   {6.45, 6.45}, {14, 14},     {20, 20},
                              {30, 30},   {40, 40},     {50, 50},     {57.9, 57.9}, {61.8, 61.8},
                              {64.2, 62.2}, {66.2, 62.2}, {68, 64}};
    for (const moment& m : moments) {
        const picture pic = frame_at_running(m.r);
        char name[32];
        std::snprintf(name, sizeof name, "truck_r%+06.2f", m.r);
        picture_write(pic, name);
        EXPECT_NEAR(scene->local_time, m.t, 1e-9) << "r = " << m.r;
        EXPECT_GT(pic.mean(), 4.0) << "picture at r = " << m.r << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at r = " << m.r;
    }
    // The replays show the same local moment from other shots.
    const picture first = frame_at_running(62.2);
    const picture second = frame_at_running(64.2);
    const picture third = frame_at_running(66.2);
    EXPECT_GT(first.difference(second), 3.0);
    EXPECT_GT(second.difference(third), 3.0);
}

TEST_F(truck_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {part_truck::fx_road + 1, "alpha2"},         {part_truck::fx_road + 1, "alphaplane2"},
        {part_truck::fx_road, "Reduction"},          {part_truck::fx_bridge_road + 1, "alpha2"},
        {part_truck::fx_bridge_road + 1, "alphaplane2"}, {part_truck::fx_bridge_road, "Reduction"},
        {part_truck::fx_truck + 1, "alpha2"},        {part_truck::fx_truck + 1, "alphaplane2"},
        {part_truck::fx_truck + 1, "doit"},          {part_truck::fx_truck, "Reduction"},
        {part_truck::fx_truck_light + 1, "alpha2"},  {part_truck::fx_truck_light + 1, "alphaplane2"},
        {part_truck::fx_truck_light, "Reduction"},   {part_truck::fx_bike + 1, "alphaplane2"},
        {part_truck::fx_hex + 1, "doit"},            {part_truck::fx_hex + 1, "column_radius"},
        {part_truck::fx_hex + 1, "column_top"},      {part_truck::fx_hex, "Shrink"},
        {part_truck::fx_hex_piece + 1, "doit"},
        {part_truck::fx_tholos + 1, "doit"},         {part_truck::fx_bend, "alpha"},
        {part_truck::fx_bend, "RightV"},             {part_truck::fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
    // Every object effect takes the object's transform; the unused pair still compiles.
    for (int p : {part_truck::fx_road, part_truck::fx_bridge_road, part_truck::fx_bike, part_truck::fx_truck,
                  part_truck::fx_wreck, part_truck::fx_truck_light, part_truck::fx_hex,
                  part_truck::fx_hex_piece, part_truck::fx_tholos, part_truck::fx_train_old,
                  part_truck::fx_boat_old}) {
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[p], "ModelViewObject"))) << "slot " << p;
        EXPECT_TRUE(shader_program_valid(g_render.programs[p + 1])) << "slot " << p + 1;
    }
}

TEST_F(truck_scene_gl, end_at_running_time_70_draws_nothing_and_starts_the_rail_scene) {
    const picture before = frame_at_running(69.9);
    frame_state& fs = g_frame_state;
    double dt = 0.125;
    scene->running_time = 69.875;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_truck], 1);
    EXPECT_EQ(fs.active[chain_rail], 1);
    EXPECT_DOUBLE_EQ(scene_carry, 0.0);
    // The truck scene drew nothing in that frame: the last picture is untouched.
    EXPECT_EQ(picture_read().difference(before), 0.0);

    // A later frame leaves the finished scene at its gate.
    const double running = scene->running_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->running_time, running);
    scene_carry = 0;
}

}  // namespace
