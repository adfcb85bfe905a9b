#include "scenes/part_boat.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <cmath>

#include "base/boat_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "sequence/scene_kit.h"

namespace {

void set3(double* v, double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

double square(double x) { return x * x; }

// The view every frame starts from, just behind the viewer's place on the track; the shot table
// replaces it at every time the scene shows, so it only matters to the shots that blend from it.
boat_shot boat_default_view(double t, const double cam[3]) {
    const double cx = cam[0], cy = cam[1], cz = cam[2];
    boat_shot s;
    set3(s.eye, 5 * cx, cy, 10 * t + 10 * cz + 8);
    set3(s.target, 0, 0, 10 * t + 10 * cz - 2);
    set3(s.up, 0, 1, 0);
    return s;
}

void camera_set_shot(render_context& ctx, const boat_shot& s) {
    camera_set(ctx, s.eye[0], s.eye[1], s.eye[2], s.target[0], s.target[1], s.target[2], s.up[0],
               s.up[1], s.up[2]);
}

}  // namespace

double boat_local_time(double running_plus_carry, bool right_button, double cam_x) {
    const double t = right_button ? 8 * cam_x - 10 : running_plus_carry;
    return std::max(t, boat_time_floor);
}

boat_depth_range boat_depth_range_at(double t) {
    boat_depth_range r;
    r.z_near = t >= 46 ? 0.005 : 0.5;
    r.z_far = t >= 8 ? 160 : 460;
    // The drawn frame looks from a little further out than the planes set at its head.
    r.z_near += 0.2;
    return r;
}

boat_shot boat_camera_shot(double t, const double cam[3]) {
    const double cz = cam[2];
    boat_shot s = boat_default_view(t, cam);
    if (-100 < t && t < 8) {
        const double g = 70 / (1 + square(0.3 * (t + 11)));
        const double e = ease_cosine(clamp01(0.5 * (t + 6.5)), 1);
        set3(s.eye, 0.6 * g - 16.6, 3.5933 + 0.6 * (1 - e), 10 * t + 36 - 3 * (t + 6) - 0.2 * g + 8 * (1 - e));
        set3(s.target, 0, -0.1 * g, 10 * t - 2 - 0.2 * (t + 6) + g);
        set3(s.up, 0, 1, 0);
        s.row = 0;
    }
    if (8 <= t && t < 12) {
        const double w = t - 8;
        set3(s.eye, 10 - 1.4 * w, 4.0933, 10 * t + 8 - 0.8 * w);
        set3(s.target, 0, 0, 10 * t - 2 - 0.2 * (t + 6));
        set3(s.up, 0.2 - 0.1 * w, 1, 0);
        s.row = 1;
    }
    if (12 <= t && t < 18) {
        set3(s.eye, 22.3125, 3.3367, 10 * t - 12 + 4.32 * (t - 12));
        set3(s.target, 0, 0, 10 * t - 23);
        set3(s.up, 0, 1, 0.2);
        s.row = 2;
    }
    // From 18 on every shot is a rig of its own, blended over the default view at factor 1.
    if (t >= 18) {
        s.from_rig = true;
        set3(s.up, 0, 1, 0);
    }
    if (18 <= t && t < 22) {
        const double w = t - 18;
        set3(s.eye, 0, 20 + 1.2 * w, 10 * t - 9 - 2 * w);
        set3(s.target, 0, 0, 10 * t - 17 - 2 * w);
        s.row = 3;
    }
    if (22 <= t && t < 28) {
        const double e = ease_cosine(clamp01(0.2 * (t - 22.5)), 1);
        set3(s.eye, 0, 5 - 28.5 * e, 10 * t + 6.2);
        set3(s.target, 0, 1.5, 10 * t - 7);
        s.row = 4;
    }
    if (28 <= t && t < 33) {
        set3(s.eye, 7, 1.8 * (t - 28) - 14, 366 - 2 * t);
        set3(s.target, 0, 1.5, 10 * t - 7);
        s.row = 5;
    }
    // The later rows each begin from a side view that their own view then replaces.
    if (33 <= t && t < 146) {
        set3(s.eye, 17, 10 * cz, 10 * t - 7);
        set3(s.target, 0, 1.5, 10 * t - 7);
    }
    if (33 <= t && t < 44) {
        const double a = 0.5 * (t - 33) + 2.4;
        set3(s.eye, 15 * std::cos(a), 6.6, 15 * std::sin(a) + 10 * t - 10);
        set3(s.target, 0, 1.5, 10 * t);
        s.row = 6;
    }
    if (44 <= t && t < 46) {
        const double w = t - 44;
        set3(s.eye, 0, w * cz - 8 * w - 4, 447.5);
        set3(s.target, 0, 20 - 8 * w, 370);
        s.row = 7;
    }
    if (46 <= t && t < 49) {
        const double w = t - 44;
        set3(s.eye, 0, 3 * w - 54, 433);
        set3(s.target, 0, 3 * w + 70 + 10 * (t - 46) * cz, 373);
        s.row = 8;
    }
    if (49 <= t && t < 146) {
        const double w = t - 49;
        const double e = ease_cosine(clamp01(0.4 * (t - 51)), 1);
        set3(s.eye, 0, 34 - 14 * w, 447.5);
        set3(s.target, 0, 58 - 14 * w + 70 * e, 370);
        set3(s.up, 0.276 * w - 0.3, 1, 0);
        s.row = 9;
    }
    return s;
}

double boat_tremor_raw(double t) { return t < 0 ? 35 * t + 1020 : 35 * t; }

boat_tremor_result boat_tremor_apply(double t, double cz, const recorded_path& path, camera_rig& camera) {
    boat_tremor_result result;
    double amp = 0.01 * cz, k = 0.5;
    if (t < 8) {
        k = 0.8;
        amp = 0.008 * clamp01(t);
    } else {
        amp = 0.002;
    }
    tremor_point sample;
    if (!tremor_sample(path, boat_tremor_raw(t), sample)) return result;
    recorded_path_tremor_index(path, boat_tremor_raw(t), result.index);
    const vec3& p = sample.p;
    result.applied = true;
    result.right_v = p.x * 1.1 * amp * 0.01 * 4.8;
    result.up_v = p.y * 1.1 * amp * 0.01 * 4.8;

    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    camera.target = camera.target + right * float(p.x * amp);
    camera.target = camera.target + camera.up * float(p.y * amp);
    camera.up.x += float(std::sin(sample.d * 1.7188733853924696 * amp) * k);
    return result;
}

boat_field_grid boat_field_grid_at(double t) {
    const double travel = boat_speed * t;
    int n = int(std::min(std::trunc(travel / 2), 180.0));
    int r0 = -22, r1 = 20, c0 = -20, c1 = 15;
    if (t >= 28) {
        r0 = -11, r1 = 13, c0 = -25, c1 = 45;
    }
    if (t >= 33) {
        c0 += 10;
        c1 += 10;
    }
    if (t >= 49) {
        r0 = -20, r1 = 20, c0 = -30, c1 = 30;
        n += 47;
    }
    boat_field_grid g;
    g.row_first = r0;
    g.row_end = r1;
    g.column_first = n + c0;
    g.column_end = n + c1;
    return g;
}

boat_tile boat_tile_at(int i, int j, double t, double cz) {
    const double travel = boat_speed * t;
    boat_tile tile;
    // Odd rows are shifted by one unit, backwards for negative rows (signed remainder).
    tile.x = float(boat_layout::row_spacing * i);
    tile.z = float(boat_layout::column_spacing * j + (i % 2));
    tile.y = float(0.3 * std::sin(2 * std::sqrt(float(i * i + j * j)) + t));
    // Every row starts raised and settles in turn, the far side first.
    const double lift = 3.5 * ease_cosine(clamp01(1 - (0.3 * std::sin(0.4 * j + t) + 0.1 * i + 0.4 * t)), 1);
    tile.tilt = 20 * std::sin(std::sin(1.6 * (i + j) + t));

    // The wake: tiles the viewer has passed rise, most near the middle rows, with a pulsing
    // ripple on the three middle rows.
    const double w7 = std::pow(1 - std::fabs(std::sin(1.5 * t + 3)), 7);
    const double a = travel - (boat_layout::column_spacing * j + 6.6);
    const double b = travel - (boat_layout::column_spacing * j + 4.8);
    const double q1 = clamp01(0.25 * a);
    const double q2 = clamp01(0.15 * b);
    const double near = 1 / (std::abs(i) * (a < 0 ? 1 : 1 - 0.14 * std::sqrt(a)) + 0.1);
    const double ripple = (-1 <= i && i <= 1) ? 2.4 * w7 * std::sin(pi * q2) : 0;
    const double o = clamp01(clamp01(near * near + 0.005 * a) * (ripple + q1));

    // A swell just ahead of the viewer.
    const double p = travel - boat_layout::column_spacing * j + cz - 0.6;
    const double kk = clamp01(1 / (0.6 * std::abs(i) + 0.1));
    const double wave = 0.6 * std::sin(0.3 * i + 1.5 * t);
    const double c = std::sin(0.05 * pi * p) * kk * wave * (1 - clamp01(p)) + 2 * o;
    tile.rise = lift + std::min(c, 2.0);
    return tile;
}

boat_field_values boat_field_values_at(double t, double s, double cz) {
    boat_field_values v;
    const double zoom = -24 * ease_cosine(clamp01(0.5 * (t - 51)), 1);
    v.fov_change = zoom;
    if (293.66 <= s && s < 293.96) v.fov_change -= 15;
    if (293.96 <= s && s < 294.45) v.fov_change = zoom - 30;

    v.reduction = ease_cosine(clamp01(0.3 * (t - 40.3)), 1);
    if (t >= 46) v.reduction = 0;
    if (t >= 49) v.reduction = -0.2;

    double m = 2000 - 1540 * ease_cosine(clamp01(0.05 * (t - 11.5)), 2);
    if (t >= 33) m = 374;
    if (t >= 44) m += 17;
    if (t >= 46) m += 130;
    if (t >= 49) m = m - 130 + 50 * cz + 500 * clamp01(t - 51.4);
    v.sides = m;
    v.blue = 1 + 10 * clamp01(0.2 * (t - 22.8));
    return v;
}

bool boat_sky_shown(double t) { return t < 24 || t >= 33; }

double boat_spray_fraction(double t) { return t >= 33 ? 0.0 : clamp01(2 * (t - 24)); }

double boat_fade(double t) { return clamp01(t + 7) - clamp01(t - 53); }

double boat_bend_alpha(double t) { return 0.2 + 0.6 * (1 - ease_cosine(clamp01(0.4 * (t + 7)), 1)); }

void boat_line_build(spline_path& line) {
    spline_clear(line);
    vec3 p = vec3_make(0, 0, 0);
    for (int k = 0; k < 600; ++k) {
        p = p + vec3_make(0, 0, 1);
        spline_push(line, p);
    }
}

part_boat::part_boat()
    : sequence_scene(scene_timing{chain_boat, boat_start_time, boat_end_time, -INFINITY,
                                  boat_sequence_offset},
                     scene_compositor(fx_blur, fx_wire, fx_bend)) {}

// The bound applies to the local time (after the carry and the scrub); the running time itself
// is never raised.
double part_boat::advance(double* frame_dt) {
    running_time += *frame_dt;
    return boat_local_time(running_time + scene_carry, frame_copy.right_button != 0, frame_copy.cam_pos[0]);
}

std::vector<scene_asset> part_boat::assets() {
    return {
        texture("textures/pattern5.jpg", image_base + 10),
        texture("textures/cloudt2.jpg", image_base + 30),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/bg08.jpg", image_base + 12),
        mesh_file(hex_field_mesh, "meshes/hex.obj", hex_list),
        mesh_file(hull_mesh, "meshes/boat.obj", hull_list),
        mesh_file(train_mesh, "meshes/trainlong.obj", train_list),
        mesh_file(cylinders_mesh, "meshes/cylinders.obj", cylinders_list),
        model_effect("cgeffects/vertex_projection_anisotropic_hex.cpp",
                     "cgeffects/fragment_projection_anisotropic_hex.cpp", "meshes/box.3ds", box_model,
                     model_texture, fx_projection),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_boat.cpp", fx_boat),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_boat2.cpp", fx_boat2),
        effect("cgeffects/vertex_projection_anisotropic.cpp",
               "cgeffects/fragment_projection_anisotropic_hex2.cpp", fx_hex_far),
        effect("cgeffects/v_roadcut3.cpp", "cgeffects/f_bridge23.cpp", fx_bridge),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_train2.cpp", fx_train),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
    };
}

