// The generator's writers against the program's readers: OBJ text from obj_writer must read
// back through the OBJ reader as the same faces, and pictures from image_writer must decode
// through the texture loaders as written.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/obj_reader.h"
#include "render/texture_loader.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"

namespace {

obj_object quad_and_triangle(const std::string& name, float shift) {
    obj_object o;
    o.name = name;
    const int a = o.vertex_add(0 + shift, 0, 0), b = o.vertex_add(1 + shift, 0, 0);
    const int c = o.vertex_add(1 + shift, 1, 0), d = o.vertex_add(0 + shift, 1, 0.5f);
    o.triangle_add(a, b, c);
    o.quad_add(a, b, c, d);
    return o;
}

struct obj_case {
    const char* what;
    std::vector<obj_object> objects;
};

TEST(obj_writer, output_reads_back_as_the_same_faces) {
    obj_object single_quad;
    single_quad.name = "lid";
    for (int i = 0; i < 4; ++i) single_quad.vertex_add(float(i & 1), float(i >> 1), -2.5f);
    single_quad.quad_add(0, 1, 3, 2);
    // The last face of a file is a quad in two cases: the reader must not lose it at the end.
    const obj_case cases[] = {
        {"one object ending in a quad", {quad_and_triangle("box", 0)}},
        {"two objects, indices of the second continue", {quad_and_triangle("a", 0), quad_and_triangle("b", 10)}},
        {"a single quad", {single_quad}},
        {"unnamed object", {quad_and_triangle("", 3)}},
    };
    for (const obj_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = obj_text(c.objects);
        ASSERT_FALSE(text.empty());
        std::vector<face_group> groups;
        const obj_parse_report report = obj_parse(text, groups);
        EXPECT_EQ(report.result, obj_read_result::complete) << report.problem << "\n" << text;
        EXPECT_EQ(report.skipped_faces, 0);
        ASSERT_EQ(groups.size(), c.objects.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            const obj_object& o = c.objects[g];
            ASSERT_EQ(groups[g].size(), o.faces.size());
            for (size_t f = 0; f < o.faces.size(); ++f) {
                const auto& want = o.faces[f];
                const vec3 got[4] = {groups[g][f].p0, groups[g][f].p1, groups[g][f].p2, groups[g][f].p3};
                for (int k = 0; k < 4; ++k) {
                    // A triangle's fourth corner repeats its third.
                    const obj_vertex& v = o.vertices[want[k < 3 || want[3] >= 0 ? k : 2]];
                    EXPECT_EQ(got[k].x, v.x);
                    EXPECT_EQ(got[k].y, v.y);
                    EXPECT_EQ(got[k].z, v.z);
                }
            }
        }
    }
}

TEST(obj_writer, refuses_objects_the_reader_would_misread) {
    obj_object named_v = quad_and_triangle("v", 0);
    obj_object spaced = quad_and_triangle("two words", 0);
    obj_object no_faces = quad_and_triangle("empty", 0);
    no_faces.faces.clear();
    obj_object bad_index = quad_and_triangle("bad", 0);
    bad_index.faces.push_back({0, 1, 4, -1});
    const obj_case cases[] = {
        {"name v", {named_v}}, {"name with a space", {spaced}}, {"no faces", {no_faces}}, {"index out of range", {bad_index}},
    };
    for (const obj_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(obj_text(c.objects), "");
    }
    EXPECT_FALSE(obj_write("/nonexistent-folder/x.obj", {quad_and_triangle("box", 0)}));
}

std::string temp_folder() {
    char pattern[] = "/tmp/talvera_writers_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "";
}

TEST(image_writer, pictures_decode_through_the_program_loaders) {
    const std::string dir = temp_folder();
    ASSERT_FALSE(dir.empty());
    image8 grey(37, 20, 1), colour(64, 32, 3);
    for (size_t i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = uint8_t(i * 7);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            uint8_t* p = colour.at(x, y);
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 8), p[2] = 128;
        }
    // PNG is lossless: every byte back, top row first.
    ASSERT_TRUE(png_write(dir + "/grey.png", grey));
    decoded_image png;
    std::string problem;
    ASSERT_TRUE(load_png_image(dir + "/grey.png", png_mode::grey, png, problem)) << problem;
    ASSERT_EQ(png.width, 37);
    ASSERT_EQ(png.height, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(png.pixels[size_t(y) * png.stride + x], *grey.at(x, y)) << x << "," << y;
    // JPEG is close; the loader hands back rows bottom-up, so the top-left red ramp is at the
    // last row.
    ASSERT_TRUE(jpeg_write(dir + "/colour.jpg", colour, 95));
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(jpeg_decode_file(dir + "/colour.jpg", w, h, rgb, problem), jpeg_status::ok) << problem;
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 32);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 9) {
            const uint8_t* got = &rgb[(size_t(h - 1 - y) * w + x) * 3];
            const uint8_t* want = colour.at(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << x << "," << y << " channel " << c;
        }
    // Bad pictures and unwritable places are refused, not written.
    image8 wrong_size(4, 4, 3);
    wrong_size.pixels.pop_back();
    EXPECT_FALSE(png_write(dir + "/bad.png", wrong_size));
    EXPECT_FALSE(jpeg_write(dir + "/missing/colour.jpg", colour, 90));
    EXPECT_FALSE(directory_make(dir + "/grey.png/below"));
    EXPECT_TRUE(directory_make(dir + "/a/b/c"));
    std::remove((dir + "/grey.png").c_str());
    std::remove((dir + "/colour.jpg").c_str());
    ::rmdir((dir + "/a/b/c").c_str());
    ::rmdir((dir + "/a/b").c_str());
    ::rmdir((dir + "/a").c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
