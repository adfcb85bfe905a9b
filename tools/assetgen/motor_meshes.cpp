// The meshes of the motorcycle ride: the motorcycle with its rider (also ridden in the truck
// scene), the room blocks that line the road, the hexagonal column of the truck scene's
// honeycomb and the tower the camera circles at the start of the ride.
//
// Every part is built from a few solid primitives (boxes between two points, tapered boxes,
// tori, cylinders, spheres) whose faces wind counter-clockwise seen from outside, so the
// program's per-face normals point outwards and back-face culling keeps the outer skin.
// Units are scene units: the road is 8 wide, the rooms stand 24 apart.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/motor_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

// The motorcycle points along +z with its wheels on the ground plane y = 0. The rear axle sits
// 1.8 behind the origin, which is where a 50-degree wheelie about the origin combined with the
// scene's lift of 1.664 keeps the rear tyre on the road. The rider is seated and leans forward.
std::vector<obj_object> motorcycle_build() {
    constexpr double wheel_r = motor_layout::bike_hub_y, rear_z = motor_layout::bike_rear_hub_z,
                     front_z = motor_layout::bike_front_hub_z;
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
    body.box(frame_at(0, motor_layout::bike_tail_y, motor_layout::bike_tail_z), 0.16, 0.06, 0.05);  // tail light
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
    body.box(frame_turn_x({0, motor_layout::bike_head_y, motor_layout::bike_head_z}, -25), 0.2, 0.14, 0.06);  // headlight lens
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
    using namespace motor_layout;
    constexpr double half = room_half, height = room_height, wall = room_wall, slab = room_slab;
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
// top, bevelled, is at y = 0, so the truck scene's columns (placed 2 above its road, rising and
// falling by up to 10 and swinging about their tops) make a waving floor beside the road. The
// column reaches down to y = -24, deep enough to fill the gaps that the waves open between
// neighbours and short enough that hundreds of them stay cheap to fill.
std::vector<obj_object> hex_build() {
    builder b;
    b.obj.name = "hexcolumn";
    b.cylinder_y(frame_at(0, 0, 0), 8.6, 8.6, -24, -0.8, 6);
    b.cylinder_y(frame_at(0, 0, 0), 8.6, 7.6, -0.8, 0.0, 6);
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
