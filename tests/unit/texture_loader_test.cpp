#include <gtest/gtest.h>

#include <functional>

#include <zlib.h>

#include "base/process_end.h"
#include "render/render_context.h"
#include "png_io.h"
#include "render/texture_loader.h"
#include "render_fixtures.h"

namespace {

// Pixel (x, y) of packed RGB.
const unsigned char* px(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
}

std::vector<uint8_t> grey_picture(int width, int height, uint8_t level) {
    return std::vector<uint8_t>(size_t(width) * size_t(height) * 3, level);
}

// A whole, flat CMYK JPEG, as print work leaves them.
void write_cmyk_jpeg(const std::string& path, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 4, 100);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

}  // namespace

TEST(normal_map_filter, a_flat_picture_gives_the_straight_up_normal_everywhere) {
    for (uint8_t level : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        const std::vector<uint8_t> out = normal_map_filter(grey_picture(5, 4, level).data(), 5, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const unsigned char* p = px(out, 5, x, y);
                ASSERT_EQ(p[0], 127);
                ASSERT_EQ(p[1], 127);
                ASSERT_EQ(p[2], 255);
            }
    }
}

TEST(normal_map_filter, a_bright_column_at_the_left_edge_is_seen_from_the_right_edge) {
    const int w = 6, h = 4;
    std::vector<uint8_t> in = grey_picture(w, h, 0);
    for (int y = 0; y < h; ++y) in[(size_t(y) * w) * 3] = 255;  // red of column 0
    const std::vector<uint8_t> out = normal_map_filter(in.data(), w, h);
    // dx = 4 at column w-1 (its right neighbour wraps to column 0) and -4 at column 1:
    // L = sqrt(17), R = trunc(255 (-+4/sqrt 17 + 1) / 2), B = trunc(255 (1/sqrt 17 + 1) / 2).
    const struct { int x, r, b; } columns[] = {{w - 1, 3, 158}, {1, 251, 158}, {0, 127, 255}, {3, 127, 255}};
    for (const auto& c : columns)
        for (int y = 0; y < h; ++y) {
            const unsigned char* p = px(out, w, c.x, y);
            EXPECT_EQ(p[0], c.r) << "column " << c.x;
            EXPECT_EQ(p[1], 127) << "column " << c.x;
            EXPECT_EQ(p[2], c.b) << "column " << c.x;
        }
}

TEST(normal_map_filter, a_bright_row_at_the_top_is_seen_from_the_bottom_row) {
    const int w = 4, h = 5;
    std::vector<uint8_t> in = grey_picture(w, h, 0);
    for (int x = 0; x < w; ++x) in[size_t(x) * 3] = 255;  // row 0
    const std::vector<uint8_t> out = normal_map_filter(in.data(), w, h);
    // The row below the bottom one wraps to row 0: dy = -4 there, +4 on row 1.
    EXPECT_EQ(px(out, w, 2, h - 1)[1], 251);
    EXPECT_EQ(px(out, w, 2, 1)[1], 3);
    EXPECT_EQ(px(out, w, 2, 0)[1], 127);
}

TEST(flip_rows, reverses_row_order_for_odd_and_even_heights) {
    for (int h : {1, 2, 3, 4}) {
        std::vector<uint8_t> rows;
        for (int r = 0; r < h; ++r) rows.insert(rows.end(), {uint8_t(r), uint8_t(r), uint8_t(r)});
        flip_rows(rows.data(), 3, h);
        for (int r = 0; r < h; ++r) EXPECT_EQ(rows[size_t(r) * 3], uint8_t(h - 1 - r)) << h;
    }
}

