// The opening scene's generated meshes, read back through the program's reader: the tile fills
// its grid cell without touching its neighbours, the shard wall becomes a few thousand
// tetrahedral pieces around the scene's wave centres, and every solid faces outwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/debris.h"
#include "geometry/mesh.h"

namespace {

const std::string meshes = std::string(TALVERA_RUN_DIR) + "/meshes/";

mesh loaded(const std::string& name) {
    mesh m;
    mesh_load(m, (meshes + name).c_str(), -1);
    return m;
}

TEST(video_meshes, tile_fills_its_cell_without_overlapping_a_neighbour) {
    mesh hex = loaded("hex4.obj");
    ASSERT_EQ(hex.groups.size(), 1u);
    // Half-widths of the tile at the scene's scale 1.54, along z (rows 2.9925 apart) and along
    // the edge normal (cos 30, sin 30) towards the next column's tile at (2.6775, 1).
    const double scale = 1.54;
    double half_z = 0, half_edge = 0, half_x = 0;
    for (const quad_face& f : hex.groups[0])
        for (const vec3* p : {&f.p0, &f.p1, &f.p2, &f.p3}) {
            half_z = std::max(half_z, scale * std::fabs(p->z));
            half_x = std::max(half_x, scale * std::fabs(p->x));
            half_edge = std::max(half_edge, scale * std::fabs(0.8660254 * p->x + 0.5 * p->z));
        }
    EXPECT_LT(2 * half_z, 2.9925);
    EXPECT_GT(2 * half_z, 0.9 * 2.9925);
    EXPECT_LT(2 * half_edge, 0.8660254 * 2.6775 + 0.5 * 1.0);
    EXPECT_GT(2 * half_x, 2.6775);  // flat-topped: wider than a column, so the rows interlock
}

TEST(video_meshes, shard_wall_breaks_into_thousands_of_pieces_around_the_wave_centres) {
    mesh wall = loaded("walls.obj");
    for (const face_group& g : wall.groups) ASSERT_GE(g.size(), 2u);
    debris_build(wall, 0.05);
    EXPECT_EQ(wall.pieces.size(), wall.groups.size() - 1);
    EXPECT_GE(wall.pieces.size(), 2000u);
    EXPECT_LE(wall.pieces.size(), 6000u);

    vec3 lo = vec3_make(1e9f, 1e9f, 1e9f), hi = vec3_make(-1e9f, -1e9f, -1e9f);
    for (const debris_piece& p : wall.pieces) {
        lo = vec3_make(std::min(lo.x, p.rest_position.x), std::min(lo.y, p.rest_position.y),
                       std::min(lo.z, p.rest_position.z));
        hi = vec3_make(std::max(hi.x, p.rest_position.x), std::max(hi.y, p.rest_position.y),
                       std::max(hi.z, p.rest_position.z));
        // Outward normals: each face normal points away from the corner not on that face.
        static const int opposite[4] = {3, 2, 1, 0};
        for (int k = 0; k < 4; ++k) {
            const vec3& n = p.normals[k];
            const vec3& c = p.corners[opposite[k]];
            ASSERT_LT(n.x * c.x + n.y * c.y + n.z * c.z, 0) << "piece normal " << k << " faces inwards";
        }
    }
    // The wave centres of the scene (wall coordinates), with a margin of a few units for the
    // one at the very back of the wall.
    const float centres[][3] = {{90, -3, 43.6f}, {117, -43, -13.4f}, {-3, -13, 16.4f},
                                {-127, -9.5f, 10.6f}, {-155, -58.5f, 37.6f}};
    for (const auto& c : centres) {
        EXPECT_GE(c[0], lo.x - 8);
        EXPECT_LE(c[0], hi.x + 8);
        EXPECT_GE(c[1], lo.y - 8);
        EXPECT_LE(c[1], hi.y + 8);
        EXPECT_GE(c[2], lo.z - 8);
        EXPECT_LE(c[2], hi.z + 8);
    }
}

// Every face of the box-built meshes must face away from the solid it belongs to, or culling
// and lighting turn it inside out; a closed box's face normals sum to zero and each points away
// from the box centre.
TEST(video_meshes, standing_wall_and_room_faces_point_outwards) {
    for (const char* name : {"walls2.obj", "room2.obj"}) {
        mesh m = loaded(name);
        ASSERT_FALSE(m.groups.empty()) << name;
        const face_group& faces = m.groups[0];
        ASSERT_EQ(faces.size() % 6, 0u) << name;
        for (size_t box = 0; box < faces.size(); box += 6) {
            vec3 centre = vec3_make(0, 0, 0);
            for (size_t i = box; i < box + 6; ++i)
                centre = centre + (faces[i].p0 + faces[i].p2) * 0.5f;
            centre = centre * (1.0f / 6);
            for (size_t i = box; i < box + 6; ++i) {
                const vec3 n = quad_face_normal(faces[i]);
                const vec3 mid = (faces[i].p0 + faces[i].p2) * 0.5f - centre;
                EXPECT_GT(n.x * mid.x + n.y * mid.y + n.z * mid.z, 0) << name << " face " << i;
            }
        }
    }
}

}  // namespace
