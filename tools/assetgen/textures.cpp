// The show's pictures under textures/: the loading picture, the background that the effects
// project onto surfaces as light, the glow and cloud sprites, the two closing titles, a spare
// pattern and the grey height image of the motor scene's hills.
//
// Sizes are powers of two as the textures are uploaded without resizing. The sprites that the
// scenes add onto the picture (glow, cloud, titles) are black where they should add nothing,
// right up to their borders, so no square edge shows.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/motor_layout.h"
#include "base/vec_math.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/parallel.h"
#include "tools/assetgen/procedural.h"
#include "tools/assetgen/vector_font.h"

namespace {


double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double e0, double e1, double v) {
    const double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
rgb mix(const rgb& a, const rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
void pixel_set(canvas& c, int x, int y, const rgb& v) {
    float* p = c.at(x, y);
    for (int k = 0; k < c.channels; ++k) p[k] = float(v[k]);
}

// Distance from point (x, y) to the nearest edge of a hexagonal tiling with cells of
// circumradius r (pointy side along x), and the cell's centre.
double hex_edge_distance(double x, double y, double r, double* cell_x = nullptr, double* cell_y = nullptr) {
    const double w = std::sqrt(3.0) * r, h = 1.5 * r;
    const int row = int(std::floor(y / h));
    double best = 1e30, best_cx = 0, best_cy = 0;
    for (int dr = -1; dr <= 2; ++dr) {
        const int rr = row + dr;
        const double offset = (rr & 1) ? w * 0.5 : 0.0;
        const int col = int(std::floor((x - offset) / w));
        for (int dc = -1; dc <= 2; ++dc) {
            const double cx = (col + dc) * w + offset + w * 0.5, cy = rr * h;
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d < best) best = d, best_cx = cx, best_cy = cy;
        }
    }
    // Hexagon "radius" along the six edge normals; the edge distance is apothem minus it.
    const double px = std::fabs(x - best_cx), py = std::fabs(y - best_cy);
    const double apothem = w * 0.5;
    const double along = std::max(px, px * 0.5 + py * std::sqrt(3.0) * 0.5);
    if (cell_x) *cell_x = best_cx;
    if (cell_y) *cell_y = best_cy;
    return apothem - along;
}

// The loading picture: a dusk over a field of hexagonal tiles that runs to the horizon, the
// title and the group's name over it. The program shows it as a square that slightly overfills
// the screen height, so nothing important lies in the top and bottom 4 %.
bool loader_write(const std::string& path) {
    const int size = 1024;
    canvas c(size, size, 3);
    const double horizon = 0.64 * size;
    gen_rng rng(0x10AD);
    const rgb zenith = {0.012, 0.02, 0.06}, mid_sky = {0.07, 0.09, 0.2}, glow = {0.95, 0.45, 0.16};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size;
            const double dx = (x + 0.5 - size * 0.5) / size;
            if (y < horizon) {
                const double s = (horizon - y) / horizon;  // 0 at the horizon, 1 at the top
                rgb sky = mix(mid_sky, zenith, smooth(0.1, 1.0, s));
                const double sun = std::exp(-(dx * dx) * 9.0 - s * 7.0);
                sky = mix(sky, glow, clamp01(sun * 1.1 + std::exp(-s * 18.0) * 0.5));
                // Thin high clouds lit from below near the horizon.
                const double cloud = smooth(0.5, 0.85, fbm2(u * 5.0, s * 14.0, 5, 7));
                const rgb lit = mix(rgb{0.05, 0.06, 0.12}, rgb{0.8, 0.4, 0.2}, std::exp(-s * 4.0));
                sky = mix(sky, lit, cloud * (0.35 + 0.4 * std::exp(-s * 3.0)));
                pixel_set(c, x, y, sky);
            } else {
                // Ground plane seen from a low camera: tile edges glow faintly and fade into
                // the haze, the tiles nearest the horizon catch the dusk.
                const double below = (y + 0.5 - horizon) / size;
                const double depth = 0.09 / below;  // ground distance in tile-field units
                const double gx = dx * depth * 9.0;
                const double gz = depth * 9.0;
                double cell_x = 0, cell_y = 0;
                const double edge = hex_edge_distance(gx, gz, 0.6, &cell_x, &cell_y);
                const double footprint = 9.0 * 0.09 / (below * below * size) + 0.002;
                const double line = 1.0 - smooth(0.0, 0.025 + footprint * 1.5, edge);
                const double haze = std::exp(-depth * 0.6);
                const double tile_shade = 0.4 + 0.6 * lattice_unit(int64_t(cell_x * 10), int64_t(cell_y * 10), 3);
                rgb ground = mix(rgb{0.35, 0.17, 0.08}, rgb{0.03, 0.035, 0.05}, haze);
                ground = mix(ground, rgb{0.06, 0.07, 0.1}, tile_shade * haze * 0.5);
                const rgb edge_colour = mix(rgb{1.0, 0.55, 0.25}, rgb{0.35, 0.6, 0.9}, haze);
                ground = mix(ground, edge_colour, line * (0.25 + 0.5 * haze) * smooth(0.0, 0.02, below));
                // Reflection of the sun glow on the tiles.
                ground = mix(ground, glow, std::exp(-dx * dx * 30.0 - below * 40.0) * 0.6);
                pixel_set(c, x, y, ground);
            }
        }
    for (int i = 0; i < 900; ++i) {
        const double x = rng.unit() * size, y = std::pow(rng.unit(), 1.3) * horizon * 0.9;
        const double b = std::pow(rng.unit(), 3.0) * (1.0 - y / horizon);
        c.disc_add(x, y, 1.0 + 2.0 * b, {0.9 * b, 0.9 * b, b}, 2.0);
    }
    c.disc_add(size * 0.5, horizon, size * 0.35, {0.35, 0.12, 0.04}, 2.5);

    // The title, with a warm glow behind it.
    std::vector<float> mask(size_t(size) * size, 0.0f);
    const text_style title{150.0, 15.0, 1.6, 0.08};
    text_draw(mask, size, size, "Talvera", (size - text_width("Talvera", title)) * 0.5, 470, title);
    std::vector<float> small(size_t(size) * size, 0.0f);
    const text_style byline{40.0, 5.0, 2.2, 0.0};
    text_draw(small, size, size, "Okrim 2009", (size - text_width("Okrim 2009", byline)) * 0.5, 560, byline);
    const text_style loading{22.0, 3.0, 2.4, 0.0};
    text_draw(small, size, size, "loading", (size - text_width("loading", loading)) * 0.5, 900, loading);
    c.mask_add(mask_blur(mask, size, size, 18), {1.0, 0.45, 0.15}, 0.9);
    c.mask_add(mask_blur(mask, size, size, 4), {1.0, 0.7, 0.4}, 0.6);
    c.mask_over(mask, {1.0, 0.95, 0.88});
    c.mask_add(mask_blur(small, size, size, 6), {0.3, 0.5, 0.9}, 0.6);
    c.mask_over(small, {0.85, 0.9, 1.0});
    return jpeg_write(path, c.to_image(), 92);
}

