// The boat over the hexagon field, fifth scene of the sequence (chain index 4, local time -7 to
// 54): the viewer travels along +z at 10 units a second above a field of hexagonal tiles that
// ripple in waves and rise in rows behind a rocking boat; at the start a train and its bridge
// sink away, later the camera dives under the field into a spray of points and past drifting
// wreckage, circles the boat, and watches it tumble and fall while bursts of points rise. The
// picture fades in from black over the first second and out over the last.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The clock, camera, tremor and field formulas are free functions (boat_*) so that they
// can be checked without a GL context, and so are the builders of the records (boat_*_record,
// boat_*_sprite(s)) that draw() submits.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing mesh loads empty and draws nothing (a cylinders mesh with fewer than five groups leaves
// the missing piece lists empty, a train with fewer than three groups leaves those wreck pieces
// out). A recorded path with fewer than two samples switches the tremor off. Nothing is reported
// during frames. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "sequence/scene_kit.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double boat_start_time = -7.0;
// The lowest local time: the scene never shows anything before its first frame.
constexpr double boat_time_floor = -7.0;
constexpr double boat_end_time = 54.0;
// What the scene adds to its local time for the show's time (39 + 64 + 70 + 65 + 14).
constexpr double boat_sequence_offset = 252.0;
// Units the viewer travels along +z per second of local time.
constexpr double boat_speed = 10.0;

// The local time of a frame: the running time plus the carry, or 8 cx - 10 while the right
// button is held (a scrub by the game's steering x, which is 0 in the show), never below -7.
double boat_local_time(double running_plus_carry, bool right_button, double cam_x);

// Near and far planes of the drawn frame at local time t.
struct boat_depth_range {
    double z_near = 0, z_far = 0;
};
boat_depth_range boat_depth_range_at(double t);

// A viewpoint in doubles, before it is stored (as floats) in a camera rig.
struct boat_shot {
    double eye[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double up[3] = {0, 1, 0};
    int row = -1;            // the row of the shot table that matched last; -1 = the default view
    bool from_rig = false;   // rows from t = 18 on go through a rig blended in at factor 1
};
// The default views, replaced by the row of the shot table whose interval holds t (rows are
// tested in order; a later match wins). cam is the game's steering position (0 in the show).
boat_shot boat_camera_shot(double t, const double cam[3]);

// The raw sample count of the tremor at local time t: 35 t, shifted by 1020 samples before 0 so
// that the index stays on the path's first stretch.
double boat_tremor_raw(double t);
// Moves the camera's target and rolls its up vector by the recorded sample of local time t and
// returns the final pass's bend offsets. cz is the steering depth (0 in the show). With fewer
// than two samples the camera is left alone and both offsets are 0 (applied = false).
struct boat_tremor_result {
    bool applied = false;
    uint32_t index = 0;  // the sample used
    double right_v = 0, up_v = 0;
};
boat_tremor_result boat_tremor_apply(double t, double cz, const recorded_path& path, camera_rig& camera);

// The rows and columns of hexagon tiles drawn at local time t; rows i in [row_first, row_end),
// columns j in [column_first, column_end) (absolute: they follow the viewer).
struct boat_field_grid {
    int row_first = 0, row_end = 0;
    int column_first = 0, column_end = 0;
};
boat_field_grid boat_field_grid_at(double t);

// One tile of the field: where it stands on the wave, how far it tilts (degrees about
// (1, -0.2, 0)) and how far it rises after the tilt.
struct boat_tile {
    float x = 0, y = 0, z = 0;
    double tilt = 0;
    double rise = 0;
};
boat_tile boat_tile_at(int i, int j, double t, double cz);
// A tile whose place lies nearer the eye than this is left out of the frame.
constexpr double boat_tile_clearance = 1.68;
// How far a tile reaches from its place before it rises is boat_layout::tile_reach
// (base/boat_layout.h), which the tile generator keeps to.

// The field effect's values at local time t; s is the show time of the previous frame (the
// view narrows twice for a moment around s = 294).
struct boat_field_values {
    double fov_change = 0;  // degrees added to the 65-degree view
    double reduction = 0;   // "Reduction".x: how far the tiles shrink (1 = gone, < 0 = grown)
    double sides = 0;       // "sides": squared half-width of the lit field
    double blue = 0;        // "blue": strength of the tiles' blue glow
};
boat_field_values boat_field_values_at(double t, double s, double cz);

// The sky glow and the two clouds hide while the camera is under the field (24 <= t < 33).
bool boat_sky_shown(double t);
// Fraction of the 2500 spray points drawn (0 outside 24 <= t < 33, all from 24.5 on).
double boat_spray_fraction(double t);
// Quad colour of the presenting step: in from black over the first second, out over the last.
double boat_fade(double t);
// "alpha" of the final pass: a heavy haze that clears over the first 2.5 seconds.
double boat_bend_alpha(double t);

// The grid of the bridge: 600 points (0, 0, k), k = 1..600.
void boat_line_build(spline_path& line);

class part_boat : public sequence_scene {
public:
    part_boat();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;
    double present_level(double t) const override;

