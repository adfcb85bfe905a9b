// The video clip that the opening scene projects onto its tile field: "test_video2/0001.png" to
// "0838.png", 27.9 seconds at 30 frames per second, 320 x 240 grey.
//
// The clip is a night flight over a city filmed from a helicopter: streets of sodium lamps run
// to a hazy horizon, avenues carry moving car lights, towers stand in a brighter centre and a
// river cuts a dark band through the grid. The camera flies forward while turning slowly and
// sinking a little, with the small shake of a hand-held camera. Each frame is rendered on its
// own from the time alone (lights are splatted with their distance-dependent size, the ground
// glow is box-filtered to the pixel's footprint so nothing shimmers), and then treated like
// film: bloom, vignette, flicker, grain and the odd speck of dust.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/vec_math.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/parallel.h"
#include "tools/assetgen/procedural.h"

namespace {

constexpr int frame_count = 838;
constexpr int frame_width = 320;
constexpr int frame_height = 240;
constexpr double frames_per_second = 30.0;

// City layout, in metres: a street of street_width at the start of every block_pitch in x and
// in z; every fifth street is an avenue with cars.
constexpr double block_pitch = 90.0;
constexpr double street_width = 16.0;
constexpr int avenue_every = 5;
constexpr double light_range = 2400.0;  // lights beyond this are carried by the ground glow

struct vec {
    double x, y, z;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct view {
    vec eye, forward, right, up;
    double focal;  // pixels per unit of tangent
};

double noise_signed(double t, uint32_t seed) { return 2.0 * fbm1(t, 3, seed) - 1.0; }

view view_at(double t) {
    view v;
    // Forward at 32 m/s along a heading that swings through a slow turn.
    const double heading = 0.35 + 0.32 * std::sin(t * 0.075) + 0.06 * noise_signed(t * 0.2, 5);
    const double turn_rate = 0.32 * 0.075 * std::cos(t * 0.075);
    // Integrate the path in small steps so the position follows the heading exactly.
    double px = -300, pz = -900;
    const double step = 0.05;
    for (double s = 0; s < t; s += step) {
        const double hs = 0.35 + 0.32 * std::sin(s * 0.075) + 0.06 * noise_signed(s * 0.2, 5);
        const double ds = std::min(step, t - s);
        px += std::sin(hs) * 32.0 * ds;
        pz += std::cos(hs) * 32.0 * ds;
    }
    const double altitude = 185.0 - 1.4 * t + 4.0 * noise_signed(t * 0.3, 6);
    // Hand-held shake: a slow sway plus a faster shiver, in radians.
    const double shake_yaw = 0.006 * noise_signed(t * 1.1, 7) + 0.0015 * noise_signed(t * 6.0, 8);
    const double shake_pitch = 0.005 * noise_signed(t * 0.9, 9) + 0.0015 * noise_signed(t * 5.5, 10);
    const double yaw = heading + shake_yaw;
    const double pitch = 0.30 + 0.03 * std::sin(t * 0.21) + shake_pitch;  // looking down
    const double roll = -turn_rate * 3.0 + 0.01 * noise_signed(t * 0.7, 11);
    v.eye = {px, altitude, pz};
    v.forward = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    const vec right0 = {std::cos(yaw), 0.0, -std::sin(yaw)};
    const vec up0 = {v.forward.y * right0.z - v.forward.z * right0.y, v.forward.z * right0.x - v.forward.x * right0.z,
                     v.forward.x * right0.y - v.forward.y * right0.x};
    v.right = right0 * std::cos(roll) + up0 * std::sin(roll);
    v.up = up0 * std::cos(roll) - right0 * std::sin(roll);
    v.focal = (frame_height * 0.5) / std::tan(22.0 * pi / 180.0);
    return v;
}

// How built-up a block is, 0 (park or water) to 1 (the towers of the centre).
double district(int bx, int bz) {
    const double d = fbm2(bx * 0.09 + 3.0, bz * 0.09 + 7.0, 3, 91);
    const double centre = std::exp(-(std::pow((bx - 4) * block_pitch, 2) + std::pow((bz - 6) * block_pitch, 2)) / (2 * 650.0 * 650.0));
    return std::clamp((d - 0.3) * 1.5 + 0.7 * centre, 0.0, 1.0);
}

// The river winds along z; its water is the band within 70 m of this line.
double river_x(double z) { return 420.0 + 260.0 * std::sin(z / 700.0) + 80.0 * std::sin(z / 230.0 + 1.0); }
bool in_river(double x, double z) { return std::fabs(x - river_x(z)) < 70.0; }

// Amount of a periodic stripe (width w at the start of each period p) inside [a, b].
double stripe_integral(double x, double p, double w) {
    const double periods = std::floor(x / p);
    return periods * w + std::min(x - periods * p, w);
}
double stripe_coverage(double centre, double footprint, double p, double w) {
    const double half = std::max(footprint * 0.5, 1e-3);
    return (stripe_integral(centre + half, p, w) - stripe_integral(centre - half, p, w)) / (2 * half);
}

struct frame_buffer {
    std::vector<float> light;  // linear light
    frame_buffer() : light(size_t(frame_width) * frame_height, 0.0f) {}
};

// Adds one light seen at world point p with intensity i and world radius r.
void light_splat(frame_buffer& fb, const view& v, vec p, double intensity, double radius) {
    const vec d = p - v.eye;
    const double depth = dot(d, v.forward);
    if (depth < 5.0) return;
    const double sx = frame_width * 0.5 + v.focal * dot(d, v.right) / depth;
    const double sy = frame_height * 0.5 - v.focal * dot(d, v.up) / depth;
    if (sx < -8 || sy < -8 || sx > frame_width + 8 || sy > frame_height + 8) return;
    const double distance = std::sqrt(dot(d, d));
    if (distance > light_range) return;
    // Far lights fade out where the ground glow takes over; haze dims everything with distance.
    const double fade = std::clamp((light_range - distance) / 700.0, 0.0, 1.0);
    const double haze = std::exp(-distance / 2200.0);
    const double sigma = 0.55 + radius * v.focal / depth;
    const double peak = intensity * fade * haze * std::min(1.0, 0.9 / (sigma * sigma) + 0.25);
    if (peak < 0.002) return;
    const int reach = int(std::ceil(sigma * 2.5));
    const int cx = int(std::floor(sx)), cy = int(std::floor(sy));
    const double inv = 1.0 / (2 * sigma * sigma);
    for (int y = std::max(0, cy - reach); y <= std::min(frame_height - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(frame_width - 1, cx + reach); ++x) {
            const double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
            fb.light[size_t(y) * frame_width + x] += float(peak * std::exp(-(dx * dx + dy * dy) * inv));
        }
}

// Lamps, windows and roof lights of one block; the same every frame.
void block_lights(frame_buffer& fb, const view& v, int bx, int bz) {
    const double x0 = bx * block_pitch, z0 = bz * block_pitch;
    const bool avenue_x = ((bx % avenue_every) + avenue_every) % avenue_every == 0;
    const bool avenue_z = ((bz % avenue_every) + avenue_every) % avenue_every == 0;
    // Street lamps on both sides of the street along z (at x0) and along x (at z0). Lamps
    // differ from street to street, and a few side streets are dark.
    const double lamp_gap_x = avenue_x ? 22.5 : 30.0, lamp_gap_z = avenue_z ? 22.5 : 30.0;
    const double bright_x = avenue_x ? 1.3 : 0.5 + 0.5 * lattice_unit(bx, bz, 201);
    const double bright_z = avenue_z ? 1.3 : 0.5 + 0.5 * lattice_unit(bx, bz, 202);
    const bool dark_x = !avenue_x && lattice_unit(bx, bz, 203) < 0.08;
    const bool dark_z = !avenue_z && lattice_unit(bx, bz, 204) < 0.08;
    for (double s = 7.5; s < block_pitch && !dark_x; s += lamp_gap_x)
        for (int side = 0; side < 2; ++side) {
            const double x = x0 + (side ? street_width - 1.5 : 1.5), z = z0 + s;
            if (in_river(x, z)) continue;
            light_splat(fb, v, {x, 8.0, z}, bright_x, 0.7);
        }
    for (double s = 7.5; s < block_pitch && !dark_z; s += lamp_gap_z)
        for (int side = 0; side < 2; ++side) {
            const double x = x0 + s, z = z0 + (side ? street_width - 1.5 : 1.5);
            if (in_river(x, z)) continue;
            light_splat(fb, v, {x, 8.0, z}, bright_z, 0.7);
        }
    const double cx = x0 + street_width + (block_pitch - street_width) * 0.5;
    const double cz = z0 + street_width + (block_pitch - street_width) * 0.5;
    if (in_river(cx, cz)) return;
    const double built = district(bx, bz);
    gen_rng rng(uint64_t(int64_t(bx) * 73856093) ^ uint64_t(int64_t(bz) * 19349663) ^ 0xC17Eull);
    const double inner = block_pitch - street_width - 8.0;
    // Scattered lights: lit rooms of low buildings, courtyards, signs.
    // Parks (the least built blocks) keep only a lamp or two along their paths.
    const int scattered = built < 0.12 ? 2 : int(4 + 22 * built);
    for (int i = 0; i < scattered; ++i) {
        const double x = x0 + street_width + 4 + inner * rng.unit(), z = z0 + street_width + 4 + inner * rng.unit();
        const double y = 3 + 25 * built * rng.unit();
        light_splat(fb, v, {x, y, z}, 0.08 + 0.4 * std::pow(rng.unit(), 3.0), 0.5);
    }
    // Towers in the built-up centre: lit windows up their faces and a beacon on top.
    if (built > 0.72 && rng.unit() < 0.5) {
        const int towers = 1 + rng.below(2);
        for (int k = 0; k < towers; ++k) {
            const double tx = x0 + street_width + 12 + (inner - 24) * rng.unit();
            const double tz = z0 + street_width + 12 + (inner - 24) * rng.unit();
            const double half = 8 + 6 * rng.unit();
            const double height = 40 + 180 * std::pow(built, 2.0) * (0.4 + 0.6 * rng.unit());
            const double lit_share = 0.08 + 0.2 * rng.unit();
            for (double y = 6; y < height; y += 4.0)
                for (int face = 0; face < 4; ++face)
                    for (double s = -half + 2; s < half - 1; s += 4.0) {
                        if (rng.unit() > lit_share) continue;
                        const double fx = face == 0 ? half : face == 1 ? -half : s;
                        const double fz = face == 2 ? half : face == 3 ? -half : s;
                        light_splat(fb, v, {tx + fx, y, tz + fz}, 0.1 + 0.15 * rng.unit(), 0.5);
                    }
            light_splat(fb, v, {tx, height + 3, tz}, 1.2, 0.9);
        }
    }
}

// Cars along the avenues: pairs of head lamps and dimmer tail lamps, in two directions.
void avenue_cars(frame_buffer& fb, const view& v, double t, int lo_x, int hi_x, int lo_z, int hi_z) {
    const double spacing = 38.0, speed = 13.0;
    for (int axis = 0; axis < 2; ++axis) {
        const int lo = axis == 0 ? lo_x : lo_z, hi = axis == 0 ? hi_x : hi_z;
        const double along_lo = (axis == 0 ? lo_z : lo_x) * block_pitch, along_hi = (axis == 0 ? hi_z : hi_x) * block_pitch;
        for (int b = lo; b <= hi; ++b) {
            if (((b % avenue_every) + avenue_every) % avenue_every != 0) continue;
            const double street = b * block_pitch;
            for (int lane = 0; lane < 2; ++lane) {
                const double direction = lane == 0 ? 1.0 : -1.0;
                const double offset = street + (lane == 0 ? 5.0 : street_width - 5.0);
                const double shift = direction * speed * t;
                const int first = int(std::floor((along_lo - shift) / spacing)) - 1;
                const int last = int(std::ceil((along_hi - shift) / spacing)) + 1;
                for (int j = first; j <= last; ++j) {
                    const double gap = lattice_unit(j, b * 4 + lane + axis * 2, 123);
                    if (gap < 0.35) continue;  // not every slot holds a car
                    const double s = j * spacing + 20.0 * gap + shift;
                    const double along_front = s + direction * 2.0, along_back = s - direction * 2.0;
                    for (int side = -1; side <= 1; side += 2) {
                        const double across = offset + side * 0.8;
                        const vec front = axis == 0 ? vec{across, 0.8, along_front} : vec{along_front, 0.8, across};
                        const vec back = axis == 0 ? vec{across, 0.8, along_back} : vec{along_back, 0.8, across};
                        if (in_river(front.x, front.z)) continue;
                        light_splat(fb, v, front, 0.9, 0.35);
                        light_splat(fb, v, back, 0.3, 0.3);
                    }
                }
            }
        }
    }
}

// Sky and ground glow under the lights, per pixel, filtered to the pixel's footprint.
void background_fill(frame_buffer& fb, const view& v, double t) {
    // Neighbouring pixels mostly see the same block: remember the last block's district.
    int cached_bx = 0, cached_bz = 0;
    double cached_built = -1.0;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) {
            const double px = (x + 0.5 - frame_width * 0.5) / v.focal, py = (y + 0.5 - frame_height * 0.5) / v.focal;
            const vec dir = v.forward + v.right * px - v.up * py;
            const double length = std::sqrt(dot(dir, dir));
            const double elevation = dir.y / length;
            double value;
            if (elevation >= -0.002) {
                // Sky: city light caught in the haze near the horizon, thin drifting clouds above.
                const double e = std::max(elevation, 0.0);
                const double glow = 0.08 * std::exp(-e / 0.05) + 0.015 * std::exp(-e / 0.3);
                const double heading = std::atan2(dir.x, dir.z);
                const double cloud = fbm2(heading * 6.0 + t * 0.01, e * 25.0, 4, 131);
                value = glow * (0.75 + 0.6 * (cloud - 0.5)) + 0.008;
            } else {
                const double range = -v.eye.y / dir.y;  // in units of dir
                const vec ground = v.eye + dir * range;
                const double distance = range * length;
                const double footprint = distance / (v.focal * std::max(-elevation, 0.02));
                const double streets = std::max(stripe_coverage(ground.x, footprint, block_pitch, street_width),
                                                stripe_coverage(ground.z, footprint, block_pitch, street_width));
                const double avenues = std::max(stripe_coverage(ground.x, footprint, block_pitch * avenue_every, street_width),
                                                stripe_coverage(ground.z, footprint, block_pitch * avenue_every, street_width));
                const int bx = int(std::floor(ground.x / block_pitch)), bz = int(std::floor(ground.z / block_pitch));
                if (cached_built < 0 || bx != cached_bx || bz != cached_bz) {
                    cached_bx = bx, cached_bz = bz, cached_built = district(bx, bz);
                }
                const double built = cached_built;
                const double roofs = 0.004 + 0.012 * built * fbm2(ground.x / 30.0, ground.z / 30.0, 2, 132);
                double ground_light = roofs + (0.012 + 0.02 * built) * streets + 0.03 * avenues;
                // Far away the lights themselves merge into this glow.
                const double far = std::clamp((distance - light_range + 900.0) / 900.0, 0.0, 1.0);
                ground_light += far * (0.025 + 0.04 * built);
                const double river_edge = std::fabs(ground.x - river_x(ground.z)) - 70.0;
                if (river_edge < 0) {
                    // Water: dark, with a faint rippling reflection of the far bank.
                    const double ripple = fbm2(ground.x / 12.0, ground.z / 4.0 + t * 0.4, 2, 133);
                    ground_light = 0.006 + 0.03 * ripple * std::clamp(-river_edge / 40.0, 0.0, 1.0);
                }
                const double haze = std::exp(-distance / 2200.0);
                const double haze_light = 0.08 * std::exp(-std::max(-elevation, 0.0) / 0.05);
                value = ground_light * haze + haze_light * (1 - haze);
            }
            fb.light[size_t(y) * frame_width + x] += float(value);
        }
}

bool frame_write(const std::string& dir, int index) {
    const double t = index / frames_per_second;
    const view v = view_at(t);
    frame_buffer fb;
    background_fill(fb, v, t);
    const int lo_x = int(std::floor((v.eye.x - light_range) / block_pitch)), hi_x = int(std::ceil((v.eye.x + light_range) / block_pitch));
    const int lo_z = int(std::floor((v.eye.z - light_range) / block_pitch)), hi_z = int(std::ceil((v.eye.z + light_range) / block_pitch));
    for (int bz = lo_z; bz <= hi_z; ++bz)
        for (int bx = lo_x; bx <= hi_x; ++bx) {
            // Skip blocks behind the camera or far outside the view before making their lights.
            const vec centre = {(bx + 0.5) * block_pitch, 0.0, (bz + 0.5) * block_pitch};
            const vec d = centre - v.eye;
            const double depth = dot(d, v.forward);
            if (depth < -block_pitch) continue;
            if (std::fabs(dot(d, v.right)) > depth * 0.75 + 250.0) continue;
            block_lights(fb, v, bx, bz);
        }
    avenue_cars(fb, v, t, lo_x, hi_x, lo_z, hi_z);

    // Film treatment. Bloom: a wide blur of the light added back.
    const std::vector<float> bloom = mask_blur(fb.light, frame_width, frame_height, 5);
    gen_rng grain(0x61A1Full + uint64_t(index) * 0x9E37ull);
    // Flicker: a slow breathing of the exposure plus a small jump every frame.
    const double flicker = 1.0 + 0.05 * noise_signed(t * 3.0, 141) + 0.025 * (grain.unit() - 0.5);
    image8 out(frame_width, frame_height, 1);
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) {
            const size_t i = size_t(y) * frame_width + x;
            const double u = (x + 0.5) / frame_width - 0.5, w = (y + 0.5) / frame_height - 0.5;
            const double vignette = 1.0 - 0.55 * (u * u + w * w) * 2.2;
            const double light = (fb.light[i] + 0.3 * bloom[i]) * vignette * flicker;
            double value = 1.0 - std::exp(-light * 1.6);
            value = std::sqrt(value);
            value += 0.035 * grain.gauss() * (0.6 + 0.4 * value);
            out.at(x, y)[0] = unit_to_byte(value + 0.02);
        }
    // Dust: now and then a speck or a short hair, for a frame or two.
    gen_rng dust(0xD057ull + uint64_t(index / 2) * 0x51ED27ull);
    if (dust.unit() < 0.22) {
        const double sx = dust.unit() * frame_width, sy = dust.unit() * frame_height;
        const double size = 0.8 + 2.0 * dust.unit();
        const bool bright = dust.unit() < 0.5;
        const double length = dust.unit() < 0.3 ? 6 + 10 * dust.unit() : 0.0;
        const double angle = dust.unit() * pi;
        for (int y = std::max(0, int(sy - 20)); y < std::min(frame_height, int(sy + 20)); ++y)
            for (int x = std::max(0, int(sx - 20)); x < std::min(frame_width, int(sx + 20)); ++x) {
                double px = x + 0.5 - sx, py = y + 0.5 - sy;
                const double along = std::clamp(px * std::cos(angle) + py * std::sin(angle), -length * 0.5, length * 0.5);
                px -= along * std::cos(angle);
                py -= along * std::sin(angle);
                const double cover = std::clamp(size - std::hypot(px, py) + 0.5, 0.0, 1.0) * 0.7;
                uint8_t& p = out.at(x, y)[0];
                p = uint8_t(std::lround(p + ((bright ? 220.0 : 8.0) - p) * cover));
            }
    }
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", index + 1);
    return png_write(dir + name, out);
}

bool video_frames_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/test_video2";
    if (!directory_make(dir)) return false;
    return parallel_for(frame_count, [&](int i) { return frame_write(dir, i); });
}

asset_generator video_frames_generator("video frames", video_frames_write);

}  // namespace