// A spare tileable pattern: bevelled hexagonal tiles in steel blue.
bool pattern_write(const std::string& path) {
    const int size = 256;
    canvas c(size, size, 3);
    // Cell size chosen so the hex lattice repeats inside the square: sqrt(3) r * 4 ~ 256 in x
    // is not exact, so the pattern tiles in x through noise only; the tiles themselves are
    // placed on a lattice that repeats every 256 pixels in both directions (4 x 4 cells).
    const double w = size / 4.0, r = w / std::sqrt(3.0), h = size / 6.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Squash y so that six rows of 1.5 r fit the height exactly.
            const double yy = (y + 0.5) * (1.5 * r) / h;
            double cx = 0, cy = 0;
            const double edge = hex_edge_distance(x + 0.5, yy, r, &cx, &cy);
            const double bevel = smooth(0.0, 6.0, edge);
            const double grain = fbm2_tiled((x + 0.5) / 32.0, (y + 0.5) / 32.0, 8, 8, 4, 11);
            const double tone = 0.55 + 0.25 * lattice_unit(int64_t(std::lround(cx / w * 2)) % 8,
                                                           int64_t(std::lround(cy / (1.5 * r))) % 6, 12);
            const double light = bevel * (0.7 + 0.3 * tone) + (1 - bevel) * 0.15 + 0.15 * (grain - 0.5);
            pixel_set(c, x, y, {0.45 * light, 0.55 * light, 0.68 * light});
        }
    return jpeg_write(path, c.to_image(), 90);
}

