#include "scenes/part_city.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "base/city_layout.h"
#include "base/helicopter_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/debris.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "scenes/helicopter.h"
#include "sequence/scene_kit.h"

namespace {

double frac(double x) { return x - std::trunc(x); }

// The helicopter's flight attitude from t = 22 on: nose down, banked, swaying a little.
void heli_flight_attitude(double t) {
    glRotatef(12, 1, 0, 0);
    glRotatef(-4, 0, 0, 1);
    glRotatef(float(0.36 * std::sin(1.3 * t)), 0, 0, 1);
    glRotatef(90, 0, 1, 0);
    glRotatef(float(0.24 * std::sin(2 * t)), 0.2f, 0, 0.8f);
}

// The tilts of lift-off, which the machine keeps for the rest of its flight.
void heli_lift_off_tilt(double t) {
    glRotatef(float(38 * ease_cosine(clamp01(0.29 * (t - 12)), 1)), 1, 0, -0.3f);
    glRotatef(float(-42 * ease_cosine(clamp01(0.3 * (t - 9.5)), 1)), 1, 0, 0);
}

// Where the tail rotor turns about its own hub (helicopter frame).
constexpr float tail_hub_x = float(helicopter_layout::tail_hub_x), tail_hub_y = float(helicopter_layout::tail_hub_y),
                tail_hub_z = float(helicopter_layout::tail_hub_z);

// The corners of face k of a shard, in the order its triangle is drawn (its normal is k).
constexpr int shard_faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// The four triangles of a shard, with its rest-pose corners as texture coordinates (w = 1) so
// the city effect keeps the windows painted on the shard while it flies. Faces whose bit is set
// in `hidden` are left out.
void shard_triangles(const debris_piece& piece, unsigned hidden = 0) {
    for (int k = 0; k < 4; ++k) {
        if (hidden & (1u << k)) continue;
        const vec3& n = piece.posed_normals[k];
        glNormal3f(n.x, n.y, n.z);
        for (int c : shard_faces[k]) {
            const vec3& r = piece.corners[c];
            glTexCoord4f(piece.rest_position.x + r.x, piece.rest_position.y + r.y,
                         piece.rest_position.z + r.z, 1);
            const vec3& p = piece.posed_corners[c];
            glVertex3f(piece.position.x + p.x, piece.position.y + p.y, piece.position.z + p.z);
        }
    }
}

// A face's three rest corners, rounded to a thousandth and sorted: two shards that share the
// face give the same key. A pair that rounding splits is only drawn, never lost.
using face_key = std::array<int64_t, 9>;
face_key shard_face_key(const debris_piece& piece, int k) {
    std::array<std::array<int64_t, 3>, 3> corners;
    for (int i = 0; i < 3; ++i) {
        const vec3& r = piece.corners[shard_faces[k][i]];
        corners[size_t(i)] = {std::llround((double(piece.rest_position.x) + r.x) * 1000),
                              std::llround((double(piece.rest_position.y) + r.y) * 1000),
                              std::llround((double(piece.rest_position.z) + r.z) * 1000)};
    }
    std::sort(corners.begin(), corners.end());
    face_key key;
    for (size_t i = 0; i < 9; ++i) key[i] = corners[i / 3][i % 3];
    return key;
}

}  // namespace

double city_z_near(double t) {
    double z = (32 <= t && t < 42) ? 29.5 : 1.5;
    z += 0.4;
    if (15 <= t && t < 22) z -= 0.3;
    if (t >= 32) z += 6;
    return z;
}

