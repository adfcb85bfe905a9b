/*
 * Turns each object of a loaded mesh except the last into a tetrahedral piece, simulates its fall
 * once, and stores the motion as two spline tracks per piece, from which pieces are posed at draw
 * time. debris_build sets each new piece's corners, centre, spin and normals; debris_bake then
 * runs debris_step twice per sample and records the tracks that debris_pose later reads. Faces are
 * numbered 4 i + k, and the face helpers pair the inner faces that pieces of one block share at
 * rest. Every random draw happens in debris_build, a fixed number per piece.
 */
#include "geometry/debris.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "base/load_timing.h"
#include "base/random15.h"
#include "geometry/mesh.h"

namespace {

vec3 normalized(vec3 v) { return vec_normalize(v); }

// A face's three rest corners, rounded to a thousandth and sorted: two pieces that share the
// face give the same key.
using face_key = std::array<int64_t, 9>;
face_key rest_face_key(const debris_piece& piece, int k) {
    std::array<std::array<int64_t, 3>, 3> corners;
    const debris_face face = debris_file_face(k);
    for (int i = 0; i < 3; ++i) {
        const vec3& r = piece.corners[face.corners[i]];
        corners[size_t(i)] = {std::llround((double(piece.rest_position.x) + r.x) * 1000),
                              std::llround((double(piece.rest_position.y) + r.y) * 1000),
                              std::llround((double(piece.rest_position.z) + r.z) * 1000)};
    }
    // Sorting the three rows makes the key independent of corner order, so {a, b, c} and {c, a, b}
    // give the same key; the coordinates were first rounded, so 1.2344 becomes 1234.
    std::sort(corners.begin(), corners.end());
    face_key key;
    for (size_t i = 0; i < 9; ++i) key[i] = corners[i / 3][i % 3];
    return key;
}

}  // namespace

void debris_build(mesh& m, double spin_scale) {
    const load_phase_timer timer(load_phase::debris);
    // Pieces that are already in the mesh are left as they are; every pass below starts at the
    // first piece this call adds.
    const size_t first_new = m.pieces.size();
    const size_t g = m.groups.size();
    // Because the test is i + 1 < g, the last group is skipped, and an empty mesh adds no pieces.
    for (size_t i = 0; i + 1 < g; ++i) {
        const face_group& group = m.groups[i];
        // The fourth corner comes from the second face; an object without one is no piece.
        if (group.size() < 2) continue;
        debris_piece piece;
        piece.corners[0] = group[0].p0;
        piece.corners[1] = group[0].p1;
        piece.corners[2] = group[0].p2;
        piece.corners[3] = group[1].p1;
        m.pieces.push_back(piece);
    }

    for (size_t k = first_new; k < m.pieces.size(); ++k) {
        debris_piece& p = m.pieces[k];
        // The centre is the mean of the four corners; the corners are then kept as offsets from
        // it, so position plus a corner gives that corner's place in the world.
        const vec3 c = (p.corners[0] + p.corners[1] + p.corners[2] + p.corners[3]) * 0.25f;
        p.position = c;
        p.rest_position = c;
        for (vec3& a : p.corners) a = a - c;
    }

    for (size_t k = first_new; k < m.pieces.size(); ++k) {
        debris_piece& p = m.pieces[k];
        const double x = 2 * random_unit() - 1;
        const double y = 2 * random_unit() - 1;
        const double z = 2 * random_unit() - 1;
        p.spin_axis = vec3{1, float(x), float(y), float(z)};
        vec_normalize(p.spin_axis);
        // The rate grows with the square of r: a draw of 0.7 gives r = 1 and a rate of exactly
        // spin_scale.
        const double r = random_unit() + 0.3;
        p.spin_rate = float(spin_scale * r * r);
    }

    for (size_t k = first_new; k < m.pieces.size(); ++k) {
        debris_piece& p = m.pieces[k];
        const vec3* a = p.corners;
        // Each normal is the product of two edges taken in the winding of debris_face_corners;
        // normals[1], for example, goes from corner 3 to corner 1 and so matches {0, 3, 1}.
        p.normals[0] = normalized((a[1] - a[0]) * (a[2] - a[0]));
        p.normals[1] = normalized((a[3] - a[0]) * (a[1] - a[0]));
        p.normals[2] = normalized((a[2] - a[0]) * (a[3] - a[0]));
        p.normals[3] = normalized((a[3] - a[1]) * (a[2] - a[1]));
        for (int i = 0; i < 4; ++i) {
            p.posed_corners[i] = a[i] + p.position;
            p.posed_normals[i] = p.normals[i];
        }
    }

    for (size_t k = first_new; k < m.pieces.size(); ++k) {
        debris_piece& p = m.pieces[k];
        // The starting kick is switched off (scaled by zero), but its eleven draws still
        // advance the generator, which keeps the later random layouts of the scene in place.
        for (int i = 0; i < 11; ++i) random_unit();
        // Each piece therefore starts at rest, with its posed corners equal to its rest offsets.
        p.velocity = vec3{1, 0, 0, 0};
        p.acceleration = vec3{1, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            p.posed_corners[i] = p.corners[i];
            p.posed_normals[i] = p.normals[i];
        }
    }
}

