// Closed solids for the mesh generators: a little vector maths, placement frames, and a builder
// that adds boxes, tapered boxes, bars between two points, cylinders, tori, spheres, surfaces of
// revolution, lofts through cross-sections and prisms with holes to one `obj_object`. Every face
// winds counter-clockwise seen from outside, so the program's per-face normals point outwards
// and back-face culling keeps the outer skin. Also the tetrahedral shards of debris meshes.
//
//   builder b;
//   b.obj.name = "cab";
//   b.box(frame_at(0, 1, 0), 1.2, 1, 1.3);                    // half sizes around (0, 1, 0)
//   b.bar({0, 0, 0}, {0, 2, 3}, 0.1, 0.1);                    // a strut between two points
//   b.lathe(frame_at(4, 0, 0), {{0, 0}, {1, 0}, {0.8, 3}, {0, 3}}, 16);  // a column
//   objects.push_back(b.obj);
//
// A frame must be right-handed (ax x ay = az, as every frame_* helper gives); a mirrored frame
// turns the faces inside out. Outlines and rings are listed counter-clockwise seen from the side
// their axis points to. Header only and pure; safe from any thread.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/vec_math.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/procedural.h"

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
    v3 at(v3 p) const { return at(p.x, p.y, p.z); }
    // A direction: the axes without the origin.
    v3 along(v3 d) const { return ax * d.x + ay * d.y + az * d.z; }
};

inline frame frame_at(double x, double y, double z) { return frame{{x, y, z}}; }

// `local` expressed in `parent`: parts placed in a turned assembly.
inline frame frame_in(const frame& parent, const frame& local) {
    return frame{parent.at(local.o), parent.along(local.ax), parent.along(local.ay), parent.along(local.az)};
}

// Rotation by `deg` degrees about the y axis, then placed at o.
inline frame frame_turn_y(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

// Rotation by `deg` degrees about the x axis: positive leans the y axis towards +z.
inline frame frame_turn_x(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {1, 0, 0}, {0, c, s}, {0, -s, c}};
}

