// Ribbon geometry checked through a recording sink, without a GL context.
#include <gtest/gtest.h>

#include <iterator>

#include <array>
#include <cmath>
#include <vector>

#include "base/random15.h"
#include "geometry/path_ribbon.h"

namespace {

struct corner {
    float nx, ny, nz;  // the normal in force when the vertex was sent
    float x, y, z;
};

struct primitive {
    ribbon_primitive kind;
    std::vector<corner> corners;
    int normal_calls = 0;
};

struct recording_sink : ribbon_sink {
    std::vector<primitive> prims;
    int cull_disabled = 0;
    int open = 0;
    float n[3] = {0, 0, 0};
    std::vector<std::array<float, 3>> colours;

    void disable_cull_face() override { ++cull_disabled; }
    void begin(ribbon_primitive p) override {
        EXPECT_EQ(open, 0) << "begin inside begin";
        ++open;
        prims.push_back({p, {}, 0});
    }
    void end() override {
        EXPECT_EQ(open, 1) << "end without begin";
        --open;
    }
    void normal(float x, float y, float z) override {
        n[0] = x, n[1] = y, n[2] = z;
        ASSERT_FALSE(prims.empty());
        ++prims.back().normal_calls;
    }
    void colour(float r, float g, float b) override { colours.push_back({r, g, b}); }
    void vertex(float x, float y, float z) override {
        ASSERT_EQ(open, 1) << "vertex outside begin/end";
        prims.back().corners.push_back({n[0], n[1], n[2], x, y, z});
    }
};

spline_path straight_z(int n) {
    spline_path p;
    for (int i = 0; i < n; ++i) spline_push(p, vec3_make(0, 0, float(i)));
    return p;
}

// One strip of a ribbon on a straight path along +z, where S = (-1, 0, 0) and U = (0, 1, 0):
// for a surface the two vertices per point lie at x = -a and x = -b on the path's height;
// for a wall both at x = -a, the second depth lower. A straight path is one run: a member that
// merges straight runs keeps only its first and last points.
struct strip_shape {
    bool empty;
    float x0, y0, x1, y1;  // first and second vertex of each point
    float nx, ny;          // its normal
};

void expect_strip(const primitive& p, const strip_shape& s, int points, bool merged, const char* what, int index) {
    EXPECT_EQ(p.kind, ribbon_primitive::quad_strip) << what << " strip " << index;
    if (s.empty) {
        EXPECT_TRUE(p.corners.empty()) << what << " strip " << index;
        return;
    }
    const int kept = merged ? 2 : points - 1;
    ASSERT_EQ(p.corners.size(), size_t(2 * kept)) << what << " strip " << index;
    for (size_t i = 0; i < p.corners.size(); ++i) {
        const corner& c = p.corners[i];
        const bool second = i % 2 == 1;
        EXPECT_NEAR(c.x, second ? s.x1 : s.x0, 1e-6) << what << " strip " << index << " vertex " << i;
        EXPECT_NEAR(c.y, second ? s.y1 : s.y0, 1e-6) << what << " strip " << index << " vertex " << i;
        const size_t point = merged && i >= 2 ? size_t(points - 2) : i / 2;
        EXPECT_FLOAT_EQ(c.z, float(1 + point)) << what << " strip " << index << " vertex " << i;
        EXPECT_NEAR(c.nx, s.nx, 1e-6) << what << " strip " << index;
        EXPECT_NEAR(c.ny, s.ny, 1e-6) << what << " strip " << index;
        EXPECT_NEAR(c.nz, 0, 1e-6) << what << " strip " << index;
    }
}

enum class cross_kind { sleepers, dashes };

struct member_case {
    const char* name;
    void (*draw)(ribbon_sink&, spline_path&);
    std::vector<strip_shape> strips;
    cross_kind cross;
    bool opens_path;
    bool merges_straight_runs;
};

const strip_shape empty_strip{true, 0, 0, 0, 0, 0, 0};

std::vector<member_case> member_cases() {
    // w = 0.7 where a member takes a depth factor: walls 1.05 deep.
    return {
        {"boat track", [](ribbon_sink& s, spline_path& p) { ribbon_boat_track(s, p, 0.7); },
         {{false, 1.4f, 0, 1.2f, 0, 0, 1},
          {false, 1.4f, 0, 1.4f, -1.05f, 1, 0},
          empty_strip,
          {false, -1.4f, 0, -1.6f, 0, 0, 1},
          {false, -1.4f, 0, -1.4f, -1.05f, 1, 0},
          empty_strip},
         cross_kind::sleepers, true, false},
        {"truck track", [](ribbon_sink& s, spline_path& p) { ribbon_truck_track(s, p, 0.7); },
         {{false, 1.4f, 0, 1.2f, 0, 0, 1},
          {false, 1.4f, 0, 1.4f, -1.05f, 1, 0},
          empty_strip,
          {false, -1.4f, 0, -1.6f, 0, 0, 1},
          {false, -1.4f, 0, -1.4f, -1.05f, 1, 0},
          empty_strip},
         cross_kind::sleepers, true, false},
        {"rail track", [](ribbon_sink& s, spline_path& p) { ribbon_rail_track(s, p, 0.7); },
         {{false, 1.4f, 0, 1.2f, 0, 0, 1},
          empty_strip,
          {false, 1.2f, 0, 1.2f, -1.05f, -1, 0},
          {false, -1.4f, 0, -1.6f, 0, 0, 1},
          empty_strip,
          {false, -1.6f, 0, -1.6f, -1.05f, 1, 0}},
         cross_kind::sleepers, true, true},
        {"wide road", [](ribbon_sink& s, spline_path& p) { ribbon_wide_road(s, p, 1.0); },
         {{false, 12, 0, -12, 0, 0, 1}, {false, 12, 0, 12, -0.45f, -1, 0}, {false, -12, 0, -12, -0.45f, 1, 0}},
         cross_kind::dashes, false, false},
        {"motor road", [](ribbon_sink& s, spline_path& p) { ribbon_motor_road(s, p); },
         {{false, 4, 0, -4, 0, 0, 1}, {false, 4, 0, 4, -1.5f, -1, 0}, {false, -4, 0, -4, -1.5f, 1, 0}},
         cross_kind::dashes, false, false},
        {"truck road", [](ribbon_sink& s, spline_path& p) { ribbon_truck_road(s, p, 0.7); },
         {{false, 4, 0, -4, 0, 0, 1}, {false, 4, 0, 4, -1.05f, -1, 0}, {false, -4, 0, -4, -1.05f, 1, 0}},
         cross_kind::dashes, false, false},
    };
}

TEST(path_ribbon, members_on_a_straight_path) {
    const int n = 30;
    for (const member_case& c : member_cases()) {
        spline_path path = straight_z(n);
        path.closed = 1;
        recording_sink sink;
        c.draw(sink, path);
        EXPECT_EQ(sink.cull_disabled, 1) << c.name;
        EXPECT_EQ(path.closed, c.opens_path ? 0 : 1) << c.name;
        ASSERT_EQ(sink.prims.size(), c.strips.size() + 1) << c.name;
        for (size_t i = 0; i < c.strips.size(); ++i) expect_strip(sink.prims[i], c.strips[i], n, c.merges_straight_runs, c.name, int(i));

        const primitive& cross = sink.prims.back();
        EXPECT_EQ(cross.kind, ribbon_primitive::quads) << c.name;
        std::vector<float> starts;  // z of the first corner of each cross piece
        if (c.cross == cross_kind::sleepers) {
            ASSERT_EQ(cross.corners.size() % 20, 0u) << c.name;
            for (size_t q = 0; q < cross.corners.size(); q += 20) {
                const corner* top = &cross.corners[q];
                starts.push_back(top[0].z);
                // The top at 0.4 below the path, 4.4 wide, spanning two points; sides down to 1.0.
                EXPECT_FLOAT_EQ(top[0].x, 2.2f);
                EXPECT_FLOAT_EQ(top[1].x, -2.2f);
                EXPECT_FLOAT_EQ(top[2].z, top[0].z + 1);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_FLOAT_EQ(top[k].y, -0.4f);
                    EXPECT_FLOAT_EQ(top[k].ny, 1.0f);
                }
                for (int k = 4; k < 20; ++k)
                    EXPECT_TRUE(top[k].y == -0.4f || top[k].y == -1.0f) << c.name << " corner " << k;
                const float face_normals[4][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
                for (int f = 0; f < 4; ++f) {
                    const corner& first = top[4 + 4 * f];
                    EXPECT_EQ(first.nx, face_normals[f][0]);
                    EXPECT_EQ(first.ny, face_normals[f][1]);
                    EXPECT_EQ(first.nz, face_normals[f][2]);
                }
            }
            EXPECT_EQ(cross.normal_calls, int(starts.size()) * 10) << c.name;
            EXPECT_EQ(starts, (std::vector<float>{2, 6, 10, 14, 18, 22, 26})) << c.name;
        } else {
            ASSERT_EQ(cross.corners.size() % 4, 0u) << c.name;
            for (size_t q = 0; q < cross.corners.size(); q += 4) {
                const corner* d = &cross.corners[q];
                starts.push_back(d[0].z);
                EXPECT_FLOAT_EQ(d[0].x, 0.1f);
                EXPECT_FLOAT_EQ(d[1].x, -0.1f);
                EXPECT_FLOAT_EQ(d[2].z, d[0].z + 1);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_FLOAT_EQ(d[k].y, 0.1f);
                    EXPECT_EQ(d[k].ny, -1.0f);
                }
            }
            EXPECT_EQ(starts, (std::vector<float>{2, 3, 12, 13, 22, 23})) << c.name;
        }
    }
}

