/*
 * Renders a wall that bursts into shards in front of a field of hexagonal tiles lit by a projected
 * video clip, with rooms, a star dome and sky glows behind it. advance() scales the frame step
 * once the local time passes a threshold. after_load() uploads the clip's frames, then seeds the
 * generator and launches and bakes the wall's debris pieces. draw() sets the near plane, camera,
 * tremor and light, then submits the tiles, the wall, its shards, the rooms, the stars and the sky
 * sprites in that order. Several record builders reseed the shared generator, so their random
 * draws repeat from frame to frame.
 */
#include "scenes/part_video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/debris.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/texture_loader.h"
#include "sequence/scene_kit.h"

namespace {

// How many unreadable video frames are named on standard error before the rest are counted.
constexpr int named_frame_failures = 10;

double pulse(double t, double t0, double k) {
    return clamp01(2 * std::sin(pi * clamp01((t - t0) * k)));
}
double distance(const vec3& c, double x, double y, double z) {
    const double dx = c.x - x, dy = c.y - y, dz = c.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Changes the caller's step in place, so whoever reads *frame_dt afterwards sees the scaled value.
double video_advance_time(double local_time, double* frame_dt) {
    if (local_time >= video_speed_up_from) *frame_dt *= video_speed_up;
    return local_time + *frame_dt;
}

// Near plane of 36 until t = 20, then falling linearly to 6 at about t = 23.33, where 0.3 (t - 20)
// reaches 1.
double video_z_near(double t) { return 36 - 30 * clamp01(0.3 * (t - 20)); }

// Thirty frames per second from t = 3, and frame 0 before that, wrapping at video_frame_count: at
// t = 4.5 the frame is 45. Slot base + 0 holds file 0001, as after_load uploads file n to base + n
// - 1.
int32_t video_frame_slot(double t) {
    const int64_t frame = int64_t(30 * std::max(t - 3, 0.0));
    return video_frame_base + int32_t(frame % video_frame_count);
}

camera_rig video_camera(double t) {
    camera_rig camera;
    camera_rig_set(camera, 320 - 10 * t, 120 + 15 * t, 0, 0, 0, -50, 0, -0.2, 1);
    // e is 0 until 29, then eases up to 20 over about 3.3 s and is added to the time in the key's
    // first coordinate.
    const double e = t >= 29 ? 20 * ease_cosine(clamp01(0.3 * (t - 29)), 2) : 0;
    camera_rig key;
    camera_rig_set(key, 50 * (2 - 0.15 * (e + t - 7)),
                   390 - 9 * (t - ease_slow_start(0.5 * std::max(t - 27, 0.0)) - 4),
                   -19.5 * ease_cosine(clamp01(0.15 * (t - 22)), 1), 0, 0, 0, 0, 0.1, 1);
    // The drifting start view is blended into the key view by f, which runs from 0 at t = 5 to 1
    // at t = 15.
    const double f = ease_cosine(clamp01(0.1 * (t - 5)), 1);
    camera_rig_lerp(camera, f, camera, key);
    return camera;
}

video_tremor video_shake(double t, const recorded_path& path, camera_rig& camera) {
    video_tremor out;
    uint32_t i = 0;
    // Samples are read at 35 per second; without a usable index the camera is left alone and both
    // offsets stay 0.
    if (!recorded_path_tremor_index(path, 35 * t, i)) return out;
    vec3 dir = camera.target - camera.eye;
    vec_normalize(dir);
    vec_normalize(dir);
    const vec3 right = dir * camera.up;
    // s is a sine bump from 0 up to 3 and back down between t = 29.5 and about 32.8. Outside it k
    // = 0.011; at its peak b = 0.0308 and k = 0.1232.
    const double s = 3 * std::sin(pi * clamp01(0.3 * (t - 29.5)));
    const double b = 0.011 + 0.0066 * s;
    const double k = b * (s + 1);
    const vec3& p = path.samples[i];
    camera.target = camera.target + right * float(p.x * k) + camera.up * float(p.y * k);
    // 0.0088 is 0.01 * 0.8 * 1.1; the offsets carry a further 1.1.
    out.right_v = 0.01 * 0.8 * 1.1 * b * 1.1 * p.x;
    out.up_v = 0.01 * 0.8 * 1.1 * b * 1.1 * p.y;
    return out;
}

// A shard's parameter is the sum of three terms: an eased flight started by distance, a steady
// drift and a late wave.
double video_debris_param(const vec3& c, double t) {
    const double e2 = 0.04 * distance(c, 90, -3, 43.6);
    const double e3 = 0.056 * distance(c, 117, -43, -13.4);
    const double e4 = 0.04 * distance(c, -3, -13, 16.4);
    const double e_a = 0.176 * distance(c, -127, -9.5, 10.6);
    const double d1 = distance(c, -155, -58.5, 37.6);
    const double m = std::min(e2, e3);
    // If the third point is clearly nearer (1.48 e4 < m), d becomes 1e8. That puts the drift's
    // start and 0.44 d out of reach, so such a shard moves only by its e_a start and the wave.
    const double d = 1.48 * e4 >= m ? m : 100000000.0;
    // The flight starts once t + 11 passes min(e_a, 0.44 d). It runs at 0.4 per second, is capped
    // at 10.05 and is eased, so it completes 25.1 s after its start; with e_a = 15 it starts at t
    // = 4.
    const double a =
        10.05 * ease_cosine(std::min(0.4 * std::max(t + 11 - std::min(e_a, 0.44 * d), 0.0), 10.05) / 10.05, 2);
    const double b = 3.6 * std::max(t - 4 - 4 * d, 0.0);
    const double w = 0.04 * d1;
    // The wave begins at 24 and weakens with the cube of the scaled distance: at d1 = 0 the
    // divisor is 0.1, and at d1 = 50 it is 8.1.
    const double c_wave = clamp01(0.35 * (t - 24)) * 15 * (t - 24) / (0.1 + w * w * w);
    return a + b + c_wave;
}

// A speed of 250 away from a point offset (80, 60, -70) from the wall's origin, plus up to 120
// either way on each axis from the draws, less 150 in y. With a = b = e = 0.5 there is no spread.
vec3 video_debris_velocity(const vec3& c, double a, double b, double e) {
    vec3 d = vec3_make(c.x - video_wall_x - 80, c.y - video_wall_y - 60, c.z - video_wall_z + 70);
    vec_normalize(d);
    return vec3_make(float(250 * d.x + 120 * (2 * e - 1)), float(250 * d.y + 120 * (2 * b - 1) - 150),
                     float(250 * d.z + 120 * (2 * a - 1)));
}

// A baseline of 0.1, unit pulses from 7, 10.7, 16.2 and 21, a pulse of 0.3 from 28, and a ramp
// that reaches 3 between 29 and 30.
double video_multip(double t) {
    return 0.1 + pulse(t, 7, 0.6) + pulse(t, 10.7, 0.45) + pulse(t, 16.2, 0.55) + pulse(t, 21, 0.5) +
           0.3 * pulse(t, 28, 0.4) + 3 * clamp01(t - 29);
}

// Before the jump the value is (0.2 t)^2, so t = 10 gives 4. After it the value is 10 at t = 22
// and falls as (1.6 (t - 22))^0.7 grows.
double video_wall_ttime(double t) {
    if (t <= video_ttime_jump) {
        const double r = std::max(0.2 * t, 0.0);
        return r * r;
    }
    return 10 - std::pow(std::max(1.6 * (t - 22), 0.0), 0.7);
}

double video_room_ttime(double t) {
    // The rooms' clock runs linearly from t = 5 at 0.2 per second and shares the wall's formula
    // after the jump.
    if (t <= video_ttime_jump) return std::max(0.2 * (t - 5), 0.0);
    return 10 - std::pow(std::max(1.6 * (t - 22), 0.0), 0.7);
}

double video_band_hide(double t) {
    // Largest at the jump, easing down as |t - jump| grows to video_band_fade_seconds on either
    // side.
    return 1 - ease_cosine(clamp01(std::fabs(t - video_ttime_jump) / video_band_fade_seconds), 1);
}

double video_final_alpha(double t) {
    // 0.15 plus 0.5 that eases away between t = 2 and 4.5, plus up to 0.6 eased in from t = 35 on.
    return 0.15 + 0.5 * (1 - ease_cosine(clamp01(0.4 * (t - 2)), 1)) +
           0.6 * ease_slow_start(0.5 * std::max(t - 35, 0.0));
}

double video_tile_scale(double t, double angle) {
    // Tiles further round the wave start later, by 0.05 s per degree: a tile at 30 degrees grows
    // from t = 4.2 over 4 s. From t = 32 a grown tile shrinks back to 0 by t = 37.
    const double ripple = (t - 2.7) - 0.05 * angle;
    double f = ease_cosine(clamp01(0.25 * ripple), 1);
    if (t > 10) f -= clamp01(0.2 * (t - 32));
    return f;
}

part_video::part_video()
    : sequence_scene(scene_timing{chain_video, 0, video_end_time, -INFINITY, NAN, false},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

double part_video::advance(double* frame_dt) {
    // The step is scaled before anything else so every later scene of this frame sees it.
    running_time = video_advance_time(running_time, frame_dt);
    return running_time;
}

std::vector<scene_asset> part_video::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        texture("textures/bg08.jpg", image_base + 90),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/cloudt2.jpg", image_base + 30),
        mesh_file(hex_mesh, "meshes/hex4.obj", 1),
        mesh_file(wall_mesh, "meshes/walls2.obj", 2),
        mesh_file(debris_mesh, "meshes/walls.obj", 82),
        mesh_file(room_mesh_global, "meshes/room2.obj", 3),
        checked_file(asset_kind::png_frame, "test_video2//%04d.png", video_frame_count),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic2hh.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/vertex_projection_anisotropic4.cpp",
               "cgeffects/fragment_projection_anisotropic2box.cpp", fx_wall),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train.cpp", fx_train),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        fragment_effect("cgeffects/fragment_reduce.cpp", fx_reduce),
        fragment_effect("cgeffects/fragment_glow.cpp", fx_glow),
        recorded_path_file(path, "meshes/try1.sav"),
    };
}

