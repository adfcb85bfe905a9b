// A small stroke font for writing titles into generated textures (there is no font library in
// the generator). Glyphs are polylines on a grid with the baseline at 0, capitals 6 units high
// and lower case 4; they are drawn as round-ended strokes with anti-aliased edges.
//
//   std::vector<float> mask(w * h);
//   text_style style{96.0, 9.0};                   // capitals 96 px high, strokes 9 px wide
//   double x = (w - text_width("Talvera", style)) / 2;
//   text_draw(mask, w, h, "Talvera", x, 300, style);
//   picture.mask_over(mask, {1, 1, 1});
//
// Covers A-Z, a-z, 0-9, space and . , : ; - ' ! ? / & ( ) +; any other
// character draws as a small box so a missing glyph is seen, never skipped. Coverage is
// combined with max, so overlapping strokes do not get brighter. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

struct text_style {
    double size = 32.0;     // capital height in pixels
    double stroke = 3.0;    // stroke width in pixels
    double spacing = 1.4;   // gap between glyphs, in grid units (a capital is 6 units high)
    double slant = 0.0;     // x shift per unit of height (0.2 leans right)
};

// Advance width of `text` in pixels.
double text_width(const std::string& text, const text_style& style);

// Draws `text` with its baseline at y = `baseline` and its left edge at `x` into `mask`
// (width * height floats, row 0 at the top).
void text_draw(std::vector<float>& mask, int width, int height, const std::string& text, double x,
               double baseline, const text_style& style);
