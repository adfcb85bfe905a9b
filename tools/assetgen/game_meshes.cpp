// The game's meshes: the track (a perforated half-pipe segment and the cog rings that stand
// around it) and the objects on it: two enemies, a fighter, the boss, the player's missile, the
// enemies' shot, the jumper, the obstacle and the two pickups.
//
// Frame of the track pieces: the game's world units; the half-pipe is the lower half of a tube
// of radius 20 around the z axis (lane 0 at (20, 0), lane 0.5 at the bottom (0, -20), lane 1 at
// (-20, 0)), and the player flies along +z.
//   gear.obj    a cog ring around the z axis at z = 0: rims from radius 21 to 29.5 joined by
//               spokes, with the openings (holes) between them, teeth out to 31.5, 2.4 thick
//   gears2.obj  one 60-unit length of the track (z 0..60, to be repeated along z): the trough
//               from radius 20 (the surface the objects stand on) to 20.8, pierced by rows of
//               holes, with a toothed rack along each rim
// Frame of the objects (sprite*.obj): the origin is the object's place on the track, +y points
// away from the track surface (up at the bottom of the half-pipe), the front faces -z towards
// the oncoming player (the missile points +z, the way it flies). Units as the track's: the
// objects are 4 to 20 across, which keeps them within the game's 10-unit reach, and fliers
// hover about 3 above their place.
//   sprite1  enemy (kind 0): a saucer with a dome and a forward cannon
//   sprite2  enemy (kind 1): a crawling beetle, six legs and mandibles, no gun
//   sprite3  the player's missile (kind 2): body, nose cone, four fins, nozzle, along +z
//   sprite5  jumper (kind 3): a spiked ball on a coil spring, tall (up to y = 10.5) because the
//            game keeps its place 3 to 33 below the track and only the top clears the surface
//   sprite6  boss (kind 8): a wide armoured gunship with twin turrets and a battery of cannons
//   sprite7  enemy shot (kind 9): a spindle-shaped bolt along z with a ring round its middle
//   sprite8  enemy (kind 10): a delta-winged fighter with twin cannons
//   sprite9  obstacle (kind 13): a steel hedgehog of three crossed girders standing on its ends
//   sprite10 energy pickup (kind 14): a bold plus sign inside a ring, facing the player
//   sprite11 rapid-fire pickup (kind 15): three cartridges inside a ring, facing the player
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

constexpr double track_radius = 20;

// A frame whose x axis is world z: torus_x and cylinder_x around it give rings and rods along
// z, facing the player.
frame frame_along_z(v3 o) { return frame{o, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}; }

// A point of a circle around the z axis at angle a (radians from +x towards +y).
v3 around_z(double r, double a, double z) { return {r * std::cos(a), r * std::sin(a), z}; }

// An annular sector block around the z axis: radii r0..r1, angles a0..a1, depth z0..z1.
void sector_add(builder& b, double r0, double r1, double a0, double a1, double z0, double z1) {
    std::array<v3, 8> c;
    for (int i = 0; i < 8; ++i)
        c[i] = around_z(i & 1 ? r1 : r0, i & 2 ? a1 : a0, i & 4 ? z1 : z0);
    b.block(c);
}

obj_object gear() {
    builder b;
    b.obj.name = "gear";
    constexpr int segments = 60, teeth = 40, spokes = 10;
    constexpr double depth = 1.2;
    for (int k = 0; k < segments; ++k) {
        const double a0 = 2 * pi * k / segments, a1 = 2 * pi * (k + 1) / segments;
        sector_add(b, 21, 22.6, a0, a1, -depth, depth);  // inner rim
        sector_add(b, 27.9, 29.5, a0, a1, -depth, depth);  // outer rim
    }
    for (int k = 0; k < spokes; ++k) {
        const double a = 2 * pi * (k + 0.5) / spokes, w = 0.09;
        sector_add(b, 22.5, 28.0, a - w, a + w, -depth * 0.7, depth * 0.7);
    }
    for (int k = 0; k < teeth; ++k) {
        const double a = 2 * pi * k / teeth, root = 2 * pi / teeth * 0.28, tip = 2 * pi / teeth * 0.17;
        std::array<v3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const bool outer = i & 1;
            const double half = outer ? tip : root;
            c[i] = around_z(outer ? 31.5 : 29.4, a + (i & 2 ? half : -half), i & 4 ? depth : -depth);
        }
        b.block(c);
    }
    return b.obj;
}

