// The player's keys in the running program: taps shorter than a frame, pause and frame steps,
// screenshots and the overlay, full screen, and the loop at the end of the show. The program's
// --frame-times file says which frames it showed, at which clock and with the soundtrack where;
// the tests wait on it rather than on the wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/gl_window.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "child_process.h"
#include "platform/gl_api.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "png_io.h"
#include "show_process.h"

namespace fs = std::filesystem;

namespace {

using e2e::run_directory;
using e2e::show_process;
using e2e::shown_frame;

constexpr double load_timeout = 300;  // loading every scene on a software renderer
constexpr double key_timeout = 30;    // for a key to take effect on a busy machine

using frames_test = std::function<bool(const std::vector<shown_frame>&)>;

// Waits until the shown frames pass the test; false if the program ends or the time runs out.
bool wait_frames(show_process& show, const fs::path& times, double timeout, const frames_test& test) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end && show.running()) {
        if (test(e2e::read_shown_frames(times))) return true;
        e2e::sleep_seconds(0.05);
    }
    return false;
}

frames_test at_least(size_t count) {
    return [count](const std::vector<shown_frame>& f) { return f.size() >= count; };
}

// Waits until no frame has been shown for a second: the show is paused.
bool wait_paused(show_process& show, const fs::path& times, double timeout) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    size_t seen = e2e::read_shown_frames(times).size();
    auto still_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end && show.running()) {
        e2e::sleep_seconds(0.1);
        const size_t now = e2e::read_shown_frames(times).size();
        if (now != seen) {
            seen = now;
            still_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - still_since > std::chrono::seconds(1)) {
            return true;
        }
    }
    return false;
}

void focus(unsigned long window) {
    e2e::command_output("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
}

// The share of differing bytes between two pictures of the same size.
double differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return double(n) / double(a.size());
}

double mean(const std::vector<unsigned char>& rgb) {
    double sum = 0;
    for (unsigned char v : rgb) sum += v;
    return rgb.empty() ? 0 : sum / double(rgb.size());
}

std::string frame_file(const std::string& folder, long long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06lld.png", frame);
    return folder + name;
}

class player_e2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_display()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(fs::exists(TALVERA_BINARY));
        ASSERT_TRUE(taps.ok()) << "no XTest";
    }
    e2e::x_taps taps;
};

// Escape pressed and released between two frames: the program sees both at once, when the key
// is no longer down.
TEST_F(player_e2e, a_tapped_escape_leaves_the_show) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    const fs::path times = dir.path() / "times.txt";
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--frame-times", times.string()});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(wait_frames(show, times, load_timeout, at_least(5))) << show.error_output();
    focus(window);
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.how_ended() << "\n" << show.error_output();
}

struct trace_frame {
    double game_time = 0;
    int fired = 0;
};

std::vector<trace_frame> read_trace(const fs::path& file) {
    std::vector<trace_frame> frames;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long frame = 0;
        double step = 0, lane = 0, energy = 0, score = 0;
        int hazards = 0, run = 0;
        trace_frame f;
        if (fields >> frame >> f.game_time >> step >> lane >> energy >> score >> hazards >> run >> f.fired)
            frames.push_back(f);
    }
    return frames;
}

// Six clicks, each pressed and released between two frames (the game fires on a fresh press,
// so each must reach it as a frame of its own), then a tapped escape.
TEST_F(player_e2e, six_zero_length_clicks_fire_six_times_and_a_tapped_escape_leaves_the_game) {
    run_directory dir(e2e::the_shows_music);
    const fs::path trace = dir.path() / "trace.txt";
    show_process game(dir.path(), {"--game", "--no-launcher", "--size", "320x180", "--mute", "--game-trace",
                                   trace.string()});
    const unsigned long window = game.find_window(120);
    ASSERT_NE(window, 0ul) << game.error_output();
    // The first shot is ready 0.4 s into the game.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(load_timeout);
    std::vector<trace_frame> frames;
    while (game.running() && std::chrono::steady_clock::now() < end) {
        frames = read_trace(trace);
        if (!frames.empty() && frames.back().game_time > 1.0) break;
        e2e::sleep_seconds(0.05);
    }
    ASSERT_TRUE(!frames.empty() && frames.back().game_time > 1.0) << game.error_output();
    e2e::command_output("xdotool mousemove --window " + std::to_string(window) + " 160 90 2>/dev/null");
    for (int i = 0; i < 6; ++i) {
        taps.clicks(1, 1);
        e2e::sleep_seconds(0.05);
    }
    // Every click has been taken once 20 more frames have run (six need at most twelve).
    const size_t after_clicks = read_trace(trace).size();
    while (game.running() && read_trace(trace).size() < after_clicks + 20) e2e::sleep_seconds(0.05);
    frames = read_trace(trace);
    int volleys = 0;
    for (const trace_frame& f : frames) volleys += f.fired;
    EXPECT_EQ(volleys, 6);

    focus(window);
    taps.key("Escape");
    EXPECT_EQ(game.wait(key_timeout), 0) << game.how_ended() << "\n" << game.error_output();
}

