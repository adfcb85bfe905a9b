#include "render/render_context.h"

#include <GL/glew.h>

render_context g_render;

void bind_texture(const render_context& ctx, int32_t slot) {
    glBindTexture(GL_TEXTURE_2D, texture_name(ctx, slot));
}
