// Outline font glyphs as OpenGL display lists: the glyph outlines of a TrueType face (found with
// fontconfig, read with FreeType), flattened to line segments, the faces tessellated with the GLU
// tessellator and extruded towards -z, one display list per character code that ends by
// advancing the modelview matrix by the glyph's cell increment.
//
// Units: the em square is 1 (a glyph of a 1-unit font is about 0.7 high). The front face lies at
// z = 0, the back face at z = -extrusion. Codes without a glyph in the face get an empty list
// and zero metrics.
//
// Failure: returns false after printing the reason when the face cannot be found or read; the
// lists are then left empty and the metrics zero. Needs a current GL context; main thread only.
#pragma once

#include <cstdint>
#include <string>

struct outline_glyph_metrics {
    float blackbox_x = 0, blackbox_y = 0;  // size of the glyph's bounding box
    float origin_x = 0, origin_y = 0;      // upper-left corner of the box from the pen position
    float cell_inc_x = 0, cell_inc_y = 0;  // pen advance
};

// Builds display lists list_base + c for c in [first, first + count). deviation is the largest
// chord distance from the curves, in the face's design units (0 means one design unit).
bool outline_font_build(const char* family, bool bold, uint32_t list_base, int first, int count,
                        float deviation, float extrusion, outline_glyph_metrics* metrics);
// The font file that family and weight resolve to ("" when none).
std::string outline_font_file(const char* family, bool bold);