void part_video::after_load(render_context& ctx) {
    // The clip's frames are grey pictures; clamping keeps the projector's edge from repeating.
    // A frame that does not decode leaves its slot empty and the show goes on; the first few
    // are named, the rest counted, so a missing folder does not print 838 lines.
    // They are decoded a batch at a time on every core, then uploaded here, in order.
    constexpr int batch_size = 64;
    int unreadable = 0;
    std::vector<png_batch_item> batch;
    for (int first = 1; first <= video_frames; first += batch_size) {
        // With 838 frames the batches start at 1, 65, ... 833, and the last one holds 6 frames.
        const int count = std::min(batch_size, video_frames - first + 1);
        // Every item is reset, so a previous batch's image or problem cannot carry over into this
        // one.
        batch.assign(size_t(count), png_batch_item{});
        for (int j = 0; j < count; ++j) {
            char name[100];
            std::snprintf(name, sizeof name, "test_video2//%04d.png", first + j);
            batch[size_t(j)].file_name = name;
        }
        png_batch_decode(batch, png_mode::grey);
        for (int j = 0; j < count; ++j) {
            png_batch_item& frame = batch[size_t(j)];
            // Only the first named_frame_failures empty frames are printed; the counter keeps
            // running past that for the summary.
            if (frame.image.empty() && ++unreadable <= named_frame_failures)
                std::fprintf(stderr, "%s: %s; its video frame stays empty\n", frame.file_name.c_str(),
                             frame.problem.c_str());
            upload_image_texture(ctx, frame.image, video_frame_base + first + j - 1);
            texture_clamp_edges(ctx, video_frame_base + first + j - 1);
        }
    }
    if (unreadable > named_frame_failures)
        std::fprintf(stderr, "test_video2: %d more video frames cannot be read; their slots stay empty\n",
                     unreadable - named_frame_failures);

    // The shards' spins are drawn from the generator as it stands here. Before this the render
    // targets' noise has drawn a number of values that depends on the render size, so without a
    // seed the spins would change with the size: seeded with the state a start-up at 1280x720
    // reaches here, the shards turn as they always have there, at every size.
    random15_seed(video_shard_spin_seed);
    debris_build(debris_mesh, 0.05);
    // Reseeding after the build keeps the launch draws independent of however many numbers
    // debris_build used.
    random15_seed(4242342424u);
    for (debris_piece& piece : debris_mesh.pieces) {
        // One draw per piece is discarded before the three that are used.
        random_unit();
        const vec3 c = piece.rest_position;
        const double a = random_unit(), b = random_unit(), e = random_unit();
        piece.velocity = video_debris_velocity(c, a, b, e);
        // Pieces below y = -120 get a fixed sideways launch instead. Its extra draw shifts every
        // later piece's draws, so changing this test changes all the following launches.
        if (c.y < -120) piece.velocity = vec3_make(float(200 + 20 * random_unit()), 0, 70);
        // Every piece has the same constant pull of 90 along -z.
        piece.acceleration = vec3_make(0, 0, -90);
    }
    debris_bake(debris_mesh, 12, 20);
    // The face twins feed the hidden-face test in video_shards_record each frame.
    shard_twin = debris_face_twins(debris_mesh.pieces);
}

