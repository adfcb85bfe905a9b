// The generated run directory, read back through the program's own loaders: every texture the
// scenes open, the height image, the 838 video frames, the recorded camera path, every OBJ mesh
// and the 3DS model with its maps.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/motor_layout.h"
#include "platform/gl_api.h"
#include <gtest/gtest.h>

#include "gl/gl_fixture.h"

#include "geometry/obj_reader.h"
#include "geometry/recorded_path.h"
#include "platform/offscreen_gl.h"
#include "render/model_import.h"
#include "render/render_context.h"
#include "render/texture_loader.h"

namespace {

const std::string run_dir = TALVERA_RUN_DIR;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Brightest sample on the outermost `band` pixels of a packed RGB picture.
int border_max(const std::vector<uint8_t>& rgb, int width, int height, int band) {
    int best = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= band && y >= band && x < width - band && y < height - band) continue;
            for (int c = 0; c < 3; ++c) best = std::max<int>(best, rgb[(size_t(y) * width + x) * 3 + c]);
        }
    return best;
}

double channel_spread(const std::vector<uint8_t>& pixels, int stride, int offset) {
    double sum = 0, sum2 = 0;
    size_t n = 0;
    for (size_t i = offset; i < pixels.size(); i += stride, ++n) {
        sum += pixels[i];
        sum2 += double(pixels[i]) * pixels[i];
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

struct texture_case {
    const char* file;
    int width;
    int height;
    // Sprites that the scenes add onto the picture must be black up to their edges, or their
    // square outline shows.
    bool black_border;
};

const texture_case texture_cases[] = {
    {"textures/theloader.jpg", 1024, 1024, false}, {"textures/pattern5.jpg", 256, 256, false},
    {"textures/bg08.jpg", 1024, 512, false},       {"textures/blob41b.jpg", 256, 256, true},
    {"textures/cloudt2.jpg", 512, 512, true},      {"textures/R0.jpg", 1024, 512, true},
    {"textures/R1.jpg", 1024, 512, true},          {"meshes/BOXCOL.JPG", 256, 256, false},
    {"meshes/BOXHGT.JPG", 256, 256, false},
};

TEST(generated_textures, decode_at_their_sizes_with_content_and_clean_sprite_edges) {
    for (const texture_case& c : texture_cases) {
        SCOPED_TRACE(c.file);
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgb;
        std::string problem;
        ASSERT_EQ(jpeg_decode_file(run_dir + "/" + c.file, width, height, rgb, problem), jpeg_status::ok) << problem;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Power-of-two sizes: the textures are uploaded without resizing.
        EXPECT_EQ(width & (width - 1), 0);
        EXPECT_EQ(height & (height - 1), 0);
        // A picture, not a flat fill.
        EXPECT_GT(channel_spread(rgb, 3, 1), 12.0);
        if (c.black_border) {
            EXPECT_LE(border_max(rgb, width, height, 2), 6);
        }
    }
}

TEST(generated_textures, glow_alpha_from_green_falls_off_from_the_centre) {
    // The scenes load the glow with its own green channel as alpha.
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string problem;
    ASSERT_EQ(jpeg_decode_file(run_dir + "/textures/blob41b.jpg", width, height, rgb, problem), jpeg_status::ok) << problem;
    const std::vector<uint8_t> rgba = combine_colour_and_mask(rgb, width, height, rgb, width, height);
    auto alpha = [&](int x, int y) { return int(rgba[(size_t(y) * width + x) * 4 + 3]); };
    const int c = width / 2;
    EXPECT_GT(alpha(c, c), 200);
    EXPECT_GT(alpha(c, c), alpha(c + width / 8, c));
    EXPECT_GT(alpha(c + width / 8, c), alpha(c + width / 4, c));
    EXPECT_LE(alpha(0, 0), 4);
}

TEST(generated_textures, height_image_is_one_grey_channel_of_hills) {
    decoded_image image;
    std::string problem;
    ASSERT_TRUE(load_png_image(run_dir + "/textures/bouno1.png", png_mode::grey, image, problem)) << problem;
    EXPECT_EQ(image.channels, 1);
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.height, 128);
    uint8_t low = 255, high = 0;
    int steep = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t v = image.pixels[size_t(y) * image.stride + x];
            low = std::min(low, v);
            high = std::max(high, v);
            if (x > 0 && std::abs(int(v) - image.pixels[size_t(y) * image.stride + x - 1]) > 24) ++steep;
            if (y > 0 && std::abs(int(v) - image.pixels[size_t(y - 1) * image.stride + x]) > 24) ++steep;
        }
    // Hills and valleys, but rolling: neighbouring cells (7.5 units apart in the scene) never
    // jump by more than a few metres.
    EXPECT_GT(high - low, 120);
    EXPECT_EQ(steep, 0);
}

