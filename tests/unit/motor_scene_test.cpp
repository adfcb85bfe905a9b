// The motorcycle ride's timing, camera shots, tremor, road and bike pose, and the records its
// objects are drawn from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "base/random15.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/part_motor.h"

namespace {

TEST(motor_scene, camera_base_jumps_at_minus_5) {
    EXPECT_EQ(motor_cam_base_x(-5.0001), -275.0);
    EXPECT_EQ(motor_cam_base_x(-5.0), -125.0);
    EXPECT_EQ(motor_cam_base_x(4.0), 100.0);
}

TEST(motor_scene, shots_are_chosen_by_interval_with_later_rows_winning) {
    struct row_case {
        double t;
        int row;
    };
    // -1 is the default view. The first row (-125 < t < -5) is always overridden by a later
    // one; -5 itself lies in no interval.
    const row_case cases[] = {
        {-35.0, 0}, {-34.99, 1}, {-25.0001, 1}, {-25.0, 2}, {-20.0, 3}, {-17.0, 4},
        {-14.0001, 4}, {-14.0, 5}, {-5.0001, 5}, {-5.0, -1}, {-4.9999, 6}, {0.5, 7},
        {3.5, 8}, {6.0, 9}, {9.0, 10}, {13.999, 10}, {14.0, 11}, {24.5, 12}, {28.99, 12},
    };
    for (const row_case& c : cases)
        EXPECT_EQ(motor_camera_shot(c.t, motor_cam_base_x(c.t)).row, c.row) << "t = " << c.t;
}

TEST(motor_scene, at_exactly_minus_5_the_default_camera_looks_from_x_minus_125) {
    const motor_shot at = motor_camera_shot(-5.0, motor_cam_base_x(-5.0));
    EXPECT_DOUBLE_EQ(at.eye[0], -125);
    EXPECT_DOUBLE_EQ(at.eye[1], 30);
    EXPECT_DOUBLE_EQ(at.eye[2], -110);
    EXPECT_DOUBLE_EQ(at.target[0], -75);
    EXPECT_DOUBLE_EQ(at.target[1], -30);
    EXPECT_DOUBLE_EQ(at.target[2], 0);
    EXPECT_DOUBLE_EQ(at.up[1], 1);

    // Just before, the last intro shot still orbits the start of the road at X = -275.
    const motor_shot before = motor_camera_shot(-5.0001, motor_cam_base_x(-5.0001));
    EXPECT_NEAR(before.target[0], -275 + 23 * (-5.0001 + 9), 1e-9);
    EXPECT_NEAR(before.eye[1], 0.2 * 23 * (-5.0001 + 9) - 168, 1e-9);
}

TEST(motor_scene, orbit_shots_circle_the_start_two_units_above_it) {
    // The first intro shot: radius 52.5 around (X, -170, 0), eye at height -168.
    const double t = -30;
    const motor_shot s = motor_camera_shot(t, motor_cam_base_x(t));
    const double a = 3.2 - 0.05 * (t + 35);
    EXPECT_NEAR(s.eye[0], -275 + 52.5 * std::sin(a), 1e-9);
    EXPECT_NEAR(s.eye[2], 52.5 * std::cos(a), 1e-9);
    EXPECT_DOUBLE_EQ(s.eye[1], -168);
    EXPECT_DOUBLE_EQ(s.target[0], -275);
    EXPECT_DOUBLE_EQ(s.target[1], -170);
    EXPECT_DOUBLE_EQ(s.up[2], 0);
}

TEST(motor_scene, following_shots_place_eye_and_target) {
    // Worked by hand from the shot table (ease values: cosine curve with k = 1 at 0.8 is
    // 0.9045085, at 0.25 is 0.1464466).
    struct view_case {
        double t;
        double eye[3], target[3];
    };
    const view_case cases[] = {
        {-2, {-150, -12, -5}, {40, -66, 0}},
        {2, {20, 20, -60}, {-1.9098301, -40, 0}},
        {4, {100, 49.8, -10.2}, {60, -20, 0}},
        {7, {145, 17.2, -80}, {135, -42.8, 0}},
        {10, {255, 76.6, 0}, {304, -40, 0}},
        {14, {350, 4.6862915, -110}, {400, -45.3137085, 0}},
        {26, {632, -10, 8}, {682, -60, 0}},
    };
    for (const view_case& c : cases) {
        const motor_shot s = motor_camera_shot(c.t, motor_cam_base_x(c.t));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.eye[i], c.eye[i], 1e-6) << "t = " << c.t << " eye " << i;
            EXPECT_NEAR(s.target[i], c.target[i], 1e-6) << "t = " << c.t << " target " << i;
        }
        EXPECT_EQ(s.up[0], 0);
        EXPECT_EQ(s.up[1], 1);
        EXPECT_EQ(s.up[2], 0);
    }
}

