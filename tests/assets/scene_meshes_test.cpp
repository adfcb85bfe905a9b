// The truck, rail and boat scenes' generated meshes, read back through the program's reader:
// each has the face groups its scenes draw, lies where the scenes' placements expect it (the
// truck on the road behind its headlight glows, the train's front at its light, the head above
// the passing train, the sign off the road), keeps its solids turned outwards, and the truck's
// shard stretch breaks into pieces around the point where the train strikes it. The impact,
// the crank throws and the field tile's reach are the layout values the scenes and the
// generators share (base/truck_layout.h, base/rail_layout.h, base/boat_layout.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/boat_layout.h"
#include "base/rail_layout.h"
#include "base/truck_layout.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"
#include "geometry/obj_reader.h"

namespace {

struct box3 {
    float lo[3], hi[3];
};

struct group_box {
    size_t group;
    box3 within;
};

struct mesh_case {
    const char* file;
    size_t min_groups;
    size_t max_faces;
    box3 within;                    // every corner lies inside this box
    box3 reaches;                   // and the mesh's own box covers this one
    std::vector<group_box> groups;  // where single groups must lie
    bool debris = false;            // the truck's shard stretch: pieces around the impact point
};

const float impact[3] = {float(truck_layout::impact_x), float(truck_layout::impact_y),
                         float(truck_layout::impact_z)};

const std::vector<mesh_case>& cases() {
    static const std::vector<mesh_case> table = {
        // Truck frame: +x forward with nothing reaching the glows at x = 0, wheels on the road.
        {"truck.obj", 1, 6000,
         {{-24.5f, -0.01f, -1.7f}, {-0.05f, 4.6f, 1.7f}}, {{-23.5f, 0.05f, -1.3f}, {-0.3f, 4.2f, 1.3f}}, {}},
        {"truck_empty2.obj", 2, 6000,
         {{-24.5f, -0.01f, -1.7f}, {-0.05f, 4.6f, 1.7f}}, {{-23.5f, 0.05f, -1.3f}, {-0.3f, 4.2f, 1.3f}},
         {{0, {{-24.5f, -0.01f, -1.7f}, {-18.0f, 4.6f, 1.7f}}},
          {1, {{-10.0f, -0.01f, -1.7f}, {-0.05f, 4.6f, 1.7f}}}}},
        {"truckdestruction.obj", 2, 8000,
         {{-19.5f, 1.0f, -1.4f}, {-8.5f, 4.5f, 1.4f}}, {{-17.5f, 1.5f, -1.3f}, {-10.5f, 4.0f, 1.3f}},
         {}, true},
        {"trucklights.obj", 1, 1000,
         {{-24.5f, 0.5f, -1.5f}, {-0.05f, 4.0f, 1.5f}}, {{-0.3f, 1.3f, -1.1f}, {-0.15f, 1.5f, 1.1f}}, {}},
        {"hex3.obj", 1, 500,
         {{-2.5f, -0.8f, -2.5f}, {2.5f, 0.8f, 2.5f}}, {{-1.8f, -0.5f, -1.5f}, {1.8f, 0.5f, 1.5f}}, {}},
        // The sign stands beside the road (file z >= 0) with its boards facing -x.
        {"sign.obj", 1, 500,
         {{-0.5f, -0.01f, 0}, {0.3f, 6, 3.5f}}, {{-0.2f, 0.05f, 0.5f}, {0.1f, 5, 2.7f}}, {}},
        {"tholos.obj", 1, 6000, {{-8, -1.5f, -8}, {8, 14.5f, 8}}, {{-7, -1, -7}, {7, 13, 7}}, {}},
        {"tholos2.obj", 1, 6000, {{-6, -1.2f, -6}, {6, 12.5f, 6}}, {{-5, -0.8f, -5}, {5, 11.5f, 5}}, {}},
        // Train frame: +z forward, front at 6.8 where the light glows, wheels on rails at -0.74;
        // group 1 leads, group 2 follows, group 0 (the boat's flat wagon) runs last.
        {"trainlong.obj", 3, 12000,
         {{-2, -0.85f, -44.5f}, {2, 5.3f, 6.85f}}, {{-1.4f, -0.6f, -43}, {1.4f, 4.5f, 6.7f}},
         {{1, {{-2, -0.85f, -9}, {2, 5.3f, 6.85f}}},
          {2, {{-2, -0.85f, -27}, {2, 5.3f, -9.3f}}},
          {0, {{-2, -0.85f, -44.5f}, {2, 5.3f, -27.3f}}}}},
        {"boat.obj", 1, 3000,
         {{-1.4f, -1.05f, -3.8f}, {1.4f, 1.75f, 3.6f}}, {{-1.1f, -0.95f, -3}, {1.1f, 1.55f, 3.3f}}, {}},
        // Crank drive: every part spins about the z axis through its own origin; the rod's small
        // end is 2.3 above its big end.
        {"cylinders.obj", 6, 4000,
         {{-0.8f, -0.8f, -1.8f}, {0.8f, 2.5f, 2.9f}}, {{-0.6f, -0.6f, -1.6f}, {0.6f, 2.3f, 2.6f}},
         {{0, {{-0.45f, -0.45f, -0.2f}, {0.45f, 0.45f, 0.2f}}},
          {2, {{-0.2f, -0.2f, -0.45f}, {0.2f, 0.2f, 0.45f}}},
          {3, {{-0.3f, -0.3f, -0.2f}, {0.3f, 2.5f, 0.2f}}},
          {5, {{-0.8f, -0.8f, -0.3f}, {0.8f, 0.8f, 0.3f}}}}},
        {"hand.obj", 1, 4000, {{-6, -8, -12.5f}, {10, 3, 21}}, {{-4, -4, -11.5f}, {7.5f, 2, 19}}, {}},
        // Head, stored reflected through the origin: in the file it hangs below y = -21 (above
        // the train's roof once the scene reflects it) with the face towards -z.
        {"human.obj", 1, 8000, {{-16, -64, -21}, {16, -21, 18}}, {{-13, -60, -19}, {13, -24, 15}}, {}},
        // Boat scene's tile: top at y = 0, inside the 1.7 x 1.9 grid.
        {"hex.obj", 1, 200,
         {{-1.0f, -1.5f, -0.87f}, {1.0f, 0.001f, 0.87f}}, {{-0.99f, -1, -0.86f}, {0.99f, -0.01f, 0.86f}}, {}},
    };
    return table;
}

void box_extend(box3& b, const vec3& p) {
    const float v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = std::min(b.lo[k], v[k]);
        b.hi[k] = std::max(b.hi[k], v[k]);
    }
}

