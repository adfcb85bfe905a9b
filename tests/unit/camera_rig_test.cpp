// Key rigs and their blends.
#include <gtest/gtest.h>

#include <memory>

#include "base/camera_rig.h"
#include "render/render_context.h"

namespace {

// Builds a rig from nine floats (eye, target, up) through camera_rig_set, so the expected values
// go through the same setter as the inputs.
camera_rig rig(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
    camera_rig r;
    camera_rig_set(r, ex, ey, ez, tx, ty, tz, ux, uy, uz);
    return r;
}

// Each of eye, target and up must have state 1 and float-equal components; `what` tells the blend
// under test apart in failure messages.
void expect_rig(const camera_rig& r, const camera_rig& want, const char* what) {
    const vec3* got[3] = {&r.eye, &r.target, &r.up};
    const vec3* exp[3] = {&want.eye, &want.target, &want.up};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i]->state, 1) << what << " vector " << i;
        EXPECT_FLOAT_EQ(got[i]->x, exp[i]->x) << what << " vector " << i;
        EXPECT_FLOAT_EQ(got[i]->y, exp[i]->y) << what << " vector " << i;
        EXPECT_FLOAT_EQ(got[i]->z, exp[i]->z) << what << " vector " << i;
    }
}

TEST(camera_rig, blends_component_by_component) {
    const camera_rig a = rig(0, 10, -20, 1, 2, 3, 0, 1, 0);
    const camera_rig b = rig(4, 0, 20, -1, 6, 3, 1, 1, 0);
    struct blend_case {
        double f;
        camera_rig want;
    };
    const blend_case cases[] = {
        {0.0, a},
        {1.0, b},
        {0.5, rig(2, 5, 0, 0, 4, 3, 0.5f, 1, 0)},  // the up vector is not normalised again
        {0.25, rig(1, 7.5f, -10, 0.5f, 3, 3, 0.25f, 1, 0)},
        {-1.0, rig(-4, 20, -60, 3, -2, 3, -1, 1, 0)},
    };
    // With f = -1 the blend extrapolates past A, for example eye z = -20 + (-1) * (20 - (-20)) =
    // -60.
    for (const blend_case& c : cases) {
        camera_rig out;
        camera_rig_lerp(out, c.f, a, b);
        expect_rig(out, c.want, "blend");
        // The scenes blend the viewer in place: destination and A the same rig.
        camera_rig in_place = a;
        camera_rig_lerp(in_place, c.f, in_place, b);
        expect_rig(in_place, c.want, "in place");
    }
}

// Whichever side is unset, expect_rig still requires state 1 in the result.
TEST(camera_rig, blending_with_an_unset_rig_gives_zero_vectors) {
    const camera_rig unset{};
    const camera_rig b = rig(4, 0, 20, -1, 6, 3, 1, 1, 0);
    camera_rig out;
    camera_rig_lerp(out, 0.5, unset, b);
    expect_rig(out, rig(0, 0, 0, 0, 0, 0, 0, 0, 0), "from unset");
    // Towards an unset rig the difference counts as zero, so the blend stays at A.
    camera_rig_lerp(out, 0.5, b, unset);
    expect_rig(out, b, "towards unset");

    camera_rig fresh;
    camera_rig_init(fresh);
    // The expected result is exactly half of b, for example eye z 20 gives 10, which holds only if
    // camera_rig_init leaves all three vectors at zero.
    camera_rig_lerp(out, 0.5, fresh, b);
    expect_rig(out, rig(2, 0, 10, -0.5f, 3, 1.5f, 0.5f, 0.5f, 0), "from an initialised rig");
}

TEST(camera_rig, camera_set_stores_floats_and_a_zero_up_unchanged) {
    auto ctx = std::make_unique<render_context>();
    // The eye x is given as a double, and the check that follows compares it with
    // float(1.0000001), so it is stored narrowed to float; the zero up vector is kept as it is.
    camera_set(*ctx, 1.0000001, 2, 3, 4, 5, 6, 0, 0, 0);
    expect_rig(ctx->camera, rig(1, 2, 3, 4, 5, 6, 0, 0, 0), "camera");
    EXPECT_EQ(ctx->camera.eye.x, float(1.0000001));
}

}  // namespace
