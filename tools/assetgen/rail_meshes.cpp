// The railway's meshes: the long train (a tank locomotive, a coach and a flat wagon for the
// boat), the crank drive that the rail scene shows close up, the reaching hand and the giant
// head over the track.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/rail_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

// Train frame (trainlong.obj): units scene units, +z forward, y up, x across with the track's
// centre line at x = 0 and the railheads at y = -0.74 (so the origin rides 0.74 above the
// rails, where the scenes put it on the bridge). The front of the locomotive is at z = +6.8,
// where the scenes hang its headlight glow (at height 2.6, the lamp on the smokebox door).
// The scenes turn the train 180 degrees about y to run it towards -z.
//
// Groups, in the order the scenes number the wagons (the wagon numbered 0 derails last and
// carries the boat, which the scenes draw 35 to 36 behind the origin and 2.3 to 2.6 up):
//   0  flat wagon with two cradles, z -27.6 .. -44 (the boat rests on it)
//   1  tank locomotive, z +6.8 .. -8.6
//   2  coach, z -9.6 .. -26.6
constexpr double rail_y = -0.74, gauge_x = 1.5;

// Pair of wheels on one axle across the track (cylinder_x) at z, radius r, standing on the
// rails, each with its flange on the inside; `spokes` adds spokes and a crank pin at the top.
void wheelset_add(builder& b, double z, double r, bool spokes) {
    const double y = rail_y + r;
    b.cylinder_x(frame_at(0, y, z), 0.09, gauge_x, 8);
    for (double side : {-1.0, 1.0}) {
        const double x = side * gauge_x;
        b.cylinder_x(frame_at(x, y, z), r, 0.08, 20);
        b.cylinder_x(frame_at(x - side * 0.1, y, z), r + 0.06, 0.02, 20);
        b.cylinder_x(frame_at(x + side * 0.1, y, z), 0.17, 0.04, 8);
        if (!spokes) continue;
        for (int k = 0; k < 10; ++k) {
            const double a = 2 * pi * k / 10;
            b.bar({x + side * 0.09, y + 0.15 * std::sin(a), z + 0.15 * std::cos(a)},
                  {x + side * 0.09, y + (r - 0.1) * std::sin(a), z + (r - 0.1) * std::cos(a)}, 0.02, 0.035);
        }
        b.cylinder_x(frame_at(x + side * 0.17, y + 0.35, z), 0.07, 0.08, 8);
    }
}

// Buffers on a beam end: two sprung plungers with round heads, from z0 out to z1.
void buffers_add(builder& b, double y, double z0, double z1) {
    // cylinder_y wants its ends in increasing order.
    const double head = z1 > z0 ? z1 - 0.06 : z1 + 0.06;
    for (double x : {-1.0, 1.0}) {
        b.cylinder_y(frame_along_z(x, y, 0), 0.12, 0.12, std::min(z0, head), std::max(z0, head), 8);
        b.cylinder_y(frame_along_z(x, y, 0), 0.22, 0.22, std::min(head, z1), std::max(head, z1), 10);
    }
}

// A two-axle bogie centred at z under a wagon.
void bogie_add(builder& b, double z) {
    for (double side : {-1.0, 1.0})
        b.box_span(frame{}, {side * 1.64, -0.35, z - 1.35}, {side * 1.76, 0.2, z + 1.35});
    b.box_span(frame{}, {-1.4, 0.1, z - 0.25}, {1.4, 0.55, z + 0.25});
    wheelset_add(b, z - 0.9, 0.45, false);
    wheelset_add(b, z + 0.9, 0.45, false);
}

