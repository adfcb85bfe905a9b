/*
 * Turns the city scene's local time into everything a frame needs, and builds the frame from it.
 * Free functions map t to the near plane, one of nine camera shots, the tremor's strength, the
 * field of view, fades, tick values and which objects are present. part_city loads its files, then
 * in after_load runs the block and helicopter shard simulations once. draw() places the camera,
 * shakes it, begins the pass and submits the records in a fixed order, then hands the bend alpha
 * and tremor offsets to the final pass. Most records reseed the shared random generator, so what
 * each one draws depends on that order.
 */
#include "scenes/part_city.h"

#include <algorithm>
#include <cmath>

#include "base/city_layout.h"
#include "base/helicopter_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/debris.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "scenes/helicopter.h"
#include "sequence/scene_kit.h"

namespace {

// Truncates toward zero, so a negative x gives a negative result (frac(-1.25) = -0.25); the dust
// keeps its argument positive.
double frac(double x) { return x - std::trunc(x); }

// The helicopter's flight attitude from t = 22 on: nose down, banked, swaying a little.
void heli_flight_attitude(transform_list& m, double t) {
    // Used by the helicopter record from t = 22 and by the nose pieces record, so the pieces take
    // the body's attitude; the two sine terms sway by at most 0.36 and 0.24 degrees.
    m.rotate(12, 1, 0, 0);
    m.rotate(-4, 0, 0, 1);
    m.rotate(float(0.36 * std::sin(1.3 * t)), 0, 0, 1);
    m.rotate(90, 0, 1, 0);
    m.rotate(float(0.24 * std::sin(2 * t)), 0.2f, 0, 0.8f);
}

// The tilts of lift-off, which the machine keeps for the rest of its flight.
void heli_lift_off_tilt(transform_list& m, double t) {
    // clamp01 stops these ramps at t ≈ 15.45 and t ≈ 12.83 (1/0.29 and 1/0.3 seconds after their
    // starts), so both tilts are fixed from then on.
    m.rotate(float(38 * ease_cosine(clamp01(0.29 * (t - 12)), 1)), 1, 0, -0.3f);
    m.rotate(float(-42 * ease_cosine(clamp01(0.3 * (t - 9.5)), 1)), 1, 0, 0);
}

// Where the tail rotor turns about its own hub (helicopter frame).
constexpr float tail_hub_x = float(helicopter_layout::tail_hub_x), tail_hub_y = float(helicopter_layout::tail_hub_y),
                tail_hub_z = float(helicopter_layout::tail_hub_z);

}  // namespace

// Worked values: t = 0 gives 1.9, t = 20 gives 1.6, t = 35 gives 35.9, t = 45 gives 7.9.
double city_z_near(double t) {
    double z = (32 <= t && t < 42) ? 29.5 : 1.5;
    z += 0.4;
    if (15 <= t && t < 22) z -= 0.3;
    if (t >= 32) z += 6;
    return z;
}

