/*
 * Draws the overlay panel in two passes over the same lines: first it measures each line with the
 * font's per-glyph advances to size a dark rectangle to the widest line, then it draws the letters
 * through the font's display lists. Everything is laid out in window pixels under a pushed
 * orthographic projection. Attributes and the projection, modelview and texture matrices are
 * pushed before drawing and popped at the end, so the caller's state returns unchanged.
 */
#include "render/overlay_panel.h"

#include <algorithm>
#include <cstdint>

#include "platform/gl_api.h"
#include "render/render_context.h"
#include "render/shader_effects.h"

namespace {

// Width in em units: the sum of each character's advance. The cast to uint8_t keeps codes above
// 127 at indices 128..255; codes the font never filled keep an advance of 0.
double line_width(const render_context& ctx, const std::string& line) {
    double sum = 0;
    for (char c : line) sum += ctx.glyph_metrics[uint8_t(c)].cell_inc_x;
    return sum;
}

}  // namespace

void overlay_panel_draw(render_context& ctx, const std::vector<std::string>& lines, int window_w,
                        int window_h) {
    if (lines.empty() || window_w <= 0 || window_h <= 0) return;
    // A letter height that reads on a small window and does not cover a large one.
    const double em = std::clamp(window_h / 36.0, 11.0, 28.0);
    // Example: a 720-pixel window gives em 20, a line step of 25 and a margin of 10; a 200-pixel
    // window clamps em to 11.
    const double line_step = 1.25 * em, margin = 0.5 * em;
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line_width(ctx, line) * em);
    // The height is one step per line plus a single margin below the last baseline: three lines at
    // em 20 give 3 * 25 + 10 = 85 pixels.
    const double panel_w = widest + 2 * margin, panel_h = lines.size() * line_step + margin;

    // glPopAttrib at the end undoes the enables, blend settings, colour, viewport and draw buffer
    // set from here on.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Programs are disabled so that the fixed-function colours below reach the screen.
    disable_programs(ctx);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, window_w, window_h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixels with y downwards, as the panel is laid out; letters are flipped back upright below.
    glOrtho(0, window_w, window_h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The texture matrix is pushed and reset as well, then popped at the end.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);

    glColor4f(0, 0, 0, 0.6f);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(panel_w, 0);
    glVertex2d(panel_w, panel_h);
    glVertex2d(0, panel_h);
    glEnd();

    // Without the font's lists the list numbers would name other display lists.
    if (ctx.font_list_base != 0) {
        glColor4f(1, 1, 1, 1);
        glListBase(ctx.font_list_base);
        for (size_t i = 0; i < lines.size(); ++i) {
            glPushMatrix();
            // The baseline of line i sits (i + 1) line steps from the top. The negative y scale
            // turns glyphs built with y up into upright letters under the y-down projection.
            glTranslated(margin, (i + 1) * line_step, 0);
            glScaled(em, -em, 1);
            // With the list base set, each byte c of the line calls display list font_list_base +
            // c.
            glCallLists(GLsizei(lines[i].size()), GL_UNSIGNED_BYTE, lines[i].data());
            glPopMatrix();
        }
    }

    // The matrices are popped mode by mode, ending in modelview mode, before the attributes are
    // restored.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
