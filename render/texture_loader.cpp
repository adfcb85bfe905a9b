#include "render/texture_loader.h"

#include "platform/gl_api.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include <jpeglib.h>
#include <jerror.h>

#include <png.h>

#include "base/asset_list.h"
#include "base/file_read.h"
#include "base/load_timing.h"
#include "base/process_end.h"
#include "base/random15.h"
#include "platform/message_box.h"
#include "render/render_context.h"

namespace {

// libjpeg's default error handler ends the process; ours jumps back to the decode call instead.
// No C++ object lives in the frames between setjmp and the jump (libjpeg is C).
struct jpeg_error_state {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // libjpeg's own text for the error that stopped the decode
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<jpeg_error_state*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, state->message);
    std::longjmp(state->jump, 1);
}

// libjpeg only warns when the data ends early and pads the rest of the picture with grey; a
// truncated file is a broken asset, so that warning becomes an error. Other warnings are kept as
// libjpeg has them (ignored).
void jpeg_emit_message(j_common_ptr cinfo, int msg_level) {
    if (msg_level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_error_exit(cinfo);
}

void jpeg_silent_output(j_common_ptr) {}

// Decodes a file image in memory. `rgb` is sized after the header has been read; nothing with a
// destructor is created in this frame after setjmp. On failure `message` holds libjpeg's reason.
bool jpeg_decode_memory(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height,
                        std::vector<uint8_t>* rgb, char (&message)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct cinfo;
    jpeg_error_state err;
    err.message[0] = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.emit_message = jpeg_emit_message;
    err.mgr.output_message = jpeg_silent_output;
    if (setjmp(err.jump)) {
        std::memcpy(message, err.message, sizeof message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);

    width = int32_t(cinfo.output_width);
    height = int32_t(cinfo.output_height);
    const size_t row_bytes = size_t(width) * 3;
    // A header may declare up to 65500 x 65500 pixels; a picture too large for memory is a
    // broken asset like any other.
    try {
        rgb->assign(row_bytes * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        std::snprintf(message, sizeof message, "%d x %d pixels do not fit in memory", width, height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Scan line i (0 = top of the picture) goes to row height - 1 - i: bottom row first.
        const size_t target_row = size_t(height - 1 - int32_t(cinfo.output_scanline));
        JSAMPROW row = rgb->data() + target_row * row_bytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Decodes a JPEG for one of the loaders. Any failure shows the loader's message, ends the
// program and returns false: the slot is left as it was.
bool jpeg_load_or_fail(render_context& ctx, const std::string& file_name, const char* open_caption,
                       int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) {
    if (ctx.progress_hook) ctx.progress_hook(0.1);
    std::string problem;
    const jpeg_status status = jpeg_decode_file(file_name, width, height, rgb, problem);
    if (status == jpeg_status::open_failed) texture_file_fatal(open_caption, file_name, problem);
    if (status == jpeg_status::decode_failed) texture_file_fatal("Jpg !", file_name, problem);
    return status == jpeg_status::ok;
}

// Creates a texture name with linear filters, uploads packed rows and stores it in the slot.
void store_texture(render_context& ctx, int32_t slot, GLint internal_format, GLenum format,
                   int32_t width, int32_t height, const uint8_t* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The buffers are packed: an RGB or luminance row of odd width is not a multiple of 4 bytes.
    GLint old_alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &old_alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, old_alignment);
    // Creators always add texture_base, whatever the slot.
    ctx.texture_names[slot + ctx.texture_base] = name;
}

// One PNG decode: the file, libpng's records and the message of the error that stopped it.
// libpng reports an error by calling png_error_jump, which must not return: it keeps the message
// and jumps back to the setjmp of the decode step (png_read_header or png_read_rows) that called
// libpng. Only libpng's C frames lie between the two; every C++ object of a decode, this record
// included, lives in png_decode_file, which the jump never leaves.
struct png_reader {
    std::vector<uint8_t> bytes;  // the whole file
    size_t position = 0;         // the next byte libpng reads
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end_info = nullptr;
    char message[200] = {};   // the error that stopped the decode
    char warning[200] = {};   // the last warning before it, which often says why

    ~png_reader() {
        if (png) png_destroy_read_struct(&png, &info, &end_info);
    }
};

void png_error_jump(png_structp png, png_const_charp message) {
    auto* reader = static_cast<png_reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// libpng goes on after a warning (an ancillary chunk it does not like), or gives the detail of
// the error that follows ("Image width exceeds user limit in IHDR" before "Invalid IHDR data").
void png_warning_keep(png_structp png, png_const_charp message) {
    auto* reader = static_cast<png_reader*>(png_get_error_ptr(png));
    std::snprintf(reader->warning, sizeof reader->warning, "%s", message ? message : "");
}

std::string png_failure_text(const png_reader& r) {
    std::string text = std::string("not a decodable PNG: ") + r.message;
    if (r.warning[0]) text += std::string(" (") + r.warning + ")";
    return text;
}

// libpng's own reader calls every short read "Read Error"; this one says what happened.
void png_read_bytes(png_structp png, png_bytep data, size_t length) {
    auto* reader = static_cast<png_reader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->position < length) png_error(png, "the file ends early");
    std::memcpy(data, reader->bytes.data() + reader->position, length);
    reader->position += length;
}

// Reads the header and asks libpng for the rows exactly as the program has always had them
// (the transformations of OpenCV's PNG decoder, which is what read these files before): 8 bits
// per sample, alpha and transparency dropped, palettes and 1-, 2- and 4-bit grey expanded; for
// colour, B, G, R (grey files repeated into all three); for grey, libpng's rgb_to_gray with
// weights 0.299 red and 0.587 green (blue the rest, in libpng's 15-bit fixed point; in linear
// light when the file declares a gamma), asked for on grey files too, as it always was.
bool png_read_header(png_reader& r, png_mode mode, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, png_read_bytes);
    png_read_info(r.png, r.info);
    int bit_depth = 0, colour_type = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr,
                 nullptr);
    if (bit_depth == 16) png_set_strip_16(r.png);
    png_set_strip_alpha(r.png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    const bool colour_file = (colour_type & PNG_COLOR_MASK_COLOR) != 0;
    if (!colour_file && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (mode == png_mode::colour && colour_file)
        png_set_bgr(r.png);
    else if (mode == png_mode::colour)
        png_set_gray_to_rgb(r.png);
    else
        png_set_rgb_to_gray(r.png, PNG_ERROR_ACTION_NONE, 0.299, 0.587);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

// Decodes every row (interlaced files in all their passes) and checks the rest of the file up
// to its end chunk: a file cut anywhere is refused.
bool png_read_rows(png_reader& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, r.end_info);
    return true;
}

}  // namespace

png_status png_decode_file(const std::string& file_name, png_mode mode, decoded_image& out,
                           std::string& problem) {
    out = decoded_image{};
    problem.clear();
    png_reader r;
    if (!file_read(file_name, file_kind_image, r.bytes, problem)) return png_status::open_failed;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, png_error_jump, png_warning_keep);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (r.png) r.end_info = png_create_info_struct(r.png);
    if (!r.png || !r.info || !r.end_info) {
        problem = "the PNG decoder could not start";
        return png_status::decode_failed;
    }
    png_uint_32 width = 0, height = 0;
    if (!png_read_header(r, mode, width, height)) {
        problem = png_failure_text(r);
        return png_status::decode_failed;
    }
    if (width > png_max_side || height > png_max_side ||
        uint64_t(width) * uint64_t(height) > png_max_pixels) {
        problem = "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return png_status::too_large;
    }
    const int32_t channels = mode == png_mode::colour ? 3 : 1;
    const size_t stride = size_t(width) * size_t(channels);
    if (png_get_channels(r.png, r.info) != channels || png_get_rowbytes(r.png, r.info) != stride) {
        problem = "not a decodable PNG: unexpected row layout";
        return png_status::decode_failed;
    }
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    try {
        pixels.resize(stride * size_t(height));
        rows.resize(size_t(height));
    } catch (const std::bad_alloc&) {
        problem = "too large for memory: " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels";
        return png_status::too_large;
    }
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * stride;
    if (!png_read_rows(r, rows.data())) {
        problem = png_failure_text(r);
        return png_status::decode_failed;
    }
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.channels = channels;
    out.stride = int32_t(stride);
    out.pixels = std::move(pixels);
    return png_status::ok;
}

jpeg_status jpeg_decode_file(const std::string& file_name, int32_t& width, int32_t& height,
                             std::vector<uint8_t>& rgb_bottom_up, std::string& problem) {
    width = height = 0;
    rgb_bottom_up.clear();
    std::vector<uint8_t> bytes;
    if (!file_read(file_name, file_kind_image, bytes, problem)) return jpeg_status::open_failed;
    char message[JMSG_LENGTH_MAX];
    if (!jpeg_decode_memory(bytes, width, height, &rgb_bottom_up, message)) {
        rgb_bottom_up.clear();
        problem = std::string("not a decodable JPEG: ") + message;
        return jpeg_status::decode_failed;
    }
    return jpeg_status::ok;
}

void texture_file_fatal(const char* caption, const std::string& file_name, const std::string& problem) {
    if (!process_end_request(exit_code_failure)) return;
    std::fprintf(stderr, "%s: %s\n", file_name.c_str(), problem.c_str());
    show_message_box(caption, file_name.c_str(), message_icon::information);
}

void flip_rows(uint8_t* pixels, int32_t row_bytes, int32_t height) {
    std::vector<uint8_t> tmp(size_t(row_bytes > 0 ? row_bytes : 0));
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * size_t(row_bytes);
        uint8_t* b = pixels + size_t(bottom) * size_t(row_bytes);
        std::memcpy(tmp.data(), a, size_t(row_bytes));
        std::memcpy(a, b, size_t(row_bytes));
        std::memcpy(b, tmp.data(), size_t(row_bytes));
    }
}

std::vector<uint8_t> normal_map_filter(const uint8_t* rgb, int32_t width, int32_t height) {
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 3);
    auto h = [&](int32_t x, int32_t y) -> float {
        const int32_t wx = ((x % width) + width) % width;
        const int32_t wy = ((y % height) + height) % height;
        return float(rgb[(size_t(wy) * size_t(width) + size_t(wx)) * 3]) / 255.0f;
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float dx = (h(x + 1, y - 1) + 2 * h(x + 1, y) + h(x + 1, y + 1)) -
                             (h(x - 1, y - 1) + 2 * h(x - 1, y) + h(x - 1, y + 1));
            const float dy = (h(x - 1, y - 1) + 2 * h(x, y - 1) + h(x + 1, y - 1)) -
                             (h(x - 1, y + 1) + 2 * h(x, y + 1) + h(x + 1, y + 1));
            const float nx = -dx, ny = -dy;
            const float len = std::sqrt(1.0f + nx * nx + ny * ny);
            uint8_t* px = &out[(size_t(y) * size_t(width) + size_t(x)) * 3];
            px[0] = uint8_t(int(255.0f * (nx / len + 1.0f) / 2.0f));
            px[1] = uint8_t(int(255.0f * (ny / len + 1.0f) / 2.0f));
            px[2] = uint8_t(int(255.0f * (1.0f / len + 1.0f) / 2.0f));
        }
    }
    return out;
}

