// The opening scene's meshes: the hexagonal tile, the standing wall with its plinth and ground,
// the wall that bursts into tetrahedral shards, and the room block.
//
// The scene places the wall meshes with a translation of (0, 57, -16.4) and looks at the tile
// field (in the x-z plane around the origin, screen-up = +z) from large +y, so the shard wall is
// laid out in world terms below and shifted into file coordinates when written. It is a thick
// wall with a window in the middle through which the tiles stay visible; the points from which
// the scene's shard waves start lie inside its outline.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/vec_math.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"
#include "tools/assetgen/procedural.h"
#include "tools/assetgen/solid_builder.h"

namespace {

v3 vertex_at(const obj_object& o, int i) {
    return {o.vertices[i].x, o.vertices[i].y, o.vertices[i].z};
}

// Adds a triangle or quad (d < 0: triangle) wound so that it faces away from `inside`: the
// program takes a face's normal from its first three corners, counter-clockwise = front.
void face_add_outward(obj_object& o, int a, int b, int c, int d, const v3& inside) {
    const v3 p0 = vertex_at(o, a), p1 = vertex_at(o, b), p2 = vertex_at(o, c);
    v3 centre{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
    const bool outward = dot(cross(p1 - p0, p2 - p0), centre - inside) >= 0;
    if (d < 0) {
        if (outward) o.triangle_add(a, b, c);
        else o.triangle_add(a, c, b);
    } else {
        if (outward) o.quad_add(a, b, c, d);
        else o.quad_add(d, c, b, a);
    }
}

// An axis-aligned box with six outward quads.
void box_add(obj_object& o, double x0, double x1, double y0, double y1, double z0, double z1) {
    int v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = o.vertex_add(float(i & 1 ? x1 : x0), float(i & 2 ? y1 : y0), float(i & 4 ? z1 : z0));
    const v3 inside{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    face_add_outward(o, v[0], v[2], v[6], v[4], inside);  // x0
    face_add_outward(o, v[1], v[3], v[7], v[5], inside);  // x1
    face_add_outward(o, v[0], v[1], v[5], v[4], inside);  // y0
    face_add_outward(o, v[2], v[3], v[7], v[6], inside);  // y1
    face_add_outward(o, v[0], v[1], v[3], v[2], inside);  // z0
    face_add_outward(o, v[4], v[5], v[7], v[6], inside);  // z1
}

// The tile: a flat-topped hexagonal plate in the x-z plane, its bevelled face towards +y (the
// viewer). The scene scales it by 1.54, which makes the plate 2.8 wide across its flats, just
// inside the 2.9925 rows and the 2.6775 columns of its grid, so neighbours never overlap.
obj_object hex_tile() {
    const double outer = 1.05, inner = 0.80;
    const double y_face = 0.16, y_bevel = 0.07, y_back = -0.10;
    obj_object o;
    o.name = "hex_tile";
    int face[6], bevel[6], back[6];
    for (int k = 0; k < 6; ++k) {
        const double a = k * pi / 3.0;
        const double c = std::cos(a), s = std::sin(a);
        face[k] = o.vertex_add(float(inner * c), float(y_face), float(inner * s));
        bevel[k] = o.vertex_add(float(outer * c), float(y_bevel), float(outer * s));
        back[k] = o.vertex_add(float(outer * c), float(y_back), float(outer * s));
    }
    const v3 inside{0, 0.02, 0};
    face_add_outward(o, face[0], face[1], face[2], face[3], inside);
    face_add_outward(o, face[3], face[4], face[5], face[0], inside);
    for (int k = 0; k < 6; ++k) {
        const int n = (k + 1) % 6;
        face_add_outward(o, face[k], face[n], bevel[n], bevel[k], inside);
        face_add_outward(o, bevel[k], bevel[n], back[n], back[k], inside);
    }
    face_add_outward(o, back[0], back[1], back[2], back[3], inside);
    face_add_outward(o, back[3], back[4], back[5], back[0], inside);
    return o;
}

// Where the scene puts both walls.
const v3 wall_offset{0, 57, -16.4};

// The shard wall's outline in world terms: a thick wall with a window in the middle.
const std::vector<double> shard_x = {-176, -160, -144, -128, -112, -96, -80, -64, -48, -32, -16, 0,
                                     16,   32,   48,   64,   80,   96,  112, 128, 144, 160, 176};
const std::vector<double> shard_y = {-2, 12.5, 27, 41.5, 56};
const std::vector<double> shard_z = {-64, -51, -38, -22, -6, 10, 26, 42, 54, 66};
constexpr double window_x0 = -64, window_x1 = 64, window_z0 = -38, window_z1 = 42;

bool shard_cell_filled(int i, int k) {
    const double cx = 0.5 * (shard_x[i] + shard_x[i + 1]);
    const double cz = 0.5 * (shard_z[k] + shard_z[k + 1]);
    return !(cx > window_x0 && cx < window_x1 && cz > window_z0 && cz < window_z1);
}

bool on_plane(double v, const std::vector<double>& planes) {
    for (double p : planes)
        if (std::fabs(v - p) < 1e-9) return true;
    return false;
}

// Lattice corner of the shard wall, jittered so the shards look broken rather than diced. A
// corner on one of the wall's outer or window faces moves only within that face, which keeps
// the wall's surfaces flat until it bursts; neighbouring cells share corners, so the shards fit.
v3 shard_corner(int i, int j, int k) {
    v3 p{shard_x[i], shard_y[j], shard_z[k]};
    const int64_t key = (int64_t(i) * 64 + j) * 64 + k;
    const double jitter = 3.6;
    const bool flat_x = on_plane(p.x, {-176, -64, 64, 176});
    const bool flat_y = j == 0 || j + 1 == int(shard_y.size());
    const bool flat_z = on_plane(p.z, {-64, -38, 42, 66});
    if (!flat_x) p.x += jitter * (2 * lattice_unit(key, 1, 71) - 1);
    if (!flat_y) p.y += jitter * (2 * lattice_unit(key, 2, 71) - 1);
    if (!flat_z) p.z += jitter * (2 * lattice_unit(key, 3, 71) - 1);
    return p;
}

// One shard, moved from world terms into the wall's file coordinates.
obj_object shard_object(const std::array<v3, 4>& c, int index) {
    std::array<v3, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[i] = {c[i].x - wall_offset.x, c[i].y - wall_offset.y, c[i].z - wall_offset.z};
    return tetra_object(corners, "shard" + std::to_string(index));
}

std::vector<obj_object> shard_wall() {
    std::vector<obj_object> objects;
    for (int i = 0; i + 1 < int(shard_x.size()); ++i)
        for (int k = 0; k + 1 < int(shard_z.size()); ++k) {
            if (!shard_cell_filled(i, k)) continue;
            for (int j = 0; j + 1 < int(shard_y.size()); ++j) {
                v3 corner[8];
                for (int b = 0; b < 8; ++b)
                    corner[b] = shard_corner(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
                // Five tetrahedra per cell, the split mirrored on alternate cells so shared faces match.
                const auto& split = cell_tetrahedra((i + j + k) % 2);
                for (const auto& t : split)
                    objects.push_back(shard_object(
                        {corner[t[0]], corner[t[1]], corner[t[2]], corner[t[3]]}, int(objects.size())));
            }
        }
    // The last object of a mesh never becomes a piece: a small spare shard inside the plinth.
    objects.push_back(shard_object({v3{0, 20, -70}, v3{1, 20, -70}, v3{0, 21, -70},
                                    v3{0, 20, -69}},
                                   int(objects.size())));
    objects.back().name = "spare";
    return objects;
}

// The standing wall: posts and a beam behind the shards that remain when they have flown, and
// the plinth the wall stands on.
obj_object standing_wall() {
    obj_object o;
    o.name = "standing_wall";
    auto world_box = [&](double x0, double x1, double y0, double y1, double z0, double z1) {
        box_add(o, x0 - wall_offset.x, x1 - wall_offset.x, y0 - wall_offset.y, y1 - wall_offset.y,
                z0 - wall_offset.z, z1 - wall_offset.z);
    };
    for (double x : {-176.0, -120.0, -64.0, 64.0, 120.0, 176.0})
        world_box(x - 3, x + 3, -9, -2.5, -64, 74);
    world_box(-182, 182, -9, -2.5, 74, 80);
    world_box(-184, 184, -6, 60, -80, -64);
    return o;
}

// The room block, built y-up: the scene turns it so that its x runs along world y (the open
// front, +x, towards the viewer), y along world z and z along world x.
obj_object room_block() {
    obj_object o;
    o.name = "room";
    box_add(o, -55, 55, 0, 4, -75, 75);                 // floor
    box_add(o, -55, -20, 71, 75, -15, 15);              // roof around the skylight
    box_add(o, -55, 55, 71, 75, -75, -15);
    box_add(o, -55, 55, 71, 75, 15, 75);
    box_add(o, -55, -51, 4, 30, -75, 75);               // back wall with a window
    box_add(o, -55, -51, 55, 71, -75, 75);
    box_add(o, -55, -51, 30, 55, -75, -30);
    box_add(o, -55, -51, 30, 55, 30, 75);
    for (double z : {-75.0, 71.0}) {                    // side walls with a doorway
        box_add(o, -51, -10, 4, 71, z, z + 4);
        box_add(o, 25, 55, 4, 71, z, z + 4);
        box_add(o, -10, 25, 50, 71, z, z + 4);
    }
    box_add(o, 47, 55, 4, 71, -40, -32);                // front columns
    box_add(o, 47, 55, 4, 71, 32, 40);
    box_add(o, -20, 20, 4, 12, -20, 20);                // a plinth inside
    return o;
}

bool video_meshes_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir)) return false;
    return obj_write(dir + "/hex4.obj", {hex_tile()}) &&
           obj_write(dir + "/walls2.obj", {standing_wall()}) &&
           obj_write(dir + "/walls.obj", shard_wall()) &&
           obj_write(dir + "/room2.obj", {room_block()});
}

asset_generator video_meshes("video meshes", video_meshes_write);

}  // namespace
