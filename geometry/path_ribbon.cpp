#include "geometry/path_ribbon.h"

#include "platform/gl_api.h"

#include <cmath>

#include "base/motor_layout.h"
#include "base/random15.h"
#include "geometry/ribbon_replay.h"

namespace {

struct local_frame {
    vec3 side;  // S
    vec3 up;    // U
};

// Frame at point k (1 <= k <= n - 1), from the tangent towards it from the previous point.
local_frame frame_at(const std::vector<vec3>& P, size_t k) {
    vec3 t = P[k] - P[k - 1];
    vec_normalize(t);
    vec3 s = t * vec3{1, 0, 1, 0};
    vec_normalize(s);
    vec3 u = s * t;
    vec_normalize(u);
    return {s, u};
}

// A path's points with the frame at each of them (from point 1; frame 0 is never read), worked out
// once for all the strips, walls, sleepers and dashes of one member, which all walk the same
// frames.
struct framed_path {
    const std::vector<vec3>& points;
    const std::vector<local_frame>& frames;
};

framed_path frame_path(const spline_path& path) {
    // One buffer, reused from frame to frame: the generators run on the main thread only.
    static std::vector<local_frame> frames;
    const std::vector<vec3>& P = path.points;
    frames.resize(P.size());
    for (size_t k = 1; k < P.size(); ++k) frames[k] = frame_at(P, k);
    return framed_path{P, frames};
}

bool same(const vec3& a, const vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const local_frame& a, const local_frame& b) { return same(a.side, b.side) && same(a.up, b.up); }

// Which points of its path a strip is built on: every one, or not those inside straight runs,
// or not those either where the strip bends less than ribbon_bend_tolerance from a straight quad.
enum class strip_points { every, straight_runs_merged, gentle_bends_merged };

// The two corners a strip emits at a point.
struct strip_corners {
    vec3 a, b;
};

float distance_to_segment(const vec3& p, const vec3& a, const vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
    const float length2 = dx * dx + dy * dy + dz * dz;
    float u = length2 > 0 ? (px * dx + py * dy + pz * dz) / length2 : 0.0f;
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    const float ex = px - u * dx, ey = py - u * dy, ez = pz - u * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Calls visit(k, frame) for the points a strip is built on (1 .. n - 1), in order, corners(k,
// frame) giving the strip's two corners at point k.
// - strip_points::straight_runs_merged leaves out the points inside a straight run: where the
//   frames before, at and after a point are the same and the three points lie on one line, the
//   quads on either side of it lie in one plane with one normal, and one quad over the whole run
//   is the same surface. A long straight track so becomes one quad instead of thousands of
//   slivers, which a rasteriser pays for block by block. That holds for the picture only where
//   the effect hands its fragments values that change linearly over a face (positions, not a
//   light worked out per vertex).
// - strip_points::gentle_bends_merged also leaves out, of the points left, those whose two
//   corners lie within ribbon_bend_tolerance of the straight edges of a quad spanning up to
//   ribbon_bend_span of them: a gently curving ribbon seen edge-on far off is drawn with a
//   tenth of its slivers. The normals between the points kept are interpolated, not stepped.
template <typename strip_corners_at, typename visit_point>
void for_each_strip_point(const framed_path& path, strip_points points, strip_corners_at corners,
                          visit_point visit) {
    const std::vector<vec3>& P = path.points;
    const std::vector<local_frame>& F = path.frames;
    const size_t n = P.size();
    static std::vector<size_t> candidates;  // reused: the generators run on the main thread only
    candidates.clear();
    for (size_t k = 1; k < n; ++k) {
        bool inside_run = false;
        if (points != strip_points::every && k >= 2 && k + 1 < n && same(F[k - 1], F[k]) &&
            same(F[k], F[k + 1])) {
            const vec3 in = P[k] - P[k - 1], out = P[k + 1] - P[k];
            inside_run = in.y * out.z - in.z * out.y == 0 && in.z * out.x - in.x * out.z == 0 &&
                         in.x * out.y - in.y * out.x == 0;
        }
        if (!inside_run) candidates.push_back(k);
    }
    if (points != strip_points::gentle_bends_merged) {
        for (size_t k : candidates) visit(k, F[k]);
        return;
    }
    // Whether one quad from point first to point last keeps every point between them within the
    // tolerance, on both edges.
    const auto spans = [&](size_t first, size_t last) {
        const strip_corners from = corners(first, F[first]), to = corners(last, F[last]);
        for (size_t q = first + 1; q < last; ++q) {
            const strip_corners c = corners(q, F[q]);
            if (distance_to_segment(c.a, from.a, to.a) > ribbon_bend_tolerance ||
                distance_to_segment(c.b, from.b, to.b) > ribbon_bend_tolerance)
                return false;
        }
        return true;
    };
    size_t i = 0;
    if (!candidates.empty()) visit(candidates[0], F[candidates[0]]);
    while (i + 1 < candidates.size()) {
        size_t j = i + 1;
        while (j + 1 < candidates.size() && j + 1 - i <= ribbon_bend_span &&
               spans(candidates[i], candidates[j + 1]))
            ++j;
        visit(candidates[j], F[candidates[j]]);
        i = j;
    }
}

void emit(ribbon_sink& sink, const vec3& v) { sink.vertex(v.x, v.y, v.z); }
void emit_normal(ribbon_sink& sink, const vec3& n) { sink.normal(n.x, n.y, n.z); }

void surface_strip(ribbon_sink& sink, const framed_path& path, float a, float b,
                   strip_points points = strip_points::every) {
    const std::vector<vec3>& P = path.points;
    sink.begin(ribbon_primitive::quad_strip);
    const auto corners = [&](size_t k, const local_frame& f) {
        return strip_corners{P[k] + f.side * a, P[k] + f.side * b};
    };
    for_each_strip_point(path, points, corners, [&](size_t k, const local_frame& f) {
        const strip_corners c = corners(k, f);
        emit_normal(sink, f.up);
        emit(sink, c.a);
        emit(sink, c.b);
    });
    sink.end();
}

// A wall hanging below side offset a, depth h; its normal is the side vector times
// normal_sign (-1: -S, +1: S).
void wall_strip(ribbon_sink& sink, const framed_path& path, float a, float h, float normal_sign,
                strip_points points = strip_points::every) {
    const std::vector<vec3>& P = path.points;
    sink.begin(ribbon_primitive::quad_strip);
    const auto corners = [&](size_t k, const local_frame& f) {
        const vec3 top = P[k] + f.side * a;
        return strip_corners{top, top - f.up * h};
    };
    for_each_strip_point(path, points, corners, [&](size_t k, const local_frame& f) {
        vec3 n{1, 0, 0, 0};
        if (normal_sign < 0)
            vec_negate(f.side, n);
        else
            n = f.side;
        emit_normal(sink, n);
        const strip_corners c = corners(k, f);
        emit(sink, c.a);
        emit(sink, c.b);
    });
    sink.end();
}

void empty_strip(ribbon_sink& sink) {
    sink.begin(ribbon_primitive::quad_strip);
    sink.end();
}

vec3 lowered(vec3 v, float dy) {
    v.y -= dy;
    return v;
}

// Box sleepers every fourth point from the third, each spanning two points.
void sleepers(ribbon_sink& sink, const framed_path& path) {
    const std::vector<vec3>& P = path.points;
    const long n = long(P.size());
    sink.begin(ribbon_primitive::quads);
    for (long k = 2; k < n - 3; k += 4) {
        const local_frame f0 = path.frames[size_t(k)];
        const local_frame f1 = path.frames[size_t(k + 1)];
        const vec3 a_minus = P[size_t(k)] - f0.side * 2.2f;
        const vec3 a_plus = P[size_t(k)] + f0.side * 2.2f;
        const vec3 b_plus = P[size_t(k + 1)] + f1.side * 2.2f;
        const vec3 b_minus = P[size_t(k + 1)] - f1.side * 2.2f;
        const vec3 am_top = lowered(a_minus, 0.4f), am_bot = lowered(a_minus, 1.0f);
        const vec3 ap_top = lowered(a_plus, 0.4f), ap_bot = lowered(a_plus, 1.0f);
        const vec3 bp_top = lowered(b_plus, 0.4f), bp_bot = lowered(b_plus, 1.0f);
        const vec3 bm_top = lowered(b_minus, 0.4f), bm_bot = lowered(b_minus, 1.0f);

        auto face = [&](float nx, float ny, float nz, const vec3& c0, const vec3& c1, const vec3& c2,
                        const vec3& c3) {
            sink.normal(nx, ny, nz);
            emit(sink, c0);
            emit(sink, c1);
            sink.normal(nx, ny, nz);
            emit(sink, c2);
            emit(sink, c3);
        };
        face(0, 1, 0, am_top, ap_top, bp_top, bm_top);
        face(-1, 0, 0, am_top, ap_top, ap_bot, am_bot);
        face(1, 0, 0, bm_top, bp_top, bp_bot, bm_bot);
        face(0, 0, 1, am_top, bm_top, bm_bot, am_bot);
        face(0, 0, -1, ap_top, bp_top, bp_bot, ap_bot);
    }
    sink.end();
}

// Thin centre dashes two segments long, repeating every ten points.
void centre_dashes(ribbon_sink& sink, const framed_path& path) {
    const std::vector<vec3>& P = path.points;
    const long n = long(P.size());
    sink.begin(ribbon_primitive::quads);
    for (long k = 1; k < n - 3; ++k) {
        if ((k / 2) % 5 != 1) continue;
        const local_frame f0 = path.frames[size_t(k)];
        const vec3& a = P[size_t(k)];
        const vec3& b = P[size_t(k + 1)];
        const local_frame f1 = path.frames[size_t(k + 1)];
        const vec3 c0 = lowered(a - f0.side * 0.1f, -0.1f);
        const vec3 c1 = lowered(a + f0.side * 0.1f, -0.1f);
        const vec3 c2 = lowered(b + f1.side * 0.1f, -0.1f);
        const vec3 c3 = lowered(b - f1.side * 0.1f, -0.1f);
        sink.normal(0, -1, 0);
        emit(sink, c0);
        emit(sink, c1);
        sink.normal(0, -1, 0);
        emit(sink, c2);
        emit(sink, c3);
    }
    sink.end();
}

void road(ribbon_sink& sink, const spline_path& spline, float half_width, float wall_depth) {
    sink.disable_cull_face();
    const framed_path path = frame_path(spline);
    surface_strip(sink, path, -half_width, half_width);
    wall_strip(sink, path, -half_width, wall_depth, +1);
    wall_strip(sink, path, half_width, wall_depth, -1);
    centre_dashes(sink, path);
}

struct gl_sink final : ribbon_sink {
    void disable_cull_face() override { glDisable(GL_CULL_FACE); }
    void begin(ribbon_primitive p) override {
        glBegin(p == ribbon_primitive::quad_strip ? GL_QUAD_STRIP : GL_QUADS);
    }
    void end() override { glEnd(); }
    void normal(float x, float y, float z) override { glNormal3f(x, y, z); }
    void colour(float r, float g, float b) override { glColor3f(r, g, b); }
    void vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
};

}  // namespace

ribbon_sink& gl_ribbon_sink() {
    static gl_sink sink;
    return sink;
}

void ribbon_boat_track(ribbon_sink& sink, spline_path& spline, double depth) {
    sink.disable_cull_face();
    spline.closed = 0;
    const framed_path path = frame_path(spline);
    const float h = float(1.5 * depth);
    surface_strip(sink, path, -1.4f, -1.2f);
    wall_strip(sink, path, -1.4f, h, -1);
    empty_strip(sink);
    surface_strip(sink, path, 1.4f, 1.6f);
    wall_strip(sink, path, 1.4f, h, -1);
    empty_strip(sink);
    sleepers(sink, path);
}

void ribbon_truck_track(ribbon_sink& sink, spline_path& path, double depth) {
    ribbon_boat_track(sink, path, depth);
}

void ribbon_rail_track(ribbon_sink& sink, spline_path& spline, double depth) {
    sink.disable_cull_face();
    spline.closed = 0;
    const framed_path path = frame_path(spline);
    const float h = float(1.5 * depth);
    // The rail scene's effect hands on positions only: its straight runs are merged, and its
    // gentle bends drawn with fewer points.
    const strip_points points = strip_points::gentle_bends_merged;
    surface_strip(sink, path, -1.4f, -1.2f, points);
    empty_strip(sink);
    wall_strip(sink, path, -1.2f, h, +1, points);
    surface_strip(sink, path, 1.4f, 1.6f, points);
    empty_strip(sink);
    wall_strip(sink, path, 1.6f, h, -1, points);
    sleepers(sink, path);
}

void ribbon_wide_road(ribbon_sink& sink, const spline_path& path, double) {
    road(sink, path, 12.0f, 0.45f);
}

void ribbon_motor_road(ribbon_sink& sink, const spline_path& path) { road(sink, path, 4.0f, 1.5f); }

void ribbon_truck_road(ribbon_sink& sink, const spline_path& path, double depth) {
    road(sink, path, 4.0f, float(1.5 * depth));
}

void ribbon_height_field(ribbon_sink& sink, const grey_image_view& image) {
    const int32_t W = image.width, H = image.height;
    sink.begin(ribbon_primitive::quads);
    if (image.pixels) {
        const float half_w = float(W / 2), half_h = float(H / 2);
        auto grey = [&](int32_t x, int32_t y) {
            return float(image.pixels[size_t(y) * size_t(image.stride) + size_t(x)]);
        };
        const float cell = float(motor_layout::terrain_cell), rise = float(motor_layout::terrain_rise);
        static const float inset[4][2] = {
            {0.015f, 0.015f}, {0.015f, 0.985f}, {0.985f, 0.985f}, {0.985f, 0.015f}};
        for (int32_t y = 1; y < H - 1; ++y) {
            for (int32_t x = 1; x < W - 1; ++x) {
                const float h00 = grey(x, y), h10 = grey(x + 1, y);
                const float h01 = grey(x, y + 1), h11 = grey(x + 1, y + 1);
                // Edges towards the right and lower neighbours in grey units; their cross
                // product points up for a flat cell.
                const vec3 right{1, 1, h10 - h00, 0};
                const vec3 down{1, 0, h01 - h00, 1};
                vec3 n = down * right;
                vec_normalize(n);
                const vec3 bent = n + (vec3{1, 0, 1, 0} - n) * 0.9f;

                sink.colour(0.5f, 0.5f, 0.5f);
                sink.colour(0.21f, 0.27f, 0.3f);
                // Two draws per cell that only advance the generator (their tint is off).
                random15();
                random15();

                sink.normal(bent.x, bent.y, bent.z);
                for (const auto& uv : inset) {
                    const float u = uv[0], v = uv[1];
                    const float hh = h00 * (1 - u) * (1 - v) + h10 * u * (1 - v) +
                                     h01 * (1 - u) * v + h11 * u * v;
                    sink.vertex(cell * ((float(x) - half_w) + u), cell * (rise * hh),
                                cell * ((float(y) - half_h) + v));
                }
            }
        }
    }
    sink.end();
}

// The roads and tracks are drawn from the geometry kept of them while their path and depth stay
// the same; the tracks still open their path, as their generators do.
void draw_boat_track(render_context&, spline_path& path, double depth) {
    path.closed = 0;
    ribbon_replay(ribbon_member::boat_track, path, depth,
                  [&](ribbon_sink& sink) { ribbon_boat_track(sink, path, depth); });
}
void draw_truck_track(render_context&, spline_path& path, double depth) {
    path.closed = 0;
    ribbon_replay(ribbon_member::truck_track, path, depth,
                  [&](ribbon_sink& sink) { ribbon_truck_track(sink, path, depth); });
}
void draw_rail_track(render_context&, spline_path& path, double depth) {
    path.closed = 0;
    ribbon_replay(ribbon_member::rail_track, path, depth,
                  [&](ribbon_sink& sink) { ribbon_rail_track(sink, path, depth); });
}
void draw_wide_road(render_context&, const spline_path& path, double unused) {
    // The road's width does not depend on the number it is given: one geometry for any.
    ribbon_replay(ribbon_member::wide_road, path, 0,
                  [&](ribbon_sink& sink) { ribbon_wide_road(sink, path, unused); });
}
void draw_motor_road(render_context&, const spline_path& path) {
    ribbon_replay(ribbon_member::motor_road, path, 0,
                  [&](ribbon_sink& sink) { ribbon_motor_road(sink, path); });
}
void draw_truck_road(render_context&, const spline_path& path, double depth) {
    ribbon_replay(ribbon_member::truck_road, path, depth,
                  [&](ribbon_sink& sink) { ribbon_truck_road(sink, path, depth); });
}
void draw_height_field(render_context&, const grey_image_view& image) {
    ribbon_height_field(gl_ribbon_sink(), image);
}
