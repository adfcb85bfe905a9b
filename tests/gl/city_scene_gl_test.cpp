// The city drawn for real from the generated run directory: its pictures across the scene
// (written as PNG files when TALVERA_CITY_CAPTURE names a folder), the parameters its effect
// files must declare, the shards built at load, and the hand-over frame to the closing scene.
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
#include "scenes/part_city.h"
#include "scenes/part_end.h"

namespace {

constexpr int render_w = 480, render_h = 270;

using scene_gl::picture;

picture picture_read() { return scene_gl::picture_read(render_w, render_h); }

void picture_write(const picture& pic, const std::string& name) {
    scene_gl::picture_write("TALVERA_CITY_CAPTURE", name, pic, render_w, render_h);
}

class city_scene_gl : public gl_test {
protected:
    static part_city* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        scene_gl::targets_create(render_w, render_h);
        if (!scene) {
            scene = new part_city();
            ASSERT_TRUE(scene_gl::scene_load(*scene));
        }
    }

    // Runs one frame that ends at local time t and returns the final picture (texture A).
    static picture frame_at(double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_city] = 1;
        scene_carry = 0;
        double dt = 1.0 / 60;
        scene->running_time = t - dt;
        scene->run_frame(&dt, g_render, &fs);
        return picture_read();
    }
};

part_city* city_scene_gl::scene = nullptr;

TEST_F(city_scene_gl, frames_across_the_scene_show_the_city) {
    // The fall, the roof, the lift-off, the low flight, the damaged machine, the burst, the wide
    // and low orbits, the tracking shot and the epilogue.
    for (double t : {2.0, 4.0, 10.0, 18.0, 28.0, 33.8, 38.0, 43.0, 49.0, 55.5}) {
        const picture pic = frame_at(t);
        char name[32];
        std::snprintf(name, sizeof name, "city_%04.1f", t);
        picture_write(pic, name);
        EXPECT_NEAR(scene->local_time, t, 1e-9);
        EXPECT_GT(pic.mean(), 3.0) << "picture at t = " << t << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
}

// Shards that the last frame posed away from their places.
int shards_moved(const mesh& m) {
    int moved = 0;
    for (const debris_piece& piece : m.pieces) {
        const vec3 d = piece.position - piece.rest_position;
        if (d.x * d.x + d.y * d.y + d.z * d.z > 1) ++moved;
    }
    return moved;
}

TEST_F(city_scene_gl, the_block_bursts_from_the_impact_and_the_nose_sheds) {
    ASSERT_FALSE(scene->city_crash_mesh.pieces.empty());
    ASSERT_FALSE(scene->heli_debris_mesh.pieces.empty());
    // Every shard's tracks hold six seconds at 20 samples a second after the rest samples.
    for (const mesh* m : {&scene->city_crash_mesh, &scene->heli_debris_mesh})
        for (const debris_piece& piece : m->pieces) ASSERT_EQ(piece.position_track.count, 130);

    // The faces two shards share inside the block are paired both ways (they are left out while
    // both shards rest); the block has an inside, so there are many.
    const std::vector<int32_t>& twin = scene->shard_twin;
    ASSERT_EQ(twin.size(), scene->city_crash_mesh.pieces.size() * 4);
    size_t paired = 0;
    for (size_t f = 0; f < twin.size(); ++f) {
        if (twin[f] < 0) continue;
        ++paired;
        ASSERT_EQ(twin[size_t(twin[f])], int32_t(f));
        ASSERT_NE(size_t(twin[f]) / 4, f / 4);
    }
    EXPECT_GT(paired, twin.size() / 4);

    // Half a second into the collapse nothing has left its place; a second later the shards
    // near the impact fly, the far ones still wait; from 36 all of them move.
    const size_t n = scene->city_crash_mesh.pieces.size();
    frame_at(32.9);
    EXPECT_EQ(shards_moved(scene->city_crash_mesh), 0);
    frame_at(34.5);
    const int moving = shards_moved(scene->city_crash_mesh);
    EXPECT_GT(moving, 0);
    EXPECT_LT(size_t(moving), n);
    frame_at(37);
    EXPECT_EQ(size_t(shards_moved(scene->city_crash_mesh)), n);

    // The nose only loosens at first, then pieces fall away.
    frame_at(25);
    EXPECT_EQ(shards_moved(scene->heli_debris_mesh), 0);
    frame_at(31.5);
    EXPECT_GT(shards_moved(scene->heli_debris_mesh), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(city_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {part_city::fx_projection + 1, "planecut"},
        {part_city::fx_city_towers + 1, "tick"},  {part_city::fx_city_towers + 1, "ttime"},
        {part_city::fx_city_shards + 1, "tick"},  {part_city::fx_city_shards + 1, "ttime"},
        {part_city::fx_city_towers, "ModelViewObject"},
        {part_city::fx_city2 + 1, "tick"},        {part_city::fx_city2 + 1, "ttime"},
        {part_city::fx_city2 + 1, "height"},
        {part_city::fx_boat + 1, "ttime"},
        {part_city::fx_heli + 1, "ttime"},        {part_city::fx_heli + 1, "posx"},
        {part_city::fx_city_water, "ModelViewObject"},  {part_city::fx_city2, "ModelViewObject"},
        {part_city::fx_boat, "ModelViewObject"},  {part_city::fx_heli, "ModelViewObject"},
        {part_city::fx_bend, "alpha"},            {part_city::fx_bend, "RightV"},
        {part_city::fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
    // Loaded but never drawn with: compiled all the same.
    for (int slot : {part_city::fx_projection, part_city::fx_train + 1, part_city::fx_circle,
                     part_city::fx_blur_fov})
        EXPECT_TRUE(shader_program_valid(g_render.programs[slot])) << "slot " << slot;
}

TEST_F(city_scene_gl, hand_over_at_59_draws_nothing_and_starts_the_closing_scene) {
    part_end end;
    ASSERT_TRUE(scene_gl::scene_load(end));
    const picture before = frame_at(58.9);

    frame_state& fs = g_frame_state;
    double dt = 0.02;
    scene->running_time = 58.99;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_city], 1);
    EXPECT_EQ(fs.active[chain_end], 1);
    EXPECT_NEAR(scene_carry, 0.01, 1e-9);
    // The city drew nothing in that frame: the last picture is untouched.
    EXPECT_EQ(picture_read().difference(before), 0.0);

    // The closing scene runs in the same frame, from its start plus the carry and this step.
    end.run_frame(&dt, g_render, &fs);
    EXPECT_NEAR(end.local_time, 0.02 + 0.01, 1e-9);

    // A later frame leaves the finished city at its gate.
    const double local = scene->local_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->local_time, local);
    scene_carry = 0;
}

}  // namespace
