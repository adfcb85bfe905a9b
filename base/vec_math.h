// Small single-precision vector and rotation-matrix toolkit with two double-precision easing
// curves, used by every scene and geometry routine.
//
// A vec3 carries a state word before its components: 0 = never filled (zeroed memory),
// 1 = valid, 2 = valid and already normalised (it must not be normalised again; a scaled unit
// vector keeps state 2). Every operation result has state 1 or 2; an operand with state 0 makes
// add, subtract and cross return (1, 0, 0, 0) and scale and negate return (1, 0, 0, 0).
// mat4 holds 16 floats, element (row r, column c) at 4r + c; only the upper-left 3x3 block is
// ever read or written here. Nothing here allocates or touches OpenGL; any thread may call it.
#pragma once

#include <cstdint>

constexpr double pi = 3.14159265358979323846;

struct vec3 {
    int32_t state = 0;
    float x = 0, y = 0, z = 0;
};

inline vec3 vec3_make(float x, float y, float z) { return vec3{1, x, y, z}; }

struct mat4 {
    float m[16] = {};
};

void vec_add(const vec3& a, const vec3& b, vec3& out);
void vec_sub(const vec3& a, const vec3& b, vec3& out);
void vec_cross(const vec3& a, const vec3& b, vec3& out);
void vec_scale(const vec3& a, float s, vec3& out);
void vec_negate(const vec3& a, vec3& out);
float vec_length(const vec3& a);
// Acts only on state 1: sets state 2 and scales to unit length (components 0 when the length is
// below 1e-8). A vector with state 0 or 2 is left unchanged.
vec3& vec_normalize(vec3& a);

vec3 operator+(const vec3& a, const vec3& b);
vec3 operator-(const vec3& a, const vec3& b);
vec3 operator*(const vec3& a, const vec3& b);  // cross product
vec3 operator*(const vec3& a, const float& s);

// Writes the 3x3 block of Rx(a)·Ry(b)·Rz(c) (radians); the other seven elements are untouched.
mat4& mat4_rotation_xyz(mat4& m, float a, float b, float c);
// Rotates v by the 3x3 block (no translation); the result has state 1.
vec3 mat4_transform(const mat4& m, const vec3& v);

// t + ((0.5t)^2.2 - t)(1 - clamp(0.3t, 0, 1)): slow power start, exactly t from t = 10/3 on.
double ease_slow_start(double t);
// (1 - ((1 + cos(pi t)) / 2)^((k - 1)/2 + 1))^k: an S-curve from 0 at t = 0 to 1 at t = 1.
double ease_cosine(double t, double k);
// x held to 0..1, the argument every easing curve of the scenes takes.
inline double clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
