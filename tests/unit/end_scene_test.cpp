// The closing scene's clock, fades, titles, tremor and shards, and the records its objects are
// drawn from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "base/random15.h"
#include "geometry/debris.h"
#include "base/helicopter_layout.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/helicopter.h"
#include "scenes/part_end.h"
#include "scenes/scene_table.h"
#include "sequence/dispatcher.h"

namespace {

// A group as the OBJ reader stores a tetrahedron: corners 0, 1, 2 of the first face and corner
// 1 of the second face.
face_group tetra_group(vec3 a0, vec3 a1, vec3 a2, vec3 a3) {
    return face_group{quad_face{a0, a1, a2, a2}, quad_face{a0, a3, a1, a1}, quad_face{a1, a3, a2, a2}};
}

// n small tetrahedra in a row along x at height y (and an empty last group, never a piece).
mesh shard_row(int n, float x0, float y) {
    mesh m;
    for (int i = 0; i < n; ++i) {
        const float x = x0 + 0.5f * i;
        m.groups.push_back(tetra_group(vec3_make(x, y, 0), vec3_make(x + 0.3f, y, 0),
                                       vec3_make(x, y + 0.3f, 0), vec3_make(x, y, 0.3f)));
    }
    m.groups.push_back(face_group{});
    return m;
}

// A recorded path of n samples (10 + i, 20 + i, 0) with first values 0.5, built without a file.
recorded_path path_with_samples(int n) {
    recorded_path path;
    for (int i = 0; i < n; ++i) {
        path.samples.push_back(vec3_make(float(10 + i), float(20 + i), 0));
        path.first_values.push_back(0.5);
    }
    return path;
}

bool same_rig(const camera_rig& a, const camera_rig& b) {
    const vec3* pa[3] = {&a.eye, &a.target, &a.up};
    const vec3* pb[3] = {&b.eye, &b.target, &b.up};
    for (int i = 0; i < 3; ++i)
        if (pa[i]->x != pb[i]->x || pa[i]->y != pb[i]->y || pa[i]->z != pb[i]->z) return false;
    return true;
}

TEST(end_scene, titles_fade_in_and_out_one_after_the_other) {
    struct title_case {
        double t;
        bool lit0, lit1;
    };
    // Title 0 from 3 to 7.667, title 1 from 7.032 to 11.699; they overlap briefly.
    const title_case cases[] = {
        {2.9, false, false}, {3.0, false, false}, {3.05, true, false}, {7.0, true, false},
        {7.1, true, true},   {7.6, true, true},   {7.7, false, true},  {11.65, false, true},
        {11.71, false, false}, {12.9, false, false},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(end_title_level(c.t, 0) > 0.0001, c.lit0);
        EXPECT_EQ(end_title_level(c.t, 1) > 0.0001, c.lit1);
    }
    // Each holds full brightness in its middle and rises and falls smoothly around it.
    EXPECT_DOUBLE_EQ(end_title_level(5.33, 0), 1.0);
    EXPECT_DOUBLE_EQ(end_title_level(9.37, 1), 1.0);
    for (double t = 3.0; t < 5.0; t += 0.05) EXPECT_LE(end_title_level(t, 0), end_title_level(t + 0.05, 0) + 1e-12) << t;
    for (double t = 9.4; t < 11.7; t += 0.05) EXPECT_GE(end_title_level(t, 1), end_title_level(t + 0.05, 1) - 1e-12) << t;
    EXPECT_LT(end_title_level(3.3, 0), 0.5);
}

TEST(end_scene, titles_sit_further_left_on_windows_narrower_than_14_to_9) {
    struct offset_case {
        int w, h;
        double offset;
    };
    const offset_case cases[] = {
        {1280, 720, 0.402}, {1920, 1080, 0.402}, {1400, 900, 0.402},  // 14:9 exactly
        {1399, 900, 0.202}, {1024, 768, 0.202},  {640, 480, 0.202},
    };
    for (const offset_case& c : cases)
        EXPECT_NEAR(end_title_offset(c.w, c.h), c.offset, 1e-12) << c.w << "x" << c.h;
}

TEST(end_scene, picture_fades_in_then_out_and_is_black_from_29) {
    struct fade_case {
        double t, level;
    };
    const fade_case cases[] = {
        {0, 0}, {2.9, 1}, {10, 1}, {24, 1}, {26.5, 0.5}, {29, 0}, {30, 0}, {36, 0}, {53.99, 0},
    };
    for (const fade_case& c : cases) EXPECT_NEAR(end_present_level(c.t), c.level, 1e-12) << c.t;
    EXPECT_GT(end_present_level(1.0), 0.0);
    EXPECT_LT(end_present_level(1.0), 1.0);
    EXPECT_GT(end_present_level(28.99), 0.0);

    // The haze of the final pass starts at 0.895, settles at 0.195 and at 0.0585 from 18.33.
    EXPECT_NEAR(end_bend_alpha(0), 0.895, 1e-12);
    EXPECT_NEAR(end_bend_alpha(5), 0.195, 1e-12);
    EXPECT_NEAR(end_bend_alpha(18.34), 0.0585, 1e-12);
    EXPECT_NEAR(end_bend_alpha(40), 0.0585, 1e-12);
}

TEST(end_scene, camera_starts_beside_the_helicopter_tilted_and_rights_itself) {
    const camera_rig start = end_camera(0);
    EXPECT_NEAR(start.eye.x, 19.76, 0.01);
    EXPECT_NEAR(start.eye.y, 2.0, 1e-6);
    EXPECT_NEAR(start.eye.z, 28.89, 0.01);
    EXPECT_EQ(start.target.x, 0.0f);
    EXPECT_EQ(start.target.y, 0.0f);
    EXPECT_EQ(start.target.z, 0.0f);
    EXPECT_NEAR(start.up.x, -0.8, 1e-6);
    EXPECT_NEAR(end_camera(2.9).up.x, 0.0, 1e-6);
    // It travels along -z at about two units per second.
    EXPECT_NEAR(end_camera(20).eye.z - end_camera(10).eye.z, -20.0, 1.0);
}

TEST(end_scene, tremor_shakes_only_between_3_and_15_with_a_wrapping_index) {
    const recorded_path path = path_with_samples(5);
    for (double t : {0.0, 2.99, 3.0, 15.0, 20.0, 35.0}) {
        camera_rig camera = end_camera(t);
        const camera_rig before = camera;
        const end_tremor r = end_tremor_apply(t, path, camera);
        EXPECT_TRUE(r.applied);
        EXPECT_TRUE(same_rig(camera, before)) << "camera moved at t = " << t;
        EXPECT_EQ(r.right_v, 0.0) << t;
        EXPECT_EQ(r.up_v, 0.0) << t;
    }
    // With 5 samples the index wraps modulo 4: at t = 8 it is trunc(280) mod 4 = 0, at
    // t = 8.03 trunc(281.05) mod 4 = 1; the offsets follow the sample's x and y.
    camera_rig a = end_camera(8), b = end_camera(8.03);
    const camera_rig a0 = a;
    const end_tremor ra = end_tremor_apply(8, path, a);
    const end_tremor rb = end_tremor_apply(8.03, path, b);
    EXPECT_FALSE(same_rig(a, a0));
    const double b8 = end_tremor_strength(8);
    EXPECT_NEAR(ra.right_v / b8, 10 * 1.1 * 0.01 * 4.8 * 0.4 * 1.6, 1e-9);
    EXPECT_NEAR(ra.up_v / b8, 20 * 1.1 * 0.01 * 4.8 * 0.4 * 1.6, 1e-9);
    EXPECT_NEAR(rb.right_v / end_tremor_strength(8.03), 11 * 1.1 * 0.01 * 4.8 * 0.4 * 1.6, 1e-9);

    // Fewer than two samples: no tremor at all.
    for (int n : {0, 1}) {
        camera_rig camera = end_camera(8);
        const camera_rig before = camera;
        const end_tremor r = end_tremor_apply(8, path_with_samples(n), camera);
        EXPECT_FALSE(r.applied) << n;
        EXPECT_TRUE(same_rig(camera, before)) << n;
    }
}

// From the city scene's hand-over at clock 365 the show runs to its end at clock 401: the
// closing scene is then near local 36, has not finished, and has started nothing.
TEST(end_scene, show_ends_at_clock_401_near_local_36_with_nothing_after) {
    part_end scene;
    frame_state fs{};
    fs.sequence_mode = 1;
    fs.active[chain_end] = 1;
    scene_carry = 0.004;  // what the city scene handed over
    double clock = scene_table[chain_end].on_screen_from;
    const double step = 1.0 / 60;
    while (clock <= show_end_clock) {
        double dt = step;
        clock += dt;
        EXPECT_FALSE(scene.time_step(&dt, &fs)) << "clock " << clock;
    }
    EXPECT_NEAR(scene.local_time, show_end_clock - scene_table[chain_end].on_screen_from, 2 * step);
    EXPECT_LT(scene.local_time, scene.timing.end);
    EXPECT_EQ(fs.finished[chain_end], 0);
    for (int i = chain_end + 1; i < 32; ++i) EXPECT_EQ(fs.active[i], 0) << i;
    EXPECT_DOUBLE_EQ(scene_carry, 0.004);
    scene_carry = 0;
}

TEST(end_scene, shards_at_the_broken_end_are_gone_and_the_rest_only_loosen) {
    struct shed_case {
        double x, r1, r2, t;
        bool far;
    };
    // Far beyond the last baked sample once x < r2 - 3.4; otherwise never past 9.7.
    const shed_case cases[] = {
        {-3.5, 0.5, 0.0, 0.0, true},  {-2.5, 1.0, 1.0, 0.0, true},  {-3.39, 0.5, 0.0, 31.9, false},
        {-2.39, 0.0, 1.0, 20.0, false}, {-1.5, 0.5, 1.0, 31.9, false}, {-4.2, 0.0, 0.0, 31.9, true},
    };
    for (const shed_case& c : cases) {
        const double u = helicopter_shard_param(c.x, c.r1, c.r2, c.t, end_shards_release);
        if (c.far)
            EXPECT_GT(u, 3900.0) << c.x;
        else
            EXPECT_LE(u, 9.7) << c.x;
    }

    // A set-up row of shards: posed far past its track it holds its last sample, out of reach,
    // and is not drawn; posed at 9.7 it is still at its place and drawn.
    random15_seed(1);
    mesh m = shard_row(3, -3, 1.5f);
    helicopter_shards_launch(m);
    ASSERT_EQ(m.pieces.size(), 3u);
    for (debris_piece& piece : m.pieces) {
        ASSERT_EQ(piece.position_track.points.size(), 130u);
        debris_pose(piece, 4000);
        const vec3& last = piece.position_track.points.back();
        EXPECT_EQ(piece.position.x, last.x);
        EXPECT_EQ(piece.position.y, last.y);
        EXPECT_EQ(piece.position.z, last.z);
        EXPECT_FALSE(end_shard_drawn(piece));
        debris_pose(piece, 9.7);
        EXPECT_LT(vec_length(piece.position - piece.rest_position), 0.05f);
        EXPECT_TRUE(end_shard_drawn(piece));
    }
}

TEST(end_scene, shard_reach_is_measured_from_the_first_corner) {
    debris_piece piece;
    piece.corners[0] = vec3_make(0, 1, 0);
    struct reach_case {
        float y;
        bool drawn;
    };
    for (const reach_case& c : {reach_case{11, true}, reach_case{-9, true}, reach_case{11.01f, false},
                                reach_case{-9.01f, false}}) {
        piece.position = vec3_make(0, c.y, 0);
        EXPECT_EQ(end_shard_drawn(piece), c.drawn) << c.y;
    }
}

TEST(end_scene, gathering_shards_fly_off_over_the_floor_and_come_home_nearest_first) {
    random15_seed(2);
    mesh m = shard_row(4, -15, 3);
    end_gather_setup(m);
    ASSERT_EQ(m.pieces.size(), 4u);
    for (const debris_piece& piece : m.pieces) {
        const std::vector<vec3>& track = piece.position_track.points;
        ASSERT_EQ(track.size(), 130u);
        ASSERT_EQ(piece.angle_track.points.size(), 130u);
        // Eleven samples at rest, then the throw along +z; the floor at -4 holds.
        for (int i = 0; i <= 10; ++i) EXPECT_EQ(track[i].z, piece.rest_position.z) << i;
        EXPECT_GT(track.back().z, piece.rest_position.z + 1);
        for (const vec3& p : track) EXPECT_GE(p.y, -4.0f);
        EXPECT_NEAR(track.back().y, -4.0f, 0.5f);
    }

    // Scattered at first, home later; a shard at the gathering point arrives before one ten
    // units away, and a lucky draw delays it.
    const vec3 near = vec3_make(-14, 3.1f, -1.32f), far = vec3_make(-4, 3.1f, -1.32f);
    EXPECT_GT(end_gather_param(near, 0, 0), 30.0);
    EXPECT_LT(end_gather_param(near, 0, 6), 10.0);
    EXPECT_GT(end_gather_param(far, 0, 6), 20.0);
    EXPECT_LT(end_gather_param(far, 0, 10), 10.0);
    EXPECT_GT(end_gather_param(near, 1, 6), 20.0);
    EXPECT_LT(end_gather_param(far, 1, 20), 0.0);

    // Orange far from home, the helicopter's colour at home.
    debris_piece& piece = m.pieces[0];
    debris_pose(piece, 0);
    EXPECT_DOUBLE_EQ(end_gather_home(piece), 1.0);
    const vec3 home = end_gather_colour(end_gather_home(piece));
    EXPECT_NEAR(home.x, 0.7, 1e-6);
    EXPECT_NEAR(home.y, 0.7, 1e-6);
    EXPECT_NEAR(home.z, 0.6, 1e-6);
    piece.position = piece.rest_position + vec3_make(0, 0, 17);
    const vec3 hot = end_gather_colour(end_gather_home(piece));
    EXPECT_NEAR(hot.x, 1.0, 1e-6);
    EXPECT_NEAR(hot.y, 0.3, 1e-6);
    EXPECT_NEAR(hot.z, 0.0, 1e-6);
}

TEST(end_scene, road_path_runs_a_thousand_points_along_z) {
    spline_path path;
    spline_push(path, vec3_make(5, 5, 5));
    end_ribbon_build(path);
    ASSERT_EQ(path.points.size(), 1000u);
    EXPECT_EQ(path.count, 1000);
    EXPECT_EQ(path.points.front().z, 1.0f);
    EXPECT_EQ(path.points.back().z, 1000.0f);
    EXPECT_EQ(path.points.back().x, 0.0f);
    EXPECT_EQ(path.points.back().y, 0.0f);
}

// The body and the tail rotor come from the damaged model, the main rotor from the rotor model;
// the tail rotor turns about the hub the helicopter layout names.
TEST(end_records, each_helicopter_part_comes_from_its_model_and_turns_about_its_hub) {
    mesh crash, rotor;
    const struct {
        int k;
        const mesh* source;
        int group;
        int translations;
    } cases[] = {{0, &crash, 0, 0}, {1, &rotor, 0, 0}, {2, &crash, 2, 2}};
    for (const auto& c : cases) {
        const object_record r = end_helicopter_record(12, c.k, crash, rotor);
        EXPECT_EQ(r.part().shape.source, c.source) << c.k;
        EXPECT_EQ(r.part().shape.group, c.group) << c.k;
        EXPECT_EQ(record_checks::steps_of(r.part(), transform_step::kind::translate), c.translations) << c.k;
    }
    const object_record tail = end_helicopter_record(12, 2, crash, rotor);
    const transform_list& m = tail.part().transform;
    ASSERT_EQ(m.count, 8);
    EXPECT_EQ(m.steps[5].a, float(helicopter_layout::tail_hub_x));
    EXPECT_EQ(m.steps[5].b, float(helicopter_layout::tail_hub_y));
    EXPECT_EQ(m.steps[5].c, float(helicopter_layout::tail_hub_z));
    EXPECT_EQ(m.steps[7].a, -m.steps[5].a);
    EXPECT_EQ(m.steps[7].b, -m.steps[5].b);
    EXPECT_EQ(m.steps[7].c, -m.steps[5].c);
}

// The shed shards' record holds exactly the shards within reach, posed the same whatever the
// generator held; the gathering shards are all drawn, each in its own glow colour.
TEST(end_records, shard_records_hold_the_drawn_shards_in_their_colours) {
    random15_seed(1);
    mesh row = shard_row(8, -4.5f, 1.5f);
    helicopter_shards_launch(row);
    std::vector<shard_draw> first, second;
    for (double t : {0.0, 10.0, 31.9}) {
        random15_seed(3);
        end_shed_shards_record(t, row, first);
        size_t drawn = 0;
        for (const debris_piece& p : row.pieces) drawn += end_shard_drawn(p);
        EXPECT_EQ(first.size(), drawn) << "t = " << t;
        random15_seed(99);
        end_shed_shards_record(t, row, second);
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].piece, second[i].piece);
    }
    EXPECT_LT(first.size(), row.pieces.size()) << "the shards at the broken end are gone";

    random15_seed(1);
    mesh emblem = shard_row(4, -14, 2);
    end_gather_setup(emblem);
    std::vector<shard_draw> shards;
    const object_record r = end_gathering_shards_record(20, emblem, shards);
    ASSERT_EQ(shards.size(), emblem.pieces.size());
    for (const shard_draw& s : shards) {
        const vec3 c = end_gather_colour(end_gather_home(*s.piece));
        EXPECT_TRUE(s.coloured);
        EXPECT_EQ(s.r, c.x);
        EXPECT_EQ(s.g, c.y);
        EXPECT_EQ(s.b, c.z);
    }
    EXPECT_EQ(r.cull, culling::back);
}

// A title is drawn only while its level is above 0; both overlap for a moment; a window without
// a size shows none. Each is H/W half-widths wide: H pixels.
TEST(end_records, titles_are_drawn_while_shown) {
    const struct {
        double t;
        int width, height;
        size_t count;
    } cases[] = {{2.9, 640, 360, 0}, {5, 640, 360, 1}, {7.4, 640, 360, 2}, {10, 640, 360, 1},
                 {12.5, 640, 360, 0}, {5, 0, 360, 0}, {5, 640, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<sprite_record> titles = end_title_sprites(c.t, c.width, c.height);
        EXPECT_EQ(titles.size(), c.count) << "t = " << c.t;
        for (const sprite_record& s : titles) {
            EXPECT_DOUBLE_EQ(s.width, double(c.height) / c.width);
            EXPECT_EQ(s.view, sprite_view::screen);
        }
    }
}

}  // namespace
