/*
 * Defines the program's single render context and thin helpers around it: binding a texture slot
 * through the context's slot table, and setting or applying the viewer's camera rig.
 */
#include "render/render_context.h"

#include "platform/gl_api.h"

render_context g_render;

void bind_texture(const render_context& ctx, int32_t slot) {
    glBindTexture(GL_TEXTURE_2D, texture_name(ctx, slot));
}

void camera_set(render_context& ctx, const double& ex, const double& ey, const double& ez,
                const double& tx, const double& ty, const double& tz,
                const double& ux, const double& uy, const double& uz) {
    camera_rig_set(ctx.camera, ex, ey, ez, tx, ty, tz, ux, uy, uz);
}

void camera_apply(const render_context& ctx) {
    const camera_rig& c = ctx.camera;
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x, c.up.y, c.up.z);
}
