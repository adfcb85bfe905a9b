// The helicopter of the city scene, the closing scene and the game: the intact machine, the
// damaged one, the shards its broken nose sheds, and the damaged main rotor.
//
// Frame of all four files: units of about a metre; the origin on the ground under the main
// rotor mast, so the skids stand on y = 0 (the city parks the machine with its origin on a
// tower roof; in the game the origin is its place on the track); +y up; the nose towards -x and the
// tail towards +x (the scenes turn the machine 90 degrees about y to fly it along +z, and the
// damaged nose is the low-x end that sheds its shards first). The main rotor turns about the
// y axis through the origin; the tail rotor sits on the -z side of the fin and turns about the
// z axis through its hub, where the scenes pivot it (base/helicopter_layout.h). The machine is
// 14.2 long from the nose, the main rotor 11 across.
//
//   helicopter.obj   groups: 0 tail rotor, 1 main rotor, 2 body
//   hellicrash2.obj  groups: 0 body with the nose broken open, 1 damaged main rotor, 2 tail rotor
//                    with a broken blade
//   Hellidist.obj    one tetrahedral shard per object: the skin of the nose in front of the
//                    cabin's rear bulkhead, so that the damaged body and the shards at rest show
//                    the whole machine, and the body's open nose shows where shards fell away
//   helix.obj        group 0: the damaged main rotor (hub at the mast head, blades bent)
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/helicopter_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

const v3 tail_hub{helicopter_layout::tail_hub_x, helicopter_layout::tail_hub_y, helicopter_layout::tail_hub_z};
constexpr double hub_y = helicopter_layout::rotor_hub_y;  // height of the main rotor blades
constexpr double rotor_radius = 5.5;
constexpr double break_x = -1.5;         // the damaged body ends here; the shards cover the rest

// The fuselage cross-sections, nose to tail: cabin, then the boom rising to the tail rotor.
const std::vector<loft_section> fuselage = {
    {helicopter_layout::nose_x, 1.30, 0, 0.10, 0.10}, {-4.10, 1.28, 0, 0.42, 0.48}, {-3.80, 1.32, 0, 0.66, 0.76},
    {-3.30, 1.40, 0, 0.84, 0.95}, {-2.50, 1.48, 0, 0.94, 1.05}, {-1.50, 1.52, 0, 0.97, 1.08},
    {-0.40, 1.55, 0, 0.96, 1.07}, {0.60, 1.60, 0, 0.90, 1.00},  {1.50, 1.78, 0, 0.66, 0.76},
    {2.30, 2.02, 0, 0.40, 0.46},  {4.50, 2.30, 0, 0.27, 0.30},  {7.00, 2.58, 0, 0.20, 0.22},
    {9.00, 2.80, 0, 0.15, 0.17},  {9.40, 2.84, 0, 0.12, 0.13},
};
constexpr int fuselage_sides = 16;
constexpr double fuselage_round = 2.6;

// The fuselage's cross-section at any x inside its length (linear between the listed ones, so
// points of an interpolated section lie on the loft's faces).
loft_section fuselage_at(double x) {
    for (size_t k = 0; k + 1 < fuselage.size(); ++k) {
        const loft_section &a = fuselage[k], &b = fuselage[k + 1];
        if (x <= b.x || k + 2 == fuselage.size()) {
            const double t = (x - a.x) / (b.x - a.x);
            return {x, a.y + (b.y - a.y) * t, 0, a.half_width + (b.half_width - a.half_width) * t,
                    a.half_height + (b.half_height - a.half_height) * t};
        }
    }
    return fuselage.back();
}

// A point of a section's rim, as builder::loft places it (corner i of `sides`), pulled in by
// `inset` towards the section's centre.
v3 rim_point(const loft_section& s, int i, double inset = 0) {
    const double a = 2 * pi * i / fuselage_sides;
    const double c = std::cos(a), sn = std::sin(a);
    const double cy = std::copysign(std::pow(std::fabs(c), 2.0 / fuselage_round), c);
    const double cz = std::copysign(std::pow(std::fabs(sn), 2.0 / fuselage_round), sn);
    const double hh = std::max(s.half_height - inset, 0.02), hw = std::max(s.half_width - inset, 0.02);
    return {s.x, s.y + hh * cy, s.z + hw * cz};
}

