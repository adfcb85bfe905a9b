// The truck and the train, third scene of the sequence (chain index 2, local time -8 to 66):
// the camera first follows the motorcycle along a straight road under the stars while a
// honeycomb of hexagonal columns grows in and waves on both sides of it; a truck with
// flickering headlights follows the bike, temples float over the road, a crossing sign stands
// beside it and small honeycomb cells tumble in the air. From local 50.4 a fan of tracks and a
// bridge appear where a railway crosses the road (x = rail_layout::track_x), from 53 a long train runs along
// the bridge, the truck brakes, its lights die, and at about 61.6 the train strikes the
// trailer: the stretch that is modelled as shards bursts (the shards near the impact glow), the
// two remaining halves buckle and a blue-white flare lights up at the train's front. The two
// seconds from 61 to 63 play three times: at running time 63 and again at 65 the local time
// steps back from 63 to 61 while the camera's clock q (running time plus carry) moves on, so
// the crash is seen from three shots, the replays with a spray of dust.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The clock, camera, tremor, headlight flicker, truck motion, honeycomb layout and shard
// parameters are free functions (truck_*) so they can be checked without a GL context, and so
// are the builders of the records (truck_*_record, truck_*_sprite(s)) that draw() submits.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing mesh loads empty and draws nothing (an empty shard mesh has no pieces, a halves mesh
// without two groups draws no halves). A recorded path with fewer than two samples switches
// the tremor off. Nothing is reported during frames. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "base/vec_math.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double truck_start_time = -8.0;
constexpr double truck_end_time = 66.0;
// What the scene adds to its local time for the sequence's time.
constexpr double truck_sequence_offset = 110.0;
// Running times at which the local time steps back by 2 s (the crash from 61 to 63 replays).
constexpr double truck_first_replay = 63.0;
constexpr double truck_second_replay = 65.0;
// Where the railway crosses the road is rail_layout::track_x (base/rail_layout.h); where the
// train strikes the truck, and how far the flung shards reach, is in base/truck_layout.h.

// The local time for a running time r: r + carry, less 2 from r = 63, less 4 from r = 65.
double truck_local_time(double running, double carry);

// U: the camera's base position along the road, 27 t.
double truck_cam_base_x(double t);

