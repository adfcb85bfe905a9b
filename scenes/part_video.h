// The opening scene of the show (chain index 0, local time 0 to 39): a camera sweeps down onto a
// field of hexagonal tiles lit by a projected video clip, a wall bursts into shards in waves, and
// from local 29 the whole show runs 1.1 times faster while the camera shakes and pulls back.
//
// A scene of the sequence skeleton (sequence/sequence_scene.h), created through the scene table;
// its load reads textures, meshes, the 838 video frames, effects and the recorded path, then
// bakes the shards. The timing and camera formulas are free functions (video_*) so they can be
// checked without a GL context, and so are the builders of the records (video_*_record,
// video_*_use, video_sky_sprites) that draw() submits. Missing textures or effect files end the program after their
// loaders' messages; a missing video frame leaves its slot without a texture. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/camera_rig.h"
#include "base/vec_math.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "sequence/scene_kit.h"
#include "sequence/scene_record.h"
#include "sequence/sequence_scene.h"

struct render_context;

// Local time at which the scene hands over to its successor.
constexpr double video_end_time = 39.0;
// Local time from which the shared frame step is scaled by video_speed_up.
constexpr double video_speed_up_from = 29.0;
constexpr double video_speed_up = 1.1;
// The clip: frames in texture slots video_frame_base + i, played at 30 per second from local 3.
constexpr int32_t video_frame_base = 10000;
constexpr int32_t video_frame_count = 838;
// Where both walls stand (the shard positions are relative to it).
constexpr float video_wall_x = 0, video_wall_y = 57, video_wall_z = -16.4f;
// The wall's and rooms' "ttime" falls back from its rise to 10 at this local time; the glowing
// band it drives is faded out and in over this many seconds either side.
constexpr double video_ttime_jump = 22.0;
constexpr double video_band_fade_seconds = 0.8;
// The generator's state from which the shards' spins are drawn at load (see after_load).
constexpr uint32_t video_shard_spin_seed = 3849569281u;

// Advances the scene's local time by one frame: scales *frame_dt in place when the time before
// the advance has reached the speed-up point, then returns the new local time.
double video_advance_time(double local_time, double* frame_dt);
// Near plane: 36 until local 20, down to 6 by about 23.3.
double video_z_near(double t);
// The texture slot of the video frame shown at local time t (frame 0 until local 3; the clip
// restarts after 838 frames).
int32_t video_frame_slot(double t);
// The viewer before the tremor: the opening shot, blended from local 5 to 15 into the sweep.
camera_rig video_camera(double t);

// The hand-held tremor at local t: moves the rig's target and gives the final pass's "RightV"
// and "UpV". With fewer than two recorded samples nothing moves and both offsets are 0.
struct video_tremor {
    double right_v = 0, up_v = 0;
};
video_tremor video_shake(double t, const recorded_path& path, camera_rig& camera);

// Track parameter of a shard whose rest centre (wall coordinates) is c: the sum of the three
// waves. A shard nearer the still point (-3, -13, 16.4) than 1/1.48 of its distance measure to
// the wave-B centres takes no part in wave B.
double video_debris_param(const vec3& c, double t);
// The shards' launch velocity from their rest centre and three random draws a, b, e in 0..1.
vec3 video_debris_velocity(const vec3& c, double a, double b, double e);

// Shader and compositor values over local time.
double video_multip(double t);      // brightness pulses of the tiles
double video_wall_ttime(double t);  // "ttime" of the standing wall and the shards
double video_room_ttime(double t);  // "ttime" of the rooms
// "bandhide" of the wall's effect (0 shows the glowing band, 1 hides it): 1 at the jump of
// ttime at video_ttime_jump, 0 from video_band_fade_seconds either side.
double video_band_hide(double t);
double video_final_alpha(double t); // "alpha" of the final pass
// Scale factor (before the 1.54 of the tile) of a tile whose rotation angle is `angle` degrees.
double video_tile_scale(double t, double angle);

class part_video : public sequence_scene {
public:
    part_video();
    std::vector<scene_asset> assets() override;
    frame_finish draw(render_context& ctx, double t) override;

    // Slots of the scene.
    static constexpr int32_t image_base = 7000;
    static constexpr int32_t box_model = 7000;
    static constexpr int32_t model_texture = 1;
    static constexpr int32_t fx_projection = 7002;
    static constexpr int32_t fx_circle = 7021;
    static constexpr int32_t fx_blur = 7023;
    static constexpr int32_t fx_wire = 7027;
    static constexpr int32_t fx_reduce = 7025;
    static constexpr int32_t fx_glow = 7019;
    static constexpr int32_t fx_blur_fov = 7029;
    static constexpr int32_t fx_bend = 7031;
    static constexpr int32_t fx_train = 7034;
    static constexpr int32_t fx_wall = 7042;

    recorded_path path;  // the hand-held camera motion
    mesh hex_mesh;       // "meshes/hex4.obj", list 1
    mesh wall_mesh;      // "meshes/walls2.obj", list 2
    mesh debris_mesh;    // "meshes/walls.obj", list 82; its pieces are the shards
    int32_t video_frames = video_frame_count;
    // For face k of shard i, the face of another shard that lies on it in the standing wall, or
    // -1 (found at load), and per shard whether it stands in its place this frame.
    std::vector<int32_t> shard_twin;
    std::vector<uint8_t> shard_resting;

private:
    double advance(double* frame_dt) override;
    void after_load(render_context& ctx) override;

    std::vector<shard_draw> shards;                // the wall's shards of this frame
    std::vector<transform_list> tile_placements;   // the tiles' placements of this frame
};

// The records of the scene's objects at local time t, in the order draw() submits them; each
// reseeds the generator where its block did and draws from it as the block does.
// The tile field's effect, primed with the clip's frame of t, then tile (a, b) on its two
// draws (a from -20 to 19, b from -9 to 11), each growing from nothing when the ripple reaches it.
object_record video_tiles_use(double t);
object_record video_tile_record(double t, int a, int b, mesh& hex);
// The whole field of tiles as one record: every tile record's placement, in their order, into
// `placements`, the tiles drawn as copies of the hexagon in one draw.
object_record video_tile_field_record(double t, mesh& hex, std::vector<transform_list>& placements);
// The standing wall, and its shards posed on their waves into `shards`, less the faces two
// shards that still stand in their places share (`twin` pairs them, as debris_face_twins
// finds them; `resting` is filled for this frame).
object_record video_wall_record(double t, mesh& wall);
object_record video_shards_record(double t, mesh& debris, const std::vector<int32_t>& twin,
                                  std::vector<uint8_t>& resting, std::vector<shard_draw>& shards);
// Room i of the three below the field, and of a fourth above it until 11 (video_room_count).
int video_room_count(double t);
object_record video_room_record(double t, int i, mesh& room);
// The stars that fade in and out, and the glow with three clouds and the sun over them.
star_dome video_star_dome(double t);
std::vector<sprite_record> video_sky_sprites(double t);
