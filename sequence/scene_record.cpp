/*
 * Builds and submits scene records. The builder methods append transform and parameter steps to
 * fixed-capacity lists and mark a list full rather than write past its end. submit replays a
 * record onto GL, and any full list makes it refuse the whole record. An object record takes one
 * of two paths: the fixed-function path (programs off, its own projection and look-at, only the
 * first part), or the programmed path, where each part's transform is built on the texture matrix
 * and handed to the effect's program. Sprite records set up a view, blending, texture and depth
 * before drawing one of three shapes, and text records draw spinning or outline text.
 */
#include "sequence/scene_record.h"

#include "platform/gl_api.h"

#include <cstdio>

#include "base/show_config.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"
#include "geometry/path_ribbon.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "sequence/scene_kit.h"

// At capacity the step is dropped and `full` is set; submit then refuses the whole record, so a
// half-built transform is never drawn.
transform_list& transform_list::translate(float x, float y, float z) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    steps[count++] = {transform_step::kind::translate, x, y, z, 0};
    return *this;
}

transform_list& transform_list::rotate(float degrees, float x, float y, float z) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    steps[count++] = {transform_step::kind::rotate, degrees, x, y, z};
    return *this;
}

transform_list& transform_list::scale(float x, float y, float z) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    steps[count++] = {transform_step::kind::scale, x, y, z, 0};
    return *this;
}

// When applied, an identity step replaces the current matrix, so any steps before it in the list
// stop mattering.
transform_list& transform_list::identity() {
    if (count == capacity) {
        full = true;
        return *this;
    }
    steps[count++] = {transform_step::kind::identity, 0, 0, 0, 0};
    return *this;
}

// Rotation about the pivot, using three slots. Example: pivot (1, 0, 0) and 90° about z take the
// point (2, 0, 0) to (1, 0, 0) relative to the pivot, rotate that to (0, 1, 0), and move it back
// to (1, 1, 0).
transform_list& transform_list::turn_about(float px, float py, float pz, float degrees, float x, float y, float z) {
    return translate(px, py, pz).rotate(degrees, x, y, z).translate(-px, -py, -pz);
}

// Only the name pointer is kept, not its characters, so the string must live until the record is
// submitted.
param_list& param_list::value(int slot, const char* name, double v) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    param_step& s = steps[count++];
    s.op = param_step::kind::value;
    s.slot = slot;
    s.name = name;
    s.value = v;
    return *this;
}

// The name may be null. In that case params_apply sets the cell without looking it up first.
param_list& param_list::cell(int slot, int cell, const char* name, float x, float y, float z) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    param_step& s = steps[count++];
    s.op = param_step::kind::cell;
    s.slot = slot;
    s.cell = cell;
    s.name = name;
    s.x = x, s.y = y, s.z = z;
    return *this;
}

param_list& param_list::lookup(int slot, int cell, const char* name) {
    if (count == capacity) {
        full = true;
        return *this;
    }
    param_step& s = steps[count++];
    s.op = param_step::kind::lookup;
    s.slot = slot;
    s.cell = cell;
    s.name = name;
    return *this;
}

// Sets `coloured`, so submit calls glColor4fv for this part; a sprite's colour, by contrast, is
// applied on every submit.
object_part& object_part::colour_set(float r, float g, float b, float a) {
    coloured = true;
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
    return *this;
}

sprite_record& sprite_record::colour_set(float r, float g, float b, float a) {
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
    return *this;
}

