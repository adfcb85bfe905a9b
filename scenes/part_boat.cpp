/*
 * Drives the boat scene. Pure functions of the local time t and of the camera position in the
 * frame copy derive the depth range, the camera shot, the tremor, the field grid and tiles, the
 * fades and every object or sprite record. part_boat::draw calls them in a fixed order and submits
 * what they return. Several record builders reseed random15 with shared seeds and then draw from
 * it, so the order of draw's submits decides what each one sees: the near wreck pieces continue
 * the stream the first wagon seeded, while the far pieces reseed. advance turns running time into
 * local time, and after_load compiles the cylinder lists and builds the bridge path once.
 */
#include "scenes/part_boat.h"

#include <algorithm>
#include <cmath>

#include "base/boat_layout.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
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
    // The eye sits 10 units further along +z than the target, and both move 10 per second. Its x
    // follows cam x scaled by 5, its y follows cam y, and both z values shift by 10 cz.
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

// With the right button held, local time follows cam_x: for example, cam_x 2 gives 8*2-10 = 6.
// Otherwise it is running time plus carry. Either way, it is floored at boat_time_floor.
double boat_local_time(double running_plus_carry, bool right_button, double cam_x) {
    const double t = right_button ? 8 * cam_x - 10 : running_plus_carry;
    return std::max(t, boat_time_floor);
}

boat_depth_range boat_depth_range_at(double t) {
    boat_depth_range r;
    // The near plane drops from 0.5 to 0.005 at t 46 and the far plane from 460 to 160 at t 8.
    // With the 0.2 added, t = 50 gives 0.205 and 160, and t = 0 gives 0.7 and 460.
    r.z_near = t >= 46 ? 0.005 : 0.5;
    r.z_far = t >= 8 ? 160 : 460;
    // The drawn frame looks from a little further out than the planes set at its head.
    r.z_near += 0.2;
    return r;
}

// The windows are tested in order, and each one that covers t overwrites the fields set before it.
// Where two overlap, the later one wins: row 6 replaces the side view in 33..44, and row 9
// replaces it in 49..146. At or after 146, the default eye and target stay, with from_rig set and
// up straight.
boat_shot boat_camera_shot(double t, const double cam[3]) {
    const double cz = cam[2];
    boat_shot s = boat_default_view(t, cam);
    if (-100 < t && t < 8) {
        // g is a bell peaking at 70 at t = -11; at t = -8 it is 70/(1+0.81), about 38.7. The
        // fraction behind e runs from 0 to 1 between t = -6.5 and -4.5.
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
        // Up's x runs from 0.2 at t 8 to -0.2 at t 12, rolling the view through level.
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
        // w runs from 0 to 2 here. The eye height also scales with cz, so the camera position's z
        // raises or lowers the view.
        set3(s.eye, 0, w * cz - 8 * w - 4, 447.5);
        set3(s.target, 0, 20 - 8 * w, 370);
        s.row = 7;
    }
    if (46 <= t && t < 49) {
        // w still counts from 44, so at t = 46 the eye is at 3*2-54 = -48.
        const double w = t - 44;
        set3(s.eye, 0, 3 * w - 54, 433);
        set3(s.target, 0, 3 * w + 70 + 10 * (t - 46) * cz, 373);
        s.row = 8;
    }
    if (49 <= t && t < 146) {
        const double w = t - 49;
        // The fraction is 0 at t 51 and 1 at 53.5; through e, it raises the target by up to 70.
        const double e = ease_cosine(clamp01(0.4 * (t - 51)), 1);
        set3(s.eye, 0, 34 - 14 * w, 447.5);
        set3(s.target, 0, 58 - 14 * w + 70 * e, 370);
        // Up's x tilts from -0.3 at t 49 and passes 0 a little after t 50.08.
        set3(s.up, 0.276 * w - 0.3, 1, 0);
        s.row = 9;
    }
    return s;
}

// Reads the recorded tremor path at 35 per second. A negative t is moved up by 1020, so t = -2
// reads 950.
double boat_tremor_raw(double t) { return t < 0 ? 35 * t + 1020 : 35 * t; }

