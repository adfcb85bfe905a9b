/*
 * Helpers that the scenes share for drawing with fixed-function GL and their programs. Pass setups
 * set viewport, projection, depth and program state in fixed orders, mostly in begin/end pairs
 * that must balance the matrix stacks. Record builders fill object_record and sprite_record values
 * with parameters, and with a pointer to a star_dome, for later drawing. The immediate drawers
 * emit vertices directly and reseed the shared random15 generator, so each frame repeats the same
 * pattern. view_sphere_visible is a pure culling test.
 */
#include "sequence/scene_kit.h"

#include <cmath>

#include "base/random15.h"
#include "base/show_config.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "platform/gl_api.h"
#include "render/lit_mesh.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/target_slots.h"
#include "render/text_billboard.h"

namespace {

constexpr double radians_per_degree = pi / 180;

}  // namespace

// Draws the model once with draw_fraction 0 and programs off inside its own matrix push. It then
// restores draw_fraction 1, binds the program pair p and p + 1, and leaves programs enabled for
// the draws that follow.
void effect_prime(render_context& ctx, int model_slot, int32_t texture_a, int32_t texture_b, int p) {
    disable_programs(ctx);
    ctx.draw_fraction = 0;
    glPushMatrix();
    draw_lit_mesh(ctx, model_slot, texture_a, texture_b, p, &ctx.camera, &ctx.light, ctx.anim_time);
    glPopMatrix();
    ctx.draw_fraction = 1;
    bind_program(ctx, p);
    bind_program(ctx, p + 1);
    enable_programs(ctx);
}

// A state-only record: with part_count 0 it carries an effect, its priming and its culling but no
// geometry.
object_record effect_use(int effect, const effect_priming& priming, culling cull) {
    object_record r;
    r.name = "effect";
    r.effect = effect;
    r.primed = true;
    r.priming = priming;
    r.cull = cull;
    r.part_count = 0;
    return r;
}

// Like effect_use, but carrying culling alone.
object_record culling_set(culling cull) {
    object_record r;
    r.name = "culling";
    r.cull = cull;
    r.part_count = 0;
    return r;
}

// Leaves GL_TEXTURE current with an identity matrix, so the transforms issued next build the
// texture matrix. object_matrix_hand_over must follow, and object_matrix_end pops the modelview
// matrix pushed here.
void object_matrix_begin() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
}

// Hands the texture matrix to program p as parameter 14, then returns to modelview mode, which
// object_matrix_end needs for its pop.
void object_matrix_hand_over(render_context& ctx, int p) {
    set_param_texture_matrix(ctx, p, 14);
    glMatrixMode(GL_MODELVIEW);
}

void object_matrix_end() { glPopMatrix(); }

double render_aspect() { return aspect_of(g_screen.render_width, g_screen.render_height); }

// Leaves modelview current without resetting it, so callers load identity themselves.
void projection_set(double fovy, double z_near, double z_far) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, render_aspect(), z_near, z_far);
    glMatrixMode(GL_MODELVIEW);
}

// Pair with main_pass_end. The push here goes on the current stack while the end pops modelview,
// so callers must enter in modelview mode. Draws go to both colour attachments, and the field of
// view adds ctx.fov_offset: 5 + 60 gives 65 degrees.
void main_pass_begin(render_context& ctx, double field_of_view) {
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
    glDrawBuffers(2, buffers);
    glViewport(0, 0, g_screen.render_width, g_screen.render_height);
    projection_set(ctx.fov_offset + field_of_view, ctx.z_near, ctx.z_far);
    glLoadIdentity();
    disable_programs(ctx);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

void main_pass_end() { glPopMatrix(); }

// Unlike main_pass_begin, it pushes nothing, clears colour and depth to the given colour, and uses
// fovy without fov_offset.
void scene_pass_begin(render_context& ctx, double fovy, float r, float g, float b, float a) {
    glViewport(0, 0, g_screen.render_width, g_screen.render_height);
    glEnable(GL_DEPTH_TEST);
    projection_set(fovy, ctx.z_near, ctx.z_far);
    glLoadIdentity();
    disable_programs(ctx);
    glDisable(GL_CULL_FACE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glColor3f(1, 0.6f, 0.2f);
}

void frame_gl_state_push() { glPushAttrib(GL_ALL_ATTRIB_BITS); }

// Blending ends disabled whatever the pushed state held, and the flush sends the frame's commands.
void frame_gl_state_pop() {
    glPopAttrib();
    glDisable(GL_BLEND);
    glFlush();
}

// Pair with picture_end, which pops the modelview matrix pushed here.
void picture_begin(render_context& ctx) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bind_render_target(ctx, full_target, 2);
}

void picture_end() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Depth testing stays off until overlay_pass_end. The camera sits at distance on +z, looking at
// the origin with y up.
void overlay_pass_begin(render_context& ctx, double fovy, double z_near, double z_far, double distance) {
    disable_programs(ctx);
    reset_render_state();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    projection_set(fovy, z_near, z_far);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, distance, 0, 0, 0, 0, 1, 0);
}

