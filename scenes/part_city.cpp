#include "scenes/part_city.h"

#include <algorithm>

part_city::part_city() : placeholder_scene(scene_timing{chain_city, 0.0, 59.0, -INFINITY, 306.0}) {}

// The bound applies to the local time; the running time itself is never raised.
double part_city::advance(double* frame_dt) {
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, 0.0);
}
