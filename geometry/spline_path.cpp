#include "geometry/spline_path.h"

#include <cmath>
#include <limits>

namespace {

// trunc(u) as an integer; NaN and values beyond the int range saturate instead of being
// undefined behaviour (a wild parameter must still pick some segment).
int64_t trunc_to_int(double u) {
    if (!(u == u)) return 0;
    constexpr double lim = 4.0e18;
    if (u > lim) return int64_t(lim);
    if (u < -lim) return -int64_t(lim);
    return int64_t(std::trunc(u));
}

int64_t clamp_index(int64_t i, int64_t n) { return i < 0 ? 0 : (i > n - 1 ? n - 1 : i); }

// Non-negative remainder: equals the signed remainder for the non-negative indices the curve
// normally produces, and keeps far negative parameters and paths of one or two points inside
// the list.
int64_t wrap_index(int64_t i, int64_t n) {
    const int64_t r = i % n;
    return r < 0 ? r + n : r;
}

void hermite(const vec3& A, const vec3& B, const vec3& C, const vec3& D, float f, vec3& out) {
    const float f2 = f * f;
    const float f3 = f * f * f;
    const float* a = &A.x;
    const float* b = &B.x;
    const float* c = &C.x;
    const float* d = &D.x;
    float* o = &out.x;
    for (int k = 0; k < 3; ++k) {
        const float m1 = 0.5f * (c[k] - a[k]);
        const float m2 = 0.5f * (d[k] - b[k]);
        o[k] = b[k] + f * m1 + f2 * (3.0f * c[k] - 3.0f * b[k] - 2.0f * m1 - m2) +
               f3 * (2.0f * b[k] - 2.0f * c[k] + m1 + m2);
    }
}

}  // namespace

void spline_eval(const spline_path& path, float u, vec3& out) {
    int64_t n = path.count;
    if (n > int64_t(path.points.size())) n = int64_t(path.points.size());
    if (n < 1) return;
    const std::vector<vec3>& P = path.points;

    int64_t g, i0, i1, i2;
    float f;
    if (u > 2.0f && u < float(n - 2)) {
        g = trunc_to_int(u);
        f = u - float(g);
        if (path.closed) {
            i0 = g - 1;
            i1 = g + 1;
            i2 = g + 2;
        } else {
            i0 = clamp_index(g - 1, n);
            i1 = clamp_index(g + 1, n);
            i2 = clamp_index(g + 2, n);
        }
    } else if (path.closed) {
        // The wrap shifts u by a whole number of turns; the sum is rounded to a float, which
        // coarsens the fraction on long paths, as the show's closed paths were tuned with.
        const float up = float(double(u) + 10000.0 * double(n));
        const int64_t g0 = trunc_to_int(up);
        g = wrap_index(g0, n);
        f = up - float(g0);
        if (g > 0 && g < n - 2) {
            i0 = g - 1;
            i1 = g + 1;
            i2 = g + 2;
        } else if (g == 0) {
            i0 = wrap_index(g0 - 1, n);
            i1 = wrap_index(1, n);
            i2 = wrap_index(2, n);
        } else {
            i0 = wrap_index(g - 1, n);
            i1 = wrap_index(g + 1, n);
            i2 = wrap_index(g + 2, n);
        }
    } else {
        const int64_t g0 = trunc_to_int(u);
        f = u - float(g0);
        g = clamp_index(g0, n);
        i0 = clamp_index(g - 1, n);
        i1 = clamp_index(g + 1, n);
        i2 = clamp_index(g + 2, n);
    }

    hermite(P[i0], P[g], P[i1], P[i2], f, out);

    if (!path.closed) {
        if (u > float(n)) out = P[n - 1];
        if (u < 0.0f) out = P[0];
    }
}

void spline_push(spline_path& path, const vec3& point) {
    path.points.push_back(point);
    path.count += 1;
}

void spline_push(spline_path& path, const vec3& point, const vec3& b, const vec3& c) {
    path.points.push_back(point);
    path.channel_b.push_back(b);
    path.channel_c.push_back(c);
    path.count += 1;
}

void spline_clear(spline_path& path) {
    path.points.clear();
    path.channel_b.clear();
    path.channel_c.clear();
    path.count = 0;
}

void spline_copy(spline_path& dst, const spline_path& src) {
    if (&dst == &src) return;
    dst.points.clear();
    dst.channel_b.clear();
    dst.channel_c.clear();
    dst.count = src.count;
    dst.channel_count = src.channel_count;
    dst.closed = src.closed;
    dst.points.insert(dst.points.end(), src.points.begin(), src.points.end());
    dst.channel_b.insert(dst.channel_b.end(), src.channel_b.begin(), src.channel_b.end());
    dst.channel_c.insert(dst.channel_c.end(), src.channel_c.begin(), src.channel_c.end());
}

namespace {

// Both resample forms share everything but the table search.
template <bool scan_from_start>
void resample(spline_path& path, int32_t m, int32_t a) {
    const int64_t n = path.count;
    if (n < 4 || a <= 0) return;
    const int64_t steps = int64_t(a) * n;

    // Cumulative arc length over steps pieces of 1/a control points each.
    std::vector<float> r(size_t(steps) + 1);
    r[0] = 0.0f;
    vec3 prev{1, 0, 0, 0};
    spline_eval(path, 0.0f, prev);
    for (int64_t i = 0; i < steps; ++i) {
        vec3 next{1, 0, 0, 0};
        spline_eval(path, float(i + 1) / float(a), next);
        r[size_t(i) + 1] = r[size_t(i)] + vec_length(next - prev);
        prev = next;
    }
    const float L = r[size_t(steps)];

    spline_path temp;
    int64_t from = 0;        // targets only grow, so the next search starts where this one ended
    bool exhausted = false;  // a target past the table end: every later one is past it too
    for (int32_t i = 0; i < m; ++i) {
        const float s = (float(i) / float(m)) * L;
        // The first segment j with r(j) <= s <= r(j+1). A target that finds none (only
        // possible with non-finite lengths) takes the last segment.
        int64_t j = steps - 1;
        if (scan_from_start) {
            for (int64_t k = 0; k < steps; ++k) {
                if (r[size_t(k)] <= s && s <= r[size_t(k) + 1]) {
                    j = k;
                    break;
                }
            }
        } else if (s == s && !exhausted) {
            int64_t k = from;
            while (k < steps && !(r[size_t(k)] <= s && s <= r[size_t(k) + 1])) ++k;
            if (k < steps) {
                j = k;
                from = k;
            } else {
                exhausted = true;
            }
        }
        float d = r[size_t(j) + 1] - r[size_t(j)];
        if (d <= 0.001f) d = 0.001f;
        const float u = (float(j) + (s - r[size_t(j)]) / d) / float(a);
        vec3 p{1, 0, 0, 0};
        spline_eval(path, u, p);
        spline_push(temp, p);
    }

    path.points.clear();
    path.channel_b.clear();
    path.channel_c.clear();
    path.count = 0;
    for (int32_t i = 0; i < m; ++i) {
        vec3 p{1, 0, 0, 0};
        spline_eval(temp, float(i), p);
        spline_push(path, p, p, p);
    }
}

}  // namespace

void spline_resample(spline_path& path, int32_t m, int32_t sub_steps) {
    resample<false>(path, m, sub_steps);
}

void spline_resample_linear_scan(spline_path& path, int32_t m, int32_t sub_steps) {
    resample<true>(path, m, sub_steps);
}