void part_boat::after_load(render_context& ctx) {
    // The wreckage calls the first cylinder pieces by list; a mesh with fewer groups leaves the
    // missing lists empty.
    for (int i = 0; i < piece_list_count; ++i) {
        glNewList(GLuint(piece_list_base + i), GL_COMPILE);
        if (size_t(i) < cylinders_mesh.groups.size()) draw_face_group(cylinders_mesh.groups[size_t(i)]);
        glEndList();
    }
    boat_line_build(line_path);
}

frame_finish part_boat::draw(render_context& ctx, double t) {
    const boat_depth_range range = boat_depth_range_at(t);
    ctx.z_near = range.z_near;
    ctx.z_far = range.z_far;

    const double* cam = frame_copy.cam_pos;
    const boat_shot shot = boat_camera_shot(t, cam);
    if (shot.from_rig) {
        camera_set_shot(ctx, boat_default_view(t, cam));
        camera_rig rig;
        camera_rig_init(rig);
        camera_rig_set(rig, shot.eye[0], shot.eye[1], shot.eye[2], shot.target[0], shot.target[1],
                       shot.target[2], shot.up[0], shot.up[1], shot.up[2]);
        camera_rig_lerp(ctx.camera, 1.0, ctx.camera, rig);
    } else {
        camera_set_shot(ctx, shot);
    }
    travel = boat_speed * t;
    const boat_tremor_result tremor = boat_tremor_apply(t, cam[2], tremor_path, ctx.camera);
    // The light hangs 20 above the viewer's track and travels with it.
    camera_rig_set(ctx.light, 0, 20, travel, 0, 0, travel, 1, 0, 0);

    glViewport(0, 0, g_screen.render_width, g_screen.render_height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth testing as the window's set-up leaves it, whatever drew last.
    glEnable(GL_DEPTH_TEST);
    const boat_field_values field = boat_field_values_at(t, frame_copy.sequence_time, cam[2]);
    const double fovy = ctx.fov_offset + 65 + field.fov_change;
    projection_set(fovy, ctx.z_near, ctx.z_far);
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    get_param(ctx, fx_projection, 4, "Reduction");
    set_param_vec3(ctx, fx_projection, 4, float(field.reduction), 0, 0);
    set_param_float(ctx, fx_projection + 1, "sides", field.sides);
    set_param_float(ctx, fx_projection + 1, "ttime", t);
    set_param_float(ctx, fx_projection + 1, "blue", field.blue);
    glLoadIdentity();

    draw_field(ctx, t, fovy);
    draw_far_glow(ctx, t);
    draw_sky(ctx, t);
    if (t >= 44) draw_bursts(ctx, t);
    draw_boat(ctx, t);
    if (28 <= t && t < 33) draw_wreckage(ctx, t);
    draw_train(ctx, t);
    draw_bridge(ctx, t);
    draw_lights_and_stars(ctx, t);
    draw_spray(ctx, t);

    set_param_float(ctx, fx_bend, "ttime", t);
    frame_finish finish;
    finish.alpha = boat_bend_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    finish.r = finish.g = finish.b = float(boat_fade(t));
    return finish;
}

// Every effect is primed with the box model's fixed pose, the pattern texture and the picture.
void part_boat::prime(render_context& ctx, int program) {
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);
    effect_prime(ctx, box_model, image_base + 12, picture_slot, program);
}

