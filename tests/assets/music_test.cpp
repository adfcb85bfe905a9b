// The music: the generated MP3 files decoded through the program's own sound layer (length,
// format, peak, bit rate, the loop point, where the soundtrack's big moments fall), a second
// generator run compared byte for byte, and the synthesizer's parts on their own (voices that
// start and end without a click, the limiter's ceiling, the loudness meter, the score's text).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_manifest.h"
#include "platform/sound.h"
#include "sequence/clock.h"
#include "tools/musicgen/dsp.h"
#include "tools/musicgen/score.h"
#include "tools/musicgen/voices.h"

namespace {

const std::string music_dir = std::string(TALVERA_RUN_DIR) + "/music";

struct music_file {
    const char* name;
    double seconds;
};
const music_file music_files[] = {
    {"Ferlam and Nostrup - Calvenrode.mp3", 405.0}, {"Ferlam - Morvane.mp3", 90.0},
    {"1.mp3", 0.8}, {"2.mp3", 0.7}, {"3.mp3", 1.4}, {"4.mp3", 5.0},
};

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoded file as the program would hear it.
struct decoded {
    std::vector<int16_t> frames;  // interleaved
    int channels = 0, rate = 0;
    size_t count() const { return channels ? frames.size() / size_t(channels) : 0; }
    // RMS of both channels over [from, to) seconds, in dB relative to full scale.
    double rms_db(double from, double to) const {
        const size_t a = size_t(from * rate), b = std::min(count(), size_t(to * rate));
        double sum = 0;
        for (size_t i = a * size_t(channels); i < b * size_t(channels); ++i)
            sum += double(frames[i]) * frames[i];
        const double n = double((b - a) * size_t(channels));
        return 10.0 * std::log10(sum / std::max(1.0, n) / (32768.0 * 32768.0) + 1e-20);
    }
};

decoded decode(const std::string& name) {
    decoded d;
    std::string problem;
    sound_sample* sample = sound_file_load((music_dir + "/" + name).c_str(), problem);
    EXPECT_TRUE(sample) << name << ": " << problem;
    if (!sample) return d;
    const int16_t* data = sound_sample_data(sample, &d.channels, &d.rate);
    d.frames.assign(data, data + size_t(sound_sample_get_length(sample)) * size_t(d.channels));
    sound_close();
    return d;
}

// The soundtrack is decoded once for all the checks that need it.
const decoded& soundtrack() {
    static const decoded d = decode(music_files[0].name);
    return d;
}

// The header of the first MP3 frame: what a player sees before it decodes anything.
struct frame_header {
    bool mpeg1_layer3 = false;
    int kbps = 0, rate = 0, mode = 0;  // mode 3 is mono
};
frame_header header_parse(const std::string& bytes, size_t at) {
    frame_header h;
    if (bytes.size() < at + 4) return h;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return h;
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    h.mpeg1_layer3 = ((b(1) >> 3) & 3) == 3 && ((b(1) >> 1) & 3) == 1;
    h.kbps = kbps[b(2) >> 4];
    h.rate = rates[(b(2) >> 2) & 3];
    h.mode = b(3) >> 6;
    return h;
}

TEST(music_files, decode_to_the_planned_length_format_and_level) {
    for (const auto& f : music_files) {
        SCOPED_TRACE(f.name);
        const std::string bytes = file_bytes(music_dir + "/" + f.name);
        ASSERT_FALSE(bytes.empty());
        // The first frame carries the encoder's info tag (delay and padding for exact length).
        const frame_header h = header_parse(bytes, 0);
        EXPECT_TRUE(h.mpeg1_layer3);
        EXPECT_EQ(h.rate, 44100);
        EXPECT_GE(h.kbps, 160);
        EXPECT_NE(h.mode, 3);
        EXPECT_TRUE(bytes.find("Info", 0) < 64 || bytes.find("Xing", 0) < 64);

        const decoded d = f.seconds > 400 ? soundtrack() : decode(f.name);
        ASSERT_GT(d.count(), 0u);
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.count(), size_t(std::llround(f.seconds * 44100)));
        int peak = 0;
        for (int16_t v : d.frames) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(peak, int(32768 * std::pow(10.0, -1.0 / 20.0)));  // at most -1 dBFS
        EXPECT_GE(peak, int(32768 * std::pow(10.0, -6.0 / 20.0)));  // and not a quiet file
    }
}