frame_finish part_video::draw(render_context& ctx, double t) {
    ctx.z_near = video_z_near(t);
    ctx.z_far = 750;
    ctx.camera = video_camera(t);
    // The tremor moves the camera's target before the light copies the camera, so the light
    // follows the shaken view.
    const video_tremor tremor = video_shake(t, path, ctx.camera);
    ctx.light = ctx.camera;
    ctx.light.eye.x -= 420;
    // The model effect's global transform, for every prime of this scene.
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);

    // The projection effect's parameters are set before the pass begins and the tiles are drawn.
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    set_param_float(ctx, fx_projection + 1, "ttime", t);
    set_param_float(ctx, fx_projection + 1, "multip", video_multip(t));
    // x is 0 until 6, rises to 0.15 by 8, and falls back between 36.1 and 38.1; it is scaled per
    // component for the pass.
    const double x = 0.15 * (clamp01(0.5 * (t - 6)) - clamp01(0.5 * (t - 36.1)));
    scene_pass_begin(ctx, 55 + ctx.fov_offset, float(0.1 * x), float(0.13 * x), float(0.16 * x));

    // The tile field, lit by the projected clip.
    submit(ctx, video_tiles_use(t));
    submit(ctx, video_tile_field_record(t, hex_mesh, tile_placements));
    // The standing wall, then its shards in the three waves that burst it.
    submit(ctx, video_wall_record(t, wall_mesh));
    submit(ctx, video_shards_record(t, debris_mesh, shard_twin, shard_resting, shards));
    // video_room_count drops from 4 to 3 at t = 11, so the fourth room, placed apart from the
    // others, disappears then.
    for (int i = 0; i < video_room_count(t); ++i) submit(ctx, video_room_record(t, i, room_mesh_global));
    // The sky in fixed function over it all.
    const star_dome dome = video_star_dome(t);
    submit(ctx, star_field(dome));
    for (const sprite_record& s : video_sky_sprites(t)) submit(ctx, s);

    frame_finish finish;
    finish.alpha = video_final_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

