#include "scenes/part_boat.h"

#include <algorithm>

part_boat::part_boat() : placeholder_scene(chain_boat, -7.0, 54.0) {}

// The bound applies to the local time; the running time itself is never raised.
double part_boat::advance(double step) {
    running_time += step;
    local_time = std::max(running_time + scene_carry, -7.0);
    return local_time;
}

void part_boat::write_sequence_time(frame_state* state, double local) {
    state->sequence_time = local + 252;
}
