// The launcher dialog of the real program, driven from outside with the keyboard under the
// virtual X server: Enter runs the show with the dialog's defaults and remembers them, Escape
// quits before any window of the show exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/launcher.h"
#include "platform/window.h"
#include "show_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_directory;
using e2e::show_process;

constexpr double load_timeout = 300;  // loading every scene on a software renderer

// The program's windows whose title contains `title` (visible ones only, if asked). Searched by
// the program's process id, so that other programs under test on the same display do not count.
// (xdotool's own search by name misses the full-screen window that SDL makes without a window
// manager, so titles are compared here.)
unsigned long window_of(show_process& show, const char* title, bool only_visible) {
    std::istringstream ids(e2e::command_output(std::string("xdotool search ") +
                                               (only_visible ? "--onlyvisible " : "") + "--pid " +
                                               std::to_string(show.pid()) + " 2>/dev/null"));
    unsigned long id = 0;
    while (ids >> id) {
        const std::string name = e2e::command_output("xdotool getwindowname " + std::to_string(id) + " 2>/dev/null");
        if (name.find(title) != std::string::npos) return id;
    }
    return 0;
}

unsigned long wait_for_window(show_process& show, const char* title, bool only_visible, double timeout_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    do {
        if (const unsigned long id = window_of(show, title, only_visible)) return id;
        e2e::sleep_seconds(0.1);
    } while (std::chrono::steady_clock::now() < end && show.running());
    return 0;
}

unsigned long find_dialog(show_process& show, double timeout_seconds) {
    return wait_for_window(show, "Talvera by Okrim", true, timeout_seconds);
}

unsigned long find_show_window(show_process& show, double timeout_seconds) {
    return wait_for_window(show, "Talvera - Okrim", false, timeout_seconds);
}

// Types one key into the window. The key event is sent to that window alone, not through the
// keyboard focus, which other programs under test on the same display would share. xdotool
// presses the key on the display itself when the window has the focus, and sends the release to
// the window, which may have closed on the press: so the key is also released on the display,
// or it would stay down (and repeat) for every later program, as the virtual X server is not
// reset between tests.
void type_key(unsigned long window, const char* key) {
    e2e::command_output("xdotool key --window " + std::to_string(window) + " " + key + " 2>/dev/null");
    e2e::command_output(std::string("xdotool keyup ") + key + " 2>/dev/null");
}

// Answers the dialog with a key. A window is listed as soon as it is mapped, a moment before the
// toolkit takes keys in it, so a key sent in that moment is lost: the key is typed again every
// half second until the dialog has gone (the program ended, or the dialog closed). False if it
// is still there after 30 s.
bool answer_dialog(show_process& show, unsigned long dialog, const char* key) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        type_key(dialog, key);
        for (int i = 0; i < 5; ++i) {
            e2e::sleep_seconds(0.1);
            if (!show.running() || window_of(show, "Talvera by Okrim", true) != dialog) return true;
        }
    }
    return false;
}

// Holds a key down in the window (so that the frames see it) until release_key. The window is
// given the focus first: the show reads keys only while it has it.
void hold_key(unsigned long window, const char* key) {
    e2e::command_output("xdotool windowfocus " + std::to_string(window) + " 2>/dev/null");
    e2e::command_output("xdotool keydown --window " + std::to_string(window) + " " + key + " 2>/dev/null");
}
// The key goes up on the display itself, not in the window, which has usually gone by then: a key
// left down stays down (and repeats) for every later program on this display, as the virtual
// X server is not reset between tests.
void release_key(const char* key) {
    e2e::command_output(std::string("xdotool keyup ") + key + " 2>/dev/null");
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the program and waits for its dialog. Under a busy virtual X server the toolkit now and
// then fails to open the display (the program then says so and goes on without the dialog);
// such a start is ended and made again, up to three times.
std::unique_ptr<show_process> start_with_dialog(const fs::path& dir, const std::map<std::string, std::string>& env,
                                                unsigned long& dialog) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto show = std::make_unique<show_process>(dir, std::vector<std::string>{}, env);
        dialog = find_dialog(*show, 60);
        if (dialog != 0) return show;
        if (show->error_output().find("cannot open a display for the launcher dialog") == std::string::npos)
            return show;
    }
    return nullptr;
}