object_record video_tiles_use(double t) {
    // Primes the projection with the box model, the clip's current frame and the background
    // picture. The reseed makes each tile's two draws the same every frame, as long as the field
    // visits tiles in the same order.
    object_record r = effect_use(part_video::fx_projection,
                                 effect_priming{part_video::box_model, video_frame_slot(t), part_video::image_base + 90});
    r.seed = 4234234;
    random15_seed(r.seed);
    return r;
}

object_record video_tile_record(double t, int a, int b, mesh& hex) {
    object_record r;
    r.name = "tile";
    r.effect = part_video::fx_projection;
    r.cull = culling::on;
    object_part& o = r.part();
    // Tiles sit 2.6775 apart in x and 2.9925 apart in z, and odd columns shift by a % 2. For
    // negative odd a that is -1 in C++, so those columns shift the other way.
    o.transform.translate(float(2.6775 * a), float(0.1 * std::sin(1.98 * t + 0.02 * b)), float(2.9925 * b + (a % 2)));
    // Each tile grows from nothing when the ripple reaches it, on two draws.
    const double speed = random_unit() + 3;
    // The swing is a wave travelling outward with distance from the grid's centre; its speed is 3
    // plus the tile's first draw.
    const double angle = 30 * std::sin(1.2 * std::sqrt(double(a * a + b * b)) - speed * 0.9 * t);
    o.transform.rotate(float(angle), 1, -0.2f, float(2 * random_unit() - 1));
    const float f = float(video_tile_scale(t, angle));
    o.transform.scale(1.54f * f, 1.54f * f, 1.54f * f);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape = mesh_shape(hex);
    return r;
}

