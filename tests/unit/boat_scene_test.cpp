// The boat scene's clock, planes, camera shots, tremor and field, and the records its objects
// are drawn from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "base/random15.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/part_boat.h"
#include "scenes/part_city.h"

namespace {

TEST(boat_scene, local_time_never_goes_below_minus_7) {
    struct clock_case {
        double running_plus_carry;
        bool right_button;
        double cam_x;
        double t;
    };
    const clock_case cases[] = {
        {-7.5, false, 0, -7.0},  // a negative corrected step cannot show a time before the first frame
        {-6.9, false, 0, -6.9},
        {30.0, false, 0, 30.0},
        {30.0, true, 0, -7.0},   // the scrub gives 8 cx - 10 = -10, lifted to the first frame
        {30.0, true, 2.0, 6.0},  // with steering input the scrub picks a time
        {-7.5, true, 0.5, -6.0},
    };
    for (const clock_case& c : cases)
        EXPECT_DOUBLE_EQ(boat_local_time(c.running_plus_carry, c.right_button, c.cam_x), c.t)
            << c.running_plus_carry << " " << c.right_button << " " << c.cam_x;
}

TEST(boat_scene, holding_the_right_button_shows_the_first_frame_while_the_clock_runs_on) {
    part_boat boat;
    frame_state fs{};
    scene_carry = 0;
    boat.running_time = 20;
    boat.frame_copy.right_button = 1;
    for (int i = 0; i < 3; ++i) {
        double step = 0.5;
        EXPECT_FALSE(boat.time_step(&step, &fs));
        EXPECT_EQ(boat.local_time, -7.0);
        EXPECT_DOUBLE_EQ(fs.sequence_time, 245.0);
    }
    EXPECT_DOUBLE_EQ(boat.running_time, 21.5);
    // Released, the scene is back where its clock has gone meanwhile.
    boat.frame_copy.right_button = 0;
    double step = 0.5;
    EXPECT_FALSE(boat.time_step(&step, &fs));
    EXPECT_DOUBLE_EQ(boat.local_time, 22.0);
    EXPECT_DOUBLE_EQ(fs.sequence_time, 274.0);
}

TEST(boat_scene, hands_over_at_54_with_its_overshoot) {
    part_boat boat;
    part_city city;
    frame_state fs{};
    fs.sequence_mode = 1;
    fs.active[chain_boat] = 1;
    scene_carry = 0.02;  // left by the rail scene
    boat.running_time = 53.9;
    double step = 0.05;
    EXPECT_FALSE(boat.time_step(&step, &fs));  // 53.97: still drawing
    EXPECT_EQ(fs.finished[chain_boat], 0);
    EXPECT_TRUE(boat.time_step(&step, &fs));  // 54.02: reaches the end
    EXPECT_EQ(fs.finished[chain_boat], 1);
    EXPECT_EQ(fs.active[chain_city], 1);
    EXPECT_NEAR(scene_carry, 0.02, 1e-12);
    // The city scene runs from its start with the same step and the carry.
    EXPECT_FALSE(city.time_step(&step, &fs));
    EXPECT_NEAR(city.local_time, 0.05 + 0.02, 1e-12);
    scene_carry = 0;
}

TEST(boat_scene, near_and_far_planes_by_time) {
    struct plane_case {
        double t, z_near, z_far;
    };
    const plane_case cases[] = {
        {-7, 0.7, 460}, {7.999, 0.7, 460}, {8, 0.7, 160}, {45.999, 0.7, 160}, {46, 0.205, 160}, {53.9, 0.205, 160},
    };
    for (const plane_case& c : cases) {
        const boat_depth_range r = boat_depth_range_at(c.t);
        EXPECT_DOUBLE_EQ(r.z_near, c.z_near) << "t = " << c.t;
        EXPECT_DOUBLE_EQ(r.z_far, c.z_far) << "t = " << c.t;
    }
}

TEST(boat_scene, shots_follow_the_table_and_later_rows_replace_the_first_views) {
    const double still[3] = {0, 0, 0};
    struct row_case {
        double t;
        int row;
        bool from_rig;
    };
    const row_case cases[] = {
        {-7, 0, false}, {7.99, 0, false}, {8, 1, false}, {12, 2, false}, {17.99, 2, false},
        {18, 3, true},  {22, 4, true},    {28, 5, true}, {33, 6, true},   {44, 7, true},
        {46, 8, true},  {49, 9, true},    {53.99, 9, true},
    };
    for (const row_case& c : cases) {
        const boat_shot s = boat_camera_shot(c.t, still);
        EXPECT_EQ(s.row, c.row) << "t = " << c.t;
        EXPECT_EQ(s.from_rig, c.from_rig) << "t = " << c.t;
    }

    // Worked by hand from the table.
    struct view_case {
        double t;
        double eye[3], target[3], up[3];
    };
    const view_case views[] = {
        // g = 70 / (1 + 3.3^2), the ease at its end.
        {0, {-13.0676198486, 3.5933, 16.8225399495}, {0, -0.5887300252, 2.6873002523}, {0, 1, 0}},
        {10, {7.2, 4.0933, 106.4}, {0, 0, 94.8}, {0, 1, 0}},
        {20, {0, 22.4, 187}, {0, 0, 179}, {0, 1, 0}},
        // The orbit: angle 3.4 at t = 35 (the side view of 33 on is replaced).
        {35, {-14.5019728887, 6.6, 336.1668834696}, {0, 1.5, 350}, {0, 1, 0}},
        {50, {0, 20, 447.5}, {0, 44, 370}, {-0.024, 1, 0}},
    };
    for (const view_case& v : views) {
        const boat_shot s = boat_camera_shot(v.t, still);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.eye[i], v.eye[i], 1e-8) << "t = " << v.t << " eye " << i;
            EXPECT_NEAR(s.target[i], v.target[i], 1e-8) << "t = " << v.t << " target " << i;
            EXPECT_NEAR(s.up[i], v.up[i], 1e-12) << "t = " << v.t << " up " << i;
        }
    }
}