void debris_step(debris_piece& p, double dt) {
    const float fdt = float(dt);
    // Gravity is added to the acceleration, not to the velocity, so the acceleration itself keeps
    // growing until the damping below holds it back.
    p.acceleration = p.acceleration + vec3{1, 0, -2, 0} * fdt;
    p.velocity = p.velocity + p.acceleration * fdt;

    // The factor is clamped at zero, so a step longer than 1 / 0.45 s stops the motion instead of
    // reversing it.
    double f = 1 - 0.45 * dt;
    if (f < 0) f = 0;
    p.velocity = p.velocity * float(f);
    p.acceleration = p.acceleration * float(f);

    p.position = p.position + p.velocity * fdt;

    // Within 0.05 of the floor the piece is slowed more strongly and does not tumble.
    if (p.position.y < -11999.95f) {
        double f2 = 1 - 1.25 * dt;
        if (f2 < 0) f2 = 0;
        p.velocity = p.velocity * float(f2);
        p.acceleration = p.acceleration * float(f2);
    } else {
        p.angle = float(p.angle + double(vec_length(p.velocity)) * p.spin_rate * 0.3 * dt);
    }

    // On a bounce the piece is put back on the floor and its vertical speed reverses at 59 %: a
    // speed of -100 becomes 59, while the sideways speed keeps 89 %.
    if (p.position.y < -12000.0f) {
        p.position.y = -12000.0f;
        p.velocity.y = float(p.velocity.y * -0.59);
        p.velocity.x = float(p.velocity.x * 0.89);
        p.velocity.z = float(p.velocity.z * 0.89);
        p.position = p.position + p.velocity * fdt;
    }
}

namespace {

void record_sample(debris_piece& p) {
    p.position_track.closed = 0;
    p.angle_track.closed = 0;
    spline_push(p.position_track, p.position);
    spline_push(p.angle_track, vec3{1, p.angle, 0, 0});
}

}  // namespace

void debris_bake(mesh& m, int32_t seconds, int32_t samples_per_second) {
    const load_phase_timer timer(load_phase::debris);
    // Two steps of 0.5 / samples_per_second make one sample cover 1 / samples_per_second s; at 50
    // per second and 10 s this gives 500 steps of 0.01 plus the rest samples, 510 points in all.
    const double dt = 0.5 / samples_per_second;
    const int64_t samples = int64_t(seconds) * samples_per_second;
    for (debris_piece& p : m.pieces) {
        // Room for every sample at once: thousands of pieces would otherwise each keep up to
        // twice the memory their tracks need.
        p.position_track.points.reserve(p.position_track.points.size() + size_t(samples) + 10);
        p.angle_track.points.reserve(p.angle_track.points.size() + size_t(samples) + 10);
        for (int64_t j = 0; j < samples; ++j) {
            record_sample(p);
            // The first sample and its ten copies are all taken before the first step, which gives
            // the eleven rest samples.
            if (j == 0)
                for (int i = 0; i < 10; ++i) record_sample(p);
            debris_step(p, dt);
            debris_step(p, dt);
        }
    }
}

