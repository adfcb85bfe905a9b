// The rules of the rail-shooter game, without drawing: the helicopter flies at constant speed
// down a half-pipe track (the lower half of a tube of radius 20 along +z), moves around the
// half-pipe's cross-section, fires missiles forward, collects energy and rapid-fire pickups and
// must survive enemies, obstacles and enemy shots for 203 s of game time. Energy is the life
// bar: it drains near hazards, and when it runs out the run starts again from the beginning
// with the score at 0; reaching the end adds a bonus and starts the track again with the score
// kept.
//
// Use: game_reset once after loading; then every frame game_frame_begin (clock, lane, camera,
// bank), game_step_update (music cue, fire, motion, hazards, enemy fire, missile hits), drawing,
// and game_step_finish (losing and winning). game_frame runs all three for callers that draw
// nothing. The sounds a frame asks for are collected in a game_sounds list that the caller
// plays in order. The level layout and a few reactions draw from the program's random generator
// (base/random15.h), so a run depends only on its inputs, its time steps and the generator's
// state at the reset; the step reseeds the generator from the game time every frame.
//
// Units: lengths in track units, times in seconds. Two clocks run: `step` is the frame's time
// step as the dispatcher hands it in and drives all motion, ages and drains; the game time runs
// 10 % faster and drives the track position and the level's timeline.
//
// Nothing here fails or touches OpenGL. Main thread only (the generator is global).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vec_math.h"

enum game_kind : int32_t {
    game_enemy = 0,            // weaves across the track, fires every 3 s
    game_crawler = 1,          // weaves slowly, does not fire
    game_missile = 2,          // the player's
    game_jumper = 3,           // springs up from under the track
    game_sign_ready = 4,       // "Get Ready"
    game_sign_stage2 = 5,
    game_sign_stage3 = 6,
    game_sign_stage4 = 7,
    game_boss = 8,
    game_enemy_shot = 9,
    game_fighter = 10,         // weaves fast, fires every 0.8 s; the level places none
    game_sign_accomplished = 11,
    game_title = 12,           // the title sign, passed in the first seconds
    game_obstacle = 13,
    game_energy_pickup = 14,
    game_rapid_fire_pickup = 15,
    game_kind_count = 16,
};

constexpr double game_track_radius = 20;
constexpr double game_track_speed = 30;        // track units per second of game time
constexpr double game_clock_rate = 1.1;        // game seconds per step second
constexpr double game_grace_time = 5;          // no drain before this game time
constexpr double game_hazard_reach = 10;       // hazards and pickups act within this distance
constexpr double game_missile_reach = 5;       // missiles hit within this distance
constexpr double game_drain_rate = 0.2;        // energy per second per hazard in reach
constexpr double game_lose_energy = 0.01;
constexpr double game_win_time = 203;
constexpr double game_win_bonus = 1000;
constexpr double game_music_cue_time = 166;
constexpr double game_boss_advance_time = 165; // from here the boss flies ahead at 20 units/s
constexpr double game_boss_decay_time = 185;   // from here the boss loses 0.1 health per second
constexpr double game_fire_interval = 0.4;
constexpr double game_rapid_fire_interval = 0.05;
constexpr int game_rapid_fire_shots = 6;
constexpr double game_rapid_fire_seconds = 5;
constexpr double game_shot_life = 2;           // seconds of age for missiles and enemy shots
constexpr double game_shot_speed = 200;
constexpr double game_missile_damage = 5;      // health per second per missile in reach
constexpr double game_boss_recovery = 2;       // the boss heals this much of it back
constexpr double game_shot_health = 1000000;

// Everything on the track, copied by value; slots of dead objects are reused.
struct game_object {
    vec3 place{};          // x = lane (clamped to 0..1 when used), y unused, z = along the track
    int32_t kind = 0;
    uint8_t alive = 0;
    double health = 1;     // dies below 0.0001
    double age = 0;        // grows by (phase x 0.1 + 1) x step
    double phase = 0;      // random per placed object, 0 for shots
    double height = 0;     // added to the position's y
    double fire_timer = 0; // grows by (phase x 0.2 + 1) x step
    double flash = 0;      // 1 on a hit, falls by 1.5 per second
};

