// The motorcycle ride, second scene of the sequence (chain index 1, local time -35 to 29): the
// camera circles the tower at the start of the road while the rider waits, the rider rears up,
// pulls a wheelie and rides off trailing sparks, and the camera follows him in a fixed series of
// shots past rows of room blocks that tilt as the viewer nears them and over the terrain made
// from the grey height image.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The timing, camera, tremor and bike-pose formulas are free functions (motor_*) so that
// they can be checked without a GL context, and so are the builders of the objects' records
// (motor_*_record, sequence/scene_record.h), which draw() submits one by one.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing or unreadable "textures/bouno1.png" only leaves the terrain out. A recorded path with
// fewer than two samples switches the tremor off. Nothing is reported during frames. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "geometry/mesh.h"
#include "geometry/path_ribbon.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double motor_start_time = -35.0;
constexpr double motor_time_floor = -35.01;
constexpr double motor_end_time = 29.0;
// What the scene adds to its local time for the sequence's time (read back by a later scene).
constexpr double motor_sequence_offset = 73.0;
// Road points the rider covers per second of local time.
constexpr double motor_road_speed = 27.0;

// X, the camera's base position along the road: 25 t, or -275 while t < -5.
double motor_cam_base_x(double t);

// A viewpoint in doubles, before it is stored (as floats) in a camera rig.
struct motor_shot {
    double eye[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double up[3] = {0, 1, 0};
    int row = -1;  // the row of the shot table that matched last; -1 = the default view
};
// The default view, overridden by every row of the shot table whose interval holds t; rows are
// tested in table order, so a later match wins.
motor_shot motor_camera_shot(double t, double cam_x);

// The strengths of the hand-held tremor at local time t.
struct motor_tremor_strength {
    double k = 0;    // overall scale of offsets and roll
    double amp = 0;  // amplitude of the aim offsets
    double m = 0;    // scale of the roll
    double g = 0;    // gain of the final pass's bend offsets ("RightV", "UpV")
};
motor_tremor_strength motor_tremor_strengths(double t);

// Moves the camera's target and rolls its up vector by the recorded sample of local time t and
// returns the final pass's bend offsets. With fewer than two samples the camera is left alone
// and both offsets are 0 (applied = false).
struct motor_tremor_result {
    bool applied = false;
    double right_v = 0, up_v = 0;
};
motor_tremor_result motor_tremor_apply(double t, const recorded_path& path, camera_rig& camera);

// Builds the road: 1350 points along +x from x = -99, climbing from y = -150 to 0 over the first
// 250, level to point 750, sinking to -50 by point 1000. Makes one random draw for each of the
// last 600 points (the layout after it depends on that).
void motor_road_build(spline_path& road);

// The motorcycle's place on the road and its pose at local time t.
struct motor_bike_pose {
    double s = 0;        // road parameter of the bike
    vec3 p1{};           // road point at s (road coordinates)
    double pitch = 0;    // A: degrees about x, never NaN
    double e1 = 0, e2 = 0;
    double lift = 0;     // h: wheelie height fraction, 0..1
    double plane = 0;    // "alphaplane2" of the bike effect
};
motor_bike_pose motor_bike_pose_at(const spline_path& road, double t);
// A = -90 acos(dx) with dx clamped to -1..1, so rounding never turns the pitch into NaN.
double motor_pitch_degrees(double dx);

// Fraction of the 600 sparks drawn at t (0 while t <= -8.96).
double motor_spark_fraction(double t);
// First row index of the room rows: n = trunc(P / 24) clamped to 5..15, with P the camera's x
// plus 91 from t = 9 on.
int motor_room_base(double t, double eye_x);
// How many rooms rows A and C begin before n (one more while 9 <= t < 14).
int motor_row_a_lead(double t);
int motor_row_c_lead(double t);
// Quad colour of the presenting step (fades in over the first two seconds) and the final pass's
// "alpha".
double motor_fade(double t);
double motor_bend_alpha(double t);

class part_motor : public sequence_scene {
public:
    part_motor();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;
    double present_level(double t) const override;

    // Slots of the scene.
    static constexpr int32_t image_base = 1000;
    static constexpr int32_t box_model = 1000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 1002;
    static constexpr int32_t fx_circle = 1021;
    static constexpr int32_t fx_blur = 1023;
    static constexpr int32_t fx_wire = 1027;
    static constexpr int32_t fx_reduce = 1025;
    static constexpr int32_t fx_glow = 1019;
    static constexpr int32_t fx_blur_fov = 1029;
    static constexpr int32_t fx_bend = 1031;
    static constexpr int32_t fx_room_cut = 1032;
    static constexpr int32_t fx_train = 1034;       // loaded, never drawn here
    static constexpr int32_t fx_motion_pair = 1036; // loaded, never drawn here
    static constexpr int32_t fx_room = 1038;
    static constexpr int32_t fx_motion = 1041;
    static constexpr int32_t fx_height = 1044;
    static constexpr int32_t fx_road = 1046;
    static constexpr int32_t fx_bike = 1048;
    static constexpr int32_t fx_intro = 1050;
    static constexpr const char* height_image_file = "textures/bouno1.png";

    recorded_path tremor_path;
    mesh room_mesh;
    mesh intro_mesh;
    mesh hex_mesh;  // loaded for the truck scene's honeycomb, never drawn here
    // The grey height image; pixels null when "textures/bouno1.png" is missing or unreadable.
    grey_image_view height_image;
    std::vector<uint8_t> height_pixels;
    spline_path road_path;
    double cam_base_x = 0;

private:
    void after_load(render_context& ctx) override;
    void frame_skipped(double t) override;
    void height_image_load(const char* file_name);

    void draw_sky(render_context& ctx, double t);
};

// Every object block primes its effect with the box model and the pattern texture.
constexpr effect_priming motor_priming{part_motor::box_model, part_motor::image_base + 12, 0};

// The records of the main pass's objects at local time t, in the order draw() submits them;
// each reseeds the generator and draws from it as the block does. u is motor_road_speed * t.
// Room j of row A (beside the road on the far side, sunk below it), of row B (across the road,
// its effect cutting a passage as the rider nears) and of row C (the near side; no room where
// j is a multiple of 5, which motor_room_c_drawn tells).
object_record motor_room_a_record(double t, int j, mesh& room);
object_record motor_room_b_record(double t, int j, mesh& room);
bool motor_room_c_drawn(int j);
object_record motor_room_c_record(double t, int j, mesh& room);
// The road, shifted to its place; the terrain, placed once (before t = 9) or turned round
// further on (from 9; the record's second part); the motorcycle on the road with its wheelie
// and its pitch; the tower the camera circles at the start; the sparks behind the bike.
object_record motor_road_record(double t, spline_path& road);
object_record motor_terrain_record(double t, const grey_image_view& image);
object_record motor_bike_record(double t, const spline_path& road, mesh& bike);
object_record motor_tower_record(double t, mesh& tower);
object_record motor_sparks_record(double t, const spline_path& road);
