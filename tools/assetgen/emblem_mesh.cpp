// The closing scene's emblem: a hexagonal ring around a bold letter T (the show's initial) on a
// low plinth, broken into tetrahedral shards that fly together into it.
//
// Frame: the scene's units; the scene draws the shards translated by (0, 2, -19.5) and gathers
// them in an order set by their distance from the point where the train struck the truck
// (base/truck_layout.h), so the emblem is centred there: about 15 wide and 14 tall. Its plinth stands on y = -4, the floor of the shards' own
// simulation, where the scattered shards lie before they gather. The face looks along
// (sin 36, 0, cos 36), towards the path along which the camera passes it, +y up.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/truck_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

const v3 centre{truck_layout::impact_x, truck_layout::impact_y, truck_layout::impact_z};
constexpr double facing_deg = 36;
constexpr double ring_outer = 7.6, ring_width = 1.5;
constexpr double gap = 0.6;  // between the letter and the ring

// Emblem plane coordinates (u right, v up, w towards the viewer) to model coordinates.
v3 emblem_point(double u, double v, double w) {
    const double a = facing_deg * pi / 180;
    const v3 right{std::cos(a), 0, -std::sin(a)}, front{std::sin(a), 0, std::cos(a)};
    return centre + right * u + v3{0, v, 0} + front * w;
}

// A flat convex quad of the emblem's face (corners counter-clockwise from the lower left:
// (u, v) pairs) given depth w0..w1, broken into nu x nv x nw cells of shards.
void slab_shatter(std::vector<obj_object>& out, const std::array<std::array<double, 2>, 4>& q,
                  double w0, double w1, int nu, int nv, int nw, uint32_t seed) {
    // Block corner bits: 0 along u (q0->q1, q3->q2), 1 along v (bottom->top), 2 along w.
    const std::array<double, 2> quad_corner[4] = {q[0], q[1], q[3], q[2]};
    std::array<v3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const auto& p = quad_corner[i & 3];
        c[i] = emblem_point(p[0], p[1], i & 4 ? w1 : w0);
    }
    block_shatter(out, c, nu, nv, nw, 0.2, seed);
}

std::vector<obj_object> emblem_shards() {
    std::vector<obj_object> out;
    // The ring: six trapezoids between the outer and inner flat-topped hexagons.
    const double inner = ring_outer - ring_width / std::cos(pi / 6);
    for (int k = 0; k < 6; ++k) {
        const double a0 = k * pi / 3, a1 = (k + 1) * pi / 3;
        slab_shatter(out,
                     {{{inner * std::cos(a0), inner * std::sin(a0)},
                       {ring_outer * std::cos(a0), ring_outer * std::sin(a0)},
                       {ring_outer * std::cos(a1), ring_outer * std::sin(a1)},
                       {inner * std::cos(a1), inner * std::sin(a1)}}},
                     -1.0, 1.0, 2, 6, 3, 100 + k);
    }
    // The letter, standing 0.3 proud of the ring on both faces. The crossbar's ends run
    // parallel to the ring's upper sides, `gap` away from them; the stem stops `gap` above the
    // ring's lower side.
    const double flat = inner * std::cos(pi / 6);              // height of the inner flat sides
    const double side_offset = gap / std::sin(pi / 3);        // horizontal gap to a slanted side
    auto half_width_at = [&](double v) { return inner - v / std::tan(pi / 3) - side_offset; };
    const double bar_lo = 2.3, bar_hi = flat - gap, stem = 1.05;
    slab_shatter(out,
                 {{{-half_width_at(bar_lo), bar_lo},
                   {half_width_at(bar_lo), bar_lo},
                   {half_width_at(bar_hi), bar_hi},
                   {-half_width_at(bar_hi), bar_hi}}},
                 -1.3, 1.3, 6, 2, 3, 200);
    slab_shatter(out, {{{-stem, -flat + gap}, {stem, -flat + gap}, {stem, bar_lo}, {-stem, bar_lo}}},
                 -1.3, 1.3, 2, 7, 3, 201);
    // The plinth under the ring's lower side, down to the floor at y = -4.
    const double foot = -ring_outer * std::cos(pi / 6), floor_v = -4 - centre.y;
    slab_shatter(out, {{{-4.6, floor_v}, {4.6, floor_v}, {4.6, foot}, {-4.6, foot}}}, -1.6, 1.6, 6, 1,
                 2, 300);
    shards_close(out, emblem_point(0, 0.5 * (floor_v + foot), 0));
    return out;
}

bool emblem_mesh_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/outputobj.obj", emblem_shards());
}

asset_generator emblem_mesh("emblem mesh", emblem_mesh_write);

}  // namespace