city_shot city_camera_shot(double t) {
    using namespace city_layout;
    city_shot shot;
    camera_rig& c = shot.camera;
    if (t < 3 || t >= 145) {
        const double a = 0.8 * t + 4.2;
        camera_rig_set(c, 5 * std::sin(a), 1336 - 94 * t, 5 * std::cos(a), 0, 1340 - 105 * t, -t, 0, 1, 0.02);
        shot.row = (-10 <= t && t < 3) ? 0 : -1;
    } else if (t < 5) {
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
        camera_rig_lerp(c, ease_cosine(clamp01(0.08 * (t - 5)), 2), c, above);
        shot.row = 2;
    } else if (t < 22) {
        const double d = 0.2 * t + 6.98, z = 50 * (t - 15) - 149;
        camera_rig_set(c, -10 + 6 * std::sin(d), 99.2 + 0.8 * (t - 15), z + 6 * std::cos(d), -10, 101.8, z,
                       0, 1, -0.4);
        shot.row = 3;
    } else if (t < 32) {
        const double g = 5.18 - 0.2 * t, z = 50 * (t - 15) - 963;
        camera_rig_set(c, -10 + 6 * std::sin(g), 99.966 - 1.6 * ease_cosine(clamp01(0.25 * (t - 28)), 1),
                       z + 2.8 + 6 * std::cos(g), -10, 98.8, z, 0, 1, 0.6);
        shot.row = 4;
    } else if (t < 36) {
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
    s.raw = t >= 54 ? 35 * (t + 3) : 35 * t;
    double a = t <= 34 ? 0.008 : 0.08;
    if (t >= 36) a *= 0.5;
    if (42 <= t && t < 45) a *= 5;
    if (t >= 49) a *= 1 + 2 * clamp01(t - 49);
    s.a = a;
    s.swing = t < 36 ? 1 : 0;
    if (42 <= t && t < 45) s.swing = 1.2;
    const double f = t <= 34 ? 1 : 0.14;
    s.bend_gain = 1.1 * a * 0.01 * 4.8 * 0.4 * 1.6 * f * (t >= 54 ? 2 : 1);
    return s;
}

city_tremor_result city_tremor_apply(double t, const recorded_path& path, camera_rig& camera) {
    city_tremor_result result;
    const city_tremor_strength s = city_tremor_at(t);
    tremor_point sample;
    if (!tremor_sample(path, s.raw, sample)) return result;
    const vec3& p = sample.p;
    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    camera.target = camera.target + right * float(p.x * s.a);
    camera.target = camera.target + camera.up * float(p.y * s.a);
    camera.up.x += float(0.05 * s.swing * std::sin(sample.d * 1.7188733853924696 * s.a));
    result.applied = true;
    result.right_v = p.x * s.bend_gain;
    result.up_v = p.y * s.bend_gain;
    return result;
}

double city_field_of_view(double t) {
    const double k = t < 32 ? 50 * clamp01(0.3 * (t - 30.5)) : 30 * (1 - clamp01(0.3 * (t - 31.5)));
    return 55 - 30 * ease_cosine(clamp01(0.6 * (t - 48.5)), 1) - 11 * std::sin(pi * clamp01(0.3 * (t - 9.4))) - k;
}

double city_clear_level(double t) { return 0.15 * (clamp01(0.5 * (t - 6)) - clamp01(0.5 * (t - 52.5))); }

double city_fade(double t) {
    if (t < 54) return clamp01(t - 0.1) - clamp01(0.5 * (t - 51));
    return 0.35 * (clamp01(t - 54) - clamp01(0.5 * (t - 56)));
}

double city_bend_alpha(double t) { return 0.15 + 0.4 * (1 - ease_cosine(clamp01(t - 0.1), 1)); }

double city_tick(double t) { return t >= 3 ? city_tablet_tick(t) : 2 * clamp01(0.4 * t) - 1; }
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
    if (t < 15) return vec3_make(0, 0, 0);
    if (t < 22) return vec3_make(-10, 96.8f, float(50 * (t - 15) - 149));
    if (t < 32)
        return vec3_make(-10, float(96.8 + 0.8 * (1 - ease_cosine(clamp01(t - 24), 1))),
                         float(50 * (t - 15) - 963));
    return vec3_make(-96, float(150 - 20 * (t - 32)), float(144 * (t - 32) - 658));
}

vec3 city_boat_position(double t) {
    if (t < 9) return vec3_make(0, float(1340 - 110 * t), 0);
    return vec3_make(104, float(358.6 - 20 * (t - 12.6)), float(27 + 23 * (t - 12.6)));
}

