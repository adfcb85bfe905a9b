/*
 * Draws one loaded model through a program pair p and p + 1 using client vertex arrays.
 * draw_lit_mesh sets the viewer's view on the modelview stack, binds both programs and gives p the
 * camera, light and matrices. It then hands off to draw_model_arrays, which resets the
 * client-array state, binds per-mesh arrays and samplers on p + 1, builds each mesh's transform on
 * the texture matrix and issues glDrawElements. Both functions leave the texture matrix at
 * identity with modelview as the current matrix mode.
 */
#include "render/lit_mesh.h"

#include "platform/gl_api.h"

#include "base/camera_rig.h"
#include "render/render_context.h"
#include "render/shader_effects.h"

// Only draw_model_arrays adds to it, once per glDrawElements call; nothing in this file resets it.
lit_mesh_counters g_lit_mesh;

namespace {

// Multiplies the current matrix by the rig's view, so callers load or push the matrix they want it
// applied to.
void look_at(const camera_rig& rig) {
    gluLookAt(rig.eye.x, rig.eye.y, rig.eye.z, rig.target.x, rig.target.y, rig.target.z, rig.up.x,
              rig.up.y, rig.up.z);
}

// Gives a sampler of slot's program an already resolved texture name.
void set_sampler(render_context& ctx, int slot, int cell, const char* name, uint32_t texture) {
    shader_param param = get_param(ctx, slot, cell, name);
    shader_param_set_texture(param, texture);
    shader_param_enable_texture(param);
}

// Ends with modelview current, which the later matrix calls in both functions rely on.
void reset_texture_matrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

// viewer and light are dereferenced unchecked, so both must be non-null. The viewer's view stays
// on the modelview stack through the draw and is popped at the end.
void draw_lit_mesh(render_context& ctx, int model_slot, int32_t texture_a, int32_t texture_b,
                   int program, const camera_rig* viewer, const camera_rig* light,
                   double anim_time) {
    const int p = program;
    glPushMatrix();
    glLoadIdentity();
    look_at(*viewer);

    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    disable_programs(ctx);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // View and light parameters below go to p, while the samplers set in draw_model_arrays go to p
    // + 1.
    bind_program(ctx, p);
    bind_program(ctx, p + 1);
    enable_profile(ctx.fragment_profile);
    enable_profile(ctx.vertex_profile);

    // The viewer rig only places the view; the eye handed to the programs is the context's camera.
    get_param(ctx, p, 1, "CameraPos");
    set_param_vec3(ctx, p, 1, ctx.camera.eye.x, ctx.camera.eye.y, ctx.camera.eye.z);
    get_param(ctx, p, 2, "LightPos");
    set_param_vec3(ctx, p, 2, light->eye.x, light->eye.y, light->eye.z);

    // Light projection into [0, 1] texture space; it stays on the texture matrix while drawing.
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Maps clip coordinates [-1, 1] into [0, 1]: x = -1 gives 0.5 + 0.5 × -1 = 0, and x = 1 gives
    // 1.
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    // The light's field of view in degrees is 75 plus the context's offset.
    gluPerspective(ctx.fov_offset + 75, ctx.light_aspect, ctx.z_near, ctx.z_far);
    look_at(*light);
    // Read while the texture matrix is current, so cell 6 receives the light projection just
    // built.
    set_param_texture_matrix(ctx, p, 6);
    glMatrixMode(GL_MODELVIEW);
    // Pops the modelview matrix pushed before the mode switch, not the texture matrix.
    glPopMatrix();

    glPushMatrix();
    // Taken after look_at, so the matrix includes the viewer's view.
    set_param_mvp(ctx, p, 5);
    draw_model_arrays(ctx, model_slot, lit_mesh_normals | lit_mesh_fixed_textures | lit_mesh_materials,
                      anim_time, texture_name(ctx, texture_a), texture_name(ctx, texture_b), p);
    glPopMatrix();
    disable_programs(ctx);
    glPopMatrix();
    reset_texture_matrix();
}

// Starts by disabling every client array, lighting and texturing, so state left by earlier draws
// cannot leak in; flags then turn on only what they ask for.
void draw_model_arrays(render_context& ctx, int model_slot, int flags, double anim_time,
                       uint32_t texture_a, uint32_t texture_b, int program) {
    const int p = program;
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    glEnableClientState(GL_VERTEX_ARRAY);
    if (flags & lit_mesh_normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnable(GL_LIGHTING);
    }
    if (flags & lit_mesh_fixed_textures) {
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        set_sampler(ctx, p + 1, 7, "decal", texture_a);
        set_sampler(ctx, p + 1, 9, "light", texture_b);
    }

    const model_3ds& model = ctx.models[model_slot];
    const float t = float(anim_time);
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        const model_mesh& mesh = model.meshes[i];
        if ((flags & lit_mesh_materials) && i < model.material_numbers.size()) {
            // Example: model_slot 2 with material number 3 gives s = 100203, so "texture" reads
            // slot 100253 and "texture2" reads slot 100203.
            int32_t s = model.material_numbers[i] + 100 * model_slot + 100000;
            // A negative material number keeps the previous mesh's maps.
            if (s >= 100000) {
                set_param_texture(ctx, p + 1, 8, "texture", s + 50);
                set_param_texture(ctx, p + 1, 9, "texture2", s);
            }
        }

        // Example: 30 position floats give 10 vertices, which need at least 20 texcoord floats and
        // 30 normal and tangent floats.
        const size_t vertex_count = mesh.positions.size() / 3;
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        // A mesh without one of its arrays must not let GL read past the end of another's.
        if (flags & lit_mesh_fixed_textures) {
            glClientActiveTexture(GL_TEXTURE0);
            if (mesh.texcoords.size() >= vertex_count * 2 && vertex_count > 0) {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, 0, mesh.texcoords.data());
            } else {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        if (flags & lit_mesh_normals) {
            if (mesh.normals.size() >= vertex_count * 3 && vertex_count > 0) {
                glEnableClientState(GL_NORMAL_ARRAY);
                glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
            } else {
                glDisableClientState(GL_NORMAL_ARRAY);
            }
            // Tangents go to the vertex program as three-component texture coordinates on unit 1.
            glClientActiveTexture(GL_TEXTURE1);
            if (mesh.tangents.size() >= vertex_count * 3 && vertex_count > 0) {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(3, GL_FLOAT, 0, mesh.tangents.data());
            } else {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            glClientActiveTexture(GL_TEXTURE0);
        }

        // The mesh's own transform goes to the vertex program through the texture matrix.
        glPushMatrix();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(ctx.model_translate.x, ctx.model_translate.y, ctx.model_translate.z);
        glRotatef(GLfloat(ctx.model_angle), ctx.model_axis.x, ctx.model_axis.y, ctx.model_axis.z);
        float position[3] = {0, 0, 0};
        float rotation[4] = {0, 0, 1, 0};
        model_key_position(model, int(i), t, position);
        model_key_rotation(model, int(i), t, rotation);
        glTranslatef(position[0], position[1], position[2]);
        // Key and fixed rotations are stored in radians, but glRotatef takes degrees; an angle of
        // π/2 becomes 90.
        const float to_degrees = float(180.0 / 3.14159265358979323846);
        glRotatef(rotation[3] * to_degrees, rotation[0], rotation[1], rotation[2]);
        glRotatef(mesh.fixed_rotation[3] * to_degrees, mesh.fixed_rotation[0],
                  mesh.fixed_rotation[1], mesh.fixed_rotation[2]);
        // GL post-multiplies, so a vertex is scaled first, then shifted by the pivot, then turned
        // by the fixed and key rotations, moved by the key position, and finally placed by the
        // context's model rotation and translation.
        glTranslatef(mesh.pivot[0], mesh.pivot[1], mesh.pivot[2]);
        glScalef(ctx.model_scale.x, ctx.model_scale.y, ctx.model_scale.z);
        // Captured while the texture matrix is current, so cell 14 receives the whole per-mesh
        // transform.
        set_param_texture_matrix(ctx, p, 14);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();

        // Slot 0 sets all its arrays and parameters but issues no draw.
        if (model_slot > 0) {
            // Example: 100 triangles with draw_fraction 0.5 give 150 indices, which is 50 whole
            // triangles.
            int32_t count = int32_t(float(mesh.triangle_count) * ctx.draw_fraction * 3.0f);
            // Never past the end of the index array, whatever the fraction.
            if (count > int32_t(mesh.indices.size())) count = int32_t(mesh.indices.size());
            if (count < 0) count = 0;
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, mesh.indices.data());
            ++g_lit_mesh.draw_calls;
            g_lit_mesh.indices_issued += count;
        }
    }

    // Unit 2 is also disabled, although this function never enables it.
    glClientActiveTexture(GL_TEXTURE2);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    reset_texture_matrix();
}
