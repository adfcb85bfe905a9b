#include "render/text_billboard.h"

#include "platform/gl_api.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/display_list_names.h"
#include "platform/outline_font.h"
#include "render/lit_mesh.h"
#include "render/render_context.h"
#include "render/shader_effects.h"

namespace {

// The face the show's text was designed with; fontconfig resolves it to a metric-compatible face.
const char* const font_family = "Arial";
constexpr int font_list_count = 256;
constexpr int font_glyph_count = 123;  // codes 0..122 carry glyphs, the rest stay empty
// Largest chord distance of the flattened curves, in the face's design units.
constexpr float font_deviation = 10.001f;
constexpr float font_extrusion = 0.1f;

}  // namespace

void draw_billboard(const double& angle, const double& x_scale, const double& y_scale,
                    bool face_camera) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Keep the position, drop rotation and scale.
    m[0] = 1, m[1] = 0, m[2] = 0;
    m[4] = 0, m[5] = 1, m[6] = 0;
    m[8] = 0, m[9] = 0, m[10] = 1;
    if (face_camera) glLoadMatrixf(m);
    glRotatef(GLfloat(angle), 0, 0, 1);
    glScalef(GLfloat(std::fabs(x_scale)), GLfloat(y_scale), 0);
    bool mirrored = !(x_scale > 0);
    glBegin(GL_QUADS);
    glTexCoord2f(mirrored ? 1.f : 0.f, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(mirrored ? 0.f : 1.f, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(mirrored ? 0.f : 1.f, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(mirrored ? 1.f : 0.f, 1);
    glVertex3f(-1, 1, 0);
    glEnd();
}

void build_outline_font(render_context& ctx) {
    // Names of its own: a block from glGenLists could be the names some meshes compile into
    // later, which would turn letters into meshes.
    ctx.font_list_base = font_list_names;
    outline_glyph_metrics metrics[font_glyph_count];
    outline_font_build(font_family, true, ctx.font_list_base, 0, font_glyph_count, font_deviation,
                       font_extrusion, metrics);
    for (int c = 0; c < font_list_count; ++c) {
        glyph_metrics_record& r = ctx.glyph_metrics[c];
        r = glyph_metrics_record{};
        if (c < font_glyph_count) {
            r.blackbox_x = metrics[c].blackbox_x;
            r.blackbox_y = metrics[c].blackbox_y;
            r.origin_x = metrics[c].origin_x;
            r.origin_y = metrics[c].origin_y;
            r.cell_inc_x = metrics[c].cell_inc_x;
            r.cell_inc_y = metrics[c].cell_inc_y;
        } else {
            glNewList(ctx.font_list_base + uint32_t(c), GL_COMPILE);
            glEndList();
        }
    }
}

double outline_text_start(const render_context& ctx, const char* text) {
    double sum = 0;
    size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) sum += ctx.glyph_metrics[uint8_t(text[i])].cell_inc_x;
    return -sum / 2 + 0.06 * double(n) * 0.5;
}

void draw_outline_text(render_context& ctx, const char* format, ...) {
    glPushMatrix();
    if (!format) {
        glPopMatrix();
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    size_t n = std::strlen(text);
    // Codes are looked up as unsigned bytes; codes above 122 have zero metrics and empty lists.
    float sum = 0;
    for (size_t i = 0; i < n; ++i) sum += ctx.glyph_metrics[uint8_t(text[i])].cell_inc_x;
    glTranslatef(-sum / 2, 0, 0);
    glTranslatef(0.06f * float(n) * 0.5f, 0, 0);
    glPushAttrib(GL_LIST_BIT);
    glListBase(ctx.font_list_base);
    for (size_t i = 0; i < n; ++i) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glCallList(ctx.font_list_base + uint8_t(text[i]));
        glPopAttrib();
        // Each letter sits a little closer to its predecessor than the font spaces it.
        glTranslatef(-0.01f, 0, 0);
    }
    glPopAttrib();
    glPopMatrix();
}

void draw_spinning_text(int model_slot, int32_t texture_slot, int program, double a,
                        render_context& ctx, double x, double y, double z, const char* format,
                        ...) {
    const int p = program;
    ctx.draw_fraction = 0;
    ctx.model_angle = 0;
    ctx.model_axis = vec3_make(0.2f, -0.3f, 1.0f);
    ctx.model_scale = vec3_make(1, 1, 1);
    // With nothing drawn this only loads the camera, light and matrix parameters of p.
    camera_rig viewer = ctx.camera;
    draw_lit_mesh(ctx, model_slot, texture_slot, texture_slot, p, &viewer, &ctx.light,
                  ctx.anim_time);
    ctx.draw_fraction = 1;
    ctx.model_scale = vec3_make(1, 1, 1);

    bind_program(ctx, p);
    bind_program(ctx, p + 1);
    enable_programs(ctx);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    set_param_texture_matrix(ctx, p, 14);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!format) {
        glPopMatrix();
        glPopMatrix();
        return;
    }
    char text[240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    glPushAttrib(GL_LIST_BIT);
    glListBase(ctx.font_list_base);
    double pen = -10;
    for (size_t i = 0; text[i]; ++i) {
        if (i > 0) pen += 0.9 * ctx.glyph_metrics[uint8_t(text[i - 1])].cell_inc_x;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(GLfloat(x), GLfloat(y), GLfloat(z));
        glScalef(-15, 15, 15);
        glTranslatef(GLfloat(pen), 0, 0);
        // One full turn in the first half of every 4 s, each letter 0.3 s after the one before.
        double u = ((a + 100000) - 0.3 * double(i)) * 0.25;
        double f = u - std::trunc(u);
        double v = std::fmin(std::fmax(2 * f, 0.0), 1.0);
        double angle = a < 0.1 ? 0 : 360 * v;
        glTranslatef(0.3f, 0.3f, 0);
        glRotatef(GLfloat(angle), 0, 1, 0.3f);
        glTranslatef(-0.3f, -0.3f, 0);
        set_param_texture_matrix(ctx, p, 14);
        glMatrixMode(GL_MODELVIEW);
        glCallList(ctx.font_list_base + uint8_t(text[i]));
        glPopAttrib();
        glTranslatef(-0.01f, 0, 0);
    }
    glPopAttrib();
    glPopMatrix();
    glPopMatrix();
}

