// The city scene's near plane, shot table, tremor, fades, what is drawn when, the shards' track
// parameters and its hand-over to the closing scene, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "base/city_layout.h"
#include "base/helicopter_layout.h"
#include "base/random15.h"
#include "geometry/debris.h"
#include "geometry/recorded_path.h"
#include "record_checks.h"
#include "scenes/helicopter.h"
#include "scenes/part_city.h"

namespace {

TEST(city_scene, near_plane_follows_the_shots) {
    struct near_case {
        double t, z_near;
    };
    const near_case cases[] = {
        {0, 1.9},      {14.999, 1.9}, {15, 1.6},  {21.999, 1.6}, {22, 1.9},  {31.999, 1.9},
        {32, 35.9},    {41.999, 35.9}, {42, 7.9}, {45, 7.9},     {58.99, 7.9},
    };
    for (const near_case& c : cases) EXPECT_NEAR(city_z_near(c.t), c.z_near, 1e-12) << "t = " << c.t;
}

TEST(city_scene, shot_intervals_join_without_gaps) {
    // Each interval begins where the previous one ends; the row changes exactly there.
    const double starts[] = {-10, 3, 5, 15, 22, 32, 36, 42, 45};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(city_camera_shot(starts[row]).row, row) << "start of row " << row;
        if (row > 0) {
            EXPECT_EQ(city_camera_shot(std::nextafter(starts[row], -1e9)).row, row - 1) << "row " << row;
        }
    }
    EXPECT_EQ(city_camera_shot(std::nextafter(145.0, 0.0)).row, 8);
    EXPECT_EQ(city_camera_shot(std::nextafter(-10.0, -1e9)).row, -1);
    EXPECT_EQ(city_camera_shot(145).row, -1);

    // Every moment of the span has a shot, the rows never go back, and while the scene runs no
    // view degenerates (an up vector along the line of sight would leave the look-at undefined).
    int previous = 0;
    for (double t = -10; t < 145; t += 0.001) {
        const city_shot s = city_camera_shot(t);
        ASSERT_GE(s.row, previous) << "t = " << t;
        previous = s.row;
        if (t < 0 || t > 59) continue;
        vec3 dir = s.camera.target - s.camera.eye;
        vec_normalize(dir);
        vec3 up = s.camera.up;
        vec_normalize(up);
        ASSERT_GT(vec_length(dir * up), 0.1) << "t = " << t;
    }
    EXPECT_EQ(previous, 8);
}

TEST(city_scene, shots_frame_the_roof_the_flight_and_the_city) {
    // The roof orbit looks at the helipad, the rising camera has left it by 15, the wide
    // orbit circles the city at radius 490, the tracking shot rises by 12 at 54.
    const city_shot roof = city_camera_shot(4);
    EXPECT_FLOAT_EQ(roof.camera.target.x, 129);
    EXPECT_FLOAT_EQ(roof.camera.target.y, 269);
    const city_shot rising = city_camera_shot(14.9);
    EXPECT_GT(rising.camera.eye.y, 380);
    const city_shot wide = city_camera_shot(39);
    EXPECT_NEAR(std::hypot(wide.camera.eye.x, wide.camera.eye.z), 490, 1e-3);
    EXPECT_NEAR(city_camera_shot(54).camera.eye.y - city_camera_shot(53.999).camera.eye.y, 12, 1e-3);
    // The low flight keeps the camera six units from the path it orbits.
    for (double t : {15.0, 18.0, 21.9, 22.0, 27.0, 31.9}) {
        const camera_rig& c = city_camera_shot(t).camera;
        EXPECT_NEAR(std::hypot(c.eye.x - c.target.x, c.eye.z - c.target.z - (t >= 22 ? 2.8f : 0.0f)), 6, 1e-3)
            << "t = " << t;
    }
}

TEST(city_scene, damaged_helicopter_from_22_exactly) {
    struct part_case {
        double t;
        int k;
        bool crash_mesh;
        int group;
        bool main_rotor, tail_rotor;
    };
    const part_case cases[] = {
        // intact: group 0 tail rotor, 1 main rotor, 2 body
        {21.999, 0, false, 0, false, true},
        {21.999, 1, false, 1, true, false},
        {21.999, 2, false, 2, false, false},
        // damaged: its own body (0) and tail rotor (2); the main rotor stays the intact one
        {22, 0, true, 0, false, false},
        {22, 1, false, 1, true, false},
        {22, 2, true, 2, false, true},
        {33.9, 2, true, 2, false, true},
    };
    for (const part_case& c : cases) {
        const city_heli_part p = city_heli_part_at(c.t, c.k);
        EXPECT_EQ(p.crash_mesh, c.crash_mesh) << "t = " << c.t << " k = " << c.k;
        EXPECT_EQ(p.group, c.group) << "t = " << c.t << " k = " << c.k;
        EXPECT_EQ(p.main_rotor, c.main_rotor) << "t = " << c.t << " k = " << c.k;
        EXPECT_EQ(p.tail_rotor, c.tail_rotor) << "t = " << c.t << " k = " << c.k;
    }
}

