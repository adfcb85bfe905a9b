// The meshes of the motorcycle ride: the motorcycle with its rider (also ridden in the truck
// scene), the room blocks that line the road, the hexagonal column of the truck scene's
// honeycomb and the tower the camera circles at the start of the ride.
//
// Every part is built from a few solid primitives (boxes between two points, tapered boxes,
// tori, cylinders, spheres) whose faces wind counter-clockwise seen from outside, so the
// program's per-face normals point outwards and back-face culling keeps the outer skin.
// Units are scene units: the road is 8 wide, the rooms stand 24 apart.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct v3 {
    double x = 0, y = 0, z = 0;
};
v3 operator+(v3 a, v3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 operator*(v3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
v3 unit(v3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 1e-12 ? a * (1.0 / l) : v3{0, 0, 0};
}

// A placement: origin plus three axes (columns of a rotation, possibly scaled).
struct frame {
    v3 o{0, 0, 0}, ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    v3 at(double x, double y, double z) const { return o + ax * x + ay * y + az * z; }
};

frame frame_at(double x, double y, double z) { return frame{{x, y, z}}; }

// Rotation by `deg` degrees about the y axis, then placed at o.
frame frame_turn_y(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

// Rotation by `deg` degrees about the x axis: positive leans the y axis towards +z.
frame frame_turn_x(v3 o, double deg) {
    const double a = deg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    return frame{o, {1, 0, 0}, {0, c, s}, {0, -s, c}};
}

// A frame whose z axis runs from a to b (length |b - a|), with x kept as close as possible to
// `side` (so limbs and bars keep a predictable roll).
frame frame_between(v3 a, v3 b, v3 side = {1, 0, 0}) {
    const v3 d = b - a;
    v3 z = unit(d);
    v3 y = unit(cross(z, side));
    if (dot(y, y) < 0.5) y = unit(cross(z, v3{0, 1, 0}));
    v3 x = cross(y, z);
    return frame{a, x, y, z * std::sqrt(dot(d, d))};
}

struct builder {
    obj_object obj;

    int add(v3 p) { return obj.vertex_add(float(p.x), float(p.y), float(p.z)); }

    // Quad a b c d wound counter-clockwise seen from the side it faces.
    void quad(int a, int b, int c, int d) { obj.quad_add(a, b, c, d); }
    void tri(int a, int b, int c) { obj.triangle_add(a, b, c); }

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
};

// The motorcycle points along +z with its wheels on the ground plane y = 0. The rear axle sits
// 1.8 behind the origin, which is where a 50-degree wheelie about the origin combined with the
// scene's lift of 1.664 keeps the rear tyre on the road. The rider is seated and leans forward.
std::vector<obj_object> motorcycle_build() {
    constexpr double wheel_r = 0.75, rear_z = -1.8, front_z = 1.9;
    const frame rear_axle = frame_at(0, wheel_r, rear_z), front_axle = frame_at(0, wheel_r, front_z);

    builder wheels;
    wheels.obj.name = "wheels";
    for (const frame& axle : {rear_axle, front_axle}) {
        wheels.torus_x(axle, 0.56, 0.19, 20, 6);
        wheels.cylinder_x(axle, 0.42, 0.07, 14);  // rim disc
        wheels.cylinder_x(axle, 0.14, 0.2, 8);    // hub
    }
    // Brake disc on the front wheel.
    wheels.cylinder_x(frame_at(-0.16, wheel_r, front_z), 0.32, 0.02, 14);

    builder body;
    body.obj.name = "body";
    // Frame and swingarm.
    body.bar({0.2, wheel_r, rear_z}, {0.2, 1.25, -0.55}, 0.05, 0.08);
    body.bar({-0.2, wheel_r, rear_z}, {-0.2, 1.25, -0.55}, 0.05, 0.08);
    body.bar({0, 1.25, -0.55}, {0, 2.15, 1.25}, 0.1, 0.1);    // main spar to the steering head
    body.bar({0, 1.0, 0.9}, {0, 2.05, 1.3}, 0.08, 0.08);      // down tube
    // Engine: crankcase, cylinders and cooling fins.
    body.tapered(frame_at(0, 0.62, 0.15), 0.34, 0.55, 0.0, 0.3, 0.45, 0.62);
    body.tapered(frame_turn_x({0, 1.2, 0.45}, -20), 0.27, 0.25, 0.0, 0.22, 0.2, 0.55);
    for (int k = 0; k < 4; ++k)
        body.box(frame_turn_x({0, 1.32 + 0.12 * k, 0.5 + 0.045 * k}, -20), 0.38, 0.025, 0.3);
    // Radiator in front of the engine.
    body.box(frame_turn_x({0, 1.35, 1.05}, -15), 0.4, 0.35, 0.05);
    // Exhaust: header, pipe rising to the rear and the silencer.
    body.bar({0.15, 1.15, 0.8}, {0.38, 0.75, 0.2}, 0.06, 0.06);
    body.bar({0.38, 0.75, 0.2}, {0.42, 1.15, -1.2}, 0.06, 0.06);
    body.bar({0.42, 1.15, -1.2}, {0.45, 1.55, -2.35}, 0.13, 0.13);
    // Fuel tank, seat and tail.
    body.tapered(frame_at(0, 1.92, 0.55), 0.36, 0.62, 0.0, 0.26, 0.5, 0.42, 0, -0.05);
    body.tapered(frame_at(0, 1.82, -0.6), 0.28, 0.55, 0.0, 0.26, 0.5, 0.16);
    body.tapered(frame_at(0, 1.8, -1.45), 0.25, 0.4, 0.0, 0.15, 0.32, 0.3, 0, -0.18);
    body.box(frame_at(0, 1.95, -1.95), 0.16, 0.06, 0.05);  // tail light
    // Rear fender and front fender hugging the tyres.
    body.tapered(frame_turn_x({0, wheel_r + 0.8, rear_z + 0.1}, 25), 0.24, 0.45, 0.0, 0.22, 0.35, 0.06);
    body.tapered(frame_turn_x({0, wheel_r + 0.82, front_z - 0.05}, -10), 0.2, 0.42, 0.0, 0.18, 0.32, 0.06);
    // Forks raked back to the steering head, triple clamp and handlebars.
    const double rake_top_z = front_z - 0.62, rake_top_y = 2.55;
    body.bar({0.2, wheel_r, front_z}, {0.2, rake_top_y, rake_top_z}, 0.06, 0.06);
    body.bar({-0.2, wheel_r, front_z}, {-0.2, rake_top_y, rake_top_z}, 0.06, 0.06);
    body.box(frame_at(0, rake_top_y, rake_top_z), 0.3, 0.05, 0.12);
    body.bar({-0.72, 2.72, 1.05}, {0.72, 2.72, 1.05}, 0.04, 0.04, {0, 0, -1});
    body.bar({0.62, 2.68, rake_top_z}, {0.72, 2.72, 1.05}, 0.04, 0.04);
    body.bar({-0.62, 2.68, rake_top_z}, {-0.72, 2.72, 1.05}, 0.04, 0.04);
    // Fairing with headlight and wind screen.
    body.tapered(frame_turn_x({0, 2.0, 1.55}, -25), 0.38, 0.22, 0.0, 0.3, 0.12, 0.65, 0, -0.05);
    body.box(frame_turn_x({0, 2.28, 1.78}, -25), 0.2, 0.14, 0.06);  // headlight lens
    body.tapered(frame_turn_x({0, 2.6, 1.5}, -35), 0.3, 0.04, 0.0, 0.22, 0.03, 0.45);
    // Foot pegs.
    body.bar({-0.55, 1.05, -0.35}, {0.55, 1.05, -0.35}, 0.04, 0.04, {0, 0, -1});

    builder rider;
    rider.obj.name = "rider";
    const v3 hip_l{-0.3, 2.15, -0.55}, hip_r{0.3, 2.15, -0.55};
    const v3 knee_l{-0.5, 2.15, 0.35}, knee_r{0.5, 2.15, 0.35};
    const v3 foot_l{-0.48, 1.12, -0.3}, foot_r{0.48, 1.12, -0.3};
    const v3 shoulder_l{-0.45, 3.2, 0.2}, shoulder_r{0.45, 3.2, 0.2};
    const v3 elbow_l{-0.62, 2.9, 0.7}, elbow_r{0.62, 2.9, 0.7};
    const v3 grip_l{-0.68, 2.74, 1.05}, grip_r{0.68, 2.74, 1.05};
    // Pelvis and leaning torso.
    rider.box(frame_at(0, 2.2, -0.55), 0.36, 0.17, 0.28);
    rider.bar({0, 2.2, -0.6}, {0, 3.25, 0.15}, 0.4, 0.24);
    // Thighs, shins, boots.
    rider.bar(hip_l, knee_l, 0.16, 0.16);
    rider.bar(hip_r, knee_r, 0.16, 0.16);
    rider.bar(knee_l, foot_l, 0.13, 0.13);
    rider.bar(knee_r, foot_r, 0.13, 0.13);
    rider.box(frame_at(-0.5, 1.05, -0.15), 0.11, 0.1, 0.26);
    rider.box(frame_at(0.5, 1.05, -0.15), 0.11, 0.1, 0.26);
    // Arms reaching for the grips, gloves.
    rider.bar(shoulder_l, elbow_l, 0.11, 0.11);
    rider.bar(shoulder_r, elbow_r, 0.11, 0.11);
    rider.bar(elbow_l, grip_l, 0.1, 0.1);
    rider.bar(elbow_r, grip_r, 0.1, 0.1);
    rider.box(frame_at(-0.68, 2.74, 1.05), 0.09, 0.08, 0.1);
    rider.box(frame_at(0.68, 2.74, 1.05), 0.09, 0.08, 0.1);
    // Neck, helmet and visor.
    rider.bar({0, 3.25, 0.15}, {0, 3.45, 0.4}, 0.12, 0.12);
    rider.ellipsoid(frame_at(0, 3.6, 0.48), 0.32, 0.31, 0.36, 12, 8);
    rider.box(frame_turn_x({0, 3.6, 0.8}, -15), 0.22, 0.09, 0.06);
    return {wheels.obj, body.obj, rider.obj};
}

// A room: floor and ceiling slabs, four walls with window openings and one door, 18 x 11 x 18
// around the origin with the floor at y = 0. The rows place one every 24 units along the road.
std::vector<obj_object> room_build() {
    constexpr double half = 9.0, height = 11.0, wall = 0.35, slab = 0.45;
    builder b;
    b.obj.name = "room";
    b.box(frame_at(0, slab / 2, 0), half, slab / 2, half);                     // floor
    b.box(frame_at(0, height - slab / 2, 0), half + 0.4, slab / 2, half + 0.4); // ceiling, overhanging
    // Walls are laid out in a frame whose x runs along the wall and z points outwards; each is
    // split around its openings into solid panels (u0..u1 along the wall, y0..y1 in height).
    struct panel {
        double u0, u1, y0, y1;
    };
    const std::vector<panel> windows = {
        {-9, -7, slab, height - slab}, {-3, 3, slab, height - slab}, {7, 9, slab, height - slab},
        {-7, -3, slab, 3.2}, {3, 7, slab, 3.2}, {-7, -3, 8.2, height - slab}, {3, 7, 8.2, height - slab},
    };
    const std::vector<panel> door = {
        {-9, -2.5, slab, height - slab}, {2.5, 9, slab, height - slab}, {-2.5, 2.5, 7.5, height - slab},
    };
    for (int side = 0; side < 4; ++side) {
        const frame f = frame_turn_y({0, 0, 0}, 90.0 * side);
        // Walls 0 and 2 run the full width; 1 and 3 fit between them.
        const double limit = (side % 2) ? half - wall : half;
        for (const panel& p : side == 1 ? door : windows) {
            const double u0 = std::max(p.u0, -limit), u1 = std::min(p.u1, limit);
            frame w = f;
            w.o = f.at(0.5 * (u0 + u1), 0.5 * (p.y0 + p.y1), half - wall / 2);
            b.box(w, 0.5 * (u1 - u0), 0.5 * (p.y1 - p.y0), wall / 2);
        }
    }
    // Window frames: a thin mullion in the middle of each wide window.
    for (int side : {0, 2, 3}) {
        const frame f = frame_turn_y({0, 0, 0}, 90.0 * side);
        frame w = f;
        w.o = f.at(0, 5.7, half - wall / 2);
        b.box(w, 0.12, 2.5, wall / 4);
    }
    // A block of furniture inside, so the cut-open rooms are not empty.
    b.box(frame_at(-3.5, slab + 1.0, 2.5), 2.5, 1.0, 1.5);
    b.box(frame_at(4.0, slab + 0.6, -3.0), 1.2, 0.6, 1.2);
    return {b.obj};
}

// A hexagonal column of the honeycomb: corners on the x axis, 8.6 from the axis to a corner
// (7.45 to a side), so neighbours 13.6 apart along x and 15.2 across fit with a narrow gap. The
// top, bevelled, is at y = 46; the column reaches down to y = -60.
std::vector<obj_object> hex_build() {
    builder b;
    b.obj.name = "hexcolumn";
    b.cylinder_y(frame_at(0, 0, 0), 8.6, 8.6, -60, 45.2, 6);
    b.cylinder_y(frame_at(0, 0, 0), 8.6, 7.6, 45.2, 46.0, 6);
    return {b.obj};
}

// The tower at the start of the road: a plinth, six floors that twist and step back as they
// rise, a crown and a mast. The scene draws it enlarged five times and turned a quarter turn,
// so its +z face with the gate looks along the road; its base sits at y = -1.894, which puts it
// on the ground beside the road's first point. Footprint within 0.9 (x) by 1.0 (z), so the
// camera's closest orbit stays outside.
std::vector<obj_object> intro_build() {
    constexpr double base = -1.894;
    builder b;
    b.obj.name = "tower";
    b.tapered(frame_at(0, 0, 0), 0.9, 1.0, base, 0.86, 0.96, base + 0.1);  // plinth
    // Gate on the ground floor: two piers and a lintel with an opening facing +z.
    double y = base + 0.1;
    const double floor_h = 0.5;
    b.box(frame_at(-0.55, y + 0.25, 0), 0.2, 0.25, 0.75);
    b.box(frame_at(0.55, y + 0.25, 0), 0.2, 0.25, 0.75);
    b.box(frame_at(0, y + 0.45, 0), 0.75, 0.05, 0.75);
    b.box(frame_at(0, y + 0.25, -0.55), 0.35, 0.25, 0.2);
    y += floor_h;
    for (int k = 0; k < 6; ++k) {
        const double s = 0.72 - 0.05 * k;
        const frame f = frame_turn_y({0, y, 0}, 7.0 * (k + 1));
        b.tapered(f, s + 0.08, s + 0.08, 0.0, s + 0.08, s + 0.08, 0.06);    // slab
        b.tapered(f, s * 0.86, s * 0.86, 0.06, s * 0.8, s * 0.8, floor_h);  // glass storey
        // Corner fins, one at each corner of the storey.
        for (int c = 0; c < 4; ++c) {
            const double cx = (c & 1) ? s : -s, cz = (c & 2) ? s : -s;
            b.bar(f.at(cx, 0.06, cz), f.at(cx * 0.93, floor_h, cz * 0.93), 0.04, 0.04);
        }
        y += floor_h;
    }
    const frame top = frame_turn_y({0, y, 0}, 49.0);
    b.tapered(top, 0.5, 0.5, 0.0, 0.12, 0.12, 0.45);  // crown
    b.bar(top.at(0, 0.45, 0), top.at(0, 1.2, 0), 0.025, 0.025);  // mast
    return {b.obj};
}

bool motor_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/motorcycle.obj", motorcycle_build()) &&
           obj_write(dir + "/room.obj", room_build()) && obj_write(dir + "/hex2.obj", hex_build()) &&
           obj_write(dir + "/kthrio1.obj", intro_build());
}

asset_generator motor_meshes("motor meshes", motor_meshes_write);

}  // namespace
