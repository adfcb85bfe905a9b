// The motorcycle ride drawn for real from the generated run directory: its pictures across the
// ride (written as PNG files when TALVERA_MOTOR_CAPTURE names a folder), the parameters its
// effect files must declare, the hand-over frame, and a run without the height image.
#include "platform/gl_api.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "base/show_config.h"
#include "gl_fixture.h"
#include "png_io.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "scenes/part_motor.h"
#include "scenes/part_truck.h"

namespace {

constexpr int render_w = 480, render_h = 270;

struct picture {
    std::vector<unsigned char> rgba;
    // Mean grey level (0..255) of the rectangle given in fractions of the picture (y from the top).
    double mean(double x0, double y0, double x1, double y1) const {
        double sum = 0;
        int n = 0;
        for (int y = int(y0 * render_h); y < int(y1 * render_h); ++y)
            for (int x = int(x0 * render_w); x < int(x1 * render_w); ++x) {
                const unsigned char* p = &rgba[(size_t(render_h - 1 - y) * render_w + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        return n ? sum / n : 0;
    }
    double difference(const picture& other) const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
        return sum / double(rgba.size());
    }
};

picture picture_read() {
    picture out;
    out.rgba = window_rgba(render_w, render_h);
    return out;
}

void picture_write(const picture& pic, const std::string& name) {
    const char* dir = std::getenv("TALVERA_MOTOR_CAPTURE");
    if (!dir) return;
    png_io::write(std::string(dir) + "/" + name + ".png", png_io::from_gl(pic.rgba.data(), render_w, render_h, 4));
}

// Loads a scene from `dir` with the chain's render targets in place.
part_motor* scene_load(const std::string& dir) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(dir.c_str()) != 0) return nullptr;
    frame_state loading{};
    loading.sequence_mode = 0;  // also makes the scene create the targets' textures
    g_render.current_frame_state = &loading;
    part_motor* scene = new part_motor();
    scene->load_scene(g_render);
    g_render.current_frame_state = nullptr;
    // Loading leaves a target's resolve framebuffer bound; a frame starts on the window.
    bind_screen(g_render);
    if (chdir(previous) != 0) return nullptr;
    return scene;
}

// A copy of the run directory made of links, without the height image.
std::string run_dir_without_height_image() {
    char pattern[] = "/tmp/motor_no_height_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return {};
    const std::string dir = made, run = TALVERA_RUN_DIR;
    for (const char* sub : {"meshes", "cgeffects", "music", "test_video2"})
        if (symlink((run + "/" + sub).c_str(), (dir + "/" + sub).c_str()) != 0) return {};
    mkdir((dir + "/textures").c_str(), 0755);
    DIR* textures = opendir((run + "/textures").c_str());
    if (!textures) return {};
    while (dirent* entry = readdir(textures)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "bouno1.png") continue;
        if (symlink((run + "/textures/" + name).c_str(), (dir + "/textures/" + name).c_str()) != 0)
            return {};
    }
    closedir(textures);
    return dir;
}

// Removes the links and folders made by run_dir_without_height_image.
void run_dir_remove(const std::string& dir) {
    if (DIR* textures = opendir((dir + "/textures").c_str())) {
        while (dirent* entry = readdir(textures)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((dir + "/textures/" + name).c_str());
        }
        closedir(textures);
    }
    rmdir((dir + "/textures").c_str());
    for (const char* sub : {"meshes", "cgeffects", "music", "test_video2"}) unlink((dir + "/" + sub).c_str());
    rmdir(dir.c_str());
}

class motor_scene_gl : public gl_test {
protected:
    static part_motor* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        g_screen.render_width = render_w;
        g_screen.render_height = render_h;
        compositor_targets_create(g_render, render_w, render_h, 4);
        if (!scene) scene = scene_load(TALVERA_RUN_DIR);
        ASSERT_NE(scene, nullptr);
    }

    // Runs one frame of `s` that ends at local time t and returns the final picture (the window).
    static picture frame_at(part_motor* s, double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_motor] = 1;
        scene_carry = 0;
        double dt = 1.0 / 60;
        s->running_time = t - dt;
        s->run_frame(&dt, g_render, &fs);
        return picture_read();
    }
};

