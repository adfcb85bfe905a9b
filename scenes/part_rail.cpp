/*
 * The rail scene's camera, tremor, train motion and object records, all as functions of local time
 * t (and, for the camera, of the running time r). rail_camera picks one shot per time interval,
 * rail_tremor_apply then shakes that view from a recorded path, and rail_wagon_motion_at gives
 * each wagon's derailment, roll, settling and shake, which the wagon, tender, fire band, front
 * light, streaks and sparks all read. after_load must run first: it builds the track and fan paths
 * and compiles the display lists that the wagon and gear records name by number. draw() then
 * submits the sky and the main pass's records in a fixed order, reseeding the shared random15
 * generator where a record draws from it, so every frame repeats the same random values.
 */
#include "scenes/part_rail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "sequence/scene_kit.h"

namespace {

// Height of the train's origin, and of the track ribbons' translation (the path runs at -50).
constexpr double wagon_y = -69;
constexpr double track_ribbon_y = -19.74;
// Where the front light and the streaks hang: ahead of and above the lead wagon's origin.
constexpr double light_y = -66.4;
constexpr double light_ahead = 6.8;

// ease_cosine only ever sees 0..1. For example, ease(0.15 * (t - 2)) equals ease_cosine(0, 1) for
// every t <= 2 and ease_cosine(1, 1) from t = 8.67 on.
double ease(double x) { return ease_cosine(clamp01(x), 1); }

// The point (x, y, z) turned about the z axis by a radians.
vec3 roll_about_z(const vec3& v, double a) {
    // Only the z angle is non-zero, so x and y turn together about the z axis, which is the
    // direction the track runs in.
    mat4 m;
    mat4_rotation_xyz(m, 0, 0, float(a));
    return mat4_transform(m, v);
}

// The part after the point, keeping the sign of x: 2.75 gives 0.75, while -2.75 gives -0.75, not
// 0.25.
double fraction_of(double x) { return x - std::trunc(x); }

}  // namespace

// Shifts the running time for the shots of 42..51 only. At t = 45 and r = 100, w = 50, while from
// t = 51 on w is r again.
double rail_shot_clock(double t, double r) {
    if (42 <= t && t < 44) return r + 6;
    if (44 <= t && t < 51) return r - 50;
    return r;
}

// Shots are tested as a chain of intervals, and the first upper bound above t wins. Row 0
// therefore covers everything from -10 to 6, and row 11 covers 58 up to 158.
rail_view rail_camera(double t, double r) {
    rail_view v;
    camera_rig& c = v.rig;
    camera_rig_set(c, 1306.2, -42, 560 - 45 * r, rail_layout::track_x, -69, 550 - 45 * r, 0, 1, 0);
    // Outside every row of the table the default view stands.
    if (!(-10 < t && t < 158)) return v;
    // Worked out for every row, but only rows 7 to 11 use it.
    const double w = rail_shot_clock(t, r);
    if (t < 6) {
        // Close beside the engine, swinging round its front as the picture settles.
        const double e = ease(0.15 * (t - 2)), a = 0.2 * t - 3.4;
        camera_rig_set(c, 1386 + 10 * std::sin(a), 3 * e - 68, 550 - 45 * r + 10 * std::cos(a) - 12 * e,
                       1386, -66, 550 - 45 * r, 0, 1, -0.6 * e);
        v.row = 0;
    } else if (t < 11) {
        camera_rig_set(c, 1378.4 + 5.6 * (t - 6), -67, 442 - 28 * r, 1386, -68, 392 - 28 * r + 15 * (t - 6),
                       0, 1, 0);
        v.row = 1;
    } else if (t < 20) {
        // Round the running gear, closing in from 10.5 on.
        const double e = ease(0.25 * (t - 10.5)), k = 1.5 - 0.5 * e, a = 0.2 * t - 4.8;
        camera_rig_set(c, 1386 + 5 * k * std::sin(a), -68, 550 - 45 * r + 8 * k * std::cos(a), 1386, -66,
                       550 - 45 * r, 0, 1, -0.3);
        v.row = 2;
    } else if (t < 24) {
        // The angle is frozen at -1.4. The eye backs off 1 per second and the target 0.7 per
        // second.
        camera_rig_set(c, 1386 + 2 * std::sin(-1.4), -65.4, 553 - 45 * r + 8 * std::cos(-1.4) - (t - 20), 1386,
                       -66, 553 - 45 * r - 0.7 * (t - 20), 0, 1, -0.1);
        v.row = 3;
    } else if (t < 38) {
        // The crane over the fire band, blended from 31 on into an orbit of the train.
        const double s5 = ease_slow_start(0.5 * (t - 23)), e5 = ease(0.1 * (t - 21));
        camera_rig_set(c, 1431.3, 40 * s5 - 227, 100 * e5 - 980, 1386, 40 * s5 - 248,
                       100 * e5 - 965 - 8.6 * (t - 24), 0.5, 1, 0);
        const double a = -0.5 * t - 2.2;
        camera_rig orbit;
        camera_rig_set(orbit, 1386 + 8 * std::sin(a), -66, 545 - 45 * r + 8 * std::cos(a), 1386, -69,
                       549 - 45 * r, 0, 1, -0.1);
        // The blend factor is 0 up to 31 and 1 from 31 + 1/0.28, about 34.57. In between, the
        // crane view gives way to the orbit, and after that only the orbit counts.
        camera_rig_lerp(c, ease(0.28 * (t - 31)), c, orbit);
        v.row = 4;
    } else if (t < 40) {
        const double a = -1 - 0.1 * t;
        camera_rig_set(c, 1386 + 8 * std::sin(a), -68, 535 - 45 * r + 8 * std::cos(a) + 2.2 * (t - 38), 1386,
                       -69, 549 - 45 * r, 0, 1, -0.1);
        v.row = 5;
    } else if (t < 42) {
        const double a = -1 - 0.1 * t;
        // Shares row 5's angle, but sits lower on x (1368), higher (-60), drifts 7.04 per second
        // along z and leans more.
        camera_rig_set(c, 1368 + 8 * std::sin(a), -60, 535 - 45 * r + 8 * std::cos(a) + 7.04 * (t - 38), 1386,
                       -69, 549 - 45 * r, 0, 1, -0.3);
        v.row = 6;
    } else if (t < 44) {
        const double a = -0.1 * t - 2.2;
        camera_rig_set(c, 1418 + 9 * std::sin(a), -47, 9 * std::cos(a) + 5 * w - 1645, 1386, -69, 5 * w - 1701,
                       0, 1, 0.3);
        v.row = 7;
    } else if (t < 51) {
        // The eye sweeps along x by 28.8 per second, from 1353 at t = 44 to 1554.6 at 51. Both z
        // values follow w = r - 50.
        camera_rig_set(c, 1353 + 28.8 * (t - 44), -66.2, -1645 - 42 * w, 1386, -49, -1701 - 42 * w, 0, 1, 0.3);
        v.row = 8;
    } else if (t < 54) {
        // Keeps row 3's (t - 20) terms, which are already 31 by t = 51, and adds a drift of 12 per
        // second along z.
        camera_rig_set(c, 1386 + 2 * std::sin(-1.4), -65.4,
                       2017 - 75 * w + 8 * std::cos(-1.4) - (t - 20) + 12 * (t - 51), 1386, -66,
                       2027.4 - 75 * w - 0.7 * (t - 20), 0, 1, 2.2);
        v.row = 9;
    } else if (t < 58) {
        const double a = 0.8 * t - 1.2;
        camera_rig_set(c, 1386 + 9 * std::sin(a), 9 * std::cos(a) - 75.2, 2003 - 75 * w - (t - 20) + 20 * (t - 54),
                       1386, -66, 1987.4 - 75 * w + 16.2 * (t - 54), 0.6, 1, 2.2);
        v.row = 10;
    } else {
        // e1 rises over 58..60, so the eye's z term 42 * (e1 - 1) goes from -42 to 0. e2 rises
        // over 60..65 and lowers the eye by up to 10.
        const double a = 0.3 * t - 1.2, e1 = ease(0.5 * (t - 58)), e2 = ease(0.2 * (t - 60));
        camera_rig_set(c, 1386 + 12 * std::sin(a), 12 * std::cos(a) + 10 * (0.4 - e2) - 66,
                       1885 - 75 * w + 9 * (t - 58) + 42 * (e1 - 1), 1386, -66, 1931 - 75 * w - 10 * (t - 58),
                       0, 1, 0.8);
        v.row = 11;
    }
    return v;
}

