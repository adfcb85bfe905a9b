// The effect assembler: the run directory's name and the stage of each source, include lines
// replaced by pieces from the folder and the built-in ones, nesting, and the errors that name the
// file and line of the bad include.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/motor_layout.h"
#include "tools/effect_assemble/effect_assembly.h"

namespace {

class effect_assembly : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvera_pieces_XXXXXX";
        const char* made = mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        pieces.folder = made;
        pieces.built_in = {{"built.glsl", "const float built = 1.0;\n"}};
        put("fog.glsl", "float fog_factor(float d) { return d; }\n");
        put("outer.glsl", "// outer\n#include \"fog.glsl\"\n");
        put("loop_a.glsl", "#include \"loop_b.glsl\"\n");
        put("loop_b.glsl", "#include \"loop_a.glsl\"\n");
        put("holey.glsl", "// first\n// second\n#include \"nowhere.glsl\"\n");
    }
    void TearDown() override { std::system(("rm -rf " + pieces.folder).c_str()); }
    void put(const std::string& name, const std::string& text) { std::ofstream(pieces.folder + "/" + name) << text; }

    effect_pieces pieces;
};

TEST(effect_source_name, the_suffix_gives_the_stage_and_the_name_the_scenes_open) {
    const struct {
        const char* source;
        bool effect;
        effect_stage stage;
        const char* run_name;
    } cases[] = {
        {"vertex_boat.vert.glsl", true, effect_stage::vertex, "vertex_boat.cpp"},
        {"f_bridge.frag.glsl", true, effect_stage::fragment, "f_bridge.cpp"},
        {"blur.frag.glsl.orig", false, effect_stage::vertex, ""},
        {"fog.glsl", false, effect_stage::vertex, ""},  // a piece, not an effect
        {".frag.glsl", false, effect_stage::vertex, ""},
        {"vertex_boat.cpp", false, effect_stage::vertex, ""},
    };
    for (const auto& c : cases) {
        effect_stage stage = effect_stage::vertex;
        std::string run_name;
        EXPECT_EQ(effect_source_name(c.source, stage, run_name), c.effect) << c.source;
        if (!c.effect) continue;
        EXPECT_EQ(stage, c.stage) << c.source;
        EXPECT_EQ(run_name, c.run_name) << c.source;
    }
}

TEST_F(effect_assembly, include_lines_become_the_pieces_text_and_other_lines_stay) {
    const struct {
        const char* text;
        const char* assembled;
    } cases[] = {
        {"#version 120\nvoid main() {}\n", "#version 120\nvoid main() {}\n"},
        {"#version 120\n#include \"fog.glsl\"\nvoid main() {}\n",
         "#version 120\nfloat fog_factor(float d) { return d; }\nvoid main() {}\n"},
        {"#version 120\n  #include   \"built.glsl\"  \n", "#version 120\nconst float built = 1.0;\n"},
        {"#version 120\n#include \"outer.glsl\"\n", "#version 120\n// outer\nfloat fog_factor(float d) { return d; }\n"},
        // Only a line that is an include is replaced; the word in a comment is left alone.
        {"// see #include \"fog.glsl\"\n", "// see #include \"fog.glsl\"\n"},
    };
    for (const auto& c : cases) {
        std::string out, error;
        EXPECT_TRUE(effect_assemble("f.frag.glsl", c.text, pieces, out, error)) << c.text << error;
        EXPECT_EQ(out, c.assembled) << c.text;
    }
}

TEST_F(effect_assembly, a_bad_include_fails_naming_the_file_and_line) {
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"#version 120\n// x\n#include \"missing.glsl\"\n",
         "f_fixture.frag.glsl:3: missing piece \"missing.glsl\" (looked for " + pieces.folder + "/missing.glsl)"},
        // A missing piece inside a piece names the piece's file and its line.
        {"#version 120\n#include \"holey.glsl\"\n",
         pieces.folder + "/holey.glsl:3: missing piece \"nowhere.glsl\" (looked for " + pieces.folder + "/nowhere.glsl)"},
        {"#include \"loop_a.glsl\"\n", pieces.folder + "/loop_b.glsl:1: piece \"loop_a.glsl\" includes itself"},
        {"\n#include <fog.glsl>\n", "f_fixture.frag.glsl:2: an include line must read #include \"NAME\""},
        {"#include \"fog.glsl\" extra\n", "f_fixture.frag.glsl:1: an include line must read #include \"NAME\""},
        {"#include \"\"\n", "f_fixture.frag.glsl:1: an include line must read #include \"NAME\""},
    };
    for (const auto& c : cases) {
        std::string out, error;
        EXPECT_FALSE(effect_assemble("f_fixture.frag.glsl", c.text, pieces, out, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The generated layout piece carries the header's values: the moon as a unit vector and the
// road's placement as the scene draws it.
TEST(effect_built_in_pieces, layout_piece_holds_the_headers_values) {
    const auto pieces = effect_built_in_pieces();
    const auto layout = pieces.find("layout.glsl");
    ASSERT_NE(layout, pieces.end());
    const std::string& text = layout->second;
    EXPECT_NE(text.find("const float road_world_first_x = -279.0;"), std::string::npos) << text;
    EXPECT_NE(text.find("const float road_world_last_x = 1070.0;"), std::string::npos) << text;
    EXPECT_NE(text.find("const float room_height = 11.0;"), std::string::npos) << text;
    float x = 0, y = 0, z = 0;
    const size_t moon = text.find("const vec3 moon_direction = vec3(");
    ASSERT_NE(moon, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + moon, "const vec3 moon_direction = vec3(%f, %f, %f);", &x, &y, &z), 3);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-6);
    EXPECT_NEAR(x / y, motor_layout::moon_x / motor_layout::moon_y, 1e-6);
    EXPECT_NEAR(z / y, motor_layout::moon_z / motor_layout::moon_y, 1e-6);
}

// The road's height at both ends and on its level stretches, as the scene builds it.
TEST(motor_layout, road_world_height_along_the_road) {
    const struct { double x, y; } cases[] = {
        {-279, -170.06}, {100, -20.06}, {471, -20.06}, {800, -70.06}, {1070, -70.06}};
    for (auto c : cases) EXPECT_NEAR(motor_layout::road_world_y(c.x), c.y, 1e-9) << c.x;
    EXPECT_LT(motor_layout::road_world_y(-280), -1e8);
    EXPECT_LT(motor_layout::road_world_y(1071), -1e8);
}

}  // namespace
