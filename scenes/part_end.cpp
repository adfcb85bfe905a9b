/*
 * Builds the closing scene from pure functions of local time t: fade, camera, tremor, rotor
 * angles, shard track parameters and title levels, which part_end then wires together. At load,
 * after_load reseeds the generator, bakes each emblem shard's flight into position and angle
 * splines, launches the helicopter's shards and lays the road's path. Each draw places the camera,
 * shakes it with the recorded tremor, and copies it to the light. It then submits sky sprites,
 * road, the three helicopter parts, the shed and gathering shards and the stars, and returns the
 * final pass's alpha and tremor offsets. Both shard builders clear and refill the one shards
 * vector their record points at.
 */
#include "scenes/part_end.h"

#include <algorithm>
#include <cmath>

#include "base/helicopter_layout.h"
#include "base/load_timing.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/truck_layout.h"
#include "base/vec_math.h"
#include "geometry/debris.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "scenes/helicopter.h"
#include "sequence/scene_kit.h"

namespace {

// Where the emblem's shards are gathered first, the nearer to it, the earlier: the point where
// the train struck the truck, which the emblem is built around.
const vec3 gather_centre = vec3_make(float(truck_layout::impact_x), float(truck_layout::impact_y),
                                     float(truck_layout::impact_z));
// The emblem's own flight: step, floor, and the throw's downward pull.
constexpr double gather_step = 0.025;
// Height the emblem shards bounce on; within 0.05 above it they are damped harder and stop
// tumbling.
constexpr float gather_floor = -4;
// Loop count of the bake; the first iteration records ten extra copies, so each track holds 130
// points, which the reserve of gather_samples + 10 matches.
constexpr int gather_samples = 120;

// Two steps of the emblem's flight: the pull grows downwards, velocity and pull fade, the shard
// stops tumbling and slows down near the floor, and bounces off it low and short.
void gather_step_twice(debris_piece& p) {
    // Each call advances 2 × 0.025 = 0.05 s of flight, so consecutive recorded samples lie 0.05 s
    // apart.
    const float h = float(gather_step);
    for (int k = 0; k < 2; ++k) {
        // The pull, which starts at -66 (set in end_gather_setup), grows downward by 0.05 per
        // step.
        p.acceleration.y -= 2 * h;
        p.velocity = p.velocity + p.acceleration * h;
        // Damping per step of 0.98875 on both velocity and pull: over the 240 steps of a bake it
        // alone leaves about 7% (0.98875^240 ≈ 0.066).
        p.velocity = p.velocity * 0.98875f;
        p.acceleration = p.acceleration * 0.98875f;
        p.position = p.position + p.velocity * h;
        if (p.position.y < gather_floor + 0.05f) {
            p.velocity = p.velocity * 0.96875f;
            p.acceleration = p.acceleration * 0.96875f;
        } else {
            // The turn scales with speed + 1, so a resting shard still turns. For example, speed 9
            // and spin_rate 1 add 10 × 4.3 × 0.025 = 1.075 per step.
            p.angle = float(p.angle + (double(vec_length(p.velocity)) + 1) * p.spin_rate * 4.3 * h);
        }
        // Bounce: y is clamped to the floor, vertical speed reverses at 29% (-10 becomes 2.9) and
        // horizontal speed keeps 92%.
        if (p.position.y < gather_floor) {
            p.position.y = gather_floor;
            p.velocity.y *= -0.29f;
            p.velocity.x *= 0.92f;
            p.velocity.z *= 0.92f;
            // The extra move lifts the shard off the floor within the same step, here by 2.9 ×
            // 0.025 for the example above.
            p.position = p.position + p.velocity * h;
        }
    }
}

// Reopens both tracks before appending; the angle is stored in x because the angle track holds
// vec3 points like the position track.
void record_sample(debris_piece& p) {
    p.position_track.closed = 0;
    p.angle_track.closed = 0;
    spline_push(p.position_track, p.position);
    spline_push(p.angle_track, vec3_make(p.angle, 0, 0));
}

}  // namespace