// 40 by 21 = 840 tiles are built as full records only to collect their transforms. The first
// record becomes the field, with its own transform cleared and its shape replaced by copies at
// every placement.
object_record video_tile_field_record(double t, mesh& hex, std::vector<transform_list>& placements) {
    placements.clear();
    object_record field;
    for (int a = -20; a <= 19; ++a)
        for (int b = -9; b <= 11; ++b) {
            const object_record tile = video_tile_record(t, a, b, hex);
            if (placements.empty()) field = tile;
            placements.push_back(tile.parts[0].transform);
        }
    field.name = "tile field";
    field.parts[0].transform = transform_list{};
    field.parts[0].shape = mesh_copies_shape(hex, placements);
    return field;
}

object_record video_wall_record(double t, mesh& wall) {
    constexpr int p = part_video::fx_wall;
    object_record r;
    r.name = "wall";
    r.effect = p;
    r.primed = true;
    // The wall is primed with the background picture in both texture slots.
    r.priming = effect_priming{part_video::box_model, part_video::image_base + 90, part_video::image_base + 90};
    // The wall and its shards are closed solids wound outwards: their far faces are culled.
    r.cull = culling::back;
    // ttime jumps back at 22 for the wall and the rooms alike (same program): their glowing band
    // fades out before the jump and in after it instead of leaping down the surfaces.
    r.params.value(p + 1, "ttime", video_wall_ttime(t)).value(p + 1, "bandhide", video_band_hide(t));
    r.seed = 4234234;
    random15_seed(r.seed);
    object_part& o = r.part();
    o.transform.translate(video_wall_x, video_wall_y, video_wall_z);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape = mesh_shape(wall);
    return r;
}

object_record video_shards_record(double t, mesh& debris, const std::vector<int32_t>& twin,
                                  std::vector<uint8_t>& resting, std::vector<shard_draw>& shards) {
    object_record r;
    r.name = "wall shards";
    r.effect = part_video::fx_wall;
    r.cull_after = culling::off;
    std::vector<debris_piece>& pieces = debris.pieces;
    // A piece is marked resting while its parameter is below debris_rest_param; the marks and
    // twins decide which shared faces are hidden.
    resting.assign(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double u = video_debris_param(pieces[i].rest_position, t);
        debris_pose(pieces[i], u);
        resting[i] = u < debris_rest_param;
    }
    // A face two standing shards share lies inside the wall: leaving it out spares the
    // rasteriser the wall's whole inside.
    shards.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Each shard_draw points into debris.pieces, so the pieces must not be resized while
        // shards is in use.
        shard_draw s{&pieces[i]};
        s.hidden = debris_hidden_faces(twin, resting, i);
        // A shard whose hidden mask is 15 is not drawn at all.
        if (s.hidden != 15) shards.push_back(s);
    }
    r.seed = 423423;
    random15_seed(r.seed);
    object_part& o = r.part();
    o.transform.translate(video_wall_x, video_wall_y, video_wall_z);
    o.colour_set(0.4f, 0.7f, 0.9f);
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    return r;
}