// Paused, the window shows one picture; resumed, the clock goes on from where it held, with the
// soundtrack at the same place.
TEST_F(player_e2e, pause_holds_the_picture_and_resumes_in_step_with_the_soundtrack) {
    run_directory dir(60.0);
    ASSERT_TRUE(dir.ok());
    const fs::path times = dir.path() / "times.txt";
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--start", "20", "--frame-times",
                                   times.string()});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(wait_frames(show, times, load_timeout, at_least(30))) << show.error_output();
    // How closely the clock follows the music in normal play on this machine.
    double playing_gap = 0;
    for (const shown_frame& f : e2e::read_shown_frames(times))
        if (f.frame > 10) playing_gap = std::max(playing_gap, std::fabs(f.clock - f.music));

    focus(window);
    taps.key("space");
    ASSERT_TRUE(wait_paused(show, times, key_timeout)) << "the show did not pause";
    const std::vector<shown_frame> held = e2e::read_shown_frames(times);
    const e2e::window_box box = e2e::window_geometry(window);
    const std::vector<unsigned char> first = e2e::grab_screen(box);
    e2e::sleep_seconds(1.0);
    const std::vector<unsigned char> second = e2e::grab_screen(box);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(mean(first), 2.0) << "the paused window is black";
    EXPECT_TRUE(first == second) << "the paused picture changed";
    EXPECT_EQ(e2e::read_shown_frames(times).size(), held.size()) << "frames were drawn while paused";

    taps.key("space");
    ASSERT_TRUE(wait_frames(show, times, key_timeout, at_least(held.size() + 20))) << show.error_output();
    const std::vector<shown_frame> all = e2e::read_shown_frames(times);
    const double hold_clock = held.back().clock;
    const shown_frame& resumed = all[held.size()];
    // One frame on, give or take the music's pull on a short step.
    EXPECT_LT(std::fabs(resumed.clock - hold_clock), 0.15)
        << "held at " << hold_clock << ", resumed at " << resumed.clock;
    // The pause lasted over 2 s: music that had played on would be that far ahead.
    for (size_t i = held.size(); i < all.size(); ++i)
        EXPECT_LT(std::fabs(all[i].clock - all[i].music), playing_gap + 0.2)
            << "frame " << all[i].frame << " clock " << all[i].clock << " music " << all[i].music
            << " (at most " << playing_gap << " apart before the pause)";

    focus(window);
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.error_output();
}

