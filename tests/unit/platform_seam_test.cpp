// Only platform/ may talk to SDL, GTK, FreeType or libmpg123: every other source file of the
// program, its tools and its tests must stay off their headers. X11 is the platform's too, but
// the end-to-end tests talk to the show's window from outside through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The include lines that name a platform library's header, with the line numbers; X11 counts
// in the program's own code, not in tests.
std::vector<std::string> forbidden_includes(const fs::path& file, bool program_code) {
    static const std::regex include_line(
        R"(^\s*#\s*include\s*[<"]\s*(SDL2?/|SDL[_.]|gtk/|gdk/|glib|ft2build|freetype/|FT_|mpg123|fmt123))");
    static const std::regex x11_line(R"(^\s*#\s*include\s*[<"]\s*X11/)");
    std::vector<std::string> hits;
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, include_line) || (program_code && std::regex_search(line, x11_line)))
            hits.push_back(file.string() + ":" + std::to_string(n) + ": " + line);
    return hits;
}

bool is_source(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".cpp" || e == ".h" || e == ".hpp" || e == ".cc" || e == ".c" || e == ".inl";
}

TEST(platform_seam, no_platform_library_header_outside_platform) {
    const fs::path top = TALVERA_SOURCE_DIR;
    std::vector<std::string> hits;
    int scanned = 0;
    for (const char* dir : {"app", "base", "sequence", "render", "geometry", "scenes", "game", "tools", "tests"}) {
        if (!fs::exists(top / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / dir)) {
            if (!entry.is_regular_file() || !is_source(entry.path())) continue;
            ++scanned;
            for (auto& h : forbidden_includes(entry.path(), std::string(dir) != "tests")) hits.push_back(h);
        }
    }
    EXPECT_GT(scanned, 0) << "no sources found under " << top;
    EXPECT_TRUE(hits.empty()) << [&] {
        std::string all;
        for (auto& h : hits) all += h + "\n";
        return all;
    }();
}

TEST(platform_seam, the_check_sees_a_forbidden_include) {
    const fs::path probe = fs::temp_directory_path() / "talvera_seam_probe.cpp";
    {
        std::ofstream out(probe);
        out << "#include <vector>\n  #include <SDL2/SDL.h>\n#include \"mpg123.h\"\n#include <ft2build.h>\n"
               "#include <gtk/gtk.h>\n#include \"platform/window.h\"\n#include <X11/Xlib.h>\n";
    }
    EXPECT_EQ(forbidden_includes(probe, true).size(), 5u);
    EXPECT_EQ(forbidden_includes(probe, false).size(), 4u);
    fs::remove(probe);
}

}  // namespace
