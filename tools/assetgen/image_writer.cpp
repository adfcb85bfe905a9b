/*
 * Encodes an image8 as a JPEG or PNG file through libjpeg or libpng, and creates output folders.
 * Both writers validate the picture, open the file, turn library errors into a jump back to a
 * setjmp point so they can free everything and return false, and feed rows top to bottom. Only
 * after the file closes cleanly do they record the path with generated_file_note.
 */
#include "tools/assetgen/image_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <jpeglib.h>
#include <png.h>

#include "tools/generated_files.h"

namespace {

// base must stay the first member: libjpeg holds only a pointer to it, and jpeg_error_exit casts
// that pointer back to the whole struct to reach escape and message.
struct jpeg_error_state {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp in
// jpeg_write, after saving the library's message text.
void jpeg_error_exit(j_common_ptr info) {
    auto* state = reinterpret_cast<jpeg_error_state*>(info->err);
    info->err->format_message(info, state->message);
    std::longjmp(state->escape, 1);
}

// The row loops index pixels by stride and rely on this size check. For example, 48 x 48 RGB must
// hold exactly 6912 bytes.
bool image_valid(const std::string& path, const image8& image) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 1 && image.channels != 3) ||
        image.pixels.size() != size_t(image.width) * image.height * image.channels) {
        std::fprintf(stderr, "%s: invalid picture (%dx%d, %d channels, %zu bytes)\n", path.c_str(),
                     image.width, image.height, image.channels, image.pixels.size());
        return false;
    }
    return true;
}

}  // namespace

bool jpeg_write(const std::string& path, const image8& image, int quality) {
    if (!image_valid(path, image)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    jpeg_compress_struct info;
    jpeg_error_state error;
    // The error manager is installed before jpeg_create_compress, because that call can already
    // report errors through it.
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpeg_error_exit;
    // setjmp returns 0 when first reached. A longjmp from jpeg_error_exit comes back here with 1,
    // and then the encoder state and the file are released.
    if (setjmp(error.escape)) {
        std::fprintf(stderr, "%s: JPEG encoder: %s\n", path.c_str(), error.message);
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = image.channels;
    info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // in_color_space must be set before jpeg_set_defaults, because that call picks its defaults
    // from it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Integer DCT: the same bytes on every machine, not only on this one.
    info.dct_method = JDCT_ISLOW;
    // Builds Huffman tables fitted to this picture rather than the stock tables. Files come out
    // smaller, and the same input still gives the same bytes.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(image.width) * image.channels;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[info.next_scanline * stride]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot finish writing: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    generated_file_note(path);
    return true;
}

bool png_write(const std::string& path, const image8& image) {
    if (!image_valid(path, image)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::fprintf(stderr, "%s: PNG encoder could not start\n", path.c_str());
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    // No error callbacks were passed above, so libpng reports errors by jumping here through
    // png_jmpbuf.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "%s: PNG encoder failed\n", path.c_str());
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 image.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = size_t(image.width) * image.channels;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.pixels[y * stride]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot finish writing: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    generated_file_note(path);
    return true;
}

// Creates each prefix that ends before a '/', then the full path, so "a/b" makes "a" and then
// "a/b". Starting at 1 skips the empty prefix of an absolute path.
bool directory_make(const std::string& path) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            // EEXIST is accepted for folders that already exist. mkdir also returns it when a
            // plain file has that name, which is why the stat check follows.
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "%s: cannot create folder: %s\n", part.c_str(), std::strerror(errno));
                return false;
            }
        }
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "%s: not a folder\n", path.c_str());
        return false;
    }
    return true;
}
