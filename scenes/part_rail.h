// The train on the bridge, fourth scene of the sequence (chain index 3, local time 0 to 65): a
// long train rushes along the track over the bridge at x = 1386 towards -z under the star dome,
// the glow and the clouds, while the camera circles it: first close to its running gear (the
// cranks, rods and pistons that turn with the train's speed), then over the track, along which
// a glowing fire band follows the train. Three fans of ribbons fly apart, two hands reach in, a
// head looms over the track, the wagons pitch, roll over and burn, their front light flares,
// streaks of light rush past below them, and in the last seconds the wreck is shaken apart.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The camera shots, the tremor, the wagons' motion and every switch of the timeline are
// free functions (rail_*) so that they can be checked without a GL context.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing mesh loads empty and draws nothing (its face-group lists compile empty). A recorded
// path with fewer than two samples switches the tremor off. Nothing is reported during frames.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "base/rail_layout.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double rail_end_time = 65.0;
// The show time the scene writes is its running time (not its local time) plus this.
constexpr double rail_sequence_offset = 180.0;
constexpr int rail_path_points = 2950;
constexpr int rail_fan_count = 5;
constexpr int rail_fan_points = 650;
// The train's line, rail_layout::track_x (base/rail_layout.h): every wagon, the fire band and
// the running gear sit on it.

// The viewer at local time t with running time r (t = r + the carry of the previous scene),
// before the tremor. Every t of the scene lies in one row of the shot table; `row` is its index
// (0 for -10 < t < 6 ... 11 for t >= 58), -1 for the default view outside every row.
struct rail_view {
    camera_rig rig{};
    int row = -1;
};
rail_view rail_camera(double t, double r);
// W, the clock of the shots from t = 42 on: r, but r + 6 while 42 <= t < 44 and r - 50 while
// 44 <= t < 51 (the shots were timed on shifted clocks). Before 42 the shots use r itself.
double rail_shot_clock(double t, double r);

// The hand-held tremor's strengths at t: aim offset A, roll swing B, the kick s3 (one bump
// between 35.7 and 39.03) and the bend gain m of the final pass.
struct rail_tremor_strength {
    double a = 0, b = 0, kick = 0, m = 1;
};
rail_tremor_strength rail_tremor_strengths(double t);
// The raw sample count of the tremor at t: 35 per second, 490 further on in the crane shot
// (24 <= t < 38) and 280 further on from 51.
double rail_tremor_raw(double t);
// Moves the camera's target and rolls its up vector by the recorded sample of t and returns the
// final pass's bend offsets. With fewer than two samples nothing moves (applied = false).
struct rail_tremor_result {
    bool applied = false;
    double right_v = 0, up_v = 0;
};
rail_tremor_result rail_tremor_apply(double t, const recorded_path& path, camera_rig& camera);

// How many wagon draws a frame makes: 1 before 24 (the whole train as one mesh), none while
// 24 < t < 31 (the camera is away over the fire band), else the three wagons one by one.
int rail_wagon_draws(double t);
// z of the train's origin on the track: 550 - 45 T, from 42 on 2735.6 - 95 T, and from 44 on
// 20 T - 821 more (T = max(t, 0)).
double rail_track_z(double t);

// Everything that moves one wagon (order number m: 2 for the lead wagon, then 0 and 1) at t,
// in the order the transforms are applied.
struct rail_wagon_motion {
    double track_z = 0;      // translate (rail_layout::track_x, -69, track_z)
    double z = 0;            // Z: the wagon's z once derailed (track_z + 88 while 46.3 < t < 58)
    bool derailed = false;   // 46.3 < t < 58: translate (0, -20 lift, 88), then roll
    double lift = 0;         // f1: the wagon rises as it leaves the rails (0 from 51)
    double roll = 0;         // degrees about z: the tip-over, the spin, or the settling back
    bool settling = false;   // t >= 58: roll, then the shake and the last jolt
    double shake_x = 0, shake_y = 0;
    double jolt = 0;         // degrees about z, the last rotation (not part of s_lead)
    double vibration = 0;    // degrees about z while t < 25
    double pitch = 0;        // K: the pitch forward from 33 to 51
    double upper = 0;        // "upper" of the wagon effect
    double flames = 0;       // "flames" of the wagon effect
    double lead_roll = 0;    // s_lead: the roll plus 50 K (the front light follows it)
    double lead_lift = 0;    // p_lead: 0.4 K
    double j = 0;            // J, the flames' height offset
};
rail_wagon_motion rail_wagon_motion_at(double t, int m);
// "alphaengine" of the wagons and the tender: (5 - 5 ease(0.05 (t - 2)))^4 until 24, then 625.
double rail_alpha_engine(double t);

// What the lead wagon leaves for the later steps of a frame: Z for the fire band, the flare and
// the streaks, and s_lead, p_lead for the front light. All 0 when no wagon is drawn.
struct rail_lead {
    bool drawn = false;
    double z = 0, roll = 0, lift = 0;
};
rail_lead rail_lead_at(double t);

// Visibility v of the bridge, the fire band and the first fan: 1, down to 0 between 14 and 15,
// up again between 16 and 17.
double rail_bridge_visibility(double t);
// The bridge, fire band and first fan are left out while 20 <= t < 24.
bool rail_bridge_hidden(double t);
bool rail_bridge_drawn(double t);     // v > 0.3
bool rail_fire_band_drawn(double t);  // (t < 53 or t > 59.1) and v > 0.1
// How many ribbons of the first fan are drawn (ceil 4 v, none from 52.9).
int rail_first_fan_ribbons(double t);
// How many ribbons of the second fan are drawn: one more each quarter second from 28.5 on.
int rail_second_fan_ribbons(double t);
// The fire band's "fireplacealpha" and its ribbon parameter (wall depth 1.5 x this).
double rail_fire_alpha(double t);
double rail_fire_band_depth(double t);
// "focus" of the first fan's ribbons.
double rail_fan_focus(double t);
// Size factor of the front light's sprites, and the brightness of the streaks under the train.
double rail_front_light_fade(double t);
double rail_streak_strength(double t);