// The road runs through a valley: wherever the scene lays the terrain down, the ground within
// the road's width lies below the road's surface, except near the road's start, where the road
// runs deeper than the lowest ground can go.
TEST(generated_textures, height_image_keeps_the_ground_below_the_road) {
    using namespace motor_layout;
    decoded_image image;
    std::string problem;
    ASSERT_TRUE(load_png_image(run_dir + "/textures/bouno1.png", png_mode::grey, image, problem)) << problem;
    const struct { double x, y, z, turn; } placements[] = {
        {terrain_first_x, terrain_first_y, terrain_first_z, 1},
        {terrain_second_x, terrain_second_y, terrain_second_z, -1},
        {terrain_second_x, terrain_second_y, terrain_second_z + terrain_second_early_z, -1}};
    int checked = 0;
    for (const auto& p : placements)
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const double wx = p.x + p.turn * terrain_cell * (x - image.width / 2);
                const double wz = p.z + p.turn * terrain_cell * (y - image.height / 2);
                const double road = road_world_y(wx);
                if (std::fabs(wz) > road_half_width || road < p.y + 3) continue;
                const double ground = p.y + terrain_cell * terrain_rise * image.pixels[size_t(y) * image.stride + x];
                EXPECT_LT(ground, road) << "pixel " << x << ", " << y << " at world x " << wx;
                ++checked;
            }
    EXPECT_GT(checked, 100);
}

double frame_difference(const decoded_image& a, const decoded_image& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            sum += std::abs(int(a.pixels[size_t(y) * a.stride + x]) - int(b.pixels[size_t(y) * b.stride + x]));
    return sum / (double(a.width) * a.height);
}

std::string frame_name(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "/test_video2//%04d.png", i);
    return run_dir + name;
}

TEST(generated_video, has_838_grey_frames_of_one_size_that_follow_each_other) {
    std::vector<decoded_image> frames(839);
    std::string problem;
    for (int i = 1; i <= 838; ++i) {
        ASSERT_TRUE(load_png_image(frame_name(i), png_mode::grey, frames[i], problem)) << problem;
        ASSERT_EQ(frames[i].channels, 1);
        ASSERT_EQ(frames[i].width, frames[1].width) << i;
        ASSERT_EQ(frames[i].height, frames[1].height) << i;
    }
    EXPECT_LE(frames[1].width, 320);
    EXPECT_LE(frames[1].height, 240);
    EXPECT_FALSE(file_exists(frame_name(839)));
    EXPECT_FALSE(file_exists(frame_name(0)));
    // Footage, not noise and not a still: neighbouring frames are close, frames seconds apart
    // differ much more, and nothing stands still.
    for (int i = 1; i + 300 <= 838; i += 97) {
        SCOPED_TRACE(i);
        const double next = frame_difference(frames[i], frames[i + 1]);
        const double later = frame_difference(frames[i], frames[i + 300]);
        EXPECT_GT(next, 0.5);
        EXPECT_LT(next * 2.0, later);
    }
}

