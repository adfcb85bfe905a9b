// A viewpoint: eye, point looked at, up vector. The render context holds two (the viewer
// `camera` and the `light`); scenes build key rigs of their own and blend between them.
// camera_rig_lerp finishes the eye before it reads the targets, so the destination may be A.
// Plain values; any thread.
#pragma once

#include "base/vec_math.h"

struct camera_rig {
    vec3 eye, target, up;
};

// eye, target and up become valid zero vectors.
void camera_rig_init(camera_rig& rig);
void camera_rig_set(camera_rig& rig, const double& ex, const double& ey, const double& ez,
                    const double& tx, const double& ty, const double& tz,
                    const double& ux, const double& uy, const double& uz);
// dst = a + (b - a)·f for eye, target and up in that order; f is used as a float.
void camera_rig_lerp(camera_rig& dst, const double& f, const camera_rig& a, const camera_rig& b);