box3 box_of(const face_group& g) {
    box3 b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const quad_face& f : g)
        for (const vec3* p : {&f.p0, &f.p1, &f.p2, &f.p3}) box_extend(b, *p);
    return b;
}

// Volume enclosed by a group's faces, positive when they turn outwards (each face wound
// counter-clockwise seen from outside, quads split along p0-p2).
double signed_volume(const face_group& g) {
    auto triple = [](const vec3& a, const vec3& b, const vec3& c) {
        return double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
               double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    };
    double v = 0;
    for (const quad_face& f : g) v += triple(f.p0, f.p1, f.p2) + triple(f.p0, f.p2, f.p3);
    return v / 6;
}

TEST(scene_meshes, each_mesh_has_its_groups_inside_its_scene_frame_and_faces_outwards) {
    const std::string dir = std::string(TALVERA_RUN_DIR) + "/meshes/";
    for (const mesh_case& c : cases()) {
        SCOPED_TRACE(c.file);
        mesh m;
        ASSERT_EQ(obj_read((dir + c.file).c_str(), m.groups), obj_read_result::complete);
        ASSERT_GE(m.groups.size(), c.min_groups);

        size_t faces = 0;
        box3 all{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        for (size_t i = 0; i < m.groups.size(); ++i) {
            const face_group& g = m.groups[i];
            faces += g.size();
            const box3 b = box_of(g);
            for (int k = 0; k < 3; ++k) {
                all.lo[k] = std::min(all.lo[k], b.lo[k]);
                all.hi[k] = std::max(all.hi[k], b.hi[k]);
            }
            EXPECT_GT(signed_volume(g), 0) << "group " << i << " is turned inside out";
        }
        EXPECT_LE(faces, c.max_faces);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(all.lo[k], c.within.lo[k]) << "axis " << k;
            EXPECT_LE(all.hi[k], c.within.hi[k]) << "axis " << k;
            EXPECT_LE(all.lo[k], c.reaches.lo[k]) << "axis " << k;
            EXPECT_GE(all.hi[k], c.reaches.hi[k]) << "axis " << k;
        }
        for (const group_box& gb : c.groups) {
            const box3 b = box_of(m.groups[gb.group]);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(b.lo[k], gb.within.lo[k]) << "group " << gb.group << " axis " << k;
                EXPECT_LE(b.hi[k], gb.within.hi[k]) << "group " << gb.group << " axis " << k;
            }
        }

        if (!c.debris) continue;
        // The scene flings the pieces within the impact radius and leaves the others in place,
        // so both kinds must be there in numbers; the stretch reaches no farther along the
        // trailer than the layout says, and every piece's normals face outwards.
        debris_build(m, 1.0);
        ASSERT_EQ(m.pieces.size(), m.groups.size() - 1);
        size_t near = 0;
        for (const debris_piece& p : m.pieces) {
            const float dx = p.rest_position.x - impact[0], dy = p.rest_position.y - impact[1],
                        dz = p.rest_position.z - impact[2];
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= float(truck_layout::impact_radius)) ++near;
            EXPECT_LE(std::fabs(dx), float(truck_layout::shard_reach)) << "a shard beyond the stretch";
            static const int opposite[4] = {3, 2, 1, 0};
            for (int k = 0; k < 4; ++k) {
                const vec3& n = p.normals[k];
                const vec3& a = p.corners[opposite[k]];
                ASSERT_LT(n.x * a.x + n.y * a.y + n.z * a.z, 0) << "piece normal " << k << " faces inwards";
            }
        }
        EXPECT_GE(near, 150u);
        EXPECT_GE(m.pieces.size() - near, 150u);
    }
}

