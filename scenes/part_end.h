// The closing scene, last of the sequence (chain index 6, local time 0 to 54): the camera starts
// beside a damaged helicopter that hangs at the origin and glides past it along -z above a
// straight road. The helicopter's main rotor stands almost still, swings once by 30 degrees and
// shudders; its tail rotor spins. Until local 32 its broken nose keeps the shards it shed
// hanging in place (those nearest the break are gone); a little further on, a scattered emblem
// flies together from the road, its shards glowing orange while they are far from home. Two
// title images fade in and out one after the other between local 3 and 11.7, added over the
// finished picture; the hand-held tremor shakes the camera between local 3 and 15. The picture
// fades in over 2.9 s and out between local 24 and 29; from 29 on the window stays black. The
// show ends (clock 401, local about 36) long before the scene's own end at 54, and nothing
// follows it: it keeps the carry it was given.
//
// Use: a scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene
// table. The timing, camera, tremor, fade, title and shard formulas are free functions (end_*)
// so they can be checked without a GL context; so are the shard set-ups, which work on a
// mesh's pieces only, and the builders of the records (end_*_record, end_title_sprites) that
// draw() and frame() submit.
//
// Failure: missing textures or effect files end the program after their loaders' messages; a
// missing mesh loads empty and draws nothing (a missing shard mesh gives no shards). A recorded
// path with fewer than two samples switches the tremor off. Nothing is reported during frames.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "base/vec_math.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "sequence/scene_kit.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

constexpr double end_start_time = 0.0;
constexpr double end_end_time = 54.0;
// The picture is black from this local time on (the fade out ends here).
constexpr double end_black_from = 29.0;
// The titles are drawn (over the finished picture) only while end_titles_from < t < end_titles_to.
constexpr double end_titles_from = 3.0;
constexpr double end_titles_to = 13.0;
constexpr int end_title_count = 2;
// The shards shed by the helicopter are drawn while t < end_shedding_until.
constexpr double end_shedding_until = 32.0;
// The generator's state from which the load-time layouts (the gathering and shed shards, the
// ribbon) are drawn (see after_load).
constexpr uint32_t end_layout_seed = 2409651592u;
// A shed shard farther than this from its first corner is not drawn.
constexpr double end_shard_reach = 10.0;

// e1: the camera rights itself and the picture fades in over the first 2.9 s.
double end_fade_in(double t);
// Colour of the presenting quad: fades in with end_fade_in, out between local 24 and 29.
double end_present_level(double t);
// "alpha" of the final pass: 0.895 at the start, 0.195 once faded in, 0.0585 from 18.3 on.
double end_bend_alpha(double t);
// Brightness of title i (0 or 1) at local t: title 0 from 3 to 7.667, title 1 from 7.032 to
// 11.699, each 14/3 s long with a plateau at full brightness.
double end_title_level(double t, int i);
// Horizontal offset of the titles' centre, in half-widths of the window: 0.402, or 0.202 on a
// window narrower than 14:9.
double end_title_offset(int width, int height);
// Field of view in degrees before the context's offset: 55, narrowing to 25 from 48.5 to 50.17.
double end_field_of_view(double t);

// The viewer before the tremor: beside the helicopter, tilted, righting itself and gliding
// along -z at about 2 units per second.
camera_rig end_camera(double t);

// Strength b of the tremor: 0 until local 3, 0.0064 from 6.33 to 13, 0 again from 15.
double end_tremor_strength(double t);
// Moves the rig's target and rolls its up vector by the recorded sample of local t and returns
// the final pass's "RightV" and "UpV". With fewer than two samples nothing moves (applied false).
struct end_tremor {
    bool applied = false;
    double right_v = 0, up_v = 0;
};
end_tremor end_tremor_apply(double t, const recorded_path& path, camera_rig& camera);

// "ttime" of the helicopter's effects: 2.04 with a flutter of at most 0.0125.
double end_heli_flutter(double t);
// Turn of the main rotor about y, degrees: 188.6, shuddering, swinging by 30 more from 12.5 to
// 15.83.
double end_rotor_angle(double t);
// Turn of the tail rotor about its hub, degrees.
double end_tail_rotor_angle(double t);