// The ramp inside reaches 1 at t = 1/0.35 ≈ 2.86, after which the result stays constant.
double end_fade_in(double t) { return ease_cosine(clamp01(0.35 * t), 1); }

// The second factor is 1 until local 24 and 0 from 29; at 26.5 it is 0.5.
double end_present_level(double t) { return end_fade_in(t) * (1 - clamp01(0.2 * (t - 24))); }

double end_bend_alpha(double t) {
    // The first term drops from 0.195 to 0.195 × 0.3 = 0.0585 as its ramp runs from 15 to 18.33;
    // the second adds up to 0.7 while the picture fades in.
    return 0.195 * (1 - 0.7 * clamp01(0.3 * (t - 15))) + 0.7 * (1 - end_fade_in(t));
}

double end_title_level(double t, int i) {
    // Title i starts 0.9·4·1.6·0.7 = 4.032 s after the first and lasts 14/3 s.
    const double u = ((t - 3) - 0.9 * 4 * 1.6 * 0.7 * i) * (3.0 / 14.0);
    // Scaling the half sine by 1.4 and clamping flattens the top: the level is 1 where sin ≥
    // 1/1.4, i.e. for u between about 0.253 and 0.747, giving a rise of about 1.18 s on the 14/3 s
    // span.
    return clamp01(1.4 * std::sin(pi * clamp01(u)));
}

double end_title_offset(int width, int height) {
    // A 4:3 window (1.33) takes the -0.2 shift and gives 0.202; 16:9 (1.78) gives 0.402.
    return (aspect_of(width, height) < 14.0 / 9.0 ? -0.2 : 0.0) + 0.402;
}

// The ramp runs from 48.5 to 48.5 + 1/0.6 ≈ 50.17, taking the view from 55 to 25 degrees.
double end_field_of_view(double t) { return 55 - 30 * ease_cosine(clamp01(0.6 * (t - 48.5)), 1); }

camera_rig end_camera(double t) {
    // Orbit angle of the eye about the y axis at radius 35, shrinking by 0.03 rad per second.
    const double a = 0.6 - 0.03 * t;
    const double e1 = end_fade_in(t);
    // Second ramp, from local 18 to 23, shifting the eye by up to -1.4 in x.
    const double e2 = ease_cosine(clamp01(0.2 * (t - 18)), 1);
    camera_rig camera;
    // Arguments are eye, target, then up. At t = 0: eye (19.76, 2, 28.89), target (0, 0, 0), up
    // (-0.8, 1, 0.02); the up vector rights itself as end_fade_in reaches 1, the eye drifts -2.1
    // per second in z and the target -1.5.
    camera_rig_set(camera, 35 * std::sin(a) - 1.4 * e2, 2, 35 * std::cos(a) - 2.1 * t, 0, 0.36 * t,
                   -1.5 * t, -0.8 * (1 - e1), 1, 0.02);
    return camera;
}

double end_tremor_strength(double t) {
    // Ramp up from 3 to 6.33, ramp down from 13 to 15; at local 14 the strength is 0.0064 × 0.5 =
    // 0.0032.
    return 0.0064 * clamp01(0.3 * (t - 3)) * (1 - clamp01(0.5 * (t - 13)));
}

