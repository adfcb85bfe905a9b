// Building, simulating, baking and posing tetrahedral debris pieces.
#include <gtest/gtest.h>

#include <cmath>

#include "base/random15.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"

namespace {

// A group as the OBJ reader stores a tetrahedron: corner 0, 1, 2 of the first face and corner 1
// of the second face are its four corners.
face_group tetra_group(vec3 a0, vec3 a1, vec3 a2, vec3 a3) {
    return face_group{quad_face{a0, a1, a2, a2}, quad_face{a0, a3, a1, a1}, quad_face{a1, a3, a2, a2}};
}

void expect_vec(const vec3& v, float x, float y, float z, const char* what, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol) << what;
    EXPECT_NEAR(v.y, y, tol) << what;
    EXPECT_NEAR(v.z, z, tol) << what;
}

TEST(debris, unit_tetrahedron_centre_corners_and_normals) {
    mesh m;
    m.groups.push_back(tetra_group(vec3_make(0, 0, 0), vec3_make(1, 0, 0), vec3_make(0, 1, 0), vec3_make(0, 0, 1)));
    m.groups.push_back(face_group{});  // the last group is never a piece
    random15_seed(4234234);
    debris_build(m, 1.0);
    ASSERT_EQ(m.pieces.size(), 1u);
    const debris_piece& p = m.pieces[0];
    expect_vec(p.position, 0.25f, 0.25f, 0.25f, "position");
    expect_vec(p.rest_position, 0.25f, 0.25f, 0.25f, "rest position");
    expect_vec(p.corners[0], -0.25f, -0.25f, -0.25f, "a0");
    expect_vec(p.corners[1], 0.75f, -0.25f, -0.25f, "a1");
    expect_vec(p.corners[2], -0.25f, 0.75f, -0.25f, "a2");
    expect_vec(p.corners[3], -0.25f, -0.25f, 0.75f, "a3");
    const float r3 = 1 / std::sqrt(3.0f);
    expect_vec(p.normals[0], 0, 0, 1, "N0");
    expect_vec(p.normals[1], 0, 1, 0, "N1");
    expect_vec(p.normals[2], 1, 0, 0, "N2");
    expect_vec(p.normals[3], -r3, -r3, -r3, "N3");
    // Built at rest: posed vectors are the centred corners and the normals, no motion.
    for (int i = 0; i < 4; ++i) {
        expect_vec(p.posed_corners[i], p.corners[i].x, p.corners[i].y, p.corners[i].z, "posed corner");
        expect_vec(p.posed_normals[i], p.normals[i].x, p.normals[i].y, p.normals[i].z, "posed normal");
    }
    expect_vec(p.velocity, 0, 0, 0, "velocity");
    expect_vec(p.acceleration, 0, 0, 0, "acceleration");
    EXPECT_NEAR(vec_length(p.spin_axis), 1.0f, 1e-6);
    EXPECT_GT(p.spin_rate, 0.09f * 0.99f);
    EXPECT_LT(p.spin_rate, 1.69f * 1.01f);
}

TEST(debris, groups_without_two_faces_are_skipped_and_draws_are_fixed) {
    const face_group tetra =
        tetra_group(vec3_make(0, 0, 0), vec3_make(1, 0, 0), vec3_make(0, 1, 0), vec3_make(0, 0, 1));
    mesh m;
    m.groups = {tetra, face_group{tetra[0]}, face_group{}, tetra, tetra};
    random15_seed(99);
    debris_build(m, 2.0);
    EXPECT_EQ(m.pieces.size(), 2u);  // groups 0 and 3; group 4 is the last
    // Four draws per piece for the spin, then eleven per piece for the switched-off kick.
    random15_seed(99);
    for (int i = 0; i < 2 * 4 + 2 * 11; ++i) random15();
    const int32_t expected_next = random15();
    random15_seed(99);
    mesh again;
    again.groups = m.groups;
    debris_build(again, 2.0);
    EXPECT_EQ(random15(), expected_next);

    mesh single;
    single.groups = {tetra};
    debris_build(single, 1.0);
    EXPECT_TRUE(single.pieces.empty());
}

debris_piece piece_at_rest(float y) {
    debris_piece p;
    p.position = vec3_make(5, y, -3);
    p.spin_rate = 0.5f;
    p.spin_axis = vec3{2, 0, 1, 0};
    return p;
}

