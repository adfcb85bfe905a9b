#include "render/texture_loader.h"

#include "platform/gl_api.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "base/asset_list.h"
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
};

void jpeg_error_exit(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<jpeg_error_state*>(cinfo->err);
    std::longjmp(state->jump, 1);
}

// libjpeg only warns when the data ends early and pads the rest of the picture with grey; a
// truncated file is a broken asset, so that warning becomes an error. Other warnings are kept as
// libjpeg has them (ignored).
void jpeg_emit_message(j_common_ptr cinfo, int msg_level) {
    if (msg_level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_error_exit(cinfo);
}

void jpeg_silent_output(j_common_ptr) {}

// Decodes an already opened file. `rgb` is sized after the header has been read; nothing with a
// destructor is created in this frame after setjmp.
bool jpeg_decode_stream(std::FILE* file, int32_t& width, int32_t& height,
                        std::vector<uint8_t>* rgb) {
    jpeg_decompress_struct cinfo;
    jpeg_error_state err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_error_exit;
    err.mgr.emit_message = jpeg_emit_message;
    err.mgr.output_message = jpeg_silent_output;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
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

// Says what is wrong with the file, shows the loader's message and ends the program once
// start-up returns (base/process_end.h).
void fatal_jpeg(const char* caption, const std::string& file_name, const char* problem) {
    if (!process_end_request(exit_code_failure)) return;
    std::fprintf(stderr, "%s: %s\n", file_name.c_str(), problem);
    show_message_box(caption, file_name.c_str(), message_icon::information);
}

// Decodes a JPEG for one of the loaders. Any failure shows the loader's message, ends the
// program and returns false: the slot is left as it was.
bool jpeg_load_or_fail(render_context& ctx, const std::string& file_name, const char* open_caption,
                       int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) {
    if (ctx.progress_hook) ctx.progress_hook(0.1);
    const jpeg_status status = jpeg_decode_file(file_name, width, height, rgb);
    if (status == jpeg_status::open_failed) fatal_jpeg(open_caption, file_name, jpeg_status_text(status));
    if (status == jpeg_status::decode_failed) fatal_jpeg("Jpg !", file_name, jpeg_status_text(status));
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

}  // namespace

jpeg_status jpeg_decode_file(const std::string& file_name, int32_t& width, int32_t& height,
                             std::vector<uint8_t>& rgb_bottom_up) {
    std::FILE* file = std::fopen(file_name.c_str(), "rb");
    if (!file) return jpeg_status::open_failed;
    width = height = 0;
    const bool ok = jpeg_decode_stream(file, width, height, &rgb_bottom_up);
    std::fclose(file);
    if (!ok) {
        rgb_bottom_up.clear();
        return jpeg_status::decode_failed;
    }
    return jpeg_status::ok;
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
    const jpeg_status status = jpeg_decode_file(mask_file, mw, mh, mask);
    if (status != jpeg_status::ok) {
        fatal_jpeg("Jpg !", mask_file, jpeg_status_text(status));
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

bool load_png_image(const std::string& file_name, png_mode mode, decoded_image& out) {
    const load_phase_timer timer(load_phase::video_frames);
    out = decoded_image{};
    cv::Mat mat;
    // imread throws for some malformed headers (a declared size beyond its limits) instead of
    // returning an empty picture; both mean "not decodable".
    try {
        const int flags = mode == png_mode::grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR;
        mat = cv::imread(file_name, flags);
    } catch (const cv::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (mat.empty() || mat.depth() != CV_8U) return false;
    out.width = mat.cols;
    out.height = mat.rows;
    out.channels = mat.channels();
    out.stride = int32_t(mat.step[0]);
    out.pixels.assign(mat.data, mat.data + size_t(out.stride) * size_t(out.height));
    return true;
}

const char* jpeg_status_text(jpeg_status status) {
    switch (status) {
    case jpeg_status::ok: return "decoded";
    case jpeg_status::open_failed: return "cannot be opened";
    case jpeg_status::decode_failed: return "not a decodable JPEG (cut short or damaged)";
    }
    return "";
}

std::string picture_file_problem(const std::string& file_name) {
    std::FILE* file = std::fopen(file_name.c_str(), "rb");
    if (!file) return "cannot be opened";
    std::fclose(file);
    return "not a decodable picture (cut short or damaged)";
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
