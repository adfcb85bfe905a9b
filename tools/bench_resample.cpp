// Times the arc-length resample with its forward table search against the plain scan of the
// length table from its start, on a 4,000-point path, and checks that both give the same bits.
// Usage: bench_resample [points] [targets] [sub-steps] [repeats]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/spline_path.h"

namespace {

// Builds a fixed path from a fixed seed, so every run and both resamplers see the same points. x
// moves by -2…2 per point and y by -0.5…0.5, and z always climbs by 1…4.75, so no two neighbours
// coincide.
spline_path wandering_path(int n) {
    spline_path p;
    uint32_t s = 2024;
    float x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        x += float(int(s >> 24) - 128) / 64.0f;
        s = s * 1664525u + 1013904223u;
        y += float(int(s >> 24) - 128) / 256.0f;
        z += 1.0f + float(s >> 28) / 4.0f;
        spline_push(p, vec3_make(x, y, z));
    }
    return p;
}

template <typename F>
double best_seconds(int repeats, const spline_path& input, spline_path& out, F resample) {
    double best = 1e30;
    // With repeats of zero or less, the result is 1e30 and `out` is left as it was.
    for (int r = 0; r < repeats; ++r) {
        spline_path p = input;
        const auto t0 = std::chrono::steady_clock::now();
        resample(p);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::fmin(best, std::chrono::duration<double>(t1 - t0).count());
        out = p;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
    // The number of targets defaults to the number of points; sub-steps default to 3.
    const int m = argc > 2 ? std::atoi(argv[2]) : n;
    const int a = argc > 3 ? std::atoi(argv[3]) : 3;
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 5;
    const spline_path input = wandering_path(n);

    spline_path fast, plain;
    const double t_fast = best_seconds(repeats, input, fast, [&](spline_path& p) { spline_resample(p, m, a); });
    const double t_plain =
        best_seconds(repeats, input, plain, [&](spline_path& p) { spline_resample_linear_scan(p, m, a); });

    // Compares bytes, which is stricter than comparing floats with ==: 0.0 and -0.0 would count as
    // different.
    const bool same = fast.count == plain.count &&
                      std::memcmp(fast.points.data(), plain.points.data(), sizeof(vec3) * fast.points.size()) == 0;
    std::printf("path %d points, %d targets, %d sub-steps, best of %d runs\n", n, m, a, repeats);
    std::printf("forward search : %9.3f ms\n", t_fast * 1e3);
    std::printf("scan from start: %9.3f ms\n", t_plain * 1e3);
    std::printf("ratio (scan / forward): %.2f\n", t_plain / t_fast);
    std::printf("points identical: %s (%d points)\n", same ? "yes" : "NO", fast.count);
    // Exits with 1 when the two results differ, so a script can fail on it.
    return same ? 0 : 1;
}
