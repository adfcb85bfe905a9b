/*
 * Builds a scene in which a camera follows a road along x at 27 units per second. A vehicle rides
 * the road, and a train running along -z at 50 units per second strikes it at the crossing, breaks
 * it into shards and raises dust. Free functions turn local time into camera shots, tremor,
 * visibility switches, column grids and shard poses. Record builders turn those into
 * object_records, which part_truck::draw submits in one fixed order after draw_sky. after_load
 * fills the debris, the paths and the column extents that draw later reads, and most builders
 * reseed the shared random15 generator, so the count and order of draws in each builder decide
 * what later ones see.
 */
#include "scenes/part_truck.h"

#include <algorithm>
#include <cmath>

#include "base/rail_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/truck_layout.h"
#include "base/vec_math.h"
#include "geometry/debris.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "sequence/scene_kit.h"

namespace {

// Road points the camera's base covers per second of local time.
constexpr double road_speed = 27.0;
// The road and everything on it sit this far along x, and 20 below the path points.
constexpr float road_shift_x = -180.0f, road_shift_y = -20.0f;
// The train's front: it reaches the crossing's centre at local 61.664.
constexpr double train_front_z0 = 433.2, train_speed = 50.0, train_start = 53.0;

void set3(double* v, double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// Clamping first lets callers pass unbounded ramps such as 0.25 * (t + 9.8): before the ramp
// starts the ease sees 0, and after it ends the ease sees 1.
double ease(double x, double k) { return ease_cosine(clamp01(x), k); }

// The point where the train strikes the truck, in the truck's frame.
vec3 truck_impact() {
    using namespace truck_layout;
    return vec3_make(float(impact_x), float(impact_y), float(impact_z));
}

// The sum that sets where the flicker's bursts fall: 6 sin(13.2 i) over i = 0..19.
double flicker_phase() {
    // The sum is recomputed on every call; truck_flicker keeps it in a function-local static so
    // the loop runs once.
    double k = 0;
    for (int i = 0; i < 20; ++i) k += 6 * std::sin(13.2 * i);
    return k;
}

// Points of the road at parameters s and s + 3 (the road runs along +x; past its end both stay
// at its last point).
void road_points(const spline_path& road, double s, vec3& p1, vec3& p2) {
    p1 = vec3_make(0, 0, 0);
    p2 = vec3_make(0, 0, 0);
    spline_eval(road, float(s), p1);
    spline_eval(road, float(s + 3), p2);
}

}  // namespace

// The later threshold is tested first so that once running time is past both, only the 4 s step
// applies. Example with carry 0: running = truck_first_replay + 0.5 gives truck_first_replay -
// 1.5, and running = truck_second_replay + 0.5 gives truck_second_replay - 3.5.
double truck_local_time(double running, double carry) {
    if (running >= truck_second_replay) return running - 4.0 + carry;
    if (running >= truck_first_replay) return running - 2.0 + carry;
    return running + carry;
}

// Example: t = 10 puts the camera base at x = 270.
double truck_cam_base_x(double t) { return road_speed * t; }

// q (running time plus carry) picks the row, while r (running time) and t (local time) move the
// camera within it. The ranges do not overlap, so at most one row overwrites the defaults set
// below. At q <= -10 or q >= 165 the defaults stay, with up and row as the truck_shot value
// starts.
truck_shot truck_camera_shot(double q, double r, double t) {
    const double u = truck_cam_base_x(t);
    truck_shot s;
    set3(s.eye, u - 20, -50, -10);
    set3(s.target, u - 70, -60, 0);
    // Each row resets up to +y and records its index; the rows with a tilt overwrite up right
    // after calling it.
    auto row = [&](int index, double ex, double ey, double ez, double tx, double ty, double tz) {
        set3(s.eye, ex, ey, ez);
        set3(s.target, tx, ty, tz);
        set3(s.up, 0, 1, 0);
        s.row = index;
    };
    if (-10 < q && q < -5) {
        // If the ease maps 0 and 1 to themselves, e runs from 0 at t = -9.8 to 1 at t = -5.8. m
        // therefore lowers eye and target by 14 at first and reaches 0, and the tilt 0.1 * m
        // shrinks from -1.4 to 0.
        const double e = ease(0.25 * (t + 9.8), 1), m = -14 * (1 - e);
        row(0, u - 10 - 15 * (r + 10), m - 60, r - 5.5, u + 60, m - 100, 0);
        set3(s.up, 0.1 * m, 1, 0);
    }
    if (-5 <= q && q < 1) row(1, u - 25 - 6.5 * r, -68, -4, u - 125 - 6.5 * r, -88, 0);
    if (1 <= q && q < 5) row(2, u - 20 - 5 * r, -32, 4 * (r - 1) - 140, u - 30 - 6 * r, -102, 0);
    if (5 <= q && q < 8) {
        const double w = r - 5;
        row(3, 124 - 19 * w, -69.35, -3, 24 - 19 * w, -69.35, 13 * w);
        set3(s.up, 0, 1, 0.1 * w);
    }
    // This value is shared by rows 4 and 5. For r <= 7.8 the ease input clamps to 0 and a = -0.2;
    // from r = 12.8 it clamps to 1 and a = -1.8. Eye z and both x terms slide with it.
    const double a = 1.6 * (1 - ease(0.2 * (r - 7.8), 2)) - 1.8;
    if (8 <= q && q < 17) row(4, u - 31.8 + 21 * a + r, -68, a, u - 81.8 + 21 * a + r, -70, 0);
    if (17 <= q && q < 25)
        row(5, u + 31.2 + 21 * a - 3 * r, -68.2, -3, u + 35.2 + 21 * a - 3 * r, -68, 0);
    if (25 <= q && q < 28) row(6, u - 51.8, -68, 0.5 * (r - 25), u - 11.8, -68, 0);
    if (28 <= q && q < 36)
        row(7, u - 51.8 + 4 * (r - 30), r - 98, 9 - 2.6 * (r - 30), u - 61.8, r - 101, 0);
    if (36 <= q && q < 46) {
        const double e = ease(r - 40, 1), b = 1 - 0.45 * r;
        row(8, u + 35 * std::sin(b) - 4.4 * e - 64.4, -58, 35 * std::cos(b), u - 61.8, -68, 0);
        set3(s.up, 0.2, 1, 0);
    }
    if (46 <= q && q < 56) {
        const double b = 0.15 * r - 0.2;
        row(9, u + 41 * std::sin(b) - 84.4, -58, 41 * std::cos(b), u - 81.8, -68, 0);
        set3(s.up, 0.2, 1, 0);
    }
    if (56 <= q && q < 59) {
        const double b = -0.15 * r - 1.2;
        row(10, 1395 + 15 * std::sin(b), -66, 15 * std::cos(b), 1395, -68, 0);
    }
    if (59 <= q && q < 63) {
        // g counts running seconds past 53. The target's z falls 50 per second, matching
        // train_speed, so the view tracks the oncoming train while the eye closes in at 20 per
        // second.
        const double g = std::max(r - 53, 0.0);
        row(11, 1396.2, 0.3 * (r - 59) - 65, 239 - 20 * g, rail_layout::track_x, -69, 450 - 50 * g);
    }
    if (63 <= q && q < 65) {
        const double b = -0.15 * r - 1.2;
        // h runs from 0 to 1 over r = 63.5 to 65.5, and z = -16 (1 - (1 - h)^3) eases out.
        // Example: r = 64.5 gives h = 0.5 and z = -14.
        const double h = clamp01(0.5 * (r - 63.5));
        const double z = r <= 63.5 ? 0.0 : -16 * (1 - std::pow(1 - h, 3));
        row(12, 1395 + 15 * std::sin(b), -66, 15 * std::cos(b), 1395, -68, z);
    }
    // Rows 13 and 14 count g from 55 instead, again moving the target 50 per second in z.
    const double g = std::max(r - 55, 0.0);
    if (65 <= q && q < 67)
        row(13, 1376.2, -64, 510 - 50 * g + 10 * (r - 65), rail_layout::track_x, -69, 550 - 50 * g);
    if (67 <= q && q < 165) row(14, 1388.2, -68, 200 - 20 * g, rail_layout::track_x, -63, 160 - 20 * g);
    return s;
}

// Later checks overwrite earlier ones, so the last threshold passed sets a. b changes only at -4,
// at 25 and past r 63.8; otherwise it keeps the struct's starting value. Example: t = 12 gives a =
// 0.012 + 0.02 * 0.5 = 0.022.
truck_tremor_strength truck_tremor_strengths(double t, double r) {
    truck_tremor_strength s;
    if (t < -4) s.a = 0.002;
    if (t >= -4) {
        s.a = 0.03 * clamp01(t + 2);
        s.b = 0.05;
    }
    if (t >= 8) s.a = 0.012 + 0.02 * clamp01(0.5 * (t - 11));
    if (t >= 17) s.a = 0.002;
    if (t >= 25) {
        s.a = 0.04 - 0.036 * clamp01(0.2 * (t - 36));
        s.b = 0.09;
    }
    if (t >= 46) s.a = 0.01 + 0.03 * (1 - clamp01(0.3 * (t - 46)));
    // Once running time is past 63.8, a is zero at local 61.8, climbs back over 0.1 s and ends
    // doubled.
    if (r > 63.8) {
        s.a = 2 * clamp01(10 * (t - 61.8)) * s.a;
        s.b = 0.1;
    }
    return s;
}

// The recording is read at 35 samples per local second, and the stretch from 25 to 46 is read 245
// samples further on. Example: t = 30 reads sample 1295, and t = 24 reads sample 840.
double truck_tremor_raw(double t) { return (25 <= t && t < 46) ? 35 * t + 245 : 35 * t; }

// When the recording has no sample at that position, the function returns with applied false and
// leaves the camera alone. Otherwise s1 and s2 become bend offsets for the frame, and the camera's
// target and up are nudged in place, so it must run after camera_set.
truck_tremor_result truck_tremor_apply(double t, double r, const recorded_path& path, camera_rig& camera) {
    truck_tremor_result result;
    tremor_point sample;
    const double raw = truck_tremor_raw(t);
    if (!recorded_path_tremor_index(path, raw, result.index) || !tremor_sample(path, raw, sample))
        return result;
    result.applied = true;
    const vec3& p = sample.p;
    const truck_tremor_strength s = truck_tremor_strengths(t, r);
    result.s1 = -1.1 * p.x * s.a * 0.01;
    result.s2 = -1.1 * p.y * s.a * 0.01;
    double gain = 1;
    // The two gains can stack: one starts at 4 and falls to 1 over 1/3 s from 61.8, the other
    // starts at 5 and falls to 1 over 2 s from 57. Example: t = 58 with r = 58 gives 5 - 4 * 0.5 =
    // 3.
    if (r > 63.8) gain *= 4 - 3 * clamp01(3 * (t - 61.8));
    if (r > 57) gain *= 5 - 4 * clamp01(0.5 * (t - 57));
    result.s1 *= gain;
    result.s2 *= gain;

    // s8 is a single sine bump from t = 8.5 to about 9.93, peaking near 9.21. At the peak it
    // doubles a and multiplies b by 61.
    const double s8 = std::sin(pi * clamp01(0.7 * (t - 8.5)));
    const double a2 = s.a * (1 + s8), b2 = s.b * (1 + 60 * s8);
    const float f = float(a2);
    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    // Only the target moves, by p.x * f along dn * up and p.y * f along up, so the view direction
    // swings while the eye stays put.
    camera.target = camera.target + right * (p.x * f) + camera.up * (p.y * f);
    camera.up.x += float(std::sin(sample.d * 1.7188733853924696 * a2) * b2);
    return result;
}

// Adds a single 0.04 bump from t = 59 to 61.5, peaking at 60.25, to the tremor's s1.
double truck_bend_right(double t, double s1) { return 0.04 * std::sin(pi * clamp01(0.4 * (t - 59))) + s1; }

// The near plane is 0.55 before 59, 2.65 from 59 to 63, and 0.05 from 63 on.
double truck_z_near(double t) {
    double z = 0.05;
    if (59 <= t && t < 63) z += 2.1;
    if (t < 63) z += 0.5;
    return z;
}

// s is 0 or 1 from the sign of a sine whose phase grows with x squared, so its flips come faster
// as x rises. With s = 0 the result is 1 - (1 - x)^2, rising from 0 to 1; with s = 1 it is 1 - (2
// - x)^2, never above 0. Example: x = 0.5 with s = 0 gives 0.75.
double truck_flicker(double a) {
    static const double k = flicker_phase();
    const double x = clamp01(a);
    const double s = std::sin(24.4 * x * x + k) >= 0 ? 1 : 0;
    const double g = 1 - x + s;
    return 1 - g * g;
}

bool truck_lights_on(double t) {
    // While x clamps to 0 the flicker is at most 0, so the lights stay off until t = 6 and again
    // from 8 to 13. After 58 the test is reversed, so the rising flicker turns them off over half
    // a second.
    if (t <= 8) return truck_flicker(t - 6) > 0.5;
    if (t <= 58) return truck_flicker(t - 13) > 0.5;
    return truck_flicker(2 * (t - 58)) < 0.5;
}

double truck_road_param(double t) {
    // Example: t = 8 gives 365 on this branch, while the next branch gives 27 * 21 - 130 = 437
    // just after, a jump of 72 road points. From 53.2 the second branch subtracts 22 times a
    // slow-start ease.
    if (t <= 8) return 15 * (t + 13) + 50;
    return 27 * (t + 13) - 130 - 22 * ease_slow_start(std::max(t - 53.2, 0.0));
}

double truck_plane_offset(double t) {
    // c is 0 until t = 9, then drops by 20 at once and slides by a further 8 times the slow-start
    // ease.
    double c = -8 * ease_slow_start(std::max(0.5 * (t - 9), 0.0));
    if (t > 9) c -= 20;
    return c;
}

// The lift is 0.225 from 56 to 56.7 and falls to 0 by 57.1, assuming the ease reaches 1 at input
// 1.
double truck_lift(double t) { return t >= 56 ? 0.225 * (1 - ease(2.5 * (t - 56.7), 2)) : 0.0; }

double truck_vibration_degrees(double t) {
    const double x = 30 * t;
    // Only one step in three, where the integer part of 30t is divisible by 3, carries sin(pi x);
    // the others are 0. The amplitude is 0.3 degrees before 28, then 0.75, fading to 0 between 57
    // and 58.
    const double v = int64_t(std::trunc(x)) % 3 == 0 ? std::sin(pi * x) : 0.0;
    const double m = t < 28 ? 1.0 : 2.5 * (1 - clamp01(t - 57));
    return 0.3 * v * m;
}

double truck_halves_buckle(double t) {
    // h eases out from 0 at 61.55 to 1 at 62.05. The linear term adds up to 1 more between 61.9
    // and 62.9, so the buckle ends at 2.
    const double h = 1 - std::pow(1 - clamp01(2 * (t - 61.55)), 2);
    return clamp01(t - 61.9) + h;
}

// Eases out from 0 at 61.62 to 1 at about 61.95.
double truck_wreck_push(double t) { return 1 - std::pow(1 - clamp01(3 * (t - 61.62)), 2); }

// Every switch reads t except spray, which reads running time, so the spray shows only after the
// first replay. The temple helpers call this with r = 0 and read only the temple fields.
truck_blocks truck_blocks_at(double t, double r) {
    truck_blocks b;
    b.bike = t < 17;
    b.truck_whole = t < 59;
    b.truck_wrecked = t >= 59;
    b.bridge = t > 53;
    b.wagon = t > 60.5;
    b.fan = t > 50.4;
    // The road is hidden between 36 and 39.3 and between 43 and 46.6.
    b.road = !((36 <= t && t < 39.3) || (43 <= t && t < 46.6));
    b.bridge_road = t > 28;
    b.pieces = 17 < t && t < 56;
    b.sign = 25 < t && t < 33;
    b.temples = t < 36;
    b.near_temples = -1 < t && t < 17;
    b.flare = ease(t - 61.4, 1) > 0.0001;
    b.spray = r > truck_first_replay;
    return b;
}

double truck_road_depth(double t) {
    if (t <= 28) return 1;
    // The depth is 1 up to 28, then 100. From 31 it falls to 5 at 33, and from 46 it climbs back
    // to 100 at 47.
    return 100 - 95 * clamp01(0.5 * (t - 31)) + 95 * clamp01(t - 46);
}

// Takes the grid index from the eye's x at 24 units per step, adds an offset of 91 from t = 9, and
// never goes below 5. Example: eye x 500 at t = 10 gives trunc(591 / 24) = 24.
int truck_honeycomb_base(double t, double eye_x) {
    const double p = eye_x + (t >= 9 ? 91 : 0);
    return int(std::max(std::trunc(p / 24), 5.0));
}

void truck_honeycomb_columns(double t, int n, std::vector<truck_column>& out) {
    out.clear();
    // b steps back by 8 after 28. j runs from 2b - 20 to 2b + 9 + a, which is 30 rows, or 27 when
    // a = -3. i runs from trunc(-10m) to below 10m: 20 cells for m = 1, 16 for 0.8, and 6 (-3 to
    // 2) for 0.3.
    const int b = t <= 28 ? n : n - 8;
    // Row half-width and a shortening of the row: narrow while the camera flies along the
    // road, wide at the start and at the crossing. At exactly 1 and 5 neither rule holds.
    double m = 1;
    int a = 0;
    if (1 < t && t < 5) {
        m = 0.8;
        a = -3;
    }
    if (5 < t && t < 56) m = 0.3;
    if (t >= 56) m = 0.8;
    // This factor is 1 before 56 and 0 after about 59.33, fading the swing and the rise together.
    const double k56 = 1 - clamp01(0.3 * (t - 56));
    for (int j = 2 * b - 20; j < 2 * b + 10 + a; ++j) {
        // Reseeding per row makes each row's values depend only on j and on the draw order within
        // it: per column ra, rb, one discarded draw and, while swinging, rc. From 56 rc is no
        // longer drawn, so every later column in the row gets different values.
        random15_seed(uint32_t(4234234 + 8000 * j));
        random_skip(100);
        for (int i = int(std::trunc(-10 * m)); i < 10 * m; ++i) {
            truck_column c;
            c.i = i;
            c.j = j;
            const double l = vec_length(vec3_make(float(j), float(i), 0));
            // The column swings up to 40 degrees about its axis, following a wave over its
            // distance from the grid origin.
            c.swing = 40 * std::sin(l + 0.3 * t) * k56;
            const double ra = random_unit(), rb = random_unit();
            // Each column gets its own start time, 7 ra - 9.5, and rate, 0.07 (rb + 1). doit is 2
            // while the ease is at 0 and 0 once it reaches 1.
            c.doit = 2 - 2 * ease(0.07 * (rb + 1) * (t - (7 * ra - 9.5)), 1);
            // Rows -2 to 1 stay flat; of these, rows -1 and 0 are also never drawn.
            c.rise = (-2 <= i && i <= 1)
                         ? 0.0
                         : std::cos(0.51 * t + 0.3 * i) * std::cos(0.64 * t + 0.2 * j) * k56 *
                               std::cos(0.71 * t + 0.6 * i) * std::cos(0.8 * t + 0.4 * j);
            random_unit();
            double y = -63 + 10.2 * c.rise - 5;
            // Odd rows shift 8 in z so the cells stagger; after 25 every cell also moves 3 in -z.
            double z = 15.2 * i + 9.58 + 8 * (j % 2);
            if (t > 25) z -= 3;
            c.swings = t < 56;
            if (c.swings) {
                const double rc = random_unit();
                c.axis = vec3_make(0.2f, 0, float(rc - 0.3));
            } else {
                // Columns that no longer swing sit 5.8 lower and get no axis.
                y -= 5.8;
            }
            c.position = vec3_make(float(13.6 * j), float(y), float(z));
            // Adding 2000 keeps i + j non-negative over the grid's index range, so % 2 is 0 or 1
            // and alternate cells get 0.9 blue.
            c.blue = float(1 - 0.1 * ((i + j + 2000) % 2));
            c.drawn = i != 0 && i != -1;
            out.push_back(c);
        }
    }
}

// Pieces resting outside impact_radius take a fixed 10, plus up to 3.2 more between 61.7 and 63.7,
// unless their draw r is below 0.07. All other pieces spread at 40 per second after 61.4, scaled
// down within 0.625 of the radius; a piece exactly at the radius stays at 0. Example: d = radius -
// 1 at t = 62.4 gives 40.
double truck_shard_param(const vec3& centre, double r, double t) {
    const vec3 impact = truck_impact();
    const double d = vec_length(centre - impact);
    const double radius = truck_layout::impact_radius;
    if (d > radius && r >= 0.07) return 10 + 0.8 * std::min(std::max(2 * (t - 61.7), 0.0), 4.0);
    return clamp01(1.6 * std::fabs(d - radius)) * 40 * std::max(t - 61.4, 0.0);
}

double truck_shard_grey(double l, double t) {
    const double radius = truck_layout::impact_radius;
    // Inside the radius the grey brightens with time, held back only within about 0.01 of the
    // radius; outside it stays 0.3. Example: l = radius - 1 at t = 62.4 gives q = 40 and grey =
    // 0.3 + 0.0006 * 1600 = 1.26.
    const double q = l <= radius ? clamp01(100.6 * std::fabs(l - radius)) * 40 * std::max(t - 61.4, 0.0) : 0.0;
    return 0.3 + 0.0006 * q * q;
}

// The road is 1680 points along +x from (-99, -50, 0) to (1580, -50, 0), and the rail is 950
// points from z = 449.3 down in steps of 0.7. Each fan path has 650 steps of 0.7, turned at every
// step by (k - 2) * 0.003 about y, so path 2 is straight and the others curve to either side. No
// random draws are used.
void truck_paths_build(spline_path& road, spline_path& rail, spline_path fan[5]) {
    spline_clear(road);
    vec3 p = vec3_make(-100, -50, 0);
    for (int i = 0; i < 1680; ++i) {
        p.x += 1;
        spline_push(road, p);
    }
    spline_clear(rail);
    p = vec3_make(0, -50, 450);
    for (int i = 0; i < 950; ++i) {
        p.z -= 0.7f;
        spline_push(rail, p);
    }
    for (int k = 0; k < 5; ++k) {
        spline_clear(fan[k]);
        p = vec3_make(0, -50, 0);
        vec3 step = vec3_make(0, 0, 0.7f);
        mat4 turn;
        mat4_rotation_xyz(turn, 0, float((k - 2) * 0.003), 0);
        for (int i = 0; i < 650; ++i) {
            p = p + step;
            spline_push(fan[k], p);
            step = mat4_transform(turn, step);
        }
    }
}

// Each piece takes three draws and then skips three, so every piece consumes the same number of
// slots. Cubing r1 keeps a, the extra speed along -z, small except when r1 is large.
void truck_shards_launch(mesh& wreck) {
    for (debris_piece& piece : wreck.pieces) {
        const double r1 = random_unit(), r2 = random_unit(), r3 = random_unit();
        random_skip(3);
        const double a = 6 * r1 * r1 * r1;
        piece.velocity = vec3_make(0, float(8 * r3 - 3), float(-(8 * r2 + 3 * a)));
        piece.acceleration = vec3_make(0, 0, 0);
    }
}

part_truck::part_truck()
    : sequence_scene(scene_timing{chain_truck, truck_start_time, truck_end_time, truck_start_time,
                                  truck_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

// The crash from local 61 to 63 plays three times: the local time steps back by 2 s when the
// running time reaches 63 and again when it reaches 65.
double part_truck::advance(double* frame_dt) {
    // The floor stops running time from falling below timing.floor; frame_dt must point to a
    // value.
    running_time = std::max(running_time + *frame_dt, timing.floor);
    return truck_local_time(running_time, scene_carry);
}

std::vector<scene_asset> part_truck::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        texture("textures/cloudt2.jpg", image_base + 30),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/bg08.jpg", image_base + 12),
        mesh_file(motorcycle_mesh, "meshes/motorcycle.obj", 904),
        mesh_file(honeycomb_mesh, "meshes/hex2.obj", 901),
        mesh_file(wreck_mesh, "meshes/truckdestruction.obj", 931),
        mesh_file(sign_mesh, "meshes/sign.obj", 912),
        mesh_file(hex_piece_mesh, "meshes/hex3.obj", 911),
        mesh_file(truck_mesh, "meshes/truck.obj", 909),
        mesh_file(tholos_mesh, "meshes/tholos.obj", 919),
        mesh_file(tholos2_mesh, "meshes/tholos2.obj", 929),
        mesh_file(truck_lights_mesh, "meshes/trucklights.obj", 910),
        mesh_file(truck_halves_mesh, "meshes/truck_empty2.obj", 914),
        mesh_file(boat_mesh, "meshes/boat.obj", 920),
        mesh_file(train_long_mesh, "meshes/trainlong.obj", 923),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/v_roadcut2.cpp", "cgeffects/f_roadcut.cpp", fx_road),
        effect("cgeffects/v_roadcut2.cpp", "cgeffects/f_bridge.cpp", fx_bridge_road),
        effect("cgeffects/v_motor.cpp", "cgeffects/f_motor.cpp", fx_bike),
        effect("cgeffects/v_truck.cpp", "cgeffects/f_truck.cpp", fx_truck),
        effect("cgeffects/v_truck_destruction.cpp", "cgeffects/f_truck_destruction.cpp", fx_wreck),
        effect("cgeffects/v_truck.cpp", "cgeffects/f_truck_light.cpp", fx_truck_light),
        effect("cgeffects/vertex_boat_test2building2.cpp", "cgeffects/fragment_boat_testhex2.cpp", fx_hex),
        effect("cgeffects/vertex_boat_test2building2.cpp", "cgeffects/fragment_boat_testhex22.cpp",
               fx_hex_piece),
        effect("cgeffects/vertex_boat_test2building2.cpp", "cgeffects/fragment_boat_testhex222.cpp",
               fx_tholos),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_boatold.cpp", fx_boat_old),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_trainold.cpp", fx_train_old),
        effect("cgeffects/vertex_boat_test_motion.cpp", "cgeffects/fragment_boat_test_motion.cpp",
               fx_motion_pair),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_motion.cpp", fx_motion),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        fragment_effect("cgeffects/fragment_reduce.cpp", fx_reduce),
        fragment_effect("cgeffects/fragment_glow.cpp", fx_glow),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
    };
}

