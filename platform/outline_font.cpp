/*
 * Turns glyphs of a system font into extruded 3D text compiled as OpenGL display lists. Fontconfig
 * picks the file, FreeType loads each glyph unscaled in design units, the flattener turns its
 * lines and Bezier curves into closed polylines, the GLU tessellator splits their filled area into
 * triangles, and emit_glyph draws front and back faces plus side walls scaled to em units. Each
 * code in [first, first + count) gets list list_base + code, ending with a translate by its
 * advance, and a metrics slot. A current compatibility-profile context is needed for glNewList and
 * glBegin.
 */
#include "platform/outline_font.h"

#include "platform/gl_api.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

using point = std::array<double, 2>;
using contour = std::vector<point>;

// Flattening state for FT_Outline_Decompose: points in design units.
struct flattener {
    std::vector<contour> contours;
    point pen{0, 0};
    // outline_font_build sets it from `deviation`; it decides how finely curves are cut.
    double tolerance = 1;  // largest chord distance from the curve, design units
};

point to_point(const FT_Vector* v) { return point{double(v->x), double(v->y)}; }

// Solves offset / n^2 <= tolerance for n and clamps to 1..64: offset 50 with tolerance 1 gives
// sqrt(50) = 7.07, so 8 segments; a straight curve (offset 0) gets 1.
int segments_for(double control_offset, double tolerance) {
    // A Bezier curve split into n equal parameter steps stays within offset / n^2 of its chords.
    int n = int(std::ceil(std::sqrt(control_offset / tolerance)));
    return n < 1 ? 1 : (n > 64 ? 64 : n);
}

// FT_Outline_Decompose starts every contour with move_to, which is why line_to and the curve
// functions can append to contours.back().
int move_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<flattener*>(user);
    f->contours.emplace_back();
    f->pen = to_point(to);
    f->contours.back().push_back(f->pen);
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<flattener*>(user);
    f->pen = to_point(to);
    f->contours.back().push_back(f->pen);
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<flattener*>(user);
    point p0 = f->pen, c = to_point(control), p1 = to_point(to);
    // dx, dy is the second difference of the points; a quadratic strays from its chord by at most
    // a quarter of its length. E.g. p0 (0,0), c (50,100), p1 (100,0) gives (0,-200), so offset 50.
    double dx = p0[0] - 2 * c[0] + p1[0], dy = p0[1] - 2 * c[1] + p1[1];
    int n = segments_for(std::hypot(dx, dy) / 4, f->tolerance);
    // Steps start at i = 1 because the pen point is already in the contour, and i = n lands
    // exactly on p1.
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        f->contours.back().push_back(point{u * u * p0[0] + 2 * u * t * c[0] + t * t * p1[0],
                                           u * u * p0[1] + 2 * u * t * c[1] + t * t * p1[1]});
    }
    f->pen = p1;
    return 0;
}

int cubic_to(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
             void* user) {
    auto* f = static_cast<flattener*>(user);
    point p0 = f->pen, c1 = to_point(control1), c2 = to_point(control2), p1 = to_point(to);
    double d1 = std::hypot(p0[0] - 2 * c1[0] + c2[0], p0[1] - 2 * c1[1] + c2[1]);
    double d2 = std::hypot(c1[0] - 2 * c2[0] + p1[0], c1[1] - 2 * c2[1] + p1[1]);
    // Three quarters of the larger second difference bounds a cubic's distance from its chord, as
    // a quarter does for the conic above.
    int n = segments_for(0.75 * (d1 > d2 ? d1 : d2), f->tolerance);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
        f->contours.back().push_back(point{a * p0[0] + b * c1[0] + cc * c2[0] + d * p1[0],
                                           a * p0[1] + b * c1[1] + cc * c2[1] + d * p1[1]});
    }
    f->pen = p1;
    return 0;
}

// Triangles of the glyph's faces, collected from the GLU tessellator.
struct tessellation {
    // Deque appends keep earlier element addresses valid; the tessellator and `triangles` hold raw
    // pointers into it, so both must be used while this struct lives.
    std::deque<std::array<GLdouble, 3>> vertices;  // stable addresses for the tessellator
    std::vector<const GLdouble*> triangles;        // 3 per triangle
    bool failed = false;
};

