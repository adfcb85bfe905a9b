// Face normals of the mesh drawing and the load-once rule of mesh records.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "geometry/mesh.h"

namespace {

// A face with p1 at the origin, p0 along b and p2 along a, so that the raw normal direction
// b x a is known.
quad_face face_from(vec3 b, vec3 a) {
    const vec3 o = vec3_make(0, 0, 0);
    return quad_face{b, o, a, a};
}

struct normal_case {
    const char* name;
    vec3 b, a;
    float nx, ny, nz;  // expected direction of the drawn normal (before normalising)
};

TEST(mesh, face_normal_emphasis) {
    const normal_case cases[] = {
        // b x a = (-a.y, a.x, 0) for b = (0, 0, 1).
        {"tie between x and y gets no emphasis", vec3_make(0, 0, 1), vec3_make(1, -1, 0), -1, -1, 0},
        {"x strictly largest is weighted", vec3_make(0, 0, 1), vec3_make(1, -2, 0), -2.8f, -1, 0},
        {"negative y strictly largest is weighted", vec3_make(0, 0, 1), vec3_make(-2, -1, 0), -1, 2.8f, 0},
        {"z axis face", vec3_make(1, 0, 0), vec3_make(0, 1, 0), 0, 0, -1.4f},
        {"edges of different lengths are normalised first", vec3_make(0, 0, 5), vec3_make(0.1f, -0.2f, 0),
         -2.8f, -1, 0},
        {"three-way tie", vec3_make(0, 0, 1), vec3_make(0, 0, 0), 0, 0, 0},
    };
    for (const normal_case& c : cases) {
        const vec3 n = quad_face_normal(face_from(c.b, c.a));
        const float len = std::sqrt(c.nx * c.nx + c.ny * c.ny + c.nz * c.nz);
        const float s = len > 0 ? 1 / len : 0;
        EXPECT_NEAR(n.x, c.nx * s, 1e-6) << c.name;
        EXPECT_NEAR(n.y, c.ny * s, 1e-6) << c.name;
        EXPECT_NEAR(n.z, c.nz * s, 1e-6) << c.name;
    }
}

// A triangle stored with its third corner repeated; the normal depends only on p0, p1, p2, and
// coincident corners give a zero normal rather than NaN.
TEST(mesh, degenerate_faces_give_finite_normals) {
    const quad_face tri{vec3_make(0, 0, 1), vec3_make(0, 0, 0), vec3_make(1, -2, 0), vec3_make(1, -2, 0)};
    const quad_face quad{vec3_make(0, 0, 1), vec3_make(0, 0, 0), vec3_make(1, -2, 0), vec3_make(9, 9, 9)};
    const vec3 nt = quad_face_normal(tri), nq = quad_face_normal(quad);
    EXPECT_EQ(nt.x, nq.x);
    EXPECT_EQ(nt.y, nq.y);
    EXPECT_EQ(nt.z, nq.z);
    const vec3 p = vec3_make(3, 3, 3);
    const vec3 n = quad_face_normal(quad_face{p, p, p, p});
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
}

std::string write_temp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(mesh, second_load_changes_nothing) {
    const std::string one = write_temp("one.obj", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1/1 2/1 3/1\n");
    const std::string two = write_temp("two.obj",
                                       "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1/1 2/1 3/1\n"
                                       "o b\nv 0 0 1\nvn 0 0 1\nf 1/1 2/1 4/1\n");
    mesh m;
    EXPECT_EQ(m.loaded, 0);
    mesh_load(m, one.c_str(), 1223);
    EXPECT_EQ(m.loaded, 1);
    EXPECT_EQ(m.list_id, 1223);
    EXPECT_EQ(m.compile_pending, 1);
    ASSERT_EQ(m.groups.size(), 1u);
    m.compile_pending = 0;  // as after the first draw
    mesh_load(m, two.c_str(), 1247);
    EXPECT_EQ(m.list_id, 1223);
    EXPECT_EQ(m.compile_pending, 0);
    EXPECT_EQ(m.groups.size(), 1u);
}

TEST(mesh, missing_file_loads_an_empty_mesh) {
    mesh m;
    testing::internal::CaptureStderr();
    mesh_load(m, "meshes/not_there.obj", 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.loaded, 1);
    EXPECT_EQ(m.compile_pending, 1);
    EXPECT_TRUE(m.groups.empty());
    EXPECT_NE(err.find("meshes/not_there.obj"), std::string::npos);
}

}  // namespace