TEST(city_scene, content_switches_at_its_times) {
    struct content_case {
        double t;
        bool crashed, collapse, tablets, boat, helicopter, heli_pieces, dust;
    };
    const content_case cases[] = {
        {0, false, false, false, true, true, false, true},
        {2.999, false, false, false, true, true, false, true},
        {3, false, false, true, true, true, false, false},
        {14.999, false, false, true, true, true, false, false},
        {15, false, false, true, false, true, false, false},
        {21.999, false, false, true, false, true, false, false},
        {22, true, false, true, false, true, true, false},
        {31.999, true, false, true, false, true, true, false},
        {32, true, true, true, false, true, false, false},
        {33.999, true, true, true, false, true, false, false},
        {34, true, true, true, false, false, false, false},
        {58.9, true, true, true, false, false, false, false},
    };
    for (const content_case& c : cases) {
        const city_content k = city_content_at(c.t);
        EXPECT_EQ(k.crashed, c.crashed) << "t = " << c.t;
        EXPECT_EQ(k.collapse, c.collapse) << "t = " << c.t;
        EXPECT_EQ(k.tablets, c.tablets) << "t = " << c.t;
        EXPECT_EQ(k.boat, c.boat) << "t = " << c.t;
        EXPECT_EQ(k.helicopter, c.helicopter) << "t = " << c.t;
        EXPECT_EQ(k.heli_pieces, c.heli_pieces) << "t = " << c.t;
        EXPECT_EQ(k.dust, c.dust) << "t = " << c.t;
    }
}

TEST(city_scene, block_shards_start_from_the_impact_and_are_set_back_at_the_cuts) {
    using namespace city_layout;
    const float x = float(impact_x), y = float(impact_y), z = float(impact_z);
    const vec3 impact = vec3_make(x, y, z);
    // At the impact point u leaves 0 at 32.5 and grows by 10.8 a second.
    EXPECT_EQ(city_block_param(impact, 32.5), 0);
    EXPECT_NEAR(city_block_param(impact, 33.5), 10.8, 1e-9);
    // The baked rest samples (u < 9) last until about 33.43.
    EXPECT_LT(city_block_param(impact, 33.33), 9);
    EXPECT_GT(city_block_param(impact, 33.43), 9);

    // 100 units away (horizontally within 108) it starts 1.1 s later.
    const vec3 near = vec3_make(x + 100, y, z);
    EXPECT_NEAR(city_block_param(near, 33.6), 0, 1e-9);
    EXPECT_GT(city_block_param(near, 33.61), 0);
    // 110 units away it waits until 36, then jumps to where its real distance puts it.
    const vec3 far = vec3_make(x, y, z + 110);
    EXPECT_EQ(city_block_param(far, 35.999), 0);
    EXPECT_NEAR(city_block_param(far, 36), 10.8 * (36 - 32.5 - 1.1 * 1.1), 1e-4);
    // Straight above the impact is no farther horizontally: it starts with its distance.
    const vec3 above = vec3_make(x, y + 150, z);
    EXPECT_GT(city_block_param(above, 34.2), 0);

    // The cuts set every moving shard back: by 10.8 * 1.1 * 2.9 at 42, a further 10.8 * 1.1 * 7
    // at 45.
    EXPECT_NEAR(city_block_param(impact, 41.999) - city_block_param(impact, 42), 10.8 * 1.1 * 2.9, 0.02);
    EXPECT_NEAR(city_block_param(impact, 44.999) - city_block_param(impact, 45), 10.8 * 1.1 * 7, 0.02);
}