// The background light: a wide, colourful dusk of soft clouds, bright bands and out-of-focus
// lights. It repeats left to right without a seam because effects wrap it around objects.
bool background_write(const std::string& path) {
    const int width = 1024, height = 512;
    canvas c(width, height, 3);
    const rgb top = {0.08, 0.16, 0.32}, middle = {0.85, 0.5, 0.3}, low = {0.35, 0.12, 0.3};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            rgb base = v < 0.55 ? mix(top, middle, smooth(0.05, 0.55, v)) : mix(middle, low, smooth(0.55, 1.0, v));
            // Large soft cloud masses, tiled along u.
            const double n1 = fbm2_tiled(u * 6, v * 3, 6, 0, 6, 21);
            const double n2 = fbm2_tiled(u * 12 + 3.1, v * 6, 12, 0, 5, 22);
            const double cloud = smooth(0.42, 0.75, n1);
            const rgb cloud_light = mix(rgb{1.0, 0.85, 0.6}, rgb{0.5, 0.7, 1.0}, smooth(0.3, 0.9, n2));
            base = mix(base, cloud_light, cloud * 0.55);
            // A bright horizontal band with a hot core, like a low sun through haze.
            const double band = std::exp(-std::pow((v - 0.52 - 0.04 * (n2 - 0.5)) / 0.05, 2.0));
            base = mix(base, rgb{1.0, 0.92, 0.75}, band * 0.6);
            // Shadowed lower clouds.
            base = mix(base, rgb{0.05, 0.04, 0.1}, smooth(0.55, 0.8, n2) * smooth(0.6, 1.0, v) * 0.7);
            pixel_set(c, x, y, base);
        }
    // Out-of-focus lights: soft discs of mixed colours, repeated across the seam.
    gen_rng rng(0xB608);
    const rgb hues[] = {{1.0, 0.6, 0.25}, {0.4, 0.7, 1.0}, {1.0, 0.35, 0.5}, {0.6, 1.0, 0.7}, {1.0, 0.9, 0.6}};
    for (int i = 0; i < 140; ++i) {
        const double x = rng.unit() * width, y = height * (0.3 + 0.65 * rng.unit());
        const double radius = 6 + 34 * std::pow(rng.unit(), 2.0);
        const rgb& hue = hues[rng.below(5)];
        const double strength = 0.12 + 0.25 * rng.unit();
        for (int wrap = -1; wrap <= 1; ++wrap)
            c.disc_add(x + wrap * width, y, radius, {hue[0] * strength, hue[1] * strength, hue[2] * strength}, 0.6);
    }
    // Horizontal streaks through the band.
    for (int i = 0; i < 5; ++i) {
        const double y = height * (0.45 + 0.15 * rng.unit());
        const double strength = 0.04 + 0.06 * rng.unit();
        for (int x = 0; x < width; ++x) {
            const double fade = 0.5 + 0.5 * std::sin(2 * pi * (x / double(width) * (1 + i % 3)) + i);
            for (int dy = -3; dy <= 3; ++dy) {
                const int yy = int(y) + dy;
                c.add(x, yy, {1.0, 0.85, 0.7}, strength * fade * std::exp(-dy * dy / 3.0));
            }
        }
    }
    return jpeg_write(path, c.to_image(), 92);
}

// The glow sprite: a soft warm disc that fades to black well inside the square. The scenes
// use its green channel as alpha, so green carries the same smooth falloff.
bool glow_write(const std::string& path) {
    const int size = 256;
    canvas c(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - size * 0.5, y + 0.5 - size * 0.5) / (size * 0.5);
            const double window = smooth(1.0, 0.82, r);
            const double core = std::exp(-r * r * 18.0);
            const double halo = std::exp(-r * r * 4.5);
            const double value = (0.75 * core + 0.45 * halo) * window;
            pixel_set(c, x, y, {value * 1.0, value * 0.93, value * 0.82});
        }
    return jpeg_write(path, c.to_image(), 95);
}

