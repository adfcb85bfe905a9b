// A floating-point picture for painting generated textures: RGB (or grey) samples in 0..1 with
// additive and "over" painting of soft shapes, turned into an `image8` for writing.
//
//   canvas c(512, 512, 3);
//   c.disc_add(256, 256, 80, {1.0, 0.8, 0.5});   // soft-edged glow
//   image8 out = c.to_image();
//
// Coordinates are pixels with y down (row 0 is the top of the picture). Values may leave 0..1
// while painting; `to_image` clamps. Header only; a canvas belongs to one thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/assetgen/image_writer.h"

using rgb = std::array<double, 3>;

struct canvas {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<float> data;

    canvas(int w, int h, int c) : width(w), height(h), channels(c), data(size_t(w) * h * c, 0.0f) {}

    float* at(int x, int y) { return &data[(size_t(y) * width + x) * channels]; }
    const float* at(int x, int y) const { return &data[(size_t(y) * width + x) * channels]; }

    // Mixes `colour` into pixel (x, y) with weight a (0 keeps the pixel, 1 replaces it).
    void blend(int x, int y, const rgb& colour, double a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        float* p = at(x, y);
        for (int c = 0; c < channels; ++c) p[c] = float(p[c] + (colour[c] - p[c]) * a);
    }
    void add(int x, int y, const rgb& colour, double a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        float* p = at(x, y);
        for (int c = 0; c < channels; ++c) p[c] = float(p[c] + colour[c] * a);
    }

    // A round glow: weight falls from 1 at the centre to 0 at `radius` with a smooth curve.
    void disc_add(double cx, double cy, double radius, const rgb& colour, double falloff = 2.0) {
        const int x0 = std::max(0, int(std::floor(cx - radius))), x1 = std::min(width - 1, int(std::ceil(cx + radius)));
        const int y0 = std::max(0, int(std::floor(cy - radius))), y1 = std::min(height - 1, int(std::ceil(cy + radius)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
                if (d < 1.0) add(x, y, colour, std::pow(1.0 - d * d, falloff));
            }
    }

    // A filled, anti-aliased disc painted over the picture.
    void disc_over(double cx, double cy, double radius, const rgb& colour, double opacity = 1.0) {
        const int x0 = std::max(0, int(std::floor(cx - radius - 1))), x1 = std::min(width - 1, int(std::ceil(cx + radius + 1)));
        const int y0 = std::max(0, int(std::floor(cy - radius - 1))), y1 = std::min(height - 1, int(std::ceil(cy + radius + 1)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                blend(x, y, colour, opacity * std::clamp(radius - d + 0.5, 0.0, 1.0));
            }
    }

    // Paints `colour` through a coverage mask of the same size (1 = fully covered).
    void mask_over(const std::vector<float>& mask, const rgb& colour, double opacity = 1.0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) blend(x, y, colour, opacity * mask[size_t(y) * width + x]);
    }
    void mask_add(const std::vector<float>& mask, const rgb& colour, double gain = 1.0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) add(x, y, colour, gain * mask[size_t(y) * width + x]);
    }

    image8 to_image() const {
        image8 out(width, height, channels);
        for (size_t i = 0; i < data.size(); ++i) out.pixels[i] = unit_to_byte(data[i]);
        return out;
    }
};

// Separable box blur repeated three times (close to a Gaussian of sigma ~ radius / 1.2) over a
// single-channel mask; used for glows around text and shapes.
inline std::vector<float> mask_blur(const std::vector<float>& mask, int width, int height, int radius) {
    std::vector<float> a = mask, b(mask.size());
    if (radius <= 0) return a;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            double sum = 0;
            for (int x = -radius; x <= radius; ++x) sum += a[size_t(y) * width + std::clamp(x, 0, width - 1)];
            for (int x = 0; x < width; ++x) {
                b[size_t(y) * width + x] = float(sum / (2 * radius + 1));
                sum += a[size_t(y) * width + std::min(x + radius + 1, width - 1)];
                sum -= a[size_t(y) * width + std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += b[size_t(std::clamp(y, 0, height - 1)) * width + x];
            for (int y = 0; y < height; ++y) {
                a[size_t(y) * width + x] = float(sum / (2 * radius + 1));
                sum += b[size_t(std::min(y + radius + 1, height - 1)) * width + x];
                sum -= b[size_t(std::max(y - radius, 0)) * width + x];
            }
        }
    }
    return a;
}
