// The development options in a real run, and exact seeking while the show plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/gl_window.h"
#include "base/show_config.h"
#include "child_process.h"
#include "platform/gl_api.h"
#include "png_io.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/show_seek.h"
#include "sequence/state_recorder.h"
#include "show_process.h"

namespace fs = std::filesystem;

namespace {

constexpr double load_timeout = 300;

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A run with every development aid on, left with escape after a few seconds: the state file,
// the asset report with its copies, and the frame log are written and read back.
TEST(development_aids, a_real_run_writes_the_state_file_the_report_and_the_log) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    e2e::run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    e2e::show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--record-state",
                                        "--asset-report", "--frame-log"});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    e2e::sleep_seconds(3);
    e2e::show_process::press_key(window, "Escape");
    const int code = show.wait(load_timeout);
    e2e::show_process::release_key("Escape");
    ASSERT_EQ(code, 0) << show.error_output();

    std::ifstream state(dir.path() / "state.txt");
    ASSERT_TRUE(state) << "no state.txt";
    std::vector<state_snapshot> snapshots;
    std::string problem;
    ASSERT_TRUE(parse_state(state, snapshots, problem)) << problem;
    // Escape may be held from the first frame on: at least the frames of the fade are recorded.
    ASSERT_GE(snapshots.size(), 1u);
    EXPECT_EQ(snapshots.front().slot_entries.size(), 7u);
    EXPECT_TRUE(snapshots.front().slot_entries[0].active);
    EXPECT_LE(snapshots.front().snapshot_time, snapshots.back().snapshot_time);

    const std::string report = read_text(dir.path() / "diagnostics/3dsjpglist4.txt");
    EXPECT_EQ(report.rfind("\n-- JPG LIST\n", 0), 0u) << report.substr(0, 200);
    EXPECT_NE(report.find("textures/theloader.jpg ("), std::string::npos);
    EXPECT_NE(report.find("meshes/box.3ds "), std::string::npos);
    EXPECT_NE(report.find("Total sorted : "), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "diagnostics/brisel/textures/theloader.jpg"));

    std::istringstream log(read_text(dir.path() / "logs/vostrag2.log"));
    int count = 0;
    double t0 = -1;
    log >> count >> t0;
    EXPECT_EQ(count, 2400);
    // The first tenth of a second holds the first frame's clock.
    EXPECT_GE(t0, 0.0);
    EXPECT_LT(t0, 0.1);
}

// The show running in this process at a fixed 60 frames a second: after a few seconds it seeks
// to 40 s, and the next frame is the one a capture from 0 shows at 40 s.
TEST(live_seek, the_frame_after_a_seek_is_the_captured_frame) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    const int w = 320, h = 180;
    const std::string frames = make_temp_folder("seek");
    const child_result captured =
        run_child(TALVERA_RUN_DIR, {TALVERA_BINARY, "--capture", frames, "--size", "320x180",
                                    "--fps", "60", "--from", "40", "--to", "40.01"});
    ASSERT_EQ(captured.exit_code, 0) << captured.output;
    png_io::image want;
    ASSERT_TRUE(png_io::read(frames + "/002400.png", want));
    ASSERT_EQ(want.channels, 3);
    ASSERT_EQ(want.width, w);
    ASSERT_EQ(want.height, h);

    ASSERT_EQ(::chdir(TALVERA_RUN_DIR), 0);
    setenv("TALVERA_UNATTENDED", "1", 1);
    g_config.show_dialog = false;
    g_clock.fixed_fps = 60;  // no real time, no music: the clock is the frame number
    g_screen.window_width = g_screen.render_width = w;
    g_screen.window_height = g_screen.render_height = h;
    ASSERT_TRUE(create_gl_window("talvera seek test", w, h, 32, false));
    for (int k = 0; k < 300; ++k) dispatch_frame();  // five seconds of show
    ASSERT_TRUE(show_seek_to(40.0));
    g_clock.fixed_fps = 60;
    dispatch_frame();
    EXPECT_NEAR(demo_clock, 40.0, 1e-9);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    release_gl_window();

    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int seen = rgb[(size_t(h - 1 - y) * w + x) * 3 + c];
                const int expected = want.at(x, y)[c];
                if (seen != expected) ++differing;
            }
    EXPECT_EQ(differing, 0);
    fs::remove_all(frames);
}

}  // namespace