obj_object locomotive() {
    builder b;
    b.obj.name = "locomotive";
    const frame world{};
    // Frames, running board, buffer beams and the pilot under the front beam.
    for (double side : {-1.0, 1.0}) b.box_span(world, {side * 0.68, 0.05, -7.9}, {side * 0.8, 0.95, 6.0});
    b.box_span(world, {-1.45, 0.95, -8.3}, {1.45, 1.15, 6.0});
    b.box_span(world, {-1.45, 0.55, 6.0}, {1.45, 1.3, 6.35});
    b.box_span(world, {-1.45, 0.55, -8.35}, {1.45, 1.3, -8.0});
    buffers_add(b, 0.95, 6.35, 6.8);
    buffers_add(b, 0.95, -8.35, -8.6);
    const frame side_on{{1.3, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    b.prism(side_on, {{5.75, -0.62, 0}, {6.72, -0.62, 0}, {6.05, 0.55, 0}, {5.75, 0.55, 0}}, 0, 2.6);
    // Boiler, smokebox with its door and headlamp, chimney, dome and safety valve.
    b.cylinder_y(frame_along_z(0, 2.6, 0), 1.12, 1.12, -3.0, 5.3, 20);
    b.cylinder_y(frame_along_z(0, 2.6, 0), 1.25, 1.25, 5.3, 6.1, 20);
    b.cylinder_y(frame_along_z(0, 2.6, 0), 0.95, 0.95, 6.1, 6.25, 20);
    b.cylinder_y(frame_along_z(0, 2.6, 0), 0.26, 0.3, 6.25, 6.6, 12);
    b.lathe(frame_at(0, 3.5, 5.7), {{0, 0}, {0.34, 0}, {0.3, 1.0}, {0.44, 1.3}, {0.44, 1.5}, {0, 1.5}}, 12);
    b.lathe(frame_at(0, 3.4, 1.6), {{0, 0}, {0.58, 0}, {0.58, 0.5}, {0.38, 0.85}, {0, 0.92}}, 12);
    b.lathe(frame_at(0, 3.55, -1.6), {{0, 0}, {0.2, 0}, {0.2, 0.45}, {0.28, 0.55}, {0, 0.6}}, 8);
    // Side tanks either side of the boiler, handrails along them.
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {side * 0.95, 1.15, -2.95}, {side * 1.45, 2.95, 1.5});
        b.bar({side * 1.2, 3.45, -2.9}, {side * 1.2, 3.45, 5.2}, 0.03, 0.03, {0, 1, 0});
    }
    // Cab: lower sides, a spectacle plate round the boiler, corner posts and an arched roof;
    // the coal bunker behind.
    b.box_span(world, {-1.45, 1.15, -6.2}, {1.45, 2.95, -3.0});
    b.box_span(world, {-1.45, 2.95, -3.15}, {-0.8, 4.35, -3.0});
    b.box_span(world, {0.8, 2.95, -3.15}, {1.45, 4.35, -3.0});
    b.box_span(world, {-0.8, 3.75, -3.15}, {0.8, 4.35, -3.0});
    for (double x : {-1.38, 1.38})
        for (double z : {-6.13, -4.6})
            b.box_span(world, {x - 0.07, 2.95, z - 0.07}, {x + 0.07, 4.35, z + 0.07});
    std::vector<v3> roof;
    for (int k = 0; k <= 6; ++k) {
        const double a = pi * k / 6;
        roof.push_back({1.62 * std::cos(a), 4.35 + 0.45 * std::sin(a), 0});
    }
    b.prism(frame_at(0, 0, 0), roof, -6.45, -2.85);
    b.box_span(world, {-1.4, 1.15, -8.3}, {1.4, 3.1, -6.2});
    b.tapered(frame_at(0, 3.1, -7.25), 1.3, 0.95, 0, 0.8, 0.6, 0.45);
    // Wheels: a pony truck in front, three coupled drivers, a trailing pair under the cab.
    wheelset_add(b, 5.35, 0.45, false);
    for (double z : {2.9, 0.9, -1.1}) wheelset_add(b, z, 0.85, true);
    wheelset_add(b, -5.2, 0.5, false);
    // Cylinders ahead of the drivers, with the piston, main and coupling rods on each side.
    for (double side : {-1.0, 1.0}) {
        b.cylinder_y(frame_along_z(side * 1.55, 0.35, 0), 0.36, 0.36, 3.8, 4.85, 12);
        b.bar({side * 1.55, 0.35, 3.8}, {side * 1.55, 0.35, 3.1}, 0.05, 0.05, {0, 1, 0});
        b.bar({side * 1.78, 0.35, 3.15}, {side * 1.78, rail_y + 0.85 + 0.35, 0.9}, 0.04, 0.08, {0, 1, 0});
        b.bar({side * 1.72, rail_y + 0.85 + 0.35, 3.05}, {side * 1.72, rail_y + 0.85 + 0.35, -1.25}, 0.035,
              0.07, {0, 1, 0});
    }
    return b.obj;
}

