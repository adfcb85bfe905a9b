// The opening scene drawn for real from the generated run directory: its frames at chosen local
// times (written as PNG files when TALVERA_VIDEO_CAPTURE names a folder) and its hand-over frame.
#include "platform/gl_api.h"
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/show_config.h"
#include "gl_fixture.h"
#include "png_io.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "scenes/part_video.h"

namespace {

// Small enough for the software renderer; TALVERA_VIDEO_WIDTH makes larger pictures to look at.
const int render_w = std::getenv("TALVERA_VIDEO_WIDTH") ? std::atoi(std::getenv("TALVERA_VIDEO_WIDTH")) : 480;
const int render_h = render_w * 9 / 16;

struct picture {
    std::vector<unsigned char> rgba;
    // Mean grey level (0..255) of the rectangle given in fractions of the picture.
    double mean(double x0, double y0, double x1, double y1) const {
        double sum = 0;
        int n = 0;
        for (int y = int(y0 * render_h); y < int(y1 * render_h); ++y)
            for (int x = int(x0 * render_w); x < int(x1 * render_w); ++x) {
                const unsigned char* p = &rgba[(size_t(y) * render_w + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        return n ? sum / n : 0;
    }
};

class video_scene_gl : public gl_test {
protected:
    static part_video* scene;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        if (scene) return;
        // The window's initial state, as the program's GL set-up leaves it.
        glShadeModel(GL_SMOOTH);
        glClearDepth(1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        g_screen.render_width = render_w;
        g_screen.render_height = render_h;
        compositor_targets_create(g_render, render_w, render_h, 4);
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
        frame_state loading{};
        loading.sequence_mode = 1;
        g_render.current_frame_state = &loading;
        scene = new part_video();
        scene->load_scene(g_render);
        ASSERT_EQ(chdir(previous), 0);
        g_render.current_frame_state = nullptr;
        // Loading leaves a target's resolve framebuffer bound; the first frame must start on the
        // window, or restoring the saved draw buffer at the frame's end is an invalid operation.
        bind_screen(g_render);
    }

    // Runs one frame that ends at local time t and returns the final picture (texture A).
    static picture frame_at(double t) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.sequence_mode = 1;
        fs.active[chain_video] = 1;
        double dt = 1.0 / 60;
        const double before = t - dt * (t - dt >= video_speed_up_from ? video_speed_up : 1.0);
        scene->running_time = before;
        scene->run_frame(&dt, g_render, &fs);
        picture out;
        out.rgba = window_rgba(render_w, render_h);
        if (const char* dir = std::getenv("TALVERA_VIDEO_CAPTURE"))
            png_io::write(std::string(dir) + "/video_" + std::to_string(int(t * 10 + 0.5)) + ".png",
                          png_io::from_gl(out.rgba.data(), render_w, render_h, 4));
        return out;
    }
};

part_video* video_scene_gl::scene = nullptr;

// All captured frames on one picture, three to a row, for looking at the whole scene at once.
void contact_sheet(std::vector<picture>& frames, const std::string& dir) {
    const int rows = int(frames.size() + 2) / 3;
    png_io::image sheet(3 * render_w, rows * render_h, 3);
    for (size_t i = 0; i < frames.size(); ++i) {
        const png_io::image frame = png_io::from_gl(frames[i].rgba.data(), render_w, render_h, 4);
        const int left = int(i % 3) * render_w, top = int(i / 3) * render_h;
        for (int y = 0; y < render_h; ++y)
            for (int x = 0; x < render_w; ++x)
                for (int c = 0; c < 3; ++c) sheet.at(left + x, top + y)[c] = frame.at(x, y)[c];
    }
    png_io::write(dir + "/video_sheet.png", sheet);
}

// The scene opens in the dark, its walls wake and light up from about local 5, and it sinks back
// into the dark before it hands over: a wall effect that draws nothing, a dead light or a scene
// that never fades shows up in the brightness of these frames.
TEST_F(video_scene_gl, frames_open_dark_light_up_and_fade_out) {
    ASSERT_FALSE(scene->debris_mesh.pieces.empty());
    std::vector<double> times = {0.5, 2, 8, 15, 22, 27, 31, 36, 38.5};
    std::vector<picture> frames;
    for (double t : times) frames.push_back(frame_at(t));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_GT(frames[i].mean(0, 0, 1, 1), 1.0) << "black frame at local " << times[i];
    const double opening = frames[1].mean(0, 0, 1, 1), lit = frames[3].mean(0, 0, 1, 1);
    const double late = frames[5].mean(0, 0, 1, 1), last = frames[8].mean(0, 0, 1, 1);
    EXPECT_GT(lit, 3 * opening) << "the walls do not light up by local 15";
    EXPECT_LT(last, late / 3) << "the picture does not fade towards the hand-over";
    if (const char* dir = std::getenv("TALVERA_VIDEO_CAPTURE")) contact_sheet(frames, dir);
}

// The shards' spins are drawn at load after the render targets' noise, whose length depends on
// the render size; the scene seeds the generator first, so a start-up at another size turns the
// shards the same way.
TEST_F(video_scene_gl, shard_spins_do_not_depend_on_the_render_size) {
    const int other_w = 320, other_h = 180;
    g_screen.render_width = other_w;
    g_screen.render_height = other_h;
    compositor_targets_create(g_render, other_w, other_h, 4);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
    frame_state loading{};
    loading.sequence_mode = 1;
    g_render.current_frame_state = &loading;
    part_video other;
    other.load_scene(g_render);
    ASSERT_EQ(chdir(previous), 0);
    g_render.current_frame_state = nullptr;
    // Back to the suite's size for the other tests.
    g_screen.render_width = render_w;
    g_screen.render_height = render_h;
    compositor_targets_create(g_render, render_w, render_h, 4);
    attach_scene_target_textures(g_render, render_w, render_h, picture_slot, second_output_slot, glow_slot,
                                 blur_slot);
    bind_screen(g_render);

    const std::vector<debris_piece>& a = scene->debris_mesh.pieces;
    const std::vector<debris_piece>& b = other.debris_mesh.pieces;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].spin_axis.x != b[i].spin_axis.x || a[i].spin_axis.y != b[i].spin_axis.y ||
            a[i].spin_axis.z != b[i].spin_axis.z || a[i].spin_rate != b[i].spin_rate)
            ++differing;
    EXPECT_EQ(differing, 0u) << "of " << a.size() << " shards";
}

// In the frame that reaches local 39 the scene scales the step, hands over and draws nothing.
TEST_F(video_scene_gl, hand_over_frame_draws_nothing) {
    bind_screen(g_render);
    glViewport(0, 0, 256, 256);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    frame_state& fs = g_frame_state;
    fs = frame_state{};
    fs.sequence_mode = 1;
    fs.active[chain_video] = 1;
    scene->running_time = 38.995;
    double dt = 1.0 / 60;
    scene_carry = 0;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_DOUBLE_EQ(dt, 1.1 / 60);
    EXPECT_EQ(fs.finished[chain_video], 1);
    EXPECT_EQ(fs.active[chain_video + 1], 1);
    EXPECT_NEAR(scene_carry, 38.995 + 1.1 / 60 - 39, 1e-12);
    unsigned char px[4] = {};
    glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_NEAR(px[0], 64, 1);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_NEAR(px[2], 191, 1);

    // Finished: later frames return at the gate without advancing.
    const double held = scene->local_time;
    scene->run_frame(&dt, g_render, &fs);
    EXPECT_EQ(scene->local_time, held);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
