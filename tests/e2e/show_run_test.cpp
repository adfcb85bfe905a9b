// The whole program, started without the launcher in a run directory of its own.
#include <gtest/gtest.h>

#include <regex>
#include <type_traits>

#include "platform/window.h"
#include "show_process.h"

namespace {

using e2e::run_directory;
using e2e::show_process;

const char* const sentinel = "talvera e2e clipboard sentinel";
constexpr double load_timeout = 300;  // loading every scene on a software renderer

class show_run : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_display()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(std::filesystem::exists(TALVERA_BINARY));
    }
    // Puts our own text on the clipboard; whether it is still there afterwards tells whether
    // the program wrote the clipboard.
    static void own_clipboard() { ASSERT_TRUE(clipboard_set_text(sentinel)); }
    static std::string clipboard() { return clipboard_get_text(); }
};

// Two middle-button clicks, then escape: at the end of the fade the records go to the clipboard,
// and they are still there for another program after the show has ended, served by the keeper
// the show left behind until somebody else copies.
TEST_F(show_run, escape_fades_out_ends_with_0_and_leaves_the_records_on_the_clipboard) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    own_clipboard();
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180"});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(show.running()) << show.error_output();
    // The clicks wait in the window's queue until the show takes its messages, before the
    // escape that comes after them.
    show_process::click(window, 100, 60, 2);
    show_process::click(window, 200, 120, 2);
    // Held from before the first frame until the program has gone: one fade, then the end.
    show_process::press_key(window, "Escape");
    const int code = show.wait(load_timeout);
    show_process::release_key("Escape");
    EXPECT_EQ(code, 0) << show.error_output();
    EXPECT_EQ(show.error_output().find("ERROR"), std::string::npos) << show.error_output();
    EXPECT_EQ(show.error_output().find("not kept"), std::string::npos) << show.error_output();

    e2e::x_clipboard other_program;
    ASSERT_TRUE(other_program.ok());
    std::string text;
    ASSERT_TRUE(other_program.read(text, 30)) << "nobody served the clipboard after the show had ended";
    // Three lines per click: the steering inputs, the mark and the viewer's eye, each a triple
    // of numbers in gcvt's form.
    const std::string number = "-?[0-9][0-9.e+-]*", triple = number + "," + number + "," + number;
    const std::string record = "Cam :" + triple + "  \n" + "Pnt :" + triple + "  \n \n" + "MCr :" + triple + "  \n \n";
    EXPECT_TRUE(std::regex_match(text, std::regex("(" + record + "){2}"))) << text;

    // Another program copies: the keeper lets go and ends, leaving nothing of the show behind.
    own_clipboard();
    EXPECT_TRUE(show.wait_group_gone(30)) << "the clipboard's keeper is still running";
    EXPECT_EQ(clipboard(), sentinel);
}

TEST_F(show_run, closing_the_window_ends_with_0_without_clipboard) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    own_clipboard();
    // No options at all: the settings dialog would wait for an answer that never comes in an
    // unattended run, so the defaults are taken instead.
    show_process show(dir.path(), {});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    ASSERT_TRUE(show.running()) << show.error_output();
    ASSERT_TRUE(e2e::send_close_request(window));
    EXPECT_EQ(show.wait(load_timeout), 0) << show.error_output();
    EXPECT_NE(show.error_output().find("unattended run: no settings dialog"), std::string::npos);
    EXPECT_EQ(clipboard(), sentinel);
}

TEST_F(show_run, no_sound_device_ends_with_1) {
    run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180"},
                      {{"SDL_AUDIODRIVER", "no_such_audio_driver"}});
    EXPECT_EQ(show.wait(load_timeout), 1);
    // The sound layer's reason, and how to play without sound.
    EXPECT_NE(show.error_output().find("Talvera: The sound device could not be opened ("), std::string::npos)
        << show.error_output();
    EXPECT_NE(show.error_output().find("no_such_audio_driver"), std::string::npos) << show.error_output();
    EXPECT_NE(show.error_output().find("); --mute plays without sound.\n"), std::string::npos)
        << show.error_output();
}

TEST_F(show_run, missing_soundtrack_ends_with_1) {
    run_directory dir(0.0);
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180"});
    EXPECT_EQ(show.wait(load_timeout), 1);
    EXPECT_NE(show.error_output().find("Talvera: Cannot play music//Ferlam and Nostrup - Calvenrode.mp3: cannot be "
                                       "opened: No such file or directory; --mute plays without sound.\n"),
              std::string::npos)
        << show.error_output();
}

TEST_F(show_run, refused_full_screen_mode_answered_no_closes_with_1) {
    // The virtual screen offers only its own size; unattended questions answer no. Without a
    // window the show has failed.
    run_directory dir(20.0);
    show_process show(dir.path(), {"--no-launcher", "--fullscreen", "--size", "700x500"});
    EXPECT_EQ(show.wait(60), 1);
    const std::string err = show.error_output();
    EXPECT_NE(err.find("Okrim GL ;-): The Requested Fullscreen Mode Is Not Supported By\nYour Video "
                       "Card. Use Windowed Mode Instead?\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("ERROR: Program Will Now Close.\n"), std::string::npos) << err;
}

TEST_F(show_run, bad_option_is_refused_by_name) {
    run_directory dir(0.0);
    show_process show(dir.path(), {"--size", "big"});
    EXPECT_EQ(show.wait(30), 2);
    EXPECT_NE(show.error_output().find("--size"), std::string::npos);
}

// Run fast without a soundtrack, the show goes through every scene and ends by itself past
// 401 s with exit code 0, without touching the clipboard.
TEST_F(show_run, the_show_ends_by_itself_without_the_clipboard) {
    run_directory dir(0.0);
    own_clipboard();
    // Without the soundtrack the clock runs free, here 20 times faster than real time.
    show_process show(dir.path(), {"--no-launcher", "--size", "320x180", "--mute", "--speed", "20"});
    const unsigned long window = show.find_window(60);
    ASSERT_NE(window, 0ul) << show.error_output();
    const int code = show.wait(load_timeout);
    EXPECT_EQ(code, 0) << show.error_output();
    EXPECT_EQ(clipboard(), sentinel);
}

}  // namespace
