// The city, sixth scene of the sequence (chain index 5, local time 0 to 59): under a dark sky
// with stars, a glow and two clouds lies a city of towers over water. The camera falls with a
// boat through a stream of rising dust, circles a helicopter parked on a tower roof among the
// tablets set on the towers, follows it as its rotors start, as it lifts off towards the camera
// and flies low along the canal; from t = 22 the machine is the damaged model, its nose shedding
// pieces; at t = 32 it dives into the city and the block it hits bursts into shards that spread
// from the impact. Wide orbits and a long tracking shot watch the collapse (set back at the cuts
// of 42 and 45 so it plays again from the new viewpoints), then the picture fades to black and a
// dim epilogue follows.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The near plane, the shot table, the tremor, the field of view, the fades, what is drawn
// when and the debris parameters are free functions (city_*) so that they can be checked without
// a GL context, and so are the builders of the records (city_*_record) that draw() submits.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing mesh loads empty and draws nothing (a mesh without pieces draws no debris). A recorded
// path with fewer than two samples switches the tremor off. Nothing is reported during frames.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "base/city_layout.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "sequence/scene_kit.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double city_end_time = 59.0;
// What the scene adds to its local time for the sequence's time.
constexpr double city_sequence_offset = 306.0;
// Where the helicopter strikes the block, where it stands on the helipad and where the tablets
// stand are in base/city_layout.h, shared with the city generator.

// The near plane of the projection at local time t: 1.9, 1.6 during the low flight (15 to 22),
// 35.9 while the collapse is watched from afar (32 to 42), 7.9 from 42 on.
double city_z_near(double t);

// The shot of local time t: the table's intervals join without gaps from -10 to 145; row is the
// index of the interval that holds t (-1 outside them all, where the view of row 0 is kept).
struct city_shot {
    camera_rig camera;
    int row = -1;
};
city_shot city_camera_shot(double t);

// Strengths of the hand-held tremor at t: the sample count (35 a second, three seconds ahead
// from 54 on), the aim strength A, the roll swing w, the gain of the bend offsets.
struct city_tremor_strength {
    double raw = 0;
    double a = 0;
    double swing = 0;
    double bend_gain = 0;
};
city_tremor_strength city_tremor_at(double t);
// Moves the camera's target, rolls its up vector and returns the final pass's bend offsets. With
// fewer than two samples the camera is left alone and both offsets are 0 (applied = false).
struct city_tremor_result {
    bool applied = false;
    double right_v = 0, up_v = 0;
};
city_tremor_result city_tremor_apply(double t, const recorded_path& path, camera_rig& camera);

// Field of view in degrees (before the context's fov_offset): narrows around t = 11, before and
// at the dive, and for the zoom-in from 48.5.
double city_field_of_view(double t);
// Brightness of the clear colour (its share of (0.1, 0.13, 0.16)).
double city_clear_level(double t);
// Colour of the presenting quad: fades in over the first second, out between 51 and 53, black
// until 54, the dim epilogue at 35 per cent from 55 to 56, black by 58.
double city_fade(double t);
// "alpha" of the final pass.
double city_bend_alpha(double t);
// "tick" of the city and tablet effects (the share of lit windows and inscriptions, -1..1).
double city_tick(double t);
double city_tablet_tick(double t);

// What is drawn at local time t.
struct city_content {
    bool crashed = false;      // the damaged helicopter (from 22 on)
    bool collapse = false;     // the city without the block, and the block's shards (from 32)
    bool tablets = false;      // from 3
    bool boat = false;         // until 15
    bool helicopter = false;   // until 34
    bool heli_pieces = false;  // the pieces of the damaged nose, 22 to 32
    bool dust = false;         // until 3
};
city_content city_content_at(double t);

// The helicopter's three parts k = 0, 1, 2 at t: which mesh and face group is drawn and which
// part turns as a rotor.
struct city_heli_part {
    bool crash_mesh = false;  // hellicrash2.obj rather than helicopter.obj
    int group = 0;
    bool main_rotor = false;
    bool tail_rotor = false;
};
city_heli_part city_heli_part_at(double t, int k);

// H, the helicopter's place in flight ((0, 0, 0) before 15, while it is drawn from the roof).
vec3 city_heli_position(double t);
// B, the falling boat's place.
vec3 city_boat_position(double t);

// Track parameter of a shard of the block resting at `rest` (10.8 samples a second from 32.5,
// later the farther from the impact; shards beyond 108 units horizontally wait until 36; set
// back at 42 and 45).
double city_block_param(const vec3& rest, double t);
// The shards drawn: indices begin <= i < end of n (the first 100 and the last 300 are hidden
// while 45 <= t < 53.99).
struct city_index_range {
    int begin = 0, end = 0;
};
city_index_range city_block_drawn(double t, int n);
// Whether a shard that has travelled this far (squared) is drawn with back faces culled
// (only from 45 on).
bool city_block_culled(double t, double moved_squared);
// From this local time the pieces at the helicopter's broken nose fall away
// (helicopter_shard_param in scenes/helicopter.h).
constexpr double city_shards_release = 32;

