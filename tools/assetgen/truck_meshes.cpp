// The truck scene's meshes: the articulated truck, its lamps, the two halves it breaks into and
// the stretch of trailer that bursts into tetrahedral shards where the train strikes it; the
// honeycomb cell pieces that tumble over the road, the railway-crossing sign and the two round
// temples.
//
// Truck frame (truck.obj, trucklights.obj, truck_empty2.obj, truckdestruction.obj share it):
// units are scene units (about a metre; the road is 8 wide), +x is forward, +y up, z across
// with the truck centred on z = 0, and the origin lies on the road under the front bumper. The
// scene moves this frame along the road (which runs along +x) without turning it; the headlight
// glows sit at (0, 1.4, +-1.1..1.3) just in front of the lamps. The truck is 24 long: the train
// strikes the trailer 14 behind the front on its side wall, so the shard stretch reaches
// either way from there (the pieces near that point fly, the rest stay put; base/truck_layout.h)
// and splits the truck into a rear half (group 0, which the scene swings the most) and a front
// half with the tractor (group 1). truck.obj is the same truck whole.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/truck_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/procedural.h"
#include "tools/assetgen/solid_builder.h"

namespace {

// The trailer's body and the stretch that bursts (x from shard_x0 to shard_x1).
constexpr double trailer_front = -3.9, trailer_rear = -24.0;
constexpr double body_y0 = 1.3, body_y1 = 4.3, body_half = truck_layout::trailer_half_width;
constexpr double shard_x0 = truck_layout::impact_x - truck_layout::shard_reach;
constexpr double shard_x1 = truck_layout::impact_x + truck_layout::shard_reach;

// Dual or single wheel on the x axis of the truck frame: tyre, rim and hub, rolling along +x.
void wheel_add(builder& b, double x, double z, double width) {
    const double r = 0.55;
    // cylinder_x runs along the frame's x axis; turn the frame so it runs across the truck.
    const frame across{{x, r, z}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    b.cylinder_x(across, r, 0.5 * width, 16);
    b.cylinder_x(frame_in(across, frame_at(z > 0 ? 0.5 * width : -0.5 * width, 0, 0)), 0.32, 0.03, 12);
}

// Vertical ribs and top and bottom rails along both trailer sides between x0 and x1.
void trailer_sides_add(builder& b, double x0, double x1) {
    for (double side : {-1.0, 1.0}) {
        const double z_in = side * body_half, z_out = side * (body_half + 0.035);
        b.box_span(frame{}, {x0, body_y1 - 0.16, z_in}, {x1, body_y1, z_out});
        b.box_span(frame{}, {x0, body_y0, z_in}, {x1, body_y0 + 0.18, z_out});
        for (double x = x1 - 0.5; x > x0 + 0.2; x -= 1.15)
            b.box_span(frame{}, {x - 0.05, body_y0 + 0.18, z_in}, {x + 0.05, body_y1 - 0.16, z_out});
    }
}

// The front half: the tractor and the trailer's front stretch up to the shards.
obj_object front_half() {
    builder b;
    b.obj.name = "front_half";
    const frame world{};
    // Cab: lower box, the upper part with its sloping windscreen, and the roof deflector.
    b.box_span(world, {-2.65, 1.05, -1.25}, {-0.25, 2.2, 1.25});
    const frame side_on{{0, 0, -1.25}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    b.prism(side_on, {{-2.65, 2.2, 0}, {-0.25, 2.2, 0}, {-0.62, 3.75, 0}, {-2.65, 3.75, 0}}, 0, 2.5);
    b.prism(frame{{0, 0, -1.1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{-2.6, 3.75, 0}, {-1.0, 3.75, 0}, {-2.2, 4.3, 0}, {-2.6, 4.3, 0}}, 0, 2.2);
    // Windscreen frame: pillars along the slope, the sill under it and a centre post.
    for (double z : {-1.2, 0.0, 1.2})
        b.bar({-0.23, 2.2, z}, {-0.6, 3.72, z}, z == 0.0 ? 0.04 : 0.07, 0.06, {0, 0, 1});
    b.box_span(world, {-0.3, 2.12, -1.25}, {-0.18, 2.26, 1.25});
    b.box_span(world, {-0.66, 3.66, -1.25}, {-0.52, 3.8, 1.25});
    // Side windows framed by door posts, on both sides.
    for (double side : {-1.0, 1.0}) {
        const double z0 = side * 1.25, z1 = side * 1.3;
        b.box_span(world, {-1.75, 2.2, z0}, {-1.65, 3.75, z1});
        b.box_span(world, {-2.6, 2.15, z0}, {-0.5, 2.25, z1});
        b.box_span(world, {-2.6, 3.65, z0}, {-0.7, 3.75, z1});
        // Mirror on its arm, and the step under the door.
        b.bar({-0.5, 3.2, side * 1.25}, {-0.35, 3.2, side * 1.55}, 0.03, 0.03, {0, 1, 0});
        b.box_span(world, {-0.45, 2.5, side * 1.5 - 0.05}, {-0.3, 3.3, side * 1.5 + 0.05});
        b.box_span(world, {-1.9, 0.65, side * 1.0}, {-1.2, 0.75, side * 1.28});
    }
    // Grille slats, lamp housings and bumper on the front face.
    for (int k = 0; k < 5; ++k)
        b.box_span(world, {-0.27, 1.6 + 0.11 * k, -0.72}, {-0.19, 1.66 + 0.11 * k, 0.72});
    for (double side : {-1.0, 1.0})
        b.box_span(world, {-0.27, 1.25, side * 1.0 - 0.24}, {-0.16, 1.55, side * 1.0 + 0.24});
    b.box_span(world, {-0.4, 0.55, -1.3}, {-0.12, 1.05, 1.3});
    // Chassis rails, fuel tank, exhaust stack, fifth wheel, mudguards.
    for (double side : {-1.0, 1.0}) b.box_span(world, {-7.0, 0.75, side * 0.45}, {-0.5, 1.05, side * 0.6});
    b.cylinder_x(frame_at(-3.15, 0.85, -1.0), 0.33, 0.45, 12);
    b.cylinder_y(frame_at(-2.85, 0, 1.05), 0.1, 0.1, 1.2, 4.4, 8);
    b.box_span(world, {-5.7, 1.05, -0.8}, {-4.7, 1.17, 0.8});
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {-6.5, 1.17, side * 0.6}, {-3.95, 1.25, side * 1.3});
        b.box_span(world, {-1.95, 1.2, side * 0.8}, {-0.95, 1.28, side * 1.28});
    }
    // Wheels: a steered front axle and two driven axles with dual tyres.
    for (double side : {-1.0, 1.0}) {
        wheel_add(b, -1.45, side * 1.05, 0.36);
        wheel_add(b, -4.55, side * 0.95, 0.62);
        wheel_add(b, -5.9, side * 0.95, 0.62);
    }
    // Trailer front stretch: body, sides, underframe and the landing legs.
    b.box_span(world, {shard_x1, body_y0, -body_half}, {trailer_front, body_y1, body_half});
    trailer_sides_add(b, shard_x1, trailer_front);
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {shard_x1, 1.0, side * 0.5}, {-4.2, body_y0, side * 0.62});
        b.box_span(world, {-6.35, 0.2, side * 0.9 - 0.08}, {-6.2, 1.0, side * 0.9 + 0.08});
        b.box_span(world, {-6.45, 0.0, side * 0.9 - 0.18}, {-6.1, 0.2, side * 0.9 + 0.18});
    }
    return b.obj;
}

