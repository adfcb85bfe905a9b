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
#include "png_io.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "scenes/part_boat.h"
#include "scenes/part_rail.h"

namespace {

constexpr int render_w = 480, render_h = 270;

struct picture {
    std::vector<unsigned char> rgba;
    double mean() const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return rgba.empty() ? 0 : sum / (rgba.size() / 4);
    }
    double difference(const picture& other) const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
        return sum / double(rgba.size());
    }
};

picture picture_read() {
    picture out;
    out.rgba.resize(size_t(render_w) * render_h * 4);
    glBindTexture(GL_TEXTURE_2D, texture_name(g_render, 0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return out;
}

void picture_write(const picture& pic, const std::string& name) {
    const char* dir = std::getenv("TALVERA_RAIL_CAPTURE");
    if (!dir) return;
    png_io::write(std::string(dir) + "/" + name + ".png", png_io::from_gl(pic.rgba.data(), render_w, render_h, 4));
}

// Loads a scene from the run directory with the chain's render targets in place.
template <class scene_type>
bool scene_load(scene_type& scene) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(TALVERA_RUN_DIR) != 0) return false;
    frame_state loading{};
    loading.sequence_mode = 0;  // also makes the scene create the targets' textures
    g_render.current_frame_state = &loading;
    scene.load_scene(g_render);
    g_render.current_frame_state = nullptr;
    // Loading leaves a target's resolve framebuffer bound; a frame starts on the window.
    bind_screen(g_render);
    return chdir(previous) == 0;
}

class rail_scene_gl : public gl_test {
protected:
    static part_rail* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        g_screen.render_width = render_w;
        g_screen.render_height = render_h;
        create_render_target(g_render, 0, render_w, render_h, 4);
        create_render_target(g_render, 1, render_w / 4, render_h / 4, 0);
        create_render_target(g_render, 2, render_w / 2, render_h / 2, 0);
        if (!scene) {
            scene = new part_rail();
            ASSERT_TRUE(scene_load(*scene));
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
        {part_rail::fx_bridge2 + 1, "fireplace"},      {part_rail::fx_bridge2 + 1, "fireplacealpha"},
        {part_rail::fx_bridge2 + 1, "focus"},          {part_rail::fx_train_old2, "ModelViewObject"},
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
    ASSERT_TRUE(scene_load(boat));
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