// The game's music loops: its end must run on into its start with no gap (no encoder padding,
// no silence, no step at the joint).
TEST(music_files, game_music_loop_joins_without_a_seam) {
    const decoded d = decode("Ferlam - Morvane.mp3");
    ASSERT_EQ(d.channels, 2);
    const size_t n = d.count();
    ASSERT_GT(n, 20000u);
    EXPECT_GT(d.rms_db(0.0, 0.01), -45.0);
    EXPECT_GT(d.rms_db(double(n) / d.rate - 0.01, double(n) / d.rate), -45.0);
    // Second differences show a click as an outlier; at the joint it must look like its
    // neighbourhood on either side.
    auto at = [&](long i, int c) { return double(d.frames[size_t(((i % long(n)) + long(n)) % long(n)) * 2 + size_t(c)]); };
    auto curvature = [&](long i, int c) { return std::fabs(at(i - 1, c) - 2 * at(i, c) + at(i + 1, c)); };
    for (int c = 0; c < 2; ++c) {
        double around = 0;
        for (long i = 2; i < 4096; ++i)
            around = std::max({around, curvature(long(n) - i, c), curvature(i, c)});
        EXPECT_LE(curvature(long(n) - 1, c), around) << "channel " << c;
        EXPECT_LE(curvature(0, c), around) << "channel " << c;
    }
}

// The soundtrack follows the show's clock: its loud hits and its quiet moments are where the
// scenes put them. Each row compares two stretches of the decoded soundtrack.
TEST(music_files, soundtrack_moments_fall_on_the_show_clock) {
    struct row {
        const char* what;
        double quiet_from, quiet_to, loud_from, loud_to, min_db;
    };
    const row rows[] = {
        {"the train crash hits out of a short breath", 171.45, 171.65, 171.7, 171.9, 6},
        {"its first replay hits again", 173.45, 173.65, 173.7, 173.9, 4},
        {"its second replay hits again", 175.45, 175.65, 175.7, 175.9, 6},
        {"the helicopter dives out of a short breath", 337.75, 337.95, 338.0, 338.2, 6},
        {"the picture is black before the city's epilogue", 358.6, 359.2, 350.0, 356.0, 15},
        {"the boat scene is calm after the rail scene", 248.0, 258.0, 230.0, 240.0, 5},
        {"the opening starts quietly", 0.0, 3.0, 26.0, 28.0, 6},
        {"the music has rung out when the show ends", 401.0, 405.0, 385.0, 388.0, 20},
    };
    const decoded& d = soundtrack();
    ASSERT_EQ(d.rate, 44100);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_GE(d.rms_db(r.loud_from, r.loud_to) - d.rms_db(r.quiet_from, r.quiet_to), r.min_db);
    }
}

