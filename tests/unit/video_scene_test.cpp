// The opening scene's timing, camera and shard-wave formulas and the records its objects are
// drawn from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/random15.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/part_video.h"

namespace {

void expect_vec(const vec3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(video_camera, opening_shot_holds_until_five_then_reaches_the_sweep_at_fifteen) {
    camera_rig at0 = video_camera(0);
    expect_vec(at0.eye, 320, 120, 0);
    expect_vec(at0.target, 0, 0, -50);
    expect_vec(at0.up, 0, -0.2f, 1);

    // Until local 5 the blend factor is 0: the opening shot's own path.
    camera_rig at4 = video_camera(4);
    expect_vec(at4.eye, 280, 180, 0);
    expect_vec(at4.target, 0, 0, -50);

    // From local 15 the camera is the sweep rig itself: eye x = 50 (2 - 0.15 (t - 7)),
    // y = 390 - 9 (t - 4), looking at the origin.
    camera_rig at15 = video_camera(15);
    expect_vec(at15.eye, 40, 291, 0, 1e-3f);
    expect_vec(at15.target, 0, 0, 0);
    expect_vec(at15.up, 0, 0.1f, 1);

    // The late pull-back swings the eye far out along -x.
    EXPECT_LT(video_camera(38).eye.x, -250);
}

TEST(video_frames, frame_i_is_shown_from_three_plus_i_thirtieths_and_the_clip_loops) {
    EXPECT_EQ(video_frame_slot(0), video_frame_base);
    EXPECT_EQ(video_frame_slot(2.99), video_frame_base);
    struct {
        int frame;
    } cases[] = {{0}, {1}, {29}, {30}, {417}, {836}, {837}};
    for (auto c : cases) {
        const double shown = 3 + c.frame / 30.0;
        EXPECT_EQ(video_frame_slot(shown + 1e-9), video_frame_base + c.frame) << c.frame;
        EXPECT_EQ(video_frame_slot(shown + 1 / 30.0 - 1e-9), video_frame_base + c.frame) << c.frame;
    }
    // 838 frames take 27.93 s; then frame 0 comes back.
    EXPECT_EQ(video_frame_slot(3 + 838 / 30.0 + 1e-9), video_frame_base);
    EXPECT_EQ(video_frame_slot(3 + 839 / 30.0 + 1e-9), video_frame_base + 1);
}

TEST(video_time, speed_up_scales_the_shared_step_only_from_twenty_nine) {
    double dt = 0.02;
    EXPECT_DOUBLE_EQ(video_advance_time(28.99, &dt), 28.99 + 0.02);
    EXPECT_DOUBLE_EQ(dt, 0.02);
    dt = 0.02;
    EXPECT_DOUBLE_EQ(video_advance_time(29.0, &dt), 29.0 + 0.022);
    EXPECT_DOUBLE_EQ(dt, 0.022);
}

TEST(video_time, hand_over_at_local_39_comes_after_about_38_1_seconds_of_clock) {
    double local = 0, clock = 0;
    int frames = 0;
    while (local < video_end_time) {
        double dt = 1.0 / 60;
        local = video_advance_time(local, &dt);
        clock += 1.0 / 60;
        ++frames;
        ASSERT_LT(frames, 10000);
    }
    EXPECT_NEAR(clock, 29 + 10 / 1.1, 1.0 / 60);
    EXPECT_NEAR(clock, 38.1, 0.05);
    EXPECT_LT(local - video_end_time, 1.1 / 60);
}

TEST(video_time, near_plane_closes_in_from_twenty) {
    EXPECT_DOUBLE_EQ(video_z_near(0), 36);
    EXPECT_DOUBLE_EQ(video_z_near(20), 36);
    EXPECT_DOUBLE_EQ(video_z_near(21), 27);
    EXPECT_NEAR(video_z_near(20 + 1 / 0.3), 6, 1e-9);
    EXPECT_DOUBLE_EQ(video_z_near(39), 6);
}

// Centres of the shard waves (wall coordinates).
const vec3 still_point = vec3_make(-3, -13, 16.4f);
const vec3 wave_b_centre = vec3_make(90, -3, 43.6f);

TEST(video_debris, a_shard_near_the_still_point_never_moves_in_wave_b) {
    // 1.48 e4 < min(e2, e3): wave B is pushed 10^8 s away; waves A and C alone set the parameter.
    const vec3 c = still_point;
    const double wave_a_end = 10.05;  // wave A settles at 10.05 samples
    for (double t : {5.0, 12.0, 20.0, 23.9}) EXPECT_LE(video_debris_param(c, t), wave_a_end) << t;
    // Its wave-A delay is set by its distance to (-127, -9.5, 10.6) alone: 0.176 * 124.2 s.
    const double e_a = 0.176 * std::sqrt(124.0 * 124 + 3.5 * 3.5 + 5.8 * 5.8);
    EXPECT_DOUBLE_EQ(video_debris_param(c, e_a - 11 - 0.01), 0);
    EXPECT_GT(video_debris_param(c, e_a - 11 + 0.5), 0);
}

TEST(video_debris, wave_b_starts_four_seconds_per_unit_of_distance_measure_after_four) {
    // At the centre e2 = 0, so D = 0: wave B runs from t = 4 at 3.6 samples per second (wave A
    // has settled at 10.05 by t = 14.2).
    EXPECT_NEAR(video_debris_param(wave_b_centre, 16) - video_debris_param(wave_b_centre, 15), 3.6, 1e-9);
    EXPECT_GT(video_debris_param(wave_b_centre, 4.5), video_debris_param(wave_b_centre, 4.0));
    // 100 above the centre: e2 = 4 is the smaller measure and the still point is farther than
    // 1/1.48 of it, so D = 4 and wave B waits until t = 4 + 4 D = 20.
    const vec3 c = vec3_make(90, -3, 143.6f);
    EXPECT_NEAR(video_debris_param(c, 19.9), 10.05, 1e-9);
    EXPECT_NEAR(video_debris_param(c, 20.0), 10.05, 1e-4);
    EXPECT_NEAR(video_debris_param(c, 21.0), 10.05 + 3.6, 1e-4);
}

TEST(video_debris, wave_c_throws_the_corner_shards_hardest_from_twenty_four) {
    const vec3 corner = vec3_make(-155, -58.5f, 37.6f);
    const vec3 farther = vec3_make(-105, -58.5f, 37.6f);
    // Both stay out of wave B and their wave A has settled by 26; 50 units farther out the
    // throw is about 80 times weaker.
    const double near_gain = video_debris_param(corner, 30) - video_debris_param(corner, 26);
    const double far_gain = video_debris_param(farther, 30) - video_debris_param(farther, 26);
    EXPECT_NEAR(near_gain, 15 * 6 / 0.1 - 0.7 * 15 * 2 / 0.1, 1e-6);
    EXPECT_GT(near_gain, 50 * far_gain);
    EXPECT_GT(far_gain, 0);
}

TEST(video_debris, launch_velocity_leaves_the_wall_and_falls_away_from_the_viewer) {
    // With the random parts at their middle (0.5) only 250 d + (0, -150, 0) remains.
    // 100 straight above the point the shards are thrown away from: d = (0, 0, 1).
    const vec3 c = vec3_make(80, 117, 13.6f);
    const vec3 v = video_debris_velocity(c, 0.5, 0.5, 0.5);
    expect_vec(v, 0, -150, 250, 1e-3f);
    const vec3 w = video_debris_velocity(c, 1, 0, 0);
    expect_vec(w, -120, -270, 370, 1e-3f);
}

TEST(video_shake, tremor_moves_the_target_and_gives_the_final_pass_offsets) {
    recorded_path path;
    // Two records: the tremor index wraps at one less than the count, so sample 0 is always used.
    unsigned char bytes[2 * recorded_path_record_size] = {};
    const float x0 = 2, y0 = -1;
    std::memcpy(bytes, &x0, 4);
    std::memcpy(bytes + 4, &y0, 4);
    recorded_path_load_bytes(path, bytes, sizeof bytes);
    ASSERT_EQ(path.samples.size(), 2u);

    camera_rig camera;
    camera_rig_set(camera, 0, 100, 0, 0, 0, 0, 0, 0, 1);
    const video_tremor quiet = video_shake(10, path, camera);
    // dir = (0, -1, 0), right = dir x up = (-1, 0, 0); k = b = 0.011 before local 29.5.
    expect_vec(camera.target, -2 * 0.011f, 0, -0.011f, 1e-6f);
    EXPECT_NEAR(quiet.right_v, 0.0088 * 0.011 * 1.1 * 2, 1e-12);
    EXPECT_NEAR(quiet.up_v, -0.0088 * 0.011 * 1.1, 1e-12);

    // The shake peaks at local 29.5 + 1/0.6 with s = 3: b = 0.0308, k = 4 b.
    camera_rig_set(camera, 0, 100, 0, 0, 0, 0, 0, 0, 1);
    video_shake(29.5 + 1 / 0.6, path, camera);
    EXPECT_NEAR(camera.target.x, -2 * 4 * 0.0308, 1e-5);

    recorded_path empty;
    camera_rig_set(camera, 0, 100, 0, 0, 0, 0, 0, 0, 1);
    const video_tremor none = video_shake(10, empty, camera);
    expect_vec(camera.target, 0, 0, 0);
    EXPECT_EQ(none.right_v, 0);
    EXPECT_EQ(none.up_v, 0);
}

TEST(video_tiles, tiles_are_invisible_until_their_ripple_and_shrink_away_from_thirty_two) {
    struct {
        double t, angle, scale;
    } cases[] = {
        {0, 0, 0},       {2.7, 0, 0},   {4.7, 0, 0.5},  {6.7, 0, 1},  {6.7, 40, 0.5},
        {10, -30, 1},    {32, 0, 1},    {34.5, 0, 0.5}, {37, 0, 0},   {38.9, 0, 0},
    };
    for (auto c : cases)
        EXPECT_NEAR(video_tile_scale(c.t, c.angle), c.scale, 1e-9) << c.t << " " << c.angle;
}

TEST(video_values, shader_and_fade_values_over_the_scene) {
    // Tiles: 0.1 at rest, a full pulse at 7 + 0.5/0.6 s, the last pulse's 0.3 and 3 more at 30.
    EXPECT_NEAR(video_multip(0), 0.1, 1e-12);
    EXPECT_NEAR(video_multip(7 + 0.5 / 0.6), 1.1, 1e-12);
    EXPECT_NEAR(video_multip(30), 3.4, 1e-12);
    // The wall wakes with (0.2 t)^2 and after 22 falls from 10 to about 0 at the end.
    EXPECT_NEAR(video_wall_ttime(10), 4, 1e-12);
    EXPECT_NEAR(video_wall_ttime(22), 19.36, 1e-12);
    EXPECT_NEAR(video_wall_ttime(22.0001), 10, 0.01);
    EXPECT_NEAR(video_room_ttime(4), 0, 1e-12);
    EXPECT_NEAR(video_room_ttime(15), 2, 1e-12);
    EXPECT_NEAR(video_room_ttime(39), 10 - std::pow(1.6 * 17, 0.7), 1e-12);
    // The band that ttime drives is hidden at the jump and shown again 0.8 s either side of it,
    // halfway at 0.4 s, the same before and after.
    const struct { double t, hide; } band[] = {
        {10, 0}, {21.2, 0}, {21.6, 0.5}, {22, 1}, {22.4, 0.5}, {22.8, 0}, {30, 0}};
    for (auto c : band) EXPECT_NEAR(video_band_hide(c.t), c.hide, 1e-9) << c.t;
    // The final pass's haze opens at 0.65, settles at 0.15 and rises again from 35.
    EXPECT_NEAR(video_final_alpha(0), 0.65, 1e-12);
    EXPECT_NEAR(video_final_alpha(10), 0.15, 1e-12);
    EXPECT_GT(video_final_alpha(38.9), 0.9);
}

// The tile field draws on from the seed its effect's record sets: the same every frame, whatever
// the generator held before.
TEST(video_records, the_tile_field_is_the_same_whatever_the_generator_held) {
    mesh hex;
    auto field = [&](double t, uint32_t before) {
        random15_seed(before);
        random15();
        video_tiles_use(t);
        std::vector<object_record> out;
        for (int a = -20; a <= 19; ++a)
            for (int b = -9; b <= 11; ++b) out.push_back(video_tile_record(t, a, b, hex));
        return out;
    };
    for (double t : {1.0, 15.0, 33.0}) {
        const std::vector<object_record> a = field(t, 3), b = field(t, 30303);
        ASSERT_EQ(a.size(), 840u);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(record_checks::same_record(a[i], b[i])) << i;
    }
}

// The field drawn as one record is the tile records' field: their placements in their order,
// their effect, culling and colour, and the generator left where the tile records leave it (the
// records after the field draw on from there).
TEST(video_records, the_field_record_places_every_tile_record_in_order) {
    mesh hex;
    for (double t : {1.0, 15.0, 33.0}) {
        video_tiles_use(t);
        std::vector<object_record> tiles;
        for (int a = -20; a <= 19; ++a)
            for (int b = -9; b <= 11; ++b) tiles.push_back(video_tile_record(t, a, b, hex));
        const uint32_t after_tiles = random15();

        video_tiles_use(t);
        std::vector<transform_list> placements;
        const object_record field = video_tile_field_record(t, hex, placements);
        EXPECT_EQ(random15(), after_tiles) << "t = " << t;

        ASSERT_EQ(placements.size(), tiles.size());
        // One draw can only give every tile the same effect, culling and colour.
        for (size_t i = 0; i < tiles.size(); ++i) {
            ASSERT_TRUE(record_checks::same_steps(placements[i], tiles[i].part().transform)) << i;
            ASSERT_EQ(field.effect, tiles[i].effect) << i;
            ASSERT_EQ(field.cull, tiles[i].cull) << i;
            ASSERT_EQ(tiles[i].part_count, 1) << i;
            ASSERT_EQ(std::memcmp(field.part().colour, tiles[i].part().colour, sizeof field.part().colour), 0) << i;
        }
        EXPECT_EQ(field.part_count, 1);
        EXPECT_EQ(field.part().transform.count, 0);
        EXPECT_EQ(field.part().shape.kind, shape_kind::mesh_copies);
        EXPECT_EQ(field.part().shape.source, &hex);
        EXPECT_EQ(field.part().shape.placements, &placements);
    }
}

TEST(video_records, rooms_and_sky_by_time) {
    const struct {
        double t;
        int rooms;
        size_t sprites;  // the glow, its three clouds until 12, the sun from 12 until it has faded at 27
    } cases[] = {{0, 4, 4}, {10.99, 4, 4}, {11, 3, 4}, {11.99, 3, 4}, {12, 3, 1}, {12.5, 3, 2},
                 {26.5, 3, 2}, {27, 3, 1}, {29.9, 3, 1}, {30, 3, 0}};
    mesh room;
    for (const auto& c : cases) {
        EXPECT_EQ(video_room_count(c.t), c.rooms) << "t = " << c.t;
        EXPECT_EQ(video_sky_sprites(c.t).size(), c.sprites) << "t = " << c.t;
    }
    // The rooms' band follows their own clock: the first room sets it for all four.
    EXPECT_EQ(record_checks::param_value(video_room_record(5, 0, room).params, "ttime"), video_room_ttime(5));
    EXPECT_EQ(video_room_record(5, 1, room).params.count, 0);
}

TEST(video_records, no_record_outgrows_its_lists_over_the_scene) {
    mesh m;
    std::vector<shard_draw> shards;
    std::vector<int32_t> twin;
    std::vector<uint8_t> resting;
    for (double t = 0; t < video_end_time; t += 0.25) {
        std::vector<object_record> records = {video_tiles_use(t), video_tile_record(t, -20, 11, m),
                                              video_wall_record(t, m),
                                              video_shards_record(t, m, twin, resting, shards)};
        for (int i = 0; i < video_room_count(t); ++i) records.push_back(video_room_record(t, i, m));
        for (const object_record& r : records) ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
        for (const sprite_record& s : video_sky_sprites(t)) ASSERT_FALSE(s.place.full);
    }
}

TEST(video_records, the_faces_two_standing_shards_share_are_left_out_until_the_wave_reaches_them) {
    // Two shards sharing a face where the first wave arrives at about 11, and two at its
    // centre, which move from the start.
    auto pair_at = [](vec3 o) {
        const vec3 a = o, b = o + vec3_make(1, 0, 0), c = o + vec3_make(0, 1, 0);
        const quad_face up{a, b, c, c}, down{c, a, b, b};
        return std::vector<face_group>{
            {up, quad_face{a, o + vec3_make(0, 0, 1), b, b}, quad_face{b, c, c, c}},
            {down, quad_face{c, o + vec3_make(0, 0, -1), a, a}, quad_face{a, b, b, b}}};
    };
    mesh wall;
    for (const vec3& o : {vec3_make(-3, -13, 16.4f), vec3_make(-127, -9.5f, 10.6f)})
        for (const face_group& g : pair_at(o)) wall.groups.push_back(g);
    wall.groups.push_back(face_group{});
    random15_seed(3);
    debris_build(wall, 0.05);
    ASSERT_EQ(wall.pieces.size(), 4u);
    const std::vector<int32_t> twin = debris_face_twins(wall.pieces);
    std::vector<uint8_t> resting;
    std::vector<shard_draw> shards;

    video_shards_record(10, wall, twin, resting, shards);
    ASSERT_EQ(resting, (std::vector<uint8_t>{1, 1, 0, 0}));
    ASSERT_EQ(shards.size(), 4u);
    EXPECT_EQ(shards[0].hidden, 1u);
    EXPECT_EQ(shards[1].hidden, 1u);
    EXPECT_EQ(shards[2].hidden, 0u);
    EXPECT_EQ(shards[3].hidden, 0u);

    video_shards_record(38, wall, twin, resting, shards);
    EXPECT_EQ(resting, (std::vector<uint8_t>{0, 0, 0, 0}));
    for (const shard_draw& s : shards) EXPECT_EQ(s.hidden, 0u);
}

}  // namespace
