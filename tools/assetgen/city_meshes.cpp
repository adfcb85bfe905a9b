// The city scene's meshes: a city of towers standing in water, the same city without the block
// that collapses, that block broken into tetrahedral shards, the water, and the tablet that
// stands on five of the towers.
//
// Frame: world units of the scene, which draws the city, the water and the shards without a
// transformation; +y up, the water surface at y = 0, the towers standing on plinths that reach
// below it. The layout is fixed around the places the scene uses:
// - the helicopter is parked with its origin (its skids) on the helipad roof
//   (base/city_layout.h), and the camera circles that roof from 7 to 16 units above it;
// - the tablets stand, origin at their base, on roofs at the five points the scene translates
//   them to (base/city_layout.h); each of those towers is built with its roof exactly there;
// - the helicopter flies low along x = -10 (y about 97 to 105, orbited by the camera at 6
//   units), so a canal runs the length of the city there;
// - it dives along x = -96 from (z -658, y 150) into the tower around the impact point
//   (base/city_layout.h), so the towers under that path stay low; the block that collapses is
//   that tower and every tower within 140 units of it west of the canal;
// - the views of the collapse look from (106..157, 126..105, -587..-510), from a low orbit at
//   y = 45 around (26, 150), from a wide orbit of radius 490 and from x = 276, so the towers
//   there stay low or out of the way (a bay runs along x = 245..305).
// The tablet itself is built in its own frame: origin at the middle of its base, face towards
// +z, about 10 wide and 17 tall.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/city_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/procedural.h"
#include "tools/assetgen/solid_builder.h"