obj_object coach() {
    builder b;
    b.obj.name = "coach";
    const frame world{};
    const double z0 = -26.3, z1 = -9.9;
    b.box_span(world, {-1.3, 0.55, z0 - 0.1}, {1.3, 0.85, z1 + 0.1});
    b.box_span(world, {-1.5, 0.85, z0}, {1.5, 2.2, z1});
    b.box_span(world, {-1.5, 3.5, z0}, {1.5, 4.0, z1});
    // The window band: glass set back between pillars.
    b.box_span(world, {-1.4, 2.2, z0}, {1.4, 3.5, z1});
    const int pillars = 9;
    for (int k = 0; k < pillars; ++k) {
        const double z = z0 + 0.35 + (z1 - z0 - 0.7) * k / (pillars - 1);
        for (double side : {-1.0, 1.0})
            b.box_span(world, {side * 1.4, 2.2, z - 0.25}, {side * 1.5, 3.5, z + 0.25});
    }
    std::vector<v3> roof;
    for (int k = 0; k <= 8; ++k) {
        const double a = pi * k / 8;
        roof.push_back({1.58 * std::cos(a), 4.0 + 0.7 * std::sin(a), 0});
    }
    b.prism(frame_at(0, 0, 0), roof, z0 - 0.15, z1 + 0.15);
    for (int k = 0; k < 4; ++k) {
        const double z = z0 + 2.5 + 3.8 * k;
        b.box_span(world, {-0.3, 4.6, z - 0.35}, {0.3, 4.85, z + 0.35});
    }
    // Gangways and buffers at both ends, and the two bogies.
    b.box_span(world, {-0.55, 0.9, z1}, {0.55, 3.6, -9.6});
    b.box_span(world, {-0.55, 0.9, -26.6}, {0.55, 3.6, z0});
    buffers_add(b, 0.7, z1 + 0.1, -9.6);
    buffers_add(b, 0.7, z0 - 0.1, -26.6);
    bogie_add(b, -12.4);
    bogie_add(b, -23.8);
    return b.obj;
}

obj_object flat_wagon() {
    builder b;
    b.obj.name = "flat_wagon";
    const frame world{};
    const double z0 = -43.8, z1 = -27.8;
    b.box_span(world, {-1.5, 1.0, z0}, {1.5, 1.3, z1});
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {side * 1.32, 0.55, z0}, {side * 1.5, 1.0, z1});
        for (int k = 0; k < 8; ++k) {
            const double z = z0 + 1.0 + 2.0 * k;
            b.box_span(world, {side * 1.38, 1.3, z - 0.07}, {side * 1.5, 1.9, z + 0.07});
        }
    }
    b.box_span(world, {-0.25, 0.45, z0}, {0.25, 1.0, z1});
    // Cradles shaped to the boat's hull, under its bow and its stern.
    for (double z : {-33.0, -37.2}) {
        for (double side : {-1.0, 1.0})
            b.tapered(frame_at(side * 0.8, 1.3, z), 0.32, 0.16, 0, 0.3, 0.14, 0.42, -side * 0.04, 0);
        b.box_span(world, {-0.25, 1.3, z - 0.16}, {0.25, 1.5, z + 0.16});
    }
    // Brake wheel on a post at the rear end, buffers, bogies.
    b.box_span(world, {0.9, 1.3, z0 + 0.05}, {1.0, 2.4, z0 + 0.15});
    b.cylinder_y(frame_along_z(0.95, 2.4, 0), 0.35, 0.35, z0 - 0.05, z0 + 0.02, 12);
    buffers_add(b, 0.8, z1, -27.6);
    buffers_add(b, 0.8, z0, -44.0);
    bogie_add(b, -30.4);
    bogie_add(b, -41.2);
    return b.obj;
}

