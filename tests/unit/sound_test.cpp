// The sound layer on SDL's dummy audio driver, which consumes sound in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "mp3_writer.h"
#include "platform/sound.h"
#include "sequence/clock.h"

namespace fs = std::filesystem;

namespace {

// Each test opens the sound system afresh with sound_init(44100, 32, 2) on the dummy driver and
// closes it afterwards, so channel numbers start again from 0 in every test. The tests treat 32 as
// the channel count: channel 32 is refused, and volumes are checked on 0 to 31.
class sound_test : public ::testing::Test {
protected:
    fs::path dir;

    // With overwrite set to 0, a driver already chosen in the environment is kept. The variable
    // must be set before sound_init opens audio.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("talvera_sound_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(sound_init(44100, 32, 2)) << "no audio device (SDL_AUDIODRIVER=dummy?)";
    }
    void TearDown() override {
        sound_close();
        fs::remove_all(dir);
    }
    // The tone is written into the test's own directory. Reusing a name overwrites the file, as
    // the length test does with "t.mp3" in each case.
    std::string tone(const char* name, double seconds, int rate, int channels) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(write_tone_mp3(path, seconds, rate, channels));
        return path;
    }
    // The file read and decoded as the program does it.
    static sound_sample* load(const std::string& path) {
        std::string problem;
        sound_sample* s = sound_file_load(path.c_str(), problem);
        EXPECT_TRUE(s) << path << ": " << problem;
        return s;
    }
    static void sleep_seconds(double s) {
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
    }
};

TEST_F(sound_test, sample_has_the_length_and_rate_of_the_file) {
    struct tone_case {
        double seconds;
        int rate, channels;
    };
    const tone_case cases[] = {{1.0, 44100, 1}, {2.0, 22050, 2}, {0.5, 48000, 2}};
    for (const tone_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        sound_sample* s = load(tone("t.mp3", c.seconds, c.rate, c.channels));
        ASSERT_NE(s, nullptr);
        // The length counts frames per channel: 2 s at 22050 Hz is 44100, whether the file has one
        // channel or two.
        EXPECT_EQ(sound_sample_get_length(s), uint32_t(c.seconds * c.rate));
        const int channel = sound_play(-1, s);
        ASSERT_GE(channel, 0);
        // The channel plays at the file's own rate, not at the 44100 Hz the device was opened
        // with.
        EXPECT_EQ(sound_get_frequency(channel), c.rate);
    }
}

TEST_F(sound_test, first_play_after_init_is_on_channel_0) {
    sound_sample* s = load(tone("a.mp3", 1.0, 44100, 1));
    ASSERT_NE(s, nullptr);
    // sound_free_channel takes the lowest free channel: 0, then 1. An explicit 5 is honoured, and
    // the next free pick is 2, not 6. Channel 32 and a null sample are both refused with -1.
    EXPECT_EQ(sound_play(sound_free_channel, s), 0);
    EXPECT_EQ(sound_play(sound_free_channel, s), 1);
    EXPECT_EQ(sound_play(5, s), 5);
    EXPECT_EQ(sound_play(sound_free_channel, s), 2);
    EXPECT_EQ(sound_play(32, s), -1);
    EXPECT_EQ(sound_play(sound_free_channel, nullptr), -1);
}

TEST_F(sound_test, position_follows_real_playback) {
    sound_sample* s = load(tone("b.mp3", 3.0, 44100, 2));
    ASSERT_NE(s, nullptr);
    // Looping is off, so playback stops at the end of the sample instead of wrapping.
    ASSERT_TRUE(sound_sample_set_mode(s, sound_loop_off));
    ASSERT_EQ(sound_play(-1, s), 0);
    const auto start = std::chrono::steady_clock::now();
    sleep_seconds(1.0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double played = sound_get_position(0) / 44100.0;
    // The dummy driver consumes sound in real time, so frames played divided by 44100 should track
    // the wall clock; 0.25 s allows for the thread's scheduling.
    EXPECT_NEAR(played, elapsed, 0.25);

    // A jump moves the position; the sound then stops at its end and reports frequency 0.
    ASSERT_TRUE(sound_set_position(0, 2 * 44100 + 22050));
    EXPECT_GE(sound_get_position(0), uint32_t(2 * 44100 + 22050));
    sleep_seconds(1.0);
    EXPECT_EQ(sound_get_frequency(0), 0);
    // A finished channel reports frequency 0, and its position is held at the sample's length.
    EXPECT_EQ(sound_get_position(0), sound_sample_get_length(s));

    // Position 0 restarts the channel.
    ASSERT_TRUE(sound_set_position(0, 0));
    // Position 0 on a finished channel plays it again at the sample's rate.
    EXPECT_EQ(sound_get_frequency(0), 44100);
}

TEST_F(sound_test, looping_sample_repeats) {
    // A 0.3 s loop over a 1 s wait passes its end three times, yet it is still playing and its
    // position lies inside the sample.
    sound_sample* s = load(tone("c.mp3", 0.3, 44100, 1));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(sound_sample_set_mode(s, sound_loop_normal));
    ASSERT_EQ(sound_play(-1, s), 0);
    sleep_seconds(1.0);
    EXPECT_EQ(sound_get_frequency(0), 44100);
    EXPECT_LT(sound_get_position(0), sound_sample_get_length(s));

    // The same sample once only has stopped by then.
    ASSERT_TRUE(sound_sample_set_mode(s, sound_loop_off));
    ASSERT_EQ(sound_play(1, s), 1);
    sleep_seconds(0.8);
    EXPECT_EQ(sound_get_frequency(1), 0);
}

TEST_F(sound_test, volume_of_one_or_every_channel) {
    sound_sample* s = load(tone("d.mp3", 1.0, 44100, 1));
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sound_play(-1, s), i);
    // sound_all_channels sets all 32 channels, including those that are not playing.
    ASSERT_TRUE(sound_set_volume(sound_all_channels, 100));
    for (int c = 0; c < 32; ++c) EXPECT_EQ(sound_get_volume(c), 100) << c;
    ASSERT_TRUE(sound_set_volume(1, 7));
    EXPECT_EQ(sound_get_volume(0), 100);
    EXPECT_EQ(sound_get_volume(1), 7);
    // 300 is clamped to 255.
    ASSERT_TRUE(sound_set_volume(sound_all_channels, 300));
    EXPECT_EQ(sound_get_volume(2), 255);
    EXPECT_FALSE(sound_set_volume(40, 10));
}