// The track: 2950 points from (0, -50, 850) in steps of 0.7 towards -z.
void rail_path_build(spline_path& path);
// Fan path k (0..4): 650 points from (0, -50, 0) in steps of 0.7 along +z, each step turned by
// (-0.001, (k - 2) 0.003, 0) radians: the paths sink gently and spread sideways.
void rail_fan_path_build(spline_path& path, int k);

class part_rail : public sequence_scene {
public:
    part_rail();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;

    // Slots of the scene.
    static constexpr int32_t image_base = 3000;
    static constexpr int32_t box_model = 3000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 3002;
    static constexpr int32_t fx_circle = 3021;
    static constexpr int32_t fx_blur = 3023;
    static constexpr int32_t fx_wire = 3027;
    static constexpr int32_t fx_reduce = 3025;
    static constexpr int32_t fx_glow = 3019;
    static constexpr int32_t fx_blur_fov = 3029;
    static constexpr int32_t fx_bend = 3031;
    static constexpr int32_t fx_motion = 3041;
    static constexpr int32_t fx_bridge2 = 3058;
    static constexpr int32_t fx_bridge2_fire = 3060;  // the same effect with the fire (the fire band)
    static constexpr int32_t fx_train_old2 = 3072;
    static constexpr int32_t fx_engine = 3076;
    static constexpr int32_t fx_hand = 3082;
    static constexpr int32_t fx_head = 3084;
    // Display lists of the running gear's parts (face groups 0..5 of the cylinders mesh) and of
    // the three wagons (face groups 0..2 of the long train).
    static constexpr int32_t gear_list_base = 1000;
    static constexpr int gear_list_count = 6;
    static constexpr int32_t wagon_list_base = 2000;
    static constexpr int wagon_list_count = 3;

    recorded_path tremor_path;
    mesh cylinders_mesh;   // "meshes/cylinders.obj", list 1225
    mesh human_mesh;       // "meshes/human.obj", list 1229
    mesh hand_mesh;        // "meshes/hand.obj", list 1226
    mesh train_long_mesh;  // "meshes/trainlong.obj", list 1623
    spline_path rail_path;
    spline_path fan_paths[rail_fan_count];

protected:
    double sequence_time(double local) const override;

private:
    void after_load(render_context& ctx) override;

    void draw_sky(render_context& ctx, double t);

    std::vector<object_record> gear_records;  // one bogie's running gear
    std::vector<coloured_vertex> lines;       // the streaks' or the sparks' lines
};

// Every object block primes its effect with the box model, the pattern texture and the picture.
constexpr effect_priming rail_priming{part_rail::box_model, part_rail::image_base + 12, picture_slot};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator where its block did and draws from it as the block does (the first fan
// draws on from the seed draw() sets before it).
// The wagons' effect, then wagon d of `draws` (rail_wagon_draws: the whole train as one mesh
// before 24), each on the track with its own derailment, vibration and pitch.
object_record rail_wagons_use();
object_record rail_wagon_record(double t, int d, int draws, mesh& train);
// The tender behind the train (the boat mesh), riding with the lead wagon's motion; it slips
// back from 56 and tumbles between 54 and 62.
object_record rail_tender_record(double t, mesh& boat);
// The bridge beside the track, tilted, its walls growing over the first seconds.
object_record rail_bridge_record(double t, spline_path& rail);
// The track under the train: from 37 a band of fire glows along it around z + 26, and its walls
// shrink from 300 deep to 3; its fire is put out again for what follows.
object_record rail_fire_band_record(double t, double z, spline_path& rail);
// Ribbon k of the first fan, drawn twice (the second turned by 188 degrees); from 24 it drifts
// off and tumbles on two draws.
object_record rail_first_fan_record(double t, int k, spline_path& fan);
// A ribbon of the second fan (it opens ribbon by ribbon from 28.5; from 58 it stands further on,
// flat) and of the third (from 60, stretched upwards and turned by 202 degrees).
object_record rail_second_fan_record(double t, spline_path& fan);
object_record rail_third_fan_record(spline_path& fan);
// Hand k (0, or 1 mirrored) reaching in under the crane and sinking away.
object_record rail_hand_record(double t, int k, mesh& hand);
// The head over the track, upside down, moving on with the train at 51 and 54.
object_record rail_head_record(double t, mesh& head);
// The running gear's effect, then bogie d's parts into `out` (none of them draws from the
// generator): the crankshaft, the wheel, the gears, the rods on the crank throws and the
// pistons that bob with them, all turning with the train's speed.
object_record rail_running_gear_use();
void rail_running_gear_records(double t, int d, mesh& cylinders, std::vector<object_record>& out);
// The lead wagon's front light: a column of thirty glows that rolls with the wagon.
sprite_record rail_front_light_sprite(double t, const rail_lead& lead);
// Streaks of light rushing past under the wagons, and from 51 the sparks along the spinning
// wagons, as pairs of line ends into `lines`.
object_record rail_streaks_record(double t, const rail_lead& lead, std::vector<coloured_vertex>& lines);
object_record rail_sparks_record(double t, const rail_lead& lead, std::vector<coloured_vertex>& lines);
