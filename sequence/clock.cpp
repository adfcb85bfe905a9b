/*
 * Keeps the show's time. timer_seconds sums counter ticks scaled by the clock-speed setting, and
 * advance_clock_step turns these into each frame's step, or derives the step from the frame number
 * in fixed-step mode. It also reseeds the random generator from demo_clock and pulls the step
 * towards the soundtrack's play position. Every counter and sound call goes through
 * g_clock_services. clock_start must run before the first step.
 */
#include "sequence/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_read.h"
#include "base/process_end.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window.h"

double frame_dt = 0;
double demo_clock = 0;
clock_state g_clock;
const char* const soundtrack_file_name = "music//Ferlam and Nostrup - Calvenrode.mp3";

namespace {

// Truncation towards zero into 64 bits, then the low 32 bits; a clock that is not a finite
// number of microseconds seeds with 0 rather than with an undefined conversion.
uint32_t clock_seed(double clock) {
    // Example: clock 1.5 gives 1500000; clock -1.0 gives int64 -1000000, which wraps to the low 32
    // bits 4293967296.
    const double micro = std::trunc(clock * random_seed_scale);
    // 9.2e18 stays below 2^63, so the int64_t conversion that follows is always defined.
    if (!std::isfinite(micro) || std::fabs(micro) >= 9.2e18) return 0;
    return uint32_t(uint64_t(int64_t(micro)));
}

}  // namespace

clock_services platform_clock_services() {
    clock_services s{};
    s.counter = performance_counter;
    s.counter_frequency = performance_frequency;
    s.sound_init = sound_init;
    s.init_problem = sound_init_problem;
    s.sample_load = sound_file_load;
    s.sample_set_mode = sound_sample_set_mode;
    s.sample_length = sound_sample_get_length;
    s.play = sound_play;
    s.set_position = sound_set_position;
    s.get_position = sound_get_position;
    s.get_frequency = sound_get_frequency;
    s.set_volume = sound_set_volume;
    s.pause = sound_pause;
    s.sound_close = sound_close;
    return s;
}

// This is filled during static initialisation, so tests can overwrite single members before
// start-up.
clock_services g_clock_services = platform_clock_services();

void timer_reset() {
    g_clock.counter_seconds = 0;
    g_clock.counter_mark = g_clock_services.counter();
}

// Seconds are added per reading, so a change of clock_speed affects only later intervals. Example:
// 5000000 ticks at frequency 10000000 with clock_speed 0.5 add 0.25 s.
double timer_seconds() {
    const int64_t counter = g_clock_services.counter();
    const int64_t frequency = g_clock_services.counter_frequency();
    const int64_t ticks = counter - g_clock.counter_mark;
    g_clock.counter_seconds += double(ticks) / double(frequency) * g_config.clock_speed;
    g_clock.counter_mark = counter;
    return g_clock.counter_seconds;
}

sound_sample* sound_file_load(const char* file_name, std::string& problem) {
    std::vector<uint8_t> bytes;
    if (!file_read(file_name, file_kind_sound, bytes, problem)) return nullptr;
    std::string note;
    sound_sample* sample = sound_sample_decode(bytes.data(), bytes.size(), problem, note);
    // The decoder's note is printed only when decoding succeeded.
    if (sample && !note.empty()) std::fprintf(stderr, "%s: %s\n", file_name, note.c_str());
    return sample;
}

std::string sound_device_message(const char* reason) {
    return std::string("The sound device could not be opened (") + (reason ? reason : "no reason given") +
           "); --mute plays without sound.";
}

std::string sound_file_message(const char* file_name, const std::string& problem) {
    return std::string("Cannot play ") + file_name + ": " + problem + "; --mute plays without sound.";
}

