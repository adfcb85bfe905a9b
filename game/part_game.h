// The rail-shooter game, played instead of the show in game mode (mode word -1, --game), as the
// only scene: a helicopter flies down a half-pipe track of cogs and perforated plates, past
// signs that announce the stages, shooting enemies and collecting pickups for 203 s of game
// time; the score and life stand at the top of the picture. The rules are in
// game/game_rules.h and the controls in game/game_input.h; this file holds the game's assets,
// its sounds and its drawing: builders of the records (sequence/scene_record.h) of what it draws,
// pure functions of the game's state, which frame_draw submits.
//
// Use: start-up creates it in scene slot 0 and calls load_scene; the dispatcher calls run_frame
// every frame, with the steering, fire and right-button fields of the frame record filled from
// the player's controls. There is no gate and no end: the game starts again after every lost or
// won run until the program is left with escape or the close box. In a frame that is only run
// for its timing (a capture before its first frame) the rules run and nothing is drawn; the
// drawing never changes the random generator's state that the rules see.
//
// Sound: the music and four effects through platform/sound.h, unless the soundtrack is switched
// off (--mute) or a capture runs (no real time). Without a sound device the load shows the
// show's message (sequence/clock.h: the sound layer's reason, and that --mute plays without
// sound) and the program ends with exit code 1; a sound file that cannot be played likewise,
// naming the file and the problem. Missing textures or effect files
// end the program after their loaders' messages; a missing mesh draws nothing.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/game_rules.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "render/compositor.h"
#include "sequence/parts.h"
#include "sequence/scene_kit.h"
#include "sequence/scene_record.h"

struct render_context;
struct sound_sample;

// The sign texts, by kind (empty for kinds that are not signs).
const char* game_sign_text(int32_t kind);
// Where a sign's text stands (x, y of draw_spinning_text at the sign's z) and how bright it is
// at game time t; the title's two lines are asked for with line 0 and 1.
struct game_sign_place {
    double x = 0, y = 0;
    double fade = 1;
};
game_sign_place game_sign_at(int32_t kind, int line, double t);
// The life display: the energy in percent, its integer part held to 0..100.
int game_life_percent(double energy);
// The mesh index (0..9 for sprite1..sprite11 without sprite4) of a kind, or -1 for none.
int game_kind_mesh(int32_t kind);

class part_game : public parts {
public:
    part_game();
    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) override;
    void load_scene(render_context& ctx) override;
    std::vector<scene_asset> assets() override;

    // Slots of the game.
    static constexpr int32_t image_base = 7000;
    static constexpr int32_t box_model = 16;
    static constexpr int32_t model_texture = 7001;
    static constexpr int32_t fx_model = 7002;
    static constexpr int32_t fx_track = 7034;   // gears and track plates ("holes")
    static constexpr int32_t fx_sign = 7042;    // the spinning sign letters
    static constexpr int32_t fx_sprite = 7046;  // objects and helicopter ("planecut")
    static constexpr int32_t fx_blur = 7023;
    static constexpr int32_t fx_blur_fov = 7029;
    static constexpr int32_t fx_circle = 7021;
    static constexpr int32_t fx_bend = 7031;
    static constexpr int32_t fx_wire = 7027;
    static constexpr int32_t fx_reduce = 7025;
    static constexpr int32_t fx_glow = 7019;
    static constexpr compositor_programs compositor{fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow};
    static constexpr int object_mesh_count = 10;
    static constexpr const char* music_file = "music//Ferlam - Morvane.mp3";

    recorded_path tremor_path;
    frame_state frame_copy{};  // the frame record as it was at the head of this frame
    game_state state;
    mesh helicopter_mesh;
    mesh gear_mesh;
    mesh track_mesh;
    mesh object_meshes[object_mesh_count];
    // The GL context the helicopter's part lists (game_helicopter_list_names) were compiled in;
    // 0 before the first draw. They are compiled again in a new context.
    uint64_t heli_lists_context = 0;

    bool sound_on = false;
    sound_sample* samples[5] = {};  // music, then effects 1..4

    // Development output: one trace line per frame (game/game_input.h) when set.
    std::FILE* trace = nullptr;
    int64_t frame_number = 0;

private:
    void sounds_load();
    void sounds_play(const game_sounds& sounds);
    // One frame's picture: target 0, the records below submitted as they are built, the
    // compositor onto the window.
    void frame_draw(render_context& ctx, double right_v, double up_v);
};

// Every object block primes its effect with the box model and the background picture.
constexpr effect_priming game_priming{part_game::box_model, part_game::image_base + 90, part_game::image_base + 90};

// The records of one frame's picture, in the order frame_draw submits them.
// Stars over the open half of the tube (drawn without depth testing), the glow of a distant
// light ahead and two clouds.
star_dome game_star_dome(const vec3& eye);
std::vector<sprite_record> game_sky_sprites(const vec3& eye, double t);
// Part `part` of the helicopter (0 tail rotor, 1 main rotor, 2 body; display list lists + part),
// cut away from the tail as its energy drops, rolled with the bank, rising after 193 s; part 0
// primes the effect for all three.
object_record game_helicopter_record(const game_state& state, int part, int32_t lists);
// The track's effect with the plates' pulsing openings, a plate at z, and cog ring k (the first
// ring sets the rings' openings for the rest).
object_record game_track_use(double t);
object_record game_plate_record(double z, mesh& plate);
object_record game_ring_record(double t, double k, bool first, mesh& ring);
// The objects' effect, whether an object is drawn (alive, with a mesh, within reach of the eye's
// z; shots nearer), and its record: the cut and its culling only where they differ from the
// object before (`planecut_set` carries it on), standing on the half-pipe, lit up by a hit.
object_record game_objects_use();
bool game_object_drawn(const game_object& o, double eye_z);
object_record game_object_record(const game_object& o, double& planecut_set, mesh meshes[]);
// A sign's spinning lines (the title has two) while they are shown, and the score and life
// display with its pulsing labels and its numbers over a black rim.
std::vector<text_record> game_sign_texts(const game_object& o, double t, double eye_z);
std::vector<text_record> game_score_texts(const game_state& state);