// While paused, '.' and ',' show the frames a capture shows at those clocks; F1 puts the overlay
// in the window, and F12 writes the frame on screen without it.
TEST_F(player_e2e, frame_steps_and_a_screenshot_are_the_frames_a_capture_writes) {
    run_directory dir(60.0);
    ASSERT_TRUE(dir.ok());
    const fs::path pictures = dir.path() / "pictures", config = dir.path() / "config";
    fs::create_directories(pictures);
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    const fs::path times = dir.path() / "times.txt";
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--start", "45", "--frame-times",
                                   times.string()},
                      {{"XDG_CONFIG_HOME", config.string()}});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(wait_frames(show, times, load_timeout, at_least(3))) << show.error_output();
    focus(window);
    taps.key("space");
    ASSERT_TRUE(wait_paused(show, times, key_timeout));
    const e2e::window_box box = e2e::window_geometry(window);
    ASSERT_EQ(box.width, 320);
    ASSERT_EQ(box.height, 180);

    // Each step draws one frame, on the 60-per-second grid.
    size_t shown = e2e::read_shown_frames(times).size();
    taps.key("period");
    ASSERT_TRUE(wait_frames(show, times, key_timeout, at_least(shown + 1)));
    const shown_frame forward = e2e::read_shown_frames(times).back();
    const long long k = std::llround(forward.clock * 60);
    EXPECT_NEAR(forward.clock, k / 60.0, 1e-6);
    ASSERT_TRUE(wait_paused(show, times, key_timeout));
    const std::vector<unsigned char> at_k = e2e::grab_screen(box);

    shown = e2e::read_shown_frames(times).size();
    taps.key("comma");
    ASSERT_TRUE(wait_frames(show, times, key_timeout, at_least(shown + 1)));
    const shown_frame back = e2e::read_shown_frames(times).back();
    EXPECT_EQ(std::llround(back.clock * 60), k - 1);
    ASSERT_TRUE(wait_paused(show, times, key_timeout));
    const std::vector<unsigned char> at_k_minus_1 = e2e::grab_screen(box);

    // The overlay shows in the window at the next pass.
    taps.key("F1");
    std::vector<unsigned char> with_overlay;
    for (int i = 0; i < 100; ++i) {
        with_overlay = e2e::grab_screen(box);
        if (!with_overlay.empty() && with_overlay != at_k_minus_1) break;
        e2e::sleep_seconds(0.1);
    }
    taps.key("F12");
    char name[64];
    std::snprintf(name, sizeof name, "talvera-%07.2f.png", back.clock);
    const fs::path shot = pictures / name;
    for (int i = 0; i < 100 && !fs::exists(shot); ++i) e2e::sleep_seconds(0.1);
    ASSERT_TRUE(fs::exists(shot)) << name << "\n" << show.error_output();
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.error_output();
    EXPECT_NE(show.standard_output().find("talvera: screenshot " + shot.string()), std::string::npos)
        << show.standard_output();
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1)
        << "a screenshot's temporary file was left";

    const std::string frames = make_temp_folder("steps");
    char from[32], to[32];
    std::snprintf(from, sizeof from, "%.9f", (k - 1) / 60.0);
    std::snprintf(to, sizeof to, "%.9f", (k + 0.5) / 60.0);
    const child_result captured = run_child(TALVERA_RUN_DIR, {TALVERA_BINARY, "--capture", frames, "--size", "320x180",
                                                              "--fps", "60", "--from", from, "--to", to});
    ASSERT_EQ(captured.exit_code, 0) << captured.output;
    png_io::image want_k, want_k_minus_1, screenshot;
    ASSERT_TRUE(png_io::read(frame_file(frames, k), want_k)) << k;
    ASSERT_TRUE(png_io::read(frame_file(frames, k - 1), want_k_minus_1)) << k - 1;
    ASSERT_TRUE(png_io::read(shot.string(), screenshot));
    EXPECT_EQ(differing(at_k, want_k.pixels), 0.0) << "the window after '.' is not the captured frame " << k;
    EXPECT_EQ(differing(at_k_minus_1, want_k_minus_1.pixels), 0.0)
        << "the window after ',' is not the captured frame " << k - 1;
    EXPECT_EQ(screenshot.width, 320);
    EXPECT_EQ(screenshot.height, 180);
    EXPECT_TRUE(screenshot.pixels == want_k_minus_1.pixels) << "the screenshot is not the captured frame";
    // The overlay is in the window's top-left corner, and only there.
    ASSERT_EQ(with_overlay.size(), at_k_minus_1.size());
    auto corner_differs = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * 320 + size_t(x)) * 3 + size_t(c);
                    if (with_overlay[i] != at_k_minus_1[i]) return true;
                }
        return false;
    };
    EXPECT_TRUE(corner_differs(0, 0, 60, 30)) << "no overlay in the window";
    EXPECT_FALSE(corner_differs(200, 120, 320, 180)) << "the overlay covers more than a corner";
    fs::remove_all(frames);
}

