/*
 * Fills a camera rig's eye, target and up vectors in three ways: all three zeroed, set from nine
 * doubles narrowed to float, or blended between two rigs.
 */
#include "base/camera_rig.h"

void camera_rig_init(camera_rig& rig) {
    rig.eye = vec3{1, 0, 0, 0};
    rig.target = vec3{1, 0, 0, 0};
    rig.up = vec3{1, 0, 0, 0};
}

void camera_rig_set(camera_rig& rig, const double& ex, const double& ey, const double& ez,
                    const double& tx, const double& ty, const double& tz,
                    const double& ux, const double& uy, const double& uz) {
    rig.eye = vec3{1, float(ex), float(ey), float(ez)};
    rig.target = vec3{1, float(tx), float(ty), float(tz)};
    rig.up = vec3{1, float(ux), float(uy), float(uz)};
}

// Blends each vector as a + (b - a) f, so f = 0 gives a and f = 1 gives b. up is not renormalized,
// and dst may be a or b.
void camera_rig_lerp(camera_rig& dst, const double& f, const camera_rig& a, const camera_rig& b) {
    const float ff = float(f);
    dst.eye = a.eye + (b.eye - a.eye) * ff;
    dst.target = a.target + (b.target - a.target) * ff;
    dst.up = a.up + (b.up - a.up) * ff;
}