std::vector<uint8_t> combine_colour_and_mask(const std::vector<uint8_t>& colour,
                                             int32_t colour_width, int32_t colour_height,
                                             const std::vector<uint8_t>& mask, int32_t width,
                                             int32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = &rgba[(size_t(r) * size_t(width) + size_t(x)) * 4];
            // A colour picture of another size is a caller error; its pixels are only read where
            // they exist, the rest stays zero.
            if (r < colour_height && x < colour_width) {
                const uint8_t* c = &colour[(size_t(r) * size_t(colour_width) + size_t(x)) * 3];
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
            out[3] = mask[(size_t(r) * size_t(width) + size_t(x)) * 3 + 1];
        }
    }
    return rgba;
}

void load_jpeg_texture(render_context& ctx, const std::string& file_name, int32_t slot) {
    const load_phase_timer timer(load_phase::textures);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!jpeg_load_or_fail(ctx, file_name, "Jpg", w, h, rgb)) return;
    asset_list_append(file_name, slot, w, h, asset_kind_image);
    store_texture(ctx, slot, 3, GL_RGB, w, h, rgb.data());
}

void load_jpeg_alpha_texture(render_context& ctx, const std::string& colour_file,
                             const std::string& mask_file, int32_t slot) {
    const load_phase_timer timer(load_phase::textures);
    int32_t cw = 0, ch = 0;
    std::vector<uint8_t> colour;
    if (!jpeg_load_or_fail(ctx, colour_file, "Jpg !", cw, ch, colour)) return;
    asset_list_append(colour_file, slot, cw, ch, asset_kind_image);

    int32_t mw = 0, mh = 0;
    std::vector<uint8_t> mask;
    std::string problem;
    if (jpeg_decode_file(mask_file, mw, mh, mask, problem) != jpeg_status::ok) {
        texture_file_fatal("Jpg !", mask_file, problem);
        return;
    }

    const std::vector<uint8_t> rgba = combine_colour_and_mask(colour, cw, ch, mask, mw, mh);
    store_texture(ctx, slot, 4, GL_RGBA, mw, mh, rgba.data());
}