class part_city : public sequence_scene {
public:
    part_city();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;
    double present_level(double t) const override;

    // Slots of the scene.
    static constexpr int32_t image_base = 0;
    static constexpr int32_t box_model = 0;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 2;
    static constexpr int32_t fx_circle = 21;
    static constexpr int32_t fx_blur = 23;
    static constexpr int32_t fx_blur_fov = 29;
    static constexpr int32_t fx_wire = 27;
    static constexpr int32_t fx_reduce = 25;
    static constexpr int32_t fx_glow = 19;
    static constexpr int32_t fx_bend = 31;
    static constexpr int32_t fx_train = 34;
    static constexpr int32_t fx_heli = 38;
    // The city effect as each of its draws takes it: the water, the towers alone and the
    // collapsing block's shards.
    static constexpr int32_t fx_city_water = 42;
    static constexpr int32_t fx_city_towers = 44;
    static constexpr int32_t fx_city_shards = 46;
    static constexpr int32_t fx_boat = 48;
    static constexpr int32_t fx_city2 = 86;
    static constexpr int32_t glow_texture = image_base + 20;
    static constexpr int32_t cloud_texture = image_base + 30;
    static constexpr int32_t prime_texture = image_base + 90;

    recorded_path tremor_path;
    mesh hull_mesh;
    mesh tablet_mesh;
    mesh helicopter_mesh;   // groups: 0 tail rotor, 1 main rotor, 2 body
    mesh crash_mesh;        // the damaged machine: 0 body, 2 tail rotor
    mesh heli_debris_mesh;  // its pieces fall from the damaged nose
    mesh rotor_mesh;        // loaded, never drawn here
    mesh city_mesh;
    mesh city_less_mesh;    // the city without the block that collapses
    mesh city_crash_mesh;   // its pieces are the collapsing block
    mesh city_water_mesh;
    // For face k of shard i of the block, the face 4 j + m of another shard that lies on it,
    // or -1 (found at load), and per shard whether it rests in its place this frame.
    std::vector<int32_t> shard_twin;
    std::vector<uint8_t> shard_resting;
    // Height of the tablet mesh (its inscriptions rise with it); 0 while it is empty.
    float tablet_height = 0;

protected:
    // The local time never drops below 0; the running time itself is never raised.
    double advance(double* frame_dt) override;

private:
    void after_load(render_context& ctx) override;

    std::vector<shard_draw> shards;     // the shards of the record being built
    std::vector<coloured_vertex> dust;  // the dust's points of this frame
};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator where its block did and draws from it as the block does.
// The towers (without the block once it has burst: the caller passes the mesh) and the water,
// in world coordinates, each with its own variant of the city effect, primed (the towers with
// their share of lit windows).
object_record city_town_record(double t, mesh& town);
object_record city_water_record(mesh& water);
// A tablet standing at its place (base/city_layout.h); its inscriptions rise with its height.
object_record city_tablet_record(double t, const city_layout::tablet_place& place, float height, mesh& tablet);
// The block's shards, each starting later the farther it lies from the impact: every shard not
// hidden inside the resting block, with the faces it shares with a resting neighbour left out
// and, from 45, culling switched on for a shard that has left its place. `twin` pairs the
// shared faces (part_city::shard_twin), `resting` is filled for this frame.
object_record city_collapse_record(double t, mesh& block, const std::vector<int32_t>& twin,
                                   std::vector<uint8_t>& resting, std::vector<shard_draw>& shards);
// The boat dropping out of the sky spinning (gone from 15 on).
object_record city_boat_record(double t, mesh& hull);
// Part k of the helicopter (city_heli_part_at): parked on the roof and drawn towards the eye as
// it lifts off (before 15), flying low along the canal, then diving into the block.
object_record city_helicopter_record(double t, int k, const vec3& eye, mesh& intact, mesh& crashed);
// The pieces of the damaged nose in the machine's own frame, loosening and falling away.
object_record city_heli_pieces_record(double t, mesh& debris, std::vector<shard_draw>& shards);
// 1100 grey points on the upper half of a sphere of radius 720 around the eye.
star_dome city_star_dome(const vec3& eye);
// Points rising past the falling boat, each at its own speed, glowing in the middle of their
// rise; they draw on from wherever the generator stands (after the stars).
object_record city_dust_record(double t, std::vector<coloured_vertex>& points);
