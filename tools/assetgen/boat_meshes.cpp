// The boat scene's meshes: the motor boat (which also rides the train's flat wagon in the
// truck and rail scenes and falls through the city) and the hexagonal tile of the field it
// rocks on.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/boat_layout.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/solid_builder.h"

namespace {

// Boat frame (boat.obj): units scene units, the bow towards +z, y up, x across, the origin on
// the centre line a little below the deck, under the wheelhouse. The keel reaches down to
// y = -1, which is where the boat scene's lift of 1 sets it on the tiles; the two lamps on the
// wheelhouse roof are at (0, 1.6, -0.2), where the scene hangs their glows. About 7 long with its outboard
// motor, 2.3 wide, so it fits the flat wagon that carries it 35 behind the train's origin.
//
// The hull is lofted through cross-sections from the transom to the stem; each section runs
// counter-clockwise seen from ahead: keel, the starboard (+x) bilge and topside, across the
// cambered deck, down the port side.
std::vector<v3> hull_section(double z, double half_beam, double depth, double sheer) {
    const double w = half_beam, d = depth;
    const std::vector<std::array<double, 2>> shape = {
        {0.0, -1.0}, {0.32, -0.86}, {0.66, -0.6}, {0.9, -0.28}, {1.0, 0.15},   {1.0, 1.0},    {0.5, 1.06},
        {0.0, 1.08}, {-0.5, 1.06},  {-1.0, 1.0},  {-1.0, 0.15}, {-0.9, -0.28}, {-0.66, -0.6}, {-0.32, -0.86}};
    std::vector<v3> ring;
    for (const auto& p : shape) {
        // Below the waterline the section scales with the depth, above it with the sheer.
        const double y = p[1] < 0 ? p[1] * d : p[1] * sheer;
        ring.push_back({p[0] * w, y, z});
    }
    return ring;
}

std::vector<obj_object> motor_boat() {
    builder hull;
    hull.obj.name = "hull";
    // Stations from the transom to the stem: (z, half beam, depth, sheer height).
    const std::array<double, 4> stations[] = {
        {-3.0, 1.02, 0.62, 0.34}, {-2.0, 1.12, 0.86, 0.34}, {-0.5, 1.15, 0.98, 0.36}, {1.0, 1.12, 1.0, 0.4},
        {2.1, 0.92, 0.92, 0.47},  {2.9, 0.58, 0.78, 0.56},  {3.35, 0.2, 0.55, 0.64},  {3.45, 0.03, 0.3, 0.66},
    };
    std::vector<std::vector<v3>> rings;
    for (const auto& s : stations) rings.push_back(hull_section(s[0], s[1], s[2], s[3]));
    hull.loft(rings);
    // Rubbing strake along both sides, a bow rail on stanchions.
    for (double side : {-1.0, 1.0}) {
        hull.bar({side * 1.05, 0.3, -2.9}, {side * 1.17, 0.34, -0.5}, 0.05, 0.04, {0, 1, 0});
        hull.bar({side * 1.17, 0.34, -0.5}, {side * 1.13, 0.4, 1.0}, 0.05, 0.04, {0, 1, 0});
        hull.bar({side * 1.13, 0.4, 1.0}, {side * 0.94, 0.47, 2.1}, 0.05, 0.04, {0, 1, 0});
        hull.bar({side * 0.94, 0.47, 2.1}, {side * 0.6, 0.56, 2.9}, 0.05, 0.04, {0, 1, 0});
        for (auto [x, z] : {std::pair{0.95, 1.3}, std::pair{0.75, 2.3}})
            hull.bar({side * x, 0.4, z}, {side * x, 0.95, z}, 0.025, 0.025, {1, 0, 0});
        hull.bar({side * 0.95, 0.95, 1.3}, {side * 0.75, 0.95, 2.3}, 0.025, 0.025, {0, 1, 0});
        hull.bar({side * 0.75, 0.95, 2.3}, {0, 1.0, 3.2}, 0.025, 0.025, {0, 1, 0});
    }

    builder cabin;
    cabin.obj.name = "wheelhouse";
    const frame world{};
    // Wheelhouse with a raked front, window posts, an overhanging roof and the lamp mast.
    const frame side_on{{0.82, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    cabin.prism(side_on, {{-1.7, 0.3, 0}, {0.55, 0.3, 0}, {0.25, 1.0, 0}, {0.05, 1.36, 0}, {-1.7, 1.36, 0}},
                0, 1.64);
    for (double x : {-0.84, -0.3, 0.3, 0.84}) cabin.bar({x, 1.0, 0.27}, {x, 1.36, 0.07}, 0.04, 0.03);
    cabin.box_span(world, {-0.86, 0.96, -1.72}, {0.86, 1.04, 0.3});
    cabin.box_span(world, {-0.92, 1.36, -1.85}, {0.92, 1.44, 0.2});
    cabin.box_span(world, {-0.05, 1.44, -0.25}, {0.05, 1.52, -0.15});
    cabin.box_span(world, {-0.28, 1.52, -0.27}, {0.28, 1.66, -0.13});
    // Outboard motor on the transom: cowling, leg and skeg.
    cabin.box_span(world, {-0.3, 0.25, -3.55}, {0.3, 0.95, -3.05});
    cabin.box_span(world, {-0.1, -0.85, -3.45}, {0.1, 0.25, -3.2});
    cabin.box_span(world, {-0.04, -1.0, -3.6}, {0.04, -0.85, -3.1});
    // Seat in the cockpit and a cleat on the foredeck.
    cabin.box_span(world, {-0.7, 0.34, -2.6}, {0.7, 0.62, -2.2});
    cabin.box_span(world, {-0.15, 0.72, 2.3}, {0.15, 0.8, 2.45});
    return {hull.obj, cabin.obj};
}

// Tile frame (hex.obj): units scene units, y up with the top face at y = 0, the corners on the
// x axis at the tile radius. The boat scene lays the tiles in rows 1.7 apart along x and 1.9
// apart along z (odd rows shifted by 1; base/boat_layout.h), so this hexagon (1.73 across the
// flats) leaves a gap of about 0.2 to each neighbour; it is 1.2 deep, so raised rows show their
// sides.
std::vector<obj_object> field_tile() {
    using namespace boat_layout;
    builder b;
    b.obj.name = "tile";
    b.lathe(frame{}, {{0, -tile_depth}, {tile_radius, -tile_depth}, {tile_radius, -0.12}, {0.86, 0}, {0, 0}}, 6);
    return {b.obj};
}

bool boat_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/boat.obj", motor_boat()) && obj_write(dir + "/hex.obj", field_tile());
}

asset_generator boat_meshes("boat meshes", boat_meshes_write);

}  // namespace
