// "meshes/try1.sav": a hand-held camera motion sampled 35 times per second, written as the
// program reads it (28-byte little-endian records: float x, y, z, double roll, double second
// roll channel; no header).
//
// The motion is built from the parts a person holding a camera produces: a slow wandering of
// the aim, the sway of breathing (mostly vertical, about one breath every four seconds), a
// hand tremor of a few hertz and a little sample-to-sample jitter. The scenes index the samples
// modulo one less than the count, so every component repeats exactly over that many samples:
// the wrap from the last sample to the first is as smooth as any other step.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/procedural.h"
#include "tools/generated_files.h"

namespace {

constexpr int sample_count = 6001;         // 171 s at 35 samples per second
constexpr int loop_samples = sample_count - 1;
constexpr double samples_per_second = 35.0;
constexpr double two_pi = 6.283185307179586;

// Smooth noise in -1..1 that repeats every loop_samples samples; `cells` lattice cells span
// the loop, so the feature length is loop_samples / cells samples.
double loop_noise(int i, int cells, int octaves, uint32_t seed) {
    const double u = double(i) * cells / loop_samples;
    return 2.0 * fbm2_tiled(u, 0.5, cells, 0, octaves, seed) - 1.0;
}

// A sinusoid with a whole number of cycles over the loop, its phase and amplitude wandering.
double loop_wave(int i, int cycles, double phase_wobble, uint32_t seed) {
    const double u = double(i) / loop_samples;
    const double phase = two_pi * cycles * u + phase_wobble * loop_noise(i, 24, 2, seed);
    const double amplitude = 0.75 + 0.35 * loop_noise(i, 18, 2, seed + 7);
    return amplitude * std::sin(phase);
}

void append_le(std::vector<uint8_t>& out, const void* value, size_t size) {
    // The file is little-endian, like this machine; copy bytes in order.
    const auto* bytes = static_cast<const uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + size);
}

bool recorded_path_write(const std::string& run_dir) {
    if (!directory_make(run_dir + "/meshes")) return false;
    gen_rng rng(0x7A11E5);
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(sample_count) * 28);
    // Jitter is a lightly smoothed random walk step so that single samples never spike.
    double jitter_x = 0, jitter_y = 0;
    for (int i = 0; i < sample_count; ++i) {
        const int k = i % loop_samples;
        const double drift_x = 34.0 * loop_noise(k, 30, 3, 101);
        const double drift_y = 22.0 * loop_noise(k, 26, 3, 202);
        // Breathing: about 0.25 Hz, mostly up and down with a little side roll.
        const double breath = loop_wave(k, 43, 2.5, 303);
        const double tremor_x = 1.6 * loop_noise(k, 1100, 2, 404) + 0.5 * loop_noise(k, 3400, 1, 505);
        const double tremor_y = 1.3 * loop_noise(k, 1000, 2, 606) + 0.4 * loop_noise(k, 3100, 1, 707);
        jitter_x = 0.6 * jitter_x + 0.4 * rng.gauss() * 0.35;
        jitter_y = 0.6 * jitter_y + 0.4 * rng.gauss() * 0.35;
        // The jitter fades to nothing at the loop's ends so the wrap stays seamless.
        const double edge = std::min(1.0, std::min(k, loop_samples - k) / 20.0);
        const float x = float(drift_x + 2.5 * breath + tremor_x + edge * jitter_x);
        const float y = float(drift_y + 6.0 * breath + tremor_y + edge * jitter_y);
        const float z = float(4.0 * loop_noise(k, 20, 2, 808) + 1.2 * breath);
        // Roll in degrees: the hand tilts slowly and settles, with a trace of the tremor.
        const double roll = 11.0 * loop_noise(k, 40, 3, 909) + 0.8 * breath + 0.3 * loop_noise(k, 900, 1, 1010);
        const double roll_slow = 7.0 * loop_noise(k, 16, 2, 1111);
        append_le(bytes, &x, 4);
        append_le(bytes, &y, 4);
        append_le(bytes, &z, 4);
        append_le(bytes, &roll, 8);
        append_le(bytes, &roll_slow, 8);
    }
    const std::string path = run_dir + "/meshes/try1.sav";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot finish writing\n", path.c_str());
        return false;
    }
    generated_file_note(path);
    return true;
}

asset_generator recorded_path_generator("recorded path", recorded_path_write);

}  // namespace