// Cross pieces need six points; strips need two.
TEST(path_ribbon, short_paths) {
    struct short_case {
        int points;
        size_t strip_vertices;
        size_t sleeper_corners;
        size_t dash_corners;
    };
    const short_case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 2, 0, 0}, {5, 8, 0, 0}, {6, 10, 20, 4}};
    for (const short_case& c : cases) {
        spline_path path = straight_z(c.points);
        recording_sink track, road;
        ribbon_boat_track(track, path, 1.0);
        ribbon_motor_road(road, path);
        EXPECT_EQ(track.prims.front().corners.size(), c.strip_vertices) << c.points;
        EXPECT_EQ(track.prims.back().corners.size(), c.sleeper_corners) << c.points;
        EXPECT_EQ(road.prims.back().corners.size(), c.dash_corners) << c.points;
    }
}

// Forty points 0.7 apart whose step turns towards +x by `turn` a point, and up by `climb`.
spline_path turning_path(float turn, float climb = 0) {
    spline_path path;
    vec3 point = vec3_make(0, 0, 0), step = vec3_make(0, 0, 0.7f);
    for (int i = 0; i < 40; ++i) {
        point = point + step;
        step = vec3_make(step.x + turn, step.y + climb, step.z);
        spline_push(path, point);
    }
    return path;
}

