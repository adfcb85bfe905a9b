// Shards drawn for back-face culling: whatever winding the mesh file gave a piece, the faces
// that survive culling must be the ones nearest the viewer.
#include "gl_fixture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/debris.h"
#include "sequence/scene_kit.h"

namespace {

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
std::vector<float> culled_faces_nearest_depth(const debris_piece& piece, bool outward) {
    std::vector<GLfloat> buf(4096);
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_TRIANGLES);
    debris_piece_triangles(piece, outward);
    glEnd();
    const GLint n = glRenderMode(GL_RENDER);
    glDisable(GL_CULL_FACE);
    std::vector<float> nearest;
    for (GLint i = 0; i < n;) {
        if (GLint(buf[size_t(i++)]) != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token";
            break;
        }
        const GLint k = GLint(buf[size_t(i++)]);
        float z = 1;
        for (GLint v = 0; v < k; ++v, i += 3) z = std::min(z, buf[size_t(i + 2)]);
        nearest.push_back(z);
    }
    return nearest;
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