namespace {

constexpr double base_y = -8;   // the plinths start below the water
constexpr double plinth_y = 2.5;
const v3 impact{city_layout::impact_x, city_layout::impact_y, city_layout::impact_z};
constexpr double block_radius = 140;

enum class tower_style { slab, octagon, twist, plain };

struct tower {
    double x, z;        // centre of the footprint
    double hx, hz;      // half sizes of the footprint
    double top;         // roof height (the flat roof the tablets and the helicopter stand on)
    tower_style style;
    uint32_t seed;
    bool roof_clear;    // keep the roof free for a tablet or the helicopter
    bool helipad;
    bool block;         // part of the block that collapses
};

// Towers the scene stands things on, and the one the helicopter hits.
std::vector<tower> special_towers() {
    using namespace city_layout;
    auto tablet_tower = [](int i, double half, tower_style style) {
        const tablet_place& p = tablets[i];
        return tower{p.x, p.z, half, half, p.y, style, uint32_t(12 + i), true, false, false};
    };
    return {
        {helipad_x, helipad_z, 19, 19, helipad_y, tower_style::slab, 11, true, true, false},
        tablet_tower(0, 11, tower_style::slab),
        tablet_tower(1, 13, tower_style::slab),
        tablet_tower(2, 12, tower_style::slab),
        tablet_tower(3, 13, tower_style::octagon),
        tablet_tower(4, 12, tower_style::slab),
        {-121, -404, 30, 26, 205, tower_style::plain, 17, false, false, true},  // around the impact
    };
}

// Regions where the lots are kept low (or empty, with a limit of 0) so the flights and the
// cameras pass: x0, x1, z0, z1, highest roof.
struct height_limit {
    double x0, x1, z0, z1, roof;
};
const height_limit limits[] = {
    {-34, 14, -1e9, 1e9, 0},          // the canal the helicopter follows
    {-117, -75, -740, -430, 95},      // under the dive
    {14, 200, -680, -440, 80},        // between the dive's camera and the impact
    {160, 240, -100, 0, 250},         // below the first orbit of the helipad (eye at y 285)
    {-1e9, 1e9, -1e9, 1e9, 255},      // nothing else rises past the helipad and tablet towers
};

bool footprints_meet(const tower& a, const tower& b, double gap) {
    return std::fabs(a.x - b.x) < a.hx + b.hx + gap && std::fabs(a.z - b.z) < a.hz + b.hz + gap;
}

// The low orbit around (26, 150) at eye height 45 (angle 5.2 to 5.8 radians, radius 140): no
// tower may stand within 14 units of it.
bool on_low_orbit(const tower& t) {
    for (double m = 5.2; m <= 5.801; m += 0.05) {
        const double ex = 26 + 140 * std::sin(m), ez = 150 + 140 * std::cos(m);
        const double dx = std::max(std::fabs(ex - t.x) - t.hx, 0.0);
        const double dz = std::max(std::fabs(ez - t.z) - t.hz, 0.0);
        if (dx * dx + dz * dz < 14 * 14) return true;
    }
    return false;
}

// The wide orbit of the collapse (radius 490 around the origin at eye height 260, from
// (-57, 476) round to (-475, 121)): towers keep 40 units inside it.
bool near_wide_orbit(const tower& t) {
    if (t.x > 0 || t.z < 0) return false;
    return std::sqrt(t.x * t.x + t.z * t.z) + std::max(t.hx, t.hz) > 450;
}

std::vector<tower> city_layout() {
    std::vector<tower> towers = special_towers();
    const size_t specials = towers.size();
    gen_rng rng(0xC17E);
    constexpr double pitch = 44;
    for (double gz = -720; gz <= 320; gz += pitch)
        for (double gx = -426; gx <= 430; gx += pitch) {
            tower t{};
            t.x = gx + rng.range(-4, 4);
            t.z = gz + rng.range(-4, 4);
            t.hx = rng.range(9, 16);
            t.hz = rng.range(9, 16);
            t.seed = uint32_t(rng.next() & 0xFFFF);
            const double pick = rng.unit(), keep = rng.unit();
            // Taller towers towards the middle of the city, a few needles among them; beyond
            // x = +-250 the city thins out into lower outskirts.
            const double mid_z = t.z + 200;
            const double centre = std::exp(-t.x * t.x / (2 * 160.0 * 160) - mid_z * mid_z / (2 * 330.0 * 330));
            double top = 30 + 170 * centre * std::pow(rng.unit(), 0.8) + 40 * rng.unit();
            if (rng.unit() < 0.06) top += 60;
            t.style = pick < 0.5    ? tower_style::slab
                      : pick < 0.78 ? tower_style::octagon
                                    : tower_style::twist;
            const double outskirts = std::max(std::fabs(t.x) - 250, 0.0) / 180;
            if (keep < outskirts) continue;
            // A bay between the city and its eastern outskirts keeps the last view's camera,
            // which runs along x = 276, in the open.
            if (t.x + t.hx > 245 && t.x - t.hx < 305) continue;
            if (near_wide_orbit(t)) continue;
            for (const height_limit& l : limits)
                if (t.x + t.hx > l.x0 && t.x - t.hx < l.x1 && t.z + t.hz > l.z0 && t.z - t.hz < l.z1)
                    top = std::min(top, l.roof);
            if (top < 24) continue;
            t.top = top;
            bool clear = !on_low_orbit(t);
            for (size_t s = 0; s < specials && clear; ++s)
                if (footprints_meet(t, towers[s], 6)) clear = false;
            if (!clear) continue;
            const double dx = t.x - impact.x, dz = t.z - impact.z;
            if (std::sqrt(dx * dx + dz * dz) < block_radius && t.x < -40) {
                t.block = true;
                t.style = tower_style::plain;
            }
            towers.push_back(t);
        }
    return towers;
}

// The storeys of a plain tower (the collapsing block): a wide lower part and a narrower top
// when the tower is tall, each an axis-aligned box from y0 to y1.
struct storey_box {
    double hx, hz, y0, y1;
};
std::vector<storey_box> plain_boxes(const tower& t) {
    if (t.top < 90) return {{t.hx, t.hz, base_y, t.top}};
    const double split = base_y + 0.74 * (t.top - base_y);
    return {{t.hx, t.hz, base_y, split}, {t.hx * 0.74, t.hz * 0.74, split, t.top}};
}

void parapet_add(builder& b, double x, double z, double hx, double hz, double y) {
    b.box(frame_at(x, y + 0.6, z - hz + 0.25), hx, 0.6, 0.25);
    b.box(frame_at(x, y + 0.6, z + hz - 0.25), hx, 0.6, 0.25);
    b.box(frame_at(x - hx + 0.25, y + 0.6, z), 0.25, 0.6, hz - 0.5);
    b.box(frame_at(x + hx - 0.25, y + 0.6, z), 0.25, 0.6, hz - 0.5);
}

// Roof fittings: plant rooms and a mast, in a corner when the roof must stay free.
void roof_add(builder& b, const tower& t, double hx, double hz, gen_rng& rng) {
    parapet_add(b, t.x, t.z, hx, hz, t.top);
    if (t.helipad) {
        // A raised pad ring and the letter H, a few centimetres proud of the roof.
        const frame pad = frame_at(t.x, t.top, t.z);
        for (int k = 0; k < 16; ++k) {
            const double a0 = 2 * pi * k / 16, a1 = 2 * pi * (k + 1) / 16;
            b.bar(pad.at(7.5 * std::cos(a0), 0.03, 7.5 * std::sin(a0)),
                  pad.at(7.5 * std::cos(a1), 0.03, 7.5 * std::sin(a1)), 0.3, 0.03, {0, 1, 0});
        }
        b.box(frame_at(t.x - 2, t.top + 0.03, t.z), 0.45, 0.03, 3);
        b.box(frame_at(t.x + 2, t.top + 0.03, t.z), 0.45, 0.03, 3);
        b.box(frame_at(t.x, t.top + 0.03, t.z), 1.6, 0.03, 0.45);
        return;
    }
    if (t.roof_clear) {
        b.box(frame_at(t.x + hx - 3, t.top + 1.5, t.z + hz - 3), 2, 1.5, 2);
        return;
    }
    const double px = rng.range(-0.3, 0.3) * hx, pz = rng.range(-0.3, 0.3) * hz;
    b.box(frame_at(t.x + px, t.top + 2, t.z + pz), hx * 0.35, 2, hz * 0.35);
    if (rng.unit() < 0.45) {
        const double h = rng.range(12, 30);
        b.bar({t.x + px, t.top + 4, t.z + pz}, {t.x + px, t.top + 4 + h, t.z + pz}, 0.35, 0.35);
    }
}

// A slab tower: up to three setbacks, a band at every floor slab, a flat roof.
void slab_tower_add(builder& b, const tower& t, gen_rng& rng) {
    const int tiers = t.top > 150 ? 3 : t.top > 70 ? 2 : 1;
    const double floor_h = rng.range(9, 13);
    const bool ribs = rng.unit() < 0.4;
    double y = plinth_y, hx = t.hx, hz = t.hz;
    for (int k = 0; k < tiers; ++k) {
        const double y1 = k + 1 == tiers ? t.top : plinth_y + (t.top - plinth_y) * (0.55 + 0.25 * k);
        b.box(frame_at(t.x, 0.5 * (y + y1), t.z), hx - 0.6, 0.5 * (y1 - y), hz - 0.6);
        // Vertical fins on the long faces of some towers.
        if (ribs)
            for (double u : {-0.5, 0.0, 0.5}) {
                b.box(frame_at(t.x + u * hx, 0.5 * (y + y1), t.z - hz + 0.4), 0.35, 0.5 * (y1 - y), 0.4);
                b.box(frame_at(t.x + u * hx, 0.5 * (y + y1), t.z + hz - 0.4), 0.35, 0.5 * (y1 - y), 0.4);
            }
        for (double fy = y + floor_h; fy < y1 - 3; fy += floor_h)
            b.box(frame_at(t.x, fy, t.z), hx, 0.4, hz);
        b.box(frame_at(t.x, y1 - 0.4, t.z), hx, 0.4, hz);  // roof slab
        y = y1;
        // Roofs that carry something keep most of their width.
        if (k + 1 < tiers) {
            hx *= t.roof_clear ? 0.9 : 0.78;
            hz *= t.roof_clear ? 0.9 : 0.78;
        }
    }
    roof_add(b, t, hx, hz, rng);
}

// An octagonal tower: shafts narrowing upwards with a ring at every few floors, and a crown
// (a flat roof when something must stand on it).
void octagon_tower_add(builder& b, const tower& t, gen_rng& rng) {
    const double r = std::min(t.hx, t.hz) * 1.05;
    const double ring_h = rng.range(14, 22);
    const bool crown = !t.roof_clear;
    const double shaft_top = crown ? t.top - std::min(0.12 * t.top, 18.0) : t.top;
    const frame f = frame_at(t.x, 0, t.z);
    double y = plinth_y, rr = r;
    while (y < shaft_top - 1) {
        const double y1 = std::min(y + ring_h, shaft_top);
        b.cylinder_y(f, rr * 0.92, rr * 0.9, y, y1, 8, pi / 8);
        if (y1 < shaft_top) b.cylinder_y(f, rr, rr, y1 - 0.6, y1 + 0.6, 8, pi / 8);
        y = y1;
        rr *= 0.985;
    }
    b.cylinder_y(f, rr, rr, shaft_top - 0.8, shaft_top, 8, pi / 8);
    if (crown) {
        b.cylinder_y(f, rr * 0.8, 0.5, shaft_top, t.top, 8, pi / 8);
        if (rng.unit() < 0.6) b.bar({t.x, t.top - 1, t.z}, {t.x, t.top + rng.range(10, 25), t.z}, 0.3, 0.3);
    } else {
        // A round parapet: the roof itself stays flat at t.top.
        for (int k = 0; k < 8; ++k) {
            const double a0 = pi / 8 + 2 * pi * k / 8, a1 = a0 + 2 * pi / 8;
            b.bar({t.x + rr * 0.95 * std::cos(a0), t.top + 0.6, t.z + rr * 0.95 * std::sin(a0)},
                  {t.x + rr * 0.95 * std::cos(a1), t.top + 0.6, t.z + rr * 0.95 * std::sin(a1)}, 0.25,
                  0.6, {0, 1, 0});
        }
    }
}

// A twisting tower: floors turned a little further each, on a core.
void twist_tower_add(builder& b, const tower& t, gen_rng& rng) {
    const double s = std::min(t.hx, t.hz);
    const double floor_h = rng.range(8, 11), turn = rng.range(2.5, 5) * (rng.unit() < 0.5 ? -1 : 1);
    b.box(frame_at(t.x, 0.5 * (plinth_y + t.top), t.z), s * 0.45, 0.5 * (t.top - plinth_y), s * 0.45);
    int k = 0;
    for (double y = plinth_y; y + floor_h <= t.top + 0.01; y += floor_h, ++k) {
        const frame f = frame_turn_y({t.x, y, t.z}, turn * k);
        b.tapered(f, s * 0.82, s * 0.82, 0.0, s * 0.82, s * 0.82, 0.7);
        b.tapered(f, s * 0.74, s * 0.74, 0.7, s * 0.74, s * 0.74, floor_h);
    }
    b.box(frame_at(t.x, t.top + 1.5, t.z), s * 0.3, 1.5, s * 0.3);
}

void plain_tower_add(builder& b, const tower& t) {
    for (const storey_box& s : plain_boxes(t))
        b.box(frame_at(t.x, 0.5 * (s.y0 + s.y1), t.z), s.hx, 0.5 * (s.y1 - s.y0), s.hz);
}

void tower_add(builder& b, const tower& t) {
    gen_rng rng(t.seed * 7919ull + 3);
    if (t.style != tower_style::plain)
        b.box(frame_at(t.x, 0.5 * (base_y + plinth_y), t.z), t.hx + 2, 0.5 * (plinth_y - base_y), t.hz + 2);
    switch (t.style) {
    case tower_style::slab: slab_tower_add(b, t, rng); break;
    case tower_style::octagon: octagon_tower_add(b, t, rng); break;
    case tower_style::twist: twist_tower_add(b, t, rng); break;
    case tower_style::plain: plain_tower_add(b, t); break;
    }
}

obj_object city(const std::vector<tower>& towers, bool with_block) {
    builder b;
    b.obj.name = "city";
    for (const tower& t : towers)
        if (with_block || !t.block) tower_add(b, t);
    // Quays along both banks of the canal.
    for (double x : {-36.0, 16.0}) b.box(frame_at(x, -2.5, -200), 2, 5, 540);
    return b.obj;
}

// The collapsing block as shards of about 14 units, the tower that is hit first.
std::vector<obj_object> block_shards(const std::vector<tower>& towers) {
    std::vector<obj_object> out;
    for (const tower& t : towers) {
        if (!t.block) continue;
        uint32_t seed = t.seed;
        for (const storey_box& s : plain_boxes(t)) {
            std::array<v3, 8> c;
            for (int i = 0; i < 8; ++i)
                c[i] = {t.x + (i & 1 ? s.hx : -s.hx), i & 2 ? s.y1 : s.y0, t.z + (i & 4 ? s.hz : -s.hz)};
            const auto cells = [](double size) { return std::max(1, int(std::lround(size / 14.0))); };
            block_shatter(out, c, cells(2 * s.hx), cells(s.y1 - s.y0), cells(2 * s.hz), 0.22, seed++);
        }
    }
    shards_close(out, {impact.x, base_y + 1, impact.z}, 0.5);
    return out;
}

// The water: a gently rippled sheet of triangles reaching far past the city on every side.
obj_object water() {
    obj_object o;
    o.name = "water";
    constexpr int n = 60;
    constexpr double x0 = -2300, z0 = -2500, size = 4600;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double y = 0.8 * (fbm2(i * 0.45, j * 0.45, 3, 41) - 0.5);
            o.vertex_add(float(x0 + size * i / n), float(y), float(z0 + size * j / n));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            // Counter-clockwise seen from above (+y).
            o.triangle_add(a, c, b);
            o.triangle_add(b, c, d);
        }
    return o;
}