void overlay_pass_end() { glEnable(GL_DEPTH_TEST); }

void sky_projection_apply(const render_context& ctx) {
    projection_set(sky_field_of_view, sky_z_near, sky_z_far);
    glLoadIdentity();
    camera_apply(ctx);
}

void sky_pass_begin(render_context& ctx) {
    const int w = g_screen.render_width, h = g_screen.render_height;
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
    glDrawBuffers(2, buffers);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    reset_render_state();
    disable_programs(ctx);
    sky_projection_apply(ctx);
    glDisable(GL_DEPTH_TEST);
    // The whole target: a frame that follows anything but another scene's last pass (a test,
    // a first frame) would otherwise draw into a stale viewport.
    glViewport(0, 0, w, h);
}

// Clears both the texture and the modelview matrix before applying the camera, so no earlier
// object transform remains.
void camera_look(const render_context& ctx) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera_apply(ctx);
}

// Each component is 2 × random_unit() − 1, and with upper_half y is made non-negative. The
// direction is normalised, then scaled to length 400.
vec3 random_sky_direction(bool upper_half) {
    const float x = float(2 * random_unit() - 1);
    float y = float(2 * random_unit() - 1);
    if (upper_half) y = std::fabs(y);
    const float z = float(2 * random_unit() - 1);
    vec3 dir = vec3_make(x, y, z);
    vec_normalize(dir);
    return vec3_make(dir.x * 400, dir.y * 400, dir.z * 400);
}

void star_dome_draw(const star_dome& dome) {
    // Reseeding with the dome's seed repeats the same stars every frame.
    random15_seed(dome.seed);
    // Points come back at length 400, so this puts them on the dome's radius: a radius of 800
    // gives a scale of 2.
    const double scale = dome.radius / 400.0;
    glBegin(GL_POINTS);
    for (int i = 0; i < dome.count; ++i) {
        // Per star the draws go: discards, then brightness, then x, y and z, so the discards shift
        // which values each star reads.
        for (int k = 0; k < dome.discards; ++k) random_unit();
        const float g = float(0.2 * (random_unit() + 0.2) * dome.brightness);
        glColor3f(g, g, g);
        const vec3 v = random_sky_direction(dome.upper_half);
        glVertex3f(float(v.x * scale + dome.centre.x), float(v.y * scale + dome.centre.y),
                   float(v.z * scale + dome.centre.z));
    }
    glEnd();
}



// Draws count_full × fraction sparks. Each spark uses exactly five draws from the fixed seed, so
// spark k gets the same values every frame and keeps them as fraction grows, moving smoothly with
// t.
void sparks_draw(const vec3& origin, const vec3& direction, double t, double fraction, int count_full) {
    vec3 d = direction;
    vec_normalize(d);
    vec3 side = vec3_make(0, 1, 0) * d;
    vec_normalize(side);
    vec3 up = side * d;
    vec_normalize(up);
    random15_seed(4234234u);
    // Each spark is a square facing the camera around its centre in eye space. They all go in
    // one batch, placed here with the modelview matrix, rather than one draw each.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPushMatrix();
    // The vertices below are already in eye space through m, so the modelview is identity for the
    // batch and restored afterwards.
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (int k = 0; k < count_full * fraction; ++k) {
        const double r1 = random_unit(), r2 = random_unit();
        const float phase = float(500 * r2 + 0.6 * (r1 + 1) * t);
        // The fractional part of phase is each spark's place in its cycle; q is fraction times
        // that, clamped to 0..1.
        const float frac = phase - std::trunc(phase);
        const double q = clamp01(fraction * frac);
        // At q = 0, rr = 81 and hh = 2.25; at q = 1 both are 0, so a spark dims and shrinks to
        // nothing as it ages.
        const double rr = std::pow(3 * (1 - q), 4);
        const double hh = std::pow(1.5 * (1 - q), 2);
        glColor3f(float(0.2 * rr), float(0.05 * rr), float(0.01 * rr));
        const double r3 = 2 * random_unit() - 1;
        const double r4 = random_unit();
        // An older spark lies further back along −d (30 at q = 1), spreads sideways by up to 6,
        // and sinks by hh + 12.4q².
        const double back = -30 * q, spread = 6 * q * r3, rise = -6 * q * r4;
        const double x = origin.x + back * d.x + spread * side.x + rise * up.x;
        const double y = origin.y + back * d.y + spread * side.y + rise * up.y - (hh + 12.4 * q * q);
        const double z = origin.z + back * d.z + spread * side.z + rise * up.z;
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const double angle = (360 * random_unit() + 60 * rr) * radians_per_degree;
        const double size = 0.04 * hh;
        const double c = std::cos(angle) * size, s = std::sin(angle) * size;
        static const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Corners are rotated by angle in the eye x-y plane, so each square faces the camera, with
        // a half-width of 0.04 × hh.
        for (const auto& corner : corners)
            glVertex3d(cx + c * corner[0] - s * corner[1], cy + s * corner[0] + c * corner[1], cz);
    }
    glEnd();
    glPopMatrix();
}

