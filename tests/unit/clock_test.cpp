#include <cmath>
#include <vector>

#include "base/random15.h"
#include "fake_platform.h"

namespace {

class clock_test : public fake_platform_test {
protected:
    // The clock as start-up leaves it, then one frame whose raw measured step is raw_step.
    void start_and_step(double clock, double raw_step) {
        clock_start();
        demo_clock = clock;
        fake.advance(raw_step);
        advance_clock_step();
    }
};

struct sync_case {
    const char* name;
    double clock;         // demo_clock before the frame
    double raw_step;      // counter time since the last frame
    double music;         // channel 0 position, seconds
    double music_length;  // the soundtrack's length, seconds
    bool sync_before;
    double expected_step;
    bool sync_after;
};

const sync_case sync_cases[] = {
    {"music 1 s ahead", 10.0, 0.016, 11.0, 300.0, true, 0.116, true},
    {"clock 1 s ahead", 11.0, 0.016, 10.0, 300.0, true, -0.084, true},
    {"negative raw step counts as 0", 10.0, -0.05, 10.5, 300.0, true, 0.05, true},
    {"clock at 230.0 still follows", 230.0, 0.016, 231.0, 300.0, true, 0.116, true},
    {"clock past 230 runs free", 230.0001, 0.016, 231.0, 300.0, true, 0.016, true},
    {"music before its last 5 s is followed", 94.0, 0.016, 94.9, 100.0, true, 0.016 + 0.1 * 0.9, true},
    {"music in its last 5 s is not", 94.0, 0.016, 95.1, 100.0, true, 0.016, false},
    {"sync switched off stays off", 10.0, 0.016, 11.0, 300.0, false, 0.016, false},
};

TEST_F(clock_test, step_is_nudged_towards_the_music) {
    for (const sync_case& c : sync_cases) {
        SCOPED_TRACE(c.name);
        g_config.music_sync = c.sync_before;
        fake.set_music(c.music, c.music_length);
        start_and_step(c.clock, c.raw_step);
        EXPECT_NEAR(frame_dt, c.expected_step, 1e-6);
        EXPECT_EQ(g_config.music_sync, c.sync_after);
    }
}

TEST_F(clock_test, gain_is_the_single_precision_tenth) {
    fake.set_music(110.0, 300.0);
    start_and_step(10.0, 0.0);
    EXPECT_DOUBLE_EQ(frame_dt, double(0.1f) * 100.0);
}

TEST_F(clock_test, stopped_soundtrack_counts_as_past_its_end) {
    // A soundtrack shorter than the show: channel 0 has stopped and reports frequency 0.
    fake.set_music(20.0, 20.0);
    fake.frequency = 0;
    start_and_step(150.0, 0.016);
    EXPECT_TRUE(std::isfinite(frame_dt));
    EXPECT_NEAR(frame_dt, 0.016, 1e-9);
    EXPECT_FALSE(g_config.music_sync);

    // The clock then runs free to the end of the show.
    for (int i = 0; i < 100; ++i) {
        demo_clock += frame_dt;
        fake.advance(3.0);
        advance_clock_step();
    }
    demo_clock += frame_dt;
    EXPECT_NEAR(demo_clock, 150.016 + 300.0, 1e-6);
}

TEST_F(clock_test, without_soundtrack_no_sound_call_and_raw_steps) {
    g_config.soundtrack = false;
    fake.set_music(50.0, 300.0);
    start_and_step(10.0, 0.02);
    EXPECT_NEAR(frame_dt, 0.02, 1e-9);
    EXPECT_EQ(fake.sound_calls, 0);
}

TEST_F(clock_test, loading_time_does_not_count) {
    fake.set_music(0.0, 300.0);
    fake.advance(42.0);  // loading
    start_and_step(0.0, 0.016);
    EXPECT_NEAR(frame_dt, 0.016, 1e-6);
}

TEST_F(clock_test, equal_clocks_draw_equal_random_numbers) {
    fake.set_music(0.0, 300.0);
    auto draws_at = [&](double clock) {
        g_config.music_sync = false;
        start_and_step(clock, 0.016);
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(random15());
        return v;
    };
    const auto first = draws_at(12.345678);
    random15_seed(99);  // some other random use in between
    random15();
    EXPECT_EQ(draws_at(12.345678), first);
    EXPECT_NE(draws_at(12.345679), first);

    // The seed is the clock in whole microseconds, followed by 50 discarded draws.
    random15_seed(12345678);
    for (int i = 0; i < 50; ++i) random15();
    EXPECT_EQ(random15(), first[0]);
}

TEST_F(clock_test, minimised_ten_seconds_overshoots_then_pulls_back) {
    fake.set_music(20.0, 300.0);
    clock_start();
    demo_clock = 20.0;
    // Ten seconds without a frame while the music plays on.
    fake.advance(10.0);
    fake.set_music(30.0, 300.0);
    advance_clock_step();
    EXPECT_NEAR(frame_dt, 11.0, 1e-5);
    demo_clock += frame_dt;
    EXPECT_NEAR(demo_clock - 30.0, 1.0, 1e-5);

    double music = 30.0;
    for (int i = 0; i < 60; ++i) {
        fake.advance(1.0 / 60);
        music += 1.0 / 60;
        fake.set_music(music, 300.0);
        advance_clock_step();
        demo_clock += frame_dt;
    }
    // Each frame removes a tenth of the gap; what stays is the one-frame lag of a correction
    // that compares this frame's music with the clock before the frame's advance.
    const double lag = 1.0 / 60;
    EXPECT_NEAR(demo_clock - music, lag + std::pow(0.9, 60) * (1.0 - lag), 2e-5);  // frames and microseconds are whole
}

TEST_F(clock_test, timer_accumulates_counter_seconds_since_reset) {
    timer_reset();
    fake.advance(1.5);
    EXPECT_DOUBLE_EQ(timer_seconds(), 1.5);
    fake.advance(0.25);
    EXPECT_DOUBLE_EQ(timer_seconds(), 1.75);
    timer_reset();
    EXPECT_DOUBLE_EQ(timer_seconds(), 0.0);
}

TEST_F(clock_test, soundtrack_starts_on_channel_0_from_the_start) {
    start_soundtrack();
    const std::vector<std::string> expected = {
        "init 44100 32 2", std::string("load ") + "music//Ferlam and Nostrup - Calvenrode.mp3",
        "mode 1", "play -1", "position 0 0"};
    EXPECT_EQ(fake.calls, expected);
}

TEST_F(clock_test, soundtrack_failures_end_the_process) {
    struct failure_case {
        bool init_ok, load_ok;
        int exit_code;
        const char* first_line;  // what standard error says before the message box
        const char* message;
    };
    const failure_case cases[] = {
        // The sound layer's reason, and the way to play without a device.
        {false, true, 1, "",
         "Talvera: The sound device could not be opened (the fake device refuses); --mute plays "
         "without sound.\n"},
        // A show without its soundtrack has failed: the file and the decoder's reason, on
        // standard error and in the box.
        {true, false, 1,
         "music//Ferlam and Nostrup - Calvenrode.mp3: cut short: the fake sample ends early\n",
         "Talvera: Cannot play music//Ferlam and Nostrup - Calvenrode.mp3: cut short: the fake "
         "sample ends early; --mute plays without sound.\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.message);
        fake.init_ok = c.init_ok;
        fake.load_ok = c.load_ok;
        g_process_end = process_end_state{};
        testing::internal::CaptureStderr();
        start_soundtrack();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string message = c.message;
        if (*c.first_line == '\0') {
            EXPECT_EQ(err, message);
        }
        EXPECT_EQ(err.rfind(c.first_line, 0), 0u) << err;
        ASSERT_GE(err.size(), message.size());
        EXPECT_EQ(err.substr(err.size() - message.size()), message);
        EXPECT_EQ(ended_code(), c.exit_code);
    }
}

TEST_F(clock_test, music_position_in_samples_at_44100) {
    struct position_case {
        double t;
        uint32_t samples;
    };
    const position_case cases[] = {{130.0, 5733000}, {296.88, 13092408}, {0.0, 0}, {1e-5, 0}};
    for (const position_case& c : cases) {
        fake.positions_set.clear();
        set_music_position(c.t);
        ASSERT_EQ(fake.positions_set.size(), 1u);
        EXPECT_EQ(fake.positions_set[0], (std::pair<int, uint32_t>{0, c.samples})) << c.t;
    }
    g_config.soundtrack = false;
    fake.positions_set.clear();
    set_music_position(10.0);
    EXPECT_TRUE(fake.positions_set.empty());
}

}  // namespace
