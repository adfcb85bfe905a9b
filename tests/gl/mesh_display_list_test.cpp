// Mesh drawing through display lists: compiled on the first draw, replayed afterwards.
#include "gl_fixture.h"

#include <memory>
#include <vector>

#include "geometry/mesh.h"
#include "geometry/path_ribbon.h"
#include "geometry/ribbon_replay.h"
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

// The pixels draw lights, in white on black, in a 160 x 120 corner of the window, looking down
// a track laid along -z from above: 1 where lit, bottom row first.
template <typename F>
std::vector<unsigned char> lit_pixels(F draw) {
    constexpr int w = 160, h = 120;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, double(w) / h, 0.5, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 6, 4, 0, 0, -8, 0, 1, 0);
    draw();
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> lit(size_t(w) * h);
    for (size_t i = 0; i < lit.size(); ++i) lit[i] = rgba[4 * i] > 127;
    return lit;
}

// How many pixels two pictures of lit_pixels differ in.
size_t pixels_apart(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

size_t lit_count(const std::vector<unsigned char>& a) {
    size_t n = 0;
    for (unsigned char v : a) n += v;
    return n;
}

spline_path curved_path(float bend, float shift) {
    spline_path path;
    for (int i = 0; i < 40; ++i)
        spline_push(path, vec3_make(shift + bend * float(i * i) * 0.01f, 0, 2.0f - 0.5f * float(i)));
    return path;
}

// The same picture as the generator's own draw, give or take the odd edge pixel: the driver
// may split a kept list's quads for itself.
void expect_same_picture(const std::vector<unsigned char>& replayed,
                         const std::vector<unsigned char>& direct) {
    ASSERT_GT(lit_count(direct), 200u);
    EXPECT_LE(pixels_apart(replayed, direct), lit_count(direct) / 100);
}

// Roads and tracks are drawn from a kept list while their path and depth stay the same, and
// generated again when either changes: what is drawn is always what the generator sends for the
// path as it is now.
TEST_F(gl_test, ribbon_replays_follow_their_path_and_depth) {
    auto ctx = std::make_unique<render_context>();
    ribbon_replay_forget();
    spline_path path = curved_path(0.2f, 0);
    const auto direct = [&](double depth) {
        return lit_pixels([&] { ribbon_rail_track(gl_ribbon_sink(), path, depth); });
    };
    const auto replayed = [&](double depth) {
        return lit_pixels([&] { draw_rail_track(*ctx, path, depth); });
    };

    const std::vector<unsigned char> first = direct(0.7);
    expect_same_picture(replayed(0.7), first);
    expect_same_picture(replayed(0.7), first);
    EXPECT_EQ(ribbon_replay_generated(), 1u);

    // Another depth is another geometry, kept beside the first.
    const std::vector<unsigned char> deep = direct(3.0);
    ASSERT_GT(pixels_apart(deep, first), 100u);
    expect_same_picture(replayed(3.0), deep);
    expect_same_picture(replayed(0.7), first);
    EXPECT_EQ(ribbon_replay_generated(), 2u);

    // The points moved: the track follows.
    path = curved_path(-0.2f, 3);
    const std::vector<unsigned char> moved = direct(0.7);
    ASSERT_GT(pixels_apart(moved, first), 100u);
    expect_same_picture(replayed(0.7), moved);
    EXPECT_EQ(ribbon_replay_generated(), 3u);

    // The same path under another member is another geometry.
    const std::vector<unsigned char> road =
        lit_pixels([&] { ribbon_motor_road(gl_ribbon_sink(), path); });
    expect_same_picture(lit_pixels([&] { draw_motor_road(*ctx, path); }), road);
    EXPECT_EQ(ribbon_replay_generated(), 4u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// More geometries than the store keeps: the least recently drawn give way, and every draw still
// shows its own path.
TEST_F(gl_test, ribbon_replays_beyond_the_store_stay_right) {
    auto ctx = std::make_unique<render_context>();
    ribbon_replay_forget();
    std::vector<spline_path> paths;
    for (size_t i = 0; i < ribbon_replay_slots + 3; ++i)
        paths.push_back(curved_path(0.02f * float(i), -4.0f + 0.4f * float(i)));
    for (int round = 0; round < 2; ++round)
        for (spline_path& p : paths)
            expect_same_picture(lit_pixels([&] { draw_boat_track(*ctx, p, 1.0); }),
                                lit_pixels([&] { ribbon_boat_track(gl_ribbon_sink(), p, 1.0); }));
    // Drawn round robin, more of them than there are slots: each draw had to make its own again.
    EXPECT_EQ(ribbon_replay_generated(), 2 * paths.size());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