// Before t 8, the amplitude grows with clamp01(t) to 0.008 and the roll factor k is 0.8. From t 8
// on, they are 0.002 and 0.5. When the sample cannot be taken, it returns applied false and leaves
// the camera untouched.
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
    // The offset is passed on to the frame finish scaled by 1.1 * 0.01 * 4.8. For example, p.x = 1
    // at amp 0.002 gives about 0.0001056.
    result.right_v = p.x * 1.1 * amp * 0.01 * 4.8;
    result.up_v = p.y * 1.1 * amp * 0.01 * 4.8;

    vec3 dn = camera.target - camera.eye;
    vec_normalize(dn);
    const vec3 right = dn * camera.up;
    // Only the target moves, by p.x*amp along right and p.y*amp along up, so the view swings about
    // a fixed eye.
    camera.target = camera.target + right * float(p.x * amp);
    camera.target = camera.target + camera.up * float(p.y * amp);
    camera.up.x += float(std::sin(sample.d * 1.7188733853924696 * amp) * k);
    return result;
}

boat_field_grid boat_field_grid_at(double t) {
    const double travel = boat_speed * t;
    // The column window follows travel in steps of 2 units, capped at 180. For example, travel 100
    // gives n = 50 and columns 30 to 64 (end exclusive) before t 28.
    int n = int(std::min(std::trunc(travel / 2), 180.0));
    int r0 = -22, r1 = 20, c0 = -20, c1 = 15;
    // The rectangle changes at t 28, moves 10 columns ahead from 33, and from 49 becomes a square
    // 60 wide placed 47 columns further on.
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
    // i is the row and j the column; x comes from the row and z from the column.
    tile.z = float(boat_layout::column_spacing * j + (i % 2));
    // Bobs by up to 0.3 on a sine of the cell's distance from cell (0,0), moving with t.
    tile.y = float(0.3 * std::sin(2 * std::sqrt(float(i * i + j * j)) + t));
    // Every row starts raised and settles in turn, the far side first.
    const double lift = 3.5 * ease_cosine(clamp01(1 - (0.3 * std::sin(0.4 * j + t) + 0.1 * i + 0.4 * t)), 1);
    tile.tilt = 20 * std::sin(std::sin(1.6 * (i + j) + t));

    // The wake: tiles the viewer has passed rise, most near the middle rows, with a pulsing
    // ripple on the three middle rows.
    const double w7 = std::pow(1 - std::fabs(std::sin(1.5 * t + 3)), 7);
    // a and b measure how far travel has passed the column. Before the viewer reaches it, a is
    // negative, so q1 is 0 and only the middle rows' ripple can lift the tile.
    const double a = travel - (boat_layout::column_spacing * j + 6.6);
    const double b = travel - (boat_layout::column_spacing * j + 4.8);
    const double q1 = clamp01(0.25 * a);
    const double q2 = clamp01(0.15 * b);
    // Row 0 gives 10 (1/0.1), and row 1 with a < 0 gives 1/1.1, about 0.91. As a grows, the factor
    // 1-0.14*sqrt(a) shrinks the row term: at a = 25, row 1 gives 1/(0.3+0.1) = 2.5.
    const double near = 1 / (std::abs(i) * (a < 0 ? 1 : 1 - 0.14 * std::sqrt(a)) + 0.1);
    const double ripple = (-1 <= i && i <= 1) ? 2.4 * w7 * std::sin(pi * q2) : 0;
    const double o = clamp01(clamp01(near * near + 0.005 * a) * (ripple + q1));

    // A swell just ahead of the viewer.
    const double p = travel - boat_layout::column_spacing * j + cz - 0.6;
    // kk is 1 for rows 0 and ±1 (1/0.1 and 1/0.7, both clamped) and about 0.77 for row ±2. The
    // factor 1-clamp01(p) keeps the swell at full size where p <= 0, fades it over 0 < p < 1, and
    // removes it beyond.
    const double kk = clamp01(1 / (0.6 * std::abs(i) + 0.1));
    const double wave = 0.6 * std::sin(0.3 * i + 1.5 * t);
    const double c = std::sin(0.05 * pi * p) * kk * wave * (1 - clamp01(p)) + 2 * o;
    // The wake and swell term is capped at 2 before it is added to the settling lift.
    tile.rise = lift + std::min(c, 2.0);
    return tile;
}

