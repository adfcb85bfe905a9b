// The train on the bridge: its shots and their clocks, the tremor, the wagons' timeline and
// motion, the switches of the bridge, fire band and fans, the paths, the hand-over at 65 and the
// records its objects are drawn from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rail_layout.h"
#include "base/random15.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/part_rail.h"
#include "sequence/parts.h"

namespace {

TEST(rail_scene, every_time_of_the_scene_has_its_shot) {
    struct row_case {
        double t;
        int row;
    };
    const row_case cases[] = {
        {0, 0},     {5.999, 0},  {6, 1},   {10.999, 1}, {11, 2},   {19.999, 2}, {20, 3},   {23.999, 3},
        {24, 4},    {37.999, 4}, {38, 5},  {40, 6},     {42, 7},   {43.999, 7}, {44, 8},   {50.999, 8},
        {51, 9},    {54, 10},    {58, 11}, {64.999, 11},
    };
    for (const row_case& c : cases) EXPECT_EQ(rail_camera(c.t, c.t).row, c.row) << "t = " << c.t;
    // Outside the table the default view, beside the track looking across it.
    const rail_view outside = rail_camera(200, 0);
    EXPECT_EQ(outside.row, -1);
    EXPECT_FLOAT_EQ(outside.rig.eye.x, 1306.2f);
    EXPECT_FLOAT_EQ(outside.rig.target.z, 550);
}

TEST(rail_scene, later_shots_run_on_shifted_clocks) {
    // The shots read the running time r (not t, which has the carry in it), shifted by 6 while
    // 42 <= t < 44 and by -50 while 44 <= t < 51.
    struct clock_case {
        double t, r, w;
    };
    const clock_case cases[] = {
        {41.99, 41.98, 41.98}, {42, 41.99, 47.99}, {43.99, 43.98, 49.98}, {44, 43.99, -6.01},
        {50.99, 50.98, 0.98},  {51, 50.99, 50.99}, {60, 59.99, 59.99},
    };
    for (const clock_case& c : cases) EXPECT_NEAR(rail_shot_clock(c.t, c.r), c.w, 1e-12) << "t = " << c.t;

    // With these shifts the 42 and 44 shots meet: the aim point does not jump along the track at
    // 44 (with either clock unshifted it would jump by 30 or by 2100 units).
    const float before = rail_camera(43.9999, 43.9999).rig.target.z;
    const float after = rail_camera(44, 44).rig.target.z;
    EXPECT_NEAR(before, after, 3.0);
    // And the 44 shot keeps the train in front of it as it pulls away.
    for (double t = 44; t < 51; t += 0.25) {
        const rail_view v = rail_camera(t, t);
        EXPECT_LT(std::fabs(v.rig.target.z - rail_lead_at(t).z), 80) << "t = " << t;
    }
}

TEST(rail_scene, crane_shot_blends_into_the_orbit_from_31) {
    // Until 31 the crane alone, rising from far below the track (-222 at 24) past the hands.
    EXPECT_NEAR(rail_camera(24, 24).rig.eye.y, 40 * ease_slow_start(0.5) - 227, 1e-4);
    const rail_view crane = rail_camera(30, 30);
    EXPECT_FLOAT_EQ(crane.rig.eye.x, 1431.3f);
    EXPECT_FLOAT_EQ(crane.rig.eye.y, 40 * 3.5 - 227);
    // By 34.6 (0.28 (t - 31) = 1) the orbit round the train has taken over.
    const double t = 34.6;
    const rail_view orbit = rail_camera(t, t);
    const double a = -0.5 * t - 2.2;
    EXPECT_NEAR(orbit.rig.eye.x, 1386 + 8 * std::sin(a), 1e-3);
    EXPECT_NEAR(orbit.rig.eye.y, -66, 1e-3);
    EXPECT_NEAR(orbit.rig.target.z, 549 - 45 * t, 1e-2);
    // Half-way the eye lies between the crane (at -31 by then) and the orbit.
    const rail_view half = rail_camera(32.8, 32.8);
    EXPECT_GT(half.rig.eye.y, -66);
    EXPECT_LT(half.rig.eye.y, 40 * 4.9 - 227);
}

TEST(rail_scene, tremor_strengths_switch_at_their_boundaries) {
    struct strength_case {
        double t, a, b, m;
    };
    const strength_case cases[] = {
        {0, 0.012, 0.3, 1},      {5.999, 0.012, 0.3, 1}, {6, 0.004, 0.03, 1},   {19.999, 0.004, 0.03, 1},
        {20, 0, 0, 1},           {23.999, 0, 0, 1},      {24, 0.004, 0.15, 1},  {28.001, 0.004, 0.15, 2},
        {41.999, 0.004, 0.15, 2}, {42, 0.004, 0.15, 1},  {51, 0.004, 0.15, 2.2}, {63, 0.002, 0.15, 2.2},
        {64.5, 0, 0.15, 2.2},
    };
    for (const strength_case& c : cases) {
        const rail_tremor_strength s = rail_tremor_strengths(c.t);
        EXPECT_NEAR(s.a, c.a, 1e-12) << "t = " << c.t;
        EXPECT_EQ(s.b, c.b) << "t = " << c.t;
        EXPECT_EQ(s.m, c.m) << "t = " << c.t;
    }
    // The kick is one bump: nothing before 35.7 or after 1/0.3 s, full strength half-way.
    EXPECT_EQ(rail_tremor_strengths(35.7).kick, 0);
    EXPECT_NEAR(rail_tremor_strengths(35.7 + 0.5 / 0.3).kick, 3, 1e-9);
    EXPECT_NEAR(rail_tremor_strengths(35.7 + 1 / 0.3).kick, 0, 1e-9);
    EXPECT_NEAR(rail_tremor_strengths(45).kick, 0, 1e-9);
}

TEST(rail_scene, tremor_sample_runs_ahead_in_the_crane_shot_and_after_51) {
    struct raw_case {
        double t, raw;
    };
    const raw_case cases[] = {
        {1, 35}, {23.99, 839}, {24, 840 + 490}, {37.99, 1329 + 490}, {38, 1330}, {50.99, 1784}, {51, 1785 + 280},
    };
    for (const raw_case& c : cases) EXPECT_EQ(rail_tremor_raw(c.t), c.raw) << "t = " << c.t;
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
    camera_rig_set(rig, 0, 0, 0, 0, 0, 10, 0, 1, 0);
    return rig;
}

TEST(rail_scene, tremor_moves_the_aim_and_feeds_the_bend_offsets) {
    // 1000 samples; at t = 36.7 the raw count is 1284 + 490, sample 1774 mod 999 = 775.
    const recorded_path path = path_with_samples(1000);
    const double t = 36.7;
    camera_rig rig = rig_looking_along_z();
    const rail_tremor_result r = rail_tremor_apply(t, path, rig);
    ASSERT_TRUE(r.applied);
    const rail_tremor_strength s = rail_tremor_strengths(t);
    const double px = 775, py = 1550;
    EXPECT_NEAR(r.right_v, (0.036 * s.a - 0.00065 * s.kick) * (-1.1 * px) * 2, 1e-9);
    EXPECT_NEAR(r.up_v, (0.036 * s.a + 0.0005 * s.kick) * (-1.1 * py) * 2, 1e-9);
    // Right = (0,0,1) x (0,1,0) = (-1, 0, 0); the kick pushes the aim much further than A alone.
    EXPECT_NEAR(rig.target.x, -px * (s.a + 0.0075 * s.kick), 1e-2);
    EXPECT_NEAR(rig.target.y, py * (s.a + 0.025 * s.kick), 1e-2);
    EXPECT_FLOAT_EQ(rig.eye.z, 0);
    EXPECT_NEAR(rig.up.x, std::sin(77.5 * 1.7188733853924696 * s.a) * s.b, 1e-6);

    // Fewer than two samples: nothing moves.
    for (int n : {0, 1}) {
        camera_rig still = rig_looking_along_z();
        const rail_tremor_result none = rail_tremor_apply(t, path_with_samples(n), still);
        EXPECT_FALSE(none.applied);
        EXPECT_EQ(none.right_v, 0);
        EXPECT_EQ(still.target.x, 0);
        EXPECT_EQ(still.up.x, 0);
    }
}

TEST(rail_scene, wagons_leave_the_picture_while_the_crane_looks_away) {
    struct draw_case {
        double t;
        int draws;
    };
    // One mesh for the whole train before 24; nothing while 24 < t < 31; three wagons after.
    const draw_case cases[] = {
        {0, 1}, {23.999, 1}, {24, 3}, {24.001, 0}, {27, 0}, {30.999, 0}, {31, 3}, {50, 3}, {64.9, 3},
    };
    for (const draw_case& c : cases) {
        EXPECT_EQ(rail_wagon_draws(c.t), c.draws) << "t = " << c.t;
        const rail_lead lead = rail_lead_at(c.t);
        EXPECT_EQ(lead.drawn, c.draws > 0) << "t = " << c.t;
        if (c.draws == 0) {
            // The fire band, the flare and the streaks then sit at the track's origin.
            EXPECT_EQ(lead.z, 0);
            EXPECT_EQ(lead.roll, 0);
            EXPECT_EQ(lead.lift, 0);
        } else {
            EXPECT_EQ(lead.z, rail_wagon_motion_at(c.t, 2).z) << "t = " << c.t;
        }
    }
}

TEST(rail_scene, train_position_jumps_at_42_and_44_and_the_wagons_jump_off_the_rails) {
    struct z_case {
        double t, track_z, z;
    };
    const z_case cases[] = {
        {0, 550, 550},
        {41.999, 550 - 45 * 41.999, 550 - 45 * 41.999},
        {42, 2735.6 - 95 * 42, 2735.6 - 95 * 42},  // 85.6 further back, then 95 per second
        {43.999, 2735.6 - 95 * 43.999, 2735.6 - 95 * 43.999},
        {44, 2735.6 - 75 * 44 - 821, 2735.6 - 75 * 44 - 821},  // 20 per second slower, 59 back
        {46.3, 1914.6 - 75 * 46.3, 1914.6 - 75 * 46.3},
        {46.31, 1914.6 - 75 * 46.31, 1914.6 - 75 * 46.31 + 88},  // off the rails: 88 along
        {57.99, 1914.6 - 75 * 57.99, 1914.6 - 75 * 57.99 + 88},
        {58, 1914.6 - 75 * 58, 1914.6 - 75 * 58},
    };
    for (const z_case& c : cases) {
        EXPECT_NEAR(rail_track_z(c.t), c.track_z, 1e-9) << "t = " << c.t;
        for (int m : {0, 1, 2}) {
            const rail_wagon_motion w = rail_wagon_motion_at(c.t, m);
            EXPECT_NEAR(w.track_z, c.track_z, 1e-9) << "t = " << c.t;
            EXPECT_NEAR(w.z, c.z, 1e-9) << "t = " << c.t << " m = " << m;
        }
    }
}

TEST(rail_scene, wagons_tip_over_one_after_another_then_spin_and_settle_back) {
    // Before 46.3 no wagon rolls; each tips over in its own second (48 + m on), the lead (m = 2)
    // last.
    for (int m : {0, 1, 2}) EXPECT_EQ(rail_wagon_motion_at(46, m).roll, 0);
    const double t = 49.5;
    EXPECT_GT(rail_wagon_motion_at(t, 0).roll, rail_wagon_motion_at(t, 1).roll);
    EXPECT_GT(rail_wagon_motion_at(t, 1).roll, 0);
    EXPECT_EQ(rail_wagon_motion_at(t, 2).roll, 0);
    // From 51 they spin at 80 degrees a second, 30 degrees apart, no longer lifted or pitched.
    const rail_wagon_motion spin = rail_wagon_motion_at(52, 1);
    EXPECT_NEAR(spin.roll, 80 * 52 - 30, 1e-9);
    EXPECT_EQ(spin.lift, 0);
    EXPECT_EQ(spin.pitch, 0);
    // From 58 they roll back, upright by about 60.5, the lead wagon 0.3 s after wagon 0.
    EXPECT_GT(rail_wagon_motion_at(58.5, 2).roll, 100);
    EXPECT_LT(rail_wagon_motion_at(60.2, 0).roll, rail_wagon_motion_at(60.2, 2).roll);
    EXPECT_NEAR(rail_wagon_motion_at(61, 2).roll, 0, 1e-9);
    // The wreck shakes from 59.85 and is still again once the jolt has died away.
    EXPECT_EQ(rail_wagon_motion_at(59.7, 2).shake_y, 0);
    EXPECT_EQ(rail_wagon_motion_at(59.7, 2).jolt, 0);
    double strongest = 0;
    for (double s = 59.8; s < 61; s += 0.01) strongest = std::max(strongest, std::fabs(rail_wagon_motion_at(s, 2).jolt));
    EXPECT_GT(strongest, 5);
    EXPECT_NEAR(rail_wagon_motion_at(61.5, 2).jolt, 0, 1e-9);
    // The lead wagon's total roll (which the front light follows) includes its pitch.
    const rail_wagon_motion pitching = rail_wagon_motion_at(40, 2);
    EXPECT_GT(pitching.pitch, 0);
    EXPECT_NEAR(pitching.lead_roll, 50 * pitching.pitch, 1e-12);
    EXPECT_NEAR(pitching.lead_lift, 0.4 * pitching.pitch, 1e-12);
}

TEST(rail_scene, wagons_burn_in_turn_and_the_wreck_flares_up_again) {
    EXPECT_EQ(rail_wagon_motion_at(36.7, 0).flames, 0);
    // Wagon 0 catches fire first, the lead wagon (m = 2) 1.4 s later.
    EXPECT_GT(rail_wagon_motion_at(38, 0).flames, rail_wagon_motion_at(38, 2).flames);
    EXPECT_NEAR(rail_wagon_motion_at(50, 1).flames, 1, 1e-9);
    // The fire dies from 51 and the settled wreck blazes up again after 60.
    EXPECT_LT(rail_wagon_motion_at(54, 1).flames, 0.5);
    EXPECT_GT(rail_wagon_motion_at(61, 1).flames, 2);
    // Vibration only while t < 25, and only in one of every six thirtieths of a second.
    int knocks = 0;
    for (int i = 0; i < 60; ++i)
        if (rail_wagon_motion_at(10 + (i + 0.5) / 30.0, 2).vibration != 0) ++knocks;
    EXPECT_EQ(knocks, 10);
    EXPECT_EQ(rail_wagon_motion_at(25.01, 2).vibration, 0);
}

TEST(rail_scene, bridge_and_first_fan_fade_out_and_hide) {
    struct visible_case {
        double t;
        bool bridge, fire_band;
        int first_fan;
    };
    const visible_case cases[] = {
        {14, true, true, 4},      {14.69, true, true, 2},   {14.71, false, true, 2},
        {14.95, false, false, 1}, {15.5, false, false, 0},  {16.05, false, false, 1},
        {16.29, false, true, 2},  {16.31, true, true, 2},   {19.999, true, true, 4},
        {20, false, false, 0},    {23.999, false, false, 0}, {24, true, true, 4},
        {52.89, true, true, 4},   {52.9, true, true, 0},    {53, true, false, 0},
        {59.1, true, false, 0},   {59.11, true, true, 0},
    };
    for (const visible_case& c : cases) {
        EXPECT_EQ(rail_bridge_drawn(c.t), c.bridge) << "t = " << c.t;
        EXPECT_EQ(rail_fire_band_drawn(c.t), c.fire_band) << "t = " << c.t;
        EXPECT_EQ(rail_first_fan_ribbons(c.t), c.first_fan) << "t = " << c.t;
    }
}

TEST(rail_scene, fans_fire_band_and_lights_over_time) {
    // The second fan opens one ribbon per quarter second from 28.5.
    struct count_case {
        double t;
        int n;
    };
    for (const count_case& c : {count_case{28.5, 0}, {28.51, 1}, {28.75, 1}, {28.76, 2}, {29.5, 4}, {64, 4}})
        EXPECT_EQ(rail_second_fan_ribbons(c.t), c.n) << "t = " << c.t;
    // The fire glows from 37.2, is damped to a tenth while 47 < t < 50, dies from 62.
    EXPECT_EQ(rail_fire_alpha(37.2), 0);
    EXPECT_EQ(rail_fire_alpha(45), 1);
    EXPECT_NEAR(rail_fire_alpha(48), 0.1, 1e-12);
    EXPECT_EQ(rail_fire_alpha(50), 1);
    EXPECT_NEAR(rail_fire_alpha(62.5), 0.65, 1e-12);
    EXPECT_EQ(rail_fire_alpha(63.5), 0);
    // Its walls shrink from 300 deep (parameter 200) to 3 (parameter 2) between 37 and 41.
    EXPECT_EQ(rail_fire_band_depth(37), 200);
    EXPECT_NEAR(rail_fire_band_depth(41), 2, 1e-12);
    // The front light dies from 49 to 50, is back in full from 51 and shrinks away after 59.
    EXPECT_EQ(rail_front_light_fade(48), 1);
    EXPECT_EQ(rail_front_light_fade(50), 0);
    EXPECT_EQ(rail_front_light_fade(51), 1);
    EXPECT_NEAR(rail_front_light_fade(61.5), 0.5, 1e-12);
    // Streaks from 37.2, gone by 49.5; again from 60, gone by 63.87.
    EXPECT_EQ(rail_streak_strength(37.2), 0);
    EXPECT_EQ(rail_streak_strength(40), 1);
    EXPECT_EQ(rail_streak_strength(49.5), 0);
    EXPECT_EQ(rail_streak_strength(61), 1);
    EXPECT_NEAR(rail_streak_strength(63.9), 0, 1e-12);
    // The wagons' bodies thin away while the camera is at the running gear, solid again after.
    EXPECT_EQ(rail_alpha_engine(1), 625);
    EXPECT_LT(rail_alpha_engine(15), 5);
    EXPECT_EQ(rail_alpha_engine(22), 0);
    EXPECT_EQ(rail_alpha_engine(24.1), 625);
}

TEST(rail_scene, paths_run_the_track_and_fan_out) {
    spline_path track;
    spline_push(track, vec3_make(7, 7, 7));  // a stale point is replaced
    rail_path_build(track);
    ASSERT_EQ(track.count, rail_path_points);
    EXPECT_NEAR(track.points.front().z, 849.3, 1e-3);
    EXPECT_NEAR(track.points.back().z, 850 - 0.7 * rail_path_points, 0.1);
    EXPECT_EQ(track.points.back().y, -50);

    spline_path fans[rail_fan_count];
    for (int k = 0; k < rail_fan_count; ++k) {
        rail_fan_path_build(fans[k], k);
        ASSERT_EQ(fans[k].count, rail_fan_points);
    }
    // The middle path stays in the plane x = 0 and bends through 0.65 radians about x (the
    // right-handed turn by -0.001 a step lifts it); the others spread to both sides in mirror
    // image.
    const vec3& mid = fans[2].points.back();
    EXPECT_NEAR(mid.x, 0, 1e-4);
    EXPECT_NEAR(mid.y, -50 + 0.7 * (1 - std::cos(0.65)) / 0.001, 2);
    EXPECT_GT(mid.z, 300);
    EXPECT_NEAR(fans[0].points.back().x, -fans[4].points.back().x, 1e-2);
    EXPECT_NEAR(fans[1].points.back().x, -fans[3].points.back().x, 1e-2);
    EXPECT_GT(std::fabs(fans[1].points.back().x), 50);
}

TEST(rail_scene, hands_over_to_the_boat_scene_at_65_with_the_overshoot) {
    part_rail rail;
    frame_state fs{};
    fs.active[chain_rail] = 1;
    // Entered with 0.01 s of carry from the truck scene.
    scene_carry = 0.01;
    rail.running_time = 64.98;
    double step = 0.005;
    EXPECT_FALSE(rail.time_step(&step, &fs));
    EXPECT_NEAR(rail.local_time, 64.995, 1e-12);
    EXPECT_EQ(fs.finished[chain_rail], 0);

    step = 0.02;
    EXPECT_TRUE(rail.time_step(&step, &fs));
    EXPECT_EQ(fs.finished[chain_rail], 1);
    EXPECT_EQ(fs.active[chain_boat], 1);
    // The boat scene gets what the local time (carry included) overshot 65.
    EXPECT_NEAR(scene_carry, 64.98 + 0.025 + 0.01 - 65, 1e-12);
    // The show time is the running time plus 180, carry left out.
    EXPECT_NEAR(fs.sequence_time, 64.98 + 0.025 + 180, 1e-9);
    scene_carry = 0;
}

// The whole train is one mesh before 24; afterwards each wagon comes from its own list. A
// derailed wagon jumps 88 along the track; while the wreck settles the wagons jolt and the
// tender does not.
TEST(rail_records, wagons_and_tender_on_the_track) {
    mesh train, boat;
    EXPECT_EQ(rail_wagon_record(10, 0, 1, train).part().shape.kind, shape_kind::mesh);
    for (int d = 0; d < 3; ++d) {
        const object_record r = rail_wagon_record(40, d, 3, train);
        EXPECT_EQ(r.part().shape.kind, shape_kind::list);
        EXPECT_EQ(r.part().shape.list, part_rail::wagon_list_base + d);
    }
    const object_record derailed = rail_wagon_record(50, 0, 3, train);
    EXPECT_EQ(derailed.part().transform.steps[1].c, 88);
    // Settling (after the tender's tumble): the wagon rolls and jolts, the tender only rolls.
    const object_record wagon = rail_wagon_record(63, 0, 3, train), tender = rail_tender_record(63, boat);
    const int wagon_turns = record_checks::steps_of(wagon.part(), transform_step::kind::rotate);
    const int tender_turns = record_checks::steps_of(tender.part(), transform_step::kind::rotate);
    EXPECT_EQ(wagon_turns, tender_turns + 1);
}

// Only the fire band draws with the variant of the ribbons' effect that has the fire; the second
// fan stands flat from 58 (only its second ribbon, in the second style); the third draws only its
// turned ribbon.
TEST(rail_records, fans_and_fire_band_draw_with_the_effect_they_need) {
    spline_path rail, fan;
    const object_record band = rail_fire_band_record(45, 100, rail);
    EXPECT_EQ(band.effect, part_rail::fx_bridge2_fire);
    EXPECT_GT(record_checks::param_value(band.part().params, "fireplacealpha"), 0);
    EXPECT_EQ(rail_bridge_record(45, rail).effect, part_rail::fx_bridge2);
    EXPECT_EQ(rail_first_fan_record(45, 0, fan).effect, part_rail::fx_bridge2);
    EXPECT_EQ(rail_third_fan_record(fan).effect, part_rail::fx_bridge2);
    const struct {
        double t;
        bool first_drawn;
        double second_style;
    } cases[] = {{30, true, NAN}, {57.9, true, NAN}, {58, false, 1}, {62, false, 1}};
    for (const auto& c : cases) {
        const object_record r = rail_second_fan_record(c.t, fan);
        ASSERT_EQ(r.part_count, 2);
        EXPECT_EQ(r.parts[0].shape.kind == shape_kind::ribbon, c.first_drawn) << "t = " << c.t;
        const double style = record_checks::param_value(r.parts[1].params, "style");
        EXPECT_TRUE(std::isnan(c.second_style) ? std::isnan(style) : style == c.second_style) << "t = " << c.t;
    }
    const object_record third = rail_third_fan_record(fan);
    EXPECT_EQ(third.parts[0].shape.kind, shape_kind::none);
    EXPECT_EQ(third.parts[1].shape.kind, shape_kind::ribbon);
}

// The first fan tumbles from 24 on two draws per ribbon, drawn on from the seed draw() sets:
// the same every frame, each ribbon its own.
TEST(rail_records, first_fan_tumbles_from_24_the_same_every_frame) {
    spline_path fan;
    auto ribbons = [&](double t) {
        random15_seed(4234u);
        std::vector<object_record> out;
        for (int k = 0; k < 4; ++k) out.push_back(rail_first_fan_record(t, k, fan));
        return out;
    };
    const std::vector<object_record> a = ribbons(26), b = ribbons(26);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(record_checks::same_record(a[k], b[k]));
    EXPECT_EQ(record_checks::steps_of(a[0].part(), transform_step::kind::rotate), 1);
    EXPECT_NE(a[0].part().transform.steps[a[0].part().transform.count - 1].d,
              a[1].part().transform.steps[a[1].part().transform.count - 1].d);
    EXPECT_EQ(record_checks::steps_of(ribbons(23)[0].part(), transform_step::kind::rotate), 0);
}

// Every connecting rod of the running gear rides a crank throw of the rail layout: at the
// layout's radius from the shaft, at its spacing along it.
TEST(rail_records, rods_ride_the_layouts_crank_throws) {
    mesh cylinders;
    std::vector<object_record> gear;
    for (double t : {12.0, 17.3, 23.9}) {
        rail_running_gear_records(t, 0, cylinders, gear);
        int rods = 0;
        for (const object_record& r : gear) {
            const object_shape& shape = r.part().shape;
            if (shape.kind != shape_kind::list || shape.list != part_rail::gear_list_base + 3) continue;
            const transform_step& at = r.part().transform.steps[0];
            EXPECT_NEAR(std::hypot(at.a - 1386.6, at.b + 67.2775), rail_layout::crank_radius, 1e-3);
            ++rods;
        }
        EXPECT_EQ(rods, rail_layout::crank_last_throw - rail_layout::crank_first_throw + 1);
    }
}

TEST(rail_records, no_record_outgrows_its_lists_over_the_scene) {
    mesh m;
    spline_path path;
    std::vector<object_record> gear;
    std::vector<coloured_vertex> lines;
    for (double t = 0; t < rail_end_time; t += 0.25) {
        const rail_lead lead = rail_lead_at(t);
        std::vector<object_record> records = {
            rail_wagon_record(t, 0, rail_wagon_draws(t) == 1 ? 1 : 3, m), rail_tender_record(t, m),
            rail_bridge_record(t, path),    rail_fire_band_record(t, lead.z, path),
            rail_first_fan_record(t, 2, path), rail_second_fan_record(t, path),
            rail_third_fan_record(path),    rail_hand_record(t, 0, m),
            rail_hand_record(t, 1, m),      rail_head_record(t, m),
            rail_streaks_record(t, lead, lines), rail_sparks_record(t, lead, lines)};
        for (int d = 0; d < 2; ++d) {
            rail_running_gear_records(t, d, m, gear);
            records.insert(records.end(), gear.begin(), gear.end());
        }
        for (const object_record& r : records) ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
        ASSERT_FALSE(rail_front_light_sprite(t, lead).place.full);
    }
}

}  // namespace