// A recorded path of n samples (i, 2i, 0) with first values 0.1 i, built without a file.
recorded_path path_with_samples(int n) {
    recorded_path path;
    for (int i = 0; i < n; ++i) {
        path.samples.push_back(vec3_make(float(i), float(2 * i), 0));
        path.first_values.push_back(0.1 * i);
        path.second_values.push_back(0);
    }
    return path;
}

camera_rig rig_looking_along_z() {
    camera_rig rig;
    rig.eye = vec3_make(0, 0, 0);
    rig.target = vec3_make(0, 0, 10);
    rig.up = vec3_make(0, 1, 0);
    return rig;
}

TEST(boat_scene, tremor_index_before_0_is_taken_1020_samples_on) {
    // 1001 samples: the index wraps at 1000.
    const recorded_path path = path_with_samples(1001);
    struct index_case {
        double t;
        uint32_t index;
    };
    const index_case cases[] = {
        {-7, 775},    // 35 * -7 + 1020
        {-0.5, 2},    // trunc(1002.5) = 1002
        {-0.01, 19},  // trunc(1019.65); without the shift the count would wrap as unsigned
        {0, 0},
        {1, 35},
        {40, 400},    // 1400
    };
    for (const index_case& c : cases) {
        camera_rig rig = rig_looking_along_z();
        const boat_tremor_result r = boat_tremor_apply(c.t, 0, path, rig);
        ASSERT_TRUE(r.applied);
        EXPECT_EQ(r.index, c.index) << "t = " << c.t;
    }
}