TEST_F(sound_test, unusable_files_give_a_null_sample) {
    const std::string good = tone("good.mp3", 2.0, 44100, 1);
    const auto bytes = [&] {
        std::ifstream in(good, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto write = [&](const char* name, const std::string& content) {
        std::ofstream((dir / name).string(), std::ios::binary) << content;
        return (dir / name).string();
    };
    // The filler comes from a fixed formula, so the case is the same on every run.
    std::string garbage(20000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919u + 13u) >> 3);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {(dir / "missing.mp3").string(), "cannot be opened: No such file or directory"},
        {write("empty.mp3", ""), "is empty"},
        {write("text.mp3", "this is not an mp3 file\n"), "not an MP3 file"},
        {write("garbage.mp3", garbage), "not an MP3 file"},
        {write("truncated.mp3", bytes.substr(0, bytes.size() / 2)), "cut short"},
        {write("truncated_later.mp3", bytes.substr(0, bytes.size() - 1000)), "cut short"},
    };
    // Stderr is captured across all the bad files: failures must be reported only through problem,
    // with nothing printed.
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(sound_file_load(c.path.c_str(), problem), nullptr) << c.path;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.path << ": " << problem;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the decoder stays quiet
    // The untouched file still loads, so each failure above comes from the change made to it.
    EXPECT_NE(load(good), nullptr);
}

// What tag writers and downloads leave after the last frame is left out with a line naming the
// file, and the sound plays to its end as if the data were not there: the frames are the same.
TEST_F(sound_test, data_after_the_last_frame_is_left_out_with_a_line) {
    const std::string good = tone("whole.mp3", 1.0, 44100, 2);
    const std::string bytes = [&] {
        std::ifstream in(good, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::string junk(1024, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 2654435761u) >> 13);
    // A run of bytes that a decoder hunting for the next frame takes for a header.
    junk.replace(100, 4, "\xff\xfb\x90\x64");
    const struct {
        const char* name;
        std::string tail;
        const char* says;  // in the line
    } cases[] = {
        {"junk.mp3", junk, "1024 bytes after the last MP3 frame are not audio and are left out"},
        {"id3v1.mp3", "TAG" + std::string(125, ' '), "(an ID3v1 tag) are left out"},
        {"ape.mp3", "APETAGEX" + std::string(56, '\0'), "(an APE tag) are left out"},
    };
    int channels = 0;
    sound_sample* whole = load(good);
    ASSERT_NE(whole, nullptr);
    // This decode of the file with nothing appended is the reference. Its channel count is read
    // here and used to size each comparison.
    const int16_t* expected = sound_sample_data(whole, &channels, nullptr);
    const uint32_t frames = sound_sample_get_length(whole);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        // Each case file is the good bytes followed by that case's tail.
        std::ofstream(path, std::ios::binary) << bytes << c.tail;
        testing::internal::CaptureStderr();
        sound_sample* s = load(path);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(s, nullptr);
        // The line must begin with the file's path followed by ": ".
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        ASSERT_EQ(sound_sample_get_length(s), frames);
        const int16_t* got = sound_sample_data(s, nullptr, nullptr);
        // frames * channels 16-bit values are compared, so every decoded value must match the
        // reference.
        EXPECT_TRUE(std::equal(got, got + size_t(frames) * size_t(channels), expected));
    }
}

TEST_F(sound_test, calls_on_nothing_change_nothing) {
    // Right after init nothing is playing: channel 0 reports 0 and refuses a position. Channel -1
    // and a null sample are refused without effect.
    EXPECT_EQ(sound_get_frequency(0), 0);
    EXPECT_EQ(sound_get_position(0), 0u);
    EXPECT_FALSE(sound_set_position(0, 10));
    EXPECT_EQ(sound_get_frequency(-1), 0);
    EXPECT_EQ(sound_sample_get_length(nullptr), 0u);
    EXPECT_FALSE(sound_sample_set_mode(nullptr, sound_loop_off));
}

}  // namespace