// A screenshot into a folder that cannot be written: a line on standard error, and the show
// goes on.
TEST_F(player_e2e, a_screenshot_that_cannot_be_written_is_reported_and_the_show_goes_on) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    const fs::path config = dir.path() / "config";
    fs::create_directories(config);
    // Nobody may create a file in /proc.
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/proc\"\n";
    const fs::path times = dir.path() / "times.txt";
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--frame-times", times.string()},
                      {{"XDG_CONFIG_HOME", config.string()}});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(wait_frames(show, times, load_timeout, at_least(3))) << show.error_output();
    focus(window);
    taps.key("F12");
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(key_timeout);
    while (show.error_output().find("cannot write the screenshot") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        e2e::sleep_seconds(0.1);
    EXPECT_NE(show.error_output().find("talvera: cannot write the screenshot /proc/talvera-"), std::string::npos)
        << show.error_output();
    const size_t shown = e2e::read_shown_frames(times).size();
    EXPECT_TRUE(wait_frames(show, times, key_timeout, at_least(shown + 10))) << "the show stopped";
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.error_output();
}

// F11 makes the window the screen's size with the picture scaled to fit between black bars;
// Alt+Enter brings it back.
TEST_F(player_e2e, f11_and_alt_enter_switch_to_the_screen_size_and_back) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    e2e::window_manager desktop;
    ASSERT_TRUE(desktop.ok()) << "openbox did not start";
    const fs::path times = dir.path() / "times.txt";
    // 4:3 on the 16:9 screen of the tests: bars to the left and the right.
    show_process show(dir.path(), {"--no-launcher", "--size", "320x240", "--start", "60", "--frame-times",
                                   times.string()});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(wait_frames(show, times, load_timeout, at_least(3))) << show.error_output();
    const e2e::window_box screen = e2e::screen_size();
    ASSERT_GT(screen.width, 320);
    focus(window);
    taps.key("F11");
    e2e::window_box box;
    for (int i = 0; i < 100; ++i) {
        box = e2e::window_geometry(window);
        if (box.width == screen.width && box.height == screen.height) break;
        e2e::sleep_seconds(0.1);
    }
    ASSERT_EQ(box.width, screen.width);
    ASSERT_EQ(box.height, screen.height);
    // Frames drawn at the new size.
    ASSERT_TRUE(wait_frames(show, times, key_timeout, at_least(e2e::read_shown_frames(times).size() + 3)));
    const std::vector<unsigned char> full = e2e::grab_screen(screen);
    ASSERT_FALSE(full.empty());
    const int picture_w = screen.height * 4 / 3, bar = (screen.width - picture_w) / 2;
    auto column_block_mean = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < screen.height; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum += full[(size_t(y) * size_t(screen.width) + size_t(x)) * 3 + size_t(c)];
        return sum / (double(x1 - x0) * screen.height * 3);
    };
    EXPECT_EQ(column_block_mean(0, bar - 2), 0.0) << "the left bar is not black";
    EXPECT_EQ(column_block_mean(screen.width - bar + 2, screen.width), 0.0) << "the right bar is not black";
    EXPECT_GT(column_block_mean(bar + 2, screen.width - bar - 2), 2.0) << "no picture between the bars";

    focus(window);
    e2e::command_output("xdotool key alt+Return 2>/dev/null");
    for (int i = 0; i < 100; ++i) {
        box = e2e::window_geometry(window);
        if (box.width == 320 && box.height == 240) break;
        e2e::sleep_seconds(0.1);
    }
    EXPECT_EQ(box.width, 320);
    EXPECT_EQ(box.height, 240);
    focus(window);
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.error_output();
}

// Started a second before the end with --loop: the clock passes 401 s and comes back to 0 in the
// first scene, with the soundtrack from its start again.
TEST_F(player_e2e, a_looping_show_passes_its_end_and_starts_again_at_0_with_its_music) {
    run_directory dir(e2e::the_shows_music);
    const fs::path times = dir.path() / "times.txt";
    show_process show(dir.path(), {"--no-launcher", "--size", "160x90", "--loop", "--start", "399.5",
                                   "--frame-times", times.string()});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    size_t wrap = 0;
    auto wrapped = [&wrap](const std::vector<shown_frame>& f) {
        for (size_t i = 1; i < f.size(); ++i)
            if (f[i].clock < f[i - 1].clock) {
                wrap = i;
                return f.size() >= i + 20;
            }
        return false;
    };
    ASSERT_TRUE(wait_frames(show, times, load_timeout, wrapped)) << show.error_output();
    const std::vector<shown_frame> all = e2e::read_shown_frames(times);
    EXPECT_GT(all[wrap - 1].clock, 400.5);
    EXPECT_LT(all[wrap].clock, 0.5);
    double gap_before = 0;
    for (size_t i = 0; i < wrap; ++i) gap_before = std::max(gap_before, std::fabs(all[i].clock - all[i].music));
    for (size_t i = wrap; i < all.size(); ++i) {
        EXPECT_EQ(all[i].scene, "video") << "frame " << all[i].frame;
        EXPECT_LT(std::fabs(all[i].clock - all[i].music), gap_before + 0.2)
            << "frame " << all[i].frame << " clock " << all[i].clock << " music " << all[i].music;
    }
    focus(window);
    taps.key("Escape");
    EXPECT_EQ(show.wait(key_timeout), 0) << show.error_output();
}