// A viewpoint in doubles, before it is stored (as floats) in a camera rig.
struct truck_shot {
    double eye[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double up[3] = {0, 1, 0};
    int row = -1;  // the row of the shot table that matched last; -1 = the default view
};
// The default view, overridden by every row of the shot table whose interval holds the camera
// clock q (a later row wins). Inside the rows the running time r and the local time t are used
// as each row says; q does not jump back in the replays, so each pass has its own shot.
truck_shot truck_camera_shot(double q, double r, double t);

// Strength A and swing B of the hand-held tremor at local t and running time r.
struct truck_tremor_strength {
    double a = 0, b = 0;
};
truck_tremor_strength truck_tremor_strengths(double t, double r);
// The raw sample count of local t: 35 t, shifted by 245 samples while 25 <= t < 46.
double truck_tremor_raw(double t);
// Moves the camera's target and rolls its up vector by the recorded sample of local t and
// returns the bend offsets S1, S2 of the final pass. With fewer than two samples the camera is
// left alone and both offsets are 0 (applied = false).
struct truck_tremor_result {
    bool applied = false;
    uint32_t index = 0;  // the sample used
    double s1 = 0, s2 = 0;
};
truck_tremor_result truck_tremor_apply(double t, double r, const recorded_path& path, camera_rig& camera);
// "RightV" of the final pass: the tremor's S1 plus a sideways kick as the crash first plays.
double truck_bend_right(double t, double s1);
// Near plane at local t (far plane 550).
double truck_z_near(double t);

// The headlights' stutter: 0 at a = 0, 1 from a = 1 on; above 0.5 in four bursts.
double truck_flicker(double a);
// Whether the headlights are lit at local t.
bool truck_lights_on(double t);

// Road parameter of the truck's front at t (it brakes to 5 units per second after 53.2).
double truck_road_param(double t);
// Offset c of the truck's light plane: 0 until 9, then from -20 falling ever faster to 4 units
// per second, so the plane sweeps back over the truck between about 13 and 18.
double truck_plane_offset(double t);
// Height by which the whole truck is raised while it brakes (from 56, settling by 57.1).
double truck_lift(double t);
// The engine's shudder: degrees about the truck's x axis.
double truck_vibration_degrees(double t);
// H: how far the two halves have buckled (0 before the impact, 2 at the end).
double truck_halves_buckle(double t);
// h2 of the shard stretch: how far it has been pushed sideways by the train (0..1).
double truck_wreck_push(double t);

// Which blocks of the scene draw at local t and running time r.
struct truck_blocks {
    bool bike = false;         // the motorcycle and its sparks
    bool truck_whole = false;  // the intact truck
    bool truck_wrecked = false;// the two halves and the shards
    bool bridge = false;       // the bridge track and the train
    bool wagon = false;        // the wagon behind the train
    bool fan = false;          // the fan of tracks at the crossing
    bool road = false;         // the road ribbon (gaps while the camera flies under it)
    bool bridge_road = false;  // the road drawn with the bridge effect instead of the road effect
    bool pieces = false;       // the tumbling honeycomb cells
    bool sign = false;
    bool temples = false;      // the row of temples
    bool near_temples = false; // the two temples at the start of the road
    bool flare = false;        // the glow at the train's front
    bool spray = false;        // the dust spray of the replays
};
truck_blocks truck_blocks_at(double t, double r);
// Depth factor of the road's side walls (1 until 28, then deep walls that shrink and grow).
double truck_road_depth(double t);

// One column of the honeycomb as the scene places it (the random draws made in the scene's order).
struct truck_column {
    int i = 0, j = 0;
    bool drawn = true;   // rows 0 and -1 are left out: the lane of the road
    double doit = 0;     // 2 before the column grows in, 0 once it has
    double rise = 0;     // vertical wave, in units of 10.2
    vec3 position{};     // translation after the base (0, -63, 0)
    bool swings = true;  // no swing from t = 56 on
    double swing = 0;    // degrees
    vec3 axis{};         // swing axis
    float blue = 1;      // blue of the colour (alternating 1 and 0.9)
};
// The honeycomb around row base n (the camera's x, plus 91 from t = 9, over 24, at least 5).
void truck_honeycomb_columns(double t, int n, std::vector<truck_column>& out);
int truck_honeycomb_base(double t, double eye_x);

// Track parameter of a shard whose rest centre is `centre` (truck frame) and whose random draw
// is r: the shards near the impact play their flight from 61.4; the others (and 7 per cent of
// them anyway) barely move, from 61.7.
double truck_shard_param(const vec3& centre, double r, double t);
// Grey of a shard whose posed centre lies at distance l from the impact point: 0.3, hotter
// near the impact after 61.4.
double truck_shard_grey(double l, double t);

// Builds the road (1680 points along +x from x = -99 at y = -50), the bridge (950 points from
// z = 449.3 towards -z) and the five fan paths (650 points each, curving apart).
void truck_paths_build(spline_path& road, spline_path& rail, spline_path fan[5]);

// The shards' launch: for every piece six draws r1..r6, velocity (0, 8 r3 - 3, -(8 r2 + 3 a))
// with a = 6 r1^3 (r4..r6 unused), no acceleration.
void truck_shards_launch(mesh& wreck);

class part_truck : public sequence_scene {
public:
    part_truck();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;

    // Slots of the scene.
    static constexpr int32_t image_base = 2000;
    static constexpr int32_t box_model = 2000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 2002;
    static constexpr int32_t fx_circle = 2021;
    static constexpr int32_t fx_blur = 2023;
    static constexpr int32_t fx_wire = 2027;
    static constexpr int32_t fx_reduce = 2025;
    static constexpr int32_t fx_glow = 2019;
    static constexpr int32_t fx_blur_fov = 2029;
    static constexpr int32_t fx_bend = 2031;
    static constexpr int32_t fx_motion_pair = 2036;
    static constexpr int32_t fx_motion = 2041;
    static constexpr int32_t fx_hex = 2044;
    static constexpr int32_t fx_road = 2046;
    static constexpr int32_t fx_bike = 2048;
    static constexpr int32_t fx_truck = 2052;
    static constexpr int32_t fx_truck_light = 2054;
    static constexpr int32_t fx_hex_piece = 2056;
    static constexpr int32_t fx_bridge_road = 2058;
    static constexpr int32_t fx_tholos = 2062;
    static constexpr int32_t fx_boat_old = 2070;
    static constexpr int32_t fx_train_old = 2072;
    static constexpr int32_t fx_wreck = 2074;

