#include "scenes/part_truck.h"

#include <algorithm>

part_truck::part_truck() : placeholder_scene(chain_truck, -8.0, 66.0) {}

// The crash from local 61 to 63 plays three times: the local time steps back by 2 s when the
// running time reaches 63 and again when it reaches 65.
double part_truck::advance(double step) {
    running_time = std::max(running_time + step, -8.0);
    double t = running_time + scene_carry;
    if (running_time >= 65.0)
        t = running_time - 4.0 + scene_carry;
    else if (running_time >= 63.0)
        t = running_time - 2.0 + scene_carry;
    local_time = t;
    return t;
}

void part_truck::write_sequence_time(frame_state* state, double local) {
    state->sequence_time = local + 110;
}
