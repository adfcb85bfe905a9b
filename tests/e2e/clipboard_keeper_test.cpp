// The clipboard's keeper, the helper that serves the show's records after the show has ended:
// started as the program starts it, and watched from an X client of the test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "child_process.h"
#include "platform/clipboard_keeper.h"
#include "show_process.h"

namespace {

// Waits for the helper to end by itself: its exit code, -2 when it ended by a signal, -1 when
// it is still running after the time (it is then killed).
int wait_for_helper(int pid, double timeout_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        e2e::sleep_seconds(0.1);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

class clipboard_keeper : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_display()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other_program.ok());
    }
    e2e::x_clipboard other_program;
};

TEST_F(clipboard_keeper, serves_the_text_to_other_programs_until_its_time_is_up) {
    const std::string records = "Cam :0,0,0  \nPnt :1.5,-2,3e+06  \n \nMCr :4,5,6  \n \n";
    std::string problem;
    int pid = -1;
    ASSERT_TRUE(clipboard_keeper_start(TALVERA_BINARY, records, 3, 20, problem, &pid)) << problem;
    std::string text;
    ASSERT_TRUE(other_program.read(text, 30));
    EXPECT_EQ(text, records);
    // Asked again, the same text: serving does not use it up.
    ASSERT_TRUE(other_program.read(text, 30));
    EXPECT_EQ(text, records);
    EXPECT_EQ(wait_for_helper(pid, 60), 0);
    EXPECT_FALSE(other_program.owned()) << "the selection outlived its keeper";
}

TEST_F(clipboard_keeper, lets_go_and_ends_when_another_program_copies) {
    std::string problem;
    int pid = -1;
    ASSERT_TRUE(clipboard_keeper_start(TALVERA_BINARY, "", 60, 20, problem, &pid)) << problem;
    std::string text = "not read";
    ASSERT_TRUE(other_program.read(text, 30));
    EXPECT_EQ(text, "");  // no clicks: the records are empty, and still served
    other_program.take();
    EXPECT_EQ(wait_for_helper(pid, 30), 0);
}

// Every way the hand-over can fail says why, leaves no process behind and returns false.
TEST_F(clipboard_keeper, a_keeper_that_cannot_serve_is_refused_with_the_reason) {
    const std::string folder = make_temp_folder("keeper");
    const std::string silent = folder + "/silent";
    std::ofstream(silent) << "#!/bin/sh\nexec sleep 30\n";
    ASSERT_EQ(chmod(silent.c_str(), 0755), 0);
    const std::string display = std::getenv("DISPLAY");

    const struct {
        const char* what;
        std::string program;
        size_t text_bytes;
        const char* display;
        double answer_timeout;
        std::string says;
    } cases[] = {
        {"no display", TALVERA_BINARY, 10, ":4242", 20, "cannot open the X display :4242"},
        {"no program", "/nonexistent/talvera", 10, nullptr, 20, "cannot start /nonexistent/talvera"},
        {"text too long", TALVERA_BINARY, size_t(20) << 20, nullptr, 20, "too long for one X request"},
        {"no answer", silent, 10, nullptr, 1, "no answer from " + silent + " within 1 s"},
        {"ends at once", "/bin/true", 10, nullptr, 20, "/bin/true ended without an answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.display) setenv("DISPLAY", c.display, 1);
        std::string problem;
        int pid = -1;
        const bool started = clipboard_keeper_start(c.program.c_str(), std::string(c.text_bytes, 'x'), 60,
                                                    c.answer_timeout, problem, &pid);
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_FALSE(started);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        if (pid > 0) {
            EXPECT_NE(kill(pid, 0), 0) << "the failed helper is still there";
        }
    }
    std::remove(silent.c_str());
    std::remove(folder.c_str());
}

TEST_F(clipboard_keeper, the_helper_mode_needs_a_number_of_seconds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{TALVERA_BINARY, "--keep-clipboard"},
          std::vector<std::string>{TALVERA_BINARY, "--keep-clipboard", "soon"},
          std::vector<std::string>{TALVERA_BINARY, "--keep-clipboard", "0"}}) {
        const child_result r = run_child("/", args);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find("--keep-clipboard needs a number of seconds"), std::string::npos) << r.output;
    }
}

}  // namespace