void part_truck::after_load(render_context&) {
    // The shards' spin axes and launch velocities come from the generator: a fixed seed makes
    // them the same whatever was loaded before.
    random15_seed(4234234u);
    // The seed is set just before these three steps, so adding draws between them changes every
    // shard.
    debris_build(wreck_mesh, 1.0);
    truck_shards_launch(wreck_mesh);
    debris_bake(wreck_mesh, 8, 20);
    // Building the paths draws nothing from the generator.
    truck_paths_build(road_path, rail_path, fan_paths);

    // The column effect needs the column's top and radius.
    column_top = column_radius = 0;
    // The first vertex sets column_top outright instead of being compared with the reset 0, so a
    // mesh lying wholly below y = 0 still gets its real top; with no vertices both values stay 0.
    bool first = true;
    for (const face_group& group : honeycomb_mesh.groups)
        for (const quad_face& f : group)
            for (const vec3* v : {&f.p0, &f.p1, &f.p2, &f.p3}) {
                column_top = first ? v->y : std::max(column_top, v->y);
                // Takes the largest distance of any vertex from the y axis.
                column_radius = std::max(column_radius, std::hypot(v->x, v->z));
                first = false;
            }
}

frame_finish part_truck::draw(render_context& ctx, double t) {
    const double r = running_time;
    const double q = r + scene_carry;
    ctx.z_near = truck_z_near(t);
    ctx.z_far = 550;
    const truck_shot shot = truck_camera_shot(q, r, t);
    camera_set(ctx, shot.eye[0], shot.eye[1], shot.eye[2], shot.target[0], shot.target[1],
               shot.target[2], shot.up[0], shot.up[1], shot.up[2]);
    // Runs after camera_set so its nudges to target and up survive. It leaves the eye unchanged,
    // so n below still follows the shot's eye.
    const truck_tremor_result tremor = truck_tremor_apply(t, r, tremor_path, ctx.camera);
    camera_rig_set(ctx.light, 0, 0, 30, 0, 0, 0, 0, 1, 0);

    const bool lights_on = truck_lights_on(t);
    const truck_blocks blocks = truck_blocks_at(t, r);
    draw_sky(ctx, t);

    // Main pass: every object is drawn in its own coordinates with its transform handed to the
    // vertex program through the texture matrix.
    main_pass_begin(ctx, 65);
    const int n = truck_honeycomb_base(t, ctx.camera.eye.x);
    // The road and bridge records reseed themselves. The fan record does not, and continues from
    // the seed that the bridge sets at its end.
    random15_seed(4233342u);

    submit(ctx, truck_road_record(t, blocks, road_path));
    if (blocks.bridge) submit(ctx, truck_bridge_record(t, blocks, rail_path));
    if (blocks.fan)
        for (int k = 1; k < 5; k += 2) submit(ctx, truck_fan_record(t, blocks, fan_paths[k]));
    if (blocks.bike) submit(ctx, truck_bike_record(t, road_path, motorcycle_mesh));
    if (blocks.truck_whole) submit(ctx, truck_whole_record(t, road_path, truck_mesh));
    if (blocks.truck_wrecked) {
        for (int k = 0; k < 2; ++k) submit(ctx, truck_half_record(t, k, road_path, truck_halves_mesh));
        submit(ctx, truck_wreck_record(t, road_path, wreck_mesh, shards_));
    }
    if (blocks.bridge)
        for (int k = 0; k < (blocks.wagon ? 2 : 1); ++k) submit(ctx, truck_train_record(t, k, train_long_mesh, boat_mesh));
    if (lights_on) submit(ctx, truck_lights_record(t, road_path, truck_lights_mesh));
    submit(ctx, truck_honeycomb_use(column_radius, column_top));
    // columns_ is cleared and refilled each frame.
    truck_honeycomb_columns(t, n, columns_);
    for (const truck_column& c : columns_)
        if (c.drawn) submit(ctx, truck_column_record(c, honeycomb_mesh));
    if (blocks.pieces) {
        submit(ctx, truck_pieces_use());
        for (int k = 0; k < truck_piece_pairs(t); ++k)
            for (int piece = 0; piece < 2; ++piece) submit(ctx, truck_piece_record(t, k, piece, hex_piece_mesh));
    }
    if (blocks.sign) submit(ctx, truck_sign_record(sign_mesh));
    // Each non-empty group gets its own effect setup before its temples are drawn.
    for (const std::vector<truck_temple>& group : {truck_row_temples(t), truck_near_temples(t)}) {
        if (group.empty()) continue;
        submit(ctx, truck_temples_use());
        for (const truck_temple& temple : group) submit(ctx, truck_temple_record(temple, tholos_mesh));
    }
    // Culling is turned off for the sprites and points that follow.
    submit(ctx, culling_set(culling::off));

    if (blocks.bike) submit(ctx, truck_sparks_record(t, road_path));
    if (lights_on)
        for (const sprite_record& s : truck_headlight_sprites(t, road_path)) submit(ctx, s);
    if (blocks.flare) submit(ctx, truck_flare_sprite(t));
    // Four passes use point sizes 2, 2, 3 and 3, and each rebuilds the same 450 points into
    // points_.
    if (blocks.spray)
        for (int pass = 0; pass < 4; ++pass) submit(ctx, truck_spray_record(t, pass, points_));
    main_pass_end();

    frame_finish finish;
    finish.alpha = 0.2;
    // The rightward bend is the crash bump plus the tremor's s1; the upward bend is the tremor's
    // s2.
    finish.right_v = truck_bend_right(t, tremor.s1);
    finish.up_v = tremor.s2;
    return finish;
}