// a scales the aim offsets and b the roll of the up vector. Both are 0 over 20..24. From 51, a
// also fades out between 62 and 64. kick is 0 until 35.7, peaks at 3 near 37.37 and is 0 again
// from 39.03.
rail_tremor_strength rail_tremor_strengths(double t) {
    rail_tremor_strength s;
    if (t < 6) {
        s.a = 0.012;
        s.b = 0.3;
    } else if (t < 20) {
        s.a = 0.004;
        s.b = 0.03;
    } else if (t < 24) {
        s.a = 0;
        s.b = 0;
    } else {
        s.a = t >= 51 ? 0.004 * (1 - clamp01(0.5 * (t - 62))) : 0.004;
        s.b = 0.15;
    }
    s.kick = 3 * std::sin(pi * clamp01(0.3 * (t - 35.7)));
    // m is 2 inside 28..42, 2.2 from 51 and 1 otherwise, including 42..51.
    s.m = (28 < t && t < 42) ? 2 : (t >= 51 ? 2.2 : 1);
    return s;
}

// Recorded samples are read at 35 per second, with offsets into the recording for two spans. For
// example, t = 30 gives trunc(1050) + 490 = 1540.
double rail_tremor_raw(double t) {
    double raw = std::trunc(35 * t);
    if (24 <= t && t < 38) raw += 490;
    if (t >= 51) raw += 280;
    return raw;
}

rail_tremor_result rail_tremor_apply(double t, const recorded_path& path, camera_rig& camera) {
    rail_tremor_result result;
    tremor_point sample;
    // When no sample can be had, the camera stays as rail_camera left it, and both offsets of the
    // result stay 0.
    if (!tremor_sample(path, rail_tremor_raw(t), sample)) return result;
    const vec3& p = sample.p;
    const rail_tremor_strength s = rail_tremor_strengths(t);
    result.applied = true;
    // The final pass's offsets grow with the sample's x and y. For example, at t = 10 (a = 0.004,
    // kick 0, m = 1), right_v = -0.0001584 * p.x.
    result.right_v = (0.036 * s.a - 0.00065 * s.kick) * (-1.1 * p.x) * s.m;
    result.up_v = (0.036 * s.a + 0.0005 * s.kick) * (-1.1 * p.y) * s.m;

    // The right vector is taken before the target moves, and the up offset uses up before its x is
    // changed. So this frame's roll does not feed into its own offsets.
    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    camera.target = camera.target + right * float(p.x * (s.a + 0.0075 * s.kick));
    camera.target = camera.target + camera.up * float(p.y * (s.a + 0.025 * s.kick));
    camera.up.x += float(std::sin(sample.d * 1.7188733853924696 * s.a) * s.b);
    return result;
}

// Returns 1 before 24 (the whole train as one mesh) and 0 strictly inside 24..31. At exactly 24,
// and from 31 on, it returns 3 (one list per wagon).
int rail_wagon_draws(double t) {
    if (24 < t && t < 31) return 0;
    return t < 24 ? 1 : 3;
}

// Negative times count as 0, so before the start the train stands at z = 550. From 44 on the two
// terms add up to 1914.6 - 75 T; for example, t = 50 gives -1835.4.
double rail_track_z(double t) {
    const double big_t = std::max(t, 0.0);
    double z = t >= 42 ? 2735.6 - 95 * big_t : 550 - 45 * big_t;
    if (t >= 44) z += 20 * big_t - 821;
    return z;
}

// Holds 625 up to t = 2 and falls to 0 by t = 22, when the ease reaches 1. It stays 0 through 24
// and jumps back to 625 just after.
double rail_alpha_engine(double t) {
    if (t > 24) return 625;
    return std::pow(5 - 5 * ease(0.05 * (t - 2)), 4);
}