double city_block_param(const vec3& rest, double t) {
    // Measured in single precision, as the shards' places are.
    const double qx = rest.x - float(city_layout::impact_x), qy = rest.y - float(city_layout::impact_y),
                 qz = rest.z - float(city_layout::impact_z);
    double d = 0.01 * std::sqrt(qx * qx + qy * qy + qz * qz);
    if (t < 36 && std::sqrt(qx * qx + qz * qz) > 108) d = 100000;
    if (t >= 42) d += 2.9;
    if (t >= 45) d += 7;
    return 10.8 * std::max(t - 32.5 - 1.1 * d, 0.0);
}

city_index_range city_block_drawn(double t, int n) {
    const bool trimmed = 45 <= t && t < 53.99;
    city_index_range r;
    r.begin = trimmed ? 100 : 0;
    r.end = n - (trimmed ? 300 : 0);
    if (r.end < r.begin) r.end = r.begin;
    return r;
}

bool city_block_culled(double t, double moved_squared) { return t >= 45 && moved_squared > 231; }

part_city::part_city()
    : sequence_scene(scene_timing{chain_city, 0.0, city_end_time, -INFINITY, city_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend)) {}

double part_city::advance(double* frame_dt) {
    running_time += *frame_dt;
    return std::max(running_time + scene_carry, 0.0);
}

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
        effect("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city.cpp", fx_city),
        effect("cgeffects/vertex_boat2.cpp", "cgeffects/fragment_city2.cpp", fx_city2),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_heli.cpp", fx_heli),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train.cpp", fx_train),
        texture("textures/cloudt2.jpg", cloud_texture),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
    };
}

// Pairs the faces that two shards of the block share (each lies inside the intact block).
void part_city::shard_twins_find() {
    const std::vector<debris_piece>& pieces = city_crash_mesh.pieces;
    shard_twin.assign(pieces.size() * 4, -1);
    std::map<face_key, int32_t> first_seen;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const int32_t face = int32_t(i * 4 + size_t(k));
            const auto [it, fresh] = first_seen.emplace(shard_face_key(pieces[i], k), face);
            if (fresh) continue;
            shard_twin[size_t(face)] = it->second;
            shard_twin[size_t(it->second)] = face;
        }
}

// The simulations run once here, after every file is in: loading the effects draws no random
// numbers, so the shards get the same start as when they were built straight after the meshes.
void part_city::after_load(render_context&) {
    // The block: mostly thrown along +z, the direction of the dive, a few of them very far.
    random15_seed(42344238u);
    random_skip(106);
    debris_build(city_crash_mesh, 0.12);
    for (debris_piece& piece : city_crash_mesh.pieces) {
        double r[8];
        for (int i = 1; i <= 7; ++i) r[i] = random_unit();
        piece.velocity = vec3_make(float(5 * (2 * r[7] - 1)), float(5 * (5 * r[6] - 3)),
                                   float(20 * (std::pow(1.2 * r[2], 17) + 2)));
        piece.acceleration = vec3_make(0, -66, 0);
    }
    debris_bake(city_crash_mesh, 6, 20);
    shard_twins_find();

    helicopter_shards_launch(heli_debris_mesh);

    tablet_height = 0;
    for (const face_group& g : tablet_mesh.groups)
        for (const quad_face& f : g)
            for (const vec3* v : {&f.p0, &f.p1, &f.p2, &f.p3}) tablet_height = std::max(tablet_height, v->y);
}