// Stars on an upper half-sphere that travels along x with the viewer, the sky glow behind the
// road and three clouds drifting across it.
void part_truck::draw_sky(render_context& ctx, double t) {
    const float eye_x = ctx.camera.eye.x;
    sky_pass_begin(ctx);
    star_dome dome;
    dome.seed = 3691455782u;
    // The star dome and the sky sprite follow the eye's x, so the sky does not slide past as the
    // camera travels.
    dome.centre = vec3_make(eye_x, -160, 0);
    submit(ctx, stars(dome));

    const vec3 sky = vec3_make(eye_x - 200, 0, -60);
    submit(ctx, sky_sprite(image_base + 20, sky, 0, 25, 0.4f, 0.3f, 0.3f));
    cloud_layer clouds;
    clouds.texture = image_base + 30;
    clouds.base = sky;
    clouds.count = 3;
    clouds.along_z = true;
    // The clouds drift at 0.8 per local second.
    clouds.phase = 0.8 * t;
    clouds.size = 90;
    for (const sprite_record& s : cloud_sprites(clouds)) submit(ctx, s);
}

namespace {

// Provides the shared header for most records: a name, priming with truck_priming, and the given
// culling.
object_record truck_object(const char* name, int effect, culling cull) {
    object_record r;
    r.name = name;
    r.effect = effect;
    r.primed = true;
    r.priming = truck_priming;
    r.cull = cull;
    return r;
}

// The road's, the bridge's and the fan's parameters: one number drawn and left unused, no
// second plane, and the cut that follows the camera until 5.
void road_params(param_list& params, int p, double t) {
    const double u = truck_cam_base_x(t);
    random_unit();
    params.value(p + 1, "alpha2", 0)
        .value(p + 1, "alphaplane2", t > 5 ? 0.0 : u - 24)
        .cell(p, 4, "Reduction", t > 5 ? 0.0f : float(u - 40), 0, 0);
}

// The truck's light plane and the point its effect measures from (between them the effect
// lays a band of light over the truck), after one unused draw.
void truck_plane_params(param_list& params, int p, double t, double c) {
    const double u = truck_cam_base_x(t);
    random_unit();
    // Example: t = 10 with c = -28 puts the plane at 270 - 26 - 28 = 216.
    params.value(p + 1, "alpha2", 0).value(p + 1, "alphaplane2", u - 26 + c).cell(p, 4, "Reduction", float(u - 22.6 + c), 0, 0);
}

}  // namespace