// Crank drive frame (cylinders.obj): units scene units, each group built around its own origin,
// which is the point the rail scene places and the axis it spins the part about: the z axis,
// along the track; y up. The crank throws sit where base/rail_layout.h puts them (0.6 apart
// along z at radius 0.4 and angle 1.4 + b pi, b = -2 .. 4), where the scene swings the
// connecting rods round, and each rod reaches 2.3 up from its crank pin to its small end.
//   0  roller: a flanged wheel on the z axis        3  connecting rod, big end at the origin
//   1  roller axle with its collars                 4  crankshaft with its flywheel
//   2  coupling link with an eye at each end        5  gear wheel
// The boat scene scatters parts 2 to 4 as drifting wreckage.
std::vector<obj_object> crank_drive() {
    std::vector<obj_object> parts;
    const frame on_z = frame_along_z(0, 0, 0);
    {
        builder b;
        b.obj.name = "roller";
        b.cylinder_y(on_z, 0.34, 0.34, -0.05, 0.05, 16);
        b.cylinder_y(on_z, 0.39, 0.39, -0.07, -0.04, 16);
        parts.push_back(b.obj);
    }
    {
        builder b;
        b.obj.name = "axle";
        b.cylinder_y(on_z, 0.07, 0.07, -0.14, 0.14, 8);
        b.cylinder_y(on_z, 0.11, 0.11, -0.14, -0.09, 8);
        b.cylinder_y(on_z, 0.11, 0.11, 0.09, 0.14, 8);
        parts.push_back(b.obj);
    }
    {
        builder b;
        b.obj.name = "link";
        b.bar({0, 0, -0.26}, {0, 0, 0.26}, 0.05, 0.09);
        for (double z : {-0.26, 0.26}) b.cylinder_x(frame_at(0, 0, z), 0.12, 0.07, 10);
        parts.push_back(b.obj);
    }
    {
        builder b;
        b.obj.name = "connecting_rod";
        b.prism_holed(frame{}, polygon_regular(14, 0.25), polygon_regular(14, 0.13), -0.1, 0.1);
        b.bar({0, 0.22, 0}, {0, 2.18, 0}, 0.09, 0.07);
        b.prism_holed(frame_at(0, 2.3, 0), polygon_regular(12, 0.15), polygon_regular(12, 0.07), -0.08, 0.08);
        parts.push_back(b.obj);
    }
    {
        builder b;
        b.obj.name = "crankshaft";
        b.cylinder_y(on_z, 0.15, 0.15, -1.75, 2.85, 12);
        using namespace rail_layout;
        for (int k = crank_first_throw; k <= crank_last_throw; ++k) {
            const double a = crank_phase + k * pi, z = crank_spacing * k;
            const v3 d{std::cos(a), std::sin(a), 0};
            for (double dz : {-0.14, 0.14}) {
                const v3 c{0, 0, z + dz};
                b.bar(c - d * 0.12, c + d * 0.52, 0.035, 0.16, {0, 0, 1});
                b.bar(c, c - d * 0.36, 0.035, 0.27, {0, 0, 1});
            }
            b.cylinder_y(frame_along_z(crank_radius * d.x, crank_radius * d.y, 0), 0.1, 0.1, z - 0.14, z + 0.14, 10);
        }
        b.cylinder_y(on_z, 0.7, 0.7, -1.62, -1.46, 24);
        b.cylinder_y(on_z, 0.25, 0.25, -1.7, -1.38, 12);
        parts.push_back(b.obj);
    }
    {
        builder b;
        b.obj.name = "gear";
        std::vector<v3> teeth;
        const int count = 20;
        for (int k = 0; k < count; ++k) {
            const double a = 2 * pi * k / count, step = 2 * pi / count;
            for (auto [f, r] :
                 {std::pair{0.0, 0.6}, std::pair{0.3, 0.72}, std::pair{0.55, 0.72}, std::pair{0.85, 0.6}})
                teeth.push_back({r * std::cos(a + f * step), r * std::sin(a + f * step), 0});
        }
        b.prism(frame{}, teeth, -0.12, 0.12);
        b.cylinder_y(on_z, 0.2, 0.2, -0.2, 0.2, 12);
        parts.push_back(b.obj);
    }
    return parts;
}

// One segment of a finger or thumb in `f` (z along the bone): an octagonal tube from radius r0
// at the joint to r1 at z = length, rounded at both ends (to a point at a fingertip).
void phalanx_add(builder& b, const frame& f, double length, double r0, double r1, bool tip) {
    auto ring = [&](double z, double r) {
        std::vector<v3> pts;
        for (int k = 0; k < 8; ++k) {
            const double a = 2 * pi * k / 8;
            pts.push_back(f.at(r * std::cos(a), 0.86 * r * std::sin(a), z));
        }
        return pts;
    };
    std::vector<std::vector<v3>> rings = {ring(-0.4 * r0, 0.7 * r0), ring(0, r0), ring(length, r1),
                                          ring(length + 0.4 * r1, 0.72 * r1)};
    if (tip) rings.push_back(ring(length + 0.62 * r1, 0.0));
    b.loft(rings);
}