TEST(combine_colour_and_mask, alpha_comes_from_the_mask_green_and_colour_from_the_picture) {
    const std::vector<uint8_t> colour = {10, 20, 30, 40, 50, 60};
    const std::vector<uint8_t> mask = {1, 200, 3, 4, 77, 6};
    const std::vector<uint8_t> rgba = combine_colour_and_mask(colour, 2, 1, mask, 2, 1);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{10, 20, 30, 200, 40, 50, 60, 77}));

    // A colour picture smaller than the mask: the result has the mask's size, the rest stays 0.
    const std::vector<uint8_t> wide_mask = {0, 9, 0, 0, 8, 0, 0, 7, 0};
    const std::vector<uint8_t> small = {10, 20, 30};
    EXPECT_EQ(combine_colour_and_mask(small, 1, 1, wide_mask, 3, 1),
              (std::vector<uint8_t>{10, 20, 30, 9, 0, 0, 0, 8, 0, 0, 0, 7}));
}

class jpeg_decode : public ::testing::Test {
protected:
    scratch_dir dir;
};

TEST_F(jpeg_decode, rows_come_out_bottom_first_and_grey_files_give_equal_channels) {
    // Top half red, bottom half blue.
    const std::string path = dir.file("bands.jpg");
    write_jpeg(path, 16, 16, banded_rgb(16, 16, {{255, 0, 0}, {0, 0, 255}}));
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string problem;
    ASSERT_EQ(jpeg_decode_file(path, w, h, rgb, problem), jpeg_status::ok) << problem;
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    ASSERT_EQ(rgb.size(), size_t(16 * 16 * 3));
    const unsigned char* first = px(rgb, 16, 3, 0);
    const unsigned char* last = px(rgb, 16, 3, 15);
    EXPECT_LT(first[0], 20);  // the first row is the picture's bottom row: blue
    EXPECT_GT(first[2], 235);
    EXPECT_GT(last[0], 235);
    EXPECT_LT(last[2], 20);

    // A one-component file decodes to R = G = B.
    const std::string grey = dir.file("grey.jpg");
    {
        FILE* f = std::fopen(grey.c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = 8;
        c.image_height = 8;
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> row(8, 90);
        while (c.next_scanline < 8) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
    }
    ASSERT_EQ(jpeg_decode_file(grey, w, h, rgb, problem), jpeg_status::ok);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_EQ(rgb[i], rgb[i + 1]);
        ASSERT_EQ(rgb[i], rgb[i + 2]);
        ASSERT_NEAR(rgb[i], 90, 2);
    }
}

TEST_F(jpeg_decode, missing_truncated_and_foreign_files_are_reported_not_fatal_here) {
    const std::string good = dir.file("good.jpg");
    write_jpeg(good, 64, 64, noisy_rgb(64, 64));
    const std::vector<unsigned char> bytes = read_bytes(good);
    ASSERT_GT(bytes.size(), 4000u);  // mostly scan data

    // Cut inside the scan data: libjpeg itself only warns and pads the picture.
    const std::string truncated = dir.file("truncated.jpg");
    write_bytes(truncated, std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() * 3 / 4)));
    const std::string header_only = dir.file("header.jpg");
    write_bytes(header_only, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20));
    const std::string foreign = dir.file("foreign.jpg");
    write_bytes(foreign, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    const std::string empty = dir.file("empty.jpg");
    write_bytes(empty, {});
    // An intact file libjpeg reads but does not turn into RGB.
    const std::string cmyk = dir.file("cmyk.jpg");
    write_cmyk_jpeg(cmyk, 8, 8);

    // Every refusal says why; a decoding error in libjpeg's own words.
    const struct {
        std::string path;
        jpeg_status status;
        const char* says;
    } cases[] = {
        {dir.file("missing.jpg"), jpeg_status::open_failed, "cannot be opened: No such file or directory"},
        {truncated, jpeg_status::decode_failed, "not a decodable JPEG: Premature end of JPEG file"},
        {header_only, jpeg_status::decode_failed, "not a decodable JPEG: "},
        {foreign, jpeg_status::decode_failed, "not a decodable JPEG: Not a JPEG file"},
        {empty, jpeg_status::open_failed, "is empty"},
        {cmyk, jpeg_status::decode_failed, "not a decodable JPEG: Unsupported color conversion request"},
        {good, jpeg_status::ok, ""},
    };
    for (const auto& c : cases) {
        int32_t w = -1, h = -1;
        std::vector<uint8_t> rgb;
        std::string problem;
        EXPECT_EQ(jpeg_decode_file(c.path, w, h, rgb, problem), c.status) << c.path;
        EXPECT_EQ(problem.rfind(c.says, 0), 0u) << c.path << ": " << problem;
        if (c.status != jpeg_status::ok) {
            EXPECT_TRUE(rgb.empty()) << c.path;
        }
    }
}

