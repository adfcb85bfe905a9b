// Control-point paths read as uniform Catmull-Rom splines. Roads and tracks walk the points,
// scenes evaluate positions along their paths, debris pieces record their baked motion into
// paths and play it back, and the recorded camera path is smoothed by resampling.
//
// Use: fill a path with spline_push (or spline_copy), then read it with spline_eval; u counts
// control points (u = k is point k). spline_resample respaces the points evenly by arc length.
// Evaluation is in 32-bit float arithmetic throughout, so results are the same on every build.
// Nothing here fails: an empty path evaluates to nothing (the output is left as it was) and a
// resample of fewer than four points, or with no sub-steps, changes nothing. Any thread may
// call these on a path that no other thread is changing; nothing here touches OpenGL.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec_math.h"

struct spline_path {
    std::vector<vec3> points;     // control points P0 ... P(n-1)
    std::vector<vec3> channel_b;  // a second value per point
    std::vector<vec3> channel_c;  // a third value per point
    int32_t channel_count = 1;    // channels a three-channel evaluation fills
    uint8_t closed = 0;           // 1: the curve wraps from the last point to the first
    int32_t count = 0;            // n, kept beside the lists by the operations that append
};

// Writes x, y, z of the curve at u into out; out's state word is left as the caller set it,
// except that an open path beyond its ends copies the whole end point, state word included.
// The number of points used is count, but never more than the list holds; with none, out is
// left unchanged.
void spline_eval(const spline_path& path, float u, vec3& out);

// Appends one point (and adds 1 to count).
void spline_push(spline_path& path, const vec3& point);
// Appends one vector to each of points, channel_b and channel_c (and adds 1 to count).
void spline_push(spline_path& path, const vec3& point, const vec3& b, const vec3& c);

// Empties the three lists and sets count to 0 (channel_count and closed stay).
void spline_clear(spline_path& path);

// Empties dst's three lists, copies count, channel_count and closed, then appends src's lists.
void spline_copy(spline_path& dst, const spline_path& src);

// Rebuilds the path with m points spaced evenly by arc length, measured over a table of
// sub_steps pieces per control point. The new points sit at arc lengths 0, L/m, ...,
// (m - 1)L/m, so the last one lies one step short of the curve's end. Needs at least four
// points and sub_steps > 0, otherwise nothing changes. Takes time linear in the table size
// plus m.
void spline_resample(spline_path& path, int32_t m, int32_t sub_steps);

// The same resample with the plain per-target scan of the length table from its start
// (quadratic). Kept as the reference the fast search is checked and benchmarked against.
void spline_resample_linear_scan(spline_path& path, int32_t m, int32_t sub_steps);
