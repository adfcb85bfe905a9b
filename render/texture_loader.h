// Every texture of the program is made here and stored in a texture slot of the render context:
// JPEG colour textures, colour with an alpha mask, normal maps filtered from JPEG height images,
// uploads of decoded PNG pictures, and random-content textures that render targets use as
// colour buffers.
//
// All uploads are tightly packed 8-bit rows, bottom row first as OpenGL expects, so every loader
// flips the decoded picture vertically. Textures get linear min and mag filters and no mipmaps.
// A creator stores the new name at texture_names[slot + texture_base] (without the 85000 rule)
// and abandons whatever name the slot held before. Each JPEG loader call appends one record to
// asset_list (the colour-plus-mask loader records the colour file only).
//
// Every file is read through base/file_read.h, which refuses a folder, a pipe, a device, an
// unreadable, empty or oversized file with the reason.
//
// Failure: a JPEG that cannot be read or decoded (a truncated file included) is fatal: a line
// on standard error names the file and the problem (libjpeg's own words for a decoding error),
// then a message box whose text is the file name, caption "Jpg" or "Jpg !", the slot is left as
// it was, and the program ends with exit code 1 once start-up returns (base/process_end.h). A PNG
// that cannot be read is not fatal: load_png_image returns an empty image and the problem, and
// upload_image_texture leaves the slot at texture name 0.
//
// Needs a current GL context (except the decoders and pure helpers at the end). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct render_context;

// A decoded picture as the decoder laid it out: rows top-down, `stride` bytes apart (at least
// width * channels). Colour pictures hold their bytes in B, G, R order, as OpenCV, the PNG
// decoder this program first had, gave them; upload_image_texture uploads those bytes as RGB
// unchanged, so the texture of a colour PNG has red and blue exchanged. Every PNG the show reads
// is read as grey.
struct decoded_image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    int32_t stride = 0;
    std::vector<uint8_t> pixels;  // height * stride bytes

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

enum class png_mode { grey, colour };
enum class png_status { ok, open_failed, decode_failed, too_large };

// The largest picture a PNG may declare (the limits OpenCV's decoder had): at most 2^20 pixels
// on a side (libpng itself stops at 1000000) and 2^30 pixels in all.
constexpr uint32_t png_max_side = 1u << 20;
constexpr uint64_t png_max_pixels = uint64_t(1) << 30;

// RGB texture (internal format 3) from a JPEG file. Missing file: caption "Jpg".
void load_jpeg_texture(render_context& ctx, const std::string& file_name, int32_t slot);
// RGBA texture: R, G, B from the colour file, alpha from the green of the mask file. The result
// takes the mask's size (the colour file is expected to match it). Failures: caption "Jpg !".
void load_jpeg_alpha_texture(render_context& ctx, const std::string& colour_file,
                             const std::string& mask_file, int32_t slot);
// RGB normal map made by a wrap-around Sobel filter over the red channel of a JPEG height image.
// Failures: caption "Jpg !".
void load_normal_map(render_context& ctx, const std::string& file_name, int32_t slot);

// Decodes a PNG file (grey: 1 channel, colour: 3 channels, see png_decode_file) and counts its
// time as loading. Returns false, leaves `out` empty and says why in `problem` when the file is
// missing, cannot be decoded (a truncated file included) or is too large; the caller names the
// file and what the show does without it.
bool load_png_image(const std::string& file_name, png_mode mode, decoded_image& out,
                    std::string& problem);
// One PNG file of a batch: its name, and after png_batch_decode its picture (empty on failure)
// and the problem (empty on success).
struct png_batch_item {
    std::string file_name;
    decoded_image image;
    std::string problem;
};
// Decodes every file of the batch as load_png_image would, spread over the machine's cores
// (libpng keeps no shared state); the whole batch counts as loading time. Returns when all are
// done. Safe to call from the main thread only, like the rest of this file.
void png_batch_decode(std::vector<png_batch_item>& batch, png_mode mode);
// Flips the picture vertically in place (as the decoded image object is kept and reused), copies
// it into a packed buffer and uploads it: 3 channels as RGB, anything else as luminance (only
// 1- and 3-channel pictures have their pixels copied). An empty picture stores name 0.
void upload_image_texture(render_context& ctx, decoded_image& image, int32_t slot);

// RGBA texture of random bytes 0..254 (random15() mod 255), for render-target colour buffers.
void create_noise_texture(render_context& ctx, int32_t slot, int32_t width, int32_t height);

// Pure helpers, also used by the tests.

// Decodes a PNG file of any colour type and bit depth to 8-bit rows without padding (stride =
// width * channels). Grey: colour files are weighted 0.299 R + 0.587 G + 0.114 B by libpng's
// own converter (in linear light when the file declares a gamma); colour: B, G, R. Alpha is
// dropped. On failure `out` is empty and `problem` says what went wrong (without the file name):
// open_failed (the file could not be read: "cannot be opened: ...", "is a folder, not a file",
// "is empty"), decode_failed (libpng's reason, "the file ends early"
// for a cut file, which is refused wherever it is cut), too_large (beyond the limits above, or
// more than memory holds). Prints nothing. An orientation tag (eXIf chunk) is not applied; the
// files the show reads carry none.
png_status png_decode_file(const std::string& file_name, png_mode mode, decoded_image& out,
                           std::string& problem);

enum class jpeg_status { ok, open_failed, decode_failed };
// Decodes a JPEG file to packed 8-bit RGB, bottom row first (a grey file gives R = G = B).
// A file that cannot be read gives open_failed; any libjpeg error, and a premature end of the
// data, gives decode_failed. `problem` then says why, without the file name: the reader's
// refusal, or "not a decodable JPEG: " and libjpeg's own message ("Premature end of JPEG file",
// "Unsupported JPEG data precision 12").
jpeg_status jpeg_decode_file(const std::string& file_name, int32_t& width, int32_t& height,
                             std::vector<uint8_t>& rgb_bottom_up, std::string& problem);
// For a texture the show cannot go without: names the file and the problem on standard error,
// shows the loaders' message box (caption, file name) and ends the program with exit code 1
// once start-up returns. Once the program is already ending it does nothing.
void texture_file_fatal(const char* caption, const std::string& file_name, const std::string& problem);
// Normal map of a packed RGB height image (rows in any order, the filter's "up" is the previous
// row): only red counts; neighbours wrap around both edges. Output is packed RGB, same order.
std::vector<uint8_t> normal_map_filter(const uint8_t* rgb, int32_t width, int32_t height);
// Reverses the row order of a packed image of `row_bytes` per row in place.
void flip_rows(uint8_t* pixels, int32_t row_bytes, int32_t height);
// RGBA buffer of the mask's size: R, G, B from `colour`, alpha from the mask's green. Both
// inputs are packed RGB with the same row order; colour rows beyond its own size stay zero.
std::vector<uint8_t> combine_colour_and_mask(const std::vector<uint8_t>& colour,
                                             int32_t colour_width, int32_t colour_height,
                                             const std::vector<uint8_t>& mask, int32_t width,
                                             int32_t height);
