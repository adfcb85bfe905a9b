/*
 * Evaluates the road's height profile, a cosine-eased climb and then a sink, each level beyond its
 * ease span, and maps world x to road points.
 */
#include "base/motor_layout.h"

#include "base/vec_math.h"

namespace motor_layout {

double road_local_y(double i) {
    if (i < road_climb_points) return road_climb * ease_cosine(clamp01(i / road_ease_points), 2) - road_climb;
    const double j = i - road_climb_points;
    return road_sink * (1 - ease_cosine(clamp01(j / road_ease_points), 2)) - road_sink;
}

double road_world_y(double x) {
    if (x < road_world_first_x || x > road_world_last_x) return -1e9;
    return road_local_y(x - road_world_first_x) + road_offset_y;
}

}  // namespace motor_layout