// The hexagon field: one display-list tile per cell, each on its own wave, tilt and rise.
void part_boat::draw_field(render_context& ctx, double t, double fovy) {
    disable_programs(ctx);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_BLEND);
    glColor3f(1, 0.6f, 0.2f);
    prime(ctx, fx_projection);
    const boat_field_grid grid = boat_field_grid_at(t);
    const double cz = frame_copy.cam_pos[2];
    const vec3 eye = ctx.camera.eye;
    const double aspect = render_aspect();
    // The tiles are closed solids, so their back faces never show: culling them draws the same
    // picture for about two thirds of the cost.
    glEnable(GL_CULL_FACE);
    for (int i = grid.row_first; i < grid.row_end; ++i)
        for (int j = grid.column_first; j < grid.column_end; ++j) {
            const boat_tile tile = boat_tile_at(i, j, t, cz);
            const float dx = tile.x - eye.x, dy = tile.y - eye.y, dz = tile.z - eye.z;
            // A tile at the eye would fill the picture: leave it out of this frame.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < boat_tile_clearance) continue;
            // Nor is a tile sent that could not reach the view.
            const vec3 place = vec3_make(tile.x, tile.y, tile.z);
            if (!view_sphere_visible(ctx.camera, fovy, aspect, ctx.z_near, ctx.z_far, place,
                                     boat_layout::tile_reach + std::fabs(tile.rise)))
                continue;
            object_matrix_begin();
            glTranslatef(tile.x, tile.y, tile.z);
            glRotatef(float(tile.tilt), 1, -0.2f, 0);
            glTranslatef(0, float(tile.rise), 0);
            object_matrix_hand_over(ctx, fx_projection);
            glColor3f(0.7f, 0.7f, 0.6f);
            mesh_draw(hex_field_mesh);
            object_matrix_end();
        }
    glDisable(GL_CULL_FACE);
}