// Each interval of t picks one hard-coded shot; row records which one (0 only for -10 <= t < 3, -1
// otherwise in the default branch).
city_shot city_camera_shot(double t) {
    using namespace city_layout;
    city_shot shot;
    camera_rig& c = shot.camera;
    if (t < 3 || t >= 145) {
        const double a = 0.8 * t + 4.2;
        // The last three arguments are the up vector, (0, 1, 0.02); at t = 0 the eye is at y 1336
        // looking 4 units up at y 1340.
        camera_rig_set(c, 5 * std::sin(a), 1336 - 94 * t, 5 * std::cos(a), 0, 1340 - 105 * t, -t, 0, 1, 0.02);
        shot.row = (-10 <= t && t < 3) ? 0 : -1;
    } else if (t < 5) {
        // The orbit radius shrinks from 80 at t = 3 to 70 at t = 5.
        const double b = 0.1 * t + 7.4, r = 80 - 5 * (t - 3);
        camera_rig_set(c, helipad_x + r * std::sin(b), 285, helipad_z + r * std::cos(b), helipad_x, 269, -90, 0, 1,
                       0);
        shot.row = 1;
    } else if (t < 15) {
        const double a = 0.1 * t + 4.98;
        camera_rig_set(c, helipad_x + 10 * std::sin(a), 275.8, helipad_z + 10 * std::cos(a), helipad_x, 269,
                       helipad_z, 0, 1, 0);
        // The camera rises away from the roof and travels along z.
        camera_rig above;
        camera_rig_set(above, 92, 420, 20 * (t - 5) - 70, helipad_x, 69, helipad_z, 0.1, 1, 0);
        // The blend factor's argument is 0.8 at t = 15, so this row never reaches the pure "above"
        // view.
        camera_rig_lerp(c, ease_cosine(clamp01(0.08 * (t - 5)), 2), c, above);
        shot.row = 2;
    } else if (t < 22) {
        // z matches city_heli_position for 15 <= t < 22 (-149 at t = 15, 201 at t = 22), so the
        // camera circles the helicopter at 6 units.
        const double d = 0.2 * t + 6.98, z = 50 * (t - 15) - 149;
        camera_rig_set(c, -10 + 6 * std::sin(d), 99.2 + 0.8 * (t - 15), z + 6 * std::cos(d), -10, 101.8, z,
                       0, 1, -0.4);
        shot.row = 3;
    } else if (t < 32) {
        // Uses the same z as the helicopter's second stretch; at t = 22 it jumps from 201 to -613
        // along with the machine.
        const double g = 5.18 - 0.2 * t, z = 50 * (t - 15) - 963;
        camera_rig_set(c, -10 + 6 * std::sin(g), 99.966 - 1.6 * ease_cosine(clamp01(0.25 * (t - 28)), 1),
                       z + 2.8 + 6 * std::cos(g), -10, 98.8, z, 0, 1, 0.6);
        shot.row = 4;
    } else if (t < 36) {
        // k runs from 1.7 at t = 32 to 1.9 at t = 36, moving the eye along one straight line while
        // it also slides 56 units a second in z.
        const double k = 1.7 + clamp01(0.05 * (t - 32));
        camera_rig_set(c, -331 + 257 * k, 305 - 105 * k, -152 - 256 * k + 56 * (t - 32), -96, 150, -408, 0,
                       1, 0);
        shot.row = 5;
    } else if (t < 42) {
        const double h = 0.8 - 0.2 * t;
        camera_rig_set(c, 490 * std::sin(h), 260, 490 * std::cos(h), 0, 150, 0, 0, 1, 0.4);
        shot.row = 6;
    } else if (t < 45) {
        const double m = 0.2 * t - 3.2;
        camera_rig_set(c, 26 + 140 * std::sin(m), 45, 150 + 140 * std::cos(m), 26, 155, 150, 0.2, 1, 0);
        shot.row = 7;
    } else {
        const double z = 20 * (t - 45) - 150;
        // e stays 0 until t = 47, then eases the eye forward.
        const double e = 10 * ease_slow_start(0.5 * std::max(t - 47, 0.0));
        if (t < 54)
            camera_rig_set(c, 276, 155, z + e, 176, 155, z + 60, 0.2, 1, 0);
        else
            camera_rig_set(c, 276, 167, z + 60 + e, 236, 155, z + 60, 0.2, 1, 0);
        shot.row = 8;
    }
    return shot;
}

city_tremor_strength city_tremor_at(double t) {
    city_tremor_strength s;
    // 35 samples a second; from t = 54 the index jumps 105 samples (3 seconds) ahead.
    s.raw = t >= 54 ? 35 * (t + 3) : 35 * t;
    // Worked strengths: t = 10 gives 0.008, t = 43 gives 0.08 × 0.5 × 5 = 0.2, t = 50 gives 0.08 ×
    // 0.5 × 3 = 0.12.
    double a = t <= 34 ? 0.008 : 0.08;
    if (t >= 36) a *= 0.5;
    if (42 <= t && t < 45) a *= 5;
    if (t >= 49) a *= 1 + 2 * clamp01(t - 49);
    s.a = a;
    s.swing = t < 36 ? 1 : 0;
    if (42 <= t && t < 45) s.swing = 1.2;
    const double f = t <= 34 ? 1 : 0.14;
    // The constant factors multiply to 0.033792, so bend_gain = 0.033792 × a × f, doubled from t =
    // 54; at t = 10 that is about 0.00027.
    s.bend_gain = 1.1 * a * 0.01 * 4.8 * 0.4 * 1.6 * f * (t >= 54 ? 2 : 1);
    return s;
}

