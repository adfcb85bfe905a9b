/*
 * Tests the launcher's display-mode handling. A raw mode list is filtered into unique listable
 * sizes, turned into menu labels with an aspect-ratio suffix, and given a preselected index. A
 * chosen mode plus toggles becomes window and render settings. The last choice is written to and
 * read back from a file. The toggles are, in order, antialias, windowed and force 16:9, as the
 * round-trip test shows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/launcher.h"

namespace {

// Returns each mode of `modes` copied `times` times in a row. Input order is kept.
std::vector<display_mode> repeated(const std::vector<display_mode>& modes, int times) {
    // A desktop lists each size once per colour depth and refresh rate.
    std::vector<display_mode> out;
    for (const display_mode& m : modes)
        for (int i = 0; i < times; ++i) out.push_back(m);
    return out;
}

}  // namespace

TEST(launcher, five_mode_desktop_lists_each_size_once_with_its_ratio_text) {
    // Fifteen entries (five sizes, three copies each) must collapse to five, keeping the order in
    // which the sizes first appear.
    const auto modes = display_modes_filter(repeated(
        {{800, 600}, {1280, 720}, {1280, 800}, {1680, 1050}, {1920, 1080}}, 3));
    ASSERT_EQ(modes.size(), 5u);
    // Sizes with no recognised ratio get trailing padding instead of a suffix, as 800 x 600 shows.
    // 1280 x 720 and 1920 x 1080 are tagged 16:9; 1280 x 800 and 1680 x 1050 are tagged 16:10.
    const std::vector<std::string> expected = {
        " 800 x 600       ",
        " 1280 x 720  (16:9)",
        " 1280 x 800  (16:10)",
        " 1680 x 1050  (16:10)",
        " 1920 x 1080  (16:9)",
    };
    EXPECT_EQ(launcher_items(modes), expected);
    // Index 1 is 1280 x 720. The preselect tests agree with the rule: last 1280 x 720, else last
    // 1024 x 768, else 0.
    EXPECT_EQ(launcher_preselect(modes), 1);
}

TEST(launcher, modes_never_listed) {
    // Only 1024 x 768 and 2047 x 1152 survive. 2048 wide, portrait 1080 x 1920, 1920 x 1024 and 0
    // x 0 are all dropped, which makes 2047 the widest width this list keeps.
    const auto modes = display_modes_filter({{2048, 1536}, {1080, 1920}, {1920, 1024}, {1024, 768},
                                             {2047, 1152}, {0, 0}});
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0], (display_mode{1024, 768}));
    EXPECT_EQ(modes[1], (display_mode{2047, 1152}));
}

TEST(launcher, preselection_falls_back_to_last_1024x768_then_first) {
    // No 1280 x 720 here, so the later of the two 1024 x 768 entries wins (index 3). The second
    // list has neither size and falls back to index 0. The third shows that a later 1280 x 720
    // beats an earlier one.
    EXPECT_EQ(launcher_preselect({{800, 600}, {1024, 768}, {1280, 1024}, {1024, 768}}), 3);
    EXPECT_EQ(launcher_preselect({{800, 600}, {1280, 1024}}), 0);
    EXPECT_EQ(launcher_preselect({{1280, 720}, {1024, 768}, {1280, 720}}), 2);
}

TEST(launcher, run_results) {
    struct row {
        display_mode mode;
        launcher_toggles toggles;
        launcher_settings expected;  // window w, h, render w, h, fullscreen, antialias, 16:9
    } rows[] = {
        {{1280, 1024}, {true, false, true}, {1280, 1024, 1280, 720, true, true, true}},
        {{1366, 768}, {true, true, true}, {1366, 768, 1366, 768, false, true, true}},
        {{1280, 1024}, {true, true, true}, {1280, 720, 1280, 720, false, true, true}},
        {{1280, 1024}, {false, true, false}, {1280, 1024, 1280, 1024, false, false, false}},
        {{1920, 1200}, {true, false, true}, {1920, 1200, 1920, 1080, true, true, true}},
    };
    for (const row& r : rows) {
        const launcher_settings s = launcher_settings_from_run(r.mode, r.toggles);
        SCOPED_TRACE(std::to_string(r.mode.width) + "x" + std::to_string(r.mode.height));
        EXPECT_EQ(s.window_width, r.expected.window_width);
        EXPECT_EQ(s.window_height, r.expected.window_height);
        EXPECT_EQ(s.render_width, r.expected.render_width);
        EXPECT_EQ(s.render_height, r.expected.render_height);
        EXPECT_EQ(s.fullscreen, r.expected.fullscreen);
        EXPECT_EQ(s.antialias, r.expected.antialias);
        EXPECT_EQ(s.force_16_9, r.expected.force_16_9);
    }
}

TEST(launcher, forced_height_is_nine_sixteenths_rounded_down_for_every_listable_width) {
    for (int w = 1; w <= 2047; ++w) {
        const launcher_settings s = launcher_settings_from_run({w, w}, {true, false, true});
        // Integer division rounds down. For example, w = 1366 gives 12294/16 = 768, not 768.375.
        // Square modes are used so the test only varies the width.
        ASSERT_EQ(s.render_height, 9 * w / 16) << "width " << w;
    }
}

TEST(launcher, remembered_choice_round_trips_and_rejects_garbage) {
    char dir_template[] = "/tmp/talvera_launcher_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    // The nested/ directory does not exist yet, so the write has to create it before the file.
    const std::string path = std::string(dir_template) + "/nested/launcher.conf";

    ASSERT_TRUE(launcher_memory_write(path, {1366, 768}, {false, true, false}));
    display_mode mode;
    launcher_toggles toggles;
    ASSERT_TRUE(launcher_memory_read(path, mode, toggles));
    EXPECT_EQ(mode, (display_mode{1366, 768}));
    EXPECT_FALSE(toggles.antialias);
    EXPECT_TRUE(toggles.windowed);
    EXPECT_FALSE(toggles.force_16_9);

    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Overwrites the remembered file with a line that is not a valid mode, so the read must return
    // false instead of parsing partial numbers.
    std::fputs("mode banana 12\n", f);
    std::fclose(f);
    EXPECT_FALSE(launcher_memory_read(path, mode, toggles));
    // A missing file is also reported as false.
    EXPECT_FALSE(launcher_memory_read(std::string(dir_template) + "/missing", mode, toggles));
}