// A finger: knuckle frame, segment lengths and radii, and the bend at each joint (degrees,
// positive curls towards the palm).
void finger_add(builder& b, frame f, const std::array<double, 3>& lengths, double r,
                const std::array<double, 3>& bends) {
    double radius = r;
    for (int k = 0; k < 3; ++k) {
        f = frame_in(f, frame_turn_x({0, 0, 0}, bends[k]));
        const double next = radius * 0.86;
        phalanx_add(b, f, lengths[k], radius, next, k == 2);
        f.o = f.at(0, 0, lengths[k]);
        radius = next;
    }
}

// Hand frame (hand.obj): a right hand, units scene units, the wrist at the origin, the fingers
// pointing +z (about 20 from the wrist to the fingertips), the back of the hand facing +y and
// the thumb on the +x side, with a stub of forearm back to z = -12. The rail scene places two
// of them 56 apart along the track, the second mirrored in z, so the index fingers reach
// towards each other; their thumbs face the camera that looks on from +x.
std::vector<obj_object> reaching_hand() {
    builder b;
    b.obj.name = "hand";
    // Forearm and palm as one loft of rounded sections: width w, thickness t, centre height y.
    auto section = [](double z, double w, double t, double y) {
        std::vector<v3> pts;
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * pi * k / 12;
            const double c = std::cos(a), s = std::sin(a);
            // Flattened rounded rectangle: a superellipse, fuller on the back of the hand.
            const double sx = (c < 0 ? -1 : 1) * std::pow(std::fabs(c), 0.6);
            const double sy = (s < 0 ? -1 : 1) * std::pow(std::fabs(s), 0.8);
            pts.push_back({0.5 * w * sx, y + 0.5 * t * sy * (s > 0 ? 1.0 : 0.8), z});
        }
        return pts;
    };
    b.loft({section(-12, 6.0, 4.6, 0.2), section(-6, 5.7, 4.2, 0.1), section(-1.2, 5.4, 3.4, 0),
            section(0.8, 6.2, 3.0, 0), section(4.5, 8.0, 2.9, 0.1), section(8.6, 8.7, 2.5, 0.1),
            section(10.2, 8.4, 2.1, 0.1)});
    // Fingers from the knuckle line, index on the thumb side; the index stretches out, the
    // others curl a little more each.
    struct finger {
        double x, z, spread, r;
        std::array<double, 3> lengths, bends;
    };
    const finger fingers[] = {
        {2.95, 9.6, 4, 1.1, {4.6, 2.8, 2.2}, {3, 5, 3}},
        {0.95, 9.9, 0, 1.15, {5.0, 3.1, 2.3}, {14, 20, 12}},
        {-1.05, 9.7, -3, 1.08, {4.7, 3.0, 2.2}, {20, 26, 15}},
        {-2.95, 9.1, -7, 0.95, {3.8, 2.4, 2.0}, {26, 30, 18}},
    };
    for (const finger& g : fingers) {
        const frame knuckle = frame_turn_y({g.x, 0.15, g.z}, g.spread);
        finger_add(b, knuckle, g.lengths, g.r, g.bends);
    }
    // Thumb: from the heel of the palm, out towards +x and forwards, tilted towards the palm.
    frame thumb = frame_turn_y({2.9, -0.4, 2.4}, 40);
    thumb = frame_in(thumb, frame_turn_x({0, 0, 0}, 10));
    const double thumb_lengths[] = {4.2, 3.0, 2.5}, thumb_radii[] = {1.35, 1.2, 1.06},
                 thumb_bends[] = {0, 6, 10};
    for (int k = 0; k < 3; ++k) {
        thumb = frame_in(thumb, frame_turn_x({0, 0, 0}, thumb_bends[k]));
        // Each joint also turns the thumb in towards the index finger.
        thumb = frame_in(thumb, frame_turn_y({0, 0, 0}, k == 0 ? 0 : -8));
        phalanx_add(b, thumb, thumb_lengths[k], thumb_radii[k], thumb_radii[k] * 0.88, k == 2);
        thumb.o = thumb.at(0, 0, thumb_lengths[k]);
    }
    return {b.obj};
}

double bump(double x, double y, double cx, double cy, double sx, double sy) {
    const double dx = (x - cx) / sx, dy = (y - cy) / sy;
    return std::exp(-dx * dx - dy * dy);
}

