#include "scenes/part_rail.h"

#include <algorithm>

part_rail::part_rail() : placeholder_scene(chain_rail, 0.0, 65.0) {}

double part_rail::advance(double step) {
    running_time = std::max(running_time + step, 0.0);
    local_time = running_time + scene_carry;
    return local_time;
}

// The rail scene gives its running time, not its local time, as the show time.
void part_rail::write_sequence_time(frame_state* state, double local) {
    state->sequence_time = running_time + 180;
}
