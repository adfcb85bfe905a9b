/*
 * Drives the motorcycle scene, whose local time runs negative before the bike's run. Free
 * functions map t to a camera shot (one of thirteen time windows), tremor strengths, the bike's
 * pose on a road spline, and which rooms sit near the eye. after_load loads the grey height image
 * and builds the road. Each draw sets the camera, applies the tremor, draws the sky, then opens a
 * main pass with three rows of rooms, the road, terrain, bike, intro tower and sparks, and returns
 * the final pass's values. Most record builders reseed the generator with their own seed so their
 * draws repeat every frame; cam_base_x is kept current even on skipped frames.
 */
#include "scenes/part_motor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/motor_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "render/render_context.h"
#include "render/texture_loader.h"
#include "sequence/scene_kit.h"

namespace {

void set3(double* v, double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// orbit(a, R): the eye circles the point (X, -170, 0) at radius R, two units above it.
void orbit(motor_shot& shot, double x, double a, double r) {
    // The eye sits at y -168, two above the target's -170, and circles it in the xz plane.
    set3(shot.eye, x + r * std::sin(a), -168, r * std::cos(a));
    set3(shot.target, x, -170, 0);
    set3(shot.up, 0, 1, 0);
}

}  // namespace

// Before -5 the base holds at -275; from -5 on it follows 25 units per second, e.g. 100 at t = 4.
double motor_cam_base_x(double t) { return t < -5 ? -275.0 : 25.0 * t; }

motor_shot motor_camera_shot(double t, double x) {
    // The windows are tested in order and later matches overwrite earlier ones, so row 0 (-125 < t
    // < -5) is left only for -125 < t ≤ -35. At t = -5 exactly, or outside (-125, 35), the default
    // eye and target set below stay.
    motor_shot shot;
    set3(shot.eye, x, 30, -110);
    set3(shot.target, x + 50, -30, 0);
    if (-125 < t && t < -5) {
        orbit(shot, x, 0.05 * (t + 25), 7.5);
        // Row 0 replaces orbit's up with a tilted (0, 1, 1).
        set3(shot.up, 0, 1, 1);
        shot.row = 0;
    }
    if (-35 < t && t < -25) {
        orbit(shot, x, 3.2 - 0.05 * (t + 35), 52.5);
        shot.row = 1;
    }
    if (-25 <= t && t < -20) {
        // The radius shrinks from 37.5 at t = -25 to about 22.6 at -20.
        orbit(shot, x, 2 + 0.05 * (t + 25), 15 * (2.5 - 0.199 * (t + 25)));
        shot.row = 2;
    }
    if (-20 <= t && t < -17) {
        // The radius is negative here (about -10.5 at t = -20), which puts the eye on the opposite
        // side of the circle.
        orbit(shot, x, -0.4 - 0.08 * (t + 20), 15 * (-0.5 - 0.199 * 0.2 * (t + 25)));
        shot.row = 3;
    }
    if (-17 <= t && t < -14) {
        orbit(shot, x, 0.08 * (t + 20) - 0.6, 9);
        shot.row = 4;
    }
    if (-14 <= t && t < -5) {
        const double a = 0.8 + 0.08 * (t + 25);
        // Ramp from -15.8 to -5.8, narrowing the radius from 33 to 12.
        const double e = ease_cosine(clamp01(0.1 * (t + 15.8)), 2);
        const double r = 15 * (0.8 + 1.4 * (1 - e));
        // From -9 on, eye and target travel +23 per second along x and climb 0.2 × d; d reaches 92
        // at t = -5.
        const double d = t > -9 ? 23 * (t + 9) : 0;
        set3(shot.eye, x + r * std::sin(a) + 0.2 * d, 0.2 * d - 168, r * std::cos(a));
        set3(shot.target, x + d, 0.2 * d - 170, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 5;
    }
    // Shared by rows 6 and 7; it is 0 for t ≤ 0 and 1 from 2.5.
    const double e = ease_cosine(clamp01(0.4 * t), 1);
    if (-5 < t && t < 0.5) {
        // w runs 0 to 5.5 across row 6, sliding the eye left, up and toward -z.
        const double w = t + 5;
        set3(shot.eye, x + 60 * e - 70 - 10 * w, 10 * w - 30 * e - 42, 10 - 5 * w);
        set3(shot.target, x + 60 * e + 90, -66, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 6;
    }
    if (0.5 <= t && t < 3.5) {
        set3(shot.eye, x + 10 - 20 * t, 20, -60);
        set3(shot.target, x - 30 - 20 * t + 20 * e, -40, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 7;
    }
    if (3.5 <= t && t < 6) {
        const double w = t - 3;
        set3(shot.eye, x + 20 - 20 * w, 40 + 9.8 * w, 9.8 * w - 20);
        set3(shot.target, x - 20 - 20 * w, -20, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 8;
    }
    if (6 <= t && t < 9) {
        // w counts from 3 as in row 8, so the x terms continue at 25 per second.
        const double w = t - 3;
        set3(shot.eye, x + 70 - 25 * w, 20 - 2.8 * (t - 6), -80);
        set3(shot.target, x + 60 - 25 * w, -40 - 2.8 * (t - 6), 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 9;
    }
    if (9 <= t && t < 14) {
        // g adds 30 per second to the eye's x and 9 per second to the target's.
        const double w = t - 3, g = 30 * (t - 9);
        set3(shot.eye, x + g + 150 - 25 * w, 74.6 + 2 * (t - 9), 0);
        set3(shot.target, x + 0.3 * g + 220 - 25 * w, -40, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 10;
    }
    if (14 <= t && t < 24.5) {
        // e2 rises from 1 to 4.2 over 13 to 17, e3 from 0 to 0.6 over 16 to 21, and e4 runs over
        // 18 to 24.67.
        const double e2 = 1 + 3.2 * ease_cosine(clamp01(0.25 * (t - 13)), 1);
        const double e3 = 0.6 * ease_cosine(clamp01(0.2 * (t - 16)), 1);
        const double e4 = ease_cosine(clamp01(0.15 * (t - 18)), 2);
        // k shrinks from 1 to 0.25, pulling the eye's z toward the road plane.
        const double k = 1 - 0.75 * e4;
        set3(shot.eye, x + 10 * e4, 10 * e2 - 70 * e4 - 10, k * (50 * e3 - 110));
        set3(shot.target, x + 10 * e4 + 50 * k, 10 * e2 - 60 - 52.4 * e4, 30 * e4);
        set3(shot.up, 0, 1, 0);
        shot.row = 11;
    }
    if (24.5 <= t && t < 35) {
        // The eye's z is 20 at t = 25 and falls 12 per second.
        set3(shot.eye, x - 18, -10, 10 * (13 - 1.2 * (t - 25)) - 110);
        set3(shot.target, x + 32, -60, 0);
        set3(shot.up, 0, 1, 0);
        shot.row = 12;
    }
    return shot;
}

motor_tremor_strength motor_tremor_strengths(double t) {
    motor_tremor_strength s;
    // g is 0 until -20, which makes the returned offsets zero while the camera itself still
    // shakes, since the camera uses only k, amp and m.
    s.k = t < -24 ? 3 : 0.5;
    s.amp = (-24 <= t && t < -17) ? 0.003 : (t > 6 ? 0.005 : 0.011);
    s.m = t < -24 ? 0.1 : ((-24 <= t && t < -17) ? 0.01 : (t > 6 ? 0.07 : 1));
    s.g = t <= -20 ? 0 : ((-17 < t && t < -14) ? -10.4 : 3.99);
    return s;
}

motor_tremor_result motor_tremor_apply(double t, const recorded_path& path, camera_rig& camera) {
    motor_tremor_result result;
    tremor_point sample;
    // The large offset keeps the sample argument positive for any t above -300000.
    if (!tremor_sample(path, 35.0 * (t + 300000.0), sample)) return result;
    const vec3& p = sample.p;
    const double d = sample.d;
    const motor_tremor_strength s = motor_tremor_strengths(t);
    result.applied = true;
    // Example at t = 0: k 0.5, amp 0.011, g 3.99 give a factor of 0.5 × 0.011 × 0.01 × 3.99 =
    // 0.00021945 on the sample's x.
    result.right_v = p.x * s.k * s.amp * 0.01 * s.g;
    result.up_v = p.y * s.k * s.amp * 0.01 * s.g;

    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    // The target moves by 0.8 × amp times the sample, e.g. 0.0088 per unit at t = 0.
    const float f = float(0.8 * s.amp);
    camera.target = camera.target + right * (p.x * f);
    camera.target = camera.target + camera.up * (p.y * f);
    // Only up.x is rolled, scaled by k and m, so before -24 the roll is 3 × 0.3 × 0.1 = 0.09 times
    // the sine.
    camera.up.x += float(std::sin(d * 1.7188733853924696 * 0.8 * s.amp) * s.k * 0.3 * s.m);
    return result;
}

void motor_road_build(spline_path& road) {
    spline_clear(road);
    using namespace motor_layout;
    // x advances one unit per point from road_first_x while road_local_y gives the height; there
    // is no reseed here, so the descent's draws advance the generator from its current state.
    double x = road_first_x;
    for (int i = 0; i < road_climb_points + road_sink_points; ++i) {
        const double y = road_local_y(i);
        x += 1;
        // The descent's points each draw one number that is not used.
        if (i >= road_climb_points) random_unit();
        spline_push(road, vec3_make(float(x), float(y), 0));
    }
}

double motor_pitch_degrees(double dx) {
    // A direction that is not a number counts as invalid, like an unset one: acos(0).
    if (std::isnan(dx)) dx = 0;
    // The clamp keeps acos in range: dx = 1 gives 0 and dx = 0 gives -90 × π/2 ≈ -141.4.
    return -90.0 * std::acos(std::clamp(dx, -1.0, 1.0));
}

motor_bike_pose motor_bike_pose_at(const spline_path& road, double t) {
    motor_bike_pose pose;
    const double u = motor_road_speed * t;
    // Before t = 14 the bike trails the road parameter by 3.2.
    const double u_bike = t < 14 ? u - 3.2 : u;
    pose.plane = u_bike - 154;
    // The bike's point lies 250 along the spline from u_bike, never below 5.
    pose.s = std::max(u_bike + 250, 5.0);
    vec3 p1 = vec3_make(0, 0, 0), p2 = vec3_make(0, 0, 0);
    spline_eval(road, float(pose.s), p1);
    // A second point 3 further on gives the direction that sets the pitch.
    spline_eval(road, float(pose.s + 3), p2);
    pose.p1 = p1;
    vec3 d = p2 - p1;
    vec_normalize(d);
    // A direction whose state is zero falls back to dx = 0.
    pose.pitch = motor_pitch_degrees(d.state ? d.x : 0.0);
    pose.e1 = ease_cosine(clamp01(0.3 * (t + 9.4)), 1);
    pose.e2 = ease_cosine(clamp01(0.3 * (t + 9.8)), 1);
    // e1 ramps from -9.4 to about -6.07. The clamped 1.4-scaled half sine makes the lift 0 at both
    // ends with a plateau at 1 in the middle.
    pose.lift = clamp01(1.4 * std::sin(pi * pose.e1));
    return pose;
}

// 0 until -8.96, reaching 1 at about -8.575.
double motor_spark_fraction(double t) { return clamp01(2.6 * (t + 8.96)); }

int motor_room_base(double t, double eye_x) {
    // From t = 9 the eye is counted 91 units further on; rooms stand 24 apart.
    const double p = eye_x + (t >= 9 ? 91 : 0);
    const double n = std::trunc(p / 24);
    // Example: eye x 250 at t = 10 gives 341/24 = 14.2, so 14. The clamp to 5–15 keeps every row's
    // lowest index at 0 or above.
    return int(std::clamp(n, 5.0, 15.0));
}

// Between 9 and 14 rows A and C reach one room further back.
int motor_row_a_lead(double t) { return (9 <= t && t < 14) ? 5 : 4; }
int motor_row_c_lead(double t) { return (9 <= t && t < 14) ? 4 : 3; }

// The picture fades in from -35 to -33.
double motor_fade(double t) { return clamp01(0.5 * (t + 35)); }
// Alpha is 0.5 until -30 and settles at 0.2 from -27.5.
double motor_bend_alpha(double t) { return 0.2 + 0.3 * (1 - ease_cosine(clamp01(0.4 * (t + 30)), 1)); }

part_motor::part_motor()
    : sequence_scene(scene_timing{chain_motor, motor_start_time, motor_end_time, motor_time_floor,
                                  motor_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

std::vector<scene_asset> part_motor::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/bg08.jpg", image_base + 12),
        texture("textures/cloudt2.jpg", image_base + 30),
        checked_file(asset_kind::png_grey, height_image_file),
        mesh_file(motorcycle_mesh, "meshes/motorcycle.obj", 4),
        mesh_file(room_mesh, "meshes/room.obj", 5),
        mesh_file(hex_mesh, "meshes/hex2.obj", 1),
        mesh_file(intro_mesh, "meshes/kthrio1.obj", 6),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/vertex_boat_test2cut.cpp", "cgeffects/fragment_boat_test2.cpp", fx_room_cut),
        effect("cgeffects/v_roadcut.cpp", "cgeffects/f_roadcut.cpp", fx_road),
        effect("cgeffects/v_motor.cpp", "cgeffects/f_motor.cpp", fx_bike),
        effect("cgeffects/vertex_boat_test2building.cpp", "cgeffects/fragment_boat_test3.cpp", fx_room),
        effect("cgeffects/vertex_boat_test2building.cpp", "cgeffects/fragment_boat_testhex.cpp", fx_height),
        effect("cgeffects/vertex_boat_test2building.cpp", "cgeffects/f_kthrio1.cpp", fx_intro),
        effect("cgeffects/vertex_boat_test_motion.cpp", "cgeffects/fragment_boat_test_motion.cpp", fx_motion_pair),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train.cpp", fx_train),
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

void part_motor::height_image_load(const char* file_name) {
    decoded_image image;
    // Clearing first means a failed load leaves the empty default view, with no pixels from an
    // earlier load.
    height_pixels.clear();
    height_image = grey_image_view{};
    // Without its height image the show goes on with the terrain left out.
    std::string problem;
    if (!load_png_image(file_name, png_mode::grey, image, problem)) {
        std::fprintf(stderr, "%s: %s; the terrain is left out\n", file_name, problem.c_str());
        return;
    }
    height_pixels = std::move(image.pixels);
    // The view points into height_pixels, so the data pointer must be taken after the move and
    // stays valid only until that vector changes.
    height_image.pixels = height_pixels.data();
    height_image.width = image.width;
    height_image.height = image.height;
    height_image.stride = image.stride;
}

void part_motor::after_load(render_context& ctx) {
    // The road is built after the image load.
    height_image_load(height_image_file);
    motor_road_build(road_path);
}

// Keeps cam_base_x following t on frames that are not drawn.
void part_motor::frame_skipped(double t) { cam_base_x = motor_cam_base_x(t); }

double part_motor::present_level(double t) const { return motor_fade(t); }

frame_finish part_motor::draw(render_context& ctx, double t) {
    ctx.z_far = 550;
    ctx.z_near = 0.35;
    // The base is stored in the member before the shot is built from it.
    cam_base_x = motor_cam_base_x(t);
    const motor_shot shot = motor_camera_shot(t, cam_base_x);
    camera_set(ctx, shot.eye[0], shot.eye[1], shot.eye[2], shot.target[0], shot.target[1],
               shot.target[2], shot.up[0], shot.up[1], shot.up[2]);
    // The tremor moves ctx.camera after camera_set, turning only target and up; the eye is
    // unchanged.
    const motor_tremor_result tremor = motor_tremor_apply(t, tremor_path, ctx.camera);
    // The light stays fixed 30 units along +z, looking at the origin.
    camera_rig_set(ctx.light, 0, 0, 30, 0, 0, 0, 0, 1, 0);

    draw_sky(ctx, t);

    // Main pass: every object is drawn in its own coordinates with its transform handed to the
    // vertex program through the texture matrix.
    main_pass_begin(ctx, 65);
    // Uses the eye's x, which the tremor leaves unchanged.
    const int n = motor_room_base(t, ctx.camera.eye.x);
    random15_seed(4233342u);

    submit(ctx, effect_use(fx_room, motor_priming, culling::on));
    // Row A covers indices n - lead through n + 3.
    for (int j = n - motor_row_a_lead(t); j < n + 4; ++j) submit(ctx, motor_room_a_record(t, j, room_mesh));
    // Rows B and C appear only after -5; row B is drawn with culling off.
    if (t > -5) {
        submit(ctx, effect_use(fx_room_cut, motor_priming, culling::off));
        for (int j = n - 5; j < n + 5; ++j) submit(ctx, motor_room_b_record(t, j, room_mesh));
        submit(ctx, effect_use(fx_room, motor_priming, culling::on));
        // Row C covers n - lead through n + 2, minus every index divisible by five.
        for (int j = n - motor_row_c_lead(t); j < n + 3; ++j)
            if (motor_room_c_drawn(j)) submit(ctx, motor_room_c_record(t, j, room_mesh));
    }
    submit(ctx, motor_road_record(t, road_path));
    // The terrain joins after -8.5 and the intro tower is shown only before -5.
    if (t > -8.5) submit(ctx, motor_terrain_record(t, height_image));
    submit(ctx, motor_bike_record(t, road_path, motorcycle_mesh));
    if (t < -5) submit(ctx, motor_tower_record(t, intro_mesh));
    submit(ctx, motor_sparks_record(t, road_path));
    // The main pass is closed once the sparks have been submitted.
    main_pass_end();

    frame_finish finish;
    finish.alpha = motor_bend_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

// Stars on an upper half-sphere that travels along x with the viewer, then the sky glow and two
// drifting clouds until t = 13.
void part_motor::draw_sky(render_context& ctx, double t) {
    const float eye_x = ctx.camera.eye.x;
    sky_pass_begin(ctx);
    star_dome dome;
    // The dome follows the eye in x only, at a fixed height of -160.
    dome.centre = vec3_make(eye_x, -160, 0);
    submit(ctx, stars(dome));

    // From t = 13 only the stars remain.
    if (t >= 13) return;
    // The fixed seed gives the same glow direction every frame.
    random15_seed(42342394u);
    vec3 q = random_sky_direction(true);
    q = vec3_make(q.x + eye_x, q.y - 160, q.z);
    submit(ctx, sky_sprite(image_base + 20, q, 0, 35, 0.4f, 0.3f, 0.3f));
    cloud_layer clouds;
    clouds.texture = image_base + 30;
    clouds.base = q;
    // The clouds drift with phase 0.8 per second.
    clouds.phase = 0.8 * t;
    for (const sprite_record& s : cloud_sprites(clouds)) submit(ctx, s);
}

namespace {

object_record motor_object(const char* name, int effect, uint32_t seed) {
    object_record r;
    r.name = name;
    r.effect = effect;
    r.seed = seed;
    return r;
}

object_record primed(object_record r, culling cull) {
    r.primed = true;
    r.priming = motor_priming;
    r.cull = cull;
    return r;
}

}  // namespace

object_record motor_room_a_record(double t, int j, mesh& room) {
    constexpr int p = part_motor::fx_room;
    const double u = motor_road_speed * t;
    // Seeds step 8000 per index; row C uses the same seeds, so its draws repeat row A's from the
    // same start.
    object_record r = motor_object("room row A", p, uint32_t(4234234 + 8000 * j));
    random15_seed(r.seed);
    random_skip(100);
    object_part& o = r.part();
    o.params.value(p + 1, "alpha2", random_unit());
    // The ramp runs while u - 24j goes from -50 to 16.67, so a room tilts more as the road
    // parameter passes it.
    const double e = ease_cosine(clamp01(0.015 * (u - 24 * j + 50)), 2);
    const double drop = random_unit();
    // Rooms sit at 24j + 12, alternately 3 higher, dropped by up to 10, at z -30 (row C at +30).
    o.transform.translate(float(24 * j + 12), float(3 * (j % 2) - 30.4 - 10 * drop), -30);
    o.transform.rotate(float((20 * random_unit() - 10) * e), 0.7f, 1, -0.3f);
    const double a = 2 * random_unit() - 1;
    o.transform.rotate(float((20 * random_unit() - 10) * e), float(a), 0.3f, 0.2f);
    o.transform.rotate(float((20 * random_unit() - 10) * e + 90), 0, 1, 0);
    // Three draws are skipped and one is taken unused after the two colour draws.
    random_skip(3);
    const double r1 = random_unit(), r2 = random_unit();
    random_unit();
    o.colour_set(0.8f, float(0.9 + 0.1 * r2), float(0.9 + 0.3 * r1), 1);
    o.shape = mesh_shape(room);
    return r;
}

object_record motor_room_b_record(double t, int j, mesh& room) {
    constexpr int p = part_motor::fx_room_cut;
    const double u = motor_road_speed * t;
    // Row B's seed steps by 1 per index, not 8000.
    object_record r = motor_object("room row B", p, uint32_t(4234234 + j));
    random15_seed(r.seed);
    random_skip(100);
    object_part& o = r.part();
    o.transform.translate(float(24 * j), float(3 * (j % 2) - 20.4), 0);
    const double v = u - 24 * j;
    const double ea = ease_cosine(clamp01(0.015 * (v + 30)), 2);
    // The yaw ramp eb starts 70 units before the alpha ramp ea.
    const double eb = ease_cosine(clamp01(0.015 * (v + 100)), 2);
    o.transform.rotate(float((40 * random_unit() - 20) * eb + 90), 0, 1, 0);
    o.colour_set(0.2f, 0.22f, 0.2f, 1);
    o.params.value(p + 1, "alpha2", random_unit() * ea)
        .value(p + 1, "ttime", ea)
        .value(p + 1, "alphaplane", 0)
        .value(p + 1, "alphaplane2", u + 6)
        .cell(p, 4, "Reduction", float(u), 0, 0);
    o.shape = mesh_shape(room);
    return r;
}

bool motor_room_c_drawn(int j) { return j % 5 != 0; }

object_record motor_room_c_record(double t, int j, mesh& room) {
    constexpr int p = part_motor::fx_room;
    const double u = motor_road_speed * t;
    object_record r = motor_object("room row C", p, uint32_t(4234234 + 8000 * j));
    random15_seed(r.seed);
    random_skip(100);
    object_part& o = r.part();
    o.params.value(p + 1, "alpha2", random_unit());
    const double e = ease_cosine(clamp01(0.015 * (u - 24 * j + 50)), 2);
    o.transform.translate(float(24 * j + 12), float(3 * (j % 2) - 20.4), 30);
    o.transform.rotate(float((20 * random_unit() - 10) * e), 0.7f, 1, -0.3f);
    const double a = 2 * random_unit() - 1;
    o.transform.rotate(float((20 * random_unit() - 10) * e), float(a), 0.3f, 0.2f);
    o.transform.rotate(float((20 * random_unit() - 10) * e + 90), 0, 1, 0);
    o.colour_set(float(0.8 + 0.2 * random_unit()), 1, 1, 1);
    o.shape = mesh_shape(room);
    return r;
}

object_record motor_road_record(double t, spline_path& road) {
    constexpr int p = part_motor::fx_road;
    const double u = motor_road_speed * t;
    object_record r = primed(motor_object("road", p, 4234u), culling::on);
    random15_seed(r.seed);
    object_part& o = r.part();
    // The draw is multiplied by zero, but it is still taken from the generator.
    o.params.value(p + 1, "alpha2", random_unit() * 0)
        .value(p + 1, "alphaplane2", u - 24)
        .cell(p, 4, "Reduction", float(u - 40), 0, 0);
    o.transform.translate(float(motor_layout::road_offset_x), float(motor_layout::road_offset_y), 0);
    o.colour_set(0.6f, 0.8f, 1, 1);
    o.shape.kind = shape_kind::ribbon;
    o.shape.ribbon = ribbon_kind::motor_road;
    o.shape.path = &road;
    return r;
}

object_record motor_terrain_record(double t, const grey_image_view& image) {
    using namespace motor_layout;
    constexpr int p = part_motor::fx_height;
    object_record r = primed(motor_object("terrain", p, 4234234u), culling::on);
    random15_seed(r.seed);
    object_part& first = r.part();
    first.transform.scale(1, 1, 1);
    first.params.value(p + 1, "alphaplane2", t).value(p + 1, "doit", 0);
    first.transform.translate(float(terrain_first_x), float(terrain_first_y), float(terrain_first_z));
    first.colour_set(0.6f, 0.6f, 0.6f);
    // Only one part carries the height field at a time: the first before 9, the second from 9.
    if (t < 9) {
        first.shape.kind = shape_kind::height_field;
        first.shape.image = &image;
    }
    object_part& second = r.second_part();
    second.params.value(p + 1, "doit", 1);
    second.transform.identity();
    // Between 9 and 14 the second part is first pushed by an extra z offset.
    if (9 <= t && t < 14) second.transform.translate(0, 0, float(terrain_second_early_z));
    second.transform.translate(float(terrain_second_x), float(terrain_second_y), float(terrain_second_z));
    second.transform.rotate(180, 0, 1, 0);
    if (t >= 9) {
        second.shape.kind = shape_kind::height_field;
        second.shape.image = &image;
    }
    return r;
}

object_record motor_bike_record(double t, const spline_path& road, mesh& bike) {
    constexpr int p = part_motor::fx_bike;
    object_record r = primed(motor_object("motorcycle", p, 4234234u), culling::on);
    random15_seed(r.seed);
    const motor_bike_pose pose = motor_bike_pose_at(road, t);
    object_part& o = r.part();
    o.params.value(p + 1, "alphaplane2", pose.plane);
    transform_list& m = o.transform;
    m.translate(pose.p1.x, pose.p1.y, pose.p1.z);
    m.translate(-180, -20, 0);
    // Before -2 the bike sways up to 5.6 in x and lifts by up to 1.664.
    if (t < -2) m.translate(float(5.6 * std::sin(pi * pose.e2)), 0, 0);
    // A pitch of -141.4 lowers the bike by about 5.9.
    m.translate(0, float(-4.2 * 0.01 * pose.pitch), 0);
    if (t < -2) m.translate(0, float(1.664 * pose.lift), 0);
    // From 0 on the bike rocks ±20 degrees about x with a period of π seconds.
    if (t > 0) m.rotate(float(20 * std::sin(2 * t)), 1, 0, 0);
    m.rotate(90, 0, 1, 0);
    m.rotate(float(pose.pitch), 1, 0, 0);
    if (t < -2) m.rotate(float(-50 * pose.lift), 1, 0, 0);
    m.scale(1, 1, 1);
    o.colour_set(0.3f, 0.3f, 0.3f);
    o.shape = mesh_shape(bike);
    return r;
}

object_record motor_tower_record(double t, mesh& tower) {
    constexpr int p = part_motor::fx_intro;
    object_record r = primed(motor_object("tower", p, 4234234u), culling::off);
    random15_seed(r.seed);
    object_part& o = r.part();
    o.params.value(p + 1, "alphaplane2", 1 - ease_cosine(clamp01(0.4 * (t + 35)), 1)).value(p + 1, "doit", 0);
    o.transform.translate(-282.5f, -160.59f, 2.1f).rotate(90, 0, 1, 0).scale(5, 5, 5);
    o.colour_set(0.8f, 0.9f, 1);
    o.shape = mesh_shape(tower);
    return r;
}

object_record motor_sparks_record(double t, const spline_path& road) {
    const double u = motor_road_speed * t;
    vec3 p1 = vec3_make(0, 0, 0), p2 = vec3_make(0, 0, 0);
    // The two road points lie 248 and 251 along the spline from u.
    spline_eval(road, float(u + 248), p1);
    spline_eval(road, float(u + 251), p2);
    // In fixed function from the road point under the bike, after the terrain's effect is primed.
    object_record r = sparks(vec3_make(p1.x - 180, p1.y - 18, p1.z), p2 - p1, t, motor_spark_fraction(t));
    // The sparks record's effect, priming and culling are overwritten after sparks() builds it.
    r.effect = part_motor::fx_height;
    r.primed = true;
    r.priming = motor_priming;
    r.cull = culling::on;
    return r;
}