int video_room_count(double t) { return t < 11 ? 4 : 3; }

object_record video_room_record(double t, int i, mesh& room) {
    object_record r;
    r.name = "room";
    r.effect = part_video::fx_wall;
    // Only the first room sets ttime on the shared wall effect.
    if (i == 0) r.params.value(part_video::fx_wall + 1, "ttime", video_room_ttime(t));
    object_part& o = r.part();
    // Rooms 0 to 2 stand 260 apart along x, with room 1 moved 60 further in z. Room 3 stands apart
    // and is turned -108 degrees instead of -10.
    if (i < 3) {
        o.transform.translate(260.0f * i, -220, -80);
        if (i == 1) o.transform.translate(0, 0, 60);
    } else {
        o.transform.translate(-400, 200, -80);
    }
    o.transform.scale(1, 1, 1).rotate(i < 3 ? -10 : -108, 0, 0, 1).rotate(90, 0, 1, 0).rotate(90, 0, 0, 1);
    o.colour_set(0.4f, 0.7f, 0.9f);
    o.shape = mesh_shape(room);
    return r;
}

star_dome video_star_dome(double t) {
    // Stars that fade in and out.
    const double star_in = ease_cosine(clamp01(0.3 * t), 1), star_out = clamp01(0.2 * (t - 29));
    star_dome dome;
    dome.seed = 42343;
    dome.discards = 0;
    dome.upper_half = false;
    dome.centre = vec3_make(0, 0, 0);
    // The stars fade in over about 3.3 s and out between 29 and 34: at t = 31 the brightness is
    // 0.6.
    dome.brightness = star_in * (1 - star_out);
    return dome;
}

std::vector<sprite_record> video_sky_sprites(double t) {
    std::vector<sprite_record> out;
    // No sky sprites are drawn from t = 30 on.
    if (t >= 30) return out;
    // The glow with three clouds until 12, and the warm sun glow between 12 and 26.
    random15_seed(42342447);
    const vec3 v = random_sky_direction(false);
    const vec3 glow = vec3_make(v.x, v.y, v.z + 190);
    out.push_back(sky_sprite(part_video::image_base + 20, glow, 0, 50, 0.4f, 0.3f, 0.3f));
    out.back().programs_off = true;
    if (t < 12) {
        cloud_layer clouds;
        clouds.texture = part_video::image_base + 30;
        clouds.base = glow;
        clouds.count = 3;
        clouds.along_z = true;
        clouds.phase = 0.8 * t;
        clouds.size = 150;
        clouds.turn = 170;
        clouds.brightness = clamp01(0.5 * t);
        for (const sprite_record& s : cloud_sprites(clouds)) out.push_back(s);
    }
    random15_seed(42342447);
    // The second reseed with three skipped draws puts the generator where the cloud block would
    // leave it, even after 12 when no clouds are drawn.
    random_skip(3);
    // k rises between 12 and 13 and falls between 26 and 27; sprites at or below 0.0001 are left
    // out.
    const double k = clamp01(t - 12) - clamp01(t - 26);
    if (k > 0.0001) {
        out.push_back(sky_sprite(part_video::image_base + 20, vec3_make(196.5f, -40, -30), 0, 117, float(k),
                                 float(0.8 * k), float(0.2 * k)));
        out.back().programs_off = true;
    }
    return out;
}