// The rail track's strips leave out the points inside a straight run (same frame before, at and
// after, on one line) and keep every point of a sharp bend, each with the corners it always had.
TEST(path_ribbon, the_rail_tracks_straight_runs_are_one_quad_and_sharp_bends_keep_every_point) {
    const auto rail_top = [](spline_path path) {
        recording_sink sink;
        ribbon_rail_track(sink, path, 1.0);
        return sink.prims.front().corners;
    };
    // Ten steps along +z, a corner, ten steps along +x: points 1, 10, 11 and 20 stay.
    spline_path corner_path;
    for (int i = 0; i <= 10; ++i) spline_push(corner_path, vec3_make(0, 0, float(i)));
    for (int i = 1; i <= 10; ++i) spline_push(corner_path, vec3_make(float(i), 0, 10));
    const std::vector<corner> corners = rail_top(corner_path);
    const int kept[] = {1, 10, 11, 20};
    ASSERT_EQ(corners.size(), 2 * std::size(kept));
    for (size_t i = 0; i < std::size(kept); ++i) {
        const vec3 p = corner_path.points[size_t(kept[i])];
        // Along +z the side is -x; after the corner, along +x, it is +z.
        const bool along_x = kept[i] > 10;
        for (int v = 0; v < 2; ++v) {
            const corner& c = corners[2 * i + size_t(v)];
            const float offset = v == 0 ? -1.4f : -1.2f;
            EXPECT_FLOAT_EQ(c.x, along_x ? p.x : -offset) << "point " << kept[i];
            EXPECT_FLOAT_EQ(c.z, along_x ? p.z + offset : p.z) << "point " << kept[i];
            EXPECT_FLOAT_EQ(c.ny, 1.0f) << "point " << kept[i];
        }
    }
    // A path that turns at every point has no straight run: where it turns sharply, every point
    // stays.
    EXPECT_EQ(rail_top(turning_path(0.2f)).size(), 2u * 39u);
}

