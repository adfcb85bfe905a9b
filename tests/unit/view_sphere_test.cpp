// The conservative view test that lets scenes skip objects out of sight, without a GL context.
#include <gtest/gtest.h>

#include "base/camera_rig.h"
#include "sequence/scene_kit.h"

namespace {

TEST(view_sphere, spheres_inside_touching_and_outside_the_view) {
    // The eye at the origin looking down -z; 90 degrees high, near 1, far 100.
    camera_rig camera;
    camera.eye = vec3_make(0, 0, 0);
    camera.target = vec3_make(0, 0, -1);
    camera.up = vec3_make(0, 1, 0);
    struct sphere_case {
        const char* what;
        float x, y, z;
        double radius, aspect;
        bool visible;
    };
    const sphere_case cases[] = {
        {"ahead", 0, 0, -10, 1, 1, true},
        {"behind", 0, 0, 10, 1, 1, false},
        {"behind but reaching past the near plane", 0, 0, 10, 15, 1, true},
        {"in front of the near plane", 0, 0, -0.5f, 0.2, 1, false},
        {"beyond the far plane", 0, 0, -200, 1, 1, false},
        {"reaching back from beyond the far plane", 0, 0, -200, 150, 1, true},
        // At depth 10 the side planes stand at 10; the centre at 20 is 7.07 beyond them.
        {"off to the side", 20, 0, -10, 7, 1, false},
        {"off to the side, reaching in", 20, 0, -10, 7.2, 1, true},
        {"above", 0, 20, -10, 7, 1, false},
        {"off to the side of a wide view", 20, 0, -10, 1, 3, true},
        {"above a wide view", 0, 20, -10, 1, 3, false},
    };
    for (const sphere_case& c : cases)
        EXPECT_EQ(view_sphere_visible(camera, 90, c.aspect, 1, 100, vec3_make(c.x, c.y, c.z), c.radius), c.visible)
            << c.what;
}

TEST(view_sphere, follows_the_look_at_frame_and_the_up_vector) {
    // Looking along +x with up +z: the view's height is world z.
    camera_rig camera;
    camera.eye = vec3_make(5, 5, 5);
    camera.target = vec3_make(6, 5, 5);
    camera.up = vec3_make(0, 0, 1);
    const double fovy = 30, aspect = 4;
    EXPECT_TRUE(view_sphere_visible(camera, fovy, aspect, 0.5, 50, vec3_make(25, 5, 5), 0.5));
    // 15 degrees half-height: at 20 ahead the view reaches 5.36 up and 21.4 to each side.
    EXPECT_FALSE(view_sphere_visible(camera, fovy, aspect, 0.5, 50, vec3_make(25, 5, 12), 0.5));
    EXPECT_TRUE(view_sphere_visible(camera, fovy, aspect, 0.5, 50, vec3_make(25, 20, 5), 0.5));
    // A degenerate rig (target on the eye) cannot say, so it keeps everything.
    camera.target = camera.eye;
    EXPECT_TRUE(view_sphere_visible(camera, fovy, aspect, 0.5, 50, vec3_make(-100, 5, 5), 0.5));
}

}  // namespace