boat_field_values boat_field_values_at(double t, double s, double cz) {
    boat_field_values v;
    // The zoom narrows the view by up to 24 as the fraction 0.5(t-51) runs from 0 to 1. Two short
    // windows of sequence time s narrow it further: the first subtracts 15 from the zoom, and the
    // second replaces that with zoom - 30.
    const double zoom = -24 * ease_cosine(clamp01(0.5 * (t - 51)), 1);
    v.fov_change = zoom;
    if (293.66 <= s && s < 293.96) v.fov_change -= 15;
    if (293.96 <= s && s < 294.45) v.fov_change = zoom - 30;

    // The reduction follows the fraction 0.3(t-40.3), is cut to 0 at 46, and is -0.2 from 49.
    v.reduction = ease_cosine(clamp01(0.3 * (t - 40.3)), 1);
    if (t >= 46) v.reduction = 0;
    if (t >= 49) v.reduction = -0.2;

    // sides starts at 2000 and moves by up to 1540 as 0.05(t-11.5) runs from 0 to 1 (t 11.5 to
    // 31.5). It is fixed at 374 from 33, 391 from 44 and 521 from 46. From 49, the 130 is taken
    // back (391) and 50 cz plus up to 500 are added after 51.4.
    double m = 2000 - 1540 * ease_cosine(clamp01(0.05 * (t - 11.5)), 2);
    if (t >= 33) m = 374;
    if (t >= 44) m += 17;
    if (t >= 46) m += 130;
    if (t >= 49) m = m - 130 + 50 * cz + 500 * clamp01(t - 51.4);
    v.sides = m;
    // Blue runs from 1 to 11 over t 22.8 to 27.8.
    v.blue = 1 + 10 * clamp01(0.2 * (t - 22.8));
    return v;
}

// The sky is hidden over 24..33, the window in which the spray can be drawn.
bool boat_sky_shown(double t) { return t < 24 || t >= 33; }

// The spray fraction ramps from 0 to 1 over t 24 to 24.5 and is 0 from 33.
double boat_spray_fraction(double t) { return t >= 33 ? 0.0 : clamp01(2 * (t - 24)); }

// Rises from 0 to 1 over t -7..-6 and falls over 53..54; t = 53.5 gives 1 - 0.5 = 0.5.
double boat_fade(double t) { return clamp01(t + 7) - clamp01(t - 53); }

// 0.2 plus 0.6 times what remains of the ease as 0.4(t+7) runs from 0 to 1, over t -7 to -4.5.
double boat_bend_alpha(double t) { return 0.2 + 0.6 * (1 - ease_cosine(clamp01(0.4 * (t + 7)), 1)); }

// Empties the path, then pushes 600 points one unit apart along +z, from (0,0,1) to (0,0,600); the
// bridge record draws it as a ribbon.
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
                     scene_compositor(fx_blur, fx_wire, fx_bend, fx_reduce, fx_glow)) {}

// The bound applies to the local time (after the carry and the scrub); the running time itself
// is never raised.
double part_boat::advance(double* frame_dt) {
    running_time += *frame_dt;
    return boat_local_time(running_time + scene_carry, frame_copy.right_button != 0, frame_copy.cam_pos[0]);
}

// blob41b.jpg is both colour and mask; its slot, image_base + 20, is the sprite texture that the
// far glow, the sky and the lamps use.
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
        fragment_effect("cgeffects/fragment_reduce.cpp", fx_reduce),
        fragment_effect("cgeffects/fragment_glow.cpp", fx_glow),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
    };
}

void part_boat::after_load(render_context& ctx) {
    // The wreckage calls the first cylinder pieces by list; a mesh with fewer groups leaves the
    // missing lists empty.
    for (int i = 0; i < piece_list_count; ++i) face_group_list_compile(cylinders_mesh, size_t(i), piece_list_base + i);
    boat_line_build(line_path);
}

double part_boat::present_level(double t) const { return boat_fade(t); }