// The resident size of this process, "VmHWM" (peak) or "VmRSS" (now), in kB.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}

// Three passes of a looping show, drawn at 1 frame a second so that every pass runs the same
// frames: the resident size as the third pass starts is within 5 % of the first's (each pass
// hands back what it freed, so a leak shows here), the peak does not climb with the passes,
// and the show after three passes draws the frame a capture from a fresh start draws. The show
// runs in a child process of its own, whose memory is the show's alone.
//
// The peak's bound is wider than the resident size's: a pass's peak comes from short-lived
// blocks of 20 to 45 MB at the rail and city scenes' starts, whose size differs from run to
// run, so the peak after one pass ranged from 386 to 420 MB in ten identical runs (160x90, Mesa's
// software renderer) while the resident size at each pass's start stayed within 0.1 %.
TEST(player_loop, three_passes_keep_the_memory_flat_and_the_scenes_as_at_start_up) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    const int w = 160, h = 90, fps = 1;
    const long long probe = 50;  // the frame at 50 s
    const std::string folder = make_temp_folder("loop");
    const std::string report = folder + "/memory.txt", picture = folder + "/after_three_passes.png";
    const pid_t child = fork();
    if (child == 0) {
        if (::chdir(TALVERA_RUN_DIR) != 0) _exit(2);
        setenv("TALVERA_UNATTENDED", "1", 1);
        g_config.show_dialog = false;
        g_config.loop = true;
        g_clock.fixed_fps = fps;  // the clock is the frame number, as in a capture
        g_screen.window_width = g_screen.render_width = w;
        g_screen.window_height = g_screen.render_height = h;
        if (!create_gl_window("talvera loop test", w, h, 32, false)) _exit(3);
        std::ofstream out(report);
        int passes = 0;
        double last = 0;
        while (passes < 3 && !g_process_end.requested) {
            dispatch_frame();
            if (demo_clock < last) {
                ++passes;
                out << status_kb("VmHWM:") << " " << status_kb("VmRSS:") << "\n";
            }
            last = demo_clock;
        }
        out.close();
        for (long long k = 1; k <= probe && !g_process_end.requested; ++k) dispatch_frame();
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        png_io::image image(w, h, 3);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.at(0, y), &rgb[size_t(h - 1 - y) * w * 3], size_t(w) * 3);
        const bool written = png_io::write(picture, image);
        release_gl_window();
        _exit(passes == 3 && written ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the looping show ended with " << status;

    std::ifstream in(report);
    long peak[3] = {}, resident[3] = {};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(in >> peak[i] >> resident[i]) << "pass " << i + 1;
    std::fprintf(stderr, "peak %ld %ld %ld kB, resident %ld %ld %ld kB after passes 1 to 3\n", peak[0], peak[1],
                 peak[2], resident[0], resident[1], resident[2]);
    EXPECT_LE(peak[2], peak[0] * 1.15);
    EXPECT_LE(resident[2], resident[0] * 1.05);

    const std::string frames = folder + "/capture";
    const child_result captured = run_child(TALVERA_RUN_DIR, {TALVERA_BINARY, "--capture", frames, "--size", "160x90",
                                                              "--fps", "1", "--from", "50", "--to", "50.1"});
    ASSERT_EQ(captured.exit_code, 0) << captured.output;
    png_io::image want, seen;
    ASSERT_TRUE(png_io::read(frame_file(frames, probe), want));
    ASSERT_TRUE(png_io::read(picture, seen));
    EXPECT_GT(mean(want.pixels), 2.0);
    EXPECT_TRUE(seen.pixels == want.pixels) << "after three passes the frame at 50 s is not a fresh start's";
    fs::remove_all(folder);
}

}  // namespace