// The far field's effect is primed and left set up (nothing is drawn with it); from t = 42 a
// great dim glow stands over the place where the boat falls, and from 49 it rises and fades.
void part_boat::draw_far_glow(render_context& ctx, double t) {
    prime(ctx, fx_hex_far);
    set_param_float(ctx, fx_hex_far + 1, "sides", 2000);
    glEnable(GL_CULL_FACE);
    const double h = std::min(0.3 * (t - 42), 1.0);
    if (!(h > 0.0001)) return;
    random15_seed(42343u);
    disable_programs(ctx);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    glPushMatrix();
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    bind_texture(ctx, image_base + 20);
    glDepthMask(GL_FALSE);
    glColor4f(0.07f, 0.1f, 0.19f, float(h));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    if (t >= 49) {
        glTranslatef(0, 100, 0);
        glColor4f(0.1f, 0.2f, 0.4f, float(0.6 * (1 - clamp01(t - 52.2))));
    }
    glTranslatef(0, float(-36 * std::max(t - 49, 0.0)), 430);
    draw_billboard(0, 83.5, 83.5, true);
    glPopMatrix();
    glPopMatrix();
    glDepthMask(GL_TRUE);
    enable_programs(ctx);
    glDisable(GL_BLEND);
}

// The warm glow and two clouds ahead of the viewer, moved aside for the orbit from t = 33;
// hidden while the camera is under the field.
void part_boat::draw_sky(render_context& ctx, double t) {
    disable_programs(ctx);
    if (!boat_sky_shown(t)) return;
    const vec3 eye = ctx.camera.eye;
    vec3 q = vec3_make(eye.x + 20, eye.y + 30, eye.z - 150);
    if (t >= 33) q = vec3_make(q.x - 70, q.y - 2.4f, q.z + 230);
    submit(ctx, sky_sprite(image_base + 20, q, 0, t >= 33 ? 14 : 21, 0.4f, 0.3f, 0.3f));
    cloud_layer clouds;
    clouds.texture = image_base + 30;
    clouds.base = q;
    clouds.phase = 0.8 * t;
    clouds.shift = t > 33 ? -64 : 0;
    clouds.one_translation = true;
    clouds.size = t >= 33 ? 60 : 90;
    clouds.brightness = t < 33 ? 1.0 : clamp01(0.4 * (t - 35));
    clouds.over_scene = true;
    for (const sprite_record& s : cloud_sprites(clouds)) submit(ctx, s);
}