end_tremor end_tremor_apply(double t, const recorded_path& path, camera_rig& camera) {
    end_tremor out;
    tremor_point sample;
    // The recorded path is sampled at 35 units per local second; when sampling fails, the camera
    // is left untouched and applied stays false.
    if (!tremor_sample(path, 35 * t, sample)) return out;
    const double b = end_tremor_strength(t);
    vec3 dir = camera.target - camera.eye;
    vec_normalize(dir);
    const vec3 right = dir * camera.up;
    const vec3& p = sample.p;
    // The target moves along the side and up axes by the sample's x and y scaled by b; the eye
    // stays, so the shake turns the view rather than moving it.
    camera.target = camera.target + right * float(p.x * b);
    camera.target = camera.target + camera.up * float(p.y * b);
    // Only up.x is rolled, by at most 0.05.
    camera.up.x = float(camera.up.x + 0.05 * std::sin(1.7188733853924696 * b * sample.d));
    out.applied = true;
    // Both offsets are the sample scaled by b and the constant product 1.1 × 0.01 × 4.8 × 0.4 ×
    // 1.6 = 0.033792.
    out.right_v = p.x * 1.1 * b * 0.01 * 4.8 * 0.4 * 1.6;
    out.up_v = p.y * 1.1 * b * 0.01 * 4.8 * 0.4 * 1.6;
    return out;
}

double end_heli_flutter(double t) { return 2.04 - std::sin(3 * t) * 0.25 * std::sin(12.7 * t) * 0.1 * 0.5; }

double end_rotor_angle(double t) {
    // 191 - 2.4 = 188.6. The max clamps keep the shudder one-sided: only while both sines are
    // positive does it take off up to 1.6 degrees, and the last term adds the 30-degree swing.
    return 191 - 2.4 - 1.6 * std::max(std::sin(7 * t), 0.0) * std::max(std::sin(23 * t), 0.0) +
           30 * clamp01(0.3 * (t - 12.5));
}

// 270 degrees per second, unbounded as t grows.
double end_tail_rotor_angle(double t) { return 270 * t; }

bool end_shard_drawn(const debris_piece& piece) {
    // Measured against the piece's first corner, not against its rest position.
    return vec_length(piece.position - piece.corners[0]) <= end_shard_reach;
}

double end_gather_param(const vec3& c, double r1, double t) {
    const double d = vec_length(c - gather_centre);
    // Shards farther from the impact point and higher up get a larger order and so leave the cap
    // later.
    const double order = 3 * (0.8 * d + c.y);
    // While the min picks 60 the parameter falls 0.5 per second (38 at t = 0); once 6t exceeds
    // order + 21 r1 it falls 6.5 per second. Example: order 30 with r1 = 0.5 leaves the cap at t =
    // 6.75.
    return std::min(60 - 6 * t + order + 21 * r1, 60.0) - 0.5 * (t + 44);
}

double end_gather_home(const debris_piece& piece) {
    // 1 at home, 0 from 16.67 units away; 5 units away gives 0.7.
    return 1 - clamp01(0.06 * vec_length(piece.position - piece.rest_position));
}

vec3 end_gather_colour(double g) {
    // A home value of 0.7 gives (0.79, 0.58, 0.42).
    return vec3_make(float(1 - 0.3 * g), float(0.3 + 0.4 * g), float(0.6 * g));
}

void end_gather_setup(mesh& m) {
    // The timer lives for the whole function, so it covers the build and the bake.
    const load_phase_timer timer(load_phase::debris);
    debris_build(m, 0.52);
    for (debris_piece& p : m.pieces) {
        // Eight draws are taken per piece, so the generator advances by eight per piece whatever
        // the throw uses.
        double d[8];
        for (double& v : d) v = random_unit();
        // x lies in [-2, 2) and y in [-1, 3.5). The power of 17 keeps z near 4 unless d[1] is
        // close to 1: d[1] = 0.8 gives about 5.0, and d[1] near 1 about 48.4.
        p.velocity = vec3_make(float(4 * d[6] - 2), float(4.5 * d[5] - 1),
                               float(2 * std::pow(1.2 * d[1], 17) + 4));
        p.acceleration = vec3_make(0, -66, 0);
    }
    // All throws are drawn before any flight is baked; the bake itself takes no draws.
    for (debris_piece& p : m.pieces) {
        p.position_track.points.reserve(gather_samples + 10);
        p.angle_track.points.reserve(gather_samples + 10);
        // The final step after the last record is not stored.
        for (int j = 0; j < gather_samples; ++j) {
            record_sample(p);
            if (j == 0)
                for (int i = 0; i < 10; ++i) record_sample(p);
            gather_step_twice(p);
        }
    }
}


