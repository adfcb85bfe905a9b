// The show's clock: one time step `frame_dt` per frame measured with the high-resolution
// counter, the sequence clock `demo_clock`, and their synchronisation with the soundtrack, which
// nudges each step towards the music's play position until the last 5 s of the music or until
// the clock passes 230 s. Also starts the soundtrack and reseeds the random generator from the
// clock every frame, so that a frame's random draws depend only on the clock.
//
// Use: start-up calls start_soundtrack (when the soundtrack switch is on) and then clock_start;
// the dispatcher calls advance_clock_step first thing every frame and then adds frame_dt to
// demo_clock. The counter and the sound calls go through g_clock_services, which tests replace
// with fakes.
//
// Failures: start_soundtrack ends the program with exit code 1 once start-up returns
// (base/process_end.h) without a sound device (a message box with the sound layer's reason and the
// hint that --mute plays without sound) or without a playable soundtrack (the file and the problem
// on standard error and in the box). A channel that has stopped (frequency 0) counts as music past
// its end: the clock is never divided by zero. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct sound_sample;

// Time step of the current frame, seconds; never negative before the music correction.
extern double frame_dt;
// The sequence clock, seconds; 0 when the first frame starts.
extern double demo_clock;

constexpr int music_mixing_rate = 44100;
constexpr int music_channel_count = 32;
constexpr int music_init_flags = 2;             // sound goes on when the window loses focus
constexpr double music_tail_seconds = 5.0;      // no nudging in the music's last 5 s
constexpr double music_sync_clock_limit = 230.0;
constexpr float music_sync_gain = 0.1f;         // kept in single precision, as tuned
constexpr double random_seed_scale = 1000000.0;
constexpr int random_warm_up_draws = 50;
constexpr uint32_t soundtrack_load_mode = 0x130;
extern const char* const soundtrack_file_name;  // "music//Ferlam and Nostrup - Calvenrode.mp3"

// What the clock needs from the platform: the counter and the sound layer's calls.
struct clock_services {
    int64_t (*counter)();
    int64_t (*counter_frequency)();
    bool (*sound_init)(int mixing_rate, int channel_count, int flags);
    const char* (*init_problem)();  // why sound_init failed; may be null
    sound_sample* (*sample_load)(const char* file_name, std::string& problem);
    bool (*sample_set_mode)(sound_sample* sample, uint32_t mode);
    uint32_t (*sample_length)(const sound_sample* sample);
    int (*play)(int channel, sound_sample* sample);
    bool (*set_position)(int channel, uint32_t position);
    uint32_t (*get_position)(int channel);
    int (*get_frequency)(int channel);
    bool (*set_volume)(int channel, int volume);
    void (*sound_close)();
    void (*pause)(bool paused);  // may be null: nothing to pause
};
// Wired to platform/window and platform/sound.
extern clock_services g_clock_services;
clock_services platform_clock_services();

struct clock_state {
    int64_t counter_mark = 0;       // counter value of the last reading
    double counter_seconds = 0;     // seconds accumulated since the last timer_reset
    double last_frame_reading = 0;  // timer value at the end of the previous frame's measurement
    sound_sample* soundtrack = nullptr;
    // Fixed-step mode (capture and seeking) when fixed_fps > 0: frame k ends exactly at clock
    // k / fixed_fps, neither the counter nor the music is read, and the random generator is
    // reseeded from the clock as in the show, so a frame depends only on its number.
    int fixed_fps = 0;
    int64_t fixed_frame = 0;  // number of the last fixed-step frame
    bool held = false;        // the clock and the soundtrack are held (the show is paused)
    bool music_sync_at_start = true;  // the music-sync switch as clock_start found it
};
extern clock_state g_clock;

// Reads an MP3 file (base/file_read.h) and decodes it with the sound layer; null with the
// problem (without the file name) when it cannot be read or played. Data after the last frame
// is left out with a line on standard error naming the file. Needs no sound device.
sound_sample* sound_file_load(const char* file_name, std::string& problem);
// The message box texts: no sound device (with the sound layer's reason), and a sound file that
// cannot be played (with the file and the problem); both say that --mute plays without sound.
std::string sound_device_message(const char* reason);
std::string sound_file_message(const char* file_name, const std::string& problem);

void timer_reset();
double timer_seconds();
// Loads and starts the soundtrack on channel 0, or ends the process with the sound messages.
void start_soundtrack();
// timer_reset, last frame reading, demo_clock := 0.
void clock_start();
// Holds the clock and the soundtrack where they stand (held), or lets both go on from there:
// the time spent held never reaches a frame's step, and the music resumes from its position,
// so the two stay in step.
void clock_hold(bool held);
// The music back to its start with the clock at 0 (a show that starts again): the soundtrack
// from position 0 (playing again if it had ended) and the music-sync switch as it was at
// clock_start.
void clock_restart_music();
// Measures frame_dt, clamps it at 0, reseeds the random generator and nudges towards the music.
void advance_clock_step();
// Channel 0 to t seconds at 44100 samples per second.
void set_music_position(double t);
// Music time and music end in seconds from channel 0; false when the channel has stopped.
bool music_times(double* music_time, double* music_end);
