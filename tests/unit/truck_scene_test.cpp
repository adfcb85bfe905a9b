// The truck scene's clock with its replays, camera shots, tremor, headlight flicker, the blocks
// it draws over time, the honeycomb layout, the crash and the records its objects are drawn
// from, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/rail_layout.h"
#include "base/random15.h"
#include "base/truck_layout.h"
#include "geometry/debris.h"
#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"
#include "record_checks.h"
#include "scenes/part_truck.h"

namespace {

// One pass over the crash: the frames whose local time lies in [61, 63) between two jumps.
struct crash_pass {
    std::set<int> rows;
    double first_t = 0, last_t = 0;
};

TEST(truck_scene, crash_plays_three_times_and_each_pass_has_its_own_shot) {
    part_truck truck;
    scene_carry = 0;
    truck.running_time = 60.0;
    // A step that is exact in binary, so the running time reaches 70 exactly.
    const double step = 1.0 / 64;
    std::vector<crash_pass> passes(1);
    double previous_t = truck.running_time;
    int jumps = 0;
    bool finished = false;
    for (int frame = 0; frame < 2000 && !finished; ++frame) {
        frame_state fs{};
        double dt = step;
        finished = truck.time_step(&dt, &fs);
        if (finished) break;
        const double t = truck.local_time, r = truck.running_time;
        if (t < previous_t) {
            ++jumps;
            // Back by two seconds (less the step), from just below 63 to just above 61.
            EXPECT_NEAR(previous_t, 63 - step, 1e-9) << "jump " << jumps;
            EXPECT_NEAR(t, 61, 1e-9) << "jump " << jumps;
            EXPECT_EQ(r, jumps == 1 ? 63.0 : 65.0);
            passes.emplace_back();
        }
        previous_t = t;
        if (t >= 61 && t < 63) {
            crash_pass& pass = passes.back();
            if (pass.rows.empty()) pass.first_t = t;
            pass.last_t = t;
            pass.rows.insert(truck_camera_shot(r + scene_carry, r, t).row);
        }
    }
    EXPECT_EQ(jumps, 2);
    ASSERT_EQ(passes.size(), 3u);
    // The camera clock does not jump back: the first pass is seen from the approach, the
    // second from beside the crossing, the third from down the track.
    EXPECT_EQ(passes[0].rows, std::set<int>{11});
    EXPECT_EQ(passes[1].rows, std::set<int>{12});
    EXPECT_EQ(passes[2].rows, std::set<int>{13});
    // Ends when the running time reaches 70 (local 66), handing on nothing.
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(truck.running_time, 70.0);
    EXPECT_DOUBLE_EQ(scene_carry, 0.0);
    scene_carry = 0;
}

TEST(truck_scene, local_time_adds_the_carry_and_jumps_on_the_running_time) {
    struct clock_case {
        double running, carry, local;
    };
    const clock_case cases[] = {
        {-8, 0.01, -7.99}, {62.99, 0.01, 63.0}, {63, 0.01, 61.01}, {64.99, 0.01, 63.0},
        {65, 0.01, 61.01}, {69.99, 0.01, 66.0},
    };
    for (const clock_case& c : cases)
        EXPECT_NEAR(truck_local_time(c.running, c.carry), c.local, 1e-12) << "r = " << c.running;
}

TEST(truck_scene, shots_follow_the_camera_clock_not_the_local_time) {
    struct shot_case {
        double q, r, t;
        int row;
    };
    // In the replays t repeats 61..63 while q and r go on: the row follows q.
    const shot_case cases[] = {
        {-8, -8, -8, 0},          {-5.0001, -5.0001, -5.0001, 0}, {-5, -5, -5, 1},
        {4.99, 4.99, 4.99, 2},    {5, 5, 5, 3},                   {8, 8, 8, 4},
        {17, 17, 17, 5},          {25, 25, 25, 6},                {28, 28, 28, 7},
        {36, 36, 36, 8},          {46, 46, 46, 9},                {56, 56, 56, 10},
        {59, 59, 59, 11},         {62.99, 62.99, 62.99, 11},      {63, 63, 61, 12},
        {63.2, 63.19, 61.19, 12}, {64.99, 64.99, 62.99, 12},      {65, 65, 61, 13},
        {67, 67, 63, 14},         {69.99, 69.99, 65.99, 14},
    };
    for (const shot_case& c : cases) EXPECT_EQ(truck_camera_shot(c.q, c.r, c.t).row, c.row) << "q = " << c.q;

    // The same local moment of the crash seen in the three passes: three different eyes.
    const truck_shot first = truck_camera_shot(61.8, 61.8, 61.8);
    const truck_shot second = truck_camera_shot(63.8, 63.8, 61.8);
    const truck_shot third = truck_camera_shot(65.8, 65.8, 61.8);
    auto distance = [](const truck_shot& a, const truck_shot& b) {
        return std::hypot(a.eye[0] - b.eye[0], a.eye[1] - b.eye[1], a.eye[2] - b.eye[2]);
    };
    EXPECT_GT(distance(first, second), 10);
    EXPECT_GT(distance(second, third), 10);
    EXPECT_GT(distance(first, third), 10);
    // Each looks at the crossing.
    for (const truck_shot* s : {&first, &second, &third}) EXPECT_NEAR(s->target[0], rail_layout::track_x, 10);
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

TEST(truck_scene, tremor_index_wraps_as_unsigned_and_shifts_between_25_and_46) {
    const recorded_path path = path_with_samples(10);  // the index wraps at 9
    struct index_case {
        double t;
        uint32_t index;
    };
    const index_case cases[] = {
        // 35 * -7.9 = -276.5: -276 as unsigned 32 bits is 4294967020, which is 7 modulo 9.
        {-7.9, 7},
        {-0.02, 0},                       // trunc(-0.7) = 0
        {24.99, 874 % 9},                 // trunc(874.65)
        {30, (1050 + 245) % 9},           // shifted by 245 samples
        {45.9, 1851 % 9},                 // trunc(1606.5 + 245)
        {46, 1610 % 9},
    };
    for (const index_case& c : cases) {
        camera_rig rig{vec3_make(0, 0, 0), vec3_make(0, 0, 10), vec3_make(0, 1, 0)};
        const truck_tremor_result result = truck_tremor_apply(c.t, c.t, path, rig);
        ASSERT_TRUE(result.applied) << "t = " << c.t;
        EXPECT_EQ(result.index, c.index) << "t = " << c.t;
    }

    // Too few samples: no tremor, the camera stays where the shot put it.
    const recorded_path short_path = path_with_samples(1);
    camera_rig rig{vec3_make(1, 2, 3), vec3_make(4, 5, 6), vec3_make(0, 1, 0)};
    const truck_tremor_result none = truck_tremor_apply(-5, -5, short_path, rig);
    EXPECT_FALSE(none.applied);
    EXPECT_EQ(none.s1, 0);
    EXPECT_EQ(none.s2, 0);
    EXPECT_EQ(rig.target.x, 4);
    EXPECT_EQ(rig.up.x, 0);
}

TEST(truck_scene, headlights_stutter_on_in_four_bursts) {
    EXPECT_EQ(truck_flicker(-3), 0);
    EXPECT_EQ(truck_flicker(0), 0);
    EXPECT_EQ(truck_flicker(1), 1);
    EXPECT_EQ(truck_flicker(7), 1);
    // Edges of the stretches where the value exceeds 0.5, found by scanning.
    std::vector<double> on, off;
    bool lit = false;
    for (int k = 0; k <= 12000; ++k) {
        const double x = k * 1e-4;
        const bool now = truck_flicker(x) > 0.5;
        if (now && !lit) on.push_back(x);
        if (!now && lit) off.push_back(x);
        lit = now;
    }
    const double starts[] = {0.374, 0.631, 0.810, 0.956};
    const double ends[] = {0.519, 0.726, 0.886};
    ASSERT_EQ(on.size(), 4u);
    ASSERT_EQ(off.size(), 3u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(on[i], starts[i], 1.5e-3) << "burst " << i;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(off[i], ends[i], 1.5e-3) << "burst " << i;

    struct lamp_case {
        double t;
        bool lit;
    };
    const lamp_case lamps[] = {
        {-8, false}, {6.3, false}, {6.4, true},  {6.55, false}, {7.0, true},  {8.0, true},
        {8.01, false}, {13.3, false}, {13.4, true}, {14, true},  {58, true},  {58.1, true},
        {58.2, false}, {58.5, false}, {62, false},
    };
    for (const lamp_case& c : lamps) EXPECT_EQ(truck_lights_on(c.t), c.lit) << "t = " << c.t;
}

TEST(truck_scene, blocks_switch_at_their_moments) {
    struct block_case {
        double t, r;
        bool truck_blocks::*block;
        bool drawn;
    };
    const block_case cases[] = {
        // The road keeps the road effect up to 28 inclusive.
        {28, 28, &truck_blocks::bridge_road, false},
        {28.000001, 28.000001, &truck_blocks::bridge_road, true},
        // From 59 exactly the halves and the shards replace the whole truck.
        {58.9999, 58.9999, &truck_blocks::truck_whole, true},
        {58.9999, 58.9999, &truck_blocks::truck_wrecked, false},
        {59, 59, &truck_blocks::truck_whole, false},
        {59, 59, &truck_blocks::truck_wrecked, true},
        {61.5, 65.5, &truck_blocks::truck_wrecked, true},
        // Gaps in the road while the camera flies beneath it.
        {35.99, 35.99, &truck_blocks::road, true},
        {36, 36, &truck_blocks::road, false},
        {39.3, 39.3, &truck_blocks::road, true},
        {43, 43, &truck_blocks::road, false},
        {46.6, 46.6, &truck_blocks::road, true},
        // The dust sprays only in the replays.
        {62.99, 62.99, &truck_blocks::spray, false},
        {61.0001, 63.0001, &truck_blocks::spray, true},
        {53, 53, &truck_blocks::bridge, false},
        {53.001, 53.001, &truck_blocks::bridge, true},
        {60.5, 60.5, &truck_blocks::wagon, false},
        {61.4, 61.4, &truck_blocks::flare, false},
        {61.45, 61.45, &truck_blocks::flare, true},
        {16.99, 16.99, &truck_blocks::bike, true},
        {17, 17, &truck_blocks::bike, false},
    };
    for (const block_case& c : cases)
        EXPECT_EQ(truck_blocks_at(c.t, c.r).*c.block, c.drawn) << "t = " << c.t << ", r = " << c.r;
}

TEST(truck_scene, honeycomb_leaves_the_lane_free_and_keeps_the_rows_beside_it_level) {
    struct layout_case {
        double t;
        int rows, columns;
    };
    // Rows: 20 at the start, 16 while 1 < t < 5 (and 3 fewer columns), 20 at exactly 5, 6
    // along the road, 16 from 56.
    const layout_case cases[] = {{-8, 20, 30}, {1, 20, 30}, {3, 16, 27}, {5, 20, 30},
                                 {20, 6, 30},  {40, 6, 30}, {56, 16, 30}, {64, 16, 30}};
    std::vector<truck_column> columns;
    for (const layout_case& c : cases) {
        truck_honeycomb_columns(c.t, 20, columns);
        std::set<int> rows, js;
        bool some_rise = false;
        for (const truck_column& col : columns) {
            rows.insert(col.i);
            js.insert(col.j);
            if (col.i == 0 || col.i == -1) {
                EXPECT_FALSE(col.drawn) << "t = " << c.t << " row " << col.i;
                continue;
            }
            EXPECT_TRUE(col.drawn);
            if (col.i == -2 || col.i == 1) {
                EXPECT_EQ(col.rise, 0) << "t = " << c.t;
                EXPECT_FLOAT_EQ(col.position.y, c.t >= 56 ? -73.8f : -68.0f) << "t = " << c.t;
            } else if (col.rise != 0) {
                some_rise = true;
            }
            // The lane: the nearest columns stand clear of the road's 4-unit half-width.
            EXPECT_GT(std::fabs(col.position.z), 10.0f) << "t = " << c.t << " row " << col.i;
        }
        EXPECT_EQ(int(rows.size()), c.rows) << "t = " << c.t;
        EXPECT_EQ(int(js.size()), c.columns) << "t = " << c.t;
        if (c.t < 56) {
            EXPECT_TRUE(some_rise) << "t = " << c.t;
        }
    }

    // Every column grows in between -9.5 and 12 at its own moment.
    truck_honeycomb_columns(-9.6, 20, columns);
    for (const truck_column& col : columns) EXPECT_EQ(col.doit, 2);
    truck_honeycomb_columns(12, 20, columns);
    for (const truck_column& col : columns) EXPECT_EQ(col.doit, 0);
    truck_honeycomb_columns(-4, 20, columns);
    std::set<double> growing;
    for (const truck_column& col : columns) growing.insert(col.doit);
    EXPECT_GT(growing.size(), columns.size() / 2);

    // The same layout every frame, whatever the generator held before.
    std::vector<truck_column> again;
    truck_honeycomb_columns(30, 20, columns);
    truck_honeycomb_columns(30, 20, again);
    ASSERT_EQ(columns.size(), again.size());
    for (size_t k = 0; k < columns.size(); ++k) EXPECT_EQ(columns[k].axis.z, again[k].axis.z);
}

TEST(truck_scene, truck_brakes_to_the_end_of_the_road_where_the_train_crosses) {
    spline_path road, rail, fan[5];
    truck_paths_build(road, rail, fan);
    ASSERT_EQ(road.count, 1680);
    ASSERT_EQ(rail.count, 950);
    // 15 units per second at first, 27 after 9, about 5 from 57 on (it never reverses far).
    EXPECT_NEAR(truck_road_param(5) - truck_road_param(4), 15, 1e-9);
    EXPECT_NEAR(truck_road_param(30) - truck_road_param(29), 27, 1e-9);
    EXPECT_NEAR(truck_road_param(58) - truck_road_param(57), 5, 1e-9);
    // By the crash it stands at the end of the road with its impact point on the railway.
    for (double t : {60.0, 61.6, 63.0}) {
        vec3 p = vec3_make(0, 0, 0);
        spline_eval(road, float(truck_road_param(t)), p);
        EXPECT_NEAR(p.x - 180 + truck_layout::impact_x, rail_layout::track_x, 0.5) << "t = " << t;
    }
    // The bridge crosses the road square; the middle fan path is straight, the outer ones
    // bend away to opposite sides.
    vec3 a = vec3_make(0, 0, 0), b = vec3_make(0, 0, 0);
    spline_eval(rail, 0, a);
    spline_eval(rail, 949, b);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(b.x, 0);
    EXPECT_GT(a.z, 0);
    EXPECT_LT(b.z, 0);
    vec3 left = vec3_make(0, 0, 0), mid = vec3_make(0, 0, 0), right = vec3_make(0, 0, 0);
    spline_eval(fan[0], 649, left);
    spline_eval(fan[2], 649, mid);
    spline_eval(fan[4], 649, right);
    EXPECT_EQ(mid.x, 0);
    EXPECT_LT(left.x * right.x, 0);
    EXPECT_NEAR(left.x, -right.x, 1e-2);
}

TEST(truck_scene, shards_near_the_impact_fly_and_glow_only_after_it) {
    using namespace truck_layout;
    const vec3 near_impact = vec3_make(float(impact_x), float(impact_y + 1), float(impact_z));
    const vec3 far_away = vec3_make(float(impact_x + 4.3), float(impact_y), float(impact_z));
    struct param_case {
        vec3 centre;
        double r, t, param;
    };
    const param_case cases[] = {
        // Before 61.4 every shard rests (near ones at the first sample, far ones at sample 10,
        // the last of the eleven rest samples).
        {near_impact, 0.5, 61.4, 0},
        {far_away, 0.5, 61.4, 10},
        {far_away, 0.5, 61.7, 10},
        // Near shards play their flight at up to 40 samples (2 s) per second.
        {near_impact, 0.5, 62.4, 40},
        // Far ones barely move, unless their draw is one of the 7 per cent.
        {far_away, 0.5, 64, 13.2},
        {far_away, 0.05, 62.4, std::fmin(1.6 * 0.8, 1.0) * 40 * 1.0},
    };
    for (const param_case& c : cases)
        EXPECT_NEAR(truck_shard_param(c.centre, c.r, c.t), c.param, 1e-6) << "t = " << c.t << ", r = " << c.r;

    // Cold grey until 61.4 and away from the impact; white-hot close to it afterwards.
    EXPECT_EQ(truck_shard_grey(1, 61.4), 0.3);
    EXPECT_EQ(truck_shard_grey(3.6, 63), 0.3);
    EXPECT_GT(truck_shard_grey(1, 62.4), 1.0);
    EXPECT_GT(truck_shard_grey(1, 62.4), truck_shard_grey(1, 61.8));
}

struct truck_paths {
    spline_path road, rail, fan[5];
    truck_paths() { truck_paths_build(road, rail, fan); }
};

// The road, bridge and fan switch to the bridge effect from 28; the road is left out while the
// camera flies under it; the fan rises 10 into place over its first second and is drawn a
// second time turned by 188 degrees.
TEST(truck_records, road_bridge_and_fan_by_time) {
    truck_paths p;
    const struct {
        double t;
        int effect;
        bool road_drawn;
    } cases[] = {{0, part_truck::fx_road, true},         {28, part_truck::fx_road, true},
                 {28.01, part_truck::fx_bridge_road, true}, {36.5, part_truck::fx_bridge_road, false},
                 {40, part_truck::fx_bridge_road, true},    {44, part_truck::fx_bridge_road, false}};
    for (const auto& c : cases) {
        const truck_blocks blocks = truck_blocks_at(c.t, c.t);
        const object_record road = truck_road_record(c.t, blocks, p.road);
        EXPECT_EQ(road.effect, c.effect) << "t = " << c.t;
        EXPECT_EQ(road.part().shape.kind == shape_kind::ribbon, c.road_drawn) << "t = " << c.t;
        EXPECT_EQ(truck_bridge_record(c.t, blocks, p.rail).effect, c.effect) << "t = " << c.t;
    }
    for (double t : {50.4, 50.9, 51.4, 60.0}) {
        const object_record fan = truck_fan_record(t, truck_blocks_at(t, t), p.fan[1]);
        ASSERT_EQ(fan.part_count, 2);
        EXPECT_FLOAT_EQ(fan.parts[0].transform.steps[0].b, float(-10 * (1 - clamp01(t - 50.4)) - 19.66));
        EXPECT_EQ(fan.parts[1].transform.steps[0].op, transform_step::kind::rotate);
        EXPECT_EQ(fan.parts[1].transform.steps[0].a, 188);
    }
}

// The fan draws on from the bridge's reseed, so the bridge and its fan are built the same
// whatever the generator held.
TEST(truck_records, the_bridge_and_its_fan_are_the_same_whatever_the_generator_held) {
    truck_paths p;
    const double t = 55;
    const truck_blocks blocks = truck_blocks_at(t, t);
    auto build = [&](uint32_t before) {
        random15_seed(before);
        random15();
        return std::vector<object_record>{truck_bridge_record(t, blocks, p.rail), truck_fan_record(t, blocks, p.fan[1]),
                                          truck_fan_record(t, blocks, p.fan[3])};
    };
    const std::vector<object_record> a = build(1), b = build(4242);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(record_checks::same_record(a[i], b[i])) << i;
}

TEST(truck_records, temples_and_tumbling_cells_by_time) {
    const struct {
        double t;
        size_t row, near;
        int pairs;
    } cases[] = {{-2, 4, 0, 8}, {0, 4, 2, 8}, {16.9, 4, 2, 8}, {17, 4, 0, 8},
                 {28.01, 2, 0, 8}, {35.9, 2, 0, 8}, {36, 0, 0, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(truck_row_temples(c.t).size(), c.row) << "t = " << c.t;
        EXPECT_EQ(truck_near_temples(c.t).size(), c.near) << "t = " << c.t;
        EXPECT_EQ(truck_piece_pairs(c.t), c.pairs) << "t = " << c.t;
    }
    // The near temples turn as the camera passes: at 1 the second moves, at 5 both turn.
    const struct {
        double t;
        float x1, turn0, turn1;
    } near_cases[] = {{0.5, -30, 270, 270}, {1, 20, 270, 270}, {5.01, 20, 150, 230}};
    for (const auto& c : near_cases) {
        const std::vector<truck_temple> near = truck_near_temples(c.t);
        ASSERT_EQ(near.size(), 2u);
        EXPECT_EQ(near[1].x, c.x1);
        EXPECT_EQ(near[0].turn, c.turn0);
        EXPECT_EQ(near[1].turn, c.turn1);
    }
}

// The burst stretch draws every shard, one batch each, in the grey its distance from the impact
// gives it; the dust's four passes draw the same 450 points, the later two bigger.
TEST(truck_records, wreck_shards_glow_by_their_distance_and_the_dust_repeats) {
    truck_paths p;
    mesh wreck;
    for (int i = 0; i < 6; ++i) {
        const float x = -16 + 0.8f * i;
        wreck.groups.push_back(face_group{quad_face{vec3_make(x, 3, -1.3f), vec3_make(x + 0.3f, 3, -1.3f),
                                                    vec3_make(x, 3.3f, -1.3f), vec3_make(x, 3.3f, -1.3f)},
                                          quad_face{vec3_make(x, 3, -1.3f), vec3_make(x, 3, -1.0f),
                                                    vec3_make(x + 0.3f, 3, -1.3f), vec3_make(x + 0.3f, 3, -1.3f)}});
    }
    wreck.groups.push_back(face_group{});
    random15_seed(4234234u);
    debris_build(wreck, 1.0);
    truck_shards_launch(wreck);
    debris_bake(wreck, 8, 20);
    std::vector<shard_draw> shards;
    const double t = 62;
    const object_record r = truck_wreck_record(t, p.road, wreck, shards);
    ASSERT_EQ(shards.size(), wreck.pieces.size());
    EXPECT_TRUE(r.part().shape.batch_per_shard);
    using namespace truck_layout;
    const vec3 impact = vec3_make(float(impact_x), float(impact_y), float(impact_z));
    for (const shard_draw& s : shards) {
        const float grey = float(truck_shard_grey(vec_length(s.piece->position - impact), t));
        EXPECT_EQ(s.r, grey);
        EXPECT_EQ(s.g, grey);
    }

    std::vector<coloured_vertex> first, pass;
    const float sizes[4] = {2, 2, 3, 3};
    for (int k = 0; k < 4; ++k) {
        const object_record dust = truck_spray_record(64, k, k == 0 ? first : pass);
        EXPECT_EQ(dust.point_size, sizes[k]);
        if (k == 0) continue;
        ASSERT_EQ(pass.size(), first.size());
        for (size_t i = 0; i < pass.size(); ++i) EXPECT_EQ(pass[i].z, first[i].z);
    }
    EXPECT_EQ(first.size(), 450u);
}

TEST(truck_records, no_record_outgrows_its_lists_over_the_scene) {
    truck_paths p;
    mesh m;
    std::vector<shard_draw> shards;
    std::vector<coloured_vertex> points;
    for (double t = truck_start_time; t < truck_end_time; t += 0.25) {
        const truck_blocks blocks = truck_blocks_at(t, t);
        std::vector<object_record> records = {
            truck_road_record(t, blocks, p.road),       truck_bridge_record(t, blocks, p.rail),
            truck_fan_record(t, blocks, p.fan[1]),      truck_bike_record(t, p.road, m),
            truck_whole_record(t, p.road, m),           truck_half_record(t, 0, p.road, m),
            truck_wreck_record(t, p.road, m, shards),   truck_train_record(t, 1, m, m),
            truck_lights_record(t, p.road, m),          truck_honeycomb_use(1, 1),
            truck_pieces_use(),                         truck_piece_record(t, 3, 0, m),
            truck_sign_record(m),                       truck_temples_use(),
            truck_sparks_record(t, p.road),             truck_spray_record(t, 2, points)};
        std::vector<truck_column> columns;
        truck_honeycomb_columns(t, truck_honeycomb_base(t, truck_cam_base_x(t)), columns);
        for (const truck_column& c : columns) records.push_back(truck_column_record(c, m));
        for (const object_record& r : records) ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
        for (const sprite_record& s : truck_headlight_sprites(t, p.road)) ASSERT_FALSE(s.place.full);
        ASSERT_FALSE(truck_flare_sprite(t).place.full);
    }
}

}  // namespace