// The inputs of one frame as the game reads them from its copy of the frame record, after the
// window-size scaling: the lane is 0.1 x x, the pull-back 2 x y; z scales the game clock by
// (25 z + 1) and raises the camera (the frame head sets it to 0).
struct game_frame_input {
    double x = 0, y = 0, z = 0;
    bool fire = false;
    bool right_button = false;  // refills the energy at the start of the frame
};

// A sound the frame asks for: channel 0 back to its start (the music, after a reset), or one of
// the samples 1..4 played on a free channel with every channel's volume set to 55 after it.
struct game_sound {
    bool restart_music = false;
    int sample = 0;
};
using game_sounds = std::vector<game_sound>;
constexpr int game_sound_volume = 55;

struct game_state {
    double game_time = 0;        // running time of the current run; 0 after every reset
    double lane = 0;             // helicopter position around the half-pipe, 0..1
    double lane_prev = 0;
    vec3 heli_pos{1, 0, 0, 0};   // x, y from the lane, z from the track
    double track_z = 0;          // 30 x game time, less the pull-back
    double energy = 1;           // 1 = full, shown as 0..100
    double score = 0;            // shown as its integer part
    double rapid_fire_time = 0;  // rapid fire is on while above 0.001
    double fire_cooldown = 0;    // time since the last shot, capped at 1
    bool fire_latch = false;     // set while the fire input is held
    double bank = 0, bank_smooth = 0;  // helicopter roll from lane changes, and smoothed
    bool music_cue_played = false;
    std::vector<game_object> objects;
    std::vector<game_object> shots_this_frame;  // the missiles as moved in this frame
    double step = 0;             // this frame's step before the game clock's scaling

    // Kept for the presentation and the trace.
    double pull_back = 0;        // clamp(2 y, 0, 20) of this frame
    double speed_z = 0;          // input z of this frame
    double heli_energy = 1;      // the energy the helicopter is drawn with (before the frame's drain)
    int hazards_near = 0;        // hazards within reach in this frame's update
    bool fired = false;          // this frame's fire input shot (one volley)
    int run = 0;                 // resets since loading
};

// The place on the half-pipe: A = clamp(lane, 0, 1) pi + pi/2, (20 sin A, 20 cos A + height, z).
// Lane 0 is the rim at x = 20 (the left of the picture), 0.5 the bottom, 1 the rim at x = -20.
vec3 game_track_position(double lane, double height, double z);
vec3 game_object_position(const game_object& object);
// Whether a kind harms the helicopter within reach (pickups of rapid fire do until collected).
bool game_kind_is_hazard(int32_t kind);
// Whether missiles damage a kind.
bool game_kind_can_be_shot(int32_t kind);
bool game_kind_is_sign(int32_t kind);
// A kill is worth kind + 1 points whatever the frame rate: what it earned at 30 frames per
// second, where the points were once (kind + 1) x step x 30 and a slow machine scored more.
double game_kill_points(int32_t kind);

// The level's objects, in the layout order, each with health 1 and a random phase and fire
// timer; draws from the random generator.
void game_level_build(std::vector<game_object>& objects);
// Music back to its start, the level rebuilt, energy full, lane, bank and clock at 0. The score
// is kept.
void game_reset(game_state& state, game_sounds& sounds);

// The camera pull-back of the end: 0 until 170 s, 30 units from about 173.3 s to 180 s, back to
// 0 by about 183.3 s.
double game_camera_pull(double game_time);

struct game_camera {
    double eye[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double up[3] = {0, 1, 0};
};

// The head of a frame: the step (*frame_dt as handed in), the game clock (*frame_dt is scaled in
// place by (25 z + 1) x 1.1), the right button's refill, the lane, the track position with the
// pull-back, the bank. Returns the camera, already moved by the bank.
game_camera game_frame_begin(game_state& state, const game_frame_input& input, double* frame_dt);
// The game step up to the drawing of the objects: music cue, fire, the removal of one dead
// entry at the end, rapid fire, object motion with hazards and pickups, the reseed, enemy fire
// and missile hits.
void game_step_update(game_state& state, const game_frame_input& input, game_sounds& sounds);
// After drawing: a run without energy starts again with the score at 0; a run past 203 s gains
// the bonus and starts again with the score kept.
void game_step_finish(game_state& state, game_sounds& sounds);
// All of one frame without drawing.
game_camera game_frame(game_state& state, const game_frame_input& input, double* frame_dt,
                       game_sounds& sounds);

// Index of the first dead object, or the list size (where a new object is appended).
size_t game_free_slot(const std::vector<game_object>& objects);