float distance_to_polyline(const vec3& p, const std::vector<corner>& line, size_t first) {
    float best = 1e30f;
    for (size_t k = first; k + 2 < line.size(); k += 2) {
        const corner& a = line[k];
        const corner& b = line[k + 2];
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float l2 = dx * dx + dy * dy + dz * dz;
        float u = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l2 : 0;
        u = std::fmin(std::fmax(u, 0.0f), 1.0f);
        const float ex = p.x - a.x - u * dx, ey = p.y - a.y - u * dy, ez = p.z - a.z - u * dz;
        best = std::fmin(best, std::sqrt(ex * ex + ey * ey + ez * ez));
    }
    return best;
}

// A gentle bend (the rail scene's fans turn and climb a few thousandths of a radian a point) is
// drawn with a fraction of its points, and every edge of every strip passes within the tolerance
// of each point's corners, the bottoms of the walls too, which a climb swings 15 units below.
TEST(path_ribbon, the_rail_tracks_gentle_bends_keep_few_points_and_their_shape) {
    spline_path bend = turning_path(0.002f, 0.0002f);
    const std::vector<vec3> P = bend.points;
    const float depth = 10, h = 1.5f * depth;
    recording_sink sink;
    ribbon_rail_track(sink, bend, depth);
    // Rail top, (empty), wall, rail top, (empty), wall: each edge's offset across the side vector
    // and its drop along the up vector.
    struct strip_edges {
        size_t prim;
        float a, b, drop;
    };
    const strip_edges strips[] = {
        {0, -1.4f, -1.2f, 0}, {2, -1.2f, -1.2f, h}, {3, 1.4f, 1.6f, 0}, {5, 1.6f, 1.6f, h}};
    for (const strip_edges& e : strips) {
        const std::vector<corner>& kept = sink.prims[e.prim].corners;
        ASSERT_GE(kept.size(), 4u) << "strip " << e.prim;
        EXPECT_LE(kept.size(), 2 * (P.size() - 1) / 3) << "strip " << e.prim;
        for (size_t k = 1; k < P.size(); ++k) {
            vec3 t = P[k] - P[k - 1];
            vec_normalize(t);
            vec3 side = t * vec3{1, 0, 1, 0};
            vec_normalize(side);
            vec3 up = side * t;
            vec_normalize(up);
            const vec3 edge_a = P[k] + side * e.a;
            const vec3 edge_b = P[k] + side * e.b - up * e.drop;
            EXPECT_LE(distance_to_polyline(edge_a, kept, 0), ribbon_bend_tolerance + 1e-5f)
                << "strip " << e.prim << " point " << k;
            EXPECT_LE(distance_to_polyline(edge_b, kept, 1), ribbon_bend_tolerance + 1e-5f)
                << "strip " << e.prim << " point " << k;
        }
    }
}