// The cloud sprite: a billowing puff on black, lit from the upper left: each pixel is shaded
// by how much thinner the cloud gets towards the light, which rounds the billows.
// Unclamped: above 1 is the cloud's thick core, which still needs relief.
double cloud_density(double u, double v, int octaves, bool detailed) {
    // Wider than high, flatter at the bottom.
    const double r = std::hypot(u / 0.46, v / (0.36 - 0.06 * smooth(0.0, 0.15, v)));
    const double billow = fbm2(u * 5 + 10, v * 5 + 10, octaves, 31);
    const double detail = detailed ? fbm2(u * 14 + 3, v * 14 + 3, 4, 32) : 0.5;
    return (1.0 - r) * 1.6 + (billow - 0.5) * 1.4 + (detail - 0.5) * 0.4;
}

bool cloud_write(const std::string& path) {
    const int size = 512;
    canvas c(size, size, 3);
    const double step = 4.0 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size - 0.5, v = (y + 0.5) / size - 0.5;
            const double density = cloud_density(u, v, 6, true);
            const double shape = smooth(0.05, 0.6, density) * smooth(1.0, 0.85, std::hypot(u, v) * 2.0);
            // Relief from the broad billows only, so the shading stays soft.
            const double here = cloud_density(u, v, 3, false), toward_light = cloud_density(u - step, v - step, 3, false);
            const double relief = clamp01(0.5 + 4.0 * (toward_light - here) + 0.15 * (here - 1.0));
            const double light = (0.45 + 0.55 * relief) * (0.75 + 0.35 * clamp01(0.5 - v * 1.5));
            const double value = shape * light;
            pixel_set(c, x, y, {value * 0.95, value * 0.97, value});
        }
    return jpeg_write(path, c.to_image(), 92);
}

// A closing title: light lettering on black, added onto the picture. `lines` are drawn from
// top to bottom with their own sizes.
struct title_line {
    std::string text;
    double size;
    double stroke;
    double baseline;
    rgb colour;
};

bool title_write(const std::string& path, const std::vector<title_line>& lines, double rule_y) {
    const int width = 1024, height = 512;
    canvas c(width, height, 3);
    std::vector<float> mask(size_t(width) * height, 0.0f);
    for (const title_line& line : lines) {
        std::fill(mask.begin(), mask.end(), 0.0f);
        const text_style style{line.size, line.stroke, 1.8, 0.0};
        text_draw(mask, width, height, line.text, (width - text_width(line.text, style)) * 0.5, line.baseline, style);
        c.mask_add(mask_blur(mask, width, height, 10), {line.colour[0] * 0.5, line.colour[1] * 0.4, line.colour[2] * 0.3}, 0.8);
        c.mask_add(mask, line.colour, 1.0);
    }
    // A thin rule that fades out to both sides.
    for (int x = 0; x < width; ++x) {
        const double fade = std::exp(-std::pow((x - width * 0.5) / (width * 0.22), 2.0));
        for (int dy = -2; dy <= 2; ++dy)
            c.add(x, int(rule_y) + dy, {0.9, 0.75, 0.55}, 0.6 * fade * std::exp(-dy * dy / 1.5));
    }
    // Keep the border black so the additive quad has no visible edge.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            const double keep = smooth(0.0, 24.0, edge);
            float* p = c.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = float(p[k] * keep);
        }
    return jpeg_write(path, c.to_image(), 92);
}

bool title_first_write(const std::string& path) {
    return title_write(path,
                       {{"Talvera", 140, 13, 250, {1.0, 0.95, 0.85}},
                        {"a real-time show", 30, 3.5, 340, {0.75, 0.85, 1.0}}},
                       290);
}

bool title_second_write(const std::string& path) {
    return title_write(path,
                       {{"code, pictures and music", 28, 3.5, 170, {0.75, 0.85, 1.0}},
                        {"Okrim", 120, 12, 310, {1.0, 0.95, 0.85}},
                        {"2009", 30, 3.5, 390, {0.75, 0.85, 1.0}}},
                       345);
}

