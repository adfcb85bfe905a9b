// 8-bit grey and RGB PNG files for the tests, through libpng: reading the frames a capture wrote,
// writing small fixture pictures, and writing pictures read back from GL for a person to look at.
//
// Pictures are packed, rows top-down. read refuses (returns false) anything but an 8-bit grey
// or RGB file without interlacing; write writes no ancillary chunks. Neither prints.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace png_io {

struct image {
    int width = 0, height = 0, channels = 0;  // channels 1 (grey) or 3 (RGB)
    std::vector<unsigned char> pixels;         // width * height * channels, top row first

    image() = default;
    image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * size_t(h) * size_t(c)) {}
    bool empty() const { return pixels.empty(); }
    unsigned char* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)]; }
    const unsigned char* at(int x, int y) const {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
    }
};

// From a GL read-back: `bytes_per_pixel` 3 (RGB) or 4 (RGBA, alpha dropped), rows bottom-up.
inline image from_gl(const unsigned char* pixels, int width, int height, int bytes_per_pixel) {
    image out(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out.at(x, height - 1 - y)[c] = pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(bytes_per_pixel) + size_t(c)];
    return out;
}

namespace detail {

// libpng's errors jump back to the setjmp in these two functions; nothing with a destructor lives
// in them, the buffers belong to the callers.
inline bool read_header(png_structp png, png_infop info, std::FILE* file, png_uint_32& width,
                        png_uint_32& height, int& channels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    if (depth != 8 || interlace != PNG_INTERLACE_NONE || (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_RGB))
        return false;
    channels = type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    return true;
}

inline bool read_rows(png_structp png, png_infop info, unsigned char* pixels, size_t stride, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + y * stride, nullptr);
    png_read_end(png, info);
    return true;
}

inline bool write_rows(png_structp png, png_infop info, std::FILE* file, const image& picture) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 picture.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = size_t(picture.width) * size_t(picture.channels);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<unsigned char*>(picture.pixels.data() + size_t(y) * stride));
    png_write_end(png, nullptr);
    return true;
}

inline void quiet(png_structp, png_const_charp) {}
[[noreturn]] inline void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace detail

inline bool read(const std::string& path, image& out) {
    out = image();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::fail, detail::quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_uint_32 width = 0, height = 0;
    int channels = 0;
    bool ok = info && detail::read_header(png, info, file, width, height, channels);
    if (ok) {
        image picture(int(width), int(height), channels);
        ok = detail::read_rows(png, info, picture.pixels.data(), size_t(width) * size_t(channels), height);
        if (ok) out = std::move(picture);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

inline bool write(const std::string& path, const image& picture) {
    if (picture.width <= 0 || picture.height <= 0 || (picture.channels != 1 && picture.channels != 3) ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height) * size_t(picture.channels))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::fail, detail::quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && detail::write_rows(png, info, file, picture);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace png_io
