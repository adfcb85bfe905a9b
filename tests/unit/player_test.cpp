// The player's controls in the idle pass, on the fake platform: taps between two passes, pause
// and frame steps, the loop at the end of the show; and the pieces without a window: where a
// picture goes in a window, the overlay's lines and frame rate, the screenshot's folder, name
// and writing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/info_overlay.h"
#include "app/player.h"
#include "app/screenshot.h"
#include "fake_platform.h"
#include "png_io.h"
#include "platform/window.h"
#include "render/window_picture.h"
#include "sequence/show_seek.h"

namespace fs = std::filesystem;

namespace {

// Counts the frames that reach the scenes.
int g_scene_frames = 0;

// A scene that only counts the frames dispatched to it in g_scene_frames, so a test can tell
// whether an idle pass ran a frame at all.
class counting_scene : public parts {
public:
    void run_frame(double*, render_context&, frame_state*) override { ++g_scene_frames; }
    void load_scene(render_context&) override {}
};

class player_pass_test : public fake_platform_test {
protected:
    // The base SetUp runs first so the fake platform exists before the slots, chains, music and
    // clock are set; every scene slot gets a counting scene, so any frame a pass runs is counted.
    void SetUp() override {
        fake_platform_test::SetUp();
        for (auto& s : scene_slots) s = new counting_scene();
        g_frame_state.active[chain_video] = 1;
        g_scene_frames = 0;
        // Music sync starts off here, so the loop test's check that it is on shows that the
        // restart turned it back on.
        g_config.music_sync = false;
        fake.set_music(0.0, 500.0);
        clock_start();
    }
    // A key pressed and released between two passes, as a quick tap on a slow frame gives.
    static void tap(int key) {
        // Down and up both go through window_procedure before the next pass, so the pass only ever
        // sees a finished press; the tests check that such a press still acts.
        window_message m;
        m.kind = window_message_kind::key_down;
        m.key = key;
        window_procedure(m);
        m.kind = window_message_kind::key_up;
        window_procedure(m);
    }
    // One idle pass after `seconds` of real time.
    void pass(double seconds) {
        // Fake time moves first, so the idle pass reads the new time.
        fake.advance(seconds);
        idle_pass();
    }
    // True if the fake platform recorded a call of that name at any point in the test.
    bool called(const char* what) const {
        return std::find(fake.calls.begin(), fake.calls.end(), what) != fake.calls.end();
    }
};

// The tap lands between passes, so closing is only set by the second pass; its fade starts at that
// pass's time, 0.02 + 0.02 = 0.04.
TEST_F(player_pass_test, a_tapped_escape_starts_the_fade) {
    pass(0.02);
    tap(vk_escape);
    EXPECT_FALSE(g_shell.closing);
    pass(0.02);
    EXPECT_TRUE(g_shell.closing);
    EXPECT_NEAR(g_shell.fade_start, 0.04, 1e-9);
}

TEST_F(player_pass_test, a_tapped_arrow_jumps_once) {
    // Right arrow from 50 lands near 60; the tolerance of one sixtieth leaves room for the frame
    // step. The next pass adding only 0.02 shows the jump was taken once.
    demo_clock = 50;
    tap(vk_right);
    pass(0);
    EXPECT_NEAR(demo_clock, 60.0, 1.0 / 60 + 1e-9);
    const double after_jump = demo_clock;
    pass(0.02);
    EXPECT_NEAR(demo_clock, after_jump + 0.02, 1e-9);
}

TEST_F(player_pass_test, space_holds_the_clock_and_the_music_and_resumes_where_they_stood) {
    pass(0.02);
    pass(0.02);
    const double clock = demo_clock;
    const int frames = g_scene_frames;
    tap(vk_space);
    pass(0.02);
    EXPECT_TRUE(g_player.paused);
    EXPECT_TRUE(fake.paused);
    EXPECT_EQ(demo_clock, clock);
    EXPECT_EQ(g_scene_frames, frames) << "a paused show runs no frame";
    // Five seconds of real time while paused move neither the clock nor the frame count.
    pass(5.0);
    EXPECT_EQ(demo_clock, clock);

    // The resume is taken at the head of a pass: the time before it was paused time.
    tap(vk_space);
    // The resume happens at the head of this pass, so its half second counts as paused and the
    // clock still stands where it stopped.
    pass(0.5);
    EXPECT_FALSE(g_player.paused);
    EXPECT_FALSE(fake.paused);
    EXPECT_TRUE(called("pause"));
    EXPECT_TRUE(called("resume"));
    EXPECT_EQ(demo_clock, clock);
    pass(0.03);
    EXPECT_NEAR(demo_clock, clock + 0.03, 1e-9);
}

TEST_F(player_pass_test, the_game_fires_with_space_and_does_not_pause) {
    // With mode_word at -1, space does not pause, and the press stays counted in key_presses for
    // the game's own controls.
    g_config.mode_word = -1;
    tap(vk_space);
    pass(0.02);
    EXPECT_FALSE(g_player.paused);
    EXPECT_FALSE(fake.paused);
    EXPECT_EQ(key_presses[vk_space], 1) << "the press is left for the game's controls";
}

TEST_F(player_pass_test, while_paused_period_and_comma_step_on_the_60_per_second_grid) {
    demo_clock = 10.004;
    tap(vk_period);
    pass(0.02);
    // 10.004 + 0.02 = 10.024: unpaused, the period key was ignored and the clock ran on.
    EXPECT_NEAR(demo_clock, 10.024, 1e-9) << "not paused: the keys do nothing";

    tap(vk_space);
    pass(0.02);
    const double held = demo_clock;
    tap(vk_period);
    pass(0.5);
    // The pause holds the clock at 10.024; 10.024 × 60 = 601.44, nearest grid frame 601, one on is
    // 602, so 602/60.
    EXPECT_NEAR(demo_clock, 602.0 / 60, 1e-9) << "one frame on from the grid frame nearest " << held;
    EXPECT_TRUE(g_player.paused);
    pass(0.5);
    EXPECT_NEAR(demo_clock, 602.0 / 60, 1e-9);
    // Two presses back between passes: two frames back.
    tap(vk_comma);
    // Both presses between passes count, each a frame: 602 − 2 = 600, i.e. exactly 10 s.
    tap(vk_comma);
    pass(0.5);
    EXPECT_NEAR(demo_clock, 600.0 / 60, 1e-9);
    ASSERT_FALSE(fake.positions_set.empty());
    // The step also moves the paused music: 10 s at 44100 a second.
    EXPECT_NEAR(double(fake.positions_set.back().second), 10.0 * 44100, 1.0) << "the music stands at the clock";
    EXPECT_TRUE(fake.paused);
    // Nothing before the first frame.
    demo_clock = 0;
    tap(vk_comma);
    pass(0.1);
    // Stepping back from 0 stops at the first grid frame, 1/60.
    EXPECT_NEAR(demo_clock, 1.0 / 60, 1e-9);
}

// Escape while paused unpauses both the player and the music, so the fade then runs on the clock.
TEST_F(player_pass_test, escape_while_paused_resumes_for_the_fade) {
    tap(vk_space);
    pass(0.02);
    ASSERT_TRUE(g_player.paused);
    tap(vk_escape);
    pass(0.02);
    EXPECT_TRUE(g_shell.closing);
    EXPECT_FALSE(g_player.paused);
    EXPECT_FALSE(fake.paused);
    const double clock = demo_clock;
    pass(0.1);
    EXPECT_NEAR(demo_clock, clock + 0.1, 1e-9) << "the fade runs on the clock";
}

// Video finished, the end chain active and the clock past the end: with loop on, one pass must
// restart everything, chains, frame counter, clock and music position, rather than end the show.
TEST_F(player_pass_test, with_loop_the_frame_past_the_end_starts_the_show_again_with_its_music) {
    g_config.loop = true;
    g_clock.music_sync_at_start = true;  // the clock cleared the switch near the music's end
    g_frame_state.active[chain_end] = 1;
    g_frame_state.finished[chain_video] = 1;
    demo_clock = 401.0;
    fake.positions_set.clear();
    pass(0.01);
    // -1 means the show has not ended.
    EXPECT_EQ(ended_code(), -1);
    EXPECT_EQ(demo_clock, 0);
    EXPECT_EQ(g_dispatch.frame_counter, 0);
    EXPECT_EQ(g_frame_state.active[chain_video], 1);
    EXPECT_EQ(g_frame_state.active[chain_end], 0);
    EXPECT_EQ(g_frame_state.finished[chain_video], 0);
    ASSERT_EQ(fake.positions_set.size(), 1u);
    // Exactly one music seek, to position zero.
    EXPECT_EQ(fake.positions_set[0], std::make_pair(0, 0u));
    // music_sync comes back from music_sync_at_start, which the restart reads.
    EXPECT_TRUE(g_config.music_sync);
    pass(0.02);
    EXPECT_GT(demo_clock, 0);
    EXPECT_LT(demo_clock, 0.03);

    // Leaving: a fade that passes the end ends the show.
    g_shell.closing = true;
    // Closing with a fade that began at 400.9, the same past-the-end frame ends the show with code
    // 0 instead of looping.
    g_shell.fade_start = 400.9;
    demo_clock = 401.0;
    pass(0.01);
    EXPECT_EQ(ended_code(), 0);
}

TEST(window_fit, the_picture_fills_what_fits_with_bars_on_the_other_sides) {
    struct fit_case {
        int pw, ph, ww, wh;
        window_fit_rect want;
    };
    // Worked cases: 640x480 in 1920x1080 scales by 1080/480 = 2.25 to 1440 wide, centred at x =
    // (1920 − 1440)/2 = 240; 1280x720 in 1280x1024 keeps 720 high at y = (1024 − 720)/2 = 152;
    // 320x180 in 1366x768 gives 1365.33, cut to 1365, with x = 0.
    const fit_case cases[] = {
        {1280, 720, 1280, 720, {0, 0, 1280, 720}},     // as it is
        {1280, 720, 1920, 1080, {0, 0, 1920, 1080}},   // same aspect, larger
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // 4:3 on 16:9: bars left and right
        {1280, 720, 1280, 1024, {0, 152, 1280, 720}},  // 16:9 on 5:4: bars above and below
        {320, 180, 1366, 768, {0, 0, 1365, 768}},      // odd sizes: whole pixels, no overflow
        {320, 180, 0, 0, {0, 0, 0, 0}},                // no window
    };
    for (const fit_case& c : cases) {
        const window_fit_rect r = window_fit(c.pw, c.ph, c.ww, c.wh);
        EXPECT_EQ(r.x, c.want.x) << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh;
        EXPECT_EQ(r.y, c.want.y) << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh;
        EXPECT_EQ(r.width, c.want.width) << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh;
        EXPECT_EQ(r.height, c.want.height) << c.pw << "x" << c.ph << " in " << c.ww << "x" << c.wh;
    }
}

TEST(info_overlay, frames_per_second_count_the_last_second_only) {
    fps_meter meter;
    // Thirty frames from 10.0 to about 10.967.
    for (int i = 0; i < 30; ++i) fps_meter_add(meter, 10.0 + i / 30.0);  // 30 a second
    EXPECT_EQ(fps_meter_rate(meter, 10.99), 30);
    for (int i = 0; i < 5; ++i) fps_meter_add(meter, 11.0 + i / 5.0);  // then 5 a second
    // The window at 11.91 reaches back to 10.91: the five later frames plus the two earlier ones
    // at 10.933 and 10.967.
    EXPECT_EQ(fps_meter_rate(meter, 11.91), 5 + 2) << "11.0 to 11.8, and 10.933, 10.967";
    // With no frame in the last second the rate is 0; the meter keeps at most 11 entries, dropping
    // older ones.
    EXPECT_EQ(fps_meter_rate(meter, 20), 0) << "paused: nothing shown";
    EXPECT_LE(meter.shown.size(), 11u) << "older frames are dropped";

    info_overlay_values v;
    v.clock = 123.456;
    v.scene = "motor";
    v.fps = 57;
    v.render_width = 1280;
    v.render_height = 720;
    v.render_scale = 0.5;
    const std::vector<std::string> lines = info_overlay_lines(v);
    // The clock is shown to two places, so 123.456 reads 123.46.
    const std::vector<std::string> want = {"clock 123.46 s", "scene motor", "57 fps", "1280x720 scale 0.5"};
    EXPECT_EQ(lines, want);
}

TEST(screenshot, the_file_is_named_after_the_clock) {
    // The clock is zero-padded to four digits with two decimals, rounded (400.999 gives 0401.00);
    // a larger clock just widens the name.
    const std::pair<double, const char*> cases[] = {
        {0, "talvera-0000.00.png"},       {123.45, "talvera-0123.45.png"},
        {123.456, "talvera-0123.46.png"}, {400.999, "talvera-0401.00.png"},
        {12345.6, "talvera-12345.60.png"},
    };
    for (const auto& [clock, name] : cases) EXPECT_EQ(screenshot_file_name(clock), name) << clock;
}

TEST(screenshot, the_pictures_folder_is_the_one_xdg_user_dir_names) {
    const std::string home = "/home/ann";
    // $HOME and ${HOME} expand to the given home, escaped quotes become plain quotes, surrounding
    // spaces and other keys are ignored, a later line wins, and no entry gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/shots\"  \n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"${HOME}/Bilder\"\n", "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n", "/home/ann/My \"Pictures\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"", ""},
    };
    for (const auto& [text, folder] : cases) EXPECT_EQ(user_dirs_pictures(text, home), folder) << text;