// Every corner of a group's faces.
std::vector<vec3> corners_of(const face_group& g) {
    std::vector<vec3> out;
    for (const quad_face& f : g)
        for (const vec3* p : {&f.p0, &f.p1, &f.p2, &f.p3}) out.push_back(*p);
    return out;
}

// The rail scene swings the connecting rods round the crank pins where the layout puts them:
// at each throw the crankshaft carries a pin, a ring of corners 0.1 round that point.
TEST(scene_meshes, crank_pins_sit_on_the_layouts_throws) {
    const std::string dir = std::string(TALVERA_RUN_DIR) + "/meshes/";
    mesh m;
    ASSERT_EQ(obj_read((dir + "cylinders.obj").c_str(), m.groups), obj_read_result::complete);
    ASSERT_GT(m.groups.size(), 4u);
    const std::vector<vec3> shaft = corners_of(m.groups[4]);
    using namespace rail_layout;
    for (int b = crank_first_throw; b <= crank_last_throw; ++b) {
        const double a = crank_phase + b * pi;
        const double px = crank_radius * std::cos(a), py = crank_radius * std::sin(a), pz = crank_spacing * b;
        int on_pin = 0;
        for (const vec3& v : shaft)
            if (std::fabs(std::hypot(v.x - px, v.y - py) - 0.1) < 1e-3 && std::fabs(v.z - pz) <= 0.141) ++on_pin;
        EXPECT_GE(on_pin, 20) << "throw " << b;
    }
}

// The boat scene leaves out a tile that cannot reach the view by the layout's reach: the
// farthest corner of the tile, at the largest size the field effect gives it, stays within it.
TEST(scene_meshes, field_tile_stays_within_the_reach_the_scene_culls_by) {
    const std::string dir = std::string(TALVERA_RUN_DIR) + "/meshes/";
    mesh m;
    ASSERT_EQ(obj_read((dir + "hex.obj").c_str(), m.groups), obj_read_result::complete);
    ASSERT_FALSE(m.groups.empty());
    double farthest = 0;
    box3 b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const vec3& v : corners_of(m.groups[0])) {
        farthest = std::max(farthest, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
        box_extend(b, v);
    }
    using namespace boat_layout;
    EXPECT_LE(1.2 * farthest, tile_reach);
    EXPECT_FLOAT_EQ(b.lo[0], float(-tile_radius));
    EXPECT_FLOAT_EQ(b.hi[0], float(tile_radius));
    EXPECT_FLOAT_EQ(b.lo[1], float(-tile_depth));
    EXPECT_FLOAT_EQ(b.hi[1], 0);
}

}  // namespace