    recorded_path tremor_path;
    mesh hex_piece_mesh;     // "meshes/hex3.obj": the tumbling cells
    mesh sign_mesh;          // "meshes/sign.obj"
    mesh tholos_mesh;        // "meshes/tholos.obj"
    mesh tholos2_mesh;       // "meshes/tholos2.obj", loaded, never drawn
    mesh honeycomb_mesh;     // "meshes/hex2.obj": one column
    mesh wreck_mesh;         // "meshes/truckdestruction.obj": its pieces are the shards
    mesh truck_lights_mesh;  // "meshes/trucklights.obj"
    mesh truck_halves_mesh;  // "meshes/truck_empty2.obj": groups 0 and 1 are the halves
    mesh train_long_mesh;    // "meshes/trainlong.obj"
    spline_path road_path;
    spline_path rail_path;
    spline_path fan_paths[5];
    // The honeycomb column's top (object y) and its radius from axis to corner, read from the
    // mesh at load for the column effect (which lights the edge of a growing column).
    float column_top = 0, column_radius = 0;

protected:
    double advance(double* frame_dt) override;

private:
    void after_load(render_context& ctx) override;
    void draw_sky(render_context& ctx, double t);

    std::vector<truck_column> columns_;  // the honeycomb of the current frame
    std::vector<shard_draw> shards_;     // the burst stretch's shards of the current frame
    std::vector<coloured_vertex> points_;  // the dust of the current spray pass
};

// Every object block primes its effect with the box model, the pattern texture and the picture.
constexpr effect_priming truck_priming{part_truck::box_model, part_truck::image_base + 12, picture_slot};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator where its block did and draws from it as the block does (the road,
// bridge and fan draw one number each before their parameters, the fan's continuing from the
// bridge's reseed).
// The road (with the bridge effect from 28, left out while the camera flies under it), the
// railway bridge across it, and fan track k (1 or 3), drawn twice, the second turned 188
// degrees, rising into place during its first second.
object_record truck_road_record(double t, const truck_blocks& blocks, spline_path& road);
object_record truck_bridge_record(double t, const truck_blocks& blocks, spline_path& rail);
object_record truck_fan_record(double t, const truck_blocks& blocks, spline_path& fan);
// The motorcycle ahead of the truck, rocking from side to side.
object_record truck_bike_record(double t, const spline_path& road, mesh& bike);
// The whole truck until the crash: it shudders, and rises a little as it brakes.
object_record truck_whole_record(double t, const spline_path& road, mesh& truck);
// Half k (0 the rear, 1 the front) left when the shard stretch has burst, sagging and twisting.
object_record truck_half_record(double t, int k, const spline_path& road, mesh& halves);
// The burst stretch's shards: those near the impact fly off and glow white-hot, the rest stay;
// posed into `shards`, which the record draws.
object_record truck_wreck_record(double t, const spline_path& road, mesh& wreck, std::vector<shard_draw>& shards);
// The long train on the bridge (k = 0), and from 60.5 the wagon behind it (k = 1).
object_record truck_train_record(double t, int k, mesh& train, mesh& wagon);
// The lamps of the truck, drawn glowing while they are lit.
object_record truck_lights_record(double t, const spline_path& road, mesh& lights);
// The honeycomb's effect, primed with the column's size, then one record per drawn column.
object_record truck_honeycomb_use(float column_radius, float column_top);
object_record truck_column_record(const truck_column& c, mesh& column);
// The tumbling cells' effect, then cell `piece` (0 or 1) of pair k (truck_piece_pairs of them,
// more from 36 on); the first of a pair reseeds.
int truck_piece_pairs(double t);
object_record truck_pieces_use();
object_record truck_piece_record(double t, int k, int piece, mesh& cell);
// The crossing sign by the road.
object_record truck_sign_record(mesh& sign);
// The temples: the effect (reseeded for each group), and temple (x, turn) of a group; the row of
// four until 36 (the first two gone after 28) and the two near the start that turn as the camera
// passes.
struct truck_temple {
    float x = 0, turn = 0;
};
std::vector<truck_temple> truck_row_temples(double t);
std::vector<truck_temple> truck_near_temples(double t);
object_record truck_temples_use();
object_record truck_temple_record(const truck_temple& temple, mesh& tholos);
// Sparks behind the bike, from the road point under it.
object_record truck_sparks_record(double t, const spline_path& road);
// The headlights' two glows and their two beams on the road ahead.
std::vector<sprite_record> truck_headlight_sprites(double t, const spline_path& road);
// The flare at the train's front: a column of thirty blue-white glows.
sprite_record truck_flare_sprite(double t);
// Dust sprayed from the point of impact in the replays: pass `pass` (0 to 3) of the same 450
// points, the later passes with bigger points, into `points`.
object_record truck_spray_record(double t, int pass, std::vector<coloured_vertex>& points);