void debris_pose(debris_piece& p, double u) {
    p.pose_param = float(u);
    // A parameter below 0.001 puts the piece back at its first sample with no spin.
    if (u < 0.001) {
        p.angle = 0;
        if (!p.position_track.points.empty()) p.position = p.position_track.points[0];
    } else {
        // An empty track (a piece that was never baked) leaves the piece where it is.
        vec3 pos = p.position;
        pos.state = 1;
        spline_eval(p.position_track, float(u), pos);
        p.position = pos;
        vec3 a{1, p.angle, 0, 0};
        spline_eval(p.angle_track, float(u), a);
        p.angle = a.x;
    }
    // Below 0.001 rad no rotation is built and the rest offsets and normals are copied as they
    // are.
    if (std::fabs(p.angle) > 0.001f) {
        mat4 m;
        const vec3& axis = p.spin_axis;
        mat4_rotation_xyz(m, p.angle * axis.x, p.angle * axis.y, p.angle * axis.z);
        for (int i = 0; i < 4; ++i) {
            p.posed_corners[i] = mat4_transform(m, p.corners[i]);
            p.posed_normals[i] = mat4_transform(m, p.normals[i]);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            p.posed_corners[i] = p.corners[i];
            p.posed_normals[i] = p.normals[i];
        }
    }
}

debris_face debris_file_face(int k) {
    static constexpr int as_filed[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    // The k & 3 keeps the index in range: k = 5 reads face 1 and k = -1 reads face 3.
    const int* c = as_filed[k & 3];
    return {{c[0], c[1], c[2]}};
}

debris_face debris_face_corners(int k) {
    static constexpr int turned_alike[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    const int* c = turned_alike[k & 3];
    return {{c[0], c[1], c[2]}};
}

debris_face debris_outward_face(const debris_piece& piece, int k) {
    // The normals, and the turn that follows them, point inwards when the fourth corner lies on
    // the side of face 0 that its normal points to.
    const vec3 a = piece.corners[3] - piece.corners[0];
    const vec3& n0 = piece.normals[0];
    const debris_face face = debris_face_corners(k);
    // The test is not > 0, so a zero or non-numeric product keeps the usual order; otherwise the
    // first and last corners swap.
    if (!(n0.x * a.x + n0.y * a.y + n0.z * a.z > 0)) return face;
    return {{face.corners[2], face.corners[1], face.corners[0]}};
}

std::vector<int32_t> debris_face_twins(const std::vector<debris_piece>& pieces) {
    std::vector<int32_t> twins(pieces.size() * 4, -1);
    std::map<face_key, int32_t> first_seen;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const int32_t face = int32_t(i * 4 + size_t(k));
            // emplace keeps the first face stored under a key; a later face with the same key is
            // paired with it both ways.
            const auto [it, fresh] = first_seen.emplace(rest_face_key(pieces[i], k), face);
            if (fresh) continue;
            // If a third face matches a key, it takes the first face's twin slot from the earlier
            // partner.
            twins[size_t(face)] = it->second;
            twins[size_t(it->second)] = face;
        }
    return twins;
}

unsigned debris_hidden_faces(const std::vector<int32_t>& twins, const std::vector<uint8_t>& resting,
                             size_t i) {
    // Sizes that do not match, an index out of range, or a piece that is not resting all give 0.
    if (twins.size() != resting.size() * 4 || i >= resting.size() || !resting[i]) return 0;
    unsigned hidden = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int32_t other = twins[i * 4 + k];
        // other / 4 is the twin's piece: twin 9 is face 1 of piece 2.
        if (other >= 0 && resting[size_t(other) / 4]) hidden |= 1u << k;
    }
    return hidden;
}