TEST(debris, first_step_from_rest_falls_straight_down) {
    const double dt = 0.05;
    const double f = 1 - 0.45 * dt;
    debris_piece p = piece_at_rest(0);
    debris_step(p, dt);
    expect_vec(p.acceleration, 0, float(-2 * dt * f), 0, "acceleration");
    expect_vec(p.velocity, 0, float(-2 * dt * dt * f), 0, "velocity");
    expect_vec(p.position, 5, float(-2 * dt * dt * f * dt), -3, "position", 1e-7f);
    EXPECT_NEAR(p.angle, 2 * dt * dt * f * 0.5 * 0.3 * dt, 1e-9);
}

TEST(debris, floor_bounce) {
    const double dt = 0.01;
    debris_piece p = piece_at_rest(-11999.9f);
    p.velocity = vec3_make(3, -40, -2);
    const float angle_before = p.angle = 0.25f;
    debris_step(p, dt);
    // Damped by the air (f) and, below -11999.95, by the ground (f2), then reflected.
    const double f = 1 - 0.45 * dt, f2 = 1 - 1.25 * dt;
    const double vy = (-40 - 2 * dt * dt) * f * f2;
    EXPECT_NEAR(p.velocity.y, -0.59 * vy, 1e-3);
    EXPECT_NEAR(p.velocity.x, 3 * f * f2 * 0.89, 1e-4);
    EXPECT_NEAR(p.velocity.z, -2 * f * f2 * 0.89, 1e-4);
    EXPECT_GT(p.velocity.y, 0);
    // Put back on the floor and moved once with the reflected speed.
    EXPECT_NEAR(p.position.y, -12000 + p.velocity.y * dt, 1e-3);
    EXPECT_EQ(p.angle, angle_before);  // no tumbling on the ground

    // Just above the contact band the piece still tumbles.
    debris_piece high = piece_at_rest(-11999.0f);
    high.velocity = vec3_make(0, -1, 0);
    debris_step(high, dt);
    EXPECT_GT(high.angle, 0.0f);
}

TEST(debris, bake_records_rest_samples_then_the_motion) {
    mesh m;
    m.groups = {tetra_group(vec3_make(0, 10, 0), vec3_make(1, 10, 0), vec3_make(0, 11, 0), vec3_make(0, 10, 1)),
                face_group{}};
    random15_seed(4234234);
    debris_build(m, 3.0);
    ASSERT_EQ(m.pieces.size(), 1u);
    debris_piece reference = m.pieces[0];
    debris_bake(m, 2, 20);
    const debris_piece& p = m.pieces[0];
    ASSERT_EQ(p.position_track.count, 2 * 20 + 10);
    ASSERT_EQ(p.angle_track.count, 2 * 20 + 10);
    EXPECT_EQ(p.position_track.closed, 0);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(p.position_track.points[size_t(i)].y, reference.position.y) << i;
        EXPECT_EQ(p.angle_track.points[size_t(i)].x, 0.0f) << i;
    }
    // Sample 10 + k holds the state k/20 seconds in: two steps of 1/40 per sample.
    for (int k = 1; k <= 3; ++k) {
        debris_step(reference, 0.5 / 20);
        debris_step(reference, 0.5 / 20);
        EXPECT_EQ(p.position_track.points[size_t(10 + k)].y, reference.position.y) << k;
        EXPECT_EQ(p.angle_track.points[size_t(10 + k)].x, reference.angle) << k;
    }
    EXPECT_LT(p.position_track.points.back().y, 10.25f - 1.0f);  // fell about 1.7 in 1.95 s
}

TEST(debris, pose_shows_rest_until_the_tracks_move) {
    mesh m;
    m.groups = {tetra_group(vec3_make(0, 10, 0), vec3_make(1, 10, 0), vec3_make(0, 11, 0), vec3_make(0, 10, 1)),
                face_group{}};
    random15_seed(17);
    debris_build(m, 40.0);
    debris_bake(m, 3, 20);
    debris_piece& p = m.pieces[0];
    for (double u : {0.0, 0.0005, 1.0, 4.5, 9.0}) {
        debris_pose(p, u);
        EXPECT_EQ(p.pose_param, float(u));
        EXPECT_EQ(p.position.x, p.rest_position.x) << u;
        EXPECT_EQ(p.position.y, p.rest_position.y) << u;
        EXPECT_EQ(p.angle, 0.0f) << u;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p.posed_corners[i].x, p.corners[i].x) << u;
    }
    // Late in the fall: moved down, turned, and the pose is a rotation of the rest shape.
    debris_pose(p, 10 + 20 * 2.5);
    EXPECT_LT(p.position.y, p.rest_position.y - 1);
    ASSERT_GT(std::fabs(p.angle), 0.001f);
    float moved = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(vec_length(p.posed_corners[i]), vec_length(p.corners[i]), 1e-5);
        EXPECT_NEAR(vec_length(p.posed_normals[i]), vec_length(p.normals[i]), 1e-5);
        moved += vec_length(p.posed_corners[i] - p.corners[i]);
    }
    EXPECT_GT(moved, 0.01f);
}

