// The definitions an effect is compiled with go right after its #version line, which GLSL wants
// before anything but comments and blank lines, and at the top of a source without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shader_effects.h"

namespace {

TEST(effect_source_with_defines, the_definitions_follow_the_version_line) {
    const std::vector<std::string> two = {"SCENE_SAMPLES 4", "TOWERS 1"};
    const std::string lines = "#define SCENE_SAMPLES 4\n#define TOWERS 1\n";
    const struct {
        const char* source;
        std::vector<std::string> defines;
        std::string expected;
    } cases[] = {
        {"#version 120\nvoid main() {}\n", two, "#version 120\n" + lines + "void main() {}\n"},
        // Comments before the version line stay before it.
        {"// about\n\n#version 150 compatibility\nuniform float a;\n", two,
         "// about\n\n#version 150 compatibility\n" + lines + "uniform float a;\n"},
        {"  #version 130\nx\n", two, "  #version 130\n" + lines + "x\n"},
        // A version line at the very end gets its line break before the definitions.
        {"#version 120", two, "#version 120\n" + lines},
        {"void main() {}\n", two, lines + "void main() {}\n"},
        // A "#version" further on in a comment's words is not the version line.
        {"// see #version below\nvoid main() {}\n", two, lines + "// see #version below\nvoid main() {}\n"},
        {"#version 120\nvoid main() {}\n", {}, "#version 120\nvoid main() {}\n"},
        {"", {"A 1"}, "#define A 1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(effect_source_with_defines(c.source, c.defines), c.expected) << c.source;
}

}  // namespace