object_record truck_road_record(double t, const truck_blocks& blocks, spline_path& road) {
    // From t = 28 blocks.bridge_road selects the bridge variant of the effect.
    const int p = blocks.bridge_road ? part_truck::fx_bridge_road : part_truck::fx_road;
    object_record r = truck_object("road", p, culling::keep);
    r.seed = 4234u;
    random15_seed(r.seed);
    road_params(r.params, p, t);
    object_part& o = r.part();
    o.transform.translate(road_shift_x, -20.06f, 0);
    o.colour_set(0.6f, 0.8f, 1, 1);
    if (blocks.road) {
        o.shape.kind = shape_kind::ribbon;
        o.shape.ribbon = ribbon_kind::truck_road;
        o.shape.path = &road;
        o.shape.depth = truck_road_depth(t);
    }
    return r;
}

object_record truck_bridge_record(double t, const truck_blocks& blocks, spline_path& rail) {
    const int p = blocks.bridge_road ? part_truck::fx_bridge_road : part_truck::fx_road;
    object_record r = truck_object("bridge", p, culling::keep);
    r.seed = 4234u;
    random15_seed(r.seed);
    road_params(r.params, p, t);
    object_part& o = r.part();
    o.transform.translate(float(rail_layout::track_x), -19.74f, 0);
    o.colour_set(0.6f, 0.8f, 1, 1);
    o.shape.kind = shape_kind::ribbon;
    o.shape.ribbon = ribbon_kind::truck_track;
    o.shape.path = &rail;
    o.shape.depth = 0.5;
    // The fan draws on from here.
    random15_seed(r.seed);
    return r;
}

