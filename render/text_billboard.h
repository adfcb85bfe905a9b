// Small drawing primitives every scene shares: the textured camera-facing quad (sprites, glows,
// full-screen passes), extruded 3D text from the outline font's display lists, the spinning text
// of the game drawn through a shader effect.
//
// The font is built once at start-up into 256 display lists from font_list_base (codes 0..122
// hold glyphs, 123..255 are empty) with metrics in ctx.glyph_metrics. If the font cannot be
// built an error is printed and text draws nothing. Text longer than its buffer (255 characters
// for draw_outline_text, 239 for draw_spinning_text) is cut. Main thread only.
#pragma once

#include <cstdint>

struct render_context;

// Modifies the current modelview matrix (callers push and pop around it) and draws one quad
// (-1,-1)..(1,1). face_camera drops the inherited rotation and scale but keeps the position.
// A negative (or zero) x scale mirrors the texture left to right.
void draw_billboard(const double& angle, const double& x_scale, const double& y_scale,
                    bool face_camera);
// Bold Arial (Liberation Sans Bold), extruded by 0.1, into 256 display lists.
void build_outline_font(render_context& ctx);
// Draws the formatted string centred at the current modelview position.
void draw_outline_text(render_context& ctx, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The x offset at which draw_outline_text starts the string: -sum/2 + 0.03 n.
double outline_text_start(const render_context& ctx, const char* text);
// Letters turning one by one through program pair p, p + 1 (see the game).
void draw_spinning_text(int model_slot, int32_t texture_slot, int program, double a,
                        render_context& ctx, double x, double y, double z, const char* format,
                        ...) __attribute__((format(printf, 9, 10)));