TEST(boat_scene, tremor_is_still_before_0_and_grows_over_the_first_second) {
    const recorded_path path = path_with_samples(1001);
    camera_rig before = rig_looking_along_z();
    const boat_tremor_result r0 = boat_tremor_apply(-3, 0, path, before);
    EXPECT_EQ(r0.right_v, 0);
    EXPECT_EQ(before.target.x, 0);
    EXPECT_EQ(before.up.x, 0);

    // t = 2: sample 70, strength 0.008, roll scale 0.8. Right = (0,0,1) x (0,1,0) = (-1,0,0).
    camera_rig rig = rig_looking_along_z();
    const boat_tremor_result r = boat_tremor_apply(2, 0, path, rig);
    ASSERT_EQ(r.index, 70u);
    EXPECT_NEAR(r.right_v, 70 * 1.1 * 0.008 * 0.01 * 4.8, 1e-12);
    EXPECT_NEAR(r.up_v, 140 * 1.1 * 0.008 * 0.01 * 4.8, 1e-12);
    EXPECT_FLOAT_EQ(rig.target.x, -70 * 0.008f);
    EXPECT_FLOAT_EQ(rig.target.y, 140 * 0.008f);
    EXPECT_FLOAT_EQ(rig.eye.x, 0);
    EXPECT_NEAR(rig.up.x, std::sin(7.0 * 1.7188733853924696 * 0.008) * 0.8, 1e-6);

    // Without two samples nothing moves.
    for (int n : {0, 1}) {
        camera_rig still = rig_looking_along_z();
        const boat_tremor_result none = boat_tremor_apply(2, 0, path_with_samples(n), still);
        EXPECT_FALSE(none.applied);
        EXPECT_EQ(none.right_v, 0);
        EXPECT_EQ(still.target.x, 0);
    }
}

TEST(boat_scene, field_follows_the_viewer_and_changes_shape) {
    struct grid_case {
        double t;
        int row_first, row_end, column_first, column_end;
    };
    const grid_case cases[] = {
        {-7, -22, 20, -55, -20},   // n = trunc(-35)
        {0, -22, 20, -20, 15},
        {10, -22, 20, 30, 65},     // n = 50
        {28, -11, 13, 115, 185},   // narrower and longer
        {33, -11, 13, 150, 220},   // and ten columns further on
        {40, -11, 13, 165, 235},   // n stops at 180
        {49, -20, 20, 197, 257},   // rows -20..19, n + 47
    };
    for (const grid_case& c : cases) {
        const boat_field_grid g = boat_field_grid_at(c.t);
        EXPECT_EQ(g.row_first, c.row_first) << "t = " << c.t;
        EXPECT_EQ(g.row_end, c.row_end) << "t = " << c.t;
        EXPECT_EQ(g.column_first, c.column_first) << "t = " << c.t;
        EXPECT_EQ(g.column_end, c.column_end) << "t = " << c.t;
        EXPECT_LE((g.row_end - g.row_first) * (g.column_end - g.column_first), 2400);
    }
}

TEST(boat_scene, odd_rows_shift_by_one_unit_backwards_for_negative_rows) {
    struct place_case {
        int i, j;
        float x, z;
    };
    const place_case cases[] = {{0, 10, 0, 19}, {1, 10, 1.7f, 20}, {-1, 10, -1.7f, 18}, {-2, 10, -3.4f, 19}};
    for (const place_case& c : cases) {
        const boat_tile tile = boat_tile_at(c.i, c.j, 3.0, 0);
        EXPECT_FLOAT_EQ(tile.x, c.x) << c.i;
        EXPECT_FLOAT_EQ(tile.z, c.z) << c.i;
    }
}

TEST(boat_scene, middle_rows_behind_the_viewer_rise_in_its_wake) {
    // At t = 20 the viewer is at z = 200; column 90 lies 29 behind it, column 150 85 ahead.
    const double t = 20;
    EXPECT_DOUBLE_EQ(boat_tile_at(0, 90, t, 0).rise, 2.0);
    EXPECT_LT(boat_tile_at(10, 90, t, 0).rise, 1.0);
    for (int i : {-10, 0, 10}) EXPECT_LE(std::fabs(boat_tile_at(i, 150, t, 0).rise), 0.6) << i;
}