city_tremor_result city_tremor_apply(double t, const recorded_path& path, camera_rig& camera) {
    city_tremor_result result;
    const city_tremor_strength s = city_tremor_at(t);
    tremor_point sample;
    // An unusable path returns the default result, leaving the camera as it is and both offsets 0.
    if (!tremor_sample(path, s.raw, sample)) return result;
    const vec3& p = sample.p;
    // Only the target and the up vector move; the eye stays, so the shake turns the view rather
    // than carrying it.
    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    camera.target = camera.target + right * float(p.x * s.a);
    camera.target = camera.target + camera.up * float(p.y * s.a);
    // The roll depends on the sample's d and on a; swing 0 (t >= 36 outside 42..45) removes it.
    camera.up.x += float(0.05 * s.swing * std::sin(sample.d * 1.7188733853924696 * s.a));
    result.applied = true;
    result.right_v = p.x * s.bend_gain;
    result.up_v = p.y * s.bend_gain;
    return result;
}

double city_field_of_view(double t) {
    // Before 32 k rises from t = 30.5 and reaches 22.5 at t = 32; from 32 it starts at 25.5 and
    // falls to 0 at t ≈ 34.83. At t = 33 the view is 55 - 16.5 = 38.5 degrees.
    const double k = t < 32 ? 50 * clamp01(0.3 * (t - 30.5)) : 30 * (1 - clamp01(0.3 * (t - 31.5)));
    // The sine term narrows the view by up to 11 degrees between t = 9.4 and 12.73, peaking near t
    // = 11.07.
    return 55 - 30 * ease_cosine(clamp01(0.6 * (t - 48.5)), 1) - 11 * std::sin(pi * clamp01(0.3 * (t - 9.4))) - k;
}

// 0 before t = 6, 0.15 from 8 to 52.5, back to 0 at 54.5; draw() scales it into a clear colour of
// at most (0.015, 0.0195, 0.024).
double city_clear_level(double t) { return 0.15 * (clamp01(0.5 * (t - 6)) - clamp01(0.5 * (t - 52.5))); }

double city_fade(double t) {
    // Rises over 0.1..1.1 and falls over 51..53, so the picture is black from 53 until 54.
    if (t < 54) return clamp01(t - 0.1) - clamp01(0.5 * (t - 51));
    // After 54 a second, dimmer showing: up to 0.35 over 54..55, out again over 56..58.
    return 0.35 * (clamp01(t - 54) - clamp01(0.5 * (t - 56)));
}

// The 0.4 term changes only while t runs from 0.1 to 1.1; after that the alpha is constant.
double city_bend_alpha(double t) { return 0.15 + 0.4 * (1 - ease_cosine(clamp01(t - 0.1), 1)); }

// Before 3 the tick climbs from -1 at t = 0 to 1 at t = 2.5; at t = 3 it switches to the tablet
// ramp, which gives -0.3 there.
double city_tick(double t) { return t >= 3 ? city_tablet_tick(t) : 2 * clamp01(0.4 * t) - 1; }
// -1 at t = -0.5, 1 from t = 9.5 on.
double city_tablet_tick(double t) { return 2 * clamp01(0.1 * (t + 0.5)) - 1; }

city_content city_content_at(double t) {
    city_content c;
    c.crashed = t >= 22;
    c.collapse = t >= 32;
    c.tablets = t >= 3;
    c.boat = t < 15;
    c.helicopter = t < 34;
    c.heli_pieces = 22 <= t && t < 32;
    c.dust = t < 3;
    return c;
}

// Before 22 all three groups come from the intact mesh, with group 0 the tail rotor; from 22
// groups 0 and 2 come from the crash mesh and group 2 spins as the tail rotor.
city_heli_part city_heli_part_at(double t, int k) {
    city_heli_part part;
    const bool crashed = city_content_at(t).crashed;
    // The main rotor is always the intact one; the damaged model brings its own body and tail.
    part.crash_mesh = crashed && k != 1;
    part.group = k;
    part.main_rotor = k == 1;
    part.tail_rotor = k == (crashed ? 2 : 0);
    return part;
}