TEST(motor_scene, tremor_strengths_switch_at_their_boundaries) {
    struct strength_case {
        double t, k, amp, m, g;
    };
    const strength_case cases[] = {
        {-30, 3, 0.011, 0.1, 0},        {-24.001, 3, 0.011, 0.1, 0},
        {-24, 0.5, 0.003, 0.01, 0},     {-20, 0.5, 0.003, 0.01, 0},
        {-19.99, 0.5, 0.003, 0.01, 3.99}, {-17.001, 0.5, 0.003, 0.01, 3.99},
        {-17, 0.5, 0.011, 1, 3.99},     {-16.99, 0.5, 0.011, 1, -10.4},
        {-14.001, 0.5, 0.011, 1, -10.4}, {-14, 0.5, 0.011, 1, 3.99},
        {6, 0.5, 0.011, 1, 3.99},       {6.001, 0.5, 0.005, 0.07, 3.99},
        {28, 0.5, 0.005, 0.07, 3.99},
    };
    for (const strength_case& c : cases) {
        const motor_tremor_strength s = motor_tremor_strengths(c.t);
        EXPECT_EQ(s.k, c.k) << "t = " << c.t;
        EXPECT_EQ(s.amp, c.amp) << "t = " << c.t;
        EXPECT_EQ(s.m, c.m) << "t = " << c.t;
        EXPECT_EQ(s.g, c.g) << "t = " << c.t;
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

TEST(motor_scene, tremor_moves_the_aim_and_feeds_the_bend_offsets) {
    const recorded_path path = path_with_samples(6);
    // t = 0: raw count 35 * 300000 = 10500000, which is 0 modulo 5: sample 0 would not move.
    // t = 1/35 later lands on sample 1.
    const double t = 1.0 / 35.0 + 1e-9;
    camera_rig rig = rig_looking_along_z();
    const motor_tremor_result r = motor_tremor_apply(t, path, rig);
    ASSERT_TRUE(r.applied);
    const motor_tremor_strength s = motor_tremor_strengths(t);
    EXPECT_NEAR(r.right_v, 1 * s.k * s.amp * 0.01 * s.g, 1e-12);
    EXPECT_NEAR(r.up_v, 2 * s.k * s.amp * 0.01 * s.g, 1e-12);
    // Right = normalize(target - eye) x up = (0,0,1) x (0,1,0) = (-1, 0, 0).
    const float f = float(0.8 * s.amp);
    EXPECT_FLOAT_EQ(rig.target.x, -1 * f);
    EXPECT_FLOAT_EQ(rig.target.y, 2 * f);
    EXPECT_FLOAT_EQ(rig.target.z, 10);
    EXPECT_FLOAT_EQ(rig.eye.x, 0);
    EXPECT_NEAR(rig.up.x, std::sin(0.1 * 1.7188733853924696 * 0.8 * s.amp) * s.k * 0.3 * s.m, 1e-6);
}

TEST(motor_scene, tremor_is_skipped_without_two_samples) {
    for (int n : {0, 1}) {
        const recorded_path path = path_with_samples(n);
        camera_rig rig = rig_looking_along_z();
        const motor_tremor_result r = motor_tremor_apply(3.0, path, rig);
        EXPECT_FALSE(r.applied) << n << " samples";
        EXPECT_EQ(r.right_v, 0);
        EXPECT_EQ(r.up_v, 0);
        EXPECT_EQ(rig.target.x, 0);
        EXPECT_EQ(rig.up.x, 0);
    }
}

TEST(motor_scene, road_climbs_runs_level_and_sinks) {
    spline_path road;
    spline_push(road, vec3_make(7, 7, 7));  // a stale point is replaced
    random15_seed(99);
    motor_road_build(road);
    ASSERT_EQ(road.count, 1350);
    ASSERT_EQ(road.points.size(), 1350u);
    struct point_case {
        int i;
        float x, y;
    };
    const point_case cases[] = {
        {0, -99, -150}, {250, 151, 0}, {749, 650, 0}, {750, 651, 0}, {1000, 901, -50}, {1349, 1250, -50},
    };
    for (const point_case& c : cases) {
        EXPECT_FLOAT_EQ(road.points[c.i].x, c.x) << "point " << c.i;
        EXPECT_NEAR(road.points[c.i].y, c.y, 1e-4) << "point " << c.i;
        EXPECT_EQ(road.points[c.i].z, 0) << "point " << c.i;
    }
    // One draw per point of the sinking part: the generator stands where 600 draws leave it.
    const int32_t after_build = random15();
    random15_seed(99);
    for (int i = 0; i < 600; ++i) random15();
    EXPECT_EQ(after_build, random15());
}

TEST(motor_scene, bike_waits_level_at_the_start_before_the_wheelie) {
    spline_path road;
    motor_road_build(road);
    for (double t : {-35.0, -20.0, -9.81}) {
        const motor_bike_pose pose = motor_bike_pose_at(road, t);
        EXPECT_EQ(pose.s, 5.0) << "t = " << t;
        EXPECT_EQ(pose.e1, 0.0) << "t = " << t;
        EXPECT_EQ(pose.e2, 0.0) << "t = " << t;
        EXPECT_EQ(pose.lift, 0.0) << "t = " << t;
        EXPECT_FALSE(std::isnan(pose.pitch));
        EXPECT_LT(std::fabs(pose.pitch), 0.5) << "t = " << t;
        EXPECT_FLOAT_EQ(pose.p1.x, -94);
        EXPECT_EQ(motor_spark_fraction(t), 0.0);
    }
    // The front wheel lifts during the wheelie, and the bike is still at s = 5 at -9.
    const motor_bike_pose rearing = motor_bike_pose_at(road, -7.0);
    EXPECT_GT(rearing.lift, 0.5);
    EXPECT_EQ(motor_bike_pose_at(road, -9.0).s, 5.0);
    // Sparks start at -8.96, and all 600 are drawn 1/2.6 s later.
    EXPECT_EQ(motor_spark_fraction(-8.96), 0.0);
    EXPECT_GT(motor_spark_fraction(-8.95), 0.0);
    EXPECT_EQ(motor_spark_fraction(-8.5), 1.0);
}

TEST(motor_scene, bike_rides_27_points_per_second_and_pitches_up_the_climb) {
    spline_path road;
    motor_road_build(road);
    const motor_bike_pose at0 = motor_bike_pose_at(road, 0.0);
    EXPECT_NEAR(at0.s, 250 - 3.2, 1e-9);
    EXPECT_NEAR(at0.plane, -3.2 - 154, 1e-9);
    const motor_bike_pose climbing = motor_bike_pose_at(road, -4.0);
    EXPECT_LT(climbing.pitch, -10.0);  // nose up on the ramp
    const motor_bike_pose later = motor_bike_pose_at(road, 20.0);
    EXPECT_NEAR(later.s, 27 * 20.0 + 250, 1e-9);  // no 3.2 shift from t = 14 on
    // Past the road's end the pose holds the last point, and the pitch stays a number.
    const motor_bike_pose beyond = motor_bike_pose_at(road, 28.9);
    EXPECT_FALSE(std::isnan(beyond.pitch));
}

TEST(motor_scene, pitch_never_becomes_nan) {
    struct pitch_case {
        double dx, degrees;
    };
    const pitch_case cases[] = {
        {1.0, 0.0},
        {1.0000001, 0.0},  // rounding a hair beyond 1 stays level instead of NaN
        {-1.0000001, -90.0 * M_PI},
        {0.0, -90.0 * M_PI / 2},
        {NAN, -90.0 * M_PI / 2},  // an invalid direction counts as acos(0)
    };
    for (const pitch_case& c : cases) EXPECT_NEAR(motor_pitch_degrees(c.dx), c.degrees, 1e-9) << c.dx;
}

TEST(motor_scene, room_rows_follow_the_viewer_within_their_limits) {
    struct base_case {
        double t, eye_x;
        int n;
    };
    const base_case cases[] = {
        {-30, -300, 5}, {0, 130, 5}, {0, 240, 10}, {8.99, 240, 10}, {9, 240, 13}, {20, 1000, 15},
    };
    for (const base_case& c : cases) EXPECT_EQ(motor_room_base(c.t, c.eye_x), c.n) << c.t << " " << c.eye_x;
    // Rows A and C begin one room earlier while 9 <= t < 14.
    EXPECT_EQ(motor_row_a_lead(8.99), 4);
    EXPECT_EQ(motor_row_a_lead(9), 5);
    EXPECT_EQ(motor_row_a_lead(13.99), 5);
    EXPECT_EQ(motor_row_a_lead(14), 4);
    EXPECT_EQ(motor_row_c_lead(8.99), 3);
    EXPECT_EQ(motor_row_c_lead(9), 4);
    EXPECT_EQ(motor_row_c_lead(14), 3);
}

TEST(motor_scene, picture_fades_in_over_two_seconds) {
    EXPECT_EQ(motor_fade(-35), 0.0);
    EXPECT_DOUBLE_EQ(motor_fade(-34), 0.5);
    EXPECT_EQ(motor_fade(-33), 1.0);
    EXPECT_DOUBLE_EQ(motor_bend_alpha(-30), 0.5);
    EXPECT_NEAR(motor_bend_alpha(-27.5), 0.2, 1e-12);
}

struct motor_objects {
    mesh room, bike, tower;
    spline_path road;
    grey_image_view image;
    motor_objects() { motor_road_build(road); }
};

// Each builder reseeds the generator, so an object looks the same whatever drew before it, and
// neighbouring rooms, reseeded apart, stand differently.
TEST(motor_records, an_object_is_built_the_same_whatever_the_generator_held) {
    motor_objects o;
    const std::function<object_record(double)> builders[] = {
        [&](double t) { return motor_room_a_record(t, 7, o.room); },
        [&](double t) { return motor_room_b_record(t, 7, o.room); },
        [&](double t) { return motor_room_c_record(t, 7, o.room); },
        [&](double t) { return motor_road_record(t, o.road); },
        [&](double t) { return motor_terrain_record(t, o.image); },
        [&](double t) { return motor_bike_record(t, o.road, o.bike); },
        [&](double t) { return motor_tower_record(t, o.tower); },
    };
    for (double t : {-30.0, -6.0, 0.0, 10.0, 20.0})
        for (size_t k = 0; k < std::size(builders); ++k) {
            random15_seed(1);
            const object_record first = builders[k](t);
            random15_seed(77);
            for (int i = 0; i < 5; ++i) random15();
            EXPECT_TRUE(record_checks::same_record(first, builders[k](t))) << "builder " << k << " t = " << t;
        }
    for (double t : {-6.0, 10.0}) {
        EXPECT_FALSE(record_checks::same_record(motor_room_a_record(t, 7, o.room), motor_room_a_record(t, 8, o.room)));
        EXPECT_FALSE(record_checks::same_record(motor_room_c_record(t, 7, o.room), motor_room_c_record(t, 8, o.room)));
    }
}

TEST(motor_records, row_c_leaves_out_every_fifth_room) {
    const struct {
        int j;
        bool drawn;
    } cases[] = {{-5, false}, {-4, true}, {0, false}, {4, true}, {5, false}, {9, true}, {10, false}, {11, true}};
    for (const auto& c : cases) EXPECT_EQ(motor_room_c_drawn(c.j), c.drawn) << "j = " << c.j;
}

// The terrain stands unturned until 9, turned round further on afterwards, moved back along z
// while the camera passes it early (9 to 14).
TEST(motor_records, terrain_changes_placement_at_9_and_moves_back_until_14) {
    motor_objects o;
    const struct {
        double t;
        bool first, second;
        int second_translations;
    } cases[] = {{-8, true, false, 1}, {8.99, true, false, 1}, {9, false, true, 2}, {13.99, false, true, 2},
                 {14, false, true, 1}, {28, false, true, 1}};
    for (const auto& c : cases) {
        const object_record r = motor_terrain_record(c.t, o.image);
        ASSERT_EQ(r.part_count, 2);
        EXPECT_EQ(r.parts[0].shape.kind == shape_kind::height_field, c.first) << "t = " << c.t;
        EXPECT_EQ(r.parts[1].shape.kind == shape_kind::height_field, c.second) << "t = " << c.t;
        EXPECT_EQ(record_checks::steps_of(r.parts[1], transform_step::kind::translate), c.second_translations)
            << "t = " << c.t;
        EXPECT_EQ(record_checks::param_value(r.parts[1].params, "doit"), 1);
    }
}

// The rider sways and rears up (two more translations, one more turn) before -2, and rocks
// from side to side (one more turn) after 0.
TEST(motor_records, bike_wheelie_before_minus_2_and_rocking_after_0) {
    motor_objects o;
    const struct {
        double t;
        int translations, rotations;
    } cases[] = {{-9, 5, 3}, {-2.01, 5, 3}, {-2, 3, 2}, {0, 3, 2}, {0.01, 3, 3}, {20, 3, 3}};
    for (const auto& c : cases) {
        const object_record r = motor_bike_record(c.t, o.road, o.bike);
        EXPECT_EQ(record_checks::steps_of(r.parts[0], transform_step::kind::translate), c.translations) << c.t;
        EXPECT_EQ(record_checks::steps_of(r.parts[0], transform_step::kind::rotate), c.rotations) << c.t;
    }
}

// Over the whole scene every record fits its lists (an overflowing one would not be drawn).
TEST(motor_records, no_record_outgrows_its_lists_over_the_scene) {
    motor_objects o;
    for (double t = motor_start_time; t < motor_end_time; t += 0.25) {
        const int n = motor_room_base(t, motor_cam_base_x(t));
        for (int j = n - 5; j < n + 5; ++j)
            for (const object_record& r :
                 {motor_room_a_record(t, j, o.room), motor_room_b_record(t, j, o.room), motor_room_c_record(t, j, o.room)})
                ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
        for (const object_record& r : {motor_road_record(t, o.road), motor_terrain_record(t, o.image),
                                       motor_bike_record(t, o.road, o.bike), motor_tower_record(t, o.tower),
                                       motor_sparks_record(t, o.road)})
            ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
    }
}

}  // namespace
