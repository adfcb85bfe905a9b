/*
 * Reads the recorded camera file as 28-byte little-endian records and splits each into a sample
 * point and two double channels. The samples and each channel are then smoothed by resampling a
 * spline down to a fraction of its points and back up. The module also states what is wrong with a
 * file of a given size, and maps a raw sample count to a tremor sample index.
 */
#include "geometry/recorded_path.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/file_read.h"
#include "base/load_timing.h"

namespace {

// Bytes are taken from the highest address down, so p[0] ends up as the low byte: {0x01, 0x02}
// gives 0x0201.
uint64_t read_le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

float read_f32(const unsigned char* p) {
    const uint32_t bits = uint32_t(read_le(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double read_f64(const unsigned char* p) {
    const uint64_t bits = read_le(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Smooths one value channel: a curve through (i, value i, 0) is resampled down to
// n / divisor points and back up to n, copied into curve, and its y values written back.
// When the path is too short to resample down to four points, the values past the end of the
// smoothed curve keep their raw values.
void smooth_values(std::vector<double>& values, int32_t divisor, spline_path& curve) {
    const int32_t n = int32_t(values.size());
    spline_path temp;
    for (int32_t i = 0; i < n; ++i) spline_push(temp, vec3{1, float(i), float(values[size_t(i)]), 0});
    // Worked example: 60 values at divisor 20 resample to 3 points, the second resample sees fewer
    // than four and changes nothing, so only values 0 to 2 are replaced.
    spline_resample(temp, n / divisor, 3);
    spline_resample(temp, n, 3);
    spline_copy(curve, temp);
    for (int32_t i = 0; i < n && size_t(i) < temp.points.size(); ++i)
        values[size_t(i)] = temp.points[size_t(i)].y;
}

}  // namespace

void recorded_path_load_bytes(recorded_path& path, const unsigned char* data, size_t size) {
    path.samples.clear();
    path.first_values.clear();
    path.second_values.clear();
    // Record layout: x, y and z floats at offsets 0, 4 and 8, then the doubles at 12 and 20; 70
    // bytes give two records.
    const size_t records = size / recorded_path_record_size;
    for (size_t r = 0; r < records; ++r) {
        const unsigned char* p = data + r * recorded_path_record_size;
        path.samples.push_back(vec3{1, read_f32(p), read_f32(p + 4), read_f32(p + 8)});
        path.first_values.push_back(read_f64(p + 12));
        path.second_values.push_back(read_f64(p + 20));
    }

    const int32_t n = int32_t(path.samples.size());
    spline_path track;
    for (const vec3& s : path.samples) spline_push(track, s);
    // The track is smoothed through a fifth of its points, while the channels use a tenth or a
    // twentieth.
    spline_resample(track, n / 5, 3);
    spline_resample(track, n, 3);
    spline_copy(path.smoothed_track, track);

    smooth_values(path.second_values, 20, path.second_curve);
    smooth_values(path.first_values, 10, path.first_curve);
}

std::string recorded_path_fault(size_t size) {
    const size_t records = size / recorded_path_record_size;
    const size_t rest = size % recorded_path_record_size;
    const std::string bytes = std::to_string(size) + " bytes: ";
    // Too few records is reported before a partial one; the second check only runs when at least
    // two whole records exist.
    if (records < 2)
        return bytes + "fewer than two " + std::to_string(recorded_path_record_size) +
               "-byte records (" + std::to_string(records) + " whole), so the camera does not tremble";
    if (rest != 0)
        return bytes + "not a whole number of " + std::to_string(recorded_path_record_size) +
               "-byte records; the last " + std::to_string(rest) + " bytes are a partial record and are ignored";
    return "";
}

bool recorded_path_load(recorded_path& path, const char* file_name) {
    const load_phase_timer timer(load_phase::recorded_paths);
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!file_read(file_name, file_kind_recorded_path, bytes, problem)) {
        std::fprintf(stderr, "%s: %s; the camera does not tremble\n", file_name, problem.c_str());
        return false;
    }
    const std::string fault = recorded_path_fault(bytes.size());
    // A faulty size still loads whatever whole records exist and returns true.
    if (!fault.empty()) std::fprintf(stderr, "%s: %s\n", file_name, fault.c_str());
    recorded_path_load_bytes(path, bytes.data(), bytes.size());
    return true;
}

bool recorded_path_tremor_index(const recorded_path& path, double raw, uint32_t& index) {
    index = 0;
    if (path.samples.size() < 2) return false;
    // Larger magnitudes would overflow the int64 conversion below.
    if (!std::isfinite(raw) || std::fabs(raw) >= 9.0e18) return false;
    // A negative count wraps through 64 bits to 32, so -1.5 becomes 0xFFFFFFFF; 250.7 with 100
    // samples gives 250 % 99 = 52.
    const uint32_t wrapped = uint32_t(uint64_t(int64_t(std::trunc(raw))));
    const uint64_t modulus = uint64_t(path.samples.size()) - 1;
    index = uint32_t(uint64_t(wrapped) % modulus);
    return true;
}
