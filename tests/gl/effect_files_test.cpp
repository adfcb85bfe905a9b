// Every effect file as the program loads it: assembled into the run directory from its source in
// assets/effects/ (NAME.vert.glsl or NAME.frag.glsl becomes cgeffects/NAME.cpp) with no include
// line left, and compiling and linking for the stage its source names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "gl/gl_fixture.h"
#include "platform/shader_runtime.h"
#include "tools/effect_assemble/effect_assembly.h"

namespace {

namespace fs = std::filesystem;

TEST_F(gl_test, every_effect_file_is_assembled_and_compiles_for_its_stage) {
    const fs::path source = fs::path(TALVERA_SOURCE_DIR) / "assets/effects";
    const fs::path run = fs::path(TALVERA_RUN_DIR) / "cgeffects";
    std::map<std::string, effect_stage> sources;
    for (const auto& entry : fs::directory_iterator(source)) {
        effect_stage stage;
        std::string run_name;
        if (!entry.is_regular_file() || !effect_source_name(entry.path().filename(), stage, run_name)) continue;
        EXPECT_TRUE(sources.emplace(run_name, stage).second) << run_name << " has two sources";
    }
    ASSERT_FALSE(sources.empty());
    std::set<std::string> assembled;
    for (const auto& entry : fs::directory_iterator(run)) assembled.insert(entry.path().filename());
    std::set<std::string> expected;
    for (const auto& [name, stage] : sources) expected.insert(name);
    EXPECT_EQ(assembled, expected);
    for (const auto& [name, stage] : sources) {
        const fs::path file = run / name;
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("#include"), std::string::npos) << name;
        testing::internal::CaptureStdout();
        const uint32_t program = shader_program_create(
            file.c_str(), text.str(), stage == effect_stage::vertex ? shader_stage::vertex : shader_stage::fragment);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(shader_program_valid(program)) << name << "\n" << log;
    }
}

}  // namespace