// Sets depth, camera, tremor, light and model pose before scene_pass_begin, then submits in a
// fixed order. The order matters twice: the shared random seeds decide what each record draws, and
// projection_set changes the projection for the stars and full lamps after it.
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
    const double travel = boat_speed * t;
    // The tremor runs after the shot so that it shakes the final camera; its right_v and up_v are
    // passed on in the frame finish.
    const boat_tremor_result tremor = boat_tremor_apply(t, cam[2], tremor_path, ctx.camera);
    // The light hangs 20 above the viewer's track and travels with it.
    camera_rig_set(ctx.light, 0, 20, travel, 0, 0, travel, 1, 0, 0);
    // Every effect is primed with the box model in its fixed pose.
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);

    const boat_field_values field = boat_field_values_at(t, frame_copy.sequence_time, cam[2]);
    // For example, fov_offset 0 with fov_change -24 gives 41.
    const double fovy = ctx.fov_offset + 65 + field.fov_change;
    scene_pass_begin(ctx, fovy, 0, 0, 0);
    set_param_float(ctx, fx_projection + 1, "planecut", 11.2);
    get_param(ctx, fx_projection, 4, "Reduction");
    set_param_vec3(ctx, fx_projection, 4, float(field.reduction), 0, 0);
    set_param_float(ctx, fx_projection + 1, "sides", field.sides);
    set_param_float(ctx, fx_projection + 1, "ttime", t);
    set_param_float(ctx, fx_projection + 1, "blue", field.blue);

    // Drawn after the projection parameters are set, so every tile uses this frame's sides, blue
    // and reduction.
    draw_field(ctx, t, fovy);
    // The far field's effect is primed and left set up; nothing is drawn with it.
    object_record far_field = effect_use(fx_hex_far, boat_priming, culling::on);
    far_field.params.value(fx_hex_far + 1, "sides", 2000);
    submit(ctx, far_field);
    if (boat_far_glow_shown(t)) submit(ctx, boat_far_glow_sprite(t));
    for (const sprite_record& s : boat_sky_sprites(t, ctx.camera.eye)) submit(ctx, s);
    if (t >= 44) submit(ctx, boat_bursts_record(t, points));
    submit(ctx, boat_hull_record(t, hull_mesh));
    // Three wagons, then 56 near and 20 far pieces, in that order: wagon 0 reseeds, the near
    // pieces continue its stream, and far piece 0 reseeds again.
    if (28 <= t && t < 33) {
        object_record wreckage = effect_use(fx_boat2, boat_priming, culling::on);
        wreckage.params.value(fx_boat2 + 1, "planecut", 20);
        submit(ctx, wreckage);
        for (int u = 0; u < 3; ++u) submit(ctx, boat_wagon_record(t, u, train_mesh));
        for (int k = 0; k < 56; ++k) submit(ctx, boat_wreck_piece_record(t, k, false));
        for (int k = 0; k < 20; ++k) submit(ctx, boat_wreck_piece_record(t, k, true));
    }
    submit(ctx, boat_train_record(t, train_mesh));
    submit(ctx, boat_bridge_record(t, line_path));
    for (const sprite_record& s : boat_lamp_sprites(t, true)) submit(ctx, s);
    // The stars and the full lamps are seen through the sky's projection.
    projection_set(sky_field_of_view, sky_z_near, sky_z_far);
    const star_dome dome = boat_star_dome(t);
    if (boat_stars_shown(t)) submit(ctx, stars(dome));
    for (const sprite_record& s : boat_lamp_sprites(t, false)) submit(ctx, s);
    submit(ctx, boat_spray_record(t, ctx.camera.eye.z, points));

    set_param_float(ctx, fx_bend, "ttime", t);
    frame_finish finish;
    finish.alpha = boat_bend_alpha(t);
    finish.right_v = tremor.right_v;
    finish.up_v = tremor.up_v;
    return finish;
}

