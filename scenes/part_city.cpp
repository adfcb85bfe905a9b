#include "scenes/part_city.h"

#include <algorithm>

part_city::part_city() : placeholder_scene(chain_city, 0.0, 59.0) {}

double part_city::advance(double step) {
    running_time += step;
    local_time = std::max(running_time + scene_carry, 0.0);
    return local_time;
}

void part_city::write_sequence_time(frame_state* state, double local) {
    state->sequence_time = local + 306;
}