part_motor* motor_scene_gl::scene = nullptr;

TEST_F(motor_scene_gl, frames_across_the_ride_show_the_scene) {
    // Local times chosen to cover the intro orbit, the wheelie, every later shot and the end.
    for (double t : {-33.0, -20.0, -12.0, -8.0, -3.0, 2.0, 7.0, 12.0, 20.0, 27.0}) {
        const picture pic = frame_at(scene, t);
        char name[32];
        std::snprintf(name, sizeof name, "motor_%+06.1f", t);
        picture_write(pic, name);
        EXPECT_NEAR(scene->local_time, t, 1e-9);
        EXPECT_GT(pic.mean(0, 0, 1, 1), 4.0) << "picture at t = " << t << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at t = " << t;
    }
}

TEST_F(motor_scene_gl, effect_files_declare_the_parameters_the_scene_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {scene->fx_room + 1, "alpha2"},
        {scene->fx_room_cut + 1, "alpha2"},    {scene->fx_room_cut + 1, "ttime"},
        {scene->fx_room_cut + 1, "alphaplane"}, {scene->fx_room_cut + 1, "alphaplane2"},
        {scene->fx_room_cut, "Reduction"},
        {scene->fx_road + 1, "alpha2"},        {scene->fx_road + 1, "alphaplane2"},
        {scene->fx_road, "Reduction"},
        {scene->fx_height + 1, "alphaplane2"}, {scene->fx_height + 1, "doit"},
        {scene->fx_bike + 1, "alphaplane2"},
        {scene->fx_intro + 1, "alphaplane2"},  {scene->fx_intro + 1, "doit"},
        {scene->fx_room, "ModelViewObject"},   {scene->fx_room_cut, "ModelViewObject"},
        {scene->fx_road, "ModelViewObject"},   {scene->fx_bike, "ModelViewObject"},
        {scene->fx_height, "ModelViewObject"}, {scene->fx_intro, "ModelViewObject"},
        {scene->fx_bend, "alpha"},             {scene->fx_bend, "RightV"},
        {scene->fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
}

TEST_F(motor_scene_gl, hand_over_at_29_draws_nothing_and_starts_the_truck_scene) {
    part_truck truck;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
    truck.load_scene(g_render);
    ASSERT_EQ(chdir(previous), 0);
    bind_screen(g_render);
    const picture before = frame_at(scene, 28.9);

    frame_state& fs = g_frame_state;
    double dt = 0.02;
    scene->running_time = 28.99;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(fs.finished[chain_motor], 1);
    EXPECT_EQ(fs.active[chain_truck], 1);
    EXPECT_NEAR(scene_carry, 0.01, 1e-9);
    // The motor scene drew nothing in that frame: the last picture is untouched.
    EXPECT_EQ(picture_read().difference(before), 0.0);

    // The truck scene runs in the same frame, from its start plus the carry and this step.
    truck.run_frame(&dt, g_render, &fs);
    EXPECT_NEAR(truck.local_time, -8.0 + 0.02 + 0.01, 1e-9);

    // A later frame leaves the finished motor scene at its gate.
    const double local = scene->local_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->local_time, local);
    scene_carry = 0;
}

TEST_F(motor_scene_gl, missing_height_image_leaves_the_terrain_out) {
    const std::string dir = run_dir_without_height_image();
    ASSERT_FALSE(dir.empty());
    part_motor* bare = scene_load(dir);
    run_dir_remove(dir);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->height_image.pixels, nullptr);
    ASSERT_NE(scene->height_image.pixels, nullptr);

    // Frames with the first and the second terrain draw, and differ from the full scene's.
    for (double t : {2.0, 12.0}) {
        const picture without = frame_at(bare, t);
        const picture with = frame_at(scene, t);
        EXPECT_GT(without.mean(0, 0, 1, 1), 2.0) << "t = " << t;
        EXPECT_GT(with.difference(without), 1.0) << "t = " << t;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
