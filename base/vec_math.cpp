/*
 * Implements the vec3 operations, whose results carry a state word, plus a rotation builder and
 * two easing curves. Add, subtract and cross always give state 1, even from two normalised
 * operands, while scale and negate keep the operand's state; a state-0 operand gives the zero
 * vector with state 1. Each operator starts from a zeroed state-1 vector that the matching vec_
 * function overwrites.
 */
#include "base/vec_math.h"

#include <cmath>

void vec_add(const vec3& a, const vec3& b, vec3& out) {
    if (a.state && b.state)
        out = vec3{1, a.x + b.x, a.y + b.y, a.z + b.z};
    else
        out = vec3{1, 0, 0, 0};
}

void vec_sub(const vec3& a, const vec3& b, vec3& out) {
    if (a.state && b.state)
        out = vec3{1, a.x - b.x, a.y - b.y, a.z - b.z};
    else
        out = vec3{1, 0, 0, 0};
}

void vec_cross(const vec3& a, const vec3& b, vec3& out) {
    if (a.state && b.state)
        out = vec3{1, a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    else
        out = vec3{1, 0, 0, 0};
}

void vec_scale(const vec3& a, float s, vec3& out) {
    // Example: a state-2 vector scaled by 3 stays marked normalised although its length is 3.
    if (a.state)
        out = vec3{a.state, a.x * s, a.y * s, a.z * s};
    else
        out = vec3{1, 0, 0, 0};
}

void vec_negate(const vec3& a, vec3& out) {
    if (a.state)
        out = vec3{a.state, -a.x, -a.y, -a.z};
    else
        out = vec3{1, 0, 0, 0};
}

// Ignores the state word.
float vec_length(const vec3& a) {
    const float xx = a.x * a.x, yy = a.y * a.y, zz = a.z * a.z;
    const float sum = xx + yy + zz;
    return std::sqrt(sum);
}

vec3& vec_normalize(vec3& a) {
    if (a.state != 1) return a;
    // State 2 is set before the length test, so a vector too short to scale is still marked
    // normalised and stays zero.
    a.state = 2;
    const float len = vec_length(a);
    if (double(len) < 1e-8) {
        a.x = a.y = a.z = 0;
    } else {
        const float f = 1.0f / len;
        a.x *= f;
        a.y *= f;
        a.z *= f;
    }
    return a;
}

vec3 operator+(const vec3& a, const vec3& b) {
    vec3 r{1, 0, 0, 0};
    vec_add(a, b, r);
    return r;
}

vec3 operator-(const vec3& a, const vec3& b) {
    vec3 r{1, 0, 0, 0};
    vec_sub(a, b, r);
    return r;
}

vec3 operator*(const vec3& a, const vec3& b) {
    vec3 r{1, 0, 0, 0};
    vec_cross(a, b, r);
    return r;
}

vec3 operator*(const vec3& a, const float& s) {
    vec3 r{1, 0, 0, 0};
    vec_scale(a, s, r);
    return r;
}

mat4& mat4_rotation_xyz(mat4& m, float a, float b, float c) {
    // Each sine and cosine is the double-precision value rounded to single precision.
    const float ca = float(std::cos(double(a))), sa = float(std::sin(double(a)));
    const float cb = float(std::cos(double(b))), sb = float(std::sin(double(b)));
    const float cc = float(std::cos(double(c))), sc = float(std::sin(double(c)));
    m.m[0] = cb * cc;
    m.m[1] = -cb * sc;
    m.m[2] = sb;
    m.m[4] = ca * sc + sa * sb * cc;
    m.m[5] = ca * cc - sa * sb * sc;
    m.m[6] = -sa * cb;
    m.m[8] = sa * sc - ca * sb * cc;
    m.m[9] = sa * cc + ca * sb * sc;
    m.m[10] = ca * cb;
    return m;
}

vec3 mat4_transform(const mat4& m, const vec3& v) {
    return vec3{1, m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z,
                m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
                m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}

// Example: t = 1 gives c = 0.3 and 0.5^2.2 ≈ 0.218, so 1 + (0.218 − 1) × 0.7 ≈ 0.452.
double ease_slow_start(double t) {
    double c = 0.3 * t;
    if (c < 0) c = 0;
    if (c > 1) c = 1;
    return t + (std::pow(0.5 * t, 2.2) - t) * (1 - c);
}

double ease_cosine(double t, double k) {
    // With k = 1 the exponent is 1 and the curve is (1 − cos πt)/2, e.g. 0.5 at t = 0.5.
    const double half = (1 + std::cos(pi * t)) / 2;
    return std::pow(1 - std::pow(half, (k - 1) / 2 + 1), k);
}