// The hexagon field: one display-list tile per cell, each on its own wave, tilt and rise. The
// tiles are closed solids, so their back faces never show: culling them draws the same picture
// for about two thirds of the cost.
void part_boat::draw_field(render_context& ctx, double t, double fovy) {
    // Tiles are tested in row-major order over the grid's half-open ranges; each tile's place
    // comes from boat_tile_at, so its visibility is known before a record is built.
    submit(ctx, effect_use(fx_projection, boat_priming, culling::on));
    const boat_field_grid grid = boat_field_grid_at(t);
    const double cz = frame_copy.cam_pos[2];
    const vec3 eye = ctx.camera.eye;
    const double aspect = render_aspect();
    for (int i = grid.row_first; i < grid.row_end; ++i)
        for (int j = grid.column_first; j < grid.column_end; ++j) {
            const boat_tile tile = boat_tile_at(i, j, t, cz);
            const float dx = tile.x - eye.x, dy = tile.y - eye.y, dz = tile.z - eye.z;
            // A tile at the eye would fill the picture: leave it out of this frame.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < boat_tile_clearance) continue;
            // Nor is a tile sent that could not reach the view.
            const vec3 place = vec3_make(tile.x, tile.y, tile.z);
            // The reach radius grows with the tile's rise, so a lifted tile is still counted as
            // visible.
            if (!view_sphere_visible(ctx.camera, fovy, aspect, ctx.z_near, ctx.z_far, place,
                                     boat_layout::tile_reach + std::fabs(tile.rise)))
                continue;
            submit(ctx, boat_tile_record(tile, hex_field_mesh));
        }
}

namespace {

object_record boat_object(const char* name, int effect) {
    object_record r;
    r.name = name;
    r.effect = effect;
    return r;
}

object_record primed(object_record r) {
    r.primed = true;
    r.priming = boat_priming;
    return r;
}

}  // namespace

object_record boat_tile_record(const boat_tile& tile, mesh& hex) {
    object_record r = boat_object("field tile", part_boat::fx_projection);
    object_part& o = r.part();
    // Moves the tile to its cell, tilts it about (1,-0.2,0), then lifts it along the tilted y, so
    // the rise follows the tilt.
    o.transform.translate(tile.x, tile.y, tile.z).rotate(float(tile.tilt), 1, -0.2f, 0).translate(0, float(tile.rise), 0);
    o.colour_set(0.7f, 0.7f, 0.6f);
    o.shape = mesh_shape(hex);
    return r;
}

// True once t passes about 42.0003, when the alpha below exceeds 0.0001.
bool boat_far_glow_shown(double t) { return std::min(0.3 * (t - 42), 1.0) > 0.0001; }

sprite_record boat_far_glow_sprite(double t) {
    // The alpha h ramps from 0 to 1 over t 42 to about 45.33. From 49, the sprite moves up 100,
    // turns bluer and fades out over 52.2..53.2, while sinking 36 per second.
    const double h = std::min(0.3 * (t - 42), 1.0);
    random15_seed(42343u);
    sprite_record s;
    s.programs_off = true;
    s.cull_off = true;
    s.texture = part_boat::image_base + 20;
    s.depth_writes = false;
    s.glow_blend = true;
    s.depth_test = gl_switch::on;
    s.colour_set(0.07f, 0.1f, 0.19f, float(h));
    if (t >= 49) {
        s.place.translate(0, 100, 0);
        s.colour_set(0.1f, 0.2f, 0.4f, float(0.6 * (1 - clamp01(t - 52.2))));
    }
    s.place.translate(0, float(-36 * std::max(t - 49, 0.0)), 430);
    s.width = s.height = 83.5;
    return s;
}

std::vector<sprite_record> boat_sky_sprites(double t, const vec3& eye) {
    if (!boat_sky_shown(t)) return {};
    // Placed relative to the eye. From 33, it is shifted by (-70, -2.4, +230) and drawn smaller
    // (14 instead of 21), and the clouds shrink from 90 to 60.
    vec3 q = vec3_make(eye.x + 20, eye.y + 30, eye.z - 150);
    if (t >= 33) q = vec3_make(q.x - 70, q.y - 2.4f, q.z + 230);
    std::vector<sprite_record> out = {sky_sprite(part_boat::image_base + 20, q, 0, t >= 33 ? 14 : 21, 0.4f, 0.3f, 0.3f)};
    out.front().programs_off = true;
    cloud_layer clouds;
    clouds.texture = part_boat::image_base + 30;
    clouds.base = q;
    clouds.phase = 0.8 * t;
    clouds.shift = t > 33 ? -64 : 0;
    clouds.one_translation = true;
    clouds.size = t >= 33 ? 60 : 90;
    clouds.brightness = t < 33 ? 1.0 : clamp01(0.4 * (t - 35));
    clouds.over_scene = true;
    for (const sprite_record& s : cloud_sprites(clouds)) out.push_back(s);
    return out;
}