object_record truck_fan_record(double t, const truck_blocks& blocks, spline_path& fan) {
    const int p = blocks.bridge_road ? part_truck::fx_bridge_road : part_truck::fx_road;
    object_record r = truck_object("fan track", p, culling::keep);
    road_params(r.params, p, t);
    object_part& first = r.part();
    // The fan rises from 10 below its final height at 50.4 to y = -19.66 at 51.4, sitting 2 along
    // z.
    first.transform.translate(float(rail_layout::track_x), float(-10 * (1 - clamp01(t - 50.4)) - 19.66), 2);
    first.colour_set(0.7f, 0.8f, 0.8f, 1);
    first.shape.kind = shape_kind::ribbon;
    first.shape.ribbon = ribbon_kind::truck_track;
    first.shape.path = &fan;
    first.shape.depth = 0.5;
    object_part& second = r.second_part();
    // The second part draws the same ribbon turned 188 degrees about y.
    second.transform.rotate(188, 0, 1, 0);
    second.colour_set(0.7f, 0.8f, 0.8f, 1);
    second.shape = first.shape;
    return r;
}

object_record truck_bike_record(double t, const spline_path& road, mesh& bike) {
    constexpr int p = part_truck::fx_bike;
    object_record r = truck_object("motorcycle", p, culling::keep);
    r.seed = 4234234u;
    random15_seed(r.seed);
    const double u = truck_cam_base_x(t);
    r.params.value(p + 1, "alphaplane2", u - 157.2);
    vec3 p1, p2;
    // Samples the road 246.8 points ahead of the camera base, but never before point 5; the sparks
    // sample at 248.
    road_points(road, std::max(u + 246.8, 5.0), p1, p2);
    vec3 d = p2 - p1;
    vec_normalize(d);
    // If d.state is false or dx is NaN, dx is taken as 0. Along the flat road dx = 1 and the pitch
    // is 0; dx = 0 would give -90 * pi / 2, about -141.
    const double dx = d.state ? d.x : 0.0;
    const double pitch = -90.0 * std::acos(std::clamp(std::isnan(dx) ? 0.0 : dx, -1.0, 1.0));
    object_part& o = r.part();
    transform_list& m = o.transform;
    m.translate(p1.x, p1.y, p1.z);
    m.translate(road_shift_x, road_shift_y, 0);
    // Moves the bike's height by -0.042 per unit of pitch.
    m.translate(0, float(-0.042 * pitch), 0);
    // From t = 0 the bike rocks up to 20 degrees about x, with a period of pi seconds.
    if (t > 0) m.rotate(float(20 * std::sin(2 * t)), 1, 0, 0);
    m.rotate(90, 0, 1, 0);
    m.rotate(float(pitch), 1, 0, 0);
    m.scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    o.shape = mesh_shape(bike);
    return r;
}