TEST(debris, pose_of_an_unbaked_piece_keeps_it_in_place) {
    debris_piece p = piece_at_rest(4);
    debris_pose(p, 0.0);
    debris_pose(p, 25.0);
    EXPECT_EQ(p.position.y, 4.0f);
}

TEST(debris, shared_faces_are_paired_both_ways_and_hidden_only_while_both_pieces_rest) {
    // Two pieces on either side of the face (0,0,0) (1,0,0) (0,1,0), wound in different orders,
    // and a third whose face lies a little off it.
    const vec3 a = vec3_make(0, 0, 0), b = vec3_make(1, 0, 0), c = vec3_make(0, 1, 0);
    mesh m;
    m.groups = {tetra_group(a, b, c, vec3_make(0, 0, 1)), tetra_group(c, a, b, vec3_make(0, 0, -1)),
                tetra_group(a, b, vec3_make(0, 1.01f, 0), vec3_make(0.2f, 0.2f, -1)), face_group{}};
    random15_seed(5);
    debris_build(m, 1.0);
    ASSERT_EQ(m.pieces.size(), 3u);
    const std::vector<int32_t> twins = debris_face_twins(m.pieces);
    ASSERT_EQ(twins.size(), 12u);
    // Face 0 (corners 0, 1, 2) of each of the first two pieces is the shared one.
    for (size_t f = 0; f < twins.size(); ++f) {
        const int32_t expected = f == 0 ? 4 : f == 4 ? 0 : -1;
        EXPECT_EQ(twins[f], expected) << "face " << f;
    }

    struct hidden_case {
        std::vector<uint8_t> resting;
        size_t piece;
        unsigned hidden;
    };
    const hidden_case cases[] = {
        {{1, 1, 1}, 0, 1u},  // both rest: the shared face is inside
        {{1, 1, 1}, 1, 1u},
        {{1, 1, 1}, 2, 0u},  // shares nothing
        {{1, 0, 1}, 0, 0u},  // its neighbour has left
        {{0, 1, 1}, 0, 0u},  // it has left itself
        {{1, 1}, 0, 0u},     // flags of other pieces
        {{1, 1, 1}, 3, 0u},  // no such piece
    };
    for (const hidden_case& k : cases)
        EXPECT_EQ(debris_hidden_faces(twins, k.resting, k.piece), k.hidden)
            << "piece " << k.piece << " of " << k.resting.size();
}

TEST(debris, outward_faces_turn_counter_clockwise_seen_from_outside_whatever_the_files_winding) {
    const vec3 a = vec3_make(0, 0, 0), b = vec3_make(1, 0, 0), c = vec3_make(0, 1, 0), d = vec3_make(0.2f, 0.3f, 1);
    mesh m;
    // The same shape with face 0 wound both ways, so that its normals point out of one piece and
    // into the other.
    m.groups = {tetra_group(a, b, c, d), tetra_group(a, c, b, d), face_group{}};
    random15_seed(8);
    debris_build(m, 1.0);
    ASSERT_EQ(m.pieces.size(), 2u);
    for (const debris_piece& piece : m.pieces)
        for (int k = 0; k < 4; ++k) {
            const debris_face face = debris_outward_face(piece, k);
            const int opposite = 3 - k;
            int seen = 1 << opposite;
            for (int i : face.corners) seen |= 1 << i;
            EXPECT_EQ(seen, 15) << "face " << k << " holds every corner but " << opposite;
            const vec3& p0 = piece.corners[face.corners[0]];
            const vec3 e1 = piece.corners[face.corners[1]] - p0, e2 = piece.corners[face.corners[2]] - p0;
            const vec3 turn = vec3_make(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            const vec3 in = piece.corners[opposite] - p0;
            EXPECT_LT(turn.x * in.x + turn.y * in.y + turn.z * in.z, 0) << "face " << k << " turns inwards";
        }
}

}  // namespace