void GLAPIENTRY tess_begin(GLenum, void*) {}
void GLAPIENTRY tess_edge_flag(GLboolean, void*) {}  // its presence forces plain triangles
// With the edge-flag callback set, vertices arrive only as plain triangles, so appending pointers
// in order gives groups of three.
void GLAPIENTRY tess_vertex(void* vertex, void* user) {
    static_cast<tessellation*>(user)->triangles.push_back(static_cast<const GLdouble*>(vertex));
}
void GLAPIENTRY tess_end(void*) {}
// Where contours cross, GLU asks for a new vertex; it is stored in the deque and its address
// handed back as that vertex's data.
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
    auto* t = static_cast<tessellation*>(user);
    t->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = t->vertices.back().data();
}
void GLAPIENTRY tess_error(GLenum, void* user) { static_cast<tessellation*>(user)->failed = true; }

using glu_callback = void(GLAPIENTRY*)();

// Feeds all contours as one polygon into `out`; false when GLU cannot be created, reports an
// error, or leaves an incomplete triangle.
bool tessellate(const std::vector<contour>& contours, tessellation& out) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<glu_callback>(tess_begin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<glu_callback>(tess_edge_flag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<glu_callback>(tess_vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<glu_callback>(tess_end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<glu_callback>(tess_combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<glu_callback>(tess_error));
    // Glyph outlines fill by the non-zero rule: counters run against the outer contour.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // All points lie at z = 0, so the plane's normal is given instead of being estimated by GLU.
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &out);
    for (const contour& c : contours) {
        gluTessBeginContour(tess);
        for (const point& p : c) {
            out.vertices.push_back({p[0], p[1], 0});
            gluTessVertex(tess, out.vertices.back().data(), out.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return !out.failed && out.triangles.size() % 3 == 0;
}

// Emits one glyph: front face at z = 0, back face at z = -depth, side walls, all scaled by
// `scale` (design units to em). fill_right tells on which side of a contour the ink lies.
void emit_glyph(const std::vector<contour>& contours, const tessellation& faces, double scale,
                double depth, bool fill_right) {
    glBegin(GL_TRIANGLES);
    for (int side = 0; side < 2; ++side) {
        double z = side == 0 ? 0 : -depth;
        glNormal3d(0, 0, side == 0 ? 1 : -1);
        for (size_t i = 0; i + 2 < faces.triangles.size(); i += 3) {
            const GLdouble* a = faces.triangles[i];
            const GLdouble* b = faces.triangles[i + 1];
            const GLdouble* c = faces.triangles[i + 2];
            // Twice the signed area: positive when a, b, c turn counter-clockwise seen from +z.
            // The front swaps clockwise triangles; the back swaps counter-clockwise ones, so each
            // faces out from its side.
            double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            // Front triangles turn counter-clockwise seen from +z, back ones from -z.
            if ((area < 0) == (side == 0)) std::swap(b, c);
            glVertex3d(a[0] * scale, a[1] * scale, z);
            glVertex3d(b[0] * scale, b[1] * scale, z);
            glVertex3d(c[0] * scale, c[1] * scale, z);
        }
    }
    glEnd();
    glBegin(GL_QUADS);
    for (const contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const point& a = c[i];
            // The modulo closes each contour with an edge from its last point back to its first.
            const point& b = c[(i + 1) % c.size()];
            double dx = b[0] - a[0], dy = b[1] - a[1];
            double len = std::hypot(dx, dy);
            // A zero-length edge has no direction to take a normal from, so it gets no wall.
            if (len <= 0) continue;
            // Outward is away from the ink: left of the direction when the ink is on the right.
            double nx = -dy / len, ny = dx / len;
            if (!fill_right) nx = -nx, ny = -ny;
            glNormal3d(nx, ny, 0);
            double ax = a[0] * scale, ay = a[1] * scale, bx = b[0] * scale, by = b[1] * scale;
            // Counter-clockwise seen from outside.
            if (fill_right) {
                glVertex3d(ax, ay, 0);
                glVertex3d(bx, by, 0);
                glVertex3d(bx, by, -depth);
                glVertex3d(ax, ay, -depth);
            } else {
                glVertex3d(ax, ay, 0);
                glVertex3d(ax, ay, -depth);
                glVertex3d(bx, by, -depth);
                glVertex3d(bx, by, 0);
            }
        }
    }
    glEnd();
}

}  // namespace

std::string outline_font_file(const char* family, bool bold) {
    std::string file;
    if (!FcInit()) return file;
    // The family is parsed as a fontconfig pattern name, so it may carry other properties; a null
    // family parses as an empty pattern.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family ? family : ""));
    if (!pattern) return file;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // The substitutions fill in configured aliases and defaults before matching; FcFontMatch
    // returns the closest font, which need not be of the asked-for family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

bool outline_font_build(const char* family, bool bold, uint32_t list_base, int first, int count,
                        float deviation, float extrusion, outline_glyph_metrics* metrics) {
    // Metrics start zeroed so codes without an outline glyph report zero size and zero advance.
    for (int i = 0; i < count; ++i) metrics[i] = outline_glyph_metrics{};
    // On failure every list in the range is still compiled, empty, so calling any of them draws
    // nothing.
    auto leave_empty = [&] {
        for (int i = 0; i < count; ++i) {
            glNewList(list_base + uint32_t(first + i), GL_COMPILE);
            glEndList();
        }
    };
    std::string file = outline_font_file(family, bold);
    if (file.empty()) {
        std::fprintf(stderr, "outline font: no font file matches \"%s\"%s\n", family,
                     bold ? " bold" : "");
        leave_empty();
        return false;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0 ||
        !FT_IS_SCALABLE(face)) {
        std::fprintf(stderr, "outline font: %s cannot be read as an outline font\n", file.c_str());
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        leave_empty();
        return false;
    }
    // A face reporting no units per em falls back to 2048. With 2048, an advance of 1024 design
    // units becomes 0.5 em.
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const double scale = 1.0 / em;
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;

    for (int i = 0; i < count; ++i) {
        uint32_t code = uint32_t(first + i);
        glNewList(list_base + code, GL_COMPILE);
        // Index 0 is the font's missing glyph; such codes, glyphs that fail to load and
        // non-outline glyphs get an empty list, zero metrics and no advance.
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index != 0 &&
            FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline& outline = face->glyph->outline;
            flattener flat;
            // FT_LOAD_NO_SCALE keeps the outline in design units, so `deviation` is in design
            // units too; zero or negative falls back to 1.
            flat.tolerance = deviation > 0 ? deviation : 1;
            FT_Outline_Decompose(&outline, &funcs, &flat);
            for (contour& c : flat.contours)
                if (c.size() > 1 && c.front() == c.back()) c.pop_back();
            tessellation faces;
            // A failure is only reported; the glyph is still emitted with its side walls and
            // whatever triangles were collected.
            if (!flat.contours.empty() && !tessellate(flat.contours, faces))
                std::fprintf(stderr, "outline font: glyph %u of %s did not tessellate\n", code,
                             file.c_str());
            // PostScript-oriented outlines fill to the left of their contours; any other
            // orientation is taken as filling to the right.
            bool fill_right = FT_Outline_Get_Orientation(&outline) != FT_ORIENTATION_POSTSCRIPT;
            emit_glyph(flat.contours, faces, scale, extrusion, fill_right);

            FT_BBox box{};
            // The control box includes off-curve control points, so it can be larger than the
            // inked area.
            FT_Outline_Get_CBox(&outline, &box);
            outline_glyph_metrics& m = metrics[i];
            if (outline.n_points > 0) {
                m.blackbox_x = float((box.xMax - box.xMin) * scale);
                m.blackbox_y = float((box.yMax - box.yMin) * scale);
                m.origin_x = float(box.xMin * scale);
                m.origin_y = float(box.yMax * scale);
            }
            m.cell_inc_x = float(face->glyph->advance.x * scale);
            m.cell_inc_y = float(face->glyph->advance.y * scale);
            // Compiled into the list, so calling the lists one after another lays the glyphs out
            // along their advances.
            glTranslatef(m.cell_inc_x, m.cell_inc_y, 0);
        }
        glEndList();
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // True once the font opened, even when some glyphs were empty or failed to tessellate.
    return true;
}
