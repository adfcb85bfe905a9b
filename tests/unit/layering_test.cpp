// The program's folders depend one way: base/ and platform/ at the bottom include nothing of
// ours, render/ and geometry/ stand on them (and not on each other), sequence/ on those, scenes/
// and game/ on sequence/, and app/ on top may include anything. The check reads every
// #include "folder/..." line of the program's sources against that table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::set<std::string>> allowed = {
    {"base", {}},
    {"platform", {}},
    {"render", {"base", "platform"}},
    {"geometry", {"base", "platform"}},
    {"sequence", {"base", "platform", "render", "geometry"}},
    {"scenes", {"base", "platform", "render", "geometry", "sequence"}},
    {"game", {"base", "platform", "render", "geometry", "sequence"}},
    {"app", {"base", "platform", "render", "geometry", "sequence", "scenes", "game"}},
};

// The include lines of `file` (which lives in `folder`) that reach a folder the table does not
// allow it, with their line numbers.
std::vector<std::string> layering_faults(const fs::path& file, const std::string& folder) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([a-z_]+)/)");
    std::vector<std::string> faults;
    std::ifstream in(file);
    std::string line;
    const std::set<std::string>& below = allowed.at(folder);
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string target = m[1];
        if (target == folder || !allowed.count(target) || below.count(target)) continue;
        faults.push_back(file.string() + ":" + std::to_string(n) + ": " + folder + "/ includes " +
                         target + "/: " + line);
    }
    return faults;
}

TEST(layering, folders_include_only_the_folders_below_them) {
    const fs::path top = TALVERA_SOURCE_DIR;
    std::vector<std::string> faults;
    int scanned = 0;
    for (const auto& [folder, below] : allowed) {
        if (!fs::exists(top / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
            const std::string e = entry.path().extension().string();
            if (!entry.is_regular_file() || (e != ".cpp" && e != ".h")) continue;
            ++scanned;
            for (auto& f : layering_faults(entry.path(), folder)) faults.push_back(f);
        }
    }
    EXPECT_GT(scanned, 50) << "too few sources found under " << top;
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (auto& f : faults) all += f + "\n";
        return all;
    }();
}

TEST(layering, the_check_sees_an_include_against_the_direction) {
    const fs::path probe = fs::temp_directory_path() / "talvera_layering_probe.cpp";
    {
        std::ofstream out(probe);
        out << "#include \"render/render_context.h\"\n"
               "#include \"base/vec_math.h\"\n"
               "  #include \"sequence/parts.h\"\n"
               "#include \"geometry/mesh.h\"\n"
               "#include <GL/gl.h>\n";
    }
    // From geometry/: render/ and sequence/ are against the direction, base/ and geometry/ are not.
    EXPECT_EQ(layering_faults(probe, "geometry").size(), 2u);
    // From base/: every folder of ours but its own is.
    EXPECT_EQ(layering_faults(probe, "base").size(), 3u);
    // From app/: nothing is.
    EXPECT_TRUE(layering_faults(probe, "app").empty());
    fs::remove(probe);
}

}  // namespace