void load_normal_map(render_context& ctx, const std::string& file_name, int32_t slot) {
    const load_phase_timer timer(load_phase::textures);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!jpeg_load_or_fail(ctx, file_name, "Jpg !", w, h, rgb)) return;
    asset_list_append(file_name, slot, w, h, asset_kind_image);
    // The filter works top-down (its "up" neighbour is the scan line above), the upload is
    // bottom-up.
    flip_rows(rgb.data(), w * 3, h);
    std::vector<uint8_t> normals = normal_map_filter(rgb.data(), w, h);
    flip_rows(normals.data(), w * 3, h);
    store_texture(ctx, slot, 3, GL_RGB, w, h, normals.data());
}

bool load_png_image(const std::string& file_name, png_mode mode, decoded_image& out,
                    std::string& problem) {
    const load_phase_timer timer(load_phase::video_frames);
    return png_decode_file(file_name, mode, out, problem) == png_status::ok;
}

void png_batch_decode(std::vector<png_batch_item>& batch, png_mode mode) {
    const load_phase_timer timer(load_phase::video_frames);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < batch.size(); i = next++)
            png_decode_file(batch[i].file_name, mode, batch[i].image, batch[i].problem);
    };
    const size_t helpers =
        std::min<size_t>(batch.size() / 2, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < helpers; ++k) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

