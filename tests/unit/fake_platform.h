// A counter that moves only when a test says so, a sound layer whose channel 0 plays where the
// test puts it, and dispatcher outputs that record instead of acting. The end of the program is
// read from g_process_end (ended_code), which every test starts clear.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/player.h"
#include "app/shell.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"

// The exit code the program has ended with, or -1 while it goes on.
inline int ended_code() { return g_process_end.requested ? g_process_end.exit_code : -1; }

struct fake_platform {
    static constexpr int64_t ticks_per_second = 1000000;
    int64_t counter = 5 * ticks_per_second;  // never starts at 0, like a real counter
    bool init_ok = true;
    bool load_ok = true;
    uint32_t position = 0;       // channel 0, frames
    int frequency = 44100;       // channel 0; 0 once it has stopped
    uint32_t length = 0;         // the sample's length, frames
    int volume = 255;            // last volume set on every channel
    bool paused = false;         // the sound layer is paused
    std::vector<int> volumes;    // every volume set with -3
    std::vector<std::pair<int, uint32_t>> positions_set;
    std::vector<std::string> calls;
    int sound_calls = 0;
    std::vector<std::string> clipboard;

    void advance(double seconds) { counter += int64_t(seconds * double(ticks_per_second) + (seconds >= 0 ? 0.5 : -0.5)); }
    void set_music(double seconds, double length_seconds) {
        position = uint32_t(seconds * frequency + 0.5);
        length = uint32_t(length_seconds * frequency + 0.5);
    }
};

inline fake_platform*& current_fake() {
    static fake_platform* fake = nullptr;
    return fake;
}

inline clock_services fake_clock_services() {
    clock_services s{};
    s.counter = [] { return current_fake()->counter; };
    s.counter_frequency = [] { return fake_platform::ticks_per_second; };
    s.sound_init = [](int rate, int channels, int flags) {
        current_fake()->calls.push_back("init " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(flags));
        ++current_fake()->sound_calls;
        return current_fake()->init_ok;
    };
    s.init_problem = [] { return "the fake device refuses"; };
    s.sample_load = [](const char* name, std::string& problem) -> sound_sample* {
        current_fake()->calls.push_back(std::string("load ") + name);
        ++current_fake()->sound_calls;
        static int token;
        if (current_fake()->load_ok) return reinterpret_cast<sound_sample*>(&token);
        problem = "cut short: the fake sample ends early";
        return nullptr;
    };
    s.sample_set_mode = [](sound_sample*, uint32_t mode) {
        current_fake()->calls.push_back("mode " + std::to_string(mode));
        ++current_fake()->sound_calls;
        return true;
    };
    s.sample_length = [](const sound_sample*) {
        ++current_fake()->sound_calls;
        return current_fake()->length;
    };
    s.play = [](int channel, sound_sample*) {
        current_fake()->calls.push_back("play " + std::to_string(channel));
        ++current_fake()->sound_calls;
        return 0;
    };
    s.set_position = [](int channel, uint32_t position) {
        current_fake()->positions_set.push_back({channel, position});
        current_fake()->calls.push_back("position " + std::to_string(channel) + " " + std::to_string(position));
        ++current_fake()->sound_calls;
        return true;
    };
    s.get_position = [](int) {
        ++current_fake()->sound_calls;
        return current_fake()->position;
    };
    s.get_frequency = [](int) {
        ++current_fake()->sound_calls;
        return current_fake()->frequency;
    };
    s.set_volume = [](int channel, int volume) {
        ++current_fake()->sound_calls;
        if (channel == -3) {
            current_fake()->volume = volume;
            current_fake()->volumes.push_back(volume);
        }
        return true;
    };
    s.pause = [](bool paused) {
        current_fake()->calls.push_back(paused ? "pause" : "resume");
        current_fake()->paused = paused;
    };
    s.sound_close = [] {
        current_fake()->calls.push_back("close");
        ++current_fake()->sound_calls;
    };
    return s;
}

inline dispatcher_outputs fake_dispatcher_outputs() {
    dispatcher_outputs o{};
    o.copy_text = [](const char* text) {
        current_fake()->clipboard.push_back(text);
        return true;
    };
    return o;
}

// Puts every global of the clock, the dispatcher and the shell back to its start-up state and
// routes the platform through the fake.
class fake_platform_test : public ::testing::Test {
protected:
    fake_platform fake;

    void SetUp() override {
        current_fake() = &fake;
        g_clock_services = fake_clock_services();
        g_dispatcher_outputs = fake_dispatcher_outputs();
        g_config = show_config{};
        g_clock = clock_state{};
        g_dispatch = dispatcher_state{};
        g_shell = shell_state{};
        g_process_end = process_end_state{};
        g_frame_state = frame_state{};
        frame_dt = 0;
        demo_clock = 0;
        scene_carry = 0;
        debug_text.clear();
        for (auto& k : key_down) k = 0;
        for (auto& k : key_presses) k = 0;
        g_player = player_state{};
        for (auto& s : scene_slots) s = nullptr;
    }
    void TearDown() override {
        for (auto& s : scene_slots) {
            delete s;
            s = nullptr;
        }
        g_clock_services = platform_clock_services();
        g_dispatcher_outputs = platform_dispatcher_outputs();
        current_fake() = nullptr;
        g_process_end = process_end_state{};
    }
};