// The rear half: the trailer behind the shards with its three axles, doors and guard.
obj_object rear_half() {
    builder b;
    b.obj.name = "rear_half";
    const frame world{};
    b.box_span(world, {trailer_rear, body_y0, -body_half}, {shard_x0, body_y1, body_half});
    trailer_sides_add(b, trailer_rear, shard_x0);
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {-23.8, 1.0, side * 0.5}, {shard_x0, body_y0, side * 0.62});
        b.box_span(world, {-22.7, 1.2, side * 0.6}, {-18.7, 1.28, side * 1.3});
        for (double x : {-19.3, -20.6, -21.9}) wheel_add(b, x, side * 0.95, 0.62);
    }
    // Doors: hinges and lock bars on the back, a frame round the edge.
    b.box_span(world, {-24.06, 1.35, -0.03}, {trailer_rear, 4.25, 0.03});
    for (double z : {-1.2, -0.55, 0.55, 1.2})
        b.box_span(world, {-24.08, 1.4, z - 0.035}, {-24.0, 4.2, z + 0.035});
    b.box_span(world, {-24.05, 4.15, -1.32}, {-24.0, 4.3, 1.32});
    // Underride guard on two posts, and the tail lamp housings above it.
    b.box_span(world, {-23.95, 0.45, -1.2}, {-23.75, 0.62, 1.2});
    for (double side : {-1.0, 1.0}) {
        b.box_span(world, {-23.9, 0.62, side * 0.7 - 0.06}, {-23.8, body_y0, side * 0.7 + 0.06});
        b.box_span(world, {-24.05, 1.45, side * 0.85}, {-24.0, 1.72, side * 1.22});
    }
    return b.obj;
}