// The trough as a grid of curved tiles, with a hole wherever the pattern says so; faces between
// two solid tiles are left out.
obj_object track_segment() {
    builder b;
    b.obj.name = "track";
    constexpr int around = 32, along = 20;
    constexpr double length = 60, outer = track_radius + 0.8;
    auto hole = [](int i, int k) {
        // Rows of slots between lanes, every other tile along z; the bottom lanes and the rims
        // stay solid.
        if (i < 2 || i >= around - 2 || (i >= 14 && i < 18)) return false;
        return k % 2 == 1 && (i % 4 == 1 || i % 4 == 2);
    };
    auto solid = [&](int i, int k) {
        if (i < 0 || i >= around || k < 0 || k >= along) return false;
        return !hole(i, k);
    };
    auto corner = [&](int i, int k, double r) {
        return around_z(r, -pi + pi * i / around, length * k / along);
    };
    for (int i = 0; i < around; ++i)
        for (int k = 0; k < along; ++k) {
            if (!solid(i, k)) continue;
            int v[8];
            for (int n = 0; n < 8; ++n)
                v[n] = b.add(corner(i + (n & 1), k + ((n >> 2) & 1), n & 2 ? outer : track_radius));
            const double mid = track_radius + 0.4;
            const v3 inside = lerp(corner(i, k, mid), corner(i + 1, k + 1, mid), 0.5);
            b.face_out(v[0], v[1], v[5], v[4], inside);  // the surface, facing the axis
            b.face_out(v[2], v[3], v[7], v[6], inside);  // the outside
            if (!solid(i - 1, k)) b.face_out(v[0], v[2], v[6], v[4], inside);
            if (!solid(i + 1, k)) b.face_out(v[1], v[3], v[7], v[5], inside);
            if (!solid(i, k - 1)) b.face_out(v[0], v[1], v[3], v[2], inside);
            if (!solid(i, k + 1)) b.face_out(v[4], v[5], v[7], v[6], inside);
        }
    // A toothed rack along each rim.
    for (double side : {-1.0, 1.0}) {
        const double x = side * (track_radius + 0.6);
        b.box(frame_at(x, 0.5, length / 2), 0.9, 0.5, length / 2);
        for (int t = 0; t < 30; ++t)
            b.tapered(frame_at(x, 1.0, length * (t + 0.5) / 30), 0.8, 0.6, 0.0, 0.8, 0.25, 0.7);
    }
    return b.obj;
}

// Saucer: a lens-shaped disc with a dome, a cannon under the front rim and three fins.
obj_object saucer() {
    builder b;
    b.obj.name = "saucer";
    const frame f = frame_at(0, 3, 0);
    b.cylinder_y(f, 3.4, 3.4, -0.15, 0.15, 20);
    b.cylinder_y(f, 1.5, 3.4, -1.0, -0.15, 20);
    b.cylinder_y(f, 3.4, 2.0, 0.15, 0.75, 20);
    b.ellipsoid(frame_at(0, 3.75, 0), 1.35, 1.0, 1.35, 14, 7);
    b.cylinder_x(frame_along_z({0, 2.45, -2.2}), 0.28, 1.4, 10);
    b.box(frame_at(0, 2.45, -1.0), 0.5, 0.35, 0.6);
    for (int k = 0; k < 3; ++k) {
        const double a = 2 * pi * k / 3 + pi / 2;
        const v3 out{std::cos(a), 0, std::sin(a)};
        b.bar(out * 3.1 + v3{0, 2.4, 0}, out * 3.6 + v3{0, 1.2, 0}, 0.1, 0.35, {-out.z, 0, out.x});
    }
    return b.obj;
}