vec3 city_heli_position(double t) {
    // The parked helicopter's place is computed in its record, so this branch is a zero
    // placeholder and the record's posx becomes 0.
    if (t < 15) return vec3_make(0, 0, 0);
    if (t < 22) return vec3_make(-10, 96.8f, float(50 * (t - 15) - 149));
    if (t < 32)
        return vec3_make(-10, float(96.8 + 0.8 * (1 - ease_cosine(clamp01(t - 24), 1))),
                         float(50 * (t - 15) - 963));
    // x = -96 is the x of row 5's camera target; the machine sinks 20 units a second and runs 144
    // along z.
    return vec3_make(-96, float(150 - 20 * (t - 32)), float(144 * (t - 32) - 658));
}

vec3 city_boat_position(double t) {
    if (t < 9) return vec3_make(0, float(1340 - 110 * t), 0);
    // At t = 9 the boat stands at y 430.6 on this line; it is drawn only while t < 15.
    return vec3_make(104, float(358.6 - 20 * (t - 12.6)), float(27 + 23 * (t - 12.6)));
}

double city_block_param(const vec3& rest, double t) {
    // Measured in single precision, as the shards' places are.
    const double qx = rest.x - float(city_layout::impact_x), qy = rest.y - float(city_layout::impact_y),
                 qz = rest.z - float(city_layout::impact_z);
    // d is a hundredth of the shard's distance from the impact point.
    double d = 0.01 * std::sqrt(qx * qx + qy * qy + qz * qz);
    // Shards more than 108 units from the impact horizontally are held still until t = 36.
    if (t < 36 && std::sqrt(qx * qx + qz * qz) > 108) d = 100000;
    if (t >= 42) d += 2.9;
    if (t >= 45) d += 7;
    // A shard 200 units away (d = 2) starts at t = 34.7 and has u = 14.04 at t = 36; the offset
    // added at 42 lowers every moving shard's u by 10.8 × 1.1 × 2.9 ≈ 34.5.
    return 10.8 * std::max(t - 32.5 - 1.1 * d, 0.0);
}

city_index_range city_block_drawn(double t, int n) {
    // With fewer than 400 pieces the clamp below makes this range empty (n = 350 gives 100..100).
    const bool trimmed = 45 <= t && t < 53.99;
    city_index_range r;
    r.begin = trimmed ? 100 : 0;
    r.end = n - (trimmed ? 300 : 0);
    if (r.end < r.begin) r.end = r.begin;
    return r;
}

// 231 is the squared distance, about 15.2 units.
bool city_block_culled(double t, double moved_squared) { return t >= 45 && moved_squared > 231; }

part_city::part_city()
    : sequence_scene(scene_timing{chain_city, 0.0, city_end_time, -INFINITY, city_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

// The local time handed on never drops below 0, whatever the carry.
double part_city::advance(double* frame_dt) {
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, 0.0);
}

// The three effect_variant entries share one program pair and differ only by the WATER, TOWERS or
// SHARDS define, each in its own slot.
std::vector<scene_asset> part_city::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        texture("textures/bg08.jpg", prime_texture),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", glow_texture),
        mesh_file(hull_mesh, "meshes/boat.obj", 2),
        mesh_file(helicopter_mesh, "meshes/helicopter.obj", 92),
        mesh_file(crash_mesh, "meshes/hellicrash2.obj", 94),
        mesh_file(rotor_mesh, "meshes/helix.obj", 95),
        mesh_file(heli_debris_mesh, "meshes/Hellidist.obj", 93),
        mesh_file(city_mesh, "meshes/city1.obj", 97),
        mesh_file(city_less_mesh, "meshes/city_less.obj", 107),
        mesh_file(city_water_mesh, "meshes/citywater.obj", 98),
        mesh_file(city_crash_mesh, "meshes/citycrash.obj", 118),
        mesh_file(tablet_mesh, "meshes/tablet.obj", 119),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic2h.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_boat.cpp", fx_boat),
        effect_variant("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city.cpp", fx_city_water, "WATER"),
        effect_variant("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city.cpp", fx_city_towers, "TOWERS"),
        effect_variant("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city.cpp", fx_city_shards, "SHARDS"),
        effect("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city2.cpp", fx_city2),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_heli.cpp", fx_heli),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train.cpp", fx_train),
        texture("textures/cloudt2.jpg", cloud_texture),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        fragment_effect("cgeffects/fragment_reduce.cpp", fx_reduce),
        fragment_effect("cgeffects/fragment_glow.cpp", fx_glow),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
    };
}

