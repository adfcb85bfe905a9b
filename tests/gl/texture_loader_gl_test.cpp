/*
 * Tests the texture loaders against a live GL context: each test builds or decodes a picture,
 * uploads it into a numbered slot of a fresh render_context, and reads it back with read_texture
 * to check size, row order, pixel values and internal format. The fixture empties the shared
 * asset_list and the g_progress record before each test, so counts of recorded assets and progress
 * reports start from zero. Input files go into a scratch_dir; the JPEG inputs are banded colours
 * written by write_jpeg.
 */
#include "gl_fixture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/asset_list.h"
#include "render/render_context.h"
#include "render/texture_loader.h"
#include "png_io.h"
#include "render_fixtures.h"

namespace {

// Binds the texture and reads level 0 back as tightly packed bytes, taking width and height from
// the texture itself; channels must match format (1 for GL_RED, 3 for GL_RGB, 4 for GL_RGBA) or
// the buffer is the wrong size. The texture stays bound, which the later
// GL_TEXTURE_INTERNAL_FORMAT queries in the tests rely on.
std::vector<unsigned char> read_texture(GLuint name, GLenum format, int channels, int& width,
                                        int& height) {
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> px(size_t(width) * size_t(height) * size_t(channels));
    // Without alignment 1, rows of 15 bytes (5 RGB pixels) would be padded to 16 on read-back and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Collects every fraction the context's progress hook reports; it is a global so the captureless
// lambda can reach it.
std::vector<double> g_progress;

class texture_loader : public gl_test {
protected:
    void SetUp() override {
        asset_list.clear();
        g_progress.clear();
    }
    // Google Test builds a new fixture for each test, so each test starts with an empty context.
    std::unique_ptr<render_context> ctx = std::make_unique<render_context>();
    scratch_dir dir;
};

}  // namespace

TEST_F(texture_loader, upload_copies_padded_rows_bottom_first_and_flips_the_picture_in_place) {
    // 5 x 3 colour picture with 16-byte rows (one byte of padding); row r holds the value 10 r.
    decoded_image colour;
    colour.width = 5;
    colour.height = 3;
    colour.channels = 3;
    colour.stride = 16;
    colour.pixels.assign(48, 0xEE);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 15; ++i) colour.pixels[size_t(r) * 16 + size_t(i)] = uint8_t(10 * r + i % 3);
    upload_image_texture(*ctx, colour, 10000);
    int w = 0, h = 0;
    std::vector<unsigned char> px = read_texture(texture_name(*ctx, 10000), GL_RGB, 3, w, h);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    // Rows come back bottom first: read row 0 holds source row 2, so the expected value is 10·(2 −
    // r) + i % 3, and padding never appears.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(px[size_t(r) * 15 + size_t(i)], uint8_t(10 * (2 - r) + i % 3)) << r << "," << i;
    // The upload reversed the rows in the object itself, so byte 0 now holds row 2's first value,
    // 10·2 + 0 = 20.
    EXPECT_EQ(colour.pixels[0], 20);  // the image object itself is now upside down
    GLint colour_format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &colour_format);
    EXPECT_EQ(colour_format, 3);

    // A grey picture from a PNG file, through the PNG loader.
    const std::string png = dir.file("frame.png");
    png_io::image grey(3, 2, 1);
    const unsigned char values[6] = {1, 2, 3, 200, 201, 202};
    std::memcpy(grey.pixels.data(), values, 6);
    ASSERT_TRUE(png_io::write(png, grey));
    decoded_image frame;
    std::string problem;
    ASSERT_TRUE(load_png_image(png, png_mode::grey, frame, problem)) << problem;
    EXPECT_EQ(frame.channels, 1);
    upload_image_texture(*ctx, frame, 10001);
    px = read_texture(texture_name(*ctx, 10001), GL_RED, 1, w, h);
    // The PNG's top row {1, 2, 3} is uploaded last, so the read-back starts with the bottom row.
    EXPECT_EQ(px, (std::vector<unsigned char>{200, 201, 202, 1, 2, 3}));
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, 1);  // one-component luminance

    // An undecodable picture leaves its slot at name 0.
    decoded_image broken;
    EXPECT_FALSE(load_png_image(dir.file("missing.png"), png_mode::grey, broken, problem));
    // Uploading a failed decode leaves the slot at name 0 without raising a GL error.
    upload_image_texture(*ctx, broken, 10001);
    EXPECT_EQ(texture_name(*ctx, 10001), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(texture_loader, jpeg_textures_are_flipped_recorded_and_replace_the_slot) {
    ctx->progress_hook = [](double f) { g_progress.push_back(f); };
    const std::string file = dir.file("bands.jpg");
    write_jpeg(file, 16, 8, banded_rgb(16, 8, {{255, 0, 0}, {0, 0, 255}}));  // red over blue
    load_jpeg_texture(*ctx, file, 1010);
    const GLuint first = texture_name(*ctx, 1010);
    ASSERT_NE(first, 0u);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = read_texture(first, GL_RGB, 3, w, h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 8);
    // Byte 2 is the blue of the first pixel read back, which comes from the blue lower band; byte
    // 7·16·3 is the red of row 7's first pixel.
    EXPECT_GT(px[2], 235);                              // first uploaded row: the blue bottom
    EXPECT_GT(px[size_t(7 * 16) * 3], 235);             // last row: red
    ASSERT_EQ(asset_list.size(), 1u);
    EXPECT_EQ(asset_list[0].file_name, file);
    EXPECT_EQ(asset_list[0].slot, 1010);
    EXPECT_EQ(asset_list[0].width, 16);
    EXPECT_EQ(asset_list[0].height, 8);
    EXPECT_EQ(asset_list[0].asset_kind, asset_kind_image);
    // One JPEG load reports progress exactly once, with 0.1.
    EXPECT_EQ(g_progress, (std::vector<double>{0.1}));

    // Loading into the same slot again gives a new name; the old texture is left alive.
    load_jpeg_texture(*ctx, file, 1010);
    EXPECT_NE(texture_name(*ctx, 1010), first);
    EXPECT_TRUE(glIsTexture(first));
    EXPECT_EQ(asset_list.size(), 2u);
}

TEST_F(texture_loader, the_alpha_loader_takes_alpha_from_the_mask_green_and_records_the_colour_file) {
    const std::string colour = dir.file("colour.jpg");
    const std::string mask = dir.file("mask.jpg");
    write_jpeg(colour, 8, 8, banded_rgb(8, 8, {{250, 250, 250}, {0, 0, 0}}));
    write_jpeg(mask, 8, 8, banded_rgb(8, 8, {{0, 200, 0}, {0, 30, 0}}));
    load_jpeg_alpha_texture(*ctx, colour, mask, 7020);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = read_texture(texture_name(*ctx, 7020), GL_RGBA, 4, w, h);
    ASSERT_EQ(px.size(), 8u * 8u * 4u);
    // Alpha comes from the mask's green channel: the lower band has green 30, the upper band 200;
    // JPEG loss is allowed ±4.
    EXPECT_NEAR(px[0], 0, 4);      // bottom row: black colour, alpha 30
    EXPECT_NEAR(px[3], 30, 4);
    const size_t top = size_t(7 * 8) * 4;
    EXPECT_NEAR(px[top], 250, 4);  // top row: white colour, alpha 200
    EXPECT_NEAR(px[top + 3], 200, 4);
    ASSERT_EQ(asset_list.size(), 1u);
    EXPECT_EQ(asset_list[0].file_name, colour);
}

TEST_F(texture_loader, a_flat_height_image_gives_a_flat_normal_map) {
    const std::string file = dir.file("flat.jpg");
    write_jpeg(file, 8, 4, banded_rgb(8, 4, {{128, 128, 128}}));
    load_normal_map(*ctx, file, 100050);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = read_texture(texture_name(*ctx, 100050), GL_RGB, 3, w, h);
    ASSERT_EQ(px.size(), 8u * 4u * 3u);
    for (size_t i = 0; i < px.size(); i += 3) {
        // A constant height has no slope, so every texel encodes the straight-up normal as 127,
        // 127, 255.
        ASSERT_EQ(px[i], 127);
        ASSERT_EQ(px[i + 1], 127);
        ASSERT_EQ(px[i + 2], 255);
    }
    ASSERT_EQ(asset_list.size(), 1u);
    EXPECT_EQ(asset_list[0].slot, 100050);
}