// PNG files built byte by byte: chunks with their CRC, a header of any declared size.
void append_png_chunk(std::vector<unsigned char>& png, const char* type,
                      const std::vector<unsigned char>& data) {
    const uint32_t n = uint32_t(data.size());
    png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    png.insert(png.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

std::vector<unsigned char> be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// A grey 8-bit header of the given size, and no picture data.
std::vector<unsigned char> header_only_png(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr = be32(width);
    const std::vector<unsigned char> h = be32(height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    append_png_chunk(png, "IHDR", ihdr);
    append_png_chunk(png, "IDAT", {});
    append_png_chunk(png, "IEND", {});
    return png;
}

// The same file with a gAMA chunk of 1/2.2 after its header (which is 33 bytes with the
// signature).
std::vector<unsigned char> with_gamma_chunk(std::vector<unsigned char> png) {
    std::vector<unsigned char> chunk;
    append_png_chunk(chunk, "gAMA", be32(45455));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

TEST_F(jpeg_decode, grey_png_files_come_back_byte_for_byte_in_either_mode) {
    png_io::image grey(5, 3, 1);
    for (size_t i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = uint8_t(17 * i);
    const std::string path = dir.file("grey.png");
    ASSERT_TRUE(png_io::write(path, grey));

    decoded_image image;
    std::string problem;
    ASSERT_EQ(png_decode_file(path, png_mode::grey, image, problem), png_status::ok) << problem;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.channels, 1);
    EXPECT_EQ(image.stride, 5);
    EXPECT_EQ(image.pixels, grey.pixels);  // top row first

    // Colour mode repeats each grey level into all three bytes.
    ASSERT_EQ(png_decode_file(path, png_mode::colour, image, problem), png_status::ok) << problem;
    ASSERT_EQ(image.channels, 3);
    ASSERT_EQ(image.stride, 15);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        for (size_t c = 0; c < 3; ++c) ASSERT_EQ(image.pixels[i * 3 + c], grey.pixels[i]) << i;
}

// Colour files read as grey give what OpenCV 4.6's cv::imread(IMREAD_GRAYSCALE) gave for the
// same files (it had libpng convert them): the levels below were read with it. A declared gamma
// makes the weighting happen in linear light. Read as colour, the bytes come in B, G, R order.
TEST_F(jpeg_decode, colour_png_files_read_as_grey_give_the_levels_opencv_gave) {
    const unsigned char colours[][3] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},     {255, 255, 255},
                                        {1, 2, 3},   {200, 100, 50}, {17, 240, 129}, {128, 128, 127},
                                        {254, 1, 254}, {90, 90, 90}, {0, 0, 1},      {37, 211, 5}};
    const std::vector<unsigned char> plain_levels = {76, 149, 29, 255, 1, 124, 160, 127, 105, 90, 0, 135};
    const std::vector<unsigned char> gamma_levels = {147, 200, 95, 255, 0, 137, 193, 128, 170, 90, 0, 167};
    png_io::image colour(12, 1, 3);
    for (int i = 0; i < 12; ++i)
        for (int c = 0; c < 3; ++c) colour.at(i, 0)[c] = colours[i][c];
    const std::string plain = dir.file("plain.png");
    ASSERT_TRUE(png_io::write(plain, colour));
    const std::string gamma = dir.file("gamma.png");
    write_bytes(gamma, with_gamma_chunk(read_bytes(plain)));

    const struct {
        std::string path;
        std::vector<unsigned char> levels;
    } cases[] = {{plain, plain_levels}, {gamma, gamma_levels}};
    for (const auto& c : cases) {
        decoded_image image;
        std::string problem;
        ASSERT_EQ(png_decode_file(c.path, png_mode::grey, image, problem), png_status::ok) << problem;
        EXPECT_EQ(image.channels, 1);
        EXPECT_EQ(image.pixels, c.levels) << c.path;

        ASSERT_EQ(png_decode_file(c.path, png_mode::colour, image, problem), png_status::ok) << problem;
        ASSERT_EQ(image.pixels.size(), 36u);
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(image.pixels[size_t(i * 3 + k)], colours[i][2 - k]) << c.path << " " << i;
    }
}

// Every way a PNG can be unusable is refused with the reason, and the image is left empty:
// whatever is cut off (the picture data, only the end chunk), a damaged byte, a header larger
// than the decoder allows or than libpng itself accepts.
TEST_F(jpeg_decode, png_pictures_that_cannot_be_decoded_give_an_empty_image_and_the_reason) {
    png_io::image noise(64, 48, 3);
    noise.pixels = noisy_rgb(64, 48);
    const std::string good = dir.file("good.png");
    ASSERT_TRUE(png_io::write(good, noise));
    const std::vector<unsigned char> bytes = read_bytes(good);
    ASSERT_GT(bytes.size(), 1000u);

    const std::string cut = dir.file("cut.png");
    write_bytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    const std::string no_end = dir.file("no_end.png");  // the 12-byte IEND chunk is missing
    write_bytes(no_end, std::vector<unsigned char>(bytes.begin(), bytes.end() - 12));
    const std::string damaged = dir.file("damaged.png");
    std::vector<unsigned char> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    write_bytes(damaged, flipped);
    const std::string garbage = dir.file("garbage.png");
    write_bytes(garbage, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::string empty = dir.file("empty.png");
    write_bytes(empty, {});
    const std::string huge = dir.file("huge.png");
    write_bytes(huge, header_only_png(900000, 900000));
    const std::string too_wide = dir.file("too_wide.png");
    write_bytes(too_wide, header_only_png(2000000, 1));

    const struct {
        std::string path;
        png_status status;
        const char* says;
    } cases[] = {
        {dir.file("missing.png"), png_status::open_failed, "cannot be opened: No such file"},
        {cut, png_status::decode_failed, "not a decodable PNG: the file ends early"},
        {no_end, png_status::decode_failed, "not a decodable PNG: the file ends early"},
        {damaged, png_status::decode_failed, "not a decodable PNG: IDAT"},
        {garbage, png_status::decode_failed, "not a decodable PNG: "},
        {empty, png_status::open_failed, "is empty"},
        {huge, png_status::too_large, "too large: 900000 x 900000 pixels"},
        {too_wide, png_status::decode_failed, "exceeds user limit"},
    };
    for (const auto& c : cases) {
        for (png_mode mode : {png_mode::grey, png_mode::colour}) {
            decoded_image image;
            image.width = 3;  // whatever it held before
            std::string problem;
            EXPECT_EQ(png_decode_file(c.path, mode, image, problem), c.status) << c.path;
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.path << ": " << problem;
            EXPECT_TRUE(image.empty()) << c.path;
        }
    }
    decoded_image image;
    std::string problem;
    EXPECT_EQ(png_decode_file(good, png_mode::grey, image, problem), png_status::ok) << problem;
}

// A batch decoded on several threads gives each file what decoding it alone gives, in its own
// place, the failures included.
TEST_F(jpeg_decode, a_batch_decodes_each_file_as_alone_in_its_place) {
    std::vector<png_batch_item> batch;
    for (int i = 0; i < 9; ++i) {
        png_io::image picture(8 + i, 4, 1);
        for (size_t k = 0; k < picture.pixels.size(); ++k) picture.pixels[k] = (unsigned char)(k * 7 + i);
        const std::string name = dir.file("frame" + std::to_string(i) + ".png");
        ASSERT_TRUE(png_io::write(name, picture));
        batch.push_back({name, {}, {}});
    }
    const std::vector<unsigned char> bytes = read_bytes(batch[3].file_name);
    write_bytes(batch[3].file_name, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40));
    batch[5].file_name = dir.file("missing.png");

    png_batch_decode(batch, png_mode::grey);
    for (size_t i = 0; i < batch.size(); ++i) {
        decoded_image alone;
        std::string problem;
        png_decode_file(batch[i].file_name, png_mode::grey, alone, problem);
        EXPECT_EQ(batch[i].problem, problem) << i;
        EXPECT_EQ(batch[i].image.width, alone.width) << i;
        EXPECT_TRUE(batch[i].image.pixels == alone.pixels) << i;
    }
    EXPECT_TRUE(batch[3].image.empty());
    EXPECT_FALSE(batch[5].problem.empty());
    EXPECT_EQ(batch[8].image.width, 16);
}

// The loader prints nothing itself (libpng included): it hands the problem to its caller, who
// names the file and what the show does without it.
TEST_F(jpeg_decode, the_png_loader_hands_back_the_problem_and_prints_nothing) {
    png_io::image picture(16, 16, 1);
    const std::string good = dir.file("frame.png");
    ASSERT_TRUE(png_io::write(good, picture));
    const std::vector<unsigned char> bytes = read_bytes(good);
    const std::string cut = dir.file("cut frame.png");
    write_bytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40));

    decoded_image image;
    std::string problem;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_png_image(cut, png_mode::grey, image, problem));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(problem, "not a decodable PNG: the file ends early");
    EXPECT_TRUE(image.empty());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_png_image(good, png_mode::grey, image, problem));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.width, 16);
}

