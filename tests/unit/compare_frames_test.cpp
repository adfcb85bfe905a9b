// scripts/compare-frames, the tool that judges a change of picture: on small captures made here,
// identical frames pass every threshold, a shifted colour fails the speed threshold but passes
// the look threshold, a moved picture fails both, and captures that cannot be compared are
// refused with exit code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/png_io.h"

namespace {

struct command_result {
    int status = -1;
    std::string output;
};

command_result run(const std::string& command) {
    command_result r;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

constexpr int width = 64, height = 36;

// A picture with structure: a lit square on a dark gradient, placed at (x0, y0), its colour
// lifted by lift.
png_io::image picture(int x0, int y0, int lift) {
    png_io::image rgb(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool lit = x >= x0 && x < x0 + 16 && y >= y0 && y < y0 + 12;
            unsigned char* p = rgb.at(x, y);
            p[0] = static_cast<unsigned char>(std::min(255, (lit ? 220 : 20 + x) + lift));
            p[1] = static_cast<unsigned char>(std::min(255, (lit ? 180 : 10 + y) + lift));
            p[2] = static_cast<unsigned char>(std::min(255, (lit ? 90 : 40) + lift));
        }
    return rgb;
}

class compare_frames : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talvera_compare_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override { run("rm -rf '" + folder + "'"); }

    // A capture folder of three frames, the middle one given.
    std::string capture(const std::string& name, const png_io::image& middle) {
        const std::string dir = folder + "/" + name;
        run("mkdir -p '" + dir + "'");
        const png_io::image plain = picture(10, 8, 0);
        EXPECT_TRUE(png_io::write(dir + "/000120.png", plain));
        EXPECT_TRUE(png_io::write(dir + "/000121.png", middle));
        EXPECT_TRUE(png_io::write(dir + "/000122.png", plain));
        return dir;
    }
    command_result compare(const std::string& mode, const std::string& a, const std::string& b) {
        return run(std::string(TALVERA_SOURCE_DIR) + "/scripts/compare-frames --quiet --sheet - " + mode +
                   " '" + a + "' '" + b + "'");
    }

    std::string folder;
};

TEST_F(compare_frames, thresholds_tell_identical_shifted_and_moved_pictures_apart) {
    const std::string before = capture("before", picture(10, 8, 0));
    const struct {
        const char* name;
        png_io::image middle;
        int speed, look;  // expected exit codes
    } cases[] = {
        {"same", picture(10, 8, 0), 0, 0},
        {"lifted", picture(10, 8, 3), 1, 0},   // a colour shifted by 3 levels: about 38 dB
        {"moved", picture(14, 8, 0), 1, 1},    // the square moved by 4 pixels
    };
    for (const auto& c : cases) {
        const std::string after = capture(c.name, c.middle);
        const command_result speed = compare("--speed", before, after);
        const command_result look = compare("--look", before, after);
        EXPECT_EQ(speed.status, c.speed) << c.name << "\n" << speed.output;
        EXPECT_EQ(look.status, c.look) << c.name << "\n" << look.output;
        // Only the middle frame can differ, and the summary counts the rest as identical.
        if (c.speed != 0) {
            EXPECT_NE(look.output.find("000121.png"), std::string::npos) << look.output;
            EXPECT_NE(look.output.find("2 identical"), std::string::npos) << look.output;
        }
    }
}

TEST_F(compare_frames, captures_that_cannot_be_compared_are_refused) {
    const std::string before = capture("before", picture(10, 8, 0));
    const std::string other_names = folder + "/names";
    run("mkdir -p '" + other_names + "' && cp '" + before + "'/*.png '" + other_names +
        "' && mv '" + other_names + "/000122.png' '" + other_names + "/000123.png'");
    const std::string other_size = folder + "/size";
    run("mkdir -p '" + other_size + "'");
    const png_io::image small(32, 18, 3);
    for (const char* name : {"000120.png", "000121.png", "000122.png"})
        ASSERT_TRUE(png_io::write(other_size + "/" + name, small));
    const std::string empty = folder + "/empty";
    run("mkdir -p '" + empty + "'");

    const struct {
        std::string after;
        const char* says;
    } cases[] = {
        {other_names, "different frames"},
        {other_size, "differ in size"},
        {empty, "different frames"},
        {folder + "/nowhere", "is not a folder"},
    };
    for (const auto& c : cases) {
        const command_result r = compare("--look", before, c.after);
        EXPECT_EQ(r.status, 2) << c.after << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

}  // namespace