TEST(generated_recorded_path, is_long_and_moves_like_a_held_camera) {
    const std::string path = run_dir + "/meshes/try1.sav";
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.size() % recorded_path_record_size, 0u);
    recorded_path recorded;
    ASSERT_TRUE(recorded_path_load(recorded, path.c_str()));
    const size_t n = recorded.samples.size();
    ASSERT_GE(n, 4000u);
    ASSERT_EQ(recorded.first_values.size(), n);

    double largest_step = 0, sum_x = 0, sum_x2 = 0, roll_low = 1e9, roll_high = -1e9;
    for (size_t i = 0; i < n; ++i) {
        const vec3& p = recorded.samples[i];
        sum_x += p.x;
        sum_x2 += double(p.x) * p.x;
        roll_low = std::min(roll_low, recorded.first_values[i]);
        roll_high = std::max(roll_high, recorded.first_values[i]);
        if (i > 0) {
            const vec3& q = recorded.samples[i - 1];
            largest_step = std::max(largest_step, double(std::hypot(p.x - q.x, p.y - q.y)));
        }
    }
    const double spread_x = std::sqrt(sum_x2 / n - (sum_x / n) * (sum_x / n));
    // Wanders by several units, a step at a time: no sample jumps.
    EXPECT_GT(spread_x, 3.0);
    EXPECT_LT(largest_step, spread_x * 0.5);
    // The smoothed roll channel swings both ways.
    EXPECT_LT(roll_low, -2.0);
    EXPECT_GT(roll_high, 2.0);
    // The scenes wrap the sample index at n - 1: going from sample n - 2 back to sample 0 is no
    // bigger a step than the motion makes anywhere else.
    const vec3& last = recorded.samples[n - 2];
    const vec3& first = recorded.samples[0];
    EXPECT_LE(std::hypot(last.x - first.x, last.y - first.y), largest_step);
}

std::vector<std::string> obj_files() {
    std::vector<std::string> names;
    DIR* dir = ::opendir((run_dir + "/meshes").c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(generated_meshes, every_obj_file_reads_completely) {
    const std::vector<std::string> names = obj_files();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<face_group> groups;
        const obj_parse_report report = obj_parse(file_bytes(run_dir + "/meshes/" + name), groups);
        EXPECT_EQ(report.result, obj_read_result::complete)
            << "line " << report.stop_line << ": " << report.problem;
        EXPECT_EQ(report.skipped_faces, 0);
        ASSERT_FALSE(groups.empty());
        for (const face_group& group : groups) EXPECT_FALSE(group.empty());
    }
}

class generated_model : public ::testing::Test {
protected:
    static void SetUpTestSuite() { require_gl_context(64, 64); }
};

TEST_F(generated_model, box_imports_with_its_material_maps_and_keyframes) {
    const std::string bytes = file_bytes(run_dir + "/meshes/box.3ds");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(model_file_fault(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "");

    // The program opens the model and its maps relative to the run directory.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(run_dir.c_str()), 0);
    auto ctx = std::make_unique<render_context>();
    const int slot = 7;
    import_3ds_model(*ctx, slot, 1.0, "meshes/box.3ds");
    ASSERT_EQ(::chdir(previous), 0);

    const model_3ds& model = ctx->models[slot];
    ASSERT_EQ(model.meshes.size(), 1u);
    const model_mesh& box = model.meshes[0];
    EXPECT_EQ(box.triangle_count, 12);
    EXPECT_EQ(box.positions.size(), 24u * 3);
    EXPECT_EQ(box.texcoords.size(), 24u * 2);
    EXPECT_EQ(box.material_refs, std::vector<int32_t>{0});
    EXPECT_EQ(model.material_numbers, std::vector<int32_t>{0});
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].colour_map, "BOXCOL.JPG");
    EXPECT_EQ(model.materials[0].second_map, "BOXHGT.JPG");
    EXPECT_EQ(model.frame_count, 5);
    // The box spans -1..1 on every axis.
    const auto [low, high] = std::minmax_element(box.positions.begin(), box.positions.end());
    EXPECT_FLOAT_EQ(*low, -1.0f);
    EXPECT_FLOAT_EQ(*high, 1.0f);
    // Its colour texture and the normal map made from the height image were both loaded.
    EXPECT_NE(texture_name(*ctx, 100000 + 100 * slot), 0u);
    EXPECT_NE(texture_name(*ctx, 100000 + 100 * slot + 50), 0u);
}

}  // namespace