void end_ribbon_build(spline_path& path) {
    // Clearing first means a rebuild replaces the path instead of appending 1000 more points.
    spline_clear(path);
    vec3 point = vec3_make(0, 0, 0);
    for (int i = 0; i < 1000; ++i) {
        point = point + vec3_make(0, 0, 1);
        spline_push(path, point);
    }
}

part_end::part_end()
    : sequence_scene(scene_timing{chain_end, end_start_time, end_end_time, -INFINITY, NAN, true, true},
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

// The bound applies to the local time; the running time itself is never raised.
double part_end::advance(double* frame_dt) {
    // running_time grows without bound; only the returned local time is clamped, so carry -2 with
    // running 1.5 gives 0.
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, 0.0);
}

std::vector<scene_asset> part_end::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        texture("textures/bg08.jpg", texture_light),
        texture("textures/R0.jpg", texture_title),
        texture("textures/R1.jpg", texture_title + 1),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", texture_glow),
        mesh_file(boat_mesh, "meshes/boat.obj", 2),
        mesh_file(helicopter_mesh, "meshes/helicopter.obj", 92),
        mesh_file(crash_mesh, "meshes/hellicrash2.obj", 94),
        mesh_file(rotor_mesh, "meshes/helix.obj", 95),
        mesh_file(heli_debris_mesh, "meshes/Hellidist.obj", 93),
        mesh_file(city_mesh, "meshes/city1.obj", 97),
        mesh_file(city_less_mesh, "meshes/city_less.obj", 107),
        mesh_file(city_water_mesh, "meshes/citywater.obj", 98),
        mesh_file(output_mesh, "meshes/outputobj.obj", 128),
        model_effect("cgeffects/vertex_projection_anisotropic.cpp",
                     "cgeffects/fragment_projection_anisotropic2h.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_boat.cpp", fx_boat),
        effect("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city.cpp", fx_city),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_heli2.cpp", fx_heli),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_heli2r.cpp", fx_heli_r),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train.cpp", fx_train),
        texture("textures/cloudt2.jpg", texture_cloud),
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

// The shard set-ups draw from the generator where the earlier loads left it: no reseed.
void part_end::after_load(render_context& ctx) {
    // As in the video scene: the layouts below start from the state a start-up at 1280x720
    // reaches here, whatever the render size's noise drew before.
    random15_seed(end_layout_seed);
    // The order matters: the emblem bake and the helicopter launch both draw from the generator
    // after this seed, so swapping them changes both layouts.
    end_gather_setup(output_mesh);
    helicopter_shards_launch(heli_debris_mesh);
    end_ribbon_build(ribbon_path);
}

void part_end::frame(render_context& ctx, double t) {
    // Titles come after the composited picture so they sit on top of it.
    composited_frame(ctx, t);
    if (end_titles_from < t && t < end_titles_to)
        for (const sprite_record& s : end_title_sprites(t, g_screen.render_width, g_screen.render_height))
            submit(ctx, s);
}

double part_end::present_level(double t) const { return end_present_level(t); }

