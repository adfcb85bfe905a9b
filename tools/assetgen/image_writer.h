// Writing generated pictures into the run directory.
//
// A generator fills an `image8` (8-bit samples, rows top-down as a person looks at the picture,
// 1 channel for grey or 3 for RGB, packed without padding) and hands it to `jpeg_write` or
// `png_write`. Both write the same bytes for the same picture on every run: no time stamps, fixed
// encoder settings. `directory_make` creates a folder and its parents (like mkdir -p).
//
// On failure each function prints the file name and the reason to standard error and returns
// false; the calling generator then returns false too. Safe to call from several threads at once
// for different files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct image8 {
    int width = 0;
    int height = 0;
    int channels = 3;              // 1 (grey) or 3 (RGB)
    std::vector<uint8_t> pixels;   // width * height * channels bytes, first row = top row

    image8() = default;
    image8(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

// Baseline JPEG, 4:2:0 for colour (grey pictures stay single-channel), quality 1..100.
bool jpeg_write(const std::string& path, const image8& image, int quality = 90);

// 8-bit PNG, grey or RGB, no interlacing, no ancillary chunks.
bool png_write(const std::string& path, const image8& image);

// Creates `path` and any missing parents; true when the folder exists afterwards.
bool directory_make(const std::string& path);

// Clamps a float sample in 0..1 to a byte (rounded).
inline uint8_t unit_to_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 255;
    return uint8_t(v * 255.0 + 0.5);
}
