// The recorded hand-held camera motion that makes every scene's camera tremble, read from
// "meshes/try1.sav": 28-byte little-endian records (three 32-bit floats x, y, z, then two 64-bit
// floats) until the end of the file, no header. Loading keeps the raw samples, smooths the two
// value channels in place and builds three smoothed curves.
//
// Use: recorded_path_load once in a scene's load_scene; per frame, recorded_path_tremor_index
// turns the scene's raw sample count (35 per second of scene time) into a sample index.
// Failure: a file that cannot be read (missing, or refused by base/file_read.h: a folder, a pipe,
// an empty or oversized file) leaves the record unchanged (empty for a fresh record);
// a trailing partial record is ignored. With fewer than two samples there is no tremor index
// (the index wraps at one less than the sample count), and callers skip the tremor. The show
// goes on in every case, and the loader prints one line on standard error naming the file and
// what was wrong (recorded_path_fault). Main thread (load time) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/vec_math.h"
#include "geometry/spline_path.h"

// Bytes per record of the recorded-path file.
constexpr int recorded_path_record_size = 28;

struct recorded_path {
    std::vector<vec3> samples;          // the file's points, raw, in file order (state 1)
    std::vector<double> first_values;   // first double per record, smoothed after loading
    std::vector<double> second_values;  // second double per record, smoothed after loading
    spline_path smoothed_track;         // the samples smoothed
    spline_path first_curve;            // points (i, first value i, 0), smoothed
    spline_path second_curve;           // points (i, second value i, 0), smoothed
};

// Reads the file and builds the smoothed curves. Returns false (record unchanged) when the file
// cannot be read. Problems are reported on standard error as described above.
bool recorded_path_load(recorded_path& path, const char* file_name);

// Fills the record from records already in memory (size bytes); what recorded_path_load does
// after reading the file. A trailing partial record is ignored.
void recorded_path_load_bytes(recorded_path& path, const unsigned char* data, size_t size);

// What is wrong with a recorded-path file of `size` bytes, or empty when nothing is: fewer than
// two whole records ("10 bytes: fewer than two 28-byte records ..."), else a trailing partial
// record. Pure; the loader and --check-assets say the same.
std::string recorded_path_fault(size_t size);

// The tremor sample for a raw sample count: raw truncated to an integer, taken as an unsigned
// 32-bit number, modulo one less than the sample count. Returns false and sets index 0 when
// the path has fewer than two samples (or raw is not a finite number); the caller then skips
// the tremor.
bool recorded_path_tremor_index(const recorded_path& path, double raw, uint32_t& index);