// A second run gives the same bytes, and its manifest lists exactly the files it wrote.
TEST(music_generator, two_runs_write_identical_bytes_and_list_them) {
    char pattern[] = "/tmp/talvera_musicgen_XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    ASSERT_NE(folder, nullptr);
    const std::string command = std::string("\"") + TALVERA_MUSICGEN + "\" \"" + folder + "\" > /dev/null";
    const int status = std::system(command.c_str());
    std::vector<manifest_entry> listed;
    std::vector<std::string> problems;
    EXPECT_TRUE(manifest_read(folder, listed, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(listed.size(), std::size(music_files));
    for (const auto& f : music_files) {
        const std::string again = file_bytes(std::string(folder) + "/music/" + f.name);
        EXPECT_FALSE(again.empty()) << f.name;
        EXPECT_TRUE(again == file_bytes(music_dir + "/" + f.name)) << f.name << " differs";
        const auto entry = std::find_if(listed.begin(), listed.end(), [&](const manifest_entry& e) {
            return e.path == std::string("music/") + f.name;
        });
        ASSERT_NE(entry, listed.end()) << f.name << " is not in the manifest";
        EXPECT_EQ(entry->size, again.size()) << f.name;
        EXPECT_EQ(manifest_compare(folder, *entry), "") << f.name;
    }
    [[maybe_unused]] const int removed = std::system((std::string("rm -rf \"") + folder + "\"").c_str());
    EXPECT_EQ(status, 0);
}

// Every instrument, one note on its own: silence before it, no jump when it starts, silence
// again once it has rung out, the same samples every time.
TEST(music_voices, start_and_end_without_a_click) {
    const instrument kinds[] = {
        instrument::kick, instrument::snare, instrument::clap, instrument::hat, instrument::crash,
        instrument::shaker, instrument::tom, instrument::bass, instrument::pad, instrument::pluck,
        instrument::lead, instrument::bell, instrument::stab, instrument::horn, instrument::drone,
        instrument::wind, instrument::riser, instrument::reverse_swell, instrument::downlifter,
        instrument::impact, instrument::sub_drop, instrument::engine, instrument::dive,
        instrument::rotor, instrument::shatter, instrument::zap, instrument::siren,
    };
    const int64_t frames = 14 * sample_rate;
    const std::vector<float> no_duck(size_t(frames), 1.0f);
    const int64_t start = int64_t(0.5 * sample_rate);
    for (instrument kind : kinds) {
        SCOPED_TRACE(int(kind));
        note_event e;
        e.kind = kind;
        e.start = 0.5;
        e.length = 1.0;
        e.pitch = 57;
        e.velocity = 0.5f;
        e.cutoff = 1500;
        e.p1 = kind == instrument::rotor ? 2.0f : 0.0f;
        e.p2 = kind == instrument::rotor ? 6.0f : 0.0f;
        mix_bus bus(frames), again(frames);
        voice_render(e, bus, no_duck);
        voice_render(e, again, no_duck);
        EXPECT_TRUE(bus.dry == again.dry);
        float peak = 0;
        for (float v : bus.dry) peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 0.01f);
        for (int64_t i = 0; i < 2 * start; ++i) ASSERT_EQ(bus.dry[size_t(i)], 0.0f);
        // The first tenth of a millisecond stays small: an attack ramps, it does not step.
        float first = 0;
        for (int64_t i = 0; i < 4; ++i)
            first = std::max(first, std::fabs(bus.dry[size_t(2 * (start + i))]));
        EXPECT_LT(first, 0.1f * peak);
        // By the end of the bus the note has rung out.
        float last = 0;
        for (int64_t i = frames - sample_rate / 10; i < frames; ++i)
            last = std::max({last, std::fabs(bus.dry[size_t(2 * i)]), std::fabs(bus.dry[size_t(2 * i + 1)])});
        EXPECT_LT(last, 1e-3f * peak);
    }
}

TEST(music_master, limiter_keeps_the_ceiling_and_leaves_quiet_passages_alone) {
    std::vector<float> stereo(2 * sample_rate);
    for (size_t n = 0; n < stereo.size() / 2; ++n) {
        const float loud = n > size_t(sample_rate / 2) ? 3.0f : 0.2f;  // a jump to +9.5 dBFS
        stereo[2 * n] = loud * std::sin(float(n) * 0.05f);
        stereo[2 * n + 1] = -stereo[2 * n];
    }
    const std::vector<float> original = stereo;
    const float ceiling = db_gain(-2.0f);
    limiter_process(stereo, ceiling, 0.1f);
    EXPECT_LE(peak_abs(stereo), ceiling);
    // Well before the jump (more than the look-ahead), nothing changes.
    for (size_t n = 0; n < size_t(sample_rate / 2 - 1000); ++n) ASSERT_EQ(stereo[2 * n], original[2 * n]);
    // Limited, not silenced.
    EXPECT_GT(peak_abs(std::vector<float>(stereo.end() - 2000, stereo.end())), 0.9f * ceiling);
}

// A 1 kHz tone in both channels reads its own level in LUFS; silence is gated away.
TEST(music_master, loudness_meter_reads_a_reference_tone) {
    struct row { float amplitude; double lufs; };
    for (const row r : {row{0.1f, -20.0}, row{0.5f, -6.02}}) {
        std::vector<float> stereo(2 * 5 * sample_rate, 0.0f);
        for (size_t n = 0; n < stereo.size() / 2; ++n)
            stereo[2 * n] = stereo[2 * n + 1] = r.amplitude * float(std::sin(two_pi * 1000.0 * double(n) / sample_rate));
        EXPECT_NEAR(loudness_integrated(stereo), r.lufs, 0.15);
        // Ten seconds of silence after it do not pull the reading down.
        stereo.resize(stereo.size() * 3, 0.0f);
        EXPECT_NEAR(loudness_integrated(stereo), r.lufs, 0.15);
    }
}

// The tempo map puts the score's landmarks on the scene changes and the big moments.
TEST(music_score, landmarks_fall_on_the_show_clock) {
    const score s = score_show();
    struct row { double bar, seconds; };
    const row rows[] = {{19, 38.1},  {32, 64.1},  {34, 68.1},  {51, 102.1}, {86, 171.7}, {87, 173.7},
                        {88, 175.7}, {90, 180.1}, {122, 245.1}, {152, 306.0}, {168, 338.0}, {180, 365.0}};
    for (const auto& r : rows) EXPECT_NEAR(s.map.seconds(r.bar * 4), r.seconds, 0.001) << "bar " << r.bar;
    double last = 0;
    for (const auto& e : s.events) last = std::max(last, e.start);
    EXPECT_LT(last, 401.0);  // nothing new starts after the show has ended
}

TEST(music_score, pattern_text_errors_name_the_text) {
    EXPECT_EQ(note_parse("a4"), 69);
    EXPECT_EQ(note_parse("c#5"), 73);
    EXPECT_EQ(note_parse("bb1"), 34);
    EXPECT_EQ(chord_parse("Bbmaj7").intervals.size(), 4u);
    for (const char* bad : {"h4", "c", ""}) EXPECT_THROW(note_parse(bad), std::invalid_argument) << bad;
    for (const char* bad : {"Dmin", "X", "Cm9"}) {
        try {
            chord_parse(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

}  // namespace