void upload_image_texture(render_context& ctx, decoded_image& image, int32_t slot) {
    const load_phase_timer timer(load_phase::video_frames);
    if (image.empty()) {
        // An undecodable picture leaves the slot without a texture: it binds name 0.
        ctx.texture_names[slot + ctx.texture_base] = 0;
        return;
    }
    flip_rows(image.pixels.data(), image.stride, image.height);
    const size_t row_bytes = size_t(image.width) * size_t(image.channels);
    std::vector<uint8_t> packed(row_bytes * size_t(image.height), 0);
    if (image.channels == 1 || image.channels == 3) {
        for (int32_t r = 0; r < image.height; ++r)
            std::memcpy(packed.data() + size_t(r) * row_bytes,
                        image.pixels.data() + size_t(r) * size_t(image.stride), row_bytes);
    }
    if (image.channels == 3)
        store_texture(ctx, slot, 3, GL_RGB, image.width, image.height, packed.data());
    else
        store_texture(ctx, slot, 1, GL_LUMINANCE, image.width, image.height, packed.data());
}

void create_noise_texture(render_context& ctx, int32_t slot, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (uint8_t& b : bytes) b = uint8_t(random15() % 255);
    store_texture(ctx, slot, GL_RGBA, GL_RGBA, width, height, bytes.data());
}
