// Mesh drawing through display lists: compiled on the first draw, replayed afterwards.
#include "gl_fixture.h"

#include <memory>
#include <vector>

#include "geometry/mesh.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"

namespace {

struct feedback_counts {
    int polygons = 0;
    int vertices = 0;
};

// Runs draw in feedback mode with identity matrices and counts what reached the rasteriser.
template <typename F>
feedback_counts feedback(F draw) {
    std::vector<GLfloat> buf(1 << 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    feedback_counts c;
    for (GLint i = 0; i < n;) {
        const GLint token = GLint(buf[size_t(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint k = GLint(buf[size_t(i++)]);
            ++c.polygons;
            c.vertices += k;
            i += 3 * k;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return c;
}

quad_face small_quad(float x) {
    return quad_face{vec3_make(x, 0, 0), vec3_make(x + 0.1f, 0, 0), vec3_make(x + 0.1f, 0.1f, 0),
                     vec3_make(x, 0.1f, 0)};
}

mesh two_group_mesh(int32_t list) {
    mesh m;
    m.loaded = 1;
    m.list_id = list;
    m.compile_pending = 1;
    m.groups = {face_group{small_quad(-0.8f), small_quad(-0.6f)}, face_group{small_quad(0.2f)}};
    return m;
}

TEST_F(gl_test, mesh_compiles_its_list_once_and_replays_it) {
    const GLuint list = 4321;
    ASSERT_FALSE(glIsList(list));
    mesh m = two_group_mesh(GLint(list));
    const feedback_counts first = feedback([&] { mesh_draw(m); });
    EXPECT_GT(first.polygons, 0);  // compile-and-execute draws on the first call too
    EXPECT_EQ(m.compile_pending, 0);
    EXPECT_TRUE(glIsList(list));

    // Later draws replay the list: changing the groups no longer changes what is drawn.
    m.groups.pop_back();
    const feedback_counts second = feedback([&] { mesh_draw(m); });
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_EQ(second.vertices, first.vertices);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(gl_test, mesh_without_a_list_reissues_its_geometry) {
    mesh m = two_group_mesh(-1);
    const feedback_counts first = feedback([&] { mesh_draw(m); });
    EXPECT_GT(first.polygons, 0);
    EXPECT_EQ(m.compile_pending, 1);
    m.groups.pop_back();
    const feedback_counts second = feedback([&] { mesh_draw(m); });
    EXPECT_LT(second.polygons, first.polygons);
    m.groups.clear();
    EXPECT_EQ(feedback([&] { mesh_draw(m); }).polygons, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(gl_test, empty_mesh_compiles_an_empty_list) {
    mesh m;
    m.loaded = 1;
    m.list_id = 4322;
    m.compile_pending = 1;
    EXPECT_EQ(feedback([&] { mesh_draw(m); }).polygons, 0);
    EXPECT_TRUE(glIsList(4322));
    EXPECT_EQ(m.compile_pending, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The program's ribbon sink sends its strips to GL without errors and the culling goes off.
TEST_F(gl_test, ribbons_draw_through_gl) {
    spline_path path;
    for (int i = 0; i < 12; ++i) spline_push(path, vec3_make(0, 0, -0.05f * float(i)));
    auto ctx = std::make_unique<render_context>();
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.1f, 0.1f, 0.1f);
    draw_boat_track(*ctx, path, 0.7);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    draw_motor_road(*ctx, path);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