// A stele: a slab with a rounded top and a raised panel on both faces, on a low base.
obj_object tablet() {
    builder b;
    b.obj.name = "tablet";
    auto outline = [](double half, double y0, double shoulder) {
        std::vector<std::pair<double, double>> p = {{-half, y0}, {half, y0}};
        for (int k = 0; k <= 12; ++k) {
            const double a = pi * k / 12;
            p.push_back({half * std::cos(a), shoulder + half * std::sin(a)});
        }
        return p;
    };
    b.box(frame_at(0, 0.5, 0), 3.6, 0.5, 1.3);
    b.prism_convex(frame{}, outline(5, 1, 12), -0.6, 0.6);
    b.prism_convex(frame{}, outline(4.2, 1.8, 12), -0.78, 0.78);
    return b.obj;
}

bool city_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    const std::vector<tower> towers = city_layout();
    return obj_write(dir + "/city1.obj", {city(towers, true)}) &&
           obj_write(dir + "/city_less.obj", {city(towers, false)}) &&
           obj_write(dir + "/citycrash.obj", block_shards(towers)) &&
           obj_write(dir + "/citywater.obj", {water()}) && obj_write(dir + "/tablet.obj", {tablet()});
}

asset_generator city_meshes("city meshes", city_meshes_write);

}  // namespace