object_record truck_whole_record(double t, const spline_path& road, mesh& truck) {
    constexpr int p = part_truck::fx_truck;
    object_record r = truck_object("truck", p, culling::on);
    r.seed = 4234234u;
    random15_seed(r.seed);
    truck_plane_params(r.params, p, t, truck_plane_offset(t));
    vec3 p1, p2;
    road_points(road, truck_road_param(t), p1, p2);
    object_part& o = r.part();
    // The truck rides at the scripted road position, lifted by truck_lift and rocked by
    // truck_vibration_degrees.
    o.transform.translate(p1.x, float(p1.y + truck_lift(t)), p1.z);
    o.transform.translate(road_shift_x, road_shift_y, 0);
    o.transform.rotate(float(truck_vibration_degrees(t)), 1, 0, 0);
    o.transform.scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    o.shape = mesh_shape(truck);
    return r;
}

object_record truck_half_record(double t, int k, const spline_path& road, mesh& halves) {
    constexpr int p = part_truck::fx_truck;
    object_record r = truck_object(k == 0 ? "rear half" : "front half", p, culling::on);
    r.seed = 4234234u;
    random15_seed(r.seed);
    // The extra -1000 puts the halves' light plane 1000 further back than the whole truck's.
    truck_plane_params(r.params, p, t, truck_plane_offset(t) - 1000);
    const double buckle = truck_halves_buckle(t);
    vec3 p1, p2;
    road_points(road, truck_road_param(t), p1, p2);
    object_part& o = r.part();
    transform_list& m = o.transform;
    m.translate(p1.x, p1.y, p1.z);
    m.translate(road_shift_x, road_shift_y, 0);
    m.translate(0, float(0.2 * buckle - 0.3), 0);
    // Both halves share the same buckle, but the rear half (k = 0) turns five times as far about
    // (1, 2.6, 0) as the front.
    m.rotate(float((k == 0 ? -10.8 : -2.16) * buckle), 1, 2.6f, 0);
    m.rotate(float(-3 * buckle), 0, 1, 0);
    m.scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    o.shape.kind = shape_kind::face_group;
    o.shape.source = &halves;
    // Face group k of the halves mesh holds that half.
    o.shape.group = k;
    return r;
}