// m is the wagon's order number (0..2), and each step of m delays the wagon's derailment, pitch
// and flames. z carries the 88 jump used by the fire band and lights, while track_z stays on the
// rails for wagon_on_track.
rail_wagon_motion rail_wagon_motion_at(double t, int m) {
    rail_wagon_motion w;
    w.track_z = rail_track_z(t);
    w.z = w.track_z;
    // The lift eases in from t = 49 + m and is dropped to 0 from 51, when the spinning starts.
    const double f1 = t >= 51 ? 0 : 0.5 * ease_slow_start(0.6 * std::max(t - 49 - m, 0.0));
    double j = 0, o = 0;
    if (t < 58) {
        if (t > 46.3) {
            // Off the rails: the wagon jumps 88 along the track, tips over and from 51 spins.
            w.derailed = true;
            w.lift = f1;
            w.z += 88;
            if (t < 51) {
                w.roll = 180 * ease_slow_start(0.6 * std::max(t - 48 - m, 0.0));
            } else {
                w.roll = 80 * t - 30 * m;
                j = 2 * ease(0.33 * (t - 51));
            }
        }
    } else {
        // The wreck settles back, each wagon a little after the one before, then shakes apart.
        w.settling = true;
        // p falls by 2 per second from 5, starting earlier for lower m. p reaches 0 at 60.5 for m
        // = 2 and at 60.2 for m = 0.
        const double p = 5 - 2 * std::max(t - 58 + 0.15 * (2 - m), 0.0);
        const double a = std::max(ease_slow_start(std::max(p, 0.0)), 0.0);
        w.roll = 100 * a;
        j = 1.9;
        if (a < 0.1) {
            // o rises to 4.4 by 60.33 and eases back to 0 by about 63.73. It is added to the
            // flames once the wagon has nearly settled.
            o = 4.4 * (clamp01(3 * (t - 60)) - ease(0.3 * (t - 60.4)));
            j = -0.3;
        }
        // Each shake window opens over a seventh of a second (k1 from 59.85, k2 from 59.75) and
        // closes over 60.2..61.45. Only the positive half of each sine moves the wagon.
        const double k1 = clamp01(7 * (t - 59.85)) - ease(0.8 * (t - 60.2));
        const double k2 = clamp01(7 * (t - 59.75)) - ease(0.8 * (t - 60.2));
        w.shake_x = 0.08 * k1 * std::max(std::sin(25 * t), 0.0);
        w.shake_y = 0.2 * k1 * std::max(std::sin(31 * t), 0.0);
        w.jolt = -12 * k2 * k2 * std::sin(10 * t - 0.2);
    }
    if (t < 25) {
        // A knock every sixth thirtieth of a second as the wheels pass the rail joints.
        const double x = 30 * t;
        const int64_t step = int64_t(std::trunc(x));
        // One step in six, which is one thirtieth of every fifth of a second. For example, t in
        // 0.2..0.233 gives step 6 and v = sin(2 pi x + m).
        const double v = step % 6 == 0 ? std::sin(2 * pi * x + m) : 0;
        w.vibration = 0.3 * v;
    }
    double k = 0;
    if (t < 51) {
        // q reaches 1 at 33 + 0.2 m + 3.57. For example, at m = 0 and t = 35, q = 0.56 and k is
        // about 0.14. The sine product adds a flutter of at most 2 percent.
        const double q = clamp01(0.28 * (t - 33 - 0.2 * m));
        k = 1.6 * std::pow(q, 4.2);
        k += 0.02 * k * std::max(std::sin(5.5 * t) * std::sin(38 * t), 0.0);
    }
    w.pitch = k;
    w.j = j;
    w.upper = j - (0.2 * k - 20 * f1);
    // Flames rise over about 3 seconds from 36.7 + 0.7 m and fall over about 3 seconds from 51,
    // plus o.
    w.flames = ease(0.33 * (t - 36.7 - 0.7 * m)) - ease(0.33 * (t - 51)) + o;
    w.lead_roll = w.roll + 50 * k;
    w.lead_lift = 0.4 * k;
    return w;
}

rail_lead rail_lead_at(double t) {
    rail_lead lead;
    // Uses the motion of order number 2, the one the first wagon draw and the tender also use.
    // While no wagon is drawn, the lead is returned unset and not drawn.
    if (rail_wagon_draws(t) == 0) return lead;
    const rail_wagon_motion w = rail_wagon_motion_at(t, 2);
    lead.drawn = true;
    lead.z = w.z;
    lead.roll = w.lead_roll;
    lead.lift = w.lead_lift;
    return lead;
}

// The value is 1 until 14, drops to 0 by 15, stays 0 until 16 and is back to 1 at 17.
double rail_bridge_visibility(double t) { return 1 - (clamp01(t - 14) - clamp01(t - 16)); }
bool rail_bridge_hidden(double t) { return 20 <= t && t < 24; }
// With the 0.3 threshold, the bridge is missing from about 14.7 to 16.7 as well as over 20..24.
bool rail_bridge_drawn(double t) { return !rail_bridge_hidden(t) && rail_bridge_visibility(t) > 0.3; }

bool rail_fire_band_drawn(double t) {
    return !rail_bridge_hidden(t) && (t < 53 || t > 59.1) && rail_bridge_visibility(t) > 0.1;
}

int rail_first_fan_ribbons(double t) {
    if (rail_bridge_hidden(t) || t >= 52.9) return 0;
    // There are four ribbons at full visibility, fewer as it dips. For example, visibility 0.6
    // gives ceil(2.4) = 3.
    return int(std::ceil(4 * rail_bridge_visibility(t)));
}

// 0 until 28.5, then rising to 4 within the next second; for example, t = 28.8 gives 2. The caller
// reads fan_paths[c + 1], so up to index 4.
int rail_second_fan_ribbons(double t) { return int(std::ceil(4 * clamp01(t - 28.5))); }

// Ramps up over 37.2..38.87 and down over 62..63.43, and is cut to a tenth while 47 < t < 50.
double rail_fire_alpha(double t) {
    const double a = clamp01(0.6 * (t - 37.2)) - clamp01(0.7 * (t - 62));
    return (47 < t && t < 50) ? 0.1 * a : a;
}

// The band's ribbon depth shrinks from 200 to 2 over 37..41.
double rail_fire_band_depth(double t) { return 200 - 198 * ease(0.25 * (t - 37)); }

// 0.175 at t = 0. The branch from 6 starts at 0.055 and reaches 0 at t = 9.67.
double rail_fan_focus(double t) {
    return t < 6 ? 1 - clamp01(0.015 * (t + 55)) : 1 - clamp01(0.015 * (t + 57));
}

// Before 51, it is 1 until 49 and 0 from 50. From 51 it is 1 again, fading over 59..64.
double rail_front_light_fade(double t) {
    return t >= 51 ? 1 - clamp01(0.2 * (t - 59)) : 1 - clamp01(t - 49);
}

