/*
 * Draws text as anti-aliased strokes into a caller-owned float coverage mask. Each character is
 * looked up in a table of polyline glyphs laid out on a grid 6 units tall. text_draw scales that
 * grid by style.size / 6, shears it by style.slant and flips y so the baseline sits at a pixel
 * row. Every segment is then stamped as a round-capped line of half the stroke width. text_width
 * measures the same layout, so callers can size or centre a line before drawing it.
 */
#include "tools/assetgen/vector_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// width is the glyph's advance in grid units, not counting spacing. strokes are polylines: points
// are "x y", separated by ',' within a stroke, and ';' starts a new stroke.
struct glyph {
    char code;
    double width;
    const char* strokes;  // "x y,x y,...;x y,..." with y up from the baseline
};

// O-like bowls are drawn as octagons: at these sizes they read as round letters.
const glyph glyphs[] = {
    {'A', 4, "0 0,2 6,4 0;0.7 2,3.3 2"},
    {'B', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3;3 3,4 2,4 1,3 0,0 0"},
    {'C', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1"},
    {'D', 4, "0 0,0 6,2.5 6,4 4.5,4 1.5,2.5 0,0 0"},
    {'E', 4, "4 6,0 6,0 0,4 0;0 3,3 3"},
    {'F', 4, "4 6,0 6,0 0;0 3,3 3"},
    {'G', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1,4 3,2 3"},
    {'H', 4, "0 0,0 6;4 0,4 6;0 3,4 3"},
    {'I', 2, "0 6,2 6;1 6,1 0;0 0,2 0"},
    {'J', 4, "4 6,4 1,3 0,1 0,0 1"},
    {'K', 4, "0 0,0 6;4 6,0 2;1.3 3.3,4 0"},
    {'L', 4, "0 6,0 0,4 0"},
    {'M', 5, "0 0,0 6,2.5 2.5,5 6,5 0"},
    {'N', 4, "0 0,0 6,4 0,4 6"},
    {'O', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0"},
    {'P', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3"},
    {'Q', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0;2.5 1.5,4 -0.5"},
    {'R', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3;2 3,4 0"},
    {'S', 4, "4 5,3 6,1 6,0 5,0 4,1 3,3 3,4 2,4 1,3 0,1 0,0 1"},
    {'T', 4, "0 6,4 6;2 6,2 0"},
    {'U', 4, "0 6,0 1,1 0,3 0,4 1,4 6"},
    {'V', 4, "0 6,2 0,4 6"},
    {'W', 5, "0 6,1.2 0,2.5 4,3.8 0,5 6"},
    {'X', 4, "0 0,4 6;0 6,4 0"},
    {'Y', 4, "0 6,2 3,4 6;2 3,2 0"},
    {'Z', 4, "0 6,4 6,0 0,4 0"},
    {'a', 3.5, "0.5 4,2.7 4,3.5 3.2,3.5 0;3.5 2.2,1 2.2,0 1.4,0 0.8,0.8 0,2.5 0,3.5 0.8"},
    {'b', 3.5, "0 6,0 0;0 3,1 4,2.5 4,3.5 3,3.5 1,2.5 0,1 0,0 1"},
    {'c', 3.5, "3.5 3.2,2.7 4,1 4,0 3,0 1,1 0,2.7 0,3.5 0.8"},
    {'d', 3.5, "3.5 6,3.5 0;3.5 3,2.5 4,1 4,0 3,0 1,1 0,2.5 0,3.5 1"},
    {'e', 3.5, "0 2,3.5 2,3.5 3,2.5 4,1 4,0 3,0 1,1 0,2.7 0,3.5 0.6"},
    {'f', 3, "3 6,2 6,1.2 5.2,1.2 0;0 4,2.6 4"},
    {'g', 3.5, "3.5 4,3.5 -1,2.5 -2,1 -2,0.2 -1.4;3.5 3,2.5 4,1 4,0 3,0 1,1 0,2.5 0,3.5 1"},
    {'h', 3.5, "0 6,0 0;0 3,1 4,2.5 4,3.5 3,3.5 0"},
    {'i', 1, "0.5 4,0.5 0;0.5 5.5,0.5 5.6"},
    {'j', 2, "1.5 4,1.5 -1,0.8 -2,0 -2;1.5 5.5,1.5 5.6"},
    {'k', 3.5, "0 6,0 0;3.3 4,0 1.4;1.1 2.2,3.5 0"},
    {'l', 1.5, "0.3 6,0.3 0.8,1 0,1.5 0"},
    {'m', 5, "0 4,0 0;0 3,0.8 4,1.7 4,2.5 3,2.5 0;2.5 3,3.3 4,4.2 4,5 3,5 0"},
    {'n', 3.5, "0 4,0 0;0 3,1 4,2.5 4,3.5 3,3.5 0"},
    {'o', 3.5, "1 0,0 1,0 3,1 4,2.5 4,3.5 3,3.5 1,2.5 0,1 0"},
    {'p', 3.5, "0 4,0 -2;0 3,1 4,2.5 4,3.5 3,3.5 1,2.5 0,1 0,0 1"},
    {'q', 3.5, "3.5 4,3.5 -2;3.5 3,2.5 4,1 4,0 3,0 1,1 0,2.5 0,3.5 1"},
    {'r', 3, "0 4,0 0;0 2.4,1.4 4,3 4"},
    {'s', 3.5, "3.5 3.4,2.6 4,0.9 4,0 3.2,0.8 2.2,2.7 1.8,3.5 0.9,2.6 0,0.9 0,0 0.6"},
    {'t', 3, "1.2 5.5,1.2 0.8,2 0,3 0;0 4,2.8 4"},
    {'u', 3.5, "0 4,0 1,1 0,2.5 0,3.5 1;3.5 4,3.5 0"},
    {'v', 3.5, "0 4,1.75 0,3.5 4"},
    {'w', 5, "0 4,1.2 0,2.5 3,3.8 0,5 4"},
    {'x', 3.5, "0 4,3.5 0;0 0,3.5 4"},
    {'y', 3.5, "0 4,1.75 0;3.5 4,1 -2,0 -2"},
    {'z', 3.5, "0 4,3.5 4,0 0,3.5 0"},
    {'0', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0"},
    {'1', 3, "0.5 4.8,2 6,2 0;0.5 0,3 0"},
    {'2', 4, "0 5,1 6,3 6,4 5,4 4,0 0,4 0"},
    {'3', 4, "0 5,1 6,3 6,4 5,4 4,3 3,4 2,4 1,3 0,1 0,0 1;1.5 3,3 3"},
    {'4', 4, "3 0,3 6,0 2,4 2"},
    {'5', 4, "4 6,0 6,0 3.3,3 3.5,4 2.5,4 1,3 0,1 0,0 1"},
    {'6', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1,4 2,3 3,1 3,0 2"},
    {'7', 4, "0 6,4 6,1.5 0"},
    {'8', 4, "1 3,0 4,0 5,1 6,3 6,4 5,4 4,3 3,1 3,0 2,0 1,1 0,3 0,4 1,4 2,3 3"},
    {'9', 4, "0 1,1 0,3 0,4 1,4 5,3 6,1 6,0 5,0 4,1 3,3 3,4 4"},
    {'.', 0.5, "0.25 0,0.25 0.1"},
    {',', 1, "0.6 0.3,0 -1.2"},
    {':', 0.5, "0.25 0,0.25 0.1;0.25 3.5,0.25 3.6"},
    {';', 1, "0.6 0.3,0 -1.2;0.6 3.5,0.6 3.6"},
    {'-', 3, "0.3 2.5,2.7 2.5"},
    {'\'', 0.5, "0.25 6,0.25 4.5"},
    {'!', 0.5, "0.25 6,0.25 2;0.25 0,0.25 0.1"},
    {'?', 4, "0 5,1 6,3 6,4 5,4 4,2 2.8,2 2;2 0,2 0.1"},
    {'/', 3, "0 -0.5,3 6.5"},
    {'&', 4.5, "4.5 0,1 4.5,1 5.4,1.8 6,2.8 5.6,3 4.8,0 2,0 1,1 0,2.5 0,4.3 2.4"},
    {'(', 1.5, "1.5 6.5,0.3 4.5,0 2.5,0.3 0.5,1.5 -1"},
    {')', 1.5, "0 6.5,1.2 4.5,1.5 2.5,1.2 0.5,0 -1"},
    {'+', 3, "0 2.5,3 2.5;1.5 1,1.5 4"},
};

// Drawn as an open box 3 units wide for any character the table lacks. Its code is never compared,
// because the table's own '?' is found first.
const glyph missing_glyph = {'?', 3, "0 0,0 6,3 6,3 0,0 0"};

// Space has no strokes, only an advance of 2.5 units. Other characters are found by a linear scan,
// first match wins.
const glyph& glyph_find(char c) {
    if (c == ' ') {
        static const glyph space = {' ', 2.5, ""};
        return space;
    }
    for (const glyph& g : glyphs)
        if (g.code == c) return g;
    return missing_glyph;
}

struct point2 {
    double x, y;
};

// Starts with one empty stroke, so an empty string yields a single stroke with no points, which
// draws nothing.
std::vector<std::vector<point2>> strokes_parse(const char* text) {
    std::vector<std::vector<point2>> strokes(1);
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        // strtod skips leading whitespace, which is what lets the space between x and y act as a
        // separator.
        const double x = std::strtod(p, &end);
        // Stops at the first token that is not a number, so trailing junk ends parsing instead of
        // looping.
        if (end == p) break;
        p = end;
        const double y = std::strtod(p, &end);
        p = end;
        strokes.back().push_back({x, y});
        if (*p == ',') {
            ++p;
        } else if (*p == ';') {
            ++p;
            strokes.emplace_back();
        }
    }
    return strokes;
}

// mask is row-major, width x height, and must already hold width * height values. Pixels outside
// the image are skipped by clamping the bounding box, which is padded by radius + 1 so the soft
// edge fits.
void segment_draw(std::vector<float>& mask, int width, int height, point2 a, point2 b, double radius) {
    const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - radius - 1)));
    const int x1 = std::min(width - 1, int(std::ceil(std::max(a.x, b.x) + radius + 1)));
    const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - radius - 1)));
    const int y1 = std::min(height - 1, int(std::ceil(std::max(a.y, b.y) + radius + 1)));
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            // Projects the pixel centre onto the segment and clamps to the ends, giving round
            // caps. A zero-length segment falls back to its start point, so it draws a dot.
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            // Gives a one-pixel soft edge. With radius 1, a pixel centre 1.2 away gets 1 - 1.2 +
            // 0.5 = 0.3, and one at distance 0.5 or less is fully covered.
            const float coverage = float(std::clamp(radius - d + 0.5, 0.0, 1.0));
            float& m = mask[size_t(y) * width + x];
            // Taking the maximum rather than summing keeps joints and crossings from darkening
            // past full coverage.
            m = std::max(m, coverage);
        }
}

}  // namespace