// The simulations run once here, after every file is in: loading the effects draws no random
// numbers, so the shards get the same start as when they were built straight after the meshes.
void part_city::after_load(render_context&) {
    // The block: mostly thrown along +z, the direction of the dive, a few of them very far.
    random15_seed(42344238u);
    // Skips 106 draws after the seed, so the velocities below come from that point of the seed's
    // sequence.
    random_skip(106);
    debris_build(city_crash_mesh, 0.12);
    for (debris_piece& piece : city_crash_mesh.pieces) {
        double r[8];
        // Seven draws per piece even though only r[2], r[6] and r[7] are used, so each piece
        // consumes a fixed count and the next piece's values do not shift.
        for (int i = 1; i <= 7; ++i) r[i] = random_unit();
        // x lies in [-5, 5], y in [-15, 10]; z is 40..60 while 1.2 r[2] <= 1, but r[2] near 1
        // gives 1.2^17 ≈ 22.2 and z ≈ 484.
        piece.velocity = vec3_make(float(5 * (2 * r[7] - 1)), float(5 * (5 * r[6] - 3)),
                                   float(20 * (std::pow(1.2 * r[2], 17) + 2)));
        piece.acceleration = vec3_make(0, -66, 0);
    }
    debris_bake(city_crash_mesh, 6, 20);
    // Twin faces are what city_collapse_record uses to leave out faces between resting neighbours.
    shard_twin = debris_face_twins(city_crash_mesh.pieces);

    helicopter_shards_launch(heli_debris_mesh);

    // The tallest vertex y over all tablet quads, 0 when the mesh is empty or lies below 0; passed
    // to the tablet effect as "height".
    tablet_height = 0;
    for (const face_group& g : tablet_mesh.groups)
        for (const quad_face& f : g)
            for (const vec3* v : {&f.p0, &f.p1, &f.p2, &f.p3}) tablet_height = std::max(tablet_height, v->y);
}

double part_city::present_level(double t) const { return city_fade(t); }

frame_finish part_city::draw(render_context& ctx, double t) {
    ctx.z_near = city_z_near(t);
    ctx.z_far = 2300;
    ctx.camera = city_camera_shot(t).camera;
    // The tremor runs before the light copies the camera, so the light shakes with it, 420 units
    // to -x.
    const city_tremor_result tremor = city_tremor_apply(t, tremor_path, ctx.camera);
    ctx.light = ctx.camera;
    ctx.light.eye.x -= 420;
    // The model effect's global transform, for every prime of this scene.
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);

    const city_content content = city_content_at(t);
    set_param_float(ctx, fx_heli + 1, "ttime", 0);
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    const double x = city_clear_level(t);
    // The clear colour is the clear level scaled per channel.
    scene_pass_begin(ctx, ctx.fov_offset + city_field_of_view(t), float(0.1 * x), float(0.13 * x), float(0.16 * x));

    for (const sprite_record& s : sky_glow_and_clouds(ctx.camera.eye, glow_texture, cloud_texture, 21, 0.8 * t, 60))
        submit(ctx, s);
    // From 32 the town draws from city_less_mesh while the collapse record draws the block as
    // shards.
    submit(ctx, city_town_record(t, content.collapse ? city_less_mesh : city_mesh));
    submit(ctx, city_water_record(city_water_mesh));
    if (content.tablets)
        for (const city_layout::tablet_place& place : city_layout::tablets)
            submit(ctx, city_tablet_record(t, place, tablet_height, tablet_mesh));
    if (content.collapse) submit(ctx, city_collapse_record(t, city_crash_mesh, shard_twin, shard_resting, shards));
    // Submitted every frame so its effect is primed; the hull shape is set only while t < 15.
    submit(ctx, city_boat_record(t, hull_mesh));
    if (content.helicopter)
        for (int k = 0; k < 3; ++k) submit(ctx, city_helicopter_record(t, k, ctx.camera.eye, helicopter_mesh, crash_mesh));
    if (content.heli_pieces) submit(ctx, city_heli_pieces_record(t, heli_debris_mesh, shards));
    const star_dome dome = city_star_dome(ctx.camera.eye);
    submit(ctx, star_field(dome));
    // The dust draws on from the stars' seed.
    if (content.dust) submit(ctx, city_dust_record(t, dust));

    frame_finish finish;
    finish.alpha = city_bend_alpha(t);
    // Both offsets stay 0 when the tremor was not applied.
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