// Beetle: an armoured body in two shells, a head with mandibles reaching forward (-z), six legs
// bent down to the track.
obj_object beetle() {
    builder b;
    b.obj.name = "beetle";
    b.ellipsoid(frame_at(0, 1.9, 0.8), 2.3, 1.35, 3.0, 14, 8);   // abdomen
    b.ellipsoid(frame_at(0, 2.0, -1.9), 1.7, 1.1, 1.3, 12, 6);   // thorax
    b.ellipsoid(frame_at(0, 1.9, -3.4), 1.0, 0.8, 0.9, 10, 6);   // head
    b.bar({0, 3.2, 3.6}, {0, 3.35, -1.0}, 0.08, 0.1);            // the seam between the wing cases
    for (double s : {-1.0, 1.0}) {
        b.bar({0.5 * s, 1.7, -4.0}, {0.9 * s, 1.6, -5.2}, 0.15, 0.15);
        b.bar({0.9 * s, 1.6, -5.2}, {0.35 * s, 1.5, -5.9}, 0.12, 0.12);
        b.bar({0.4 * s, 2.5, -4.0}, {1.2 * s, 3.6, -5.0}, 0.06, 0.06);  // feelers
        for (int k = 0; k < 3; ++k) {
            const double z = -2.2 + 1.6 * k;
            const v3 hip{1.4 * s, 1.6, z}, knee{3.3 * s, 2.5, z - 0.5 + 0.5 * k};
            const v3 foot{4.1 * s, 0.15, z - 1.0 + 1.0 * k};
            b.bar(hip, knee, 0.17, 0.17);
            b.bar(knee, foot, 0.13, 0.13);
        }
    }
    return b.obj;
}

// Missile: flies along +z; body radius 0.4, 4.2 long, centred 1 above the track.
obj_object missile() {
    builder b;
    b.obj.name = "missile";
    const double y = 1.0;
    b.cylinder_x(frame_along_z({0, y, 0}), 0.4, 1.6, 12);
    b.cylinder_y(frame_turn_x({0, y, 1.6}, 90), 0.4, 0.02, 0.0, 1.0, 12);   // nose cone
    b.cylinder_y(frame_turn_x({0, y, -1.6}, 90), 0.3, 0.4, -0.4, 0.0, 12);  // nozzle
    for (int k = 0; k < 4; ++k) {
        const double a = pi / 4 + pi / 2 * k;
        const v3 out{std::cos(a), std::sin(a), 0};
        std::array<v3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const double r = i & 1 ? 1.15 : 0.35, z = i & 1 ? (i & 2 ? -0.9 : -1.55) : (i & 2 ? -0.2 : -1.6);
            c[i] = v3{0, y, z} + out * r + v3{-out.y, out.x, 0} * (i & 4 ? 0.05 : -0.05);
        }
        b.block(c);
    }
    return b.obj;
}

// Jumper: a spiked ball on a coil spring standing on a base plate.
obj_object jumper() {
    builder b;
    b.obj.name = "jumper";
    b.cylinder_y(frame_at(0, 0, 0), 1.8, 1.6, 0.0, 0.4, 12);
    constexpr int turns = 5, per_turn = 10;
    constexpr double coil_r = 1.2, coil_top = 6.8;
    for (int s = 0; s < turns * per_turn; ++s) {
        auto at = [&](int n) {
            const double a = 2 * pi * n / per_turn;
            const double y = 0.4 + (coil_top - 0.4) * n / (turns * per_turn);
            return v3{coil_r * std::cos(a), y, coil_r * std::sin(a)};
        };
        b.bar(at(s), at(s + 1), 0.13, 0.13, {0, 1, 0});
    }
    const v3 ball{0, 8.6, 0};
    b.cylinder_y(frame_at(0, 0, 0), 1.3, 1.3, coil_top, 7.2, 12);
    b.ellipsoid(frame_at(ball.x, ball.y, ball.z), 1.9, 1.9, 1.9, 14, 8);
    // Spikes along the twelve directions of an icosahedron's corners.
    const double g = (1 + std::sqrt(5.0)) / 2;
    const v3 dirs[12] = {{0, 1, g}, {0, 1, -g}, {0, -1, g}, {0, -1, -g}, {1, g, 0}, {1, -g, 0},
                         {-1, g, 0}, {-1, -g, 0}, {g, 0, 1}, {g, 0, -1}, {-g, 0, 1}, {-g, 0, -1}};
    for (const v3& d : dirs) {
        const v3 u = unit(d);
        if (u.y < -0.8) continue;  // the spring holds the ball there
        const frame f = frame_between(ball + u * 1.6, ball + u * 3.0);
        // A four-sided spike: a tapered box along the frame's z.
        std::array<v3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const double h = i & 4 ? 0.04 : 0.45;
            c[i] = f.at(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? 1 : 0);
        }
        b.block(c);
    }
    return b.obj;
}