// The shard stretch of the trailer as one plain box, for the whole truck.
obj_object shard_stretch_whole() {
    builder b;
    b.obj.name = "trailer_middle";
    b.box_span(frame{}, {shard_x0, body_y0, -body_half}, {shard_x1, body_y1, body_half});
    return b.obj;
}

// Lattice planes of the shard stretch: 11 x 4 x 3 cells of about 0.8.
std::vector<double> planes(double lo, double hi, int cells) {
    std::vector<double> out;
    for (int i = 0; i <= cells; ++i) out.push_back(lo + (hi - lo) * i / cells);
    return out;
}

// The shard stretch as tetrahedra: each lattice cell splits into five, the inner corners
// jittered so the shards look broken rather than diced while the outer faces stay flat.
std::vector<obj_object> shard_stretch() {
    const std::vector<double> xs = planes(shard_x0, shard_x1, 11);
    const std::vector<double> ys = planes(body_y0, body_y1, 4);
    const std::vector<double> zs = planes(-body_half, body_half, 3);
    auto corner = [&](int i, int j, int k) {
        v3 p{xs[i], ys[j], zs[k]};
        const int64_t key = (int64_t(i) * 64 + j) * 64 + k;
        if (i > 0 && i + 1 < int(xs.size())) p.x += 0.2 * (2 * lattice_unit(key, 1, 83) - 1);
        if (j > 0 && j + 1 < int(ys.size())) p.y += 0.18 * (2 * lattice_unit(key, 2, 83) - 1);
        if (k > 0 && k + 1 < int(zs.size())) p.z += 0.2 * (2 * lattice_unit(key, 3, 83) - 1);
        return p;
    };
    std::vector<obj_object> objects;
    for (int i = 0; i + 1 < int(xs.size()); ++i)
        for (int j = 0; j + 1 < int(ys.size()); ++j)
            for (int k = 0; k + 1 < int(zs.size()); ++k) {
                v3 c[8];
                for (int b = 0; b < 8; ++b)
                    c[b] = corner(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
                for (const auto& t : cell_tetrahedra((i + j + k) % 2))
                    objects.push_back(tetra_object({c[t[0]], c[t[1]], c[t[2]], c[t[3]]},
                                                   "shard" + std::to_string(objects.size())));
            }
    // The last object of a debris mesh never becomes a piece: a small spare inside the stretch.
    objects.push_back(
        tetra_object({v3{-14, 2.8, 0}, v3{-13.9, 2.8, 0}, v3{-14, 2.9, 0}, v3{-14, 2.8, 0.1}}, "spare"));
    return objects;
}

// Lamp lenses a little proud of their housings, drawn glowing while the lights are on.
std::vector<obj_object> lamps() {
    builder head;
    head.obj.name = "headlamps";
    const frame world{};
    for (double side : {-1.0, 1.0}) {
        head.box_span(world, {-0.17, 1.28, side * 1.0 - 0.2}, {-0.12, 1.52, side * 1.0 + 0.2});
        head.box_span(world, {-0.14, 0.72, side * 0.78 - 0.1}, {-0.09, 0.86, side * 0.78 + 0.1});
    }
    builder marker;
    marker.obj.name = "markers";
    for (int k = 0; k < 5; ++k) {
        const double z = -0.8 + 0.4 * k;
        marker.box_span(world, {-0.78, 3.75, z - 0.08}, {-0.66, 3.86, z + 0.08});
    }
    for (double side : {-1.0, 1.0}) {
        for (double x : {-5.0, -8.2, -19.9, -23.2})
            marker.box_span(world, {x - 0.1, 1.42, side * 1.34}, {x + 0.1, 1.56, side * 1.38});
        marker.box_span(world, {-24.09, 1.48, side * 0.88}, {-24.04, 1.69, side * 1.19});
    }
    return {head.obj, marker.obj};
}

// A honeycomb cell that tumbles over the road: a hexagonal ring 4 across its corners and 1.2
// deep, open along y, centred on the origin. The scene turns y onto the road's x axis and spins
// it about that axis, so the cameras that look along the road see the hexagon turning.
std::vector<obj_object> honeycomb_piece() {
    builder b;
    b.obj.name = "cell";
    const frame upright{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    b.prism_holed(upright, polygon_regular(6, 2.0), polygon_regular(6, 1.55), -0.6, 0.6);
    b.prism_holed(upright, polygon_regular(6, 2.12), polygon_regular(6, 1.9), -0.45, 0.45);
    return {b.obj};
}

// A railway-crossing sign by the road: the origin is on the road's edge (the scene puts it at
// z = 4 beside an 8-wide road), y up, the post 1.6 further out along +z, and the boards face
// -x, towards the traffic that comes along +x. A St Andrew's cross over a warning triangle.
std::vector<obj_object> crossing_sign() {
    builder b;
    b.obj.name = "sign";
    const double zc = 1.6;
    b.box_span(frame{}, {-0.09, 0, zc - 0.09}, {0.09, 5.1, zc + 0.09});
    b.box_span(frame{}, {-0.2, 0, zc - 0.25}, {0.2, 0.15, zc + 0.25});
    // The cross: two boards turned 35 degrees either way, one just in front of the other.
    const double s = 1.7 * std::sin(35 * pi / 180), c = 1.7 * std::cos(35 * pi / 180);
    b.bar({-0.14, 4.3 - s, zc - c}, {-0.14, 4.3 + s, zc + c}, 0.04, 0.24);
    b.bar({-0.24, 4.3 - s, zc + c}, {-0.24, 4.3 + s, zc - c}, 0.04, 0.24);
    // The triangle: plate and raised rim, in a frame whose x is the road's z and z faces -x.
    const frame face{{0, 2.75, zc}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    const std::vector<v3> outer = {{-0.75, -0.45, 0}, {0.75, -0.45, 0}, {0, 0.85, 0}};
    const std::vector<v3> inner = {{-0.55, -0.33, 0}, {0.55, -0.33, 0}, {0, 0.62, 0}};
    b.prism(face, outer, 0.09, 0.14);
    b.prism_holed(face, outer, inner, 0.14, 0.18);
    b.box_span(frame{}, {-0.2, 3.55, zc - 0.08}, {-0.09, 3.75, zc + 0.08});
    return {b.obj};
}

// A column on the temple floor: base, tapering shaft and capital, `height` tall at (x, z).
void column_add(builder& b, double x, double z, double r, double height) {
    b.lathe(frame_at(x, 0, z),
            {{0, 0},
             {r * 1.25, 0},
             {r * 1.25, 0.22},
             {r, 0.34},
             {r * 0.84, height - 0.45},
             {r * 1.2, height - 0.2},
             {r * 1.3, height - 0.2},
             {r * 1.3, height},
             {0, height}},
            10, pi / 10);
}

// A ring lying in the x-z plane from y0 to y1: architraves and cornices.
void ring_add(builder& b, double r_in, double r_out, double y0, double y1, int segments) {
    const frame lying{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    b.prism_holed(lying, polygon_regular(segments, r_out), polygon_regular(segments, r_in), y0, y1);
}

// Round temple frame (tholos.obj, tholos2.obj): y up, the origin at the centre of the floor on
// top of the steps, units scene units. The scene hangs each temple on the road's axis about 22
// above the road (like everything here they float) and turns it about y, so the cella's door
// (+x) and the gap in the ruin's ring look a different way in each shot.
std::vector<obj_object> tholos_build() {
    builder b;
    b.obj.name = "tholos";
    b.lathe(frame{},
            {{0, -1.2}, {7.6, -1.2}, {7.6, -0.8}, {7.2, -0.8}, {7.2, -0.4}, {6.8, -0.4}, {6.8, 0}, {0, 0}},
            40);
    for (int k = 0; k < 20; ++k) {
        const double a = 2 * pi * (k + 0.5) / 20;
        column_add(b, 6.0 * std::cos(a), 6.0 * std::sin(a), 0.42, 7.8);
    }
    ring_add(b, 5.35, 6.6, 7.8, 8.7, 40);
    ring_add(b, 5.2, 6.95, 8.7, 9.05, 40);
    // The cella: a round wall with a door towards +x, a lintel over the door.
    const int segments = 36;
    for (int k = 0; k < segments; ++k) {
        const double a0 = 2 * pi * (k - 0.5) / segments, a1 = 2 * pi * (k + 0.5) / segments;
        const bool door = k == 0 || k == 1 || k == segments - 1;
        const std::vector<v3> block = {{3.7 * std::cos(a0), -3.7 * std::sin(a0), 0},
                                       {3.7 * std::cos(a1), -3.7 * std::sin(a1), 0},
                                       {4.1 * std::cos(a1), -4.1 * std::sin(a1), 0},
                                       {4.1 * std::cos(a0), -4.1 * std::sin(a0), 0}};
        const frame lying{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        b.prism(lying, block, door ? 6.0 : 0.0, 7.8);
    }
    b.lathe(frame{}, {{0, 9.05}, {7.05, 9.05}, {7.05, 9.4}, {0.55, 12.9}, {0.55, 13.4}, {0, 13.95}}, 40);
    return {b.obj};
}

// The second temple: an open ring of twelve columns under a dome, no cella, an altar inside.
std::vector<obj_object> monopteros_build() {
    builder b;
    b.obj.name = "monopteros";
    b.lathe(frame{}, {{0, -0.9}, {5.4, -0.9}, {5.4, -0.45}, {5.0, -0.45}, {5.0, 0}, {0, 0}}, 36);
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * pi * k / 12;
        column_add(b, 4.2 * std::cos(a), 4.2 * std::sin(a), 0.36, 6.6);
    }
    ring_add(b, 3.6, 4.75, 6.6, 7.4, 36);
    std::vector<std::array<double, 2>> dome = {{0, 7.4}, {4.95, 7.4}, {4.95, 7.7}};
    for (int k = 1; k < 8; ++k) {
        const double a = 0.5 * pi * k / 8;
        dome.push_back({4.6 * std::cos(a), 7.7 + 3.6 * std::sin(a)});
    }
    dome.push_back({0.35, 11.3});
    dome.push_back({0.35, 11.8});
    dome.push_back({0, 12.1});
    b.lathe(frame{}, dome, 36);
    b.lathe(frame{},
            {{0, 0}, {0.9, 0}, {0.9, 0.2}, {0.7, 0.3}, {0.7, 1.1}, {0.95, 1.25}, {0.95, 1.4}, {0, 1.4}}, 16);
    return {b.obj};
}

bool truck_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    const obj_object front = front_half(), rear = rear_half();
    return obj_write(dir + "/truck.obj", {front, shard_stretch_whole(), rear}) &&
           obj_write(dir + "/truck_empty2.obj", {rear, front}) &&
           obj_write(dir + "/truckdestruction.obj", shard_stretch()) &&
           obj_write(dir + "/trucklights.obj", lamps()) && obj_write(dir + "/hex3.obj", honeycomb_piece()) &&
           obj_write(dir + "/sign.obj", crossing_sign()) && obj_write(dir + "/tholos.obj", tholos_build()) &&
           obj_write(dir + "/tholos2.obj", monopteros_build());
}

asset_generator truck_meshes("truck meshes", truck_meshes_write);

}  // namespace
