// Deterministic randomness and noise for the asset generators.
//
// Every generated asset must come out byte for byte the same on every run and machine, so the
// generators never use rand(), std::random_device or the standard distributions (whose output
// differs between library versions). They use `gen_rng` (a SplitMix64 stream with a fixed seed
// per asset) and the lattice noise below, which hashes integer coordinates and a seed.
//
//   gen_rng rng(0x5eed);  double r = rng.unit();  double g = rng.gauss();
//   double n = fbm2(x * 8.0, y * 8.0, 5, 17);      // 0..1, smooth
//   double t = fbm2_tiled(u * 8, v * 8, 8, 8, 5, 3); // wraps at 8 x 8 lattice cells
//
// Header only, no state besides the `gen_rng` objects; safe from any thread.
#pragma once

#include <cmath>
#include <cstdint>

struct gen_rng {
    uint64_t state;

    explicit gen_rng(uint64_t seed) : state(seed) {}

    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [0, n), n > 0.
    int below(int n) { return int(unit() * n); }
    // Standard normal sample (Box-Muller from two uniforms; the second value is dropped so the
    // stream stays a plain sequence).
    double gauss() {
        double u1 = unit();
        if (u1 < 1e-300) u1 = 1e-300;
        const double u2 = unit();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
};

// Hash of integer lattice coordinates and a seed to a value in [0, 1).
inline double lattice_unit(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h = uint64_t(x) * 0x9E3779B185EBCA87ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^
                 (uint64_t(seed) + 1) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

inline double smooth_step01(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

inline int64_t wrap_index(int64_t i, int64_t period) {
    if (period <= 0) return i;
    int64_t m = i % period;
    return m < 0 ? m + period : m;
}

// Smooth value noise in [0, 1]; with periods > 0 it repeats every period_x, period_y units.
inline double value_noise2_tiled(double x, double y, int period_x, int period_y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    const double tx = smooth_step01(x - fx), ty = smooth_step01(y - fy);
    const int64_t x0 = wrap_index(ix, period_x), x1 = wrap_index(ix + 1, period_x);
    const int64_t y0 = wrap_index(iy, period_y), y1 = wrap_index(iy + 1, period_y);
    const double a = lattice_unit(x0, y0, seed), b = lattice_unit(x1, y0, seed);
    const double c = lattice_unit(x0, y1, seed), d = lattice_unit(x1, y1, seed);
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

inline double value_noise2(double x, double y, uint32_t seed) { return value_noise2_tiled(x, y, 0, 0, seed); }

// One-dimensional smooth noise in [0, 1] (for motion over time).
inline double value_noise1(double t, uint32_t seed) { return value_noise2(t, 0.5, seed); }

// Fractal sum of octaves, normalised back to [0, 1]. Each octave doubles the frequency (and the
// period, so tiled sums stay tiled) and halves the weight by `gain`.
inline double fbm2_tiled(double x, double y, int period_x, int period_y, int octaves, uint32_t seed,
                         double gain = 0.5) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * value_noise2_tiled(x, y, period_x, period_y, seed + uint32_t(o) * 101u);
        total += weight;
        weight *= gain;
        x *= 2.0;
        y *= 2.0;
        period_x *= 2;
        period_y *= 2;
    }
    return sum / total;
}

inline double fbm2(double x, double y, int octaves, uint32_t seed, double gain = 0.5) {
    return fbm2_tiled(x, y, 0, 0, octaves, seed, gain);
}

// Fractal 1-D noise in [0, 1].
inline double fbm1(double t, int octaves, uint32_t seed, double gain = 0.5) {
    return fbm2(t, 0.5, octaves, seed, gain);
}