frame_finish part_city::draw(render_context& ctx, double t) {
    ctx.z_near = city_z_near(t);
    ctx.z_far = 2300;
    ctx.camera = city_camera_shot(t).camera;
    const city_tremor_result tremor = city_tremor_apply(t, tremor_path, ctx.camera);
    ctx.light = ctx.camera;
    ctx.light.eye.x -= 420;

    const city_content content = city_content_at(t);

    set_param_float(ctx, fx_heli + 1, "ttime", 0);
    glViewport(0, 0, g_screen.render_width, g_screen.render_height);
    projection_set(ctx.fov_offset + city_field_of_view(t), ctx.z_near, ctx.z_far);
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    glLoadIdentity();
    disable_programs(ctx);
    glDisable(GL_CULL_FACE);

    const double x = city_clear_level(t);
    glClearColor(float(0.1 * x), float(0.13 * x), float(0.16 * x), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);

    // The model effect's global transform, for every prime of this scene.
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);

    for (const sprite_record& s : sky_glow_and_clouds(ctx.camera.eye, glow_texture, cloud_texture, 21, 0.8 * t, 60))
        submit(ctx, s);
    draw_town(ctx, t);
    if (content.tablets) draw_tablets(ctx, t);
    if (content.collapse) draw_collapse(ctx, t);
    draw_boat(ctx, t);
    if (content.helicopter) draw_helicopter(ctx, t);
    if (content.heli_pieces) draw_heli_pieces(ctx, t);
    draw_stars(ctx);
    if (content.dust) draw_dust(ctx, t);

    frame_finish finish;
    finish.alpha = city_bend_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    finish.r = finish.g = finish.b = float(city_fade(t));
    return finish;
}

// Every object block primes its effect with the model and the background texture, culling
// back faces.
void part_city::prime(render_context& ctx, int program) {
    effect_prime(ctx, box_model, prime_texture, prime_texture, program);
    glEnable(GL_CULL_FACE);
}

// The towers (without the block once it has burst) and the water, in world coordinates.
void part_city::draw_town(render_context& ctx, double t) {
    prime(ctx, fx_city);
    set_param_float(ctx, fx_city + 1, "tick", city_tick(t));
    set_param_float(ctx, fx_city + 1, "ttime", 100);
    random15_seed(4234234u);
    // The towers carry no shard coordinates: w = 0 tells the effect to paint by world position.
    glTexCoord4f(0, 0, 0, 0);
    mesh& town = city_content_at(t).collapse ? city_less_mesh : city_mesh;
    object_matrix_begin();
    object_matrix_hand_over(ctx, fx_city);
    glColor3f(0, 0, 0);
    mesh_draw(town);
    object_matrix_end();

    object_matrix_begin();
    object_matrix_hand_over(ctx, fx_city);
    glColor3f(0, 0.3f, 0.7f);
    mesh_draw(city_water_mesh);
    object_matrix_end();
}

void part_city::draw_tablets(render_context& ctx, double t) {
    for (const city_layout::tablet_place& place : city_layout::tablets) {
        prime(ctx, fx_city2);
        set_param_float(ctx, fx_city2 + 1, "tick", city_tablet_tick(t));
        set_param_float(ctx, fx_city2 + 1, "ttime", 100);
        set_param_float(ctx, fx_city2 + 1, "height", tablet_height);
        random15_seed(4234234u);
        object_matrix_begin();
        glTranslatef(float(place.x), float(place.y), float(place.z));
        if (place.turn != 0) glRotatef(float(place.turn), 0, 1, 0);
        object_matrix_hand_over(ctx, fx_city2);
        glColor3f(0, 0, 0);
        mesh_draw(tablet_mesh);
        object_matrix_end();
    }
}