namespace {

// Every object block primes its effect with the model and the background texture, culling
// back faces.
object_record city_object(const char* name, int effect) {
    // Every record built here starts the generator from the same seed, so random draws made after
    // it repeat each frame.
    object_record r;
    r.name = name;
    r.effect = effect;
    r.primed = true;
    r.priming = effect_priming{part_city::box_model, part_city::prime_texture, part_city::prime_texture};
    r.cull = culling::on;
    r.seed = 4234234u;
    random15_seed(r.seed);
    return r;
}

// The share of lit windows at t, which every draw of the city effect with windows sets in its
// own program.
void window_share_set(object_record& r, int effect, double t) {
    // Both values go to program effect + 1, the same slot every city effect in this file sets its
    // parameters in.
    r.params.value(effect + 1, "tick", city_tick(t)).value(effect + 1, "ttime", 100);
}

}  // namespace

object_record city_town_record(double t, mesh& town) {
    constexpr int p = part_city::fx_city_towers;
    object_record r;
    r.name = "town";
    r.effect = p;
    r.primed = true;
    r.priming = effect_priming{part_city::box_model, part_city::prime_texture, part_city::prime_texture};
    r.cull = culling::on;
    // Set before the seed, as the shards record does through city_object.
    window_share_set(r, p, t);
    r.seed = 4234234u;
    random15_seed(r.seed);
    // The towers carry no shard coordinates: w = 0 tells the effect to paint by world position.
    r.texcoord_set = true;
    r.part().colour_set(0, 0, 0);
    r.part().shape = mesh_shape(town);
    return r;
}

object_record city_water_record(mesh& water) {
    object_record r;
    r.name = "water";
    // The towers drew with their own variant of the effect: the water primes its own.
    r.effect = part_city::fx_city_water;
    r.primed = true;
    r.priming = effect_priming{part_city::box_model, part_city::prime_texture, part_city::prime_texture};
    // Not a shard: w = 0, as for the towers.
    r.texcoord_set = true;
    r.part().colour_set(0, 0.3f, 0.7f);
    r.part().shape = mesh_shape(water);
    return r;
}

object_record city_tablet_record(double t, const city_layout::tablet_place& place, float height, mesh& tablet) {
    constexpr int p = part_city::fx_city2;
    object_record r;
    r.name = "tablet";
    r.effect = p;
    r.primed = true;
    r.priming = effect_priming{part_city::box_model, part_city::prime_texture, part_city::prime_texture};
    r.cull = culling::on;
    // The tablets use the tablet ramp directly, not city_tick, so they never take its early 0..3
    // climb.
    r.params.value(p + 1, "tick", city_tablet_tick(t)).value(p + 1, "ttime", 100).value(p + 1, "height", height);
    r.seed = 4234234u;
    random15_seed(r.seed);
    object_part& o = r.part();
    o.transform.translate(float(place.x), float(place.y), float(place.z));
    // A zero turn adds no rotation to the transform.
    if (place.turn != 0) o.transform.rotate(float(place.turn), 0, 1, 0);
    o.colour_set(0, 0, 0);
    o.shape = mesh_shape(tablet);
    return r;
}