class launcher_dialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_display()) GTEST_SKIP() << "no X display";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        config_ = fs::temp_directory_path() / ("talvera_launcher_" + std::to_string(::getpid()));
        fs::remove_all(config_);
        fs::create_directories(config_);
    }
    void TearDown() override { fs::remove_all(config_); }
    // An unattended run skips the dialog, so this one is attended; the remembered choice goes
    // to a folder of the test's own.
    std::map<std::string, std::string> child_environment() const {
        return {{"TALVERA_UNATTENDED", ""}, {"XDG_CONFIG_HOME", config_.string()}};
    }
    fs::path memory_file() const { return config_ / "talvera" / "launcher.conf"; }
    fs::path config_;
};

TEST_F(launcher_dialog, enter_runs_the_show_with_the_defaults_and_remembers_them) {
    // The entry the dialog preselects among the modes this display offers.
    std::vector<display_mode> offered;
    for (const window_display_mode& m : window_display_modes()) offered.push_back({m.width, m.height});
    const std::vector<display_mode> modes = display_modes_filter(offered);
    ASSERT_FALSE(modes.empty()) << "the display offers no mode the launcher lists";
    const display_mode preselected = modes[size_t(launcher_preselect(modes))];

    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    unsigned long dialog = 0;
    const auto started = start_with_dialog(dir.path(), child_environment(), dialog);
    ASSERT_TRUE(started) << "the toolkit could not open the display three times";
    show_process& show = *started;
    ASSERT_NE(dialog, 0ul) << "no dialog; the program: " << show.how_ended() << "\n" << show.error_output();
    ASSERT_TRUE(answer_dialog(show, dialog, "Return")) << "the dialog did not take the key";

    const unsigned long window = find_show_window(show, load_timeout);
    ASSERT_NE(window, 0ul) << "the show's window did not open\n" << show.error_output();
    hold_key(window, "Escape");
    const int code = show.wait(load_timeout);
    release_key("Escape");
    EXPECT_EQ(code, 0) << show.error_output();

    // The defaults: antialiased, full screen (not windowed), 16:9 forced, the preselected mode.
    std::ostringstream expected;
    expected << "mode " << preselected.width << ' ' << preselected.height << "\n"
             << "antialias 1\nwindowed 0\nforce_16_9 1\n";
    EXPECT_EQ(file_text(memory_file()), expected.str());
}

TEST_F(launcher_dialog, escape_quits_with_0_before_any_window_of_the_show) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    unsigned long dialog = 0;
    const auto started = start_with_dialog(dir.path(), child_environment(), dialog);
    ASSERT_TRUE(started) << "the toolkit could not open the display three times";
    show_process& show = *started;
    ASSERT_NE(dialog, 0ul) << "no dialog; the program: " << show.how_ended() << "\n" << show.error_output();
    ASSERT_TRUE(answer_dialog(show, dialog, "Escape")) << "the dialog did not take the key";

    // Loading would keep the show's window up for seconds: looking for it several times a
    // second until the process has gone cannot miss it.
    bool window_seen = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (show.running() && std::chrono::steady_clock::now() < end) {
        if (window_of(show, "Talvera - Okrim", false) != 0) window_seen = true;
        e2e::sleep_seconds(0.1);
    }
    EXPECT_EQ(show.wait(5), 0) << show.error_output();
    EXPECT_FALSE(window_seen) << "the show's window was opened";
    EXPECT_FALSE(fs::exists(memory_file())) << "quitting remembered a choice";
}

}  // namespace