namespace {

// Replays the steps in order onto whatever matrix mode is current. Each GL call multiplies on the
// right, so the last step acts first on the vertices.
void transform_apply(const transform_list& list) {
    for (int i = 0; i < list.count; ++i) {
        const transform_step& s = list.steps[i];
        switch (s.op) {
        case transform_step::kind::translate: glTranslatef(s.a, s.b, s.c); break;
        case transform_step::kind::rotate: glRotatef(s.a, s.b, s.c, s.d); break;
        case transform_step::kind::scale: glScalef(s.a, s.b, s.c); break;
        case transform_step::kind::identity: glLoadIdentity(); break;
        }
    }
}

void params_apply(render_context& ctx, const param_list& list) {
    for (int i = 0; i < list.count; ++i) {
        const param_step& s = list.steps[i];
        switch (s.op) {
        case param_step::kind::value: set_param_float(ctx, s.slot, s.name, s.value); break;
        case param_step::kind::cell:
            if (s.name) get_param(ctx, s.slot, s.cell, s.name);
            set_param_vec3(ctx, s.slot, s.cell, s.x, s.y, s.z);
            break;
        case param_step::kind::lookup: get_param(ctx, s.slot, s.cell, s.name); break;
        }
    }
}

// `on` only enables culling and keeps whichever face was being culled; `back` also selects back
// faces.
void culling_apply(culling c) {
    switch (c) {
    case culling::keep: break;
    case culling::off: glDisable(GL_CULL_FACE); break;
    case culling::on: glEnable(GL_CULL_FACE); break;
    case culling::back:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
}

// Any value other than on or off leaves the capability as it is.
void switch_apply(GLenum capability, gl_switch s) {
    if (s == gl_switch::on) glEnable(capability);
    if (s == gl_switch::off) glDisable(capability);
}

// The texture coordinate carries each corner's rest position (rest_position plus the rest corner)
// with w = 1, while the vertex is the posed corner offset by the piece's position.
void shard_faces_with_rest_coordinates(const debris_piece& piece, unsigned hidden, bool outward) {
    for (int k = 0; k < 4; ++k) {
        if (hidden & (1u << k)) continue;
        const vec3& n = piece.posed_normals[k];
        glNormal3f(n.x, n.y, n.z);
        const debris_face face = outward ? debris_outward_face(piece, k) : debris_file_face(k);
        for (int c : face.corners) {
            const vec3& r = piece.corners[c];
            glTexCoord4f(piece.rest_position.x + r.x, piece.rest_position.y + r.y, piece.rest_position.z + r.z, 1);
            const vec3& p = piece.posed_corners[c];
            glVertex3f(piece.position.x + p.x, piece.position.y + p.y, piece.position.z + p.z);
        }
    }
}

// One batch of triangles, broken only where a shard switches face culling (or at every shard).
void shards_draw(const std::vector<shard_draw>& shards, shard_winding winding, bool batch_per_shard) {
    // -1 means a batch is open with culling left as it was. A shard whose cull is negative never
    // breaks a batch. Example: culls 1, 1, -1, 0 give two batches, [1, 1, -1] and [0].
    int culling_state = -2;  // -2: no batch open yet
    for (const shard_draw& s : shards) {
        if (culling_state == -2 || batch_per_shard || (s.cull >= 0 && s.cull != culling_state)) {
            // Culling cannot be switched inside glBegin/glEnd, so the open batch is closed first.
            if (culling_state != -2) glEnd();
            if (s.cull == 1) glEnable(GL_CULL_FACE);
            if (s.cull == 0) glDisable(GL_CULL_FACE);
            glBegin(GL_TRIANGLES);
            culling_state = s.cull >= 0 ? s.cull : -1;
        }
        // A shard without its own colour takes the colour left by the shard before it.
        if (s.coloured) glColor3f(s.r, s.g, s.b);
        if (winding == shard_winding::outward)
            debris_piece_triangles(*s.piece, true, s.hidden);
        else
            shard_faces_with_rest_coordinates(*s.piece, s.hidden, s.outward);
    }
    if (culling_state != -2) glEnd();
}

// The copies of a mesh_copies shape in one draw. GL works out each placement's matrix on the
// texture matrix, exactly as a record's own transform is worked out; the corners and the face
// normals are placed with it here, and the normals left unnormalised, as the vertex programs
// normalise what their object matrix gives them. The object matrix the record handed over stays.
void mesh_copies_draw(const mesh& m, const std::vector<transform_list>& placements) {
    // The static buffers are reused across calls, and their memory stays at the largest draw.
    // glVertexPointer reads them during glDrawArrays below.
    static std::vector<float> corners, normals;
    corners.clear();
    normals.clear();
    // The texture matrix serves as a calculator: it is pushed, reloaded for each placement, read
    // back, and popped at the end.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    for (const transform_list& placement : placements) {
        glLoadIdentity();
        transform_apply(placement);
        GLfloat t[16];  // column-major: element (row r, column c) at 4c + r
        glGetFloatv(GL_TEXTURE_MATRIX, t);
        for (const face_group& group : m.groups)
            for (const quad_face& face : group) {
                // Normals take only the upper 3×3 part of the matrix, so the translation in
                // t[12..14] does not move them.
                const vec3 n = quad_face_normal(face);
                const float nx = t[0] * n.x + t[4] * n.y + t[8] * n.z;
                const float ny = t[1] * n.x + t[5] * n.y + t[9] * n.z;
                const float nz = t[2] * n.x + t[6] * n.y + t[10] * n.z;
                for (const vec3* p : {&face.p0, &face.p1, &face.p2, &face.p3}) {
                    // Every face adds four corners, so two placements of a ten-face mesh give 80
                    // vertices for GL_QUADS.
                    corners.push_back(t[0] * p->x + t[4] * p->y + t[8] * p->z + t[12]);
                    corners.push_back(t[1] * p->x + t[5] * p->y + t[9] * p->z + t[13]);
                    corners.push_back(t[2] * p->x + t[6] * p->y + t[10] * p->z + t[14]);
                    normals.insert(normals.end(), {nx, ny, nz});
                }
            }
    }
    // Restores the texture matrix the record handed over, then returns to the modelview matrix.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawArrays(GL_QUADS, 0, GLsizei(corners.size() / 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // GL's current normal as the copies drawn one by one leave it: the last face's own normal.
    if (!placements.empty())
        for (auto g = m.groups.rbegin(); g != m.groups.rend(); ++g)
            if (!g->empty()) {
                // The groups are searched from the last, skipping empty ones, to find the final
                // face drawn.
                const vec3 n = quad_face_normal(g->back());
                glNormal3f(n.x, n.y, n.z);
                break;
            }
}

// Each vertex sets its own colour, and the last one stays current after glEnd.
void vertices_draw(GLenum primitive, const std::vector<coloured_vertex>& vertices) {
    glBegin(primitive);
    for (const coloured_vertex& v : vertices) {
        glColor3f(v.r, v.g, v.b);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void shape_draw(render_context& ctx, const object_shape& s) {
    switch (s.kind) {
    case shape_kind::none: break;
    case shape_kind::mesh: mesh_draw(*s.source); break;
    case shape_kind::mesh_copies: mesh_copies_draw(*s.source, *s.placements); break;
    case shape_kind::face_group:
        // An out-of-range group draws nothing. The size_t cast also turns a negative group into a
        // huge index, which is skipped the same way.
        if (size_t(s.group) < s.source->groups.size()) draw_face_group(s.source->groups[size_t(s.group)]);
        break;
    case shape_kind::list: glCallList(GLuint(s.list)); break;
    case shape_kind::ribbon:
        switch (s.ribbon) {
        case ribbon_kind::boat_track: draw_boat_track(ctx, *s.path, s.depth); break;
        case ribbon_kind::truck_track: draw_truck_track(ctx, *s.path, s.depth); break;
        case ribbon_kind::rail_track: draw_rail_track(ctx, *s.path, s.depth); break;
        case ribbon_kind::wide_road: draw_wide_road(ctx, *s.path, s.depth); break;
        case ribbon_kind::motor_road: draw_motor_road(ctx, *s.path); break;
        case ribbon_kind::truck_road: draw_truck_road(ctx, *s.path, s.depth); break;
        }
        break;
    case shape_kind::height_field: draw_height_field(ctx, *s.image); break;
    case shape_kind::shards: shards_draw(*s.shards, s.winding, s.batch_per_shard); break;
    case shape_kind::sparks: sparks_draw(s.origin, s.direction, s.time, s.fraction); break;
    case shape_kind::stars: star_dome_draw(*s.dome); break;
    case shape_kind::points: vertices_draw(GL_POINTS, *s.vertices); break;
    case shape_kind::lines: vertices_draw(GL_LINES, *s.vertices); break;
    }
}

// Checks the record-level lists and each part up to part_count. A sprite's list is checked in its
// own submit.
bool overflowed(const object_record& r) {
    if (r.params.full || r.params_after.full) return true;
    for (int k = 0; k < r.part_count; ++k)
        if (r.parts[k].transform.full || r.parts[k].params.full) return true;
    return false;
}

}  // namespace

void submit(render_context& ctx, const object_record& r) {
    // The message is printed once for all object records; overflows after that are skipped
    // silently.
    if (overflowed(r)) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "scene record %s: too many steps for its lists; not drawn\n", r.name);
        told = true;
        return;
    }
    // Priming comes first, so the parameters below go to the program it binds.
    if (r.primed) effect_prime(ctx, r.priming.model_slot, r.priming.texture_a, r.priming.texture_b, r.effect);
    params_apply(ctx, r.params);
    // The fixed-function path draws only parts[0], with its own projection and the viewer's
    // look-at.
    if (r.fixed_function) {
        disable_programs(ctx);
        reset_render_state();
        if (r.projection == record_projection::sky) projection_set(sky_field_of_view, sky_z_near, sky_z_far);
        if (r.projection == record_projection::scene) projection_set(ctx.fov_offset + 65, ctx.z_near, ctx.z_far);
        // The push comes before camera_look, so the pop restores the caller's modelview matrix.
        glPushMatrix();
        camera_look(ctx);
        switch_apply(GL_DEPTH_TEST, r.depth_test);
        if (r.point_size > 0) glPointSize(r.point_size);
        if (r.additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        culling_apply(r.cull);
        const object_part& p = r.parts[0];
        transform_apply(p.transform);
        if (p.coloured) glColor4fv(p.colour);
        shape_draw(ctx, p.shape);
        // Blending is switched off only when this record switched it on.
        if (r.additive) glDisable(GL_BLEND);
        glPopMatrix();
        // The point size is put back to 1 only when asked; otherwise the size set above stays for
        // later draws.
        if (r.point_size_reset) glPointSize(1);
        culling_apply(r.cull_after);
        return;
    }
    culling_apply(r.cull);
    switch_apply(GL_DEPTH_TEST, r.depth_test);
    // A record with no parts only sets culling and depth testing; params_after and cull_after are
    // not applied.
    if (r.part_count == 0) return;
    if (r.texcoord_set) glTexCoord4fv(r.texcoord);
    object_matrix_begin();
    for (int k = 0; k < r.part_count; ++k) {
        const object_part& p = r.parts[k];
        // object_matrix_hand_over leaves the modelview matrix current. Later parts therefore
        // switch back so their steps go onto the texture matrix as the previous part left it,
        // unless they start with an identity step.
        if (k > 0) glMatrixMode(GL_TEXTURE);
        params_apply(ctx, p.params);
        transform_apply(p.transform);
        if (p.coloured) glColor4fv(p.colour);
        object_matrix_hand_over(ctx, r.effect);
        // The winding is treated as clockwise for this shape and then put back to
        // counter-clockwise.
        if (r.mirrored) glFrontFace(GL_CW);
        shape_draw(ctx, p.shape);
        if (r.mirrored) glFrontFace(GL_CCW);
    }
    params_apply(ctx, r.params_after);
    object_matrix_end();
    culling_apply(r.cull_after);
    // Points drawing back at both colour attachments of the bound target.
    if (r.draw_buffers_reset) {
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
        glDrawBuffers(2, buffers);
    }
}

void submit(render_context& ctx, const sprite_record& s) {
    if (s.place.full) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "sprite record: too many placing steps; not drawn\n");
        told = true;
        return;
    }
    if (s.programs_off) disable_programs(ctx);
    // `look` draws under the viewer's look-at with the render state reset, `current` under the
    // caller's modelview, and `screen` with identity matrices, so the placement works in clip
    // coordinates from -1 to 1. The projection stays identity after a screen sprite.
    switch (s.view) {
    case sprite_view::look:
        glPushMatrix();
        camera_look(ctx);
        reset_render_state();
        break;
    case sprite_view::current: glPushMatrix(); break;
    case sprite_view::screen:
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glViewport(0, 0, g_screen.render_width, g_screen.render_height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    }
    if (s.cull_off) glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // glow_blend weights the colour by source alpha; otherwise colours are added unweighted.
    glBlendFunc(s.glow_blend ? GL_SRC_ALPHA : GL_ONE, GL_ONE);
    glColor4fv(s.colour);
    // A negative texture slot draws the sprite untextured.
    if (s.texture >= 0) {
        glEnable(GL_TEXTURE_2D);
        bind_texture(ctx, s.texture);
    }
    // Writes are switched back on after the draw whether or not they were on before.
    if (!s.depth_writes) glDepthMask(GL_FALSE);
    switch_apply(GL_DEPTH_TEST, s.depth_test);
    transform_apply(s.place);
    switch (s.shape) {
    case sprite_shape::billboard: draw_billboard(s.angle, s.width, s.height, s.facing); break;
    // A square from -1 to 1 in the xz plane at y = 0, sized and placed by the record's steps.
    case sprite_shape::ground_quad:
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, 0, -1);
        glTexCoord2f(1, 0);
        glVertex3f(1, 0, -1);
        glTexCoord2f(1, 1);
        glVertex3f(1, 0, 1);
        glTexCoord2f(0, 1);
        glVertex3f(-1, 0, 1);
        glEnd();
        break;
    case sprite_shape::flare_column:
        // Thirty glows running from here towards -z: the first three times as bright, the rest
        // fading and growing to 2.4 times the size along the column.
        for (int i = 0; i < 30; ++i) {
            // Each glow sets its own colour, replacing the record's. Example: at i = 15, w = 0.5
            // and c = 0.5, giving colour (0.015, 0.02, 0.03) at z = -9 and size 1.7 × width.
            const double w = i / 30.0;
            const double c = i == 0 ? 3 : 1 - w;
            glColor3f(float(0.03 * c), float(0.04 * c), float(0.06 * c));
            glPushMatrix();
            glTranslatef(0, 0, float(-0.6 * i));
            const double size = s.width * (1 + 1.4 * w);
            draw_billboard(0, size, size, true);
            glPopMatrix();
        }
        break;
    }
    if (!s.depth_writes) glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}

// The colour is set before either path. A spinning text uses its own position and ignores `place`,
// while an overflowed `place` skips the text without a message.
void submit(render_context& ctx, const text_record& r) {
    glColor3fv(r.colour);
    if (r.spinning) {
        draw_spinning_text(r.model_slot, r.texture, r.program, r.time, ctx, r.x, r.y, r.z, "%s", r.text.c_str());
        return;
    }
    if (r.place.full) return;
    glPushMatrix();
    transform_apply(r.place);
    draw_outline_text(ctx, "%s", r.text.c_str());
    glPopMatrix();
}