object_record stars(const star_dome& dome) {
    object_record r;
    r.name = "stars";
    r.fixed_function = true;
    r.seed = dome.seed;
    r.part().shape.kind = shape_kind::stars;
    // Only the pointer is kept, so the dome must outlive the record.
    r.part().shape.dome = &dome;
    return r;
}

object_record star_field(const star_dome& dome) {
    object_record r = stars(dome);
    r.name = "star field";
    // Drawn with the sky projection, with depth testing, at point size 2.
    r.projection = record_projection::sky;
    r.depth_test = gl_switch::on;
    r.point_size = 2;
    return r;
}

sprite_record sky_sprite(int32_t texture_slot, const vec3& position, double angle, double size, float r,
                         float g, float b) {
    sprite_record s;
    s.texture = texture_slot;
    s.colour_set(r, g, b);
    s.depth_writes = false;
    s.place.translate(position.x, position.y, position.z);
    s.angle = angle;
    s.width = s.height = size;
    return s;
}

// One sprite per count. sway places sprite i along x or z: with phase and shift at 0, i = 0 sits
// at 0 and i = 1 at 11·sin 4 + 30 ≈ 21.7.
std::vector<sprite_record> cloud_sprites(const cloud_layer& layer) {
    std::vector<sprite_record> out;
    const double k = layer.brightness;
    for (int i = 0; i < layer.count; ++i) {
        const double sway = 11 * std::sin(4 * i + layer.phase) + 30 * i + layer.shift;
        // Sprite 2 alone gets the warmer colour and angle −40. The others turn 40i − 48, giving
        // −48, −8 and 72 for i = 0, 1 and 3, all plus layer.turn.
        const bool warm = i == 2;
        sprite_record s;
        // A layer drawn over the scene runs with programs off and writes no depth.
        s.programs_off = layer.over_scene;
        s.depth_writes = !layer.over_scene;
        s.texture = layer.texture;
        s.colour_set(float((warm ? 0.05 : 0.03) * k), float((warm ? 0.04 : 0.05) * k), float((warm ? 0.04 : 0.08) * k));
        const vec3& p = layer.base;
        if (layer.one_translation) {
            s.place.translate(float(p.x + (layer.along_z ? 0 : sway)), p.y, float(p.z + (layer.along_z ? sway : 0)));
        } else {
            s.place.translate(p.x, p.y, p.z);
            if (layer.along_z)
                s.place.translate(0, 0, float(sway));
            else
                s.place.translate(float(sway), 0, 0);
        }
        s.angle = (warm ? -40.0 : 40.0 * i - 48) + layer.turn;
        s.width = s.height = layer.size;
        s.facing = layer.facing;
        out.push_back(s);
    }
    return out;
}

std::vector<sprite_record> sky_glow_and_clouds(const vec3& eye, int32_t glow_texture, int32_t cloud_texture,
                                               double size, double drift, double cloud_size) {
    // The glow and the clouds sit at offset (20, 30, −150) from the eye. The glow comes first in
    // the list and is drawn without programs.
    const vec3 at = vec3_make(eye.x + 20, eye.y + 30, eye.z - 150);
    cloud_layer clouds;
    clouds.texture = cloud_texture;
    clouds.base = at;
    clouds.phase = drift;
    clouds.size = cloud_size;
    clouds.over_scene = true;
    std::vector<sprite_record> out = {sky_sprite(glow_texture, at, 0, size, 0.4f, 0.3f, 0.3f)};
    out.front().programs_off = true;
    for (const sprite_record& s : cloud_sprites(clouds)) out.push_back(s);
    return out;
}

object_record sparks(const vec3& origin, const vec3& direction, double t, double fraction) {
    object_record r;
    r.name = "sparks";
    r.fixed_function = true;
    // The same seed that sparks_draw uses.
    r.seed = 4234234u;
    object_shape& s = r.part().shape;
    s.kind = shape_kind::sparks;
    s.origin = origin;
    s.direction = direction;
    s.time = t;
    s.fraction = fraction;
    return r;
}

