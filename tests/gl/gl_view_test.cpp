/*
 * Checks that resize_gl_view sets a viewport over the whole window and a perspective projection
 * with a 45-degree vertical field, near 0.1 and far 100. It also checks that it leaves the
 * modelview matrix current with no translation.
 */
#include <cmath>

#include "app/gl_window.h"
#include "gl_fixture.h"

namespace {

class gl_view : public gl_test {};

TEST_F(gl_view, resize_sets_viewport_and_45_degree_projection) {
    struct view_case {
        int width, height;
        int viewport_height;
        double aspect;
    };
    // A height of 0 (a window shrunk to its title bar) counts as 1.
    const view_case cases[] = {{640, 360, 360, 640.0 / 360.0}, {200, 0, 1, 200.0}};
    // f is the cotangent of half the 45-degree field, the projection's [1][1] entry. Entry [0][0]
    // is f divided by the aspect, so f / 200 for the 200 x 0 window.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.height);
        // Starting in texture mode shows that resize_gl_view itself selects the modelview matrix
        // afterwards.
        glMatrixMode(GL_TEXTURE);
        resize_gl_view(c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.viewport_height);
        GLfloat p[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        EXPECT_NEAR(p[0], f / c.aspect, 1e-5);
        EXPECT_NEAR(p[5], f, 1e-5);
        // near 0.1 (single precision) and far 100
        const double n = double(0.1f), fa = 100.0;
        EXPECT_NEAR(p[10], -(fa + n) / (fa - n), 1e-5);
        EXPECT_NEAR(p[14], -2 * fa * n / (fa - n), 1e-5);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[12], 0.0f);
    }
}

}  // namespace
