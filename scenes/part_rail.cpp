#include "scenes/part_rail.h"

#include <algorithm>

part_rail::part_rail() : placeholder_scene(scene_timing{chain_rail, 0.0, 65.0, 0.0}) {}

// The rail scene gives its running time, not its local time, as the show time.
double part_rail::sequence_time(double) const { return running_time + 180; }
