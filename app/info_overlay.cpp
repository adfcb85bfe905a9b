/*
 * Counts the frames shown in a sliding one-second window and formats the overlay's four text
 * lines.
 */
#include "app/info_overlay.h"

#include <cstdio>

void fps_meter_add(fps_meter& meter, double now) {
    meter.shown.push_back(now);
    while (!meter.shown.empty() && meter.shown.front() <= now - 1.0) meter.shown.pop_front();
}

double fps_meter_rate(const fps_meter& meter, double now) {
    int count = 0;
    for (double t : meter.shown)
        if (t > now - 1.0 && t <= now) ++count;
    return count;
}

std::vector<std::string> info_overlay_lines(const info_overlay_values& v) {
    char clock[64], fps[64], size[96];
    std::snprintf(clock, sizeof clock, "clock %.2f s", v.clock);
    std::snprintf(fps, sizeof fps, "%.0f fps", v.fps);
    std::snprintf(size, sizeof size, "%dx%d scale %g", v.render_width, v.render_height, v.render_scale);
    return {clock, "scene " + v.scene, fps, size};
}