std::vector<loft_section> fuselage_from(double x0) {
    std::vector<loft_section> out = {fuselage_at(x0)};
    for (const loft_section& s : fuselage)
        if (s.x > x0 + 1e-9) out.push_back(s);
    return out;
}

// Window frames standing a little proud of the skin: the windscreen's centre post, the sills
// along both sides and the door posts, each a chain of thin bars over the loft (only the parts
// behind x_from, so the damaged body keeps its door posts).
void window_frames_add(builder& b, double x_from) {
    auto chain = [&](const std::vector<std::pair<double, int>>& points) {
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            if (points[k].first < x_from || points[k + 1].first < x_from) continue;
            b.bar(rim_point(fuselage_at(points[k].first), points[k].second, -0.03),
                  rim_point(fuselage_at(points[k + 1].first), points[k + 1].second, -0.03), 0.035, 0.035);
        }
    };
    chain({{-4.0, 0}, {-3.6, 0}, {-3.0, 0}, {-2.2, 0}, {-1.5, 0}});
    for (int side : {4, 12}) {
        chain({{-4.05, side}, {-3.6, side}, {-3.0, side}, {-2.2, side}, {-1.5, side}, {-0.3, side}});
        const int up = side == 4 ? 1 : -1;
        for (double x : {-1.5, -0.3})
            chain({{x, side}, {x, side - up}, {x, side - 2 * up}, {x, side - 3 * up}, {x, 0}});
    }
}

// Engine cowling, mast, exhaust; `damaged` tears the cowling open and bends the exhaust.
void engine_add(builder& b, bool damaged) {
    if (!damaged) {
        b.tapered(frame_at(0.5, 2.45, 0), 1.45, 0.62, 0.0, 1.2, 0.46, 0.55);
        b.cylinder_x(frame_at(2.05, 2.75, 0), 0.17, 0.22, 8);
    } else {
        b.tapered(frame_at(-0.2, 2.45, 0), 0.75, 0.62, 0.0, 0.6, 0.46, 0.55);  // front half
        b.cylinder_x(frame_at(1.1, 2.7, 0.12), 0.3, 0.55, 8);                  // bared engine
        b.bar({1.7, 2.75, 0}, {2.3, 3.05, 0.35}, 0.13, 0.13);                  // bent exhaust
    }
    b.cylinder_y(frame_at(0, 0, 0), 0.12, 0.12, 2.9, 3.3, 8);
}

// Horizontal stabiliser with end plates, vertical and ventral fins, the tail rotor gearbox.
void tail_add(builder& b, bool damaged) {
    if (!damaged) {
        b.box(frame_at(7.0, 2.55, 0), 0.34, 0.035, 1.2);
        for (double z : {-1.2, 1.2}) b.box(frame_at(7.1, 2.62, z), 0.3, 0.24, 0.03);
    } else {
        // One half torn off, the other drooping.
        b.bar({7.0, 2.55, 0}, {7.1, 2.2, 1.1}, 0.34, 0.035, {1, 0, 0});
    }
    const double lean = damaged ? 0.35 : 0.0;  // the damaged fin's top is bent sideways
    auto fin = [&](std::vector<std::pair<double, double>> outline, double top_lean) {
        std::array<v3, 8> c;
        // A thin slab from the outline (bottom edge, then top edge), 0.1 thick.
        const auto& p = outline;
        const std::pair<double, double> q[4] = {p[0], p[1], p[3], p[2]};
        for (int i = 0; i < 8; ++i) {
            const auto& pt = q[(i & 1) + ((i >> 1) & 1) * 2];
            const double z = (i & 4 ? 0.05 : -0.05) + ((i >> 1) & 1) * top_lean;
            c[i] = {pt.first, pt.second, z};
        }
        b.block(c);
    };
    fin({{8.55, 2.75}, {9.45, 2.75}, {9.95, 4.25}, {9.5, 4.3}}, lean);
    fin({{8.8, 2.75}, {9.4, 2.75}, {helicopter_layout::fin_x, 1.95}, {9.35, 1.9}}, 0);
    b.box(frame_at(tail_hub.x, tail_hub.y, -0.05), 0.2, 0.16, 0.12);
}

