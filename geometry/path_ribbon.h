// Roads, rail tracks and bridges generated every frame from the control points of a
// spline_path (the curve itself is never evaluated), and the motor scene's height field from a
// grey image. Every generator walks the points once per strip, builds a local frame at each
// point (tangent T from the previous point, side S = T x (0,1,0), up U = S x T, all normalised)
// and emits quad strips (road surfaces, rail tops), vertical walls below them, and box sleepers
// or thin centre dashes, with normals and without texture coordinates or colours. The rail
// track's strips leave out the points inside a straight run (the same frame before, at and after
// a point, the three points on one line): their quads there lie in one plane, and one quad over
// the run is the same surface for an effect that hands its fragments only positions, as the rail
// scene's does, instead of a sliver per point. They also leave out the points of gentle bends
// that a longer quad passes within a two-hundredth of a unit: the rail scene's fans, far off and
// seen edge-on, are thousands of slivers a rasteriser pays for block by block, and a tenth of
// them draws them all but the same. The other members keep every point: their scenes light per
// vertex, which a longer quad would spread differently.
//
// Use: scenes call the draw_* forms inside their own transform and shader state; those send
// the vertices to OpenGL, the roads and tracks through ribbon_replay (a display list kept while
// the path and depth stay the same), the height field in immediate mode every time, as its
// random draws must be made every frame. The ribbon_* forms take any ribbon_sink, which is how
// tests look at the geometry without a GL context. A member works out the frames of its path's
// points once and every strip of it walks them. The track members set the path's
// closed flag to 0; the roads leave it. Nothing fails: a path of fewer than two points draws
// empty strips, fewer than six draws no sleepers or dashes, and coincident points give zero
// frames (the vertices collapse onto the point). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/spline_path.h"

struct render_context;

enum class ribbon_primitive { quad_strip, quads };

// Where the generators send their geometry; calls arrive as OpenGL's immediate mode would take
// them (begin, normal/colour/vertex..., end).
struct ribbon_sink {
    virtual ~ribbon_sink() = default;
    virtual void disable_cull_face() = 0;
    virtual void begin(ribbon_primitive primitive) = 0;
    virtual void end() = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void colour(float r, float g, float b) = 0;
    virtual void vertex(float x, float y, float z) = 0;
};

// The sink the program draws with: glDisable(GL_CULL_FACE), glBegin, glNormal3f, glColor3f,
// glVertex3f, glEnd.
ribbon_sink& gl_ribbon_sink();

// An 8-bit single-channel image: pixel (x, y) at pixels[y * stride + x].
struct grey_image_view {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// Boat scene's track: rail tops at side offsets -1.4..-1.2 and 1.4..1.6, walls 1.5 * depth
// deep below their outer edges, sleepers.
void ribbon_boat_track(ribbon_sink& sink, spline_path& path, double depth);
// Truck scene's bridge and fan track: the same geometry as the boat track.
void ribbon_truck_track(ribbon_sink& sink, spline_path& path, double depth);
// Rail scene's track: the same rail tops, walls at -1.2 and 1.6 facing outwards, sleepers; its
// strips merge straight runs, and gentle bends where every point's corners stay within
// ribbon_bend_tolerance of one quad spanning at most ribbon_bend_span points.
constexpr float ribbon_bend_tolerance = 0.005f;
constexpr size_t ribbon_bend_span = 24;
void ribbon_rail_track(ribbon_sink& sink, spline_path& path, double depth);
// Closing scene's road: 24 wide with walls 0.45 deep and centre dashes. The number the scene
// passes is not used by this member.
void ribbon_wide_road(ribbon_sink& sink, const spline_path& path, double unused = 1.0);
// Motor scene's road: 8 wide, walls 1.5 deep, centre dashes.
void ribbon_motor_road(ribbon_sink& sink, const spline_path& path);
// Truck scene's road: 8 wide, walls 1.5 * depth deep, centre dashes.
void ribbon_truck_road(ribbon_sink& sink, const spline_path& path, double depth);
// Motor scene's height field: one quad per inner pixel cell, 7.5 units per pixel, heights
// 7.5 * 0.03 per grey level, normals pulled nine tenths of the way towards straight up.
// Sets the colour and makes two random draws per cell (they only advance the generator).
void ribbon_height_field(ribbon_sink& sink, const grey_image_view& image);

// The same members drawn with OpenGL.
void draw_boat_track(render_context& ctx, spline_path& path, double depth);
void draw_truck_track(render_context& ctx, spline_path& path, double depth);
void draw_rail_track(render_context& ctx, spline_path& path, double depth);
void draw_wide_road(render_context& ctx, const spline_path& path, double unused = 1.0);
void draw_motor_road(render_context& ctx, const spline_path& path);
void draw_truck_road(render_context& ctx, const spline_path& path, double depth);
void draw_height_field(render_context& ctx, const grey_image_view& image);