TEST(city_scene, tracking_shot_hides_the_first_100_and_last_300_shards) {
    struct range_case {
        double t;
        int n, begin, end;
    };
    const range_case cases[] = {
        {44.999, 3300, 0, 3300}, {45, 3300, 100, 3000}, {53.98, 3300, 100, 3000},
        {53.99, 3300, 0, 3300},  {50, 350, 100, 100},   {50, 0, 100, 100},
    };
    for (const range_case& c : cases) {
        const city_index_range r = city_block_drawn(c.t, c.n);
        EXPECT_EQ(r.begin, c.begin) << "t = " << c.t << " n = " << c.n;
        EXPECT_EQ(r.end, c.end) << "t = " << c.t << " n = " << c.n;
    }
    // Culling is switched per shard only from 45 on, for shards that have left their place.
    EXPECT_FALSE(city_block_culled(44.99, 1000));
    EXPECT_FALSE(city_block_culled(45, 231));
    EXPECT_TRUE(city_block_culled(45, 231.5));
}

TEST(city_scene, nose_pieces_loosen_then_fall_away) {
    // Before their fall every piece stays within its rest samples (u <= 9.7).
    for (double x : {-4.2, -3.0, -1.6})
        for (double t : {22.0, 25.0, 27.5, 31.9}) {
            if (x < -3.4 && t > 27.7) continue;  // already falling
            EXPECT_LE(helicopter_shard_param(x, 0, 0, t, city_shards_release), 9.7)
                << "x = " << x << " t = " << t;
        }
    // A piece at the nose end (x below r2 - 3.4) falls from t = 32 + x + 3 r1 on, at 10.8
    // samples a second on top of its loosening.
    const double x = -4, r1 = 0.1, r2 = 0.5, start = 32 + x + 3 * r1;
    EXPECT_LE(helicopter_shard_param(x, r1, r2, start - 0.001, city_shards_release), 9.7);
    const double falling = helicopter_shard_param(x, r1, r2, start + 0.5, city_shards_release) -
                           helicopter_shard_param(x, r1, r2, start, city_shards_release);
    EXPECT_NEAR(falling / 0.5, 10.8 + 0.2, 1e-9);
    // Behind the threshold a piece never falls.
    EXPECT_LE(helicopter_shard_param(-2.8, 0, 0.5, 31.9, city_shards_release), 9.7);
}