// Each of the 500 points takes seven draws, the first discarded, after the reseed, so the points'
// places are fixed and only t moves them. The fraction of u cycles each point's life: y climbs by
// 10*fr, and brightness follows sin(pi*fr), brightest at half life.
object_record boat_bursts_record(double t, std::vector<coloured_vertex>& points) {
    object_record r;
    r.name = "bursts";
    r.fixed_function = true;
    r.seed = 42343u;
    r.point_size = 3;
    r.point_size_reset = true;
    r.additive = true;
    random15_seed(r.seed);
    points.clear();
    for (int k = 0; k < 500; ++k) {
        random_unit();
        const float px = float(2 * random_unit() - 1);
        const float py = float(2 * random_unit() - 1);
        const float pz = float(2 * random_unit() - 1);
        mat4 spin;
        mat4_rotation_xyz(spin, 0, float(0.2 * t * random_unit()), 0);
        vec3 p = mat4_transform(spin, vec3_make(px, py, pz));
        const double u = (0.8 * random_unit() + 1) * 0.3 * t + 100;
        // u is at least 100 here, so fr is its fractional part in [0,1).
        const double fr = u - std::trunc(u);
        const double v = clamp01(0.9 * std::sin(pi * fr));
        p = p * 1.2f;
        p.y += float(10 * fr + 2);
        p = p * 3.0f;
        p.z += 430;
        p.y -= float(8 * (t - 43.5));
        if (t >= 49) p.y += float(84 - 17 * (t - 49));
        points.push_back({float(0.1 * v), float(0.14 * v), float(0.2 * v), p.x, p.y, p.z});
    }
    r.part().shape.kind = shape_kind::points;
    r.part().shape.vertices = &points;
    return r;
}

object_record boat_hull_record(double t, mesh& hull) {
    constexpr int p = part_boat::fx_boat;
    const double travel = boat_speed * t;
    object_record r = primed(boat_object("boat", p));
    r.params.value(p + 1, "planecut", 20);
    const double e = ease_cosine(clamp01(0.5 * (t - 0.5)), 1);
    object_part& o = r.part();
    transform_list& m = o.transform;
    // Before 44, the hull bobs at z travel - 10 and, from 42.8, tips over through ease_slow_start.
    // From 44 on, it sits at z 430, falling 8 per second and spinning; from 49, it is also raised
    // 104 and sinks 17 per second.
    if (t >= 49) m.translate(0, float(104 - 17 * (t - 49)), 0);
    if (t < 44) {
        const double a = 1.3 * std::fabs(std::sin(1.5 * t));
        m.translate(0, float(0.9 * a * e + 1), float(travel - 10));
        m.rotate(float(-7 * a * e), 1, 0, 0);
        const double g = ease_slow_start(std::max(t - 42.8, 0.0));
        m.rotate(float(-56 * g), 1, 0, 0);
        m.translate(0, float(-5 * g), 0);
        m.rotate(float(135 * g), 0.1f, 0, -0.3f);
    } else {
        m.translate(0, float(-8 * (t - 43.5)), 430);
        m.rotate(float(-40 - 20 * (t - 44)), 1, 0, 0);
        if (t < 46) {
            m.rotate(float(-60 * (t - 44) - 120), 0.1f, 0, -0.3f);
        } else {
            m.rotate(float(-34 * (t - 44) - 120), 0.1f, 0, -0.3f);
            m.rotate(-90, -0.1f, 0, -0.3f);
            m.rotate(float(70 * t), 0, 0, 1);
        }
    }
    const double k = std::max(t - 0.7, 0.0);
    // The roll starts at t 0.7 and its amplitude q shrinks linearly to 0 at t 4.7 (k = 4); before
    // 0.7, q stays 0.
    const double q = k > 0.00001 ? clamp01(1 - 0.25 * k) : 0;
    const double roll = 15 * q * std::sin(1.4 * pi * k);
    m.rotate(float(roll), 0, 0, 1);
    m.rotate(float(-0.6 * roll), 1, 0, 0);
    o.colour_set(1, 1, 0.8f);
    o.shape = mesh_shape(hull);
    return r;
}