// The shards at the helicopter's broken end fell away long before the scene begins: they are
// posed far beyond the ends of their tracks (helicopter_shard_param in scenes/helicopter.h).
constexpr double end_shards_release = -368;
// Whether a shed shard is drawn: its position within end_shard_reach of its first corner.
bool end_shard_drawn(const debris_piece& piece);
// Track parameter of a gathering shard whose centre is c, with its draw r1: it falls with time,
// so the shard travels back along its baked flight and arrives home.
double end_gather_param(const vec3& c, double r1, double t);
// How near a gathering shard is to home (its place in the emblem): 1 there, 0 once 1/0.06
// units away or farther.
double end_gather_home(const debris_piece& piece);
// The glow colour of a gathering shard: orange (1, 0.3, 0) far from home, the helicopter's
// (0.7, 0.7, 0.6) at home.
vec3 end_gather_colour(double home);

// The emblem's shards: debris_build with 0.52, a throw along +z for every piece from eight
// draws, then its own flight with a floor at y = -4, recorded as 130 samples per piece (the
// first eleven at rest, then one per 0.05 s).
void end_gather_setup(mesh& m);
// The road's path: the points (0, 0, 1) to (0, 0, 1000).
void end_ribbon_build(spline_path& path);

class part_end : public sequence_scene {
public:
    part_end();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;
    double present_level(double t) const override;

    // Slots of the scene.
    static constexpr int32_t image_base = 5000;
    static constexpr int32_t box_model = 5000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 5002;
    static constexpr int32_t fx_circle = 5021;
    static constexpr int32_t fx_blur = 5023;
    static constexpr int32_t fx_wire = 5027;
    static constexpr int32_t fx_reduce = 5025;
    static constexpr int32_t fx_glow = 5019;
    static constexpr int32_t fx_blur_fov = 5029;
    static constexpr int32_t fx_bend = 5031;
    static constexpr int32_t fx_train = 5034;   // loaded as the city scene loads it, never drawn
    static constexpr int32_t fx_heli = 5038;    // the road and both sets of shards
    static constexpr int32_t fx_city = 5042;    // loaded, never drawn
    static constexpr int32_t fx_boat = 5048;    // loaded, never drawn
    static constexpr int32_t fx_heli_r = 5088;  // the helicopter
    static constexpr int32_t texture_glow = image_base + 20;
    static constexpr int32_t texture_cloud = image_base + 30;
    static constexpr int32_t texture_title = image_base + 31;  // + i for title i
    static constexpr int32_t texture_light = image_base + 90;

    recorded_path tremor_path;
    spline_path ribbon_path;
    mesh crash_mesh;        // groups 0 (body) and 2 (tail rotor) are drawn
    mesh heli_debris_mesh;  // its pieces are drawn
    mesh rotor_mesh;        // group 0 (the main rotor) is drawn
    mesh output_mesh;       // its pieces are drawn
    // Loaded as the city scene loads them, never drawn here.
    mesh helicopter_mesh, city_mesh, city_less_mesh, city_water_mesh;

protected:
    double advance(double* frame_dt) override;
    // The composited picture, then the titles over it.
    void frame(render_context& ctx, double t) override;

private:
    void after_load(render_context& ctx) override;

    std::vector<shard_draw> shards;  // the shards of the record being built
};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator (where its block did) and draws from it as the block does.
// The road below the helicopter: 24 wide, from z = -891 to +108 at height -2.
object_record end_road_record(spline_path& ribbon);
// Part k of the helicopter: 0 the body (the damaged model's group 0), 1 the main rotor (the
// rotor model), 2 the tail rotor (the damaged model's group 2), turning about its hub.
object_record end_helicopter_record(double t, int k, mesh& crash, mesh& rotor);
// The shards of the broken nose, in the helicopter's frame, posed as they fall away (those at
// the break are gone from the first frame) into `shards`, which the record draws.
object_record end_shed_shards_record(double t, mesh& debris, std::vector<shard_draw>& shards);
// The emblem's shards flying back from the road into their places, orange while far from home.
object_record end_gathering_shards_record(double t, mesh& emblem, std::vector<shard_draw>& shards);
// 1100 grey stars on a sphere of radius 720 around the eye.
star_dome end_star_dome(const vec3& eye);
// The titles shown at t over the finished picture of a width x height window: a rectangle H
// pixels wide and H/2 high right of the centre; none while its level is 0.
std::vector<sprite_record> end_title_sprites(double t, int width, int height);
