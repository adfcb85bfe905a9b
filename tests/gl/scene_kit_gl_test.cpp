// Drawing idioms of the scene kit, checked through feedback mode: shards drawn for back-face
// culling keep their near faces whatever winding the mesh file gave them, and the sparks face
// the camera wherever the modelview matrix puts them.
#include "gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/debris.h"
#include "sequence/scene_kit.h"

namespace {

// The polygons that reach the rasteriser while draw runs, in window coordinates (x, y, depth).
template <typename F>
std::vector<std::vector<vec3>> feedback_polygons(F draw) {
    std::vector<GLfloat> buf(1 << 16);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<std::vector<vec3>> polygons;
    for (GLint i = 0; i < n;) {
        if (GLint(buf[size_t(i++)]) != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token";
            break;
        }
        const GLint k = GLint(buf[size_t(i++)]);
        std::vector<vec3> corners;
        for (GLint v = 0; v < k; ++v, i += 3)
            corners.push_back(vec3_make(buf[size_t(i)], buf[size_t(i + 1)], buf[size_t(i + 2)]));
        polygons.push_back(corners);
    }
    return polygons;
}

// A tetrahedron seen down the z axis by glOrtho(-1, 1, -1, 1, -1, 1): face 0 (corners 0, 1, 2)
// lies at z = -0.5, the far side (window depth 0.75), and corner 3 at z = +0.5, the near side
// (depth 0.25). `file_inward` winds face 0, and with it the normal built from it, towards the
// corner opposite, as some mesh files do.
debris_piece tetrahedron(bool file_inward) {
    debris_piece p;
    p.corners[0] = vec3_make(-0.5f, -0.5f, -0.5f);
    p.corners[1] = vec3_make(0.0f, 0.5f, -0.5f);
    p.corners[2] = vec3_make(0.5f, -0.5f, -0.5f);
    p.corners[3] = vec3_make(0.0f, 0.0f, 0.5f);
    if (file_inward) std::swap(p.corners[1], p.corners[2]);
    // Face 0's normal as the file builds it: from its winding.
    const vec3 e1 = p.corners[1] - p.corners[0], e2 = p.corners[2] - p.corners[0];
    const vec3 n = vec3_make(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                             e1.x * e2.y - e1.y * e2.x);
    for (int k = 0; k < 4; ++k) {
        p.posed_corners[k] = p.corners[k];
        p.normals[k] = p.posed_normals[k] = n;  // only face 0's normal decides the winding
    }
    p.position = vec3_make(0, 0, 0);
    return p;
}

// The nearest window depth of each polygon that back-face culling lets through.
std::vector<float> culled_faces_nearest_depth(const debris_piece& piece, bool outward, unsigned hidden = 0) {
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const auto polygons = feedback_polygons([&] {
        glBegin(GL_TRIANGLES);
        debris_piece_triangles(piece, outward, hidden);
        glEnd();
    });
    glDisable(GL_CULL_FACE);
    std::vector<float> nearest;
    for (const auto& corners : polygons) {
        float z = 1;
        for (const vec3& c : corners) z = std::min(z, c.z);
        nearest.push_back(z);
    }
    return nearest;
}

// The middle of the corners' bounding box: the centre of a square however it is turned.
vec3 box_centre(const std::vector<vec3>& corners) {
    vec3 lo = corners.front(), hi = lo;
    for (const vec3& p : corners) {
        lo = vec3_make(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = vec3_make(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return vec3_make((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
}

}  // namespace

TEST_F(gl_test, outward_shards_keep_their_near_faces_under_back_face_culling) {
    for (bool file_inward : {false, true}) {
        SCOPED_TRACE(file_inward ? "file winds inwards" : "file winds outwards");
        const std::vector<float> kept = culled_faces_nearest_depth(tetrahedron(file_inward), true);
        // The three faces that meet at the near corner (window depth 0.25); the far face goes.
        ASSERT_EQ(kept.size(), 3u);
        for (float z : kept) EXPECT_NEAR(z, 0.25f, 1e-4f);
    }
    // Drawn as the file winds it, an inward piece would show its far face instead: the case
    // the outward winding exists for.
    const std::vector<float> as_filed = culled_faces_nearest_depth(tetrahedron(true), false);
    ASSERT_EQ(as_filed.size(), 1u);
    EXPECT_NEAR(as_filed[0], 0.75f, 1e-4f);
    // Faces left out by their bits: face k lies opposite corner 3 - k, so face 0 is the far one.
    const struct {
        unsigned hidden;
        size_t kept;
    } left_out[] = {{1u << 0, 3}, {1u << 1, 2}, {(1u << 2) | (1u << 3), 1}, {15u, 0}};
    for (const auto& c : left_out)
        EXPECT_EQ(culled_faces_nearest_depth(tetrahedron(true), true, c.hidden).size(), c.kept)
            << "hidden " << c.hidden;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The sparks are squares facing the camera: under a modelview of a turn and a shift, each lands
// where that matrix puts the centre it has under the identity, the same size, still upright
// to the screen (one depth per spark).
TEST_F(gl_test, sparks_face_the_camera_where_the_modelview_places_them) {
    glViewport(0, 0, 200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);  // window = 100 + eye, depth = (1 - eye z / 100) / 2
    glMatrixMode(GL_MODELVIEW);
    const vec3 origin = vec3_make(3, 2, -1), direction = vec3_make(1, 0.2f, 0.5f);
    const auto draw = [&] { sparks_draw(origin, direction, 7.25, 0.5, 40); };
    glLoadIdentity();
    const auto plain = feedback_polygons(draw);
    glLoadIdentity();
    glTranslatef(10, -5, 4);
    glRotatef(35, 0.3f, 1, 0.2f);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const auto moved = feedback_polygons(draw);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    // 40 sparks at half strength: 20 squares, each reported as one quad or as two triangles.
    const size_t sparks = 20;
    ASSERT_EQ(moved.size(), plain.size());
    ASSERT_TRUE(plain.size() == sparks || plain.size() == 2 * sparks) << plain.size();
    const size_t per_spark = plain.size() / sparks;
    for (size_t i = 0; i < sparks; ++i) {
        SCOPED_TRACE(i);
        std::vector<vec3> before, after;
        for (size_t j = i * per_spark; j < (i + 1) * per_spark; ++j) {
            before.insert(before.end(), plain[j].begin(), plain[j].end());
            after.insert(after.end(), moved[j].begin(), moved[j].end());
        }
        ASSERT_EQ(after.size(), before.size());
        // Eye coordinates of the centre under the identity, then through the matrix.
        const vec3 w = box_centre(before);
        const float x = w.x - 100, y = w.y - 100, z = 100 * (1 - 2 * w.z);
        const vec3 expected = vec3_make(m[0] * x + m[4] * y + m[8] * z + m[12] + 100,
                                        m[1] * x + m[5] * y + m[9] * z + m[13] + 100,
                                        (1 - (m[2] * x + m[6] * y + m[10] * z + m[14]) / 100) / 2);
        const vec3 got = box_centre(after);
        EXPECT_NEAR(got.x, expected.x, 1e-3f);
        EXPECT_NEAR(got.y, expected.y, 1e-3f);
        EXPECT_NEAR(got.z, expected.z, 1e-5f);
        for (size_t k = 0; k < before.size(); ++k) {
            // The same square: each corner keeps its offset from the centre.
            EXPECT_NEAR(after[k].x - got.x, before[k].x - w.x, 1e-3f);
            EXPECT_NEAR(after[k].y - got.y, before[k].y - w.y, 1e-3f);
            EXPECT_NEAR(after[k].z, got.z, 1e-6f);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
