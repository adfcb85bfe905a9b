// Every effect file as the program loads it: assembled into the run directory from
// assets/cgeffects/ with no include line left, and compiling and linking for its stage
// (vertex_* and v_* are vertex programs, the rest fragment programs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "gl/gl_fixture.h"
#include "platform/shader_runtime.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> effect_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".cpp") names.insert(entry.path().filename());
    return names;
}

TEST_F(gl_test, every_effect_file_is_assembled_and_compiles_for_its_stage) {
    const fs::path source = fs::path(TALVERA_SOURCE_DIR) / "assets/cgeffects";
    const fs::path run = fs::path(TALVERA_RUN_DIR) / "cgeffects";
    const std::set<std::string> names = effect_names(source);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(effect_names(run), names);
    for (const std::string& name : names) {
        const fs::path file = run / name;
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("#include"), std::string::npos) << name;
        const bool vertex = name.rfind("vertex_", 0) == 0 || name.rfind("v_", 0) == 0;
        testing::internal::CaptureStdout();
        const uint32_t program =
            shader_program_create(file.c_str(), text.str(), vertex ? shader_stage::vertex : shader_stage::fragment);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(shader_program_valid(program)) << name << "\n" << log;
    }
}

}  // namespace