// Two bursts. The first rises over 37.2..38.2 and fades over 47.5..49.5; the second rises over
// 60..61 and fades over 62.2..63.87.
double rail_streak_strength(double t) {
    return clamp01(t - 37.2) - clamp01(0.5 * (t - 47.5)) + clamp01(t - 60) - clamp01(0.6 * (t - 62.2));
}

// The point moves before each push, so the first point is already one step in, at z = 849.3, and
// each later one is 0.7 further along -z.
void rail_path_build(spline_path& path) {
    spline_clear(path);
    vec3 point = vec3_make(0, -50, 850);
    const vec3 step = vec3_make(0, 0, -0.7f);
    for (int i = 0; i < rail_path_points; ++i) {
        point = point + step;
        spline_push(path, point);
    }
}

void rail_fan_path_build(spline_path& path, int k) {
    spline_clear(path);
    vec3 point = vec3_make(0, -50, 0);
    vec3 step = vec3_make(0, 0, 0.7f);
    mat4 turn;
    // Every fan turns by the same small tilt about x each step. Its turn about y is (k - 2) *
    // 0.003, so fan 2 runs straight and the others bend to either side.
    mat4_rotation_xyz(turn, -0.001f, float((k - 2) * 0.003), 0);
    for (int i = 0; i < rail_fan_points; ++i) {
        point = point + step;
        // The step is turned after it is used, so each fan's first segment runs straight along +z.
        step = mat4_transform(turn, step);
        spline_push(path, point);
    }
}