frame_finish part_end::draw(render_context& ctx, double t) {
    // Near and far planes for this scene's main pass.
    ctx.z_near = 1.4;
    ctx.z_far = 600;
    ctx.camera = end_camera(t);
    // The tremor runs before the light copy, so the light shares the shaken target and rolled up
    // vector.
    const end_tremor tremor = end_tremor_apply(t, tremor_path, ctx.camera);
    // The light looks where the viewer looks, from far off to the left.
    ctx.light = ctx.camera;
    // Only the eye moves: the light keeps the camera's target.
    ctx.light.eye.x -= 420;

    set_param_float(ctx, fx_heli + 1, "ttime", 0);
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    // The context's offset is added to end_field_of_view's result.
    scene_pass_begin(ctx, end_field_of_view(t) + ctx.fov_offset, 0, 0, 0);

    // The glow and two clouds hang ahead of the viewer, high up, and travel with the eye.
    for (const sprite_record& s : sky_glow_and_clouds(ctx.camera.eye, texture_glow, texture_cloud, 18, 0.32 * t, 60))
        submit(ctx, s);
    submit(ctx, end_road_record(ribbon_path));
    // k = 0, 1, 2 give body, main rotor and tail rotor; names[] in the builder has exactly three
    // entries.
    for (int k = 0; k < 3; ++k) submit(ctx, end_helicopter_record(t, k, crash_mesh, rotor_mesh));
    // Shed shards stop at 32, after the picture is already black from 29.
    if (t < end_shedding_until) submit(ctx, end_shed_shards_record(t, heli_debris_mesh, shards));
    // Both shard records use the same member vector; each builder clears and refills it.
    submit(ctx, end_gathering_shards_record(t, output_mesh, shards));
    const star_dome dome = end_star_dome(ctx.camera.eye);
    submit(ctx, star_field(dome));

    frame_finish finish;
    // The finish carries the final pass's alpha and the tremor's offsets.
    finish.alpha = end_bend_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

namespace {

// Every object block primes its effect with the model and the background as its light, and
// culls back faces.
object_record end_object(const char* name, int effect) {
    object_record r;
    r.name = name;
    r.effect = effect;
    r.primed = true;
    r.priming = effect_priming{part_end::box_model, part_end::texture_light, part_end::texture_light};
    r.cull = culling::on;
    return r;
}

// The helicopter hangs at the origin, tilted on its side with its nose down and away.
void heli_base_steps(transform_list& m) {
    // Shared by the body, both rotors and the shed shards, so all of them sit in the same tilted
    // frame.
    m.rotate(2.6f, 0, 0, 1).rotate(48, 0, 1, 0).rotate(90, 1, 0, 0).rotate(12, 1, 0, 0).rotate(-4, 0, 0, 1);
}

}  // namespace

object_record end_road_record(spline_path& ribbon) {
    constexpr int p = part_end::fx_heli;
    object_record r = end_object("road", p);
    // Unlike the helicopter, the road keeps a fixed "ttime" of 2.04 with no flutter.
    r.params.value(p + 1, "ttime", 2.04).value(p + 1, "strong", 0);
    object_part& o = r.part();
    // The path runs z = 1 to 1000, so the shift places the road from -891 to +108.
    o.transform.translate(0, -2, -892);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape.kind = shape_kind::ribbon;
    o.shape.ribbon = ribbon_kind::wide_road;
    o.shape.path = &ribbon;
    o.shape.depth = 1.0;
    return r;
}

object_record end_helicopter_record(double t, int k, mesh& crash, mesh& rotor) {
    constexpr int p = part_end::fx_heli_r, shards = part_end::fx_heli;
    static const char* const names[3] = {"helicopter body", "main rotor", "tail rotor"};
    object_record r = end_object(names[k], p);
    const double w = end_heli_flutter(t);
    r.params.value(p + 1, "ttime", w).value(p + 1, "strong", 1).value(shards + 1, "ttime", w).value(shards + 1, "strong", 1);
    // The fixed reseed makes this record's draws the same on every frame, independent of earlier
    // submissions.
    r.seed = 4234234u;
    random15_seed(r.seed);
    object_part& o = r.part();
    heli_base_steps(o.transform);
    // The main rotor turns about y after the base tilt, so it spins in the helicopter's own frame.
    if (k == 1) o.transform.rotate(float(end_rotor_angle(t)), 0, 1, 0);
    if (k == 2) {
        using namespace helicopter_layout;
        o.transform.turn_about(float(tail_hub_x), float(tail_hub_y), float(tail_hub_z), float(end_tail_rotor_angle(t)),
                               0, 0, 1);
    }
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape.kind = shape_kind::face_group;
    // The main rotor comes from its own mesh's group 0; body and tail come from the crash mesh's
    // groups 0 and 2.
    o.shape.source = k == 1 ? &rotor : &crash;
    o.shape.group = k == 1 ? 0 : k;
    return r;
}

object_record end_shed_shards_record(double t, mesh& debris, std::vector<shard_draw>& shards) {
    object_record r = end_object("shed shards", part_end::fx_heli);
    // The shards are closed and opaque: wound outwards, their back faces are culled, which leaves
    // the picture as it is with culling off and halves the shading.
    r.cull = culling::back;
    r.seed = 4234234u;
    random15_seed(r.seed);
    object_part& o = r.part();
    heli_base_steps(o.transform);
    o.colour_set(0.7f, 0.7f, 0.6f);
    for (debris_piece& piece : debris.pieces) {
        // Two draws per piece in piece order; the reseed makes each piece's pair fixed across
        // frames.
        const double r1 = random_unit();
        const double r2 = random_unit();
        debris_pose(piece, helicopter_shard_param(piece.rest_position.x, r1, r2, t, end_shards_release));
    }
    // Only shards within end_shard_reach of their first corner are kept for drawing.
    shards.clear();
    for (const debris_piece& piece : debris.pieces)
        if (end_shard_drawn(piece)) shards.push_back(shard_draw{&piece});
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    return r;
}

object_record end_gathering_shards_record(double t, mesh& emblem, std::vector<shard_draw>& shards) {
    constexpr int p = part_end::fx_heli;
    object_record r = end_object("gathering shards", p);
    r.cull = culling::back;
    r.seed = 4234234u;
    random15_seed(r.seed);
    object_part& o = r.part();
    // The emblem sits at (0, 2, -19.5), ahead of the helicopter.
    o.transform.translate(0, 2, -19.5f);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.params.value(p + 1, "strong", 0.2).value(p + 1, "strong", 0.4 - 0.4 * clamp01(0.25 * (t - 7)));
    for (debris_piece& piece : emblem.pieces) {
        const double r1 = random_unit();
        // The second draw is discarded, so each piece takes two draws as in the shed shards.
        random_unit();
        debris_pose(piece, end_gather_param(piece.rest_position, r1, t));
    }
    shards.clear();
    for (const debris_piece& piece : emblem.pieces) {
        // Colour follows distance from home: orange far away, the helicopter's grey at home.
        const vec3 c = end_gather_colour(end_gather_home(piece));
        shards.push_back(shard_draw{&piece, true, c.x, c.y, c.z});
    }
    o.shape.kind = shape_kind::shards;
    o.shape.shards = &shards;
    return r;
}

star_dome end_star_dome(const vec3& eye) {
    star_dome dome;
    dome.seed = 42343u;
    dome.count = 1100;
    dome.discards = 2;
    dome.upper_half = false;
    // Centred on the eye, so the stars move with the viewer and never come nearer.
    dome.centre = eye;
    dome.radius = 720;
    return dome;
}

std::vector<sprite_record> end_title_sprites(double t, int width, int height) {
    std::vector<sprite_record> out;
    // Non-positive sizes return nothing, which also keeps the height/width division from dividing
    // by zero.
    if (width <= 0 || height <= 0) return out;
    for (int i = 0; i < end_title_count; ++i) {
        const double v = end_title_level(t, i);
        // The negated test also skips a NaN level.
        if (!(v > 0.0001)) continue;
        sprite_record s;
        s.view = sprite_view::screen;
        s.texture = part_end::texture_title + i;
        s.colour_set(float(v), float(v), float(v));
        s.place.translate(float(end_title_offset(width, height)), 0, 0);
        // Width relative to the window's, e.g. 720/1280 = 0.5625 at 1280x720.
        s.width = double(height) / width;
        s.height = 0.5;
        out.push_back(s);
    }
    return out;
}