// Bursts of pale points that rise and spread around the falling boat from t = 44. They draw
// from the far glow's seed, which nothing has drawn from since.
void part_boat::draw_bursts(render_context& ctx, double t) {
    random15_seed(42343u);
    disable_programs(ctx);
    reset_render_state();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    glPointSize(3);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBegin(GL_POINTS);
    for (int k = 0; k < 500; ++k) {
        random_unit();
        const float px = float(2 * random_unit() - 1);
        const float py = float(2 * random_unit() - 1);
        const float pz = float(2 * random_unit() - 1);
        mat4 spin;
        mat4_rotation_xyz(spin, 0, float(0.2 * t * random_unit()), 0);
        vec3 p = mat4_transform(spin, vec3_make(px, py, pz));
        const double u = (0.8 * random_unit() + 1) * 0.3 * t + 100;
        const double fr = u - std::trunc(u);
        const double v = clamp01(0.9 * std::sin(pi * fr));
        glColor3f(float(0.1 * v), float(0.14 * v), float(0.2 * v));
        p = p * 1.2f;
        p.y += float(10 * fr + 2);
        p = p * 3.0f;
        p.z += 430;
        p.y -= float(8 * (t - 43.5));
        if (t >= 49) p.y += float(84 - 17 * (t - 49));
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glDisable(GL_BLEND);
    glPopMatrix();
    glPointSize(1);
}

// The boat rocks on the field ahead of the viewer, rolls out its first swell, tips over from
// t = 42.8, tumbles through the field at z = 430 from 44 and falls from 49.
void part_boat::draw_boat(render_context& ctx, double t) {
    prime(ctx, fx_boat);
    set_param_float(ctx, fx_boat + 1, "planecut", 20);
    const double e = ease_cosine(clamp01(0.5 * (t - 0.5)), 1);
    object_matrix_begin();
    if (t >= 49) glTranslatef(0, float(104 - 17 * (t - 49)), 0);
    if (t < 44) {
        const double a = 1.3 * std::fabs(std::sin(1.5 * t));
        glTranslatef(0, float(0.9 * a * e + 1), float(travel - 10));
        glRotatef(float(-7 * a * e), 1, 0, 0);
        const double g = ease_slow_start(std::max(t - 42.8, 0.0));
        glRotatef(float(-56 * g), 1, 0, 0);
        glTranslatef(0, float(-5 * g), 0);
        glRotatef(float(135 * g), 0.1f, 0, -0.3f);
    } else {
        glTranslatef(0, float(-8 * (t - 43.5)), 430);
        glRotatef(float(-40 - 20 * (t - 44)), 1, 0, 0);
        if (t < 46) {
            glRotatef(float(-60 * (t - 44) - 120), 0.1f, 0, -0.3f);
        } else {
            glRotatef(float(-34 * (t - 44) - 120), 0.1f, 0, -0.3f);
            glRotatef(-90, -0.1f, 0, -0.3f);
            glRotatef(float(70 * t), 0, 0, 1);
        }
    }
    const double m = std::max(t - 0.7, 0.0);
    const double q = m > 0.00001 ? clamp01(1 - 0.25 * m) : 0;
    const double roll = 15 * q * std::sin(1.4 * pi * m);
    glRotatef(float(roll), 0, 0, 1);
    glRotatef(float(-0.6 * roll), 1, 0, 0);
    glColor3f(1, 1, 0.8f);
    object_matrix_hand_over(ctx, fx_boat);
    mesh_draw(hull_mesh);
    object_matrix_end();
}

// While the camera is under the field (28 <= t < 33): three wagons of the sunken train and a
// cloud of crank-drive pieces drift past, turning, at z = 290.
void part_boat::draw_wreckage(render_context& ctx, double t) {
    prime(ctx, fx_boat2);
    set_param_float(ctx, fx_boat2 + 1, "planecut", 20);
    glEnable(GL_CULL_FACE);
    random15_seed(3769528568u);
    const double d = std::max(t - 25, 0.0);

    const int wagon_place[3] = {2, 0, 1};
    for (int u = 0; u < 3; ++u) {
        const int w = wagon_place[u];
        object_matrix_begin();
        glTranslatef(float(5 * w - 4), float(2 - 2 * d + 5 * w + 0.2 * d), float(35 * w + 290));
        glColor3f(1, 0.5f, 0.3f);
        glTranslatef(0, 0, float(-20 * w));
        glRotatef(float(20 * d * (random_unit() + 0.5) + 40), 0.3f, 1, 0);
        if (w == 0) glRotatef(-20, 0, 0, 1);
        glTranslatef(0, 0, float(20 * w));
        object_matrix_hand_over(ctx, fx_boat2);
        if (size_t(u) < train_mesh.groups.size()) draw_face_group(train_mesh.groups[size_t(u)]);
        object_matrix_end();
    }

    // One piece of the cloud: its place and spin from seven draws; `offset` moves the second
    // cloud, `spin` turns its pieces about their own axis.
    auto piece = [&](int k, const float offset[3], bool scaled, double spin) {
        const double depth = 4 * random_unit();
        object_matrix_begin();
        glTranslatef(-4, float(depth - 2 * d + 0.2 * d), 290);
        const double a = 9 * random_unit() - 4;
        const double zz = 24 * random_unit() - 8;
        const double yy = a - 4 * random_unit();
        const double xx = 8 * random_unit() - 4;
        glTranslatef(float(xx + offset[0]), float(yy + offset[1]), float(zz + offset[2]));
        glColor3f(1, 0.5f, 0.3f);
        glTranslatef(0, 0, -1.6f);
        const double e = 2 * random_unit() - 1;
        glRotatef(float(10 * d * (3 * random_unit() + 0.5) + 40), 0.3f, 1, float(e));
        glTranslatef(0, 0, 1.6f);
        glRotatef(float(spin), 0, 0, 1);
        if (scaled) glScalef(1.09f, 1.09f, 1.09f);
        object_matrix_hand_over(ctx, fx_boat2);
        glCallList(GLuint(piece_list_base + 2 + k % 3));
        object_matrix_end();
    };
    const float near_cloud[3] = {0, 0, 0};
    for (int k = 0; k < 56; ++k) piece(k, near_cloud, true, 0);
    random15_seed(42423423u);
    const float far_cloud[3] = {12, 6.5f, 18};
    for (int k = 0; k < 20; ++k) piece(k, far_cloud, false, 158 * t);
}

// The train on its bridge, level with the viewer until t = 0, then sinking until 3.5.
void part_boat::draw_train(render_context& ctx, double t) {
    prime(ctx, fx_train);
    set_param_float(ctx, fx_train + 1, "planecut", 20);
    if (t >= 3.5) return;
    object_matrix_begin();
    const double y = t > 0 ? -2 - 5 * square(0.3 * t) : -2;
    glTranslatef(0, float(y), float(travel + 25.5));
    // The rattle of the wheels on the joints.
    glTranslatef(float(0.0136 * std::max(std::sin(25 * t), 0.0)), float(0.034 * std::max(std::sin(31 * t), 0.0)), 0);
    glColor3f(0.15f, 0.2f, 0.25f);
    object_matrix_hand_over(ctx, fx_train);
    mesh_draw(train_mesh);
    object_matrix_end();
}

// The bridge: a track 600 units long sliding back under the train, sinking with it until 4.2.
void part_boat::draw_bridge(render_context& ctx, double t) {
    prime(ctx, fx_bridge);
    set_param_float(ctx, fx_bridge + 1, "planecut", 20);
    if (t >= 4.2) return;
    object_matrix_begin();
    glTranslatef(0, 0, float(-14 * t));
    glTranslatef(0, float(t >= 0 ? -5 * square(0.3 * t) : 0), 0);
    glColor4f(0.6f, 0.8f, 1, 1);
    glTranslatef(0, -2.8f, -450);
    object_matrix_hand_over(ctx, fx_bridge);
    draw_boat_track(ctx, line_path, 0.7);
    object_matrix_end();
}

namespace {

// The boat's two lamps on the wheelhouse roof, blinking blue and red in turn.
void boat_lamps_draw(render_context& ctx, double t, double travel, const float blue[4], const float red[4]) {
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    bind_texture(ctx, part_boat::image_base + 20);
    glColor4fv(blue);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glTranslatef(0, float(1.17 * std::fabs(std::sin(1.5 * t)) + 2.6), float(travel - 10.2));
    draw_billboard(0, 1.5, 1.5, true);
    glColor4fv(red);
    draw_billboard(0, 1.5, 1.5, true);
    glPopMatrix();
}

}  // namespace

// The lamps, faint while the light comes up, and the dome of stars that lifts away from t = 44;
// then the lamps once more at full strength.
void part_boat::draw_lights_and_stars(render_context& ctx, double t) {
    const double on = clamp01(t - 3);
    const float blink_blue = float(on * std::sin(8 * t)), blink_red = float(on * std::sin(8 * t + pi));

    random15_seed(42343u);
    disable_programs(ctx);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    const float faint_blue[4] = {float(0.1 * on), float(0.1 * on), float(0.8 * on), blink_blue};
    const float faint_red[4] = {float(1.1 * on), float(0.1 * on), 0, blink_red};
    boat_lamps_draw(ctx, t, travel, faint_blue, faint_red);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    projection_set(sky_field_of_view, sky_z_near, sky_z_far);
    if (t < 49) {
        star_dome dome;
        dome.seed = 42343u;
        dome.upper_half = t >= 22;
        dome.centre = vec3_make(0, t >= 44 ? float(30 * (t - 44) + 256) : 0, t >= 22 ? 200 : 0);
        dome.brightness = 2;
        star_dome_draw(dome);
    }
    glPopMatrix();

    random15_seed(42343u);
    disable_programs(ctx);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    const float full_blue[4] = {0.1f, 0.1f, 0.8f, blink_blue};
    const float full_red[4] = {1.1f, 0.1f, 0, blink_red};
    boat_lamps_draw(ctx, t, travel, full_blue, full_red);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// Spray: grey points streaming past the camera while it is under the field. It draws from the
// lamps' seed, which nothing has drawn from since.
void part_boat::draw_spray(render_context& ctx, double t) {
    disable_programs(ctx);
    glPushMatrix();
    camera_look(ctx);
    reset_render_state();
    projection_set(ctx.fov_offset + 65, ctx.z_near, ctx.z_far);
    glPointSize(2);
    random15_seed(42343u);
    const double fraction = boat_spray_fraction(t);
    const double eye_z = ctx.camera.eye.z;
    glBegin(GL_POINTS);
    for (int i = 0; i < 2500 * fraction; ++i) {
        random_unit();
        random_unit();
        const double b = random_unit() + 0.2;
        const double x = 5 * (8 * random_unit() - 4);
        const double y = 5 * (4 * random_unit() - 2) - 10;
        double z = 5 * (4 * random_unit() - 2) + eye_z;
        const double phase = 1000 * random_unit();
        const double u = phase - (1.5 * random_unit() + 0.5) * 0.1 * t;
        const double fr = u - std::trunc(u);
        z += 70 * fr;
        const double v = clamp01(2 * std::sin(pi * fr));
        const float g = float(0.12 * v * b);
        glColor3f(g, g, g);
        glVertex3f(float(x), float(y), float(z - 30));
    }
    glEnd();
    glPointSize(1);
    glPopMatrix();
}