// The block's shards, each starting later the farther it lies from the impact.
void part_city::draw_collapse(render_context& ctx, double t) {
    prime(ctx, fx_city);
    random15_seed(4234234u);
    object_matrix_begin();
    object_matrix_hand_over(ctx, fx_city);
    glColor3f(0, 0, 0);
    glDisable(GL_CULL_FACE);
    std::vector<debris_piece>& pieces = city_crash_mesh.pieces;
    const city_index_range drawn = city_block_drawn(t, int(pieces.size()));
    // A shard whose parameter is within its rest samples stands exactly in its place.
    shard_resting.assign(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double u = city_block_param(pieces[i].rest_position, t);
        debris_pose(pieces[i], u);
        shard_resting[i] = u < 9 && int(i) >= drawn.begin && int(i) < drawn.end;
    }

    // From 45 on a shard that has left its place is drawn with its back faces culled. The state
    // only changes between shards of different kinds, so runs of alike shards share one batch.
    const bool cull_switch = t >= 45;
    int culling = -1;  // the state of the open batch: -1 none open, 0 off, 1 on
    for (int i = drawn.begin; i < drawn.end; ++i) {
        const debris_piece& piece = pieces[size_t(i)];
        // A face shared by two drawn shards that both rest lies inside the block and cannot be
        // seen; leaving it out spares the rasteriser the block's whole inside.
        unsigned hidden = 0;
        if (shard_resting[size_t(i)] && shard_twin.size() == pieces.size() * 4)
            for (int k = 0; k < 4; ++k) {
                const int32_t twin = shard_twin[size_t(i) * 4 + size_t(k)];
                if (twin >= 0 && shard_resting[size_t(twin / 4)]) hidden |= 1u << k;
            }
        if (hidden == 15) continue;
        int wanted = 0;
        if (cull_switch) {
            const vec3 moved = piece.rest_position - piece.position;
            const double d2 = double(moved.x) * moved.x + double(moved.y) * moved.y + double(moved.z) * moved.z;
            wanted = city_block_culled(t, d2) ? 1 : 0;
        }
        if (wanted != culling) {
            if (culling >= 0) glEnd();
            if (wanted)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            glBegin(GL_TRIANGLES);
            culling = wanted;
        }
        shard_triangles(piece, hidden);
    }
    if (culling >= 0) glEnd();
    object_matrix_end();
}

// The boat drops out of the sky spinning, and from t = 9 falls past the roof, spinning twice as
// fast; it is gone from 15 on.
void part_city::draw_boat(render_context& ctx, double t) {
    prime(ctx, fx_boat);
    set_param_float(ctx, fx_boat + 1, "ttime", 100);
    random15_seed(4234234u);
    const vec3 b = city_boat_position(t);
    object_matrix_begin();
    glTranslatef(b.x, b.y, b.z);
    glRotatef(-90, 1, 0.23f, 0);
    glRotatef(float(-60 * t), 0.1f, 0, 1);
    if (t >= 9) glRotatef(float(-60 * t), 0.1f, 0, 1);
    object_matrix_hand_over(ctx, fx_boat);
    glColor3f(0.7f, 0.7f, 0.6f);
    if (city_content_at(t).boat) mesh_draw(hull_mesh);
    object_matrix_end();
}

// The helicopter in three parts: parked on the roof and drawn towards the camera as it lifts
// off (before 15), flying low along the canal, then diving into the block.
void part_city::draw_helicopter(render_context& ctx, double t) {
    const double e6 = ease_cosine(clamp01(0.2 * (t - 6)), 1);
    const double spin = ease_slow_start(std::max(0.8 * (t - 5.5), 0.0));
    const vec3 h = city_heli_position(t);
    const vec3 e = ctx.camera.eye;
    for (int k = 0; k < 3; ++k) {
        prime(ctx, fx_heli);
        set_param_float(ctx, fx_heli + 1, "ttime", 3 - 1.5 * clamp01(0.06 * (t - 19)));
        random15_seed(4234234u);
        object_matrix_begin();
        if (t < 15) {
            using namespace city_layout;
            const double p0[3] = {helipad_x, helipad_y, helipad_z};
            const double p[3] = {p0[0] + 0.89 * e6 * (e.x - p0[0]), p0[1] + 0.89 * e6 * (e.y - p0[1]),
                                 p0[2] + 0.89 * e6 * (e.z - p0[2])};
            const double s10 = ease_slow_start(0.9 * std::max(t - 10, 0.0));
            const double s13 = ease_slow_start(0.9 * std::max(t - 13, 0.0));
            glTranslatef(float(p[0] + 4.4 * s13), float(p[1]), float(p[2] + 2 * s10 + 4.4 * s13));
            if (3 <= t && t < 5) glRotatef(-114, 0, 1, 0);
        } else if (t < 22) {
            const double s = ease_slow_start(0.5 * std::max(t - 18, 0.0));
            glTranslatef(h.x, float(h.y + 4 * s), h.z);
            glRotatef(float(23 * s), 1, -3.8f, 0);
            glRotatef(9, 1, 0, 0);
            glRotatef(float(1.2 * std::sin(3.3 * t)), 0, 0, 1);
            glRotatef(90, 0, 1, 0);
            glRotatef(float(0.8 * std::sin(4 * t)), 0.2f, 0, 0.8f);
        } else {
            glTranslatef(h.x, h.y, h.z);
            heli_flight_attitude(t);
        }
        heli_lift_off_tilt(t);
        if (t < 15) glRotatef(float(-288 * e6), 0.3f, 1, 0);

        const city_heli_part part = city_heli_part_at(t, k);
        if (part.main_rotor) glRotatef(float(-840 * spin), 0, 1, 0);
        if (part.tail_rotor) {
            glTranslatef(tail_hub_x, tail_hub_y, tail_hub_z);
            glRotatef(float(-1960 * spin), 0, 0, 1);
            glTranslatef(-tail_hub_x, -tail_hub_y, -tail_hub_z);
        }
        set_param_float(ctx, fx_heli + 1, "posx", 0.12 * h.z);
        object_matrix_hand_over(ctx, fx_heli);
        glColor3f(0.7f, 0.7f, 0.6f);
        const mesh& m = part.crash_mesh ? crash_mesh : helicopter_mesh;
        if (size_t(part.group) < m.groups.size()) draw_face_group(m.groups[size_t(part.group)]);
        object_matrix_end();
    }
}