object_record city_collapse_record(double t, mesh& block, const std::vector<int32_t>& twin, std::vector<uint8_t>& resting,
                                   std::vector<shard_draw>& shards) {
    constexpr int p = part_city::fx_city_shards;
    object_record r = city_object("collapsing block", p);
    // The shards' windows, lit as the towers' are.
    window_share_set(r, p, t);
    r.cull = culling::off;
    object_part& o = r.part();
    o.colour_set(0, 0, 0);
    std::vector<debris_piece>& pieces = block.pieces;
    // Every piece is posed below, including those outside the drawn range.
    const city_index_range drawn = city_block_drawn(t, int(pieces.size()));
    // A shard whose parameter is within its rest samples stands exactly in its place.
    resting.assign(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double u = city_block_param(pieces[i].rest_position, t);
        debris_pose(pieces[i], u);
        // A piece outside the drawn range never counts as resting, so faces it shares with a drawn
        // shard stay drawn.
        resting[i] = u < debris_rest_param && int(i) >= drawn.begin && int(i) < drawn.end;
    }
    // From 45 on a shard that has left its place is drawn with its back faces culled, in the
    // file's winding; runs of alike shards share one batch. Every other shard is wound outwards
    // and culled too: it looks as it would drawn whole, without the rasteriser filling its far
    // faces.
    const bool cull_switch = t >= 45;
    shards.clear();
    for (int i = drawn.begin; i < drawn.end; ++i) {
        const debris_piece& piece = pieces[size_t(i)];
        // A face shared by two drawn shards that both rest lies inside the block and cannot be
        // seen; leaving it out spares the rasteriser the block's whole inside.
        const unsigned hidden = debris_hidden_faces(twin, resting, size_t(i));
        // With all four bits of the mask set, every face is hidden and the shard is skipped.
        if (hidden == 15) continue;
        bool file_culled = false;
        if (cull_switch) {
            const vec3 moved = piece.rest_position - piece.position;
            // The squared move is summed in double from the float components before the threshold
            // test.
            const double d2 = double(moved.x) * moved.x + double(moved.y) * moved.y + double(moved.z) * moved.z;
            file_culled = city_block_culled(t, d2);
        }
        shard_draw s;
        s.piece = &piece;
        s.hidden = hidden;
        s.cull = 1;
        s.outward = !file_culled;
        shards.push_back(s);
    }
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    o.shape.winding = shard_winding::file_with_rest_coordinates;
    return r;
}

object_record city_boat_record(double t, mesh& hull) {
    constexpr int p = part_city::fx_boat;
    object_record r = city_object("falling boat", p);
    r.params.value(p + 1, "ttime", 100);
    const vec3 b = city_boat_position(t);
    object_part& o = r.part();
    o.transform.translate(b.x, b.y, b.z);
    o.transform.rotate(-90, 1, 0.23f, 0);
    o.transform.rotate(float(-60 * t), 0.1f, 0, 1);
    // From t = 9 the second rotation doubles the spin to -120 degrees a second.
    if (t >= 9) o.transform.rotate(float(-60 * t), 0.1f, 0, 1);
    o.colour_set(0.7f, 0.7f, 0.6f);
    if (city_content_at(t).boat) o.shape = mesh_shape(hull);
    return r;
}

object_record city_helicopter_record(double t, int k, const vec3& eye, mesh& intact, mesh& crashed) {
    constexpr int p = part_city::fx_heli;
    object_record r;
    r.name = "helicopter";
    r.effect = p;
    r.primed = true;
    r.priming = effect_priming{part_city::box_model, part_city::prime_texture, part_city::prime_texture};
    r.cull = culling::on;
    // ttime is 3 until t = 19 and falls to 1.5 at about t = 35.7.
    r.params.value(p + 1, "ttime", 3 - 1.5 * clamp01(0.06 * (t - 19)));
    r.seed = 4234234u;
    random15_seed(r.seed);
    // e6 eases from t = 6 to 11; at full strength q lies 89% of the way from the pad to the eye.
    const double e6 = ease_cosine(clamp01(0.2 * (t - 6)), 1);
    const double spin = ease_slow_start(std::max(0.8 * (t - 5.5), 0.0));
    const vec3 h = city_heli_position(t);
    object_part& o = r.part();
    transform_list& m = o.transform;
    if (t < 15) {
        // Parked on the roof, drawn towards the camera as it lifts off.
        using namespace city_layout;
        const double p0[3] = {helipad_x, helipad_y, helipad_z};
        const double q[3] = {p0[0] + 0.89 * e6 * (eye.x - p0[0]), p0[1] + 0.89 * e6 * (eye.y - p0[1]),
                             p0[2] + 0.89 * e6 * (eye.z - p0[2])};
        const double s10 = ease_slow_start(0.9 * std::max(t - 10, 0.0));
        const double s13 = ease_slow_start(0.9 * std::max(t - 13, 0.0));
        m.translate(float(q[0] + 4.4 * s13), float(q[1]), float(q[2] + 2 * s10 + 4.4 * s13));
        if (3 <= t && t < 5) m.rotate(-114, 0, 1, 0);
    } else if (t < 22) {
        // Flying low along the canal.
        const double s = ease_slow_start(0.5 * std::max(t - 18, 0.0));
        m.translate(h.x, float(h.y + 4 * s), h.z);
        m.rotate(float(23 * s), 1, -3.8f, 0);
        m.rotate(9, 1, 0, 0);
        m.rotate(float(1.2 * std::sin(3.3 * t)), 0, 0, 1);
        m.rotate(90, 0, 1, 0);
        m.rotate(float(0.8 * std::sin(4 * t)), 0.2f, 0, 0.8f);
    } else {
        // Diving into the block.
        m.translate(h.x, h.y, h.z);
        heli_flight_attitude(m, t);
    }
    heli_lift_off_tilt(m, t);
    // This spin about (0.3, 1, 0) applies only while parked, up to -288 degrees at full e6.
    if (t < 15) m.rotate(float(-288 * e6), 0.3f, 1, 0);
    const city_heli_part part = city_heli_part_at(t, k);
    if (part.main_rotor) m.rotate(float(-840 * spin), 0, 1, 0);
    // The tail rotor turns at -1960 × spin, about 2.33 times the main rotor's rate, about its own
    // hub.
    if (part.tail_rotor) m.turn_about(tail_hub_x, tail_hub_y, tail_hub_z, float(-1960 * spin), 0, 0, 1);
    // Before 15 h is zero, so posx is 0.
    o.params.value(p + 1, "posx", 0.12 * h.z);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape.kind = shape_kind::face_group;
    o.shape.source = part.crash_mesh ? &crashed : &intact;
    o.shape.group = part.group;
    return r;
}