// Skids on cross tubes; the damaged machine has lost the rear of one skid and bent the other.
void skids_add(builder& b, bool damaged) {
    for (double side : {-1.0, 1.0}) {
        const double z = 1.15 * side;
        const bool broken = damaged && side > 0;
        const double rear = broken ? -0.2 : 2.3;
        const double drop = damaged && !broken ? -0.25 : 0.0;
        b.bar({-2.6, 0.07, z}, {rear, 0.07 + drop, z}, 0.07, 0.07, {0, 0, 1});
        b.bar({-3.1, 0.38, z}, {-2.6, 0.07, z}, 0.07, 0.07, {0, 0, 1});
        for (double x : {-1.4, 1.0}) {
            if (broken && x > 0) continue;
            const double y = x > 0 ? 0.07 + drop * (x + 2.6) / (rear + 2.6) : 0.07;
            b.bar({x, y, z}, {x, 0.62, 0.8 * side}, 0.05, 0.05, {1, 0, 0});
        }
    }
    for (double x : {-1.4, 1.0}) b.bar({x, 0.62, -0.8}, {x, 0.62, 0.8}, 0.05, 0.05, {1, 0, 0});
}

void rotor_hub_add(builder& b) {
    b.cylinder_y(frame_at(0, 0, 0), 0.26, 0.2, 3.3, 3.52, 10);
    b.box(frame_at(0, hub_y, 0), 0.42, 0.06, 0.42);
}

// One blade from the hub outwards at `deg` degrees about y, following `bend` (a list of
// (distance from the axis, height) points, so a blade can droop or fold), with a chord of
// 2 * half_chord (0.32 for a whole blade).
void blade_add(builder& b, double deg, const std::vector<std::pair<double, double>>& bend,
               double half_chord = 0.16) {
    const double a = deg * pi / 180.0;
    const v3 dir{std::cos(a), 0, std::sin(a)}, side{-std::sin(a), 0, std::cos(a)};
    for (size_t k = 0; k + 1 < bend.size(); ++k) {
        const v3 p0 = dir * bend[k].first + v3{0, bend[k].second, 0};
        const v3 p1 = dir * bend[k + 1].first + v3{0, bend[k + 1].second, 0};
        b.bar(p0, p1, half_chord, 0.025, side);
    }
}

obj_object main_rotor() {
    builder b;
    b.obj.name = "main_rotor";
    rotor_hub_add(b);
    for (int k = 0; k < 4; ++k) blade_add(b, 45 + 90 * k, {{0.2, hub_y}, {rotor_radius, hub_y - 0.08}});
    return b.obj;
}

// Bent and broken blades: one droops, one folds down half-way, one is snapped off, one twists up.
obj_object damaged_rotor() {
    builder b;
    b.obj.name = "damaged_rotor";
    rotor_hub_add(b);
    blade_add(b, 45, {{0.2, hub_y}, {3.0, hub_y - 0.25}, {rotor_radius, hub_y - 0.9}});
    blade_add(b, 135, {{0.2, hub_y}, {2.6, hub_y - 0.05}, {3.6, hub_y - 1.4}, {4.6, hub_y - 2.0}});
    blade_add(b, 225, {{0.2, hub_y}, {2.3, hub_y - 0.06}});
    blade_add(b, 225, {{2.3, hub_y - 0.06}, {2.75, hub_y - 0.12}}, 0.07);  // the jagged stump
    blade_add(b, 315, {{0.2, hub_y}, {2.8, hub_y + 0.1}, {rotor_radius - 0.3, hub_y + 0.55}});
    return b.obj;
}