object_record truck_wreck_record(double t, const spline_path& road, mesh& wreck, std::vector<shard_draw>& shards) {
    // Back faces are culled while the shards draw, and culling is turned off for whatever follows.
    object_record r = truck_object("burst stretch", part_truck::fx_wreck, culling::back);
    // The shards are closed: wound outwards, their far faces are culled.
    r.cull_after = culling::off;
    r.draw_buffers_reset = true;
    r.seed = 4234234u;
    random15_seed(r.seed);
    vec3 p1, p2;
    road_points(road, truck_road_param(t), p1, p2);
    const double h2 = truck_wreck_push(t);
    // Works like truck_halves_buckle, but its eased part starts at 61.62, taken from h2.
    const double buckle = clamp01(t - 61.9) + h2;
    object_part& o = r.part();
    transform_list& m = o.transform;
    m.translate(p1.x, p1.y, p1.z);
    m.translate(road_shift_x, road_shift_y, 0);
    m.scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    // The wreck moves 1.08 along -z as h2 rises, and from 62 it sinks at 0.15 per second.
    m.translate(0, float(0.05 * (h2 - 3 * std::max(t - 62, 0.0))), float(-1.08 * h2));
    m.translate(0, float(0.2 * buckle - 0.3), 0);
    m.rotate(float(-9 * buckle), 1, 0, 0);
    m.rotate(float(-3 * buckle), 0, 1, 0);
    const vec3 impact = truck_impact();
    shards.clear();
    // Each piece takes one draw, in piece order. Its pose comes from its rest position, while its
    // grey comes from where it sits after posing.
    for (debris_piece& piece : wreck.pieces) {
        const double u = random_unit();
        debris_pose(piece, truck_shard_param(piece.rest_position, u, t));
        const float grey = float(truck_shard_grey(vec_length(piece.position - impact), t));
        shards.push_back(shard_draw{&piece, true, grey, grey, grey});
    }
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    o.shape.batch_per_shard = true;
    return r;
}

object_record truck_train_record(double t, int k, mesh& train, mesh& wagon) {
    constexpr int p = part_truck::fx_train_old;
    object_record r = truck_object(k == 0 ? "train" : "wagon", p, culling::on);
    r.seed = 4234234u;
    random15_seed(r.seed);
    // It rises onto the rails as it nears the road; the wagon rides 36 units behind its origin.
    const double e = ease(0.5 * (t - 58.4), 1);
    const double run = train_speed * (t - train_start);
    object_part& o = r.part();
    if (k == 0)
        o.transform.translate(float(rail_layout::track_x), float(-77 + 8 * e), float(440 - run));
    else
        o.transform.translate(float(rail_layout::track_x), float(8 * e - 74.4), float(476 - run));
    // Both are turned 180 degrees about y.
    o.transform.rotate(180, 0, 1, 0).scale(1, 1, 1);
    o.colour_set(0.15f, 0.2f, 0.25f);
    o.shape = mesh_shape(k == 0 ? train : wagon);
    return r;
}

object_record truck_lights_record(double t, const spline_path& road, mesh& lights) {
    constexpr int p = part_truck::fx_truck_light;
    object_record r = truck_object("truck lights", p, culling::off);
    r.seed = 4234234u;
    random15_seed(r.seed);
    truck_plane_params(r.params, p, t, truck_plane_offset(t));
    vec3 p1, p2;
    road_points(road, truck_road_param(t), p1, p2);
    object_part& o = r.part();
    o.transform.translate(p1.x, p1.y, p1.z).translate(road_shift_x, road_shift_y, 0).scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    o.shape = mesh_shape(lights);
    return r;
}

object_record truck_honeycomb_use(float column_radius, float column_top) {
    constexpr int p = part_truck::fx_hex;
    // The columns are closed: their back faces are culled, not shaded and hidden.
    object_record r = effect_use(p, truck_priming, culling::back);
    r.seed = 4234234u;
    random15_seed(r.seed);
    // A growing column is drawn shrunk towards its axis.
    r.params.value(p + 1, "column_radius", column_radius).value(p + 1, "column_top", column_top).lookup(p, 4, "Shrink");
    return r;
}

object_record truck_column_record(const truck_column& c, mesh& column) {
    constexpr int p = part_truck::fx_hex;
    object_record r;
    r.name = "honeycomb column";
    r.effect = p;
    object_part& o = r.part();
    // The cell receives half of doit.
    o.params.value(p + 1, "doit", c.doit).cell(p, 4, nullptr, float(0.5 * c.doit), 0, 0);
    o.transform.translate(c.position.x, c.position.y, c.position.z);
    if (c.swings) o.transform.rotate(float(c.swing), c.axis.x, c.axis.y, c.axis.z);
    o.transform.scale(1, 1, 1);
    o.colour_set(1, 1, c.blue);
    o.shape = mesh_shape(column);
    return r;
}

// Gives 8 pairs before 36 and 20 from then on.
int truck_piece_pairs(double t) { return t < 36 ? 8 : 20; }

object_record truck_pieces_use() {
    object_record r = effect_use(part_truck::fx_hex_piece, truck_priming, culling::off);
    r.seed = 4234234u;
    random15_seed(r.seed);
    return r;
}

object_record truck_piece_record(double t, int k, int piece, mesh& cell) {
    constexpr int p = part_truck::fx_hex_piece;
    object_record r;
    r.name = "tumbling cell";
    r.effect = p;
    r.seed = uint32_t(4234234 + 8000 * k);
    if (piece == 0) {
        random15_seed(r.seed);
        random_skip(10);
    }
    // Each cell takes three draws: an angle, an orbit radius of 12 times a draw, and an x spread
    // of 21 per pair index. The cells sit around (758, -60, 0) and spin at 20 degrees per second
    // about x.
    const double a = 2 * pi * random_unit();
    const double radius = 12 * random_unit();
    const double x = 21 * (random_unit() + k);
    object_part& o = r.part();
    o.params.value(p + 1, "doit", 0);
    o.transform.translate(758, -60, 0);
    o.transform.translate(float(x), float(radius * std::sin(a)), float(radius * std::cos(a)));
    o.transform.rotate(float(20 * t), 1, 0, 0).rotate(90, 0, 0, 1);
    o.colour_set(1, 1, 0.9f);
    o.shape = mesh_shape(cell);
    return r;
}