object_record city_heli_pieces_record(double t, mesh& debris, std::vector<shard_draw>& shards) {
    object_record r = city_object("nose pieces", part_city::fx_heli);
    // The pieces are closed: wound outwards, their far faces are culled.
    r.cull = culling::back;
    r.cull_after = culling::off;
    const vec3 h = city_heli_position(t);
    object_part& o = r.part();
    o.transform.translate(h.x, h.y, h.z);
    heli_flight_attitude(o.transform, t);
    heli_lift_off_tilt(o.transform, t);
    o.colour_set(0.7f, 0.7f, 0.6f);
    for (debris_piece& piece : debris.pieces) {
        // Two draws per piece in a fixed order after the seed in city_object, so each piece gets
        // the same r1 and r2 every frame.
        const double r1 = random_unit(), r2 = random_unit();
        debris_pose(piece, helicopter_shard_param(piece.rest_position.x, r1, r2, t, city_shards_release));
    }
    shards.clear();
    // Filled only after every piece is posed.
    for (const debris_piece& piece : debris.pieces) shards.push_back(shard_draw{&piece});
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    return r;
}

star_dome city_star_dome(const vec3& eye) {
    star_dome dome;
    dome.seed = 42343;
    dome.count = 1100;
    dome.discards = 0;
    dome.upper_half = true;
    // Centred on the eye, so the 1100 stars of the upper half keep their place on the screen as
    // the camera travels.
    dome.centre = eye;
    dome.radius = 720;
    return dome;
}

object_record city_dust_record(double t, std::vector<coloured_vertex>& points) {
    object_record r;
    r.name = "dust";
    r.fixed_function = true;
    r.point_size = 1;
    r.additive = true;
    const vec3 b = city_boat_position(t);
    points.clear();
    for (int i = 0; i < 350; ++i) {
        // This draw is discarded: five draws per point, the three coordinates and a rate follow.
        random_unit();
        double v[3];
        for (double& c : v) c = 0.7 * (2 * random_unit() - 1);
        // The rate lies between 0.5 and 0.9 cycles a second; f is the point's phase in its rise.
        const double f = frac((0.8 * random_unit() + 1) * 0.5 * (t + 10000) + 100);
        // Brightest, 0.9, at f = 0.5; dark at the start and end of each rise.
        const double glow = clamp01(0.9 * std::sin(pi * f));
        for (double& c : v) c *= 1.2;
        v[1] += 18 * f + 2;
        // Each coordinate ends at most ±1.428 from centre; y runs from -6.6 at f = 0 to 24 at f =
        // 1 relative to the boat.
        for (double& c : v) c *= 1.7;
        v[1] -= 10;
        // Colour first, then position, as the initializer fills coloured_vertex.
        points.push_back({float(0.1 * glow), float(0.14 * glow), float(0.16 * glow), float(b.x + v[0]), float(b.y + v[1]),
                          float(b.z + v[2])});
    }
    r.part().shape.kind = shape_kind::points;
    r.part().shape.vertices = &points;
    return r;
}