double smooth(double e0, double e1, double v) {
    double t = (v - e0) / (e1 - e0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// Head frame (human.obj): units scene units. The rail scene draws the head turned 180 degrees
// about y and scaled by -1 in y, which together take every point p of the file to -p around
// its placement. The head is therefore stored reflected through the origin (crown towards -y,
// face towards -z) so that in the scene it stands upright and faces +z, where the train comes
// from: 36 tall from chin to crown, 28 wide, its neck ending 22.5 above the placement point,
// which keeps it clear over the passing train (the placement is 15 below the rails and 4.6
// beside the track).
std::vector<obj_object> looming_head() {
    builder b;
    b.obj.name = "head";
    const double s = 18.0, centre_y = 45.0;
    // Upright head units: height 2 (y -1 .. 1), facing +z.
    const int slices = 56, stacks = 40;
    auto surface = [&](double lat, double lon) {
        const double c = std::cos(lat);
        v3 d{c * std::sin(lon), std::sin(lat), c * std::cos(lon)};
        v3 p{0.76 * d.x, 1.0 * d.y, 0.9 * d.z};
        // Jaw narrows towards the chin, the back of the skull fills out.
        p.x *= 1.0 - 0.3 * smooth(-0.2, -0.95, p.y);
        if (p.z < 0) p.z *= 1.0 + 0.1 * smooth(-0.3, 0.5, p.y);
        p.z -= 0.12 * smooth(-0.4, -1.0, p.y) * (p.z > 0 ? 1 : 0);
        // Features on the face, pushed out along +z where the surface faces forwards.
        const double front = smooth(0.35, 0.75, d.z);
        double f = 0;
        const double ny = p.y;
        if (ny > -0.3 && ny < 0.18) f += 0.24 * (0.18 - ny) / 0.48 * bump(p.x, 0, 0, 0, 0.11, 1);
        f += 0.2 * bump(p.x, ny, 0, -0.29, 0.1, 0.05);
        f -= 0.1 * bump(p.x, ny, 0.29, 0.1, 0.13, 0.09) + 0.1 * bump(p.x, ny, -0.29, 0.1, 0.13, 0.09);
        f += 0.06 * bump(p.x, ny, 0, 0.27, 0.42, 0.06);
        f += 0.05 * bump(p.x, ny, 0, -0.43, 0.22, 0.05) - 0.035 * bump(p.x, ny, 0, -0.49, 0.2, 0.018);
        f += 0.04 * bump(p.x, ny, 0, -0.58, 0.18, 0.05);
        f += 0.09 * bump(p.x, ny, 0, -0.78, 0.2, 0.1);
        f += 0.04 * bump(p.x, ny, 0.43, -0.05, 0.14, 0.1) + 0.04 * bump(p.x, ny, -0.43, -0.05, 0.14, 0.1);
        p.z += front * f;
        return v3{p.x * s, centre_y + p.y * s, p.z * s};
    };
    std::vector<std::vector<v3>> rings;
    rings.push_back(std::vector<v3>(slices, surface(-pi / 2, 0)));
    for (int k = 1; k < stacks; ++k) {
        const double lat = -pi / 2 + pi * k / stacks;
        std::vector<v3> ring;
        // Counter-clockwise seen from above (+y), the direction the rings advance.
        for (int i = 0; i < slices; ++i) ring.push_back(surface(lat, 2 * pi * i / slices));
        rings.push_back(ring);
    }
    rings.push_back(std::vector<v3>(slices, surface(pi / 2, 0)));
    b.loft(rings, false, false);
    // Ears and the neck.
    for (double side : {-1.0, 1.0})
        b.ellipsoid(frame_turn_y({side * 0.75 * s, centre_y + 0.02 * s, -0.06 * s}, side * 12), 0.1 * s,
                    0.27 * s, 0.17 * s, 10, 8);
    b.cylinder_y(frame_at(0, 0, -0.12 * s), 0.4 * s, 0.37 * s, 22.5, centre_y - 0.45 * s, 20);
    // Reflect through the origin for the scene's transform, reversing the winding so the faces
    // still turn outwards.
    obj_object& o = b.obj;
    for (obj_vertex& v : o.vertices) v = {-v.x, -v.y, -v.z};
    for (auto& face : o.faces) {
        if (face[3] < 0)
            face = {face[2], face[1], face[0], -1};
        else
            face = {face[3], face[2], face[1], face[0]};
    }
    return {o};
}

bool rail_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/trainlong.obj", {flat_wagon(), locomotive(), coach()}) &&
           obj_write(dir + "/cylinders.obj", crank_drive()) &&
           obj_write(dir + "/hand.obj", reaching_hand()) && obj_write(dir + "/human.obj", looming_head());
}

asset_generator rail_meshes("rail meshes", rail_meshes_write);

}  // namespace