// Boss: a wide armoured hull hovering over the track, a bridge with a visor and a crest, twin
// turrets, a main gun and a row of cannons in its front, engine pods at the sides.
obj_object boss() {
    builder b;
    b.obj.name = "boss";
    b.tapered(frame_at(0, 2.0, 0), 9.5, 5.5, 0.0, 7.5, 4.5, 4.5, 0, 0.5);     // hull
    b.tapered(frame_at(0, 0.8, 0), 6.5, 4.0, 0.0, 9.5, 5.5, 1.2);             // keel
    b.tapered(frame_at(0, 6.5, 1.0), 3.5, 3.0, 0.0, 2.4, 2.2, 2.2);           // bridge
    b.box(frame_turn_x({0, 7.6, -1.7}, -30), 2.0, 0.5, 0.3);                  // visor
    for (double s : {-1.0, 1.0}) {
        b.cylinder_y(frame_at(4.6 * s, 6.5, -0.5), 1.6, 1.3, 0.0, 1.2, 12);    // turret
        for (double dx : {-0.45, 0.45})
            b.cylinder_x(frame_along_z({4.6 * s + dx, 7.1, -3.6}), 0.25, 2.6, 8);
        b.cylinder_x(frame_along_z({11.0 * s, 2.6, 0.5}), 1.7, 4.5, 12);      // engine pod
        b.cylinder_y(frame_turn_x({11.0 * s, 2.6, -4.0}, 90), 0.6, 1.7, -1.4, 0.0, 12);
        b.bar({9.0 * s, 2.6, 0.5}, {9.9 * s, 2.6, 0.5}, 0.8, 0.8);
    }
    for (int k = 0; k < 5; ++k)
        b.cylinder_x(frame_along_z({-4.0 + 2.0 * k, 2.6, -6.6}), 0.35, 1.4, 8);
    // The main gun under the bridge, with a muzzle brake, and a crest of armour fins.
    b.cylinder_x(frame_along_z({0, 4.8, -6.0}), 0.75, 2.8, 12);
    b.cylinder_x(frame_along_z({0, 4.8, -8.9}), 1.05, 0.35, 12);
    for (int k = -1; k <= 1; ++k) {
        std::array<v3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const double z = i & 2 ? (i & 1 ? 3.0 : 1.6) : (i & 1 ? 3.2 : -0.4);
            c[i] = {1.4 * k + (i & 4 ? 0.12 : -0.12), i & 2 ? 11.0 - std::abs(k) : 8.6, z};
        }
        b.block(c);
    }
    return b.obj;
}

// Enemy shot: a spindle along z with a ring round its middle, 3 above its place.
obj_object bolt() {
    builder b;
    b.obj.name = "bolt";
    const v3 c{0, 3, 0};
    b.cylinder_y(frame_turn_x(c, 90), 0.8, 0.02, 0.0, 1.8, 10);
    b.cylinder_y(frame_turn_x(c, -90), 0.8, 0.02, 0.0, 1.0, 10);
    b.torus_x(frame_along_z(c), 1.1, 0.16, 16, 6);
    return b.obj;
}

