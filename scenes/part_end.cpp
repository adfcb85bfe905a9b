#include "scenes/part_end.h"

#include <algorithm>

part_end::part_end() : placeholder_scene(chain_end, 0.0, 54.0) {}

double part_end::advance(double step) {
    running_time += step;
    local_time = std::max(running_time + scene_carry, 0.0);
    return local_time;
}