TEST(path_ribbon, coincident_points_collapse_without_nan) {
    spline_path path;
    for (float z : {0.0f, 1.0f, 1.0f, 2.0f}) spline_push(path, vec3_make(0, 0, z));
    recording_sink sink;
    ribbon_motor_road(sink, path);
    const primitive& surface = sink.prims.front();
    ASSERT_EQ(surface.corners.size(), 6u);
    // Point 2 repeats point 1: zero tangent, side and up; both vertices on the point.
    for (const corner& c : {surface.corners[2], surface.corners[3]}) {
        EXPECT_EQ(c.x, 0.0f);
        EXPECT_EQ(c.y, 0.0f);
        EXPECT_EQ(c.z, 1.0f);
        EXPECT_EQ(c.nx, 0.0f);
        EXPECT_EQ(c.ny, 0.0f);
        EXPECT_EQ(c.nz, 0.0f);
    }
    EXPECT_FLOAT_EQ(surface.corners[4].x, 4.0f);
}

TEST(path_ribbon, height_field_cells) {
    // 4 x 4 pixels, rising by 10 grey levels per pixel to the right: the inner cells are
    // (1,1), (2,1), (1,2), (2,2).
    uint8_t pixels[4 * 6] = {};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels[y * 6 + x] = uint8_t(100 + 10 * x);
    grey_image_view image{pixels, 4, 4, 6};
    recording_sink sink;
    random15_seed(77);
    ribbon_height_field(sink, image);
    const int32_t after = random15();
    random15_seed(77);
    for (int i = 0; i < 8; ++i) random15();  // two draws per cell
    EXPECT_EQ(after, random15());

    ASSERT_EQ(sink.prims.size(), 1u);
    const primitive& q = sink.prims[0];
    EXPECT_EQ(q.kind, ribbon_primitive::quads);
    ASSERT_EQ(q.corners.size(), 16u);
    ASSERT_EQ(sink.colours.size(), 8u);
    EXPECT_FLOAT_EQ(sink.colours[1][0], 0.21f);
    // Cell (1, 1): corners inset by 0.015 of a pixel, 7.5 units per pixel, centred on (2, 2).
    const corner* c = &q.corners[0];
    const float us[4] = {0.015f, 0.015f, 0.985f, 0.985f}, vs[4] = {0.015f, 0.985f, 0.985f, 0.015f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c[k].x, 7.5f * (-1 + us[k]), 1e-5);
        EXPECT_NEAR(c[k].z, 7.5f * (-1 + vs[k]), 1e-5);
        EXPECT_NEAR(c[k].y, 7.5f * 0.03f * (110 + 10 * us[k]), 1e-4);
    }
    // Face normal of the slope (1, 10, 0) x ... = (-10, 1, 0)/|.|, pulled 0.9 towards up.
    const float len = std::sqrt(101.0f);
    EXPECT_NEAR(c[0].nx, 0.1f * (-10 / len), 1e-6);
    EXPECT_NEAR(c[0].ny, 0.1f * (1 / len) + 0.9f, 1e-6);
    EXPECT_NEAR(c[0].nz, 0, 1e-6);
    // The second cell is one pixel to the right.
    EXPECT_NEAR(q.corners[4].x - c[0].x, 7.5f, 1e-5);
}

TEST(path_ribbon, height_field_of_a_tiny_image_is_empty) {
    uint8_t pixels[4] = {1, 2, 3, 4};
    for (grey_image_view image : {grey_image_view{pixels, 2, 2, 2}, grey_image_view{nullptr, 0, 0, 0}}) {
        recording_sink sink;
        ribbon_height_field(sink, image);
        ASSERT_EQ(sink.prims.size(), 1u);
        EXPECT_TRUE(sink.prims[0].corners.empty());
    }
}

}  // namespace