// wagon_place maps u 0, 1, 2 to places 2, 0, 1. Each wagon takes one draw for its spin, so they
// must be built in the order 0, 1, 2 right after the reseed.
object_record boat_wagon_record(double t, int u, mesh& train) {
    object_record r = boat_object("sunken wagon", part_boat::fx_boat2);
    r.seed = 3769528568u;
    if (u == 0) random15_seed(r.seed);
    const double d = std::max(t - 25, 0.0);
    static const int wagon_place[3] = {2, 0, 1};
    const int w = wagon_place[u];
    object_part& o = r.part();
    transform_list& m = o.transform;
    // y is 2 + 5w - 1.8d, so every wagon sinks 1.8 per second from t 25.
    m.translate(float(5 * w - 4), float(2 - 2 * d + 5 * w + 0.2 * d), float(35 * w + 290));
    o.colour_set(1, 0.5f, 0.3f);
    // Turns the wagon about a pivot 20w back along z: translate, rotate, then translate back.
    m.translate(0, 0, float(-20 * w));
    m.rotate(float(20 * d * (random_unit() + 0.5) + 40), 0.3f, 1, 0);
    if (w == 0) m.rotate(-20, 0, 0, 1);
    m.translate(0, 0, float(20 * w));
    // A train with fewer than three groups leaves those wagons out.
    o.shape.kind = shape_kind::face_group;
    o.shape.source = &train;
    o.shape.group = u;
    return r;
}

object_record boat_wreck_piece_record(double t, int k, bool far) {
    object_record r = boat_object(far ? "far wreck piece" : "near wreck piece", part_boat::fx_boat2);
    r.seed = far ? 42423423u : 3769528568u;
    if (far && k == 0) random15_seed(r.seed);
    const double d = std::max(t - 25, 0.0);
    // Its place and spin from seven draws; the far cloud is moved off and its pieces turn about
    // their own axis.
    const float offset[3] = {far ? 12.0f : 0.0f, far ? 6.5f : 0.0f, far ? 18.0f : 0.0f};
    object_part& o = r.part();
    transform_list& m = o.transform;
    // Seven draws per piece from the current stream; y sinks 1.8 per second from t 25, as the
    // wagons do.
    const double depth = 4 * random_unit();
    m.translate(-4, float(depth - 2 * d + 0.2 * d), 290);
    const double a = 9 * random_unit() - 4;
    const double zz = 24 * random_unit() - 8;
    const double yy = a - 4 * random_unit();
    const double xx = 8 * random_unit() - 4;
    m.translate(float(xx + offset[0]), float(yy + offset[1]), float(zz + offset[2]));
    o.colour_set(1, 0.5f, 0.3f);
    // The spin is applied about a pivot 1.6 back along z.
    m.translate(0, 0, -1.6f);
    const double e = 2 * random_unit() - 1;
    m.rotate(float(10 * d * (3 * random_unit() + 0.5) + 40), 0.3f, 1, float(e));
    m.translate(0, 0, 1.6f);
    m.rotate(float(far ? 158 * t : 0), 0, 0, 1);
    if (!far) m.scale(1.09f, 1.09f, 1.09f);
    o.shape.kind = shape_kind::list;
    // Pieces cycle through the lists at piece_list_base + 2, 3 and 4 by k mod 3.
    o.shape.list = part_boat::piece_list_base + 2 + k % 3;
    return r;
}

object_record boat_train_record(double t, mesh& train) {
    constexpr int p = part_boat::fx_train;
    const double travel = boat_speed * t;
    object_record r = primed(boat_object("train", p));
    r.params.value(p + 1, "planecut", 20);
    // Level with the viewer until t = 0, then sinking until 3.5, when it is gone.
    if (t >= 3.5) {
        // A record with no parts is still returned, carrying its priming and planecut.
        r.part_count = 0;
        return r;
    }
    object_part& o = r.part();
    // y stays -2 until t 0, then falls as 0.45 t^2: t = 3 gives -2 - 5*0.81 = -6.05.
    const double y = t > 0 ? -2 - 5 * square(0.3 * t) : -2;
    o.transform.translate(0, float(y), float(travel + 25.5));
    // The rattle of the wheels on the joints.
    o.transform.translate(float(0.0136 * std::max(std::sin(25 * t), 0.0)), float(0.034 * std::max(std::sin(31 * t), 0.0)),
                          0);
    o.colour_set(0.15f, 0.2f, 0.25f);
    o.shape = mesh_shape(train);
    return r;
}