part_rail::part_rail()
    : sequence_scene(scene_timing{chain_rail, 0.0, rail_end_time, 0.0, rail_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

// The rail scene gives its running time, not its local time, as the show time.
double part_rail::sequence_time(double) const { return running_time + rail_sequence_offset; }

// Each asset ends in the slot number that records and sprites use to refer to it.
std::vector<scene_asset> part_rail::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/cloudt2.jpg", image_base + 30),
        texture("textures/bg08.jpg", image_base + 12),
        mesh_file(hand_mesh, "meshes/hand.obj", 1226),
        // Already filled by the truck scene; the list number here is then ignored.
        mesh_file(boat_mesh, "meshes/boat.obj", 1220),
        mesh_file(train_long_mesh, "meshes/trainlong.obj", 1623),
        mesh_file(cylinders_mesh, "meshes/cylinders.obj", 1225),
        mesh_file(human_mesh, "meshes/human.obj", 1229),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/v_roadcut3.cpp", "cgeffects/f_bridge2.cpp", fx_bridge2),
        effect_variant("cgeffects/v_roadcut3.cpp", "cgeffects/f_bridge2.cpp", fx_bridge2_fire, "FIRE_BAND"),
        effect("cgeffects/v_roadcut3.cpp", "cgeffects/f_hand.cpp", fx_hand),
        effect("cgeffects/v_roadcut3.cpp", "cgeffects/f_head.cpp", fx_head),
        effect("cgeffects/v_roadcut3.cpp", "cgeffects/f_engine.cpp", fx_engine),
        effect("cgeffects/vertex_train.cpp", "cgeffects/fragment_trainold2.cpp", fx_train_old2),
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

// Must run before the first draw. The wagon records (with 3 draws) and the running gear refer to
// the lists compiled here only by number, and the fan records read fan_paths.
void part_rail::after_load(render_context&) {
    rail_path_build(rail_path);
    for (int k = 0; k < gear_list_count; ++k) face_group_list_compile(cylinders_mesh, size_t(k), gear_list_base + k);
    for (int k = 0; k < wagon_list_count; ++k)
        face_group_list_compile(train_long_mesh, size_t(k), wagon_list_base + k);
    for (int k = 0; k < rail_fan_count; ++k) rail_fan_path_build(fan_paths[k], k);
}

// Order matters: the tremor shakes the shot that rail_camera picked, and draw_sky then reads the
// camera's eye. The tremor moves only the target and up, not the eye.
frame_finish part_rail::draw(render_context& ctx, double t) {
    ctx.z_far = 550;
    ctx.z_near = 0.45;
    // The shot is chosen from local time, but its positions move with the running time.
    ctx.camera = rail_camera(t, running_time).rig;
    const rail_tremor_result tremor = rail_tremor_apply(t, tremor_path, ctx.camera);
    camera_rig_set(ctx.light, 0, 0, 30, 0, 0, 0, 0, 1, 0);

    draw_sky(ctx, t);

    // Main pass: every object is drawn in world coordinates with its own transform handed to
    // the vertex program through the texture matrix.
    main_pass_begin(ctx, 65);

    // What the lead wagon leaves for the fire band, the front light and the streaks.
    const rail_lead lead = rail_lead_at(t);
    // rail_wagons_use sets the effect and seed for the wagon records that follow it, so it is
    // submitted only when at least one wagon is drawn.
    const int draws = rail_wagon_draws(t);
    if (draws > 0) {
        submit(ctx, rail_wagons_use());
        for (int d = 0; d < draws; ++d) submit(ctx, rail_wagon_record(t, d, draws, train_long_mesh));
    }
    submit(ctx, rail_tender_record(t, boat_mesh));
    if (rail_bridge_drawn(t)) submit(ctx, rail_bridge_record(t, rail_path));
    // The fire band is preceded by a seed of its own.
    random15_seed(4234u);
    if (rail_fire_band_drawn(t)) submit(ctx, rail_fire_band_record(t, lead.z, rail_path));
    // The first fan draws on from this seed.
    random15_seed(4234u);
    for (int k = 0; k < rail_first_fan_ribbons(t); ++k) submit(ctx, rail_first_fan_record(t, k, fan_paths[k]));
    for (int c = 0; c < rail_second_fan_ribbons(t); ++c) submit(ctx, rail_second_fan_record(t, fan_paths[c + 1]));
    if (t > 60)
        for (int c = 0; c < rail_second_fan_ribbons(t); ++c) submit(ctx, rail_third_fan_record(fan_paths[c]));
    if (24 < t && t < 28.2)
        for (int k = 0; k < 2; ++k) submit(ctx, rail_hand_record(t, k, hand_mesh));
    if (40 <= t && t < 58) submit(ctx, rail_head_record(t, human_mesh));
    if (11 < t && t < 24) {
        // Two sets of running gear. gear_records is refilled for each set, after the previous
        // set's records have been submitted.
        for (int d = 0; d < 2; ++d) {
            submit(ctx, rail_running_gear_use());
            rail_running_gear_records(t, d, cylinders_mesh, gear_records);
            for (const object_record& r : gear_records) submit(ctx, r);
        }
        // rail_running_gear_use switched on back-face culling, and this turns it off again for the
        // records after the gear.
        submit(ctx, culling_set(culling::off));
    }

    const double fade = rail_front_light_fade(t);
    // The light needs a drawn lead and a fade above 0.0001. The streaks are always submitted and
    // carry no lines while their strength is tiny.
    if (lead.drawn && fade > 0.0001) submit(ctx, rail_front_light_sprite(t, lead));
    // Streaks and sparks share one vertex buffer. Each empties and refills it, and its record
    // points at it.
    submit(ctx, rail_streaks_record(t, lead, lines));
    if (51 <= t && t < 58) submit(ctx, rail_sparks_record(t, lead, lines));
    main_pass_end();

    frame_finish finish;
    finish.alpha = 0.2;
    // When no tremor sample was found, both offsets are still 0.
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

// Stars on a whole sphere around the viewer, then the glow and three clouds. From 51 on the sky
// stands behind the viewer's new heading and the clouds lie flat in the world.
void part_rail::draw_sky(render_context& ctx, double t) {
    // The dome follows the eye in x and z at a fixed height of -160, so the stars keep their place
    // around the viewer.
    const vec3 eye = ctx.camera.eye;
    sky_pass_begin(ctx);
    star_dome dome;
    dome.seed = 3691455782u;
    dome.upper_half = false;
    dome.centre = vec3_make(eye.x, -160, eye.z);
    submit(ctx, stars(dome));

    const bool late = t >= 51;
    const vec3 base = late ? vec3_make(eye.x - 50, -10, eye.z + 220) : vec3_make(eye.x - 200, 0, eye.z - 60);
    // The glow sprite is 30, except 20 while 30 < t < 35, and 26 once the sky moves at 51.
    const double size = late ? 26 : ((30 < t && t < 35) ? 20 : 30);
    submit(ctx, sky_sprite(image_base + 20, base, 0, size, 0.4f, 0.3f, 0.3f));
    cloud_layer clouds;
    clouds.texture = image_base + 30;
    clouds.base = base;
    clouds.count = 3;
    clouds.along_z = true;
    clouds.phase = 0.8 * t;
    clouds.size = 90;
    clouds.facing = !late;
    for (const sprite_record& s : cloud_sprites(clouds)) submit(ctx, s);
}

namespace {

// The common state of the scene's object records: name, effect, priming with rail_priming and
// culling.
object_record rail_object(const char* name, int effect, culling cull) {
    object_record r;
    r.name = name;
    r.effect = effect;
    r.primed = true;
    r.priming = rail_priming;
    r.cull = cull;
    return r;
}

// A track ribbon along the path, with width as its depth.
object_shape track_shape(spline_path& path, double width) {
    object_shape s;
    s.kind = shape_kind::ribbon;
    s.ribbon = ribbon_kind::rail_track;
    s.path = &path;
    s.depth = width;
    return s;
}

// A wagon (or the tender) on the track as its motion has it: jumped off the rails and rolled,
// or settling back and shaking (the wagons also jolt).
void wagon_on_track(transform_list& m, const rail_wagon_motion& w, bool jolt) {
    // Places the object on the rails at track_z. A derailed wagon is lowered by 20 times its lift,
    // moved 88 along the track and rolled about z, the direction the track runs in. The tender
    // passes jolt = false.
    m.translate(float(rail_layout::track_x), float(wagon_y), float(w.track_z));
    if (w.derailed) {
        m.translate(0, float(-20 * w.lift), 88);
        m.rotate(float(w.roll), 0, 0, 1);
    } else if (w.settling) {
        m.rotate(float(w.roll), 0, 0, 1);
        m.translate(float(w.shake_x), float(w.shake_y), 0);
        if (jolt) m.rotate(float(w.jolt), 0, 0, 1);
    }
}

// The state every line pass starts from: the scene's projection, the viewer, additive lines,
// reseeded with 2516628415.
object_record line_pass(const char* name) {
    // Every line pass starts from the same seed, so each line draws the same random values every
    // frame and moves only through t.
    object_record r;
    r.name = name;
    r.fixed_function = true;
    r.projection = record_projection::scene;
    r.depth_test = gl_switch::on;
    r.point_size = 1;
    r.additive = true;
    r.seed = 2516628415u;
    random15_seed(r.seed);
    return r;
}

}  // namespace

// Reseeds the generator for the wagon records that follow.
object_record rail_wagons_use() {
    object_record r = effect_use(part_rail::fx_train_old2, rail_priming, culling::off);
    r.seed = 4234234u;
    random15_seed(r.seed);
    return r;
}

object_record rail_wagon_record(double t, int d, int draws, mesh& train) {
    constexpr int p = part_rail::fx_train_old2;
    // Wagon 0 leads; the order numbers stagger the wagons' derailment, pitch and flames.
    static const int order[part_rail::wagon_list_count] = {2, 0, 1};
    const rail_wagon_motion w = rail_wagon_motion_at(t, order[d]);
    object_record r;
    r.name = "wagon";
    r.effect = p;
    object_part& o = r.part();
    // alphaengine is set before the transforms; upper and flames come after the placement, on the
    // same part.
    o.params.value(p + 1, "alphaengine", rail_alpha_engine(t));
    wagon_on_track(o.transform, w, true);
    // The rail-joint knock is applied only before 25, after the placement on the track and before
    // the half turn.
    if (t < 25) o.transform.rotate(float(w.vibration), 0, 0, 1);
    o.transform.rotate(180, 0, 1, 0);
    o.params.value(p + 1, "upper", w.upper).value(p + 1, "flames", w.flames);
    // The pitch lifts and shifts the wagon by 0.6 k and 0.4 k, then tips it by 50 k about z.
    o.transform.translate(float(0.6 * w.pitch), float(0.4 * w.pitch), 0);
    o.transform.rotate(float(50 * w.pitch), 0, 0, 1);
    o.transform.scale(1, 1, 1);
    o.colour_set(0.15f, 0.2f, 0.25f);
    // The whole train as one mesh before 24, then each wagon from its own list.
    if (draws == 1) {
        o.shape = mesh_shape(train);
    } else {
        o.shape.kind = shape_kind::list;
        // Relies on after_load having compiled one list per wagon from wagon_list_base.
        o.shape.list = part_rail::wagon_list_base + d;
    }
    return r;
}

object_record rail_tender_record(double t, mesh& boat) {
    constexpr int p = part_rail::fx_train_old2;
    object_record r = rail_object("tender", p, culling::on);
    r.seed = 4234234u;
    random15_seed(r.seed);
    const rail_wagon_motion w = rail_wagon_motion_at(t, 2);
    object_part& o = r.part();
    transform_list& m = o.transform;
    o.params.value(p + 1, "alphaengine", rail_alpha_engine(t));
    // The tender sits 35 behind its origin and pulls back 2.5 per second over 56..58 (t = 57 gives
    // 32.5), then stands at 35 again from 58.
    m.translate(-0.6f, 2.3f, float(t < 58 ? 35 - 2.5 * std::max(t - 56, 0.0) : 35));
    if (35 < t && t < 62) m.translate(2.6f, -2.2f, 0);
    if (t > 62) m.translate(0.6f, 0, 0);
    wagon_on_track(m, w, false);
    m.rotate(180, 0, 1, 0);
    // After 54 the tender's upper uses j + 2.2 instead of the wagons' j.
    const double j = t > 54 ? w.j + 2.2 : w.j;
    o.params.value(p + 1, "upper", j - (0.2 * w.pitch - 20 * w.lift)).value(p + 1, "flames", w.flames);
    m.translate(float(0.6 * w.pitch), float(0.4 * w.pitch), 0);
    // While 54 < t < 62 the tender is raised, pushed 10 back and spun by 100 - 80 t about the axis
    // (0, 0.3, 1).
    const bool tumbling = 54 < t && t < 62;
    if (tumbling) m.translate(0, 2.8f, 2.8f);
    m.rotate(float(50 * w.pitch), 0, 0, 1);
    if (tumbling) {
        m.translate(0, 0, -10);
        m.rotate(float(100 - 80 * t), 0, 0.3f, 1);
    }
    o.colour_set(0.15f, 0.2f, 0.25f);
    o.shape = mesh_shape(boat);
    return r;
}

object_record rail_bridge_record(double t, spline_path& rail) {
    constexpr int p = part_rail::fx_bridge2;
    object_record r = rail_object("bridge", p, culling::on);
    object_part& o = r.part();
    o.params.value(p + 1, "style", 1);
    o.transform.translate(1346.2f, float(track_ribbon_y), 110).rotate(-5.44f, 1, 0, 0);
    o.colour_set(0.6f, 0.8f, 1, 1);
    // The ribbon widens from 0 at t = 0 to 20 at t = 2.5.
    o.shape = track_shape(rail, 20 * ease(0.4 * t));
    return r;
}

object_record rail_fire_band_record(double t, double z, spline_path& rail) {
    constexpr int p = part_rail::fx_bridge2_fire;
    object_record r = rail_object("fire band", p, culling::off);
    object_part& o = r.part();
    // The fireplace follows the lead wagon, 26 ahead of its z. The band itself jumps back 452 from
    // 38 and a further 3010 after 58.
    o.params.value(p + 1, "style", 1).value(p + 1, "fireplace", z + 26).value(p + 1, "fireplacealpha", rail_fire_alpha(t));
    o.transform.translate(float(rail_layout::track_x), float(track_ribbon_y), 30);
    if (t >= 38) o.transform.translate(0, 0, -452);
    if (t > 58) o.transform.translate(0, 0, -3010);
    o.colour_set(0.6f, 0.8f, 1, 1);
    o.shape = track_shape(rail, rail_fire_band_depth(t));
    return r;
}

object_record rail_first_fan_record(double t, int k, spline_path& fan) {
    constexpr int p = part_rail::fx_bridge2;
    object_record r = rail_object("first fan", p, culling::off);
    object_part& first = r.part();
    // The ribbons stack 10 lower and 80 further along per index k. The later shifts from 16, 24
    // and 40 are plain translations and simply add up.
    first.transform.translate(1396.2f, float(-29.66 - 10 * k), float(112 + 80 * k));
    if (t >= 40) first.transform.translate(0, 0, -340);
    if (t >= 16) first.transform.translate(0, 4, -630);
    if (t >= 24) {
        // From 24 the ribbons drift off and tumble, each on two draws.
        first.transform.translate(29.2f, float(-50 - 20 * k), -619.5f);
        // Two draws per ribbon, taken in ribbon order from the seed draw() set just before. Each
        // ribbon keeps its own tilt axis (1, 0.2, r1) and turns by r2 degrees of rotate's angle
        // per second.
        const double r1 = random_unit();
        const double r2 = random_unit();
        first.transform.rotate(float(r2 * (t - 24)), 1, 0.2f, float(r1));
    }
    first.colour_set(0.7f, 0.8f, 0.8f, 1);
    first.params.value(p + 1, "style", 0).value(p + 1, "focus", rail_fan_focus(t));
    first.shape = track_shape(fan, t >= 24 ? 3 : 10);
    // The second part mirrors the first, turned 188 about y, and reuses its shape.
    object_part& second = r.second_part();
    second.transform.rotate(188, 0, 1, 0);
    second.colour_set(0.7f, 0.8f, 0.8f, 1);
    second.shape = first.shape;
    return r;
}

object_record rail_second_fan_record(double t, spline_path& fan) {
    constexpr int p = part_rail::fx_bridge2;
    object_record r = rail_object("second fan", p, culling::off);
    object_part& first = r.part();
    first.transform.translate(1396.2f, -21.66f, -961.3f);
    if (t >= 58) first.transform.translate(0, 0, -1712);
    first.colour_set(0.7f, 0.8f, 0.8f, 1);
    first.params.value(p + 1, "style", 0).value(p + 1, "focus", 0);
    // From 58 it stands further on, flat: one ribbon each, in the second style.
    if (t < 58) first.shape = track_shape(fan, t >= 24 ? 3 : 10);
    object_part& second = r.second_part();
    if (t >= 58) second.params.value(p + 1, "style", 1);
    second.transform.rotate(188, 0, 1, 0);
    second.colour_set(0.7f, 0.8f, 0.8f, 1);
    second.shape = track_shape(fan, 1);
    return r;
}

object_record rail_third_fan_record(spline_path& fan) {
    constexpr int p = part_rail::fx_bridge2;
    object_record r = rail_object("third fan", p, culling::off);
    object_part& first = r.part();
    // Placed like the second fan at its position from 58 (moved 16 up and 1792 back) and stretched
    // 1.6 in y. Only the second part is given a shape.
    first.transform.translate(1396.2f, -21.66f, -961.3f).translate(0, 16, -1792).scale(1, 1.6f, 1);
    first.colour_set(0.7f, 0.8f, 0.8f, 1);
    first.params.value(p + 1, "style", 0).value(p + 1, "focus", 0);
    object_part& second = r.second_part();
    second.params.value(p + 1, "style", 1);
    second.transform.rotate(202, 0, 1, 0);
    second.colour_set(0.7f, 0.8f, 0.8f, 1);
    second.shape = track_shape(fan, 1);
    return r;
}

object_record rail_hand_record(double t, int k, mesh& hand) {
    // Both hands sink 7.4 per second from t = 24.
    const double w = -7.4 * (t - 24);
    object_record r;
    // Only the first hand is primed and reseeds the generator.
    if (k == 0) {
        r = rail_object("hand", part_rail::fx_hand, culling::on);
        r.seed = 4234234u;
        random15_seed(r.seed);
    } else {
        r.name = "mirrored hand";
        r.effect = part_rail::fx_hand;
    }
    object_part& o = r.part();
    if (k == 0) {
        o.transform.translate(1390.8f, float(w - 246.4), -965.4f).rotate(11.2f, 1, 0, 0).rotate(10, 0, 0, 1).scale(1, 1, 1);
        o.colour_set(0.15f, 0.2f, 0.25f);
        if (t < 28) o.shape = mesh_shape(hand);
    } else {
        // The second hand is the first mirrored: it winds its faces the other way round, so that
        // its outside faces the viewer.
        r.mirrored = true;
        o.transform.translate(1390.8f, float(w - 184.1), -909.6f).translate(0, -58, 0).rotate(10, 0, 0, 1).scale(1, 1, -1);
        o.colour_set(0.15f, 0.2f, 0.25f);
        if (t < 27.5) o.shape = mesh_shape(hand);
    }
    return r;
}

object_record rail_head_record(double t, mesh& head) {
    object_record r = rail_object("head", part_rail::fx_head, culling::off);
    r.seed = 4234234u;
    random15_seed(r.seed);
    object_part& o = r.part();
    // The head steps back 80 at 51 and a further 100 at 54, and is turned 180 about y and flipped
    // in y.
    o.transform.translate(1390.8f, -84.412f, -1478.73f);
    if (t >= 51) o.transform.translate(0, 0, -80);
    if (t >= 54) o.transform.translate(0, 0, -100);
    o.transform.rotate(180, 0, 1, 0).scale(1, -1, 1);
    o.colour_set(0.15f, 0.2f, 0.25f);
    o.shape = mesh_shape(head);
    return r;
}

object_record rail_running_gear_use() {
    // The gear's parts are closed solids: their back faces are culled, not shaded and hidden.
    object_record r = effect_use(part_rail::fx_engine, rail_priming, culling::back);
    r.seed = 4234234u;
    random15_seed(r.seed);
    return r;
}

void rail_running_gear_records(double t, int d, mesh& cylinders, std::vector<object_record>& out) {
    out.clear();
    const double big_t = std::max(t, 0.0);
    // Follows the track's formula before 42, with 2.5 extra, so the gear rides under the train.
    const double zc = 552.5 - 45 * big_t;
    // Each set is offset by its own ox, oy and oz, so set 1 sits beside set 0.
    const double ox = 0.4 - 0.8 * d, oy = 0.4 * d - 0.8, oz = 0.8 + 0.22 * d;
    const double k = d == 0 ? 1 : 1.9;  // wheel speed
    const double q = d == 0 ? 4 : 3.8;  // rod speed
    // One part: placed, offset, turned about the train's axis, drawn from its list (or, with
    // list < 0, the wheel's face group), in the effect's unclamped colour: it glows red-hot.
    auto part = [&](double x, double y, double z, double px, double py, double pz, double angle, double scale,
                    int32_t list) {
        object_record r;
        r.name = "running gear";
        r.effect = part_rail::fx_engine;
        object_part& o = r.part();
        o.colour_set(2.575f, 0.1f, 0.125f);
        o.transform.translate(float(x), float(y), float(z)).translate(float(px), float(py), float(pz));
        if (angle != 0) o.transform.rotate(float(angle), 0, 0, 1);
        if (scale != 1) o.transform.scale(float(scale), float(scale), float(scale));
        if (list >= 0) {
            o.shape.kind = shape_kind::list;
            o.shape.list = list;
        } else {
            o.shape.kind = shape_kind::face_group;
            o.shape.source = &cylinders;
            o.shape.group = 5;
        }
        out.push_back(r);
    };
    const int32_t lists = part_rail::gear_list_base;
    // Angles grow with t at the set's speed. For example, the first wheel of set 1 turns 380 * 1.9
    // = 722 per second.
    part(1386.6, -67.2775, zc, ox, oy, oz, 380 * k * t, 1, lists + 4);
    part(1386.6, -67.2775, zc, ox - 0.2, -1.4, oz, 190 * k * t, 1, lists + 4);
    part(1386.22, -64.9775, zc, ox, oy, oz, 380 * q * t, 1, -1);
    for (int b = 1; b <= 3; b += 2) part(1387.62, -64.9775 - 0.4 * b, zc, ox, oy, oz, -152 * q * t, 1, lists + 5);
    if (d == 0) part(1386.22, -64.9775, zc, ox - 1, oy - 1.8, oz - 0.1, 760 * q * t, 0.9, lists + 5);

    // The connecting rods circle the crank throws of the layout.
    using namespace rail_layout;
    // The wheel's angle of 380 k t, turned into radians for cos and sin. Neighbouring throws are
    // half a turn (pi) apart.
    const double wheel_phase = k * t * 2 * pi * 380 / 360;
    for (int b = crank_first_throw; b <= crank_last_throw; ++b) {
        const double th = wheel_phase + b * pi + crank_phase;
        part(1386.6 + crank_radius * std::cos(th), -67.2775 + crank_radius * std::sin(th), zc + crank_spacing * b, ox,
             oy, oz, 10 * std::cos(th), 1, lists + 3);
    }

    // The pistons bob with the rods.
    const double rod_phase = q * t * 2 * pi * 380 / 360;
    // Two lists, each with 14 pistons for b = -4..9, so 28 pistons per set.
    for (int32_t list : {lists + 1, lists + 0}) {
        for (int b = -4; b <= 9; ++b) {
            // Adding 100 keeps the division on positive numbers, so b pairs up: -4 and -3 give 0,
            // -2 and -1 give 1, and 0 and 1 give 0.
            const int g = ((b + 100) / 2) % 2;
            const double j = std::sin(rod_phase + b * pi + g * pi / 2 + pi + 0.2);
            // Sharpens the sine into a stroke that lingers at its ends, with the sign kept. For
            // example, j = 0.5 gives 0.875.
            const double u = j >= 0 ? 1 - std::pow(1 - j, 3) : -(1 - std::pow(1 - std::fabs(j), 3));
            object_record r;
            r.name = "piston";
            r.effect = part_rail::fx_engine;
            object_part& o = r.part();
            o.colour_set(2.575f, 0.1f, 0.125f);
            if (b % 2 != 0) o.transform.translate(0, 0, -0.08f);
            o.transform.translate(1386.2f, float(-67.8775 + 0.05 * u), float(zc + 0.3 * b - 0.1));
            o.transform.translate(float(ox), float(oy), float(oz));
            o.shape.kind = shape_kind::list;
            o.shape.list = list;
            out.push_back(r);
        }
    }

    // A second pass over the same crank throws, 0.5 higher and unturned, drawn from list + 2.
    for (int b = crank_first_throw; b <= crank_last_throw; ++b) {
        const double th = wheel_phase + b * pi + crank_phase;
        part(1386.6 + crank_radius * std::cos(th), -66.7775 + crank_radius * std::sin(th), zc + crank_spacing * b, ox,
             oy, oz, 0, 1, lists + 2);
    }
}

sprite_record rail_front_light_sprite(double t, const rail_lead& lead) {
    // It rolls with the lead wagon and shrinks away as it dies (from 49, and again from 59).
    const double y0 = t < 51 ? 0 : (t < 58 ? 0.2 : 0.4 * clamp01(2 * (t - 59.7)));
    // lead.roll in degrees, turned into radians for roll_about_z. Before 51 the light turns
    // against it; after 51 it turns with it, with 1.2 added (until 58) or taken off (from 58).
    const double turn = 2 * pi * lead.roll / 360;
    const double a = t < 51 ? -turn : (t < 58 ? turn + 1.2 : turn - 1.2);
    // The light's point is lifted, rolled about z and lowered again, so it swings with the wagon's
    // lift and roll before being placed ahead of the lead.
    vec3 l = roll_about_z(vec3_make(0, float(y0 + lead.lift + 2.4), 0), a);
    l = l - vec3_make(0, float(2.4 + 0.4 * lead.lift - y0), 0);
    l = l + vec3_make(float(rail_layout::track_x - (t >= 58 ? 0.2 : 0)), float(light_y - 0.4 * lead.lift),
                      float(lead.z - light_ahead));
    sprite_record flare;
    flare.programs_off = true;
    flare.texture = part_rail::image_base + 20;
    flare.depth_writes = false;
    flare.place.translate(l.x, l.y, l.z);
    flare.shape = sprite_shape::flare_column;
    // The flare's width is the fade itself, so the light shrinks as it dies.
    flare.width = rail_front_light_fade(t);
    return flare;
}

object_record rail_streaks_record(double t, const rail_lead& lead, std::vector<coloured_vertex>& lines) {
    object_record r = line_pass("streaks");
    const double e = rail_streak_strength(t);
    lines.clear();
    if (e > 0.0001) {
        const double bx = rail_layout::track_x, by = light_y - 0.4 * lead.lift, bz = lead.z - light_ahead;
        // Each streak makes five draws in a fixed order: speed, x, start, z, length. Changing the
        // order or count reshuffles every streak.
        for (int i = 0; i < 1000; ++i) {
            const double sp = (3 * random_unit() + 1) * 3 * t;
            const double x = 1.36 * (2 * random_unit() - 1);
            const double z0 = 23 * (2 * random_unit() - 1) + 26;
            // The streak slides 3.456 along z and wraps, at its own speed of 3 to 12 times t.
            const double z = z0 + 3.456 * fraction_of(sp);
            const double l = 2.8 * random_unit() + 1;
            const float px = float(x + bx), py = float(-3.38 + by), pz = float(z + bz);
            // Bright at the front, fading to black behind.
            lines.push_back({float(0.8 * e), float(0.55 * e), float(0.35 * e), px, py, pz});
            lines.push_back({0, 0, 0, px, py, float(pz + 1.1 * l)});
        }
    }
    r.part().shape.kind = shape_kind::lines;
    r.part().shape.vertices = &lines;
    return r;
}

object_record rail_sparks_record(double t, const rail_lead& lead, std::vector<coloured_vertex>& lines) {
    object_record r = line_pass("sparks");
    const double w = t >= 54 ? 0.5 : 1;
    const double a = 2 * pi * lead.roll / 360 + 1.2;
    lines.clear();
    for (int i = 0; i < 1000; ++i) {
        // Each spark makes six draws per line. It wraps over 6.912 at 1.3 to 5.2 times t, and is
        // rolled with the lead about a point 1.8 up.
        const double sp = (3 * random_unit() + 1) * 1.3 * t;
        const double x = 1.36 * (2 * random_unit() - 1);
        const double y = 5.6 * random_unit() - 3.38;
        const double z0 = 23 * (2 * random_unit() - 1) + 26;
        const double z = z0 + 6.912 * fraction_of(sp);
        const double l = 0.8 * random_unit() + 1;
        vec3 v = roll_about_z(vec3_make(float(x), float(y + 1.8), float(z)), a);
        v = v + vec3_make(0, -1.8f, 0);
        // g is taken before the world offset. It is 0 for local z at or below 10 and at or above
        // 60, and 1 at z = 35, so sparks fade in and out along the train.
        const double g = clamp01(std::sin((0.02 * v.z - 0.2) * pi));
        v = v + vec3_make(float(rail_layout::track_x), float(light_y), float(lead.z - 18));
        const float grey = float(0.3 * w * g);
        // Each spark runs from black to grey over 0.2 to 0.36 along z, and is halved in brightness
        // from 54.
        lines.push_back({0, 0, 0, v.x, v.y, v.z});
        lines.push_back({grey, grey, grey, v.x, v.y, float(v.z + 0.2 * l)});
    }
    r.part().shape.kind = shape_kind::lines;
    r.part().shape.vertices = &lines;
    return r;
}
