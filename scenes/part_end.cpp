#include "scenes/part_end.h"

#include <algorithm>

part_end::part_end() : placeholder_scene(scene_timing{chain_end, 0.0, 54.0, -INFINITY, NAN, true, true}) {}

// The bound applies to the local time; the running time itself is never raised.
double part_end::advance(double* frame_dt) {
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, 0.0);
}