// Rotation by `deg` degrees about the z axis: positive turns the x axis towards +y.
inline frame frame_turn_z(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// A frame whose y axis points along world z (and z along world -y): solids built around the
// frame's y axis (cylinder_y, lathe) then lie along z, such as shafts and boilers.
inline frame frame_along_z(double x, double y, double z) {
    return frame{{x, y, z}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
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

// A regular polygon of n corners with circumradius r in the x-y plane, counter-clockwise seen
// from +z, the first corner at angle `phase` (radians) from +x.
inline std::vector<v3> polygon_regular(int n, double r, double phase = 0) {
    std::vector<v3> out;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * pi * i / n;
        out.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return out;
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
    // (tx, tz at y = y1), with the top shifted by (sx, sz): fuel tanks, fenders, the tower floors.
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

    // Axis-aligned (in f) box between two opposite corners, given in any order (so a part and
    // its mirror image on the other side share one call with the side's sign).
    void box_span(const frame& f, v3 a, v3 b) {
        box(frame_in(f, frame_at(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z))),
            0.5 * std::fabs(b.x - a.x), 0.5 * std::fabs(b.y - a.y), 0.5 * std::fabs(b.z - a.z));
    }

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
                idx.push_back(add(
                    f.at(rx * std::cos(b) * std::sin(a), ry * std::sin(b), rz * std::cos(b) * std::cos(a))));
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

    // A surface of revolution about the frame's y axis. The profile lists (radius, height)
    // pairs going round the solid's half section: from the axis at the bottom, outwards, up the
    // outside and back in to the axis at the top; a radius of 0 is a single point on the axis.
    void lathe(const frame& f, const std::vector<std::array<double, 2>>& profile, int segments,
               double phase = 0) {
        std::vector<std::vector<int>> rings;
        for (const auto& p : profile) {
            std::vector<int> ring;
            if (p[0] <= 0) {
                ring.push_back(add(f.at(0, p[1], 0)));
            } else {
                for (int i = 0; i < segments; ++i) {
                    const double a = phase + 2 * pi * i / segments;
                    ring.push_back(add(f.at(p[0] * std::cos(a), p[1], p[0] * std::sin(a))));
                }
            }
            rings.push_back(ring);
        }
        for (size_t k = 0; k + 1 < rings.size(); ++k) {
            const std::vector<int>& lo = rings[k];
            const std::vector<int>& hi = rings[k + 1];
            if (lo.size() == 1 && hi.size() == 1) continue;
            for (int i = 0; i < segments; ++i) {
                const int j = (i + 1) % segments;
                if (lo.size() == 1)
                    tri(lo[0], hi[i], hi[j]);
                else if (hi.size() == 1)
                    tri(lo[j], lo[i], hi[0]);
                else
                    quad(lo[j], lo[i], hi[i], hi[j]);
            }
        }
    }

    // A solid through cross-sections: each ring has the same number of points, counter-clockwise
    // seen from ahead (from where the rings go towards); a ring whose points all coincide is a
    // tip. The open first and last rings are closed with fans from their centres when asked.
    void loft(const std::vector<std::vector<v3>>& rings, bool cap_first = true, bool cap_last = true) {
        if (rings.empty()) return;
        const size_t n = rings[0].size();
        std::vector<std::vector<int>> idx;
        for (const auto& ring : rings) {
            bool tip = true;
            for (const v3& p : ring)
                if (dot(p - ring[0], p - ring[0]) > 1e-18) tip = false;
            std::vector<int> r;
            if (tip) {
                r.push_back(add(ring[0]));
            } else {
                for (const v3& p : ring) r.push_back(add(p));
            }
            idx.push_back(r);
        }
        for (size_t k = 0; k + 1 < idx.size(); ++k) {
            const std::vector<int>& a = idx[k];
            const std::vector<int>& b = idx[k + 1];
            if (a.size() == 1 && b.size() == 1) continue;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                if (a.size() == 1)
                    tri(a[0], b[j], b[i]);
                else if (b.size() == 1)
                    tri(a[i], a[j], b[0]);
                else
                    quad(a[i], a[j], b[j], b[i]);
            }
        }
        auto centre = [](const std::vector<v3>& ring) {
            v3 c{0, 0, 0};
            for (const v3& p : ring) c = c + p;
            return c * (1.0 / double(ring.size()));
        };
        if (cap_first && idx.front().size() > 1) {
            const int c = add(centre(rings.front()));
            const std::vector<int>& r = idx.front();
            for (size_t i = 0; i < n; ++i) tri(c, r[(i + 1) % n], r[i]);
        }
        if (cap_last && idx.back().size() > 1) {
            const int c = add(centre(rings.back()));
            const std::vector<int>& r = idx.back();
            for (size_t i = 0; i < n; ++i) tri(c, r[i], r[(i + 1) % n]);
        }
    }

    // A straight prism: the outline (x, y of each point; counter-clockwise seen from +z, star
    // shaped around its centre) extruded along the frame's z axis from z0 to z1.
    void prism(const frame& f, const std::vector<v3>& outline, double z0, double z1) {
        std::vector<v3> a, b;
        for (const v3& p : outline) {
            a.push_back(f.at(p.x, p.y, z0));
            b.push_back(f.at(p.x, p.y, z1));
        }
        loft({a, b});
    }

    // A prism with a hole: outer and inner outlines (same number of points, both
    // counter-clockwise seen from +z) extruded along the frame's z axis from z0 to z1. Rings,
    // hexagonal cells, eyes of rods.
    void prism_holed(const frame& f, const std::vector<v3>& outer, const std::vector<v3>& inner, double z0,
                     double z1) {
        const size_t n = outer.size();
        std::vector<int> o0, o1, i0, i1;
        for (size_t k = 0; k < n; ++k) {
            o0.push_back(add(f.at(outer[k].x, outer[k].y, z0)));
            o1.push_back(add(f.at(outer[k].x, outer[k].y, z1)));
            i0.push_back(add(f.at(inner[k].x, inner[k].y, z0)));
            i1.push_back(add(f.at(inner[k].x, inner[k].y, z1)));
        }
        for (size_t k = 0; k < n; ++k) {
            const size_t j = (k + 1) % n;
            quad(o0[k], o0[j], o1[j], o1[k]);  // outer wall
            quad(i1[k], i1[j], i0[j], i0[k]);  // inner wall, facing the hole
            quad(o1[k], o1[j], i1[j], i1[k]);  // end at z1
            quad(i0[k], i0[j], o0[j], o0[k]);  // end at z0
        }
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
    void prism_convex(const frame& f, const std::vector<std::pair<double, double>>& outline, double z0,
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

// One tetrahedron as one object, the form the debris builder reads: its first face gives the
// piece's corners 0, 1, 2 and its second face (a0, a3, a1) gives corner 3. The corners are
// ordered so that a3 lies on the negative side of (a1 - a0) x (a2 - a0), which makes the piece's
// face normals point outwards.
inline obj_object tetra_object(std::array<v3, 4> c, const std::string& name) {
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

// The five tetrahedra that fill a hexahedral cell whose corners are numbered by bits
// (1: +x, 2: +y, 4: +z). Neighbouring cells must take opposite `odd` values so that the
// diagonals of their shared faces match and the pieces fit without gaps.
inline const int (&cell_tetrahedra(bool odd))[5][4] {
    static const int even_split[5][4] = {
        {0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}, {1, 2, 4, 7}};
    static const int odd_split[5][4] = {{1, 0, 3, 5}, {2, 0, 3, 6}, {4, 0, 5, 6}, {7, 3, 5, 6}, {0, 3, 5, 6}};
    return odd ? odd_split : even_split;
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
                for (int b = 0; b < 8; ++b)
                    cell[b] = corner(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
                const int (*split)[4] = cell_tetrahedra((i + j + k) % 2 != 0);
                for (int t = 0; t < 5; ++t)
                    out.push_back(tetra_object({cell[split[t][0]], cell[split[t][1]], cell[split[t][2]],
                                                cell[split[t][3]]},
                                               "shard" + std::to_string(out.size())));
            }
}

// The last object of a shard mesh never becomes a piece: a small spare shard at `inside`, a
// point hidden within the solid.
inline void shards_close(std::vector<obj_object>& out, v3 inside, double size = 0.01) {
    out.push_back(tetra_object({inside, inside + v3{size, 0, 0}, inside + v3{0, size, 0},
                                inside + v3{0, 0, size}},
                               "spare"));
}