void start_soundtrack() {
    const clock_services& s = g_clock_services;
    // On failure nothing is loaded. The box appears only when process_end_request returns true.
    if (!s.sound_init(music_mixing_rate, music_channel_count, music_init_flags)) {
        if (process_end_request(exit_code_failure))
            show_message_box("Talvera", sound_device_message(s.init_problem ? s.init_problem() : nullptr).c_str(),
                             message_icon::information);
        return;
    }
    std::string problem;
    g_clock.soundtrack = s.sample_load(soundtrack_file_name, problem);
    if (!g_clock.soundtrack) {
        // A show without its soundtrack is a failure; standard error names the file and why.
        if (process_end_request(exit_code_failure)) {
            std::fprintf(stderr, "%s: %s\n", soundtrack_file_name, problem.c_str());
            show_message_box("Talvera", sound_file_message(soundtrack_file_name, problem).c_str(),
                             message_icon::information);
        }
        return;
    }
    // Channel 0 is rewound because every later position read and write uses channel 0.
    s.sample_set_mode(g_clock.soundtrack, sound_loop_off);
    s.play(sound_free_channel, g_clock.soundtrack);
    s.set_position(0, 0);
}

void clock_start() {
    timer_reset();
    // The reading comes right after the reset, so the first step measures from here.
    g_clock.last_frame_reading = timer_seconds();
    demo_clock = 0;
    // This is saved because advance_clock_step may clear music_sync, and clock_restart_music
    // restores it from here.
    g_clock.music_sync_at_start = g_config.music_sync;
}

void clock_hold(bool held) {
    // A repeated call with the same state returns early, so pause is not sent twice.
    if (held == g_clock.held) return;
    g_clock.held = held;
    if (g_config.soundtrack && g_clock_services.pause) g_clock_services.pause(held);
    // The counter ran on while held; the next step starts from now.
    if (!held) g_clock.last_frame_reading = timer_seconds();
}

void clock_restart_music() {
    g_config.music_sync = g_clock.music_sync_at_start;
    set_music_position(0);
}

bool music_times(double* music_time, double* music_end) {
    const clock_services& s = g_clock_services;
    // A frequency of 0 means a stopped channel. Returning false here keeps both divisions below
    // from dividing by zero.
    const int frequency = s.get_frequency(0);
    if (frequency <= 0) return false;
    *music_time = double(s.get_position(0)) / double(frequency);
    *music_end = double(s.sample_length(g_clock.soundtrack)) / double(frequency) - music_tail_seconds;
    return true;
}

namespace {

// Both the seed and the 50 discarded draws depend only on demo_clock. demo_clock has not yet
// received this frame's step, so the seed uses the clock at the frame's start.
void reseed_from_clock() {
    random15_seed(clock_seed(demo_clock));
    for (int i = 0; i < random_warm_up_draws; ++i) random15();
}

}  // namespace

void advance_clock_step() {
    if (g_clock.fixed_fps > 0) {
        // Set from the frame number rather than summed, so no rounding drift accumulates.
        ++g_clock.fixed_frame;
        // Example: at 30 fps, frame 3 with demo_clock at 0.0667 gives a step of about 0.0333. A
        // clock already past the frame's end, as after a seek, gets a step of 0.
        frame_dt = double(g_clock.fixed_frame) / double(g_clock.fixed_fps) - demo_clock;
        if (frame_dt < 0) frame_dt = 0;
        if (g_config.soundtrack) reseed_from_clock();
        return;
    }
    const double now = timer_seconds();
    frame_dt = now - g_clock.last_frame_reading;
    g_clock.last_frame_reading = timer_seconds();
    if (frame_dt < 0) frame_dt = 0;
    // Without a soundtrack there is neither a reseed nor a sync.
    if (!g_config.soundtrack) return;

    reseed_from_clock();

    double music_time = 0, music_end = 0;
    // A soundtrack shorter than the show has stopped by now: its music is past its end.
    if (!music_times(&music_time, &music_end) || music_time > music_end) {
        // The switch stays off until clock_restart_music restores it.
        g_config.music_sync = false;
    } else if (g_config.music_sync && demo_clock <= music_sync_clock_limit) {
        // The step is nudged by a tenth of the gap, using the single-precision gain widened.
        // Example: music at 10.2 with the clock at 10.0 adds about 0.02 s.
        frame_dt += double(music_sync_gain) * (music_time - demo_clock);
    }
}

void set_music_position(double t) {
    if (!g_config.soundtrack) return;
    // Example: t 2.5 gives 110250 samples. A value that is not finite, or is too large for
    // int64_t, gives position 0.
    const double samples = std::trunc(t * double(music_mixing_rate));
    const uint32_t position =
        std::isfinite(samples) && std::fabs(samples) < 9.2e18 ? uint32_t(uint64_t(int64_t(samples))) : 0;
    g_clock_services.set_position(0, position);
}