// On false, out is left unchanged: either the index lookup failed or the index fell outside
// samples or first_values.
bool tremor_sample(const recorded_path& path, double raw, tremor_point& out) {
    uint32_t idx = 0;
    if (!recorded_path_tremor_index(path, raw, idx)) return false;
    if (idx >= path.samples.size() || idx >= path.first_values.size()) return false;
    out.p = path.samples[idx];
    out.d = path.first_values[idx];
    return true;
}


// Emits vertices only, so the caller supplies glBegin and glEnd. Bit k of hidden skips face k, so
// 0b0101 draws faces 1 and 3. Corners are offsets from piece.position.
void debris_piece_triangles(const debris_piece& piece, bool outward, unsigned hidden) {
    const vec3& c = piece.position;
    for (int k = 0; k < 4; ++k) {
        if (hidden & (1u << k)) continue;
        const vec3& n = piece.posed_normals[k];
        glNormal3f(n.x, n.y, n.z);
        const debris_face face = outward ? debris_outward_face(piece, k) : debris_face_corners(k);
        for (int i : face.corners) {
            const vec3& p = piece.posed_corners[i];
            glVertex3f(c.x + p.x, c.y + p.y, c.z + p.z);
        }
    }
}




// Returns true when the look-at frame degenerates (eye on target, or forward along up), treating
// the sphere as visible.
bool view_sphere_visible(const camera_rig& camera, double fovy_degrees, double aspect, double z_near,
                         double z_far, const vec3& centre, double radius) {
    // The look-at frame of gluLookAt: forward, side = forward x up, true up = side x forward.
    const double fx = double(camera.target.x) - camera.eye.x, fy = double(camera.target.y) - camera.eye.y,
                 fz = double(camera.target.z) - camera.eye.z;
    const double fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(fl > 0)) return true;
    const double f[3] = {fx / fl, fy / fl, fz / fl};
    const double up[3] = {camera.up.x, camera.up.y, camera.up.z};
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (!(sl > 0)) return true;
    for (double& c : s) c /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};

    const double v[3] = {double(centre.x) - camera.eye.x, double(centre.y) - camera.eye.y,
                         double(centre.z) - camera.eye.z};
    const double depth = v[0] * f[0] + v[1] * f[1] + v[2] * f[2];
    const double across = v[0] * s[0] + v[1] * s[1] + v[2] * s[2];
    const double height = v[0] * u[0] + v[1] * u[1] + v[2] * u[2];
    // Depth runs along forward; the sphere is out only when it lies wholly before z_near or wholly
    // beyond z_far.
    if (depth + radius < z_near || depth - radius > z_far) return false;
    // Each side plane through the eye: the sphere is outside when its centre lies further than
    // the radius beyond the plane.
    const double half_v = 0.5 * fovy_degrees * radians_per_degree;
    const double tan_v = std::tan(half_v), tan_h = tan_v * aspect;
    const double cos_v = 1 / std::sqrt(1 + tan_v * tan_v), cos_h = 1 / std::sqrt(1 + tan_h * tan_h);
    // With fovy 90, tan_v is 1 and cos_v ≈ 0.707. A centre at depth 10 and height 12 with radius 1
    // gives (12 − 10) × 0.707 ≈ 1.41 > 1, so the sphere is culled.
    if ((std::fabs(height) - depth * tan_v) * cos_v > radius) return false;
    if ((std::fabs(across) - depth * tan_h) * cos_h > radius) return false;
    return true;
}

// An out-of-range k compiles an empty list, so the list id is still filled.
void face_group_list_compile(const mesh& source, size_t k, int32_t list) {
    glNewList(GLuint(list), GL_COMPILE);
    if (k < source.groups.size()) draw_face_group(source.groups[k]);
    glEndList();
}

// Leaves the slot bound.
void texture_clamp_edges(const render_context& ctx, int32_t slot) {
    bind_texture(ctx, slot);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Draws to the screen a 3.3-unit square at distance 5, under a field of view of 65 degrees plus
// fov_offset. It restores the attributes and the modelview matrix, then flushes.
void loading_picture_draw(render_context& ctx, int32_t texture_slot) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    bind_screen(ctx);
    glViewport(0, 0, g_screen.render_width, g_screen.render_height);
    projection_set(ctx.fov_offset + 65, 1.0, 100.0);
    glLoadIdentity();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The picture is stretched to the square whatever its proportions.
    glEnable(GL_TEXTURE_2D);
    bind_texture(ctx, texture_slot);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    draw_billboard(0.0, 3.3, 3.3, true);
    glPopMatrix();
    glPopAttrib();
    glFlush();
}
