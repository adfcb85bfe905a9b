/*
 * Checks the vec3 helpers, where each vec3 carries an integer state word beside x, y and z. The
 * tests cover the function and operator forms of add, sub and cross, and how normalise, scale and
 * negate set or keep the state. They also cover single-precision length, the rotation matrix's
 * touched block and axis order, and the easing curves against sampled values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/vec_math.h"

namespace {

// The state word must match exactly, while the components only need to agree within
// EXPECT_FLOAT_EQ's few-ULP tolerance.
void expect_vec(const vec3& v, int32_t state, float x, float y, float z) {
    EXPECT_EQ(v.state, state);
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

TEST(vec_math, two_operand_forms_agree_and_an_unset_operand_gives_the_unset_result) {
    const vec3 a{1, 1, 2, 3}, b{2, 4, 5, 6}, unset{};
    struct row {
        const char* name;
        void (*fn)(const vec3&, const vec3&, vec3&);
        vec3 (*op)(const vec3&, const vec3&);
        vec3 expected;
    };
    // Each row pairs the out-parameter form with its operator. Cross example: (2,3,6)… with a =
    // (1,2,3) and b = (4,5,6), it gives (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
    const row rows[] = {
        {"add", vec_add, [](const vec3& x, const vec3& y) { return x + y; }, {1, 5, 7, 9}},
        {"sub", vec_sub, [](const vec3& x, const vec3& y) { return x - y; }, {1, -3, -3, -3}},
        {"cross", vec_cross, [](const vec3& x, const vec3& y) { return x * y; }, {1, -3, 6, -3}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The output starts filled with non-zero values, so any field the call fails to write
        // shows up as a mismatch.
        vec3 out{7, 9, 9, 9};
        r.fn(a, b, out);
        expect_vec(out, 1, r.expected.x, r.expected.y, r.expected.z);
        // The state-2 operand still gives a state-1 result.
        expect_vec(r.op(a, b), 1, r.expected.x, r.expected.y, r.expected.z);
        // An operand with state 0 on either side gives state 1 and all-zero components.
        r.fn(a, unset, out);
        expect_vec(out, 1, 0, 0, 0);
        expect_vec(r.op(unset, b), 1, 0, 0, 0);
    }
}

TEST(vec_math, scale_and_negate_carry_the_state_word) {
    vec3 unit{1, 3, 0, 4};
    // (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8) with state 2.
    vec_normalize(unit);
    expect_vec(unit, 2, 0.6f, 0, 0.8f);

    const float five = 5;
    const vec3 scaled = unit * five;
    expect_vec(scaled, 2, 3, 0, 4);
    // Normalising a scaled unit vector does nothing: it keeps state 2 and its length.
    vec3 again = scaled;
    vec_normalize(again);
    expect_vec(again, 2, 3, 0, 4);

    vec3 neg;
    vec_negate(unit, neg);
    expect_vec(neg, 2, -0.6f, 0, -0.8f);
    // Negating or scaling a state-0 vector gives state 1 and zeros, not a copy of the state.
    vec_negate(vec3{}, neg);
    expect_vec(neg, 1, 0, 0, 0);
    vec_scale(vec3{}, 3, neg);
    expect_vec(neg, 1, 0, 0, 0);
}

TEST(vec_math, normalising_a_tiny_vector_gives_zero_with_state_two) {
    vec3 tiny{1, 1e-9f, 0, 0};
    vec_normalize(tiny);
    expect_vec(tiny, 2, 0, 0, 0);
    vec_normalize(tiny);
    expect_vec(tiny, 2, 0, 0, 0);
    // State 0 is left alone.
    vec3 unset{0, 3, 4, 0};
    vec_normalize(unset);
    expect_vec(unset, 0, 3, 4, 0);
}

TEST(vec_math, length_is_single_precision) {
    // 1e20 squared is 1e40, which is above the float maximum of about 3.4e38.
    const vec3 v{0, 1e20f, 1e20f, 0};  // the state word is not consulted
    // The squares overflow single precision, so the length is infinite (a double sum would not be).
    EXPECT_TRUE(std::isinf(vec_length(v)));
    // (2, 3, 6) gives sqrt(4 + 9 + 36) = 7.
    EXPECT_FLOAT_EQ(vec_length(vec3{1, 2, 3, 6}), 7);
}

TEST(vec_math, rotation_with_zero_angles_is_the_identity_block_and_leaves_the_rest) {
    mat4 m;
    // The cells are filled with 100 + i, so untouched cells can be told apart from written ones.
    for (int i = 0; i < 16; ++i) m.m[i] = 100.0f + float(i);
    mat4_rotation_xyz(m, 0, 0, 0);
    const int block[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    // Only k = 0, 4 and 8 hit the diagonal cells m[0], m[5] and m[10].
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(m.m[block[k]], (k % 4 == 0) ? 1.0f : 0.0f) << k;
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_FLOAT_EQ(m.m[i], 100.0f + float(i)) << i;
}

TEST(vec_math, rotation_turns_about_z_then_y_then_x) {
    const float quarter = float(M_PI / 2);
    struct row {
        float a, b, c;
        vec3 in, out;
    };
    const row rows[] = {
        {0, 0, quarter, {1, 1, 0, 0}, {1, 0, 1, 0}},        // z: x -> y
        {0, quarter, 0, {1, 0, 0, 1}, {1, 1, 0, 0}},        // y: z -> x
        {quarter, 0, 0, {1, 0, 1, 0}, {1, 0, 0, 1}},        // x: y -> z
        {quarter, quarter, 0, {1, 1, 0, 0}, {1, 0, 1, 0}},  // y: x -> -z, then x: -z -> y
    };
    for (const row& r : rows) {
        mat4 m;
        mat4_rotation_xyz(m, r.a, r.b, r.c);
        const vec3 v = mat4_transform(m, r.in);
        EXPECT_EQ(v.state, 1);
        // A tolerance is needed because the float quarter turn leaves its cosine slightly off
        // zero.
        EXPECT_NEAR(v.x, r.out.x, 1e-6);
        EXPECT_NEAR(v.y, r.out.y, 1e-6);
        EXPECT_NEAR(v.z, r.out.z, 1e-6);
    }
}

TEST(vec_math, easing_curves_match_their_sample_tables) {
    const struct { double t, v; } slow[] = {
        {0, 0}, {0.5, 0.11526}, {1, 0.45235}, {2, 1.6}, {3, 2.94401}, {4, 4}, {10.0 / 3, 10.0 / 3}, {7.5, 7.5}};
    for (const auto& s : slow) EXPECT_NEAR(ease_slow_start(s.t), s.v, 5e-6) << "t = " << s.t;
    // From 10/3 on the curve is exactly the identity.
    EXPECT_EQ(ease_slow_start(4.0), 4.0);

    const struct { double k, at25, at50, at75; } cosine[] = {
        {1, 0.146447, 0.5, 0.853553},
        {2, 0.044698, 0.417893, 0.891055},
        {3, 0.020001, 0.421875, 0.937030},
    };
    for (const auto& c : cosine) {
        SCOPED_TRACE(c.k);
        EXPECT_NEAR(ease_cosine(0.25, c.k), c.at25, 5e-7);
        EXPECT_NEAR(ease_cosine(0.5, c.k), c.at50, 5e-7);
        EXPECT_NEAR(ease_cosine(0.75, c.k), c.at75, 5e-7);
        // Every exponent k must pin the curve to 0 at t = 0 and to 1 at t = 1.
        EXPECT_NEAR(ease_cosine(0, c.k), 0, 1e-12);
        EXPECT_NEAR(ease_cosine(1, c.k), 1, 1e-12);
    }
}
