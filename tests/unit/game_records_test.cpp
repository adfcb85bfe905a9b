// The game's picture as records, built from its state without a GL context: which objects are
// drawn and how their cuts and culling carry from one to the next, the helicopter's parts, the
// signs' lines and the score display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "base/helicopter_layout.h"
#include "game/part_game.h"
#include "record_checks.h"

namespace {

game_object object_at(int32_t kind, double z, double health = 1) {
    game_object o;
    o.kind = kind;
    o.alive = 1;
    o.place = vec3_make(0.5f, 0, float(z));
    o.health = health;
    return o;
}

// Drawn: alive, with a mesh, from 20 behind the eye to 450 ahead; shots only within 300.
TEST(game_records, objects_are_drawn_within_reach_of_the_eye) {
    const struct {
        game_object o;
        bool drawn;
    } cases[] = {
        {object_at(game_enemy, 100), true},          {object_at(game_enemy, -19), true},
        {object_at(game_enemy, -21), false},         {object_at(game_enemy, 451), false},
        {object_at(game_missile, 299), true},        {object_at(game_missile, 301), false},
        {object_at(game_enemy_shot, 350), false},    {object_at(game_sign_ready, 100), false},
    };
    for (const auto& c : cases) EXPECT_EQ(game_object_drawn(c.o, 0), c.drawn) << c.o.kind << " at " << c.o.place.z;
    game_object dead = object_at(game_enemy, 100);
    dead.alive = 0;
    EXPECT_FALSE(game_object_drawn(dead, 0));
}

// The cut and its culling are set only where an object's cut differs from the one before: a
// whole object is a closed solid (culled), a cut one shows its inside (not culled).
TEST(game_records, an_objects_cut_is_set_only_where_it_changes) {
    mesh meshes[part_game::object_mesh_count];
    const double healths[] = {1, 1, 0.5, 0.5, 1};
    const struct {
        bool sets;
        culling cull;
    } expected[] = {{true, culling::on}, {false, culling::keep}, {true, culling::off}, {false, culling::keep},
                    {true, culling::on}};
    double planecut_set = -1;
    for (size_t i = 0; i < std::size(healths); ++i) {
        const object_record r = game_object_record(object_at(game_enemy, 50, healths[i]), planecut_set, meshes);
        EXPECT_EQ(r.params.count > 0, expected[i].sets) << i;
        EXPECT_EQ(r.cull, expected[i].cull) << i;
        EXPECT_EQ(r.part().shape.source, &meshes[game_kind_mesh(game_enemy)]);
    }
}

// The first part primes the effect with the cut along the machine; the tail rotor turns about
// the layout's hub; the machine rises from the track after 193 s.
TEST(game_records, helicopter_parts) {
    game_state state;
    state.game_time = 100;
    state.heli_pos = vec3_make(0, -15, 300);
    const object_record tail = game_helicopter_record(state, 0, 40), body = game_helicopter_record(state, 2, 40);
    EXPECT_TRUE(tail.primed);
    EXPECT_FALSE(body.primed);
    EXPECT_EQ(record_checks::param_value(tail.params, "cutfrom"),
              helicopter_layout::fin_x / (helicopter_layout::fin_x - helicopter_layout::nose_x));
    EXPECT_EQ(tail.part().shape.list, 40);
    EXPECT_EQ(body.part().shape.list, 42);
    const transform_list& m = tail.part().transform;
    EXPECT_EQ(m.steps[m.count - 3].a, float(helicopter_layout::tail_hub_x));
    EXPECT_EQ(m.steps[m.count - 1].a, -float(helicopter_layout::tail_hub_x));
    EXPECT_EQ(body.part().transform.steps[0].b, -15.0f);
    state.game_time = 195;
    EXPECT_EQ(game_helicopter_record(state, 2, 40).part().transform.steps[0].b, -15.0f + 4.0f);
}

// The title has two lines, the other signs one; a sign fully faded or out of reach has none.
TEST(game_records, sign_lines) {
    const struct {
        game_object o;
        double t;
        size_t lines;
    } cases[] = {{object_at(game_title, 50), 1, 2},        {object_at(game_sign_stage2, 50), 1, 1},
                 {object_at(game_sign_ready, 50), 3, 0},    {object_at(game_sign_ready, 50), 5, 1},
                 {object_at(game_sign_stage2, 700), 1, 0},  {object_at(game_enemy, 50), 1, 0}};
    for (const auto& c : cases) {
        const std::vector<text_record> lines = game_sign_texts(c.o, c.t, 0);
        EXPECT_EQ(lines.size(), c.lines) << c.o.kind << " at " << c.t;
        for (const text_record& line : lines) EXPECT_TRUE(line.spinning);
    }
}

// "Score" and "Life" with the score's integer part and the energy in percent; each number is
// drawn black at the eight places around its own first and in its dark red last, on top.
TEST(game_records, score_and_life_texts) {
    game_state state;
    state.score = 1234.9;
    state.energy = 0.456;
    const std::vector<text_record> texts = game_score_texts(state);
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts[0].text, "Score ");
    EXPECT_EQ(texts[10].text, "Life ");
    const struct {
        size_t first;
        const char* digits;
    } numbers[] = {{1, "1234"}, {11, "45"}};
    for (const auto& n : numbers) {
        const text_record& top = texts[n.first + 8];
        EXPECT_EQ(top.text, n.digits);
        EXPECT_EQ(top.colour[0], 0.2f);
        EXPECT_EQ(top.colour[1], 0.1f);
        std::set<std::pair<int, int>> rim;
        for (size_t i = n.first; i < n.first + 8; ++i) {
            const text_record& r = texts[i];
            EXPECT_EQ(r.text, n.digits) << i;
            EXPECT_EQ(r.colour[0] + r.colour[1] + r.colour[2], 0.0f) << i;
            const int dx = int(std::lround((r.place.steps[1].a - top.place.steps[1].a) / 0.045f));
            const int dy = int(std::lround((r.place.steps[1].b - top.place.steps[1].b) / 0.045f));
            EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 1) << i;
            rim.emplace(dx, dy);
        }
        EXPECT_EQ(rim.size(), 8u);
        EXPECT_EQ(rim.count({0, 0}), 0u);
    }
}

}  // namespace