    // The file is looked for under XDG_CONFIG_HOME, else ~/.config; a folder that does not
    // exist, or no file, means the home folder.
    const fs::path top = fs::temp_directory_path() / ("talvera_pictures_" + std::to_string(::getpid()));
    fs::create_directories(top / "home/.config");
    fs::create_directories(top / "home/Pictures");
    fs::create_directories(top / "config");
    const std::string user_home = (top / "home").string();
    // No user-dirs file yet: the home folder.
    EXPECT_EQ(pictures_folder_for(user_home, nullptr), user_home);
    std::ofstream(top / "home/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    EXPECT_EQ(pictures_folder_for(user_home, nullptr), user_home + "/Pictures");
    // A null or empty config home both fall back to home/.config.
    EXPECT_EQ(pictures_folder_for(user_home, ""), user_home + "/Pictures");
    std::ofstream(top / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Gone\"\n";
    // The config home's file names a Gone folder that does not exist, so the result is the home
    // folder.
    EXPECT_EQ(pictures_folder_for(user_home, (top / "config").c_str()), user_home);
    fs::remove_all(top);
}

TEST(screenshot, a_picture_is_written_whole_or_not_at_all) {
    const fs::path folder = fs::temp_directory_path() / ("talvera_shots_" + std::to_string(::getpid()));
    // Clears anything left by an earlier run with the same process id.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const int w = 64, h = 36;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);

    std::string path, error;
    // The saved PNG must read back with the same size and the exact RGB bytes.
    ASSERT_TRUE(screenshot_save(folder.string(), 12.5, rgb.data(), w, h, path, error)) << error;
    EXPECT_EQ(path, (folder / "talvera-0012.50.png").string());
    png_io::image back;
    ASSERT_TRUE(png_io::read(path, back));
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_TRUE(back.pixels == std::vector<unsigned char>(rgb.begin(), rgb.end()));

    // A folder that is a file.
    const fs::path not_a_folder = folder / "file";
    std::ofstream(not_a_folder) << "x";
    EXPECT_FALSE(screenshot_save(not_a_folder.string(), 1, rgb.data(), w, h, path, error));
    // The error names the full path of the file it tried to write.
    EXPECT_NE(error.find((not_a_folder / "talvera-0001.00.png").string()), std::string::npos) << error;

    // A disk that fills up: a child process whose files may not grow past 1 KB.
    const pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error rather than kill
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<uint8_t> noise(size_t(320) * 180 * 3);
        // Bytes that compress poorly, so the PNG cannot fit in the 1 KB limit.
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
        std::string p, e;
        const bool ok = screenshot_save(folder.string(), 2, noise.data(), 320, 180, p, e);
        const bool named = e.find("talvera-0002.00.png") != std::string::npos;
        // The child reports success only if the save failed and its error named the file; _exit
        // skips the exit handlers and stdio flushes the child shares with the test process.
        _exit(!ok && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the full disk was not reported by name";
    // No file by that name, and the loop below finds no partial file under any other name.
    EXPECT_FALSE(fs::exists(folder / "talvera-0002.00.png"));
    // Nothing half-written is left behind under any name.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename() == "talvera-0012.50.png" || entry.path().filename() == "file")
            << entry.path();
    fs::remove_all(folder);
}

}  // namespace
