// The program's icon at the sizes of the desktop's icon theme (48, 128 and 256 pixels), written
// to icons/talvera-N.png in the run directory for `cmake --install`. It shows the show's own
// look: a honeycomb of hexagonal tiles glowing blue-white under a warm glow, on a night sky.
#include <cmath>
#include <string>

#include "base/vec_math.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generator_registry.h"

namespace {


// Distance from (x, y) to the outline of a flat-topped hexagon of corner radius r at (cx, cy).
double hexagon_edge_distance(double x, double y, double cx, double cy, double r) {
    const double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    const double apothem = r * std::cos(pi / 6);
    // The hexagon's own distance-like measure: the larger of the two slab distances.
    const double d = std::max(dy, dx * std::cos(pi / 6) + dy * 0.5);
    return std::fabs(d - apothem);
}

image8 icon_draw(int size) {
    canvas c(size, size, 3);
    const double s = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Night sky: deep blue at the top to near black below.
            const double v = double(y) / s;
            c.blend(x, y, {0.03 + 0.05 * (1 - v), 0.05 + 0.07 * (1 - v), 0.12 + 0.12 * (1 - v)}, 1.0);
        }
    c.disc_add(0.72 * s, 0.26 * s, 0.42 * s, {0.9, 0.55, 0.2}, 2.2);  // the warm glow
    // Seven tiles: one in the middle and a ring around it.
    const double r = 0.16 * s, line = std::max(1.2, 0.022 * s);
    double centres[7][2] = {{0.5, 0.56}};
    for (int k = 0; k < 6; ++k) {
        const double a = pi / 6 + k * pi / 3;
        centres[k + 1][0] = 0.5 + 0.28 * std::cos(a);
        centres[k + 1][1] = 0.56 + 0.28 * std::sin(a);
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double glow = 0;
            for (const auto& ctr : centres) {
                const double d = hexagon_edge_distance(x + 0.5, y + 0.5, ctr[0] * s, ctr[1] * s, r);
                glow += std::exp(-(d * d) / (line * line)) + 0.25 * std::exp(-d / (3 * line));
            }
            c.add(x, y, {0.45, 0.75, 1.0}, std::min(glow, 1.6));
        }
    return c.to_image();
}

bool icons_write(const std::string& run_dir) {
    if (!directory_make(run_dir + "/icons")) return false;
    for (int size : {48, 128, 256})
        if (!png_write(run_dir + "/icons/talvera-" + std::to_string(size) + ".png", icon_draw(size)))
            return false;
    return true;
}

asset_generator icons_generator("icons", icons_write);

}  // namespace
