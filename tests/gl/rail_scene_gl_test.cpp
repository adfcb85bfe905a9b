// The train on the bridge drawn for real from the generated run directory: its pictures across
// the scene (written as PNG files when TALVERA_RAIL_CAPTURE names a folder), the parameters its
// effect files must declare, the face-group lists it compiles, and the hand-over frame at 65.
#include "platform/gl_api.h"
#include <unistd.h>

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
#include "scenes/part_boat.h"
#include "scenes/part_rail.h"

namespace {

constexpr int render_w = 480, render_h = 270;

using scene_gl::picture;

picture picture_read() { return scene_gl::picture_read(render_w, render_h); }

void picture_write(const picture& pic, const std::string& name) {
    scene_gl::picture_write("TALVERA_RAIL_CAPTURE", name, pic, render_w, render_h);
}

class rail_scene_gl : public gl_test {
protected:
    static part_rail* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        scene_gl::targets_create(render_w, render_h);
        if (!scene) {
            scene = new part_rail();
            ASSERT_TRUE(scene_gl::scene_load(*scene));
        }
    }

    // Runs one frame that ends at local time t (no carry) and returns the final picture.
    static picture frame_at(double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_rail] = 1;
        scene_carry = 0;
        double dt = 1.0 / 60;
        scene->running_time = t - dt;
        scene->run_frame(&dt, g_render, &fs);
        return picture_read();
    }
};

part_rail* rail_scene_gl::scene = nullptr;

TEST_F(rail_scene_gl, frames_across_the_scene_show_it) {
    // The running gear, the crane over the hands, the pitching wagons, the head, the spin, the
    // settled wreck.
    for (double t : {4.9, 14.9, 25.9, 34.9, 44.9, 52.9, 59.9, 63.9}) {
        const picture pic = frame_at(t);
        char name[32];
        std::snprintf(name, sizeof name, "rail_%04.1f", t);
        picture_write(pic, name);
        EXPECT_NEAR(scene->local_time, t, 1e-9);
        EXPECT_GT(pic.mean(), 2.0) << "picture at t = " << t << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
}

TEST_F(rail_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {part_rail::fx_train_old2 + 1, "alphaengine"}, {part_rail::fx_train_old2 + 1, "upper"},
        {part_rail::fx_train_old2 + 1, "flames"},      {part_rail::fx_bridge2 + 1, "style"},
        {part_rail::fx_bridge2_fire + 1, "fireplace"}, {part_rail::fx_bridge2_fire + 1, "fireplacealpha"},
        {part_rail::fx_bridge2_fire + 1, "style"},     {part_rail::fx_bridge2 + 1, "focus"},
        {part_rail::fx_train_old2, "ModelViewObject"}, {part_rail::fx_bridge2_fire, "ModelViewObject"},
        {part_rail::fx_bridge2, "ModelViewObject"},    {part_rail::fx_hand, "ModelViewObject"},
        {part_rail::fx_head, "ModelViewObject"},       {part_rail::fx_engine, "ModelViewObject"},
        {part_rail::fx_bend, "alpha"},                 {part_rail::fx_bend, "RightV"},
        {part_rail::fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
    // The fire is compiled only into the fire band's variant: the other ribbons' program has none.
    EXPECT_FALSE(bool(shader_param_find(g_render.programs[part_rail::fx_bridge2 + 1], "fireplace")));
    // Every program the scene loads was built from its file, the unused ones too.
    for (int slot : {part_rail::fx_hand + 1, part_rail::fx_head + 1, part_rail::fx_engine + 1,
                     part_rail::fx_circle, part_rail::fx_blur_fov, part_rail::fx_motion, part_rail::fx_blur,
                     part_rail::fx_wire})
        EXPECT_TRUE(shader_program_valid(g_render.programs[slot])) << "slot " << slot;
}

TEST_F(rail_scene_gl, face_groups_are_compiled_into_their_lists) {
    for (int k = 0; k < part_rail::gear_list_count; ++k)
        EXPECT_TRUE(glIsList(GLuint(part_rail::gear_list_base + k))) << "list " << part_rail::gear_list_base + k;
    for (int k = 0; k < part_rail::wagon_list_count; ++k)
        EXPECT_TRUE(glIsList(GLuint(part_rail::wagon_list_base + k))) << "list " << part_rail::wagon_list_base + k;
    EXPECT_EQ(scene->rail_path.count, rail_path_points);
    EXPECT_EQ(scene->fan_paths[rail_fan_count - 1].count, rail_fan_points);
}

TEST_F(rail_scene_gl, hand_over_at_65_draws_nothing_and_starts_the_boat_scene) {
    part_boat boat;
    ASSERT_TRUE(scene_gl::scene_load(boat));
    const picture before = frame_at(64.9);

    frame_state& fs = g_frame_state;
    double dt = 0.02;
    scene_carry = 0.004;
    scene->running_time = 64.99;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_rail], 1);
    EXPECT_EQ(fs.active[chain_boat], 1);
    EXPECT_NEAR(scene_carry, 64.99 + 0.02 + 0.004 - 65, 1e-9);
    // The rail scene drew nothing in that frame: its last picture is untouched.
    EXPECT_EQ(picture_read().difference(before), 0.0);

    // The boat scene runs in the same frame, from its start plus this step and the carry.
    const double carry = scene_carry;
    boat.run_frame(&dt, g_render, &fs);
    EXPECT_NEAR(boat.local_time, -7.0 + 0.02 + carry, 1e-9);

    // A later frame leaves the finished rail scene at its gate.
    const double local = scene->local_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->local_time, local);
    scene_carry = 0;
}

}  // namespace