// The highest grey level the terrain pixel (x, y) may have so that, wherever the scene lays the
// terrain, the ground stays below the road: a valley with a flat floor a little under the road
// and walls that climb away from it. Pixel (x, y) is the terrain corner at local
// (cell (x - size/2), cell (y - size/2)); the scene lays the image down unturned once and turned
// half round twice (two z positions). 255 where no road passes.
double hills_valley_limit(int x, int y) {
    using namespace motor_layout;
    const double lx = terrain_cell * (x - terrain_image_size / 2);
    const double lz = terrain_cell * (y - terrain_image_size / 2);
    struct placement {
        double x, y, z, turn;  // origin, and +1 unturned or -1 turned half round
    };
    const placement placements[] = {
        {terrain_first_x, terrain_first_y, terrain_first_z, 1},
        {terrain_second_x, terrain_second_y, terrain_second_z, -1},
        {terrain_second_x, terrain_second_y, terrain_second_z + terrain_second_early_z, -1},
    };
    // The floor lies below the road; the walls rise 0.65 units per unit across and beyond the
    // road's ends, gently enough that neighbouring cells stay within the hills' own steepness.
    // Cells are a pixel wide and interpolate between their corners, so the road is looked up a
    // cell either side and the distance across is taken a cell nearer. Where the road runs
    // below the lowest ground (near its start) the valley goes no deeper than the ground can.
    const double floor_half = road_half_width + 5, clearance = 2.5, wall_slope = 0.65;
    double limit = 255;
    for (const placement& p : placements) {
        const double wx = p.x + p.turn * lx, wz = p.z + p.turn * lz;
        const double beyond = std::max({road_world_first_x - wx, wx - road_world_last_x, 0.0});
        const double across = std::max(std::fabs(wz) - terrain_cell - floor_half, 0.0) + beyond;
        const double on_road = std::min(std::max(wx, road_world_first_x), road_world_last_x);
        // The floor follows the road no more steeply than the walls rise, so where the road
        // climbs faster the floor runs lower than the road.
        double road = 1e9;
        for (double dx = -road_ease_points; dx <= road_ease_points; dx += terrain_cell / 2) {
            const double r = road_world_y(std::min(std::max(on_road + dx, road_world_first_x), road_world_last_x));
            road = std::min(road, r + wall_slope * std::max(std::fabs(dx) - terrain_cell, 0.0));
        }
        const double top = std::max(road, p.y + clearance) - clearance + wall_slope * across;
        limit = std::min(limit, (top - p.y) / (terrain_cell * terrain_rise));
    }
    return std::max(limit, 0.0);
}

// The motor scene's hills as an 8-bit grey height image: rolling fractal hills with a few
// sharper ridges, one pixel per terrain cell, with the road's valley carved through them.
bool hills_write(const std::string& path) {
    const int size = motor_layout::terrain_image_size;
    image8 img(size, size, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size, v = (y + 0.5) / size;
            const double base = fbm2(u * 2.5, v * 2.5, 4, 41, 0.4);
            const double ridge = 1.0 - std::fabs(2.0 * fbm2(u * 2 + 7, v * 2 + 7, 2, 42, 0.35) - 1.0);
            double h = 0.7 * base + 0.3 * ridge * ridge;
            h = smooth(0.28, 0.78, h);
            const int grey = unit_to_byte(0.08 + 0.84 * h);
            img.at(x, y)[0] = uint8_t(std::min(double(grey), std::floor(hills_valley_limit(x, y))));
        }
    return png_write(path, img);
}

bool textures_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/textures";
    if (!directory_make(dir)) return false;
    const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> jobs = {
        {"theloader.jpg", loader_write}, {"bg08.jpg", background_write}, {"cloudt2.jpg", cloud_write},
        {"R0.jpg", title_first_write},   {"R1.jpg", title_second_write},  {"pattern5.jpg", pattern_write},
        {"blob41b.jpg", glow_write},     {"bouno1.png", hills_write},
    };
    return parallel_for(int(jobs.size()), [&](int i) { return jobs[i].second(dir + "/" + jobs[i].first); });
}

asset_generator textures_generator("textures", textures_write);

}  // namespace
