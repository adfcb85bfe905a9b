// The game drawn for real from the generated run directory: pictures across a run (written as
// PNG files when TALVERA_GAME_CAPTURE names a folder), the parameters its effect files must
// declare, and frames that are drawn play exactly as frames that are not.
#include "platform/gl_api.h"
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/display_list_names.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "game/part_game.h"
#include "gl_fixture.h"
#include "png_io.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"

namespace {

constexpr int render_w = 480, render_h = 270;

std::vector<unsigned char> picture_read() { return window_rgba(render_w, render_h); }

double mean_grey(const std::vector<unsigned char>& rgba) {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
    return sum / double(rgba.size() / 4);
}

void picture_write(const std::vector<unsigned char>& rgba, const std::string& name) {
    const char* dir = std::getenv("TALVERA_GAME_CAPTURE");
    if (!dir) return;
    png_io::write(std::string(dir) + "/" + name + ".png", png_io::from_gl(rgba.data(), render_w, render_h, 4));
}

class game_gl : public gl_test {
protected:
    static part_game* game;

    static void SetUpTestSuite() {
        gl_test::SetUpTestSuite();
        g_screen.render_width = g_screen.window_width = render_w;
        g_screen.render_height = g_screen.window_height = render_h;
        // No sound device is needed: the game plays no sound with the soundtrack off.
        g_config.soundtrack = false;
        compositor_targets_create(g_render, render_w, render_h, 4);
        if (game) return;
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(TALVERA_RUN_DIR), 0);
        build_outline_font(g_render);
        frame_state loading{};
        g_render.current_frame_state = &loading;
        game = new part_game();
        game->load_scene(g_render);
        g_render.current_frame_state = nullptr;
        bind_screen(g_render);
        ASSERT_EQ(chdir(previous), 0);
    }

    // One frame with the helicopter steered to `lane` and fire held.
    static void frame(double lane, bool fire, double dt = 1.0 / 60) {
        frame_state& fs = g_frame_state;
        fs = frame_state{};
        fs.cam_pos[0] = 10 * lane * (render_w / 1280.0);
        fs.fire = fire ? 1 : 0;
        game->run_frame(&dt, g_render, &fs);
    }
};

part_game* game_gl::game = nullptr;

TEST_F(game_gl, frames_across_a_run_show_the_game) {
    ASSERT_GE(game->helicopter_mesh.groups.size(), 3u) << "the helicopter mesh is missing";
    for (double t : {2.0, 10.0, 40.0, 80.0, 120.0, 175.0, 200.0}) {
        game->state.game_time = t;
        frame(0.5 + 0.3 * std::sin(t), true);
        const std::vector<unsigned char> pic = picture_read();
        char name[32];
        std::snprintf(name, sizeof name, "game_%05.1f", t);
        picture_write(pic, name);
        EXPECT_GT(mean_grey(pic), 4.0) << "picture at game time " << t << " is black";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at game time " << t;
    }
    // The helicopter's parts went into the names kept for them, away from any mesh's.
    for (uint32_t part = 0; part < 3; ++part) EXPECT_TRUE(glIsList(game_helicopter_list_names + part)) << part;
}

TEST_F(game_gl, effect_files_declare_the_parameters_the_game_sets) {
    struct declared {
        int slot;
        const char* name;
    };
    const declared table[] = {
        {game->fx_sprite + 1, "planecut"}, {game->fx_sprite + 1, "cutaxis"}, {game->fx_sprite + 1, "cutfrom"},
        {game->fx_track + 1, "holes"},     {game->fx_sign + 1, "ttime"},
        {game->fx_sprite, "ModelViewObject"}, {game->fx_track, "ModelViewObject"},
        {game->fx_sign, "ModelViewObject"},   {game->fx_model, "ModelViewObject"},
        {game->fx_model + 1, "decal"},        {game->fx_bend, "alpha"},
        {game->fx_bend, "RightV"},            {game->fx_bend, "UpV"},
    };
    for (const declared& d : table) {
        EXPECT_TRUE(shader_program_valid(g_render.programs[d.slot])) << "slot " << d.slot;
        EXPECT_TRUE(bool(shader_param_find(g_render.programs[d.slot], d.name)))
            << "slot " << d.slot << " does not use \"" << d.name << "\"";
    }
    for (int slot : {game->fx_blur, game->fx_blur_fov, game->fx_circle, game->fx_wire})
        EXPECT_TRUE(shader_program_valid(g_render.programs[slot])) << "slot " << slot;
}

// The drawing reseeds the generator for its own layouts; the rules must not notice.
TEST_F(game_gl, a_drawn_frame_plays_like_a_frame_run_only_for_its_timing) {
    game->state.game_time = 25;
    frame(0.4, false);
    // A row of obstacles along the way: a jolt, drawn from the generator, every frame.
    for (double z = game->state.track_z; z < game->state.track_z + 120; z += 5) {
        game_object o;
        o.place = vec3_make(0.4f, 0, float(z));
        o.kind = game_obstacle;
        o.alive = 1;
        game->state.objects.push_back(o);
    }
    const game_state start = game->state;
    const uint32_t generator = random15_state();
    auto run = [&](bool drawn) {
        game->state = start;
        random15_seed(generator);
        scene_drawing_skipped = !drawn;
        // Through the first wave with fire held, past the obstacles.
        int jolts = 0;
        for (int f = 0; f < 40; ++f) {
            frame(0.4, true);
            jolts += game->state.hazards_near > 0;
        }
        scene_drawing_skipped = false;
        EXPECT_GT(jolts, 20);
        return game->state;
    };
    const game_state drawn = run(true);
    const game_state skipped = run(false);
    EXPECT_EQ(drawn.score, skipped.score);
    EXPECT_EQ(drawn.energy, skipped.energy);
    EXPECT_EQ(drawn.bank, skipped.bank);
    ASSERT_EQ(drawn.objects.size(), skipped.objects.size());
    for (size_t i = 0; i < drawn.objects.size(); ++i) {
        EXPECT_EQ(drawn.objects[i].alive, skipped.objects[i].alive) << i;
        EXPECT_EQ(drawn.objects[i].place.x, skipped.objects[i].place.x) << i;
        EXPECT_EQ(drawn.objects[i].place.z, skipped.objects[i].place.z) << i;
        EXPECT_EQ(drawn.objects[i].health, skipped.objects[i].health) << i;
    }
}

}  // namespace