object_record boat_bridge_record(double t, spline_path& line) {
    constexpr int p = part_boat::fx_bridge;
    object_record r = primed(boat_object("bridge", p));
    r.params.value(p + 1, "planecut", 20);
    // A track 600 units long sliding back under the train, sinking with it until 4.2.
    if (t >= 4.2) {
        r.part_count = 0;
        return r;
    }
    object_part& o = r.part();
    // Slides back 14 per second and sinks along the same curve as the train. The anchor, 450 back
    // and 2.8 down, puts the 600-point line over z -449 to 150 at t 0.
    o.transform.translate(0, 0, float(-14 * t));
    o.transform.translate(0, float(t >= 0 ? -5 * square(0.3 * t) : 0), 0);
    o.colour_set(0.6f, 0.8f, 1, 1);
    o.transform.translate(0, -2.8f, -450);
    o.shape.kind = shape_kind::ribbon;
    o.shape.ribbon = ribbon_kind::boat_track;
    o.shape.path = &line;
    o.shape.depth = 0.7;
    return r;
}

std::vector<sprite_record> boat_lamp_sprites(double t, bool faint) {
    random15_seed(42343u);
    const double on = faint ? clamp01(t - 3) : 1;
    const double blink = clamp01(t - 3);
    // Blue and red alternate because their alphas are sin(8t) and sin(8t+pi), each scaled by
    // blink, which ramps from 0 to 1 over t 3..4. The faint lamps also scale their colour by the
    // same ramp.
    const float blue_alpha = float(blink * std::sin(8 * t)), red_alpha = float(blink * std::sin(8 * t + pi));
    sprite_record lamp;
    lamp.programs_off = true;
    lamp.texture = part_boat::image_base + 20;
    lamp.glow_blend = true;
    lamp.depth_test = gl_switch::on;
    // On the wheelhouse roof, bobbing with the boat.
    lamp.place.translate(0, float(1.17 * std::fabs(std::sin(1.5 * t)) + 2.6), float(boat_speed * t - 10.2));
    lamp.width = lamp.height = 1.5;
    sprite_record blue = lamp, red = lamp;
    if (faint) {
        blue.colour_set(float(0.1 * on), float(0.1 * on), float(0.8 * on), blue_alpha);
        red.colour_set(float(1.1 * on), float(0.1 * on), 0, red_alpha);
    } else {
        blue.colour_set(0.1f, 0.1f, 0.8f, blue_alpha);
        red.colour_set(1.1f, 0.1f, 0, red_alpha);
    }
    return {blue, red};
}

bool boat_stars_shown(double t) { return t < 49; }

star_dome boat_star_dome(double t) {
    star_dome dome;
    dome.seed = 42343u;
    dome.upper_half = t >= 22;
    // From 22, the dome is the upper half, centred 200 ahead; from 44, its centre rises 30 per
    // second from 256.
    dome.centre = vec3_make(0, t >= 44 ? float(30 * (t - 44) + 256) : 0, t >= 22 ? 200 : 0);
    dome.brightness = 2;
    return dome;
}

object_record boat_spray_record(double t, double eye_z, std::vector<coloured_vertex>& points) {
    object_record r;
    r.name = "spray";
    r.fixed_function = true;
    r.projection = record_projection::scene;
    r.point_size = 2;
    r.point_size_reset = true;
    // It draws from the lamps' seed.
    r.seed = 42343u;
    random15_seed(r.seed);
    // Up to 2500 points as the fraction ramps: a fraction of 0.5 gives 1250. Each point takes nine
    // draws, the first two discarded.
    const double fraction = boat_spray_fraction(t);
    points.clear();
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
        // fr falls as t grows, so each point drifts toward -z by 70 over a cycle before it wraps,
        // and its grey peaks at mid-cycle.
        z += 70 * fr;
        const double v = clamp01(2 * std::sin(pi * fr));
        const float g = float(0.12 * v * b);
        points.push_back({g, g, g, float(x), float(y), float(z - 30)});
    }
    r.part().shape.kind = shape_kind::points;
    r.part().shape.vertices = &points;
    return r;
}
