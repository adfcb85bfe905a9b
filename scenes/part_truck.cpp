#include "scenes/part_truck.h"

#include <algorithm>

part_truck::part_truck() : placeholder_scene(scene_timing{chain_truck, -8.0, 66.0, -8.0, 110.0}) {}

// The crash from local 61 to 63 plays three times: the local time steps back by 2 s when the
// running time reaches 63 and again when it reaches 65.
double part_truck::advance(double* frame_dt) {
    running_time = std::max(running_time + *frame_dt, timing.floor);
    if (running_time >= 65.0) return running_time - 4.0 + scene_carry;
    if (running_time >= 63.0) return running_time - 2.0 + scene_carry;
    return running_time + scene_carry;
}