    // Slots of the scene.
    static constexpr int32_t image_base = 4000;
    static constexpr int32_t box_model = 4000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 4002;
    static constexpr int32_t fx_circle = 4021;
    static constexpr int32_t fx_blur = 4023;
    static constexpr int32_t fx_wire = 4027;
    static constexpr int32_t fx_reduce = 4025;
    static constexpr int32_t fx_glow = 4019;
    static constexpr int32_t fx_blur_fov = 4029;
    static constexpr int32_t fx_bend = 4031;
    static constexpr int32_t fx_boat = 4032;
    static constexpr int32_t fx_train = 4034;
    static constexpr int32_t fx_hex_far = 4038;
    static constexpr int32_t fx_boat2 = 4042;
    static constexpr int32_t fx_bridge = 4088;
    // Display lists: the meshes, and the first five cylinder pieces compiled one by one.
    static constexpr int32_t hex_list = 1223;
    static constexpr int32_t hull_list = 1224;
    static constexpr int32_t train_list = 1225;
    static constexpr int32_t cylinders_list = 1247;
    static constexpr int32_t piece_list_base = 1000;
    static constexpr int piece_list_count = 5;

    recorded_path tremor_path;
    mesh hex_field_mesh;
    mesh hull_mesh;
    mesh train_mesh;
    mesh cylinders_mesh;
    spline_path line_path;
    std::vector<coloured_vertex> points;  // the bursts' and the spray's points of this frame

private:
    double advance(double* frame_dt) override;
    void after_load(render_context& ctx) override;

    void draw_field(render_context& ctx, double t, double fovy);
};

// Every effect is primed with the box model, the pattern texture and the picture.
constexpr effect_priming boat_priming{part_boat::box_model, part_boat::image_base + 12, picture_slot};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator (where its block did) and draws from it as the block does.
// A tile of the field where boat_tile_at puts it.
object_record boat_tile_record(const boat_tile& tile, mesh& hex);
// The great dim glow over the place where the boat falls: from t = 42 (boat_far_glow_shown),
// rising and fading from 49.
bool boat_far_glow_shown(double t);
sprite_record boat_far_glow_sprite(double t);
// The warm glow and two clouds ahead of the viewer `eye`, moved aside for the orbit from 33;
// none while the camera is under the field (boat_sky_shown).
std::vector<sprite_record> boat_sky_sprites(double t, const vec3& eye);
// The bursts of pale points that rise and spread around the falling boat from t = 44, into
// `points`, which the record draws.
object_record boat_bursts_record(double t, std::vector<coloured_vertex>& points);
// The boat rocking on the field, tipping over from 42.8, tumbling through it from 44, falling
// from 49.
object_record boat_hull_record(double t, mesh& hull);
// The wreckage under the field (28 <= t < 33): wagon u (0 to 2) of the sunken train, then piece
// k of the near cloud of crank-drive pieces (56 of them) and of the far one (20). The first
// wagon and the first far piece reseed the generator.
object_record boat_wagon_record(double t, int u, mesh& train);
object_record boat_wreck_piece_record(double t, int k, bool far);
// The train on its bridge and the bridge, sinking away at the start; their effects are primed
// (and their planes set) whether or not they are still drawn.
object_record boat_train_record(double t, mesh& train);
object_record boat_bridge_record(double t, spline_path& line);
// The boat's two lamps, blue and red, blinking in turn: faint while the light comes up, then at
// full strength.
std::vector<sprite_record> boat_lamp_sprites(double t, bool faint);
// The dome of stars that lifts away from t = 44 (none from 49: boat_stars_shown).
bool boat_stars_shown(double t);
star_dome boat_star_dome(double t);
// The spray of grey points streaming past the camera under the field, into `points`.
object_record boat_spray_record(double t, double eye_z, std::vector<coloured_vertex>& points);
