// Building meshes from solid primitives, and breaking solids into tetrahedral shards, for the
// mesh generators of tools/assetgen.
//
//   builder b;  b.obj.name = "body";
//   b.box(frame_at(0, 1, 0), 2, 1, 0.5);            // half sizes around the frame's origin
//   b.bar({0, 0, 0}, {0, 3, 1}, 0.1, 0.1);            // a beam between two points
//   obj_write(path, {b.obj});
//
//   std::vector<obj_object> shards;
//   block_shatter(shards, corners, 4, 4, 12, 0.18, 7);  // a box broken into 5 * 4*4*12 pieces
//   shards_close(shards, some_point_inside);             // the spare last object (never a piece)
//
// Every primitive winds its faces counter-clockwise seen from outside, so the program's per-face
// normals point outwards and back-face culling keeps the outer skin. A `frame` places a
// primitive: an origin and three axes, which may be scaled. A shard is one object of exactly four
// triangles whose first face gives a piece's corners 0, 1, 2 and whose second face gives corner 3
// (the way the debris builder reads them), wound so that the piece's face normals point outwards.
//
// Header only; pure functions on the objects passed in, safe from any thread.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/procedural.h"

constexpr double pi = 3.14159265358979323846;

struct v3 {
    double x = 0, y = 0, z = 0;
};
inline v3 operator+(v3 a, v3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline v3 operator*(v3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(v3 a) { return std::sqrt(dot(a, a)); }
inline v3 unit(v3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 1e-12 ? a * (1.0 / l) : v3{0, 0, 0};
}
inline v3 lerp(v3 a, v3 b, double t) { return a + (b - a) * t; }

// A placement: origin plus three axes (columns of a rotation, possibly scaled).
struct frame {
    v3 o{0, 0, 0}, ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    v3 at(double x, double y, double z) const { return o + ax * x + ay * y + az * z; }
};

inline frame frame_at(double x, double y, double z) { return frame{{x, y, z}}; }

// Rotation by `deg` degrees about the y axis (as glRotate turns it), then placed at o.
inline frame frame_turn_y(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

// Rotation by `deg` degrees about the x axis: positive leans the y axis towards +z.
inline frame frame_turn_x(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {1, 0, 0}, {0, c, s}, {0, -s, c}};
}

// Rotation by `deg` degrees about the z axis: positive leans the x axis towards +y.
inline frame frame_turn_z(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// A frame whose z axis runs from a to b (length |b - a|), with x kept as close as possible to
// `side` (so limbs and bars keep a predictable roll).
inline frame frame_between(v3 a, v3 b, v3 side = {1, 0, 0}) {
    const v3 d = b - a;
    v3 z = unit(d);
    v3 y = unit(cross(z, side));
    if (dot(y, y) < 0.5) y = unit(cross(z, v3{0, 1, 0}));
    v3 x = cross(y, z);
    return frame{a, x, y, z * std::sqrt(dot(d, d))};
}

// A cross-section of a loft along x: centre (y, z), half width along z, half height along y.
struct loft_section {
    double x, y, z, half_width, half_height;
};

struct builder {
    obj_object obj;

    int add(v3 p) { return obj.vertex_add(float(p.x), float(p.y), float(p.z)); }
    v3 vertex(int i) const { return {obj.vertices[i].x, obj.vertices[i].y, obj.vertices[i].z}; }

    // Quad a b c d wound counter-clockwise seen from the side it faces.
    void quad(int a, int b, int c, int d) { obj.quad_add(a, b, c, d); }
    void tri(int a, int b, int c) { obj.triangle_add(a, b, c); }

    // A quad or triangle (d < 0) wound so that it faces away from `inside`.
    void face_out(int a, int b, int c, int d, v3 inside) {
        const v3 p0 = vertex(a), p1 = vertex(b), p2 = vertex(c);
        v3 centre = (p0 + p1 + p2) * (1.0 / 3);
        if (d >= 0) centre = (p0 + p1 + p2 + vertex(d)) * 0.25;
        const bool outward = dot(cross(p1 - p0, p2 - p0), centre - inside) >= 0;
        if (d < 0) {
            if (outward) tri(a, b, c);
            else tri(a, c, b);
        } else {
            if (outward) quad(a, b, c, d);
            else quad(d, c, b, a);
        }
    }

    // A box whose bottom rectangle (half sizes bx, bz at y = y0) tapers to the top rectangle
    // (tx, tz at y = y1), with the top shifted by (sx, sz): fuel tanks, fenders, tower floors.
    void tapered(const frame& f, double bx, double bz, double y0, double tx, double tz, double y1,
                 double sx = 0, double sz = 0) {
        const int b0 = add(f.at(-bx, y0, -bz)), b1 = add(f.at(bx, y0, -bz));
        const int b2 = add(f.at(bx, y0, bz)), b3 = add(f.at(-bx, y0, bz));
        const int t0 = add(f.at(sx - tx, y1, sz - tz)), t1 = add(f.at(sx + tx, y1, sz - tz));
        const int t2 = add(f.at(sx + tx, y1, sz + tz)), t3 = add(f.at(sx - tx, y1, sz + tz));
        quad(b0, b1, b2, b3);  // bottom, facing -y
        quad(t3, t2, t1, t0);  // top, facing +y
        quad(b3, b2, t2, t3);  // +z
        quad(b1, b0, t0, t1);  // -z
        quad(b2, b1, t1, t2);  // +x
        quad(b0, b3, t3, t0);  // -x
    }

    // Axis-aligned (in f) box with half sizes hx, hy, hz around the frame's origin.
    void box(const frame& f, double hx, double hy, double hz) { tapered(f, hx, hz, -hy, hx, hz, hy); }

    // A box from a to b (along the frame_between z axis) with half width w (x) and half
    // height h (y): bars, limbs, forks.
    void bar(v3 a, v3 b, double w, double h, v3 side = {1, 0, 0}) {
        const frame f = frame_between(a, b, side);
        const int p0 = add(f.at(-w, -h, 0)), p1 = add(f.at(w, -h, 0));
        const int p2 = add(f.at(w, h, 0)), p3 = add(f.at(-w, h, 0));
        const int q0 = add(f.at(-w, -h, 1)), q1 = add(f.at(w, -h, 1));
        const int q2 = add(f.at(w, h, 1)), q3 = add(f.at(-w, h, 1));
        quad(p3, p2, p1, p0);  // start cap, facing -z
        quad(q0, q1, q2, q3);  // end cap, facing +z
        quad(p0, p1, q1, q0);  // -y
        quad(p2, p3, q3, q2);  // +y
        quad(p1, p2, q2, q1);  // +x
        quad(p3, p0, q0, q3);  // -x
    }

    // A hexahedron from eight corners, corner i at +x side when bit 0 is set, +y for bit 1 and
    // +z for bit 2 (any convex block: sheared, tapered, skewed).
    void block(const std::array<v3, 8>& c) {
        int v[8];
        v3 centre{0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            v[i] = add(c[i]);
            centre = centre + c[i] * 0.125;
        }
        face_out(v[0], v[2], v[6], v[4], centre);
        face_out(v[1], v[3], v[7], v[5], centre);
        face_out(v[0], v[1], v[5], v[4], centre);
        face_out(v[2], v[3], v[7], v[6], centre);
        face_out(v[0], v[1], v[3], v[2], centre);
        face_out(v[4], v[5], v[7], v[6], centre);
    }

    // A convex outline in the frame's x-y plane, extruded along its z from z0 to z1.
    void prism(const frame& f, const std::vector<std::pair<double, double>>& outline, double z0,
               double z1) {
        const int n = int(outline.size());
        std::vector<int> back, front;
        double cx = 0, cy = 0;
        for (const auto& [x, y] : outline) {
            back.push_back(add(f.at(x, y, z0)));
            front.push_back(add(f.at(x, y, z1)));
            cx += x / n;
            cy += y / n;
        }
        const v3 inside = f.at(cx, cy, 0.5 * (z0 + z1));
        for (int i = 1; i + 1 < n; ++i) {
            face_out(back[0], back[i], back[i + 1], -1, inside);
            face_out(front[0], front[i], front[i + 1], -1, inside);
        }
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            face_out(back[i], back[j], front[j], front[i], inside);
        }
    }

    // A closed cylinder along the frame's x axis from x = -hw to hw with radius r.
    void cylinder_x(const frame& f, double r, double hw, int segments) {
        std::vector<int> left, right;
        for (int i = 0; i < segments; ++i) {
            const double a = 2 * pi * i / segments;
            left.push_back(add(f.at(-hw, r * std::cos(a), r * std::sin(a))));
            right.push_back(add(f.at(hw, r * std::cos(a), r * std::sin(a))));
        }
        const int cl = add(f.at(-hw, 0, 0)), cr = add(f.at(hw, 0, 0));
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % segments;
            quad(left[i], left[j], right[j], right[i]);
            tri(cr, right[i], right[j]);
            tri(cl, left[j], left[i]);
        }
    }

    // A closed cylinder along the frame's y axis (y0..y1) with radius r; `segments` 6 gives a
    // hexagonal prism with corners on the x axis.
    void cylinder_y(const frame& f, double r0, double r1, double y0, double y1, int segments,
                    double phase = 0) {
        std::vector<int> bottom, top;
        for (int i = 0; i < segments; ++i) {
            const double a = phase + 2 * pi * i / segments;
            bottom.push_back(add(f.at(r0 * std::cos(a), y0, r0 * std::sin(a))));
            top.push_back(add(f.at(r1 * std::cos(a), y1, r1 * std::sin(a))));
        }
        const int cb = add(f.at(0, y0, 0)), ct = add(f.at(0, y1, 0));
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % segments;
            quad(bottom[j], bottom[i], top[i], top[j]);
            tri(ct, top[j], top[i]);
            tri(cb, bottom[i], bottom[j]);
        }
    }

    // A torus around the frame's x axis: a tyre with ring radius R and tube radius r.
    void torus_x(const frame& f, double R, double r, int ring, int tube) {
        std::vector<int> idx;
        for (int i = 0; i < ring; ++i) {
            const double a = 2 * pi * i / ring;
            for (int j = 0; j < tube; ++j) {
                const double b = 2 * pi * j / tube;
                const double rr = R + r * std::cos(b);
                idx.push_back(add(f.at(r * std::sin(b), rr * std::cos(a), rr * std::sin(a))));
            }
        }
        for (int i = 0; i < ring; ++i)
            for (int j = 0; j < tube; ++j) {
                const int i1 = (i + 1) % ring, j1 = (j + 1) % tube;
                quad(idx[i * tube + j], idx[i1 * tube + j], idx[i1 * tube + j1], idx[i * tube + j1]);
            }
    }

    // A sphere with radii (rx, ry, rz) around the frame's origin.
    void ellipsoid(const frame& f, double rx, double ry, double rz, int slices, int stacks) {
        const int south = add(f.at(0, -ry, 0)), north = add(f.at(0, ry, 0));
        std::vector<int> idx;
        for (int s = 1; s < stacks; ++s) {
            const double b = -pi / 2 + pi * s / stacks;
            for (int i = 0; i < slices; ++i) {
                const double a = 2 * pi * i / slices;
                idx.push_back(add(f.at(rx * std::cos(b) * std::sin(a), ry * std::sin(b),
                                       rz * std::cos(b) * std::cos(a))));
            }
        }
        for (int i = 0; i < slices; ++i) {
            const int j = (i + 1) % slices;
            tri(south, idx[j], idx[i]);
            for (int s = 0; s + 1 < stacks - 1; ++s)
                quad(idx[s * slices + i], idx[s * slices + j], idx[(s + 1) * slices + j],
                     idx[(s + 1) * slices + i]);
            const int top = (stacks - 2) * slices;
            tri(north, idx[top + i], idx[top + j]);
        }
    }

    // A closed tube through cross-sections placed along the frame's x axis (in increasing x).
    // Each section is a rounded rectangle: a superellipse with exponent `round` (2 = ellipse,
    // larger = boxier), `sides` corners, the first on top. The ends are closed by fans.
    void loft(const frame& f, const std::vector<loft_section>& sections, int sides, double round) {
        std::vector<std::vector<int>> rings;
        for (const loft_section& s : sections) {
            std::vector<int> ring;
            for (int i = 0; i < sides; ++i) {
                const double a = 2 * pi * i / sides;
                const double c = std::cos(a), sn = std::sin(a);
                const double cy = std::copysign(std::pow(std::fabs(c), 2.0 / round), c);
                const double cz = std::copysign(std::pow(std::fabs(sn), 2.0 / round), sn);
                ring.push_back(add(f.at(s.x, s.y + s.half_height * cy, s.z + s.half_width * cz)));
            }
            rings.push_back(ring);
        }
        for (size_t k = 0; k + 1 < sections.size(); ++k) {
            const loft_section &a = sections[k], &b = sections[k + 1];
            const v3 inside = f.at(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
            for (int i = 0; i < sides; ++i) {
                const int j = (i + 1) % sides;
                face_out(rings[k][i], rings[k][j], rings[k + 1][j], rings[k + 1][i], inside);
            }
        }
        for (size_t end : {size_t(0), sections.size() - 1}) {
            const loft_section& s = sections[end];
            const double step = end == 0 ? 1 : -1;
            const v3 inside = f.at(s.x + step, s.y, s.z);
            const int centre = add(f.at(s.x, s.y, s.z));
            for (int i = 0; i < sides; ++i)
                face_out(centre, rings[end][i], rings[end][(i + 1) % sides], -1, inside);
        }
    }
};

// One tetrahedron as one object named `name`: its first face gives the piece corners 0, 1, 2
// and its second face (a0, a3, a1) gives corner 3. The corners are ordered so that a3 lies on
// the negative side of (a1 - a0) x (a2 - a0), which makes the piece's face normals point outwards.
inline obj_object shard_object(std::array<v3, 4> c, const std::string& name) {
    if (dot(cross(c[1] - c[0], c[2] - c[0]), c[3] - c[0]) > 0) std::swap(c[1], c[2]);
    obj_object o;
    o.name = name;
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = o.vertex_add(float(c[i].x), float(c[i].y), float(c[i].z));
    o.triangle_add(v[0], v[1], v[2]);
    o.triangle_add(v[0], v[3], v[1]);
    o.triangle_add(v[0], v[2], v[3]);
    o.triangle_add(v[1], v[3], v[2]);
    return o;
}

// Five tetrahedra per lattice cell (corner bits as in builder::block), the split mirrored on
// alternate cells so that the diagonals of shared faces match.
inline const int (*shard_split(int parity))[4] {
    static const int even[5][4] = {{0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}, {1, 2, 4, 7}};
    static const int odd[5][4] = {{1, 0, 3, 5}, {2, 0, 3, 6}, {4, 0, 5, 6}, {7, 3, 5, 6}, {0, 3, 5, 6}};
    return parity % 2 ? odd : even;
}

// Breaks a convex block (eight corners, bits as in builder::block) into nu x nv x nw lattice
// cells of five shards each, appended to `out` as "shard<N>" (N = the object's index). Inner
// lattice points are moved by up to `jitter` of a cell (at most 0.3) so the shards look broken
// rather than diced; points on the block's faces move only within their face, so the faces stay
// flat until the block bursts. `seed` varies the breakage between blocks.
inline void block_shatter(std::vector<obj_object>& out, const std::array<v3, 8>& c, int nu, int nv,
                          int nw, double jitter, uint32_t seed) {
    auto corner = [&](int i, int j, int k) {
        double u = double(i) / nu, v = double(j) / nv, w = double(k) / nw;
        const int64_t key = (int64_t(i) * 256 + j) * 256 + k;
        if (i > 0 && i < nu) u += jitter / nu * (2 * lattice_unit(key, 1, seed) - 1);
        if (j > 0 && j < nv) v += jitter / nv * (2 * lattice_unit(key, 2, seed) - 1);
        if (k > 0 && k < nw) w += jitter / nw * (2 * lattice_unit(key, 3, seed) - 1);
        const v3 x00 = lerp(c[0], c[1], u), x10 = lerp(c[2], c[3], u);
        const v3 x01 = lerp(c[4], c[5], u), x11 = lerp(c[6], c[7], u);
        return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            for (int k = 0; k < nw; ++k) {
                v3 cell[8];
                for (int b = 0; b < 8; ++b) cell[b] = corner(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
                const int (*split)[4] = shard_split(i + j + k);
                for (int t = 0; t < 5; ++t)
                    out.push_back(shard_object({cell[split[t][0]], cell[split[t][1]], cell[split[t][2]],
                                                cell[split[t][3]]},
                                               "shard" + std::to_string(out.size())));
            }
}

// The last object of a shard mesh never becomes a piece: a small spare shard at `inside`, a
// point hidden within the solid.
inline void shards_close(std::vector<obj_object>& out, v3 inside, double size = 0.01) {
    out.push_back(shard_object({inside, inside + v3{size, 0, 0}, inside + v3{0, size, 0},
                                inside + v3{0, 0, size}},
                               "spare"));
}