// Adds spacing only between glyphs, and one full stroke for the half stroke overhanging each end.
// For "AB" at size 12, spacing 1, stroke 2: unit 2, widths (4 + 4) * 2 = 16, one gap 2, plus 2
// gives 20.
double text_width(const std::string& text, const text_style& style) {
    const double unit = style.size / 6.0;
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        w += glyph_find(text[i]).width * unit;
        if (i + 1 < text.size()) w += style.spacing * unit;
    }
    return w + style.stroke;
}

void text_draw(std::vector<float>& mask, int width, int height, const std::string& text, double x,
               double baseline, const text_style& style) {
    const double unit = style.size / 6.0;
    // Offsetting by half a stroke puts the left edge of ink at x, matching the stroke allowance in
    // text_width.
    double pen = x + style.stroke * 0.5;
    for (char c : text) {
        const glyph& g = glyph_find(c);
        for (const auto& stroke : strokes_parse(g.strokes)) {
            auto place = [&](point2 p) {
                // Image y grows downward, so grid y is subtracted from the baseline. slant shifts
                // each point right in proportion to its height, so the glyph leans.
                return point2{pen + (p.x + style.slant * p.y) * unit, baseline - p.y * unit};
            };
            if (stroke.size() == 1) segment_draw(mask, width, height, place(stroke[0]), place(stroke[0]), style.stroke * 0.5);
            for (size_t i = 1; i < stroke.size(); ++i)
                segment_draw(mask, width, height, place(stroke[i - 1]), place(stroke[i]), style.stroke * 0.5);
        }
        // Advances by spacing after every glyph, including the last. Only text_width leaves out
        // that trailing gap.
        pen += (g.width + style.spacing) * unit;
    }
}
