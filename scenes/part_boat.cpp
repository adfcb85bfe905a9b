#include "scenes/part_boat.h"

#include <algorithm>

part_boat::part_boat() : placeholder_scene(scene_timing{chain_boat, -7.0, 54.0, -INFINITY, 252.0}) {}

// The bound applies to the local time; the running time itself is never raised.
double part_boat::advance(double* frame_dt) {
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, -7.0);
}