// A recorded path of n samples (i, 2i, 0) with first values 0.001 i.
recorded_path path_with_samples(int n) {
    recorded_path path;
    for (int i = 0; i < n; ++i) {
        path.samples.push_back(vec3_make(float(i), float(2 * i), 0));
        path.first_values.push_back(0.001 * i);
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

TEST(city_scene, tremor_jumps_105_samples_and_doubles_its_bend_at_54) {
    const recorded_path path = path_with_samples(4000);
    camera_rig before = rig_looking_along_z(), after = rig_looking_along_z();
    const city_tremor_result a = city_tremor_apply(53.999, path, before);
    const city_tremor_result b = city_tremor_apply(54.0, path, after);
    ASSERT_TRUE(a.applied);
    ASSERT_TRUE(b.applied);
    // Samples 1889 and 1995: x = index, so the offsets carry the index.
    const double gain_before = a.right_v / 1889, gain_after = b.right_v / 1995;
    EXPECT_NEAR(gain_after / gain_before, 2, 1e-9);
    EXPECT_NEAR(b.up_v, 2 * b.right_v, 1e-12);
    // The aim moves right (-x looking along +z) and up by A per unit of the sample.
    const double a54 = city_tremor_at(54).a;
    EXPECT_NEAR(after.target.x, -1995 * a54, 1e-2);
    EXPECT_NEAR(after.target.y, 2 * 1995 * a54, 1e-2);
    // From 36 the roll swing is off (except during the low orbit).
    EXPECT_EQ(after.up.x, 0);
}

TEST(city_scene, tremor_strength_by_shot) {
    struct strength_case {
        double t, a, swing;
    };
    const strength_case cases[] = {
        {0, 0.008, 1},   {34, 0.008, 1},  {34.01, 0.08, 1}, {36, 0.04, 0},  {42, 0.2, 1.2},
        {44.99, 0.2, 1.2}, {45, 0.04, 0}, {49, 0.04, 0},    {49.5, 0.08, 0}, {50, 0.12, 0},
    };
    for (const strength_case& c : cases) {
        const city_tremor_strength s = city_tremor_at(c.t);
        EXPECT_NEAR(s.a, c.a, 1e-12) << "t = " << c.t;
        EXPECT_EQ(s.swing, c.swing) << "t = " << c.t;
    }
}

TEST(city_scene, tremor_is_skipped_without_two_samples) {
    for (int n : {0, 1}) {
        camera_rig rig = rig_looking_along_z();
        const city_tremor_result r = city_tremor_apply(10, path_with_samples(n), rig);
        EXPECT_FALSE(r.applied) << n << " samples";
        EXPECT_EQ(r.right_v, 0);
        EXPECT_EQ(rig.target.x, 0);
        EXPECT_EQ(rig.up.x, 0);
    }
}

TEST(city_scene, picture_fades_in_out_and_dimly_back) {
    struct fade_case {
        double t, c;
    };
    const fade_case cases[] = {
        {0, 0},    {0.1, 0},  {1.1, 1}, {51, 1},      {53, 0},   {53.99, 0},
        {54, 0},   {55, 0.35}, {56, 0.35}, {57, 0.175}, {58, 0},  {58.99, 0},
    };
    for (const fade_case& c : cases) EXPECT_NEAR(city_fade(c.t), c.c, 1e-12) << "t = " << c.t;
    EXPECT_NEAR(city_bend_alpha(0), 0.55, 1e-12);
    EXPECT_NEAR(city_bend_alpha(1.1), 0.15, 1e-12);
}

TEST(city_scene, field_of_view_narrows_before_and_at_the_dive) {
    EXPECT_NEAR(city_field_of_view(5), 55, 1e-12);
    EXPECT_NEAR(city_field_of_view(11.0667), 44, 1e-3);  // the narrowing around t = 11
    EXPECT_NEAR(city_field_of_view(31.999), 55 - 50 * 0.45, 0.02);
    EXPECT_NEAR(city_field_of_view(32), 55 - 25.5, 1e-9);
    EXPECT_NEAR(city_field_of_view(34.84), 55, 1e-9);
    EXPECT_NEAR(city_field_of_view(51), 25, 1e-9);
}

TEST(city_scene, hands_over_at_59_with_the_overshoot) {
    part_city city;
    frame_state fs{};
    fs.sequence_mode = 1;
    fs.active[chain_city] = 1;
    scene_carry = 0;

    city.running_time = 58.9;
    double step = 0.05;
    EXPECT_FALSE(city.time_step(&step, &fs));
    EXPECT_DOUBLE_EQ(fs.sequence_time, 58.95 + 306);
    EXPECT_EQ(fs.finished[chain_city], 0);

    step = 0.07;
    EXPECT_TRUE(city.time_step(&step, &fs));
    EXPECT_NEAR(scene_carry, 0.02, 1e-9);
    EXPECT_EQ(fs.finished[chain_city], 1);
    EXPECT_EQ(fs.active[chain_end], 1);
    scene_carry = 0;
}

// The block's shards: two resting shards that share a face leave it out of both; a shard with
// every face shared is not drawn at all; from 45 a shard that has left its place is culled.
TEST(city_records, resting_shards_leave_out_their_shared_faces) {
    mesh block;
    block.pieces.resize(3);
    for (debris_piece& p : block.pieces) {
        p.rest_position = vec3_make(-121, 109, -404);
        p.position = p.rest_position;
        p.position_track.points.push_back(p.rest_position);
    }
    // Shard 0 shares its face 2 with shard 1's face 3; every face of shard 2 is shared with
    // shards 0 and 1 (a shard buried in the block).
    std::vector<int32_t> twin(12, -1);
    auto pair = [&](int a, int b) {
        twin[size_t(a)] = b;
        twin[size_t(b)] = a;
    };
    pair(0 * 4 + 2, 1 * 4 + 3);
    pair(2 * 4 + 0, 0 * 4 + 0);
    pair(2 * 4 + 1, 0 * 4 + 1);
    pair(2 * 4 + 2, 1 * 4 + 0);
    pair(2 * 4 + 3, 1 * 4 + 1);
    std::vector<uint8_t> resting;
    std::vector<shard_draw> shards;
    // Before 32.5 every shard rests in its place.
    const object_record r = city_collapse_record(20, block, twin, resting, shards);
    ASSERT_EQ(shards.size(), 2u) << "the buried shard is left out";
    EXPECT_EQ(shards[0].hidden, (1u << 0) | (1u << 1) | (1u << 2));
    EXPECT_EQ(shards[1].hidden, (1u << 0) | (1u << 1) | (1u << 3));
    // A shard that rests is wound outwards and culled: drawn as it would be whole.
    EXPECT_EQ(shards[0].cull, 1);
    EXPECT_TRUE(shards[0].outward);
    EXPECT_EQ(r.part().shape.winding, shard_winding::file_with_rest_coordinates);
    EXPECT_EQ(r.cull, culling::off);
}

// The tail rotor turns about the hub the helicopter layout names, the main rotor about the mast;
// the damaged machine brings its own body and tail rotor from 22.
TEST(city_records, helicopter_parts_turn_about_their_hubs) {
    mesh intact, crashed;
    const vec3 eye = vec3_make(0, 0, 0);
    const struct {
        double t;
        int k;
        const mesh* source;
        int group;
        bool tail_turn;
    } cases[] = {{8, 0, &intact, 0, true}, {8, 1, &intact, 1, false}, {8, 2, &intact, 2, false},
                 {25, 0, &crashed, 0, false}, {25, 1, &intact, 1, false}, {25, 2, &crashed, 2, true}};
    for (const auto& c : cases) {
        const object_record r = city_helicopter_record(c.t, c.k, eye, intact, crashed);
        EXPECT_EQ(r.part().shape.source, c.source) << c.t << " " << c.k;
        EXPECT_EQ(r.part().shape.group, c.group) << c.t << " " << c.k;
        const transform_list& m = r.part().transform;
        const transform_step& last = m.steps[m.count - 1];
        if (c.tail_turn) {
            EXPECT_EQ(last.op, transform_step::kind::translate);
            EXPECT_EQ(last.a, -float(helicopter_layout::tail_hub_x));
            EXPECT_EQ(last.c, -float(helicopter_layout::tail_hub_z));
        } else {
            EXPECT_EQ(last.op, transform_step::kind::rotate) << c.t << " " << c.k;
        }
    }
}

// The tablets stand where the city layout puts them, turned only where their place says so.
TEST(city_records, tablets_stand_at_the_layouts_places) {
    mesh tablet;
    for (const city_layout::tablet_place& place : city_layout::tablets) {
        const object_record r = city_tablet_record(10, place, 17, tablet);
        const transform_list& m = r.part().transform;
        ASSERT_GE(m.count, 1);
        EXPECT_EQ(m.steps[0].a, float(place.x));
        EXPECT_EQ(m.steps[0].b, float(place.y));
        EXPECT_EQ(m.steps[0].c, float(place.z));
        EXPECT_EQ(m.count, place.turn != 0 ? 2 : 1);
        EXPECT_EQ(record_checks::param_value(r.params, "height"), 17);
    }
}

// The towers, the collapsing block and the water draw with their own variants of the city
// effect, each primed, as none of them may count on what another left in its program; the two
// with windows are given the same share of lit ones.
TEST(city_records, each_draw_of_the_city_effect_sets_its_own_window_share) {
    mesh m;
    std::vector<int32_t> twin;
    std::vector<uint8_t> resting;
    std::vector<shard_draw> shards;
    for (double t : {1.0, 12.0, 40.0}) {
        const object_record town = city_town_record(t, m), water = city_water_record(m),
                            block = city_collapse_record(t, m, twin, resting, shards);
        EXPECT_EQ(town.effect, part_city::fx_city_towers);
        EXPECT_EQ(water.effect, part_city::fx_city_water);
        EXPECT_EQ(block.effect, part_city::fx_city_shards);
        ASSERT_TRUE(water.texcoord_set);
        EXPECT_EQ(water.texcoord[3], 0);
        EXPECT_TRUE(water.primed);
        for (const object_record* r : {&town, &block}) {
            EXPECT_TRUE(r->primed) << r->name;
            for (const char* name : {"tick", "ttime"})
                EXPECT_EQ(record_checks::param_value(r->params, name), record_checks::param_value(town.params, name))
                    << r->name << " " << name << " t = " << t;
        }
    }
}

TEST(city_records, no_record_outgrows_its_lists_over_the_scene) {
    mesh m;
    std::vector<int32_t> twin;
    std::vector<uint8_t> resting;
    std::vector<shard_draw> shards;
    std::vector<coloured_vertex> points;
    const vec3 eye = vec3_make(0, 0, 0);
    for (double t = 0; t < city_end_time; t += 0.25) {
        std::vector<object_record> records = {city_town_record(t, m), city_water_record(m),
                                              city_collapse_record(t, m, twin, resting, shards),
                                              city_boat_record(t, m), city_heli_pieces_record(t, m, shards),
                                              city_dust_record(t, points)};
        for (int k = 0; k < 3; ++k) records.push_back(city_helicopter_record(t, k, eye, m, m));
        for (const city_layout::tablet_place& place : city_layout::tablets)
            records.push_back(city_tablet_record(t, place, 1, m));
        for (const object_record& r : records) ASSERT_FALSE(record_checks::overflowed(r)) << r.name << " t = " << t;
    }
}

}  // namespace