// Fighter: a delta wing with a raised cockpit, twin cannons forward and two tail fins.
obj_object fighter() {
    builder b;
    b.obj.name = "fighter";
    const double y = 3;
    b.prism_convex(frame_turn_x({0, y, 0}, 90), {{0, -4.2}, {4.6, 2.2}, {3.6, 2.8}, {-3.6, 2.8}, {-4.6, 2.2}}, -0.18,
            0.18);  // wing, nose towards -z
    b.tapered(frame_turn_x({0, y, 3.0}, -90), 0.9, 0.55, 0.0, 0.5, 0.35, 7.0);  // fuselage to the nose
    b.ellipsoid(frame_at(0, y + 0.55, -0.6), 0.55, 0.45, 1.3, 10, 6);           // cockpit
    for (double s : {-1.0, 1.0}) {
        b.cylinder_x(frame_along_z({1.6 * s, y - 0.25, -1.6}), 0.16, 1.6, 8);
        std::array<v3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const double z = i & 2 ? (i & 1 ? 2.8 : 2.0) : (i & 1 ? 2.8 : 0.8);
            c[i] = {1.2 * s + (i & 2 ? 0.35 * s : 0) + (i & 4 ? 0.06 : -0.06), y + (i & 2 ? 1.7 : 0.1), z};
        }
        b.block(c);
    }
    return b.obj;
}

// Obstacle: three girders crossed at right angles, turned so that it stands on three ends.
obj_object hedgehog() {
    builder b;
    b.obj.name = "hedgehog";
    // The cube diagonal (1, 1, 1) turned to point up: the girders lean 54.7 degrees from it.
    const v3 up = unit({1, 1, 1}), side = unit({1, -1, 0}), back = cross(up, side);
    const double half = 5.0, lift = half * std::sqrt(1.0 / 3.0) + 0.37;
    const v3 centre{0, lift, 0};
    const v3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const v3& a : axes) {
        const v3 d{dot(a, side), dot(a, up), dot(a, back)};
        b.bar(centre - d * half, centre + d * half, 0.45, 0.45, {0, 1, 0});
        // Flanges: the girders are I-beams seen from the ends.
        b.bar(centre - d * half, centre + d * half, 0.12, 0.8, {0, 1, 0});
    }
    return b.obj;
}

// Pickups: a ring facing the player (in the x-y plane), 2.6 across the middle, 3 above the
// place, with the symbol inside.
void pickup_ring_add(builder& b) { b.torus_x(frame_along_z({0, 3, 0}), 2.6, 0.35, 28, 8); }

obj_object energy_pickup() {
    builder b;
    b.obj.name = "energy";
    pickup_ring_add(b);
    b.box(frame_at(0, 3, 0), 1.7, 0.55, 0.45);
    b.box(frame_at(0, 3, 0), 0.55, 1.7, 0.45);
    return b.obj;
}

obj_object rapid_fire_pickup() {
    builder b;
    b.obj.name = "rapid_fire";
    pickup_ring_add(b);
    for (int k = -1; k <= 1; ++k) {
        const frame f = frame_at(0.9 * k, 1.6, 0);
        b.cylinder_y(f, 0.42, 0.42, 0.0, 0.25, 10);   // rim of the case
        b.cylinder_y(f, 0.36, 0.36, 0.25, 1.6, 10);   // case
        b.cylinder_y(f, 0.3, 0.05, 1.6, 2.7, 10);     // bullet
    }
    return b.obj;
}

bool game_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes/";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "gear.obj", {gear()}) && obj_write(dir + "gears2.obj", {track_segment()}) &&
           obj_write(dir + "sprite1.obj", {saucer()}) && obj_write(dir + "sprite2.obj", {beetle()}) &&
           obj_write(dir + "sprite3.obj", {missile()}) && obj_write(dir + "sprite5.obj", {jumper()}) &&
           obj_write(dir + "sprite6.obj", {boss()}) && obj_write(dir + "sprite7.obj", {bolt()}) &&
           obj_write(dir + "sprite8.obj", {fighter()}) && obj_write(dir + "sprite9.obj", {hedgehog()}) &&
           obj_write(dir + "sprite10.obj", {energy_pickup()}) &&
           obj_write(dir + "sprite11.obj", {rapid_fire_pickup()});
}

asset_generator game_meshes("game meshes", game_meshes_write);

}  // namespace