// A broken JPEG ends the program: the loader's message box (printed to standard error as
// "caption: text", shown to nobody in unattended runs) with the file name, the slot left as it
// was, and exit code 1 once start-up returns.
class jpeg_fatal : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TALVERA_UNATTENDED", "1", 1);
        g_process_end = process_end_state{};
        write_jpeg(good, 64, 64, noisy_rgb(64, 64));
        const std::vector<unsigned char> bytes = read_bytes(good);
        write_bytes(truncated, std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() * 3 / 4)));
        write_bytes(foreign, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0});
    }
    void TearDown() override { g_process_end = process_end_state{}; }
    scratch_dir dir;
    const std::string good = dir.file("good.jpg");
    const std::string truncated = dir.file("truncated.jpg");
    const std::string foreign = dir.file("foreign.jpg");
    const std::string missing = dir.file("missing.jpg");
};

TEST_F(jpeg_fatal, missing_or_broken_files_show_the_file_name_and_end_with_code_1) {
    render_context& ctx = g_render;
    struct fatal_case {
        std::function<void()> load;
        std::string message;
    };
    const fatal_case cases[] = {
        {[&] { load_jpeg_texture(ctx, missing, 5); }, "Jpg: " + missing},
        {[&] { load_jpeg_texture(ctx, truncated, 5); }, "Jpg !: " + truncated},
        {[&] { load_jpeg_texture(ctx, foreign, 5); }, "Jpg !: " + foreign},
        {[&] { load_normal_map(ctx, missing, 5); }, "Jpg !: " + missing},
        {[&] { load_normal_map(ctx, truncated, 5); }, "Jpg !: " + truncated},
        {[&] { load_jpeg_alpha_texture(ctx, missing, good, 5); }, "Jpg !: " + missing},
        // The mask is read after the colour file; its own name is the message.
        {[&] { load_jpeg_alpha_texture(ctx, good, truncated, 5); }, "Jpg !: " + truncated},
        {[&] { load_jpeg_alpha_texture(ctx, good, missing, 5); }, "Jpg !: " + missing},
    };
    for (const fatal_case& c : cases) {
        SCOPED_TRACE(c.message);
        g_process_end = process_end_state{};
        ctx.texture_names[5] = 0;
        testing::internal::CaptureStderr();
        c.load();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_TRUE(g_process_end.requested);
        EXPECT_EQ(g_process_end.exit_code, 1);
        EXPECT_EQ(ctx.texture_names[5], 0u);
    }
    // Once the program is ending, a further failure shows no second message.
    testing::internal::CaptureStderr();
    load_jpeg_texture(ctx, truncated, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
