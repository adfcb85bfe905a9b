// The city scene's, the closing scene's and the game's generated meshes, read back through the
// program's reader: each has the face groups its scenes draw or break up, lies within the room
// its scenes give it, turns about the pivots the scenes turn it about, stands where the scenes
// put things on it and leaves the flight paths and camera positions open. The pivots, roofs,
// impact and the emblem's centre are the layout values the scenes and generators share
// (base/helicopter_layout.h, base/city_layout.h, base/truck_layout.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/city_layout.h"
#include "base/helicopter_layout.h"
#include "base/truck_layout.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"

namespace {

const std::string meshes = std::string(TALVERA_RUN_DIR) + "/meshes/";

struct box {
    float x0, y0, z0, x1, y1, z1;
};

// A point a group turns about: with axis 'y' or 'z' the group's bounding box is centred on the
// point across that axis (a whole rotor), otherwise the box only has to contain it.
struct pivot {
    size_t group;
    vec3 point;
    char axis;
};

struct open_point {
    vec3 point;
    float radius;
};

struct mesh_case {
    const char* file;
    size_t groups;                  // at least this many groups, none empty
    box outer;                      // the bounding box lies inside `outer`
    box inner;                      // ... and contains `inner`
    size_t pieces_min, pieces_max;  // debris meshes: the pieces debris_build makes (0: none)
    std::vector<pivot> pivots;
    std::vector<vec3> roofs;        // an upward face at exactly this height covers (x, z)
    std::vector<open_point> open;   // no face's bounding box comes within `radius`
};

vec3 p(double x, double y, double z) { return vec3_make(float(x), float(y), float(z)); }

const vec3 tail_hub = p(helicopter_layout::tail_hub_x, helicopter_layout::tail_hub_y, helicopter_layout::tail_hub_z);
const vec3 rotor_hub = p(0, helicopter_layout::rotor_hub_y, 0);

// The helipad and the tablets stand on roofs of exactly their height.
std::vector<vec3> tablet_roofs_make() {
    using namespace city_layout;
    std::vector<vec3> roofs = {p(helipad_x, helipad_y, helipad_z)};
    for (const tablet_place& t : tablets) roofs.push_back(p(t.x, t.y, t.z));
    return roofs;
}
const std::vector<vec3> tablet_roofs = tablet_roofs_make();
// The helicopter's low flight along the canal and its dive, and the city scene's camera eyes.
const std::vector<open_point> city_paths = {
    {p(-10, 100, -600), 6},     {p(-10, 100, -350), 6},        {p(-10, 100, -100), 6},
    {p(-10, 100, 150), 6},      {p(-96, 140, -600), 6},        {p(-96, 123, -450), 6},
    {p(201, 285, -38), 8},      {p(-73, 45, 249), 8},          {p(276, 155, 0), 8},
    {p(-351, 260, 341), 10},    {p(118.75f, 121.25f, -544), 10}};
const vec3 impact = p(city_layout::impact_x, city_layout::impact_y, city_layout::impact_z);

std::vector<open_point> with(std::vector<open_point> a, open_point b) {
    a.push_back(b);
    return a;
}

std::vector<vec3> with(std::vector<vec3> a, vec3 b) {
    a.push_back(b);
    return a;
}

const std::vector<mesh_case> cases = {
    {"helicopter.obj", 3, {-4.5f, -0.05f, -5.6f, 10.3f, 4.6f, 5.6f}, {-4, 0.05f, -3.5f, 9.8f, 4, 3.5f}, 0, 0,
     {{0, tail_hub, 'z'}, {1, rotor_hub, 'y'}}, {}, {}},
    {"hellicrash2.obj", 3, {-4.5f, -0.5f, -5.6f, 10.3f, 4.6f, 5.6f}, {-3, 0.1f, -3, 9.8f, 4, 3}, 0, 0,
     {{2, tail_hub, 0}, {1, rotor_hub, 0}}, {}, {}},
    {"Hellidist.obj", 2, {-4.3f, 0.3f, -1.1f, -0.9f, 2.7f, 1.1f}, {-4, 0.6f, -0.8f, -1.6f, 2.4f, 0.8f},
     300, 2000, {}, {}, {}},
    {"helix.obj", 1, {-5.6f, 0, -5.6f, 5.6f, 4.6f, 5.6f}, {-2, 3.3f, -2, 2, 3.5f, 2}, 0, 0, {{0, rotor_hub, 0}},
     {}, {}},
    {"city1.obj", 1, {-460, -8.5f, -760, 460, 330, 360}, {-250, -5, -700, 245, 290, 300}, 0, 0, {},
     with(tablet_roofs, p(-121, 205, -404)), city_paths},
    {"city_less.obj", 1, {-460, -8.5f, -760, 460, 330, 360}, {-250, -5, -700, 245, 290, 300}, 0, 0, {},
     tablet_roofs, with(city_paths, {impact, 60})},
    {"citycrash.obj", 2, {-281, -8.5f, -564, -35, 215, -244}, {-221, 0, -504, -100, 200, -304},
     1500, 6000, {}, {}, {}},
    {"citywater.obj", 1, {-5000, -1, -5000, 5000, 1, 5000}, {-2000, 0, -2000, 2000, 0, 1500}, 0, 0, {}, {}, {}},
    {"tablet.obj", 1, {-7, -0.05f, -2, 7, 20, 2}, {-4, 0.05f, -1, 4, 15, 1}, 0, 0, {}, {}, {}},
    {"outputobj.obj", 2, {-22, -4.05f, -8, -6, 11, 6}, {-19, -3.95f, -4, -9, 9, 1.5f}, 800, 4000, {}, {}, {}},
    {"gear.obj", 1, {-33, -33, -2, 33, 33, 2}, {-30, -30, -1, 30, 30, 1}, 0, 0, {}, {}, {{p(0, 0, 0), 18}}},
    {"gears2.obj", 1, {-22, -21, 0, 22, 2, 60}, {-20.5f, -20.5f, 0, 20.5f, 1, 60}, 0, 0, {}, {},
     {{p(0, -9, 30), 9}}},
    {"sprite1.obj", 1, {-6, -0.05f, -6, 6, 8, 6}, {-2, 2, -2, 2, 4, 2}, 0, 0, {}, {}, {}},
    {"sprite2.obj", 1, {-6, -0.05f, -7, 6, 5, 6}, {-3, 0.1f, -4, 3, 3, 3}, 0, 0, {}, {}, {}},
    {"sprite3.obj", 1, {-1.5f, -0.05f, -3, 1.5f, 3, 3}, {-0.5f, 0.8f, -1.5f, 0.5f, 1.2f, 2.2f}, 0, 0,
     {}, {}, {}},
    {"sprite5.obj", 1, {-4, -0.05f, -4, 4, 12, 4}, {-1.5f, 0.05f, -1.5f, 1.5f, 10, 1.5f}, 0, 0, {}, {}, {}},
    {"sprite6.obj", 1, {-15, -0.05f, -12, 15, 14, 8}, {-10, 1, -7, 10, 9, 4}, 0, 0, {}, {}, {}},
    {"sprite7.obj", 1, {-2, 0, -2.5f, 2, 5, 2.5f}, {-0.5f, 2.5f, -0.8f, 0.5f, 3.5f, 1.5f}, 0, 0, {}, {}, {}},
    {"sprite8.obj", 1, {-6, -0.05f, -6, 6, 7, 5}, {-4, 2.9f, -4, 4, 3.1f, 2.5f}, 0, 0, {}, {}, {}},
    {"sprite9.obj", 1, {-6, -0.05f, -6, 6, 8, 6}, {-3.5f, 0.05f, -3.5f, 3.5f, 6, 3.5f}, 0, 0, {}, {}, {}},
    {"sprite10.obj", 1, {-4, -0.05f, -1, 4, 7, 1}, {-2.5f, 0.5f, -0.3f, 2.5f, 5.5f, 0.3f}, 0, 0, {}, {}, {}},
    {"sprite11.obj", 1, {-4, -0.05f, -1, 4, 7, 1}, {-2.5f, 0.5f, -0.3f, 2.5f, 5.5f, 0.3f}, 0, 0, {}, {}, {}},
};

struct bounds {
    vec3 lo = vec3_make(1e30f, 1e30f, 1e30f), hi = vec3_make(-1e30f, -1e30f, -1e30f);
    void add(const vec3& v) {
        lo = vec3_make(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = vec3_make(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    void add(const quad_face& f) {
        for (const vec3* v : {&f.p0, &f.p1, &f.p2, &f.p3}) add(*v);
    }
    bool contains(const vec3& v) const {
        return v.x >= lo.x && v.x <= hi.x && v.y >= lo.y && v.y <= hi.y && v.z >= lo.z && v.z <= hi.z;
    }
    float distance(const vec3& v) const {
        const float dx = std::max({lo.x - v.x, 0.0f, v.x - hi.x});
        const float dy = std::max({lo.y - v.y, 0.0f, v.y - hi.y});
        const float dz = std::max({lo.z - v.z, 0.0f, v.z - hi.z});
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

bool covers_from_above(const quad_face& f, const vec3& roof) {
    for (const vec3* v : {&f.p0, &f.p1, &f.p2, &f.p3})
        if (std::fabs(v->y - roof.y) > 0.01f) return false;
    bounds b;
    b.add(f);
    return quad_face_normal(f).y > 0.9f && roof.x >= b.lo.x && roof.x <= b.hi.x && roof.z >= b.lo.z &&
           roof.z <= b.hi.z;
}

TEST(city_and_game_meshes, each_mesh_has_the_groups_room_pivots_and_open_space_its_scenes_use) {
    for (const mesh_case& c : cases) {
        SCOPED_TRACE(c.file);
        mesh m;
        mesh_load(m, (meshes + c.file).c_str(), -1);
        ASSERT_GE(m.groups.size(), c.groups);
        bounds all;
        for (const face_group& g : m.groups) {
            ASSERT_FALSE(g.empty());
            for (const quad_face& f : g) all.add(f);
        }
        EXPECT_TRUE(all.lo.x >= c.outer.x0 && all.lo.y >= c.outer.y0 && all.lo.z >= c.outer.z0 &&
                    all.hi.x <= c.outer.x1 && all.hi.y <= c.outer.y1 && all.hi.z <= c.outer.z1)
            << "reaches (" << all.lo.x << ", " << all.lo.y << ", " << all.lo.z << ") .. (" << all.hi.x << ", "
            << all.hi.y << ", " << all.hi.z << ")";
        EXPECT_TRUE(all.lo.x <= c.inner.x0 && all.lo.y <= c.inner.y0 && all.lo.z <= c.inner.z0 &&
                    all.hi.x >= c.inner.x1 && all.hi.y >= c.inner.y1 && all.hi.z >= c.inner.z1)
            << "spans only (" << all.lo.x << ", " << all.lo.y << ", " << all.lo.z << ") .. (" << all.hi.x << ", "
            << all.hi.y << ", " << all.hi.z << ")";

        for (const pivot& pv : c.pivots) {
            ASSERT_LT(pv.group, m.groups.size());
            bounds g;
            for (const quad_face& f : m.groups[pv.group]) g.add(f);
            EXPECT_TRUE(g.contains(pv.point)) << "group " << pv.group << " misses its pivot";
            const vec3 mid = (g.lo + g.hi) * 0.5f;
            if (pv.axis == 'y') {
                EXPECT_NEAR(mid.x, pv.point.x, 0.02f) << "group " << pv.group;
                EXPECT_NEAR(mid.z, pv.point.z, 0.02f) << "group " << pv.group;
            } else if (pv.axis == 'z') {
                EXPECT_NEAR(mid.x, pv.point.x, 0.02f) << "group " << pv.group;
                EXPECT_NEAR(mid.y, pv.point.y, 0.02f) << "group " << pv.group;
            }
        }

        for (const vec3& roof : c.roofs) {
            bool found = false;
            for (const face_group& g : m.groups)
                for (const quad_face& f : g) found = found || covers_from_above(f, roof);
            EXPECT_TRUE(found) << "no roof at (" << roof.x << ", " << roof.y << ", " << roof.z << ")";
        }

        for (const open_point& o : c.open) {
            size_t blocking = 0;
            for (const face_group& g : m.groups)
                for (const quad_face& f : g) {
                    bounds b;
                    b.add(f);
                    if (b.distance(o.point) < o.radius || b.contains(o.point)) ++blocking;
                }
            EXPECT_EQ(blocking, 0u) << "faces at (" << o.point.x << ", " << o.point.y << ", " << o.point.z << ")";
        }

        if (c.pieces_max > 0) {
            debris_build(m, 1.0);
            EXPECT_EQ(m.pieces.size(), m.groups.size() - 1) << "every object but the last is a shard";
            EXPECT_GE(m.pieces.size(), c.pieces_min);
            EXPECT_LE(m.pieces.size(), c.pieces_max);
            // Outward normals: each face normal points away from the corner not on that face
            // (a flat or inside-out shard fails here, NaN normals included).
            size_t inward = 0;
            static const int opposite[4] = {3, 2, 1, 0};
            for (const debris_piece& piece : m.pieces)
                for (int k = 0; k < 4; ++k) {
                    const vec3& n = piece.normals[k];
                    const vec3& corner = piece.corners[opposite[k]];
                    if (!(n.x * corner.x + n.y * corner.y + n.z * corner.z < 0)) ++inward;
                }
            EXPECT_EQ(inward, 0u);
        }
    }
}

// The helicopter's nose ends where the game starts its cut's length; the emblem stands centred
// (across and along) on the point where the train struck the truck, which its shards gather to.
TEST(city_and_game_meshes, the_nose_and_the_emblem_centre_are_where_the_layouts_put_them) {
    mesh heli;
    mesh_load(heli, (meshes + "helicopter.obj").c_str(), -1);
    bounds machine;
    for (const face_group& g : heli.groups)
        for (const quad_face& f : g) machine.add(f);
    EXPECT_FLOAT_EQ(machine.lo.x, float(helicopter_layout::nose_x));
    EXPECT_LT(machine.hi.x - helicopter_layout::fin_x, 0.5) << "the tail reaches " << machine.hi.x;

    mesh emblem;
    mesh_load(emblem, (meshes + "outputobj.obj").c_str(), -1);
    bounds all;
    for (const face_group& g : emblem.groups)
        for (const quad_face& f : g) all.add(f);
    EXPECT_NEAR(0.5 * (all.lo.x + all.hi.x), truck_layout::impact_x, 0.01);
    EXPECT_NEAR(0.5 * (all.lo.z + all.hi.z), truck_layout::impact_z, 0.01);
}

}  // namespace