object_record truck_sign_record(mesh& sign) {
    constexpr int p = part_truck::fx_truck;
    object_record r = truck_object("crossing sign", p, culling::off);
    r.seed = 4234234u;
    random15_seed(r.seed);
    random_skip(2);
    object_part& o = r.part();
    o.params.value(p + 1, "doit", 0);
    o.transform.translate(690, -70.2f, 4).scale(1, 1, 1);
    o.colour_set(1, 1, 1);
    o.shape = mesh_shape(sign);
    return r;
}

std::vector<truck_temple> truck_row_temples(double t) {
    std::vector<truck_temple> out;
    // Temples stand at x = 380 + 78.2 i, skipping i = 3, and after 28 also skipping i = 0 and 1. i
    // = 4 turns 230 degrees and the others 120. Example: i = 2 gives x = 536.4.
    if (!truck_blocks_at(t, 0).temples) return out;
    for (int i = 0; i <= 4; ++i) {
        if (i == 3 || (t > 28 && i < 2)) continue;
        out.push_back({float(380 + 78.2 * i), i == 4 ? 230.0f : 120.0f});
    }
    return out;
}

std::vector<truck_temple> truck_near_temples(double t) {
    // Two near temples: one at x = 110, and one at -30 before t = 1 and at 20 after; their turns
    // change at 5.
    if (!truck_blocks_at(t, 0).near_temples) return {};
    return {{110, t > 5 ? 150.0f : 270.0f}, {t < 1 ? -30.0f : 20.0f, t > 5 ? 230.0f : 270.0f}};
}

object_record truck_temples_use() {
    constexpr int p = part_truck::fx_tholos;
    // The temples are closed solids.
    object_record r = effect_use(p, truck_priming, culling::back);
    r.seed = 4234234u;
    random15_seed(r.seed);
    random_skip(2);
    r.params.value(p + 1, "doit", 0);
    return r;
}

object_record truck_temple_record(const truck_temple& temple, mesh& tholos) {
    object_record r;
    r.name = "temple";
    r.effect = part_truck::fx_tholos;
    object_part& o = r.part();
    // The rotation is applied after the scale.
    o.transform.translate(temple.x, -48.2f, -1.6f).scale(1, 1, 1).rotate(temple.turn, 0, 1, 0);
    o.colour_set(1, 1, 0.9f);
    o.shape = mesh_shape(tholos);
    return r;
}

object_record truck_sparks_record(double t, const spline_path& road) {
    vec3 p1, p2;
    // The sparks start 248 road points ahead of the camera base, 18 below the road point, and
    // point along the road. Their strength reaches 1 at about t = -8.58.
    road_points(road, truck_cam_base_x(t) + 248, p1, p2);
    return sparks(vec3_make(p1.x + road_shift_x, p1.y - 18, p1.z), p2 - p1, t, clamp01(2.6 * (t + 8.96)));
}

std::vector<sprite_record> truck_headlight_sprites(double t, const spline_path& road) {
    vec3 p1, p2;
    road_points(road, truck_road_param(t), p1, p2);
    sprite_record lamp;
    lamp.programs_off = true;
    lamp.texture = part_truck::image_base + 20;
    lamp.depth_writes = false;
    lamp.colour_set(0.05f, 0.07f, 0.1f);
    lamp.place.translate(p1.x, p1.y, p1.z).translate(road_shift_x, road_shift_y, 0);
    std::vector<sprite_record> out;
    // Two glows sit 1.4 up at z = 1.33 and -1.1, then two ground beams sit 16.6 ahead, scaled 28
    // by 15 by 7, all placed at the truck's road position.
    for (float z : {1.33f, -1.1f}) {
        sprite_record glow = lamp;
        glow.place.translate(0, 1.4f, z);
        glow.width = glow.height = 2;
        out.push_back(glow);
    }
    for (float z : {1.33f, -1.1f}) {
        sprite_record beam = lamp;
        beam.cull_off = true;
        beam.colour_set(0.1f, 0.1f, 0.13f);
        beam.place.translate(16.6f, 0, z).scale(28, 15, 7);
        beam.shape = sprite_shape::ground_quad;
        out.push_back(beam);
    }
    return out;
}

sprite_record truck_flare_sprite(double t) {
    sprite_record flare;
    flare.programs_off = true;
    flare.texture = part_truck::image_base + 20;
    flare.depth_writes = false;
    // The flare sits at the train front, z = 433.2 - 50 (t - 53), which reaches 0 at 61.664; it
    // widens from 61.4 to 62.4.
    flare.place.translate(float(rail_layout::track_x), -66.4f, float(train_front_z0 - train_speed * (t - train_start)));
    flare.shape = sprite_shape::flare_column;
    flare.width = ease(t - 61.4, 1);
    return flare;
}

object_record truck_spray_record(double t, int pass, std::vector<coloured_vertex>& points) {
    object_record r;
    r.name = "dust";
    r.fixed_function = true;
    r.projection = record_projection::scene;
    r.depth_test = gl_switch::on;
    // Gives point sizes 2, 2, 3 and 3 over passes 0 to 3.
    r.point_size = float(pass / 2 + 2);
    r.seed = 3691336863u;
    // Reseeded each pass, so all four passes place the same points.
    random15_seed(r.seed);
    points.clear();
    // Each point takes two skipped and seven used draws. Its age starts at about t = 61.62 plus
    // 0.2 times a draw. Every 7th point is full strength, and the others grow with age up to 0.3
    // w. Each point then drifts by -8 dy in y, with dy including 0.5 age squared, and by -8 dz in
    // z.
    for (int k = 0; k < 450; ++k) {
        random_skip(2);
        const double w = random_unit() + 0.2;
        const double bx = rail_layout::track_x + 7 * random_unit() - 3.5;
        const double by = -67.4 + 2.8 * random_unit() - 1;
        const double bz = -1.1 + 2 * random_unit();
        const double age = std::max(t + 0.06 - 61.6 - 0.2 * random_unit() - 0.08, 0.0);
        const double f = k % 7 == 0 ? 1.0 : 0.3 * std::min(age, 1.0) * w;
        const double dy = (1.3 * random_unit() - 0.5) * age + 0.5 * age * age;
        const double dz = (3.8 * random_unit() + 1) * age;
        points.push_back({float(0.9 * f * 0.15), float(0.9 * f * 0.2), float(0.9 * f * 0.23), float(bx),
                          float(by - 8 * dy), float(bz - 8 * dz)});
    }
    r.part().shape.kind = shape_kind::points;
    r.part().shape.vertices = &points;
    return r;
}
