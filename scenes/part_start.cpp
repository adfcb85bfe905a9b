#include "scenes/part_start.h"

#include "platform/gl_api.h"

#include "base/show_config.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/text_billboard.h"
#include "render/texture_loader.h"
#include "sequence/scene_kit.h"

std::vector<scene_asset> part_start::assets() { return {texture("textures/theloader.jpg", image_base + 10)}; }

void part_start::load_scene(render_context& ctx) { scene_assets_load(ctx, assets()); }

void part_start::run_frame(double*, render_context& ctx, frame_state*) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    bind_screen(ctx);
    const int32_t w = g_screen.render_width, h = g_screen.render_height;
    glViewport(0, 0, w, h);

    projection_set(ctx.fov_offset + 65, 1.0, 100.0);
    glLoadIdentity();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // A 6.6-unit square 5 units away at 65 degrees slightly overfills the screen height; the
    // picture is stretched to the square whatever its proportions.
    glEnable(GL_TEXTURE_2D);
    bind_texture(ctx, image_base + 10);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    draw_billboard(0.0, 3.3, 3.3, true);

    glPopMatrix();
    glPopAttrib();
    glFlush();
}