// Two blades turning about the z axis through the hub; `broken` snaps one of them short.
obj_object tail_rotor(bool broken) {
    builder b;
    b.obj.name = "tail_rotor";
    b.cylinder_y(frame_turn_x(tail_hub, 90), 0.1, 0.1, -0.08, 0.34, 8);  // shaft along -z .. hub
    for (int k = 0; k < 2; ++k) {
        const double a = (30 + 180 * k) * pi / 180.0;
        const double reach = broken && k == 1 ? 0.45 : 1.0;
        const v3 dir{std::cos(a), std::sin(a), 0};
        b.bar(tail_hub + dir * 0.08, tail_hub + dir * reach, 0.02, 0.085, {0, 0, 1});
    }
    return b.obj;
}

obj_object body(bool damaged) {
    builder b;
    b.obj.name = damaged ? "damaged_body" : "body";
    if (!damaged) {
        b.loft(frame{}, fuselage, fuselage_sides, fuselage_round);
        window_frames_add(b, fuselage.front().x);
    } else {
        // The nose is gone in front of the cabin's rear bulkhead (the loft's closed front end);
        // a floor, two seats and the instrument console show through the hole.
        b.loft(frame{}, fuselage_from(break_x), fuselage_sides, fuselage_round);
        b.box(frame_at(-2.5, 0.78, 0), 1.0, 0.06, 0.6);
        for (double z : {-0.42, 0.42}) {
            b.box(frame_at(-2.1, 0.95, z), 0.3, 0.25, 0.28);
            b.tapered(frame_at(-1.78, 1.2, z), 0.08, 0.28, 0.0, 0.06, 0.24, 0.85, 0.1, 0);
        }
        b.tapered(frame_turn_z({-3.3, 0.84, 0}, -20), 0.25, 0.55, 0.0, 0.14, 0.45, 0.5);
        window_frames_add(b, break_x);
    }
    engine_add(b, damaged);
    tail_add(b, damaged);
    skids_add(b, damaged);
    return b.obj;
}

// The nose skin in front of the bulkhead, 0.18 thick, broken into cells of about 0.35 x 0.4
// with five shards each, and a cone of shards closing the tip.
std::vector<obj_object> nose_shards() {
    std::vector<obj_object> out;
    const double inset = 0.18;
    const std::vector<double> stations = {-4.10, -3.95, -3.80, -3.55, -3.30, -2.90, -2.50, -2.00, break_x};
    for (size_t k = 0; k + 1 < stations.size(); ++k) {
        const loft_section a = fuselage_at(stations[k]), b = fuselage_at(stations[k + 1]);
        for (int i = 0; i < fuselage_sides; ++i) {
            const int j = (i + 1) % fuselage_sides;
            // Block corners: bit 0 along the rim, bit 1 outwards, bit 2 along x.
            std::array<v3, 8> c;
            for (int n = 0; n < 8; ++n) {
                const loft_section& s = n & 4 ? b : a;
                c[n] = rim_point(s, n & 1 ? j : i, n & 2 ? 0 : inset);
            }
            block_shatter(out, c, 1, 1, 1, 0, 0);
        }
    }
    const loft_section tip = fuselage.front(), first = fuselage_at(stations.front());
    const v3 axis{first.x, first.y, first.z}, point{tip.x, tip.y, tip.z};
    for (int i = 0; i < fuselage_sides; ++i) {
        const int j = (i + 1) % fuselage_sides;
        out.push_back(tetra_object({point, rim_point(first, i), rim_point(first, j), axis},
                                   "shard" + std::to_string(out.size())));
    }
    shards_close(out, {break_x + 0.5, 1.5, 0});
    return out;
}

bool helicopter_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/helicopter.obj", {tail_rotor(false), main_rotor(), body(false)}) &&
           obj_write(dir + "/hellicrash2.obj", {body(true), damaged_rotor(), tail_rotor(true)}) &&
           obj_write(dir + "/Hellidist.obj", nose_shards()) &&
           obj_write(dir + "/helix.obj", {damaged_rotor()});
}

asset_generator helicopter_meshes("helicopter meshes", helicopter_meshes_write);

}  // namespace