// The pieces of the damaged nose, in the machine's own frame: they loosen, and from about
// t = 28 those at the nose end fall away one after another.
void part_city::draw_heli_pieces(render_context& ctx, double t) {
    prime(ctx, fx_heli);
    random15_seed(4234234u);
    const vec3 h = city_heli_position(t);
    object_matrix_begin();
    glTranslatef(h.x, h.y, h.z);
    heli_flight_attitude(t);
    heli_lift_off_tilt(t);
    object_matrix_hand_over(ctx, fx_heli);
    glColor3f(0.7f, 0.7f, 0.6f);
    for (debris_piece& piece : heli_debris_mesh.pieces) {
        const double r1 = random_unit(), r2 = random_unit();
        debris_pose(piece, helicopter_shard_param(piece.rest_position.x, r1, r2, t, city_shards_release));
    }
    // The pieces are closed: wound outwards, their far faces are culled.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBegin(GL_TRIANGLES);
    for (const debris_piece& piece : heli_debris_mesh.pieces) debris_piece_triangles(piece, true);
    glEnd();
    glDisable(GL_CULL_FACE);
    object_matrix_end();
}

// 1100 grey points on the upper half of a sphere of radius 720 around the eye.
void part_city::draw_stars(render_context& ctx) {
    star_dome dome;
    dome.seed = 42343;
    dome.count = 1100;
    dome.discards = 0;
    dome.upper_half = true;
    dome.centre = ctx.camera.eye;
    dome.radius = 720;
    submit(ctx, star_field(dome));
}

// Points that rise past the falling boat, each at its own speed, glowing in the middle of
// their rise.
void part_city::draw_dust(render_context& ctx, double t) {
    const vec3 b = city_boat_position(t);
    disable_programs(ctx);
    reset_render_state();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    glPointSize(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBegin(GL_POINTS);
    for (int i = 0; i < 350; ++i) {
        random_unit();
        double v[3];
        for (double& c : v) c = 0.7 * (2 * random_unit() - 1);
        const double f = frac((0.8 * random_unit() + 1) * 0.5 * (t + 10000) + 100);
        const double glow = clamp01(0.9 * std::sin(pi * f));
        glColor3f(float(0.1 * glow), float(0.14 * glow), float(0.16 * glow));
        for (double& c : v) c *= 1.2;
        v[1] += 18 * f + 2;
        for (double& c : v) c *= 1.7;
        v[1] -= 10;
        glVertex3f(float(b.x + v[0]), float(b.y + v[1]), float(b.z + v[2]));
    }
    glEnd();
    glDisable(GL_BLEND);
    glPopMatrix();
}
