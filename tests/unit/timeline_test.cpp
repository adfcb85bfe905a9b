#include <gtest/gtest.h>

#include <memory>

#include "render/render_context.h"
#include "scenes/part_boat.h"
#include "scenes/part_city.h"
#include "scenes/part_end.h"
#include "scenes/part_rail.h"
#include "scenes/part_truck.h"
#include "scenes/scene_table.h"

namespace {

// A scene with only the skeleton's plain clock rule: local = running + carry.
class clock_only : public sequence_scene {
public:
    explicit clock_only(const scene_timing& timing) : sequence_scene(timing, compositor_programs{}) {}

protected:
    frame_finish draw(render_context&, double) override { return {}; }
};

struct start_case {
    const char* name;
    std::unique_ptr<sequence_scene> (*make)();
    int chain;
    double start, end;
};

template <class T>
std::unique_ptr<sequence_scene> make() {
    return std::make_unique<T>();
}

const start_case start_cases[] = {
    {"truck", make<part_truck>, chain_truck, -8, 66}, {"rail", make<part_rail>, chain_rail, 0, 65},
    {"boat", make<part_boat>, chain_boat, -7, 54},    {"city", make<part_city>, chain_city, 0, 59},
    {"end", make<part_end>, chain_end, 0, 54},
};

TEST(timeline, start_values_and_ends) {
    for (const start_case& c : start_cases) {
        SCOPED_TRACE(c.name);
        auto scene = c.make();
        EXPECT_EQ(scene->timing.chain, c.chain);
        EXPECT_EQ(scene->running_time, c.start);
        EXPECT_EQ(scene->timing.end, c.end);
        EXPECT_EQ(scene->local_time, c.start);
    }
}

// The table lists the chain in order, each scene at its own index, and the scenes it makes
// agree with it.
TEST(timeline, scene_table_is_the_chain_in_order) {
    double previous_start = -1;
    for (int i = 0; i < chain_count; ++i) {
        const scene_table_row& row = scene_table[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.chain, i);
        EXPECT_GT(row.on_screen_from, previous_start);
        previous_start = row.on_screen_from;
        std::unique_ptr<parts> scene(row.make());
        auto* sequence = dynamic_cast<sequence_scene*>(scene.get());
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->timing.chain, i);
    }
}

// A negative corrected step may push a scene below its start; each scene has its own bound.
struct bound_case {
    const char* name;
    std::unique_ptr<sequence_scene> (*make)();
    double carry, step;
    double running_after, local_after;
};

const bound_case bound_cases[] = {
    // truck and rail bound the running time, then add the carry
    {"truck", make<part_truck>, 0.25, -1.0, -8.0, -7.75},
    {"rail", make<part_rail>, 0.25, -1.0, 0.0, 0.25},
    // boat, city and end bound the local time; the running time goes on down
    {"boat", make<part_boat>, 0.25, -1.0, -8.0, -7.0},
    {"city", make<part_city>, 0.25, -1.0, -1.0, 0.0},
    {"end", make<part_end>, 0.25, -1.0, -1.0, 0.0},
};

TEST(timeline, lower_bounds) {
    for (const bound_case& c : bound_cases) {
        SCOPED_TRACE(c.name);
        auto scene = c.make();
        scene_carry = c.carry;
        frame_state fs{};
        double step = c.step;
        EXPECT_FALSE(scene->time_step(&step, &fs));
        EXPECT_DOUBLE_EQ(scene->running_time, c.running_after);
        EXPECT_DOUBLE_EQ(scene->local_time, c.local_after);
    }
    scene_carry = 0;
}

TEST(timeline, truck_shows_61_to_63_three_times) {
    part_truck truck;
    scene_carry = 0.0;
    struct step_case {
        double running_before, step, local;
    };
    const step_case cases[] = {
        {62.8, 0.1, 62.9},  {62.9, 0.2, 61.1}, {64.8, 0.1, 62.9},
        {64.9, 0.2, 61.1},  {69.8, 0.1, 65.9}, {69.9, 0.2, 66.1},
    };
    for (const step_case& c : cases) {
        truck.running_time = c.running_before;
        frame_state fs{};
        double step = c.step;
        truck.time_step(&step, &fs);
        EXPECT_NEAR(truck.local_time, c.local, 1e-9) << c.running_before;
    }
    // Ends when the running time reaches 70, with nothing to carry.
    scene_carry = 0.0;
    truck.running_time = 69.5;
    frame_state fs{};
    double step = 0.5;
    EXPECT_TRUE(truck.time_step(&step, &fs));
    EXPECT_EQ(fs.finished[chain_truck], 1);
    EXPECT_EQ(fs.active[chain_rail], 1);
    EXPECT_NEAR(scene_carry, 0.0, 1e-12);
    scene_carry = 0;
}

TEST(timeline, rail_writes_its_running_time_as_show_time) {
    part_rail rail;
    scene_carry = 0.02;
    frame_state fs{};
    double step = 10.0;
    rail.time_step(&step, &fs);
    EXPECT_DOUBLE_EQ(rail.local_time, 10.02);
    EXPECT_DOUBLE_EQ(rail.running_time, 10.0);
    EXPECT_DOUBLE_EQ(fs.sequence_time, 190.0);
    scene_carry = 0;
}

TEST(hand_over, overshoot_goes_to_the_successor) {
    // Step 0.5 s, end 39, local 38.8: the scene reaches 39.3, finishes and hands on 0.3 s.
    clock_only first(scene_timing{chain_video, 0, 39});
    first.running_time = 38.8;
    frame_state fs{};
    fs.active[chain_video] = 1;
    scene_carry = 0;
    double step = 0.5;
    EXPECT_TRUE(first.time_step(&step, &fs));
    EXPECT_NEAR(scene_carry, 0.3, 1e-12);
    EXPECT_EQ(fs.finished[chain_video], 1);
    EXPECT_EQ(fs.active[chain_motor], 1);
    EXPECT_EQ(fs.finished[chain_motor], 0);

    // Below the end nothing changes.
    part_rail rail;
    rail.running_time = 64.0;
    frame_state untouched{};
    scene_carry = 0;
    step = 0.999;
    EXPECT_FALSE(rail.time_step(&step, &untouched));
    EXPECT_EQ(untouched.finished[chain_rail], 0);
    EXPECT_EQ(untouched.active[chain_boat], 0);

    // The successor's first frame adds the same step to its running time and the carry on top.
    part_boat boat;
    scene_carry = 0.3;
    step = 0.5;
    EXPECT_FALSE(boat.time_step(&step, &fs));
    EXPECT_NEAR(boat.local_time, -7.0 + 0.5 + 0.3, 1e-12);

    // The last scene restarts nothing and keeps the carry it was given.
    part_end last;
    last.running_time = 53.9;
    frame_state end_state{};
    scene_carry = 0.3;
    step = 0.0;
    EXPECT_TRUE(last.time_step(&step, &end_state));
    EXPECT_EQ(end_state.finished[chain_end], 1);
    EXPECT_EQ(end_state.active[chain_end], 1);
    EXPECT_EQ(end_state.active[chain_end + 1], 0);
    EXPECT_DOUBLE_EQ(scene_carry, 0.3);
    scene_carry = 0;
}

}  // namespace