TEST(boat_scene, field_values_by_time_and_show_time) {
    struct value_case {
        double t, s;
        double fov_change, reduction, sides, blue;
    };
    const value_case cases[] = {
        {0, 252, 0, 0, 2000, 1},
        {31.5, 283.5, 0, 0, 460, 11},
        {21.5, 273.5, 0, 0, 1356.4444430272831, 1},  // the field narrows from t = 11.5
        {33, 285, 0, 0, 374, 11},
        {41.7, 293.7, -15, 0.37565505641757246, 374, 11},  // the first narrowing
        {42.1, 294.1, -30, 0.5626666167821521, 374, 11},  // the second
        {43.7, 295.7, 0, 1, 374, 11},                      // the tiles have shrunk away
        {44, 296, 0, 1, 391, 11},
        {46, 298, 0, 0, 521, 11},
        {49, 301, 0, -0.2, 391, 11},
        {53, 305, -24, -0.2, 891, 11},
    };
    for (const value_case& c : cases) {
        const boat_field_values v = boat_field_values_at(c.t, c.s, 0);
        EXPECT_NEAR(v.fov_change, c.fov_change, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(v.reduction, c.reduction, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(v.sides, c.sides, 1e-9) << "t = " << c.t;
        EXPECT_NEAR(v.blue, c.blue, 1e-9) << "t = " << c.t;
    }
}

TEST(boat_scene, sky_hides_and_spray_grows_while_the_camera_is_under_the_field) {
    struct window_case {
        double t;
        bool sky;
        double spray;
    };
    const window_case cases[] = {
        {23.99, true, 0}, {24, false, 0}, {24.25, false, 0.5}, {24.5, false, 1},
        {32.99, false, 1}, {33, true, 0}, {40, true, 0},
    };
    for (const window_case& c : cases) {
        EXPECT_EQ(boat_sky_shown(c.t), c.sky) << "t = " << c.t;
        EXPECT_DOUBLE_EQ(boat_spray_fraction(c.t), c.spray) << "t = " << c.t;
    }
}

TEST(boat_scene, fades_in_over_the_first_second_and_out_over_the_last) {
    struct fade_case {
        double t, c;
    };
    const fade_case cases[] = {{-7, 0}, {-6.5, 0.5}, {-6, 1}, {20, 1}, {53, 1}, {53.25, 0.75}, {54, 0}};
    for (const fade_case& c : cases) EXPECT_DOUBLE_EQ(boat_fade(c.t), c.c) << "t = " << c.t;
    // The haze starts heavy and clears by -4.5.
    EXPECT_DOUBLE_EQ(boat_bend_alpha(-7), 0.8);
    EXPECT_NEAR(boat_bend_alpha(-4.5), 0.2, 1e-12);
}

TEST(boat_scene, bridge_line_runs_600_units_along_z) {
    spline_path line;
    spline_push(line, vec3_make(5, 5, 5));  // a stale point is replaced
    boat_line_build(line);
    ASSERT_EQ(line.count, 600);
    ASSERT_EQ(line.points.size(), 600u);
    EXPECT_FLOAT_EQ(line.points.front().z, 1);
    EXPECT_FLOAT_EQ(line.points.back().z, 600);
    EXPECT_EQ(line.points[299].x, 0);
    EXPECT_EQ(line.points[299].y, 0);
    EXPECT_FLOAT_EQ(line.points[299].z, 300);
}

// The wreckage that drifts past under the field is reseeded where it starts and where its far
// cloud starts: the same every frame, whatever drew before it.
TEST(boat_records, the_wreckage_is_the_same_whatever_the_generator_held) {
    mesh train;
    auto wreckage = [&](double t, uint32_t before) {
        random15_seed(before);
        std::vector<object_record> out;
        for (int u = 0; u < 3; ++u) out.push_back(boat_wagon_record(t, u, train));
        for (int k = 0; k < 56; ++k) out.push_back(boat_wreck_piece_record(t, k, false));
        for (int k = 0; k < 20; ++k) out.push_back(boat_wreck_piece_record(t, k, true));
        return out;
    };
    for (double t : {28.0, 30.5, 32.9}) {
        const std::vector<object_record> a = wreckage(t, 5), b = wreckage(t, 123456);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(record_checks::same_record(a[i], b[i])) << i;
        // The far cloud starts from its own seed: its pieces do not depend on the near cloud's.
        random15_seed(9);
        EXPECT_TRUE(record_checks::same_record(boat_wreck_piece_record(t, 0, true), a[3 + 56]));
    }
}

// The train and the bridge sink away at the start; once gone their effects are still primed
// with their planes set, and nothing is placed.
TEST(boat_records, train_and_bridge_are_gone_from_3_5_and_4_2) {
    mesh train;
    spline_path line;
    boat_line_build(line);
    const struct {
        double t;
        int train_parts, bridge_parts;
    } cases[] = {{-7, 1, 1}, {3.49, 1, 1}, {3.5, 0, 1}, {4.19, 0, 1}, {4.2, 0, 0}, {40, 0, 0}};
    for (const auto& c : cases) {
        const object_record tr = boat_train_record(c.t, train), br = boat_bridge_record(c.t, line);
        EXPECT_EQ(tr.part_count, c.train_parts) << "t = " << c.t;
        EXPECT_EQ(br.part_count, c.bridge_parts) << "t = " << c.t;
        EXPECT_TRUE(tr.primed && br.primed);
        EXPECT_EQ(tr.params.count, 1);
        EXPECT_EQ(br.params.count, 1);
    }
}

// Under the field the sky is hidden and the spray streams past: as many points as its
// fraction of 2500 says; the bursts rise from 44 with 500 points.
TEST(boat_records, the_sky_hides_under_the_field_while_the_spray_streams_past) {
    const struct {
        double t;
        size_t sky_sprites, spray_points;
    } cases[] = {{20, 3, 0}, {23.99, 3, 0}, {24, 0, 0}, {24.25, 0, 1250}, {28, 0, 2500}, {32.99, 0, 2500}, {33, 3, 0}};
    std::vector<coloured_vertex> points;
    for (const auto& c : cases) {
        EXPECT_EQ(boat_sky_sprites(c.t, vec3_make(0, 0, 0)).size(), c.sky_sprites) << "t = " << c.t;
        boat_spray_record(c.t, 0, points);
        EXPECT_EQ(points.size(), c.spray_points) << "t = " << c.t;
    }
    const object_record bursts = boat_bursts_record(45, points);
    EXPECT_EQ(points.size(), 500u);
    EXPECT_EQ(bursts.part().shape.vertices, &points);
}

// Over the whole scene every record fits its lists (an overflowing one would not be drawn).
TEST(boat_records, no_record_outgrows_its_lists_over_the_scene) {
    mesh hull, train;
    spline_path line;
    std::vector<coloured_vertex> points;
    for (double t = boat_start_time; t < boat_end_time; t += 0.25) {
        std::vector<object_record> records = {boat_hull_record(t, hull), boat_train_record(t, train),
                                              boat_bridge_record(t, line), boat_bursts_record(t, points),
                                              boat_spray_record(t, 0, points)};
        for (int u = 0; u < 3; ++u) records.push_back(boat_wagon_record(t, u, train));
        for (int k = 0; k < 3; ++k) records.push_back(boat_wreck_piece_record(t, k, k == 2));
        for (const object_record& r : records) ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
        for (const sprite_record& s : boat_lamp_sprites(t, true)) ASSERT_FALSE(s.place.full);
        if (boat_far_glow_shown(t)) {
            ASSERT_FALSE(boat_far_glow_sprite(t).place.full);
        }
    }
}

}  // namespace
