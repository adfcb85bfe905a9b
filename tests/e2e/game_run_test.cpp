// The game end to end: scripted controls written as a recording, replayed by the program under
// --capture with its game trace, and the pictures of two replays compared; refused recordings;
// the game without a sound device; a game that runs past the show's end until it is closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "png_io.h"
#include "show_process.h"

namespace fs = std::filesystem;

namespace {

const std::string run_dir = TALVERA_RUN_DIR;
const std::string program = TALVERA_BINARY;
constexpr double step = 1.0 / 30;

struct scripted_frame {
    double steer = 0.5, pull = 0;
    bool fire = false, refill = false;
};

// Writes `frames` recorded frames of 1/30 s, each from the script.
std::string recording_write(const std::string& folder, const char* name, int frames,
                            const std::function<scripted_frame(int)>& script) {
    const std::string file = folder + "/" + name;
    std::ofstream out(file);
    out << "# talvera game input 1: step steer pull fire refill\n";
    char line[128];
    for (int k = 0; k < frames; ++k) {
        const scripted_frame f = script(k);
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %d %d\n", step, f.steer, f.pull, f.fire ? 1 : 0,
                      f.refill ? 1 : 0);
        out << line;
    }
    return file;
}

struct trace_line {
    long frame = 0;
    double game_time = 0, step = 0, lane = 0, energy = 0, score = 0;
    int hazards = 0, run = 0;
};

std::vector<trace_line> trace_read(const std::string& file) {
    std::vector<trace_line> lines;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        trace_line t;
        fields >> t.frame >> t.game_time >> t.step >> t.lane >> t.energy >> t.score >> t.hazards >> t.run;
        if (fields) lines.push_back(t);
    }
    return lines;
}

// Replays the recording under --capture, drawing only the frames from `from` to `to` (clock
// seconds), with the game trace.
child_result replay(const std::string& recording, const std::string& out, const std::string& trace,
                    double from, double to, const std::string& size = "160x90") {
    return run_child(run_dir, {program, "--replay-input", recording, "--game-trace", trace, "--capture", out,
                               "--size", size, "--fps", "30", "--from", std::to_string(from), "--to",
                               std::to_string(to)});
}

std::string frame_file(const std::string& folder, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", frame);
    return folder + name;
}

class game_replay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_display()) GTEST_SKIP() << "no X display";
        folder = make_temp_folder("game");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }
    std::string folder;
};

// The first wave (z 220 to 940) is passed by about 32 s of game time.
TEST_F(game_replay, holding_fire_against_the_first_wave_scores) {
    const std::string rec = recording_write(folder, "fire.txt", 30 * 32, [](int) {
        scripted_frame f;
        f.steer = 0.4;
        f.fire = true;
        return f;
    });
    const child_result r = replay(rec, folder + "/frames", folder + "/trace.txt", 1000, 1001);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::vector<trace_line> trace = trace_read(folder + "/trace.txt");
    ASSERT_EQ(trace.size(), size_t(30 * 32)) << "one trace line per recorded frame";
    const trace_line& last = trace.back();
    EXPECT_EQ(last.run, 1) << "the run was lost on the way";
    EXPECT_GT(last.game_time, 940.0 / 30);
    EXPECT_GT(last.score, 0);
    EXPECT_DOUBLE_EQ(last.lane, 0.4);
}

TEST_F(game_replay, standing_still_near_hazards_loses_the_energy_in_4_95_s_and_starts_again_at_0) {
    const std::string rec = recording_write(folder, "still.txt", 30 * 60, [](int) { return scripted_frame{}; });
    const child_result r = replay(rec, folder + "/frames", folder + "/trace.txt", 1000, 1001);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::vector<trace_line> trace = trace_read(folder + "/trace.txt");
    ASSERT_FALSE(trace.empty());
    // Energy drains 0.2 per second of contact with a hazard, not before 5 s: the contact time
    // summed over the first run, the frame that ends it included, is 4.95 s to within that
    // frame's drain.
    double contact = 0, early_contact = 0;
    const trace_line* restart = nullptr;
    for (const trace_line& t : trace) {
        if (t.run == 1 && t.game_time <= 5) {
            early_contact += t.step * t.hazards;
            EXPECT_EQ(t.energy, 1.0) << "drained at game time " << t.game_time;
        }
        if (t.run == 1 && t.game_time > 5) contact += t.step * t.hazards;
        if (t.run == 2) {
            contact += t.step * t.hazards;
            restart = &t;
            break;
        }
    }
    ASSERT_NE(restart, nullptr) << "the run never ended";
    EXPECT_GT(early_contact, 0) << "no hazard came near in the first 5 s";
    EXPECT_GE(contact, 4.95 - 1e-6);
    EXPECT_LE(contact, 4.95 + step * restart->hazards + 1e-6);
    EXPECT_EQ(restart->game_time, 0);
    EXPECT_EQ(restart->score, 0);
    EXPECT_EQ(restart->energy, 1);
}

TEST_F(game_replay, two_replays_of_one_recording_give_the_same_frames_frame_for_frame) {
    // Sweeping across the track with fire held and the energy refilled: enemies, missiles,
    // hits and a changing score in the frames.
    const std::string rec = recording_write(folder, "sweep.txt", 30 * 12, [](int k) {
        scripted_frame f;
        f.steer = 0.5 + 0.4 * std::sin(k * 0.05);
        f.pull = 0.5 + 0.5 * std::sin(k * 0.031);
        f.fire = (k / 20) % 4 != 3;
        f.refill = true;
        return f;
    });
    const std::string a = folder + "/a", b = folder + "/b";
    const child_result ra = replay(rec, a, folder + "/trace_a.txt", 10, 10.1, "320x180");
    ASSERT_EQ(ra.exit_code, 0) << ra.output;
    const child_result rb = replay(rec, b, folder + "/trace_b.txt", 10, 10.1, "320x180");
    ASSERT_EQ(rb.exit_code, 0) << rb.output;
    // The frames of clock 10, 10.033 and 10.067: recorded frames 300 to 302.
    for (long k = 300; k <= 302; ++k) {
        png_io::image pa, pb;
        ASSERT_TRUE(png_io::read(frame_file(a, k), pa)) << "frame " << k;
        ASSERT_TRUE(png_io::read(frame_file(b, k), pb)) << "frame " << k;
        double sum = 0;
        for (unsigned char v : pa.pixels) sum += v;
        EXPECT_GT(sum / double(pa.pixels.size()), 5.0) << "frame " << k << " is black";
        EXPECT_TRUE(pa.pixels == pb.pixels) << "frame " << k << " differs";
    }
    EXPECT_FALSE(fs::exists(frame_file(a, 299)));
    EXPECT_FALSE(fs::exists(frame_file(a, 303)));
    // Consecutive frames move: the pictures are of a running game, not a still.
    png_io::image first, second;
    ASSERT_TRUE(png_io::read(frame_file(a, 300), first));
    ASSERT_TRUE(png_io::read(frame_file(a, 301), second));
    EXPECT_TRUE(first.pixels != second.pixels);
    // The runs themselves were the same, to the last digit of the trace.
    std::ifstream ta(folder + "/trace_a.txt"), tb(folder + "/trace_b.txt");
    const std::string text_a{std::istreambuf_iterator<char>(ta), {}}, text_b{std::istreambuf_iterator<char>(tb), {}};
    EXPECT_FALSE(text_a.empty());
    EXPECT_EQ(text_a, text_b);
}

TEST_F(game_replay, a_recording_made_by_the_program_replays_the_same_run) {
    // A first replay records what it plays; replaying that record gives the same trace.
    const std::string rec = recording_write(folder, "script.txt", 30 * 8, [](int k) {
        scripted_frame f;
        f.steer = (k % 90) / 90.0;
        f.fire = k % 7 < 4;
        return f;
    });
    const std::string copy = folder + "/copy.txt";
    const child_result first = run_child(run_dir, {program, "--replay-input", rec, "--record-input", copy,
                                                   "--game-trace", folder + "/t1.txt", "--capture",
                                                   folder + "/f1", "--size", "160x90", "--from", "1000"});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const child_result second = replay(copy, folder + "/f2", folder + "/t2.txt", 1000, 1001);
    ASSERT_EQ(second.exit_code, 0) << second.output;
    std::ifstream a(folder + "/t1.txt"), b(folder + "/t2.txt");
    const std::string ta{std::istreambuf_iterator<char>(a), {}}, tb{std::istreambuf_iterator<char>(b), {}};
    EXPECT_EQ(trace_read(folder + "/t1.txt").size(), size_t(30 * 8));
    EXPECT_EQ(ta, tb);
}

TEST(game_recording, a_missing_cut_or_malformed_recording_is_refused_with_file_and_line) {
    const std::string folder = make_temp_folder("game_bad");
    const std::string header = "# talvera game input 1: step steer pull fire refill\n";
    const struct bad_case {
        const char* name;
        const char* content;  // null: no file at all
        const char* says;
    } cases[] = {
        {"missing.txt", nullptr, "missing.txt: cannot be opened"},
        {"cut.txt", "0.033 0.5 0 1 0\n0.033 0.5", "cut.txt line 3: the line has no end"},
        {"bad.txt", "0.033 0.5 0 1 0\n0.033 0.5 0 fire 0\n", "bad.txt line 3: \"fire\" is not a number"},
    };
    for (const bad_case& c : cases) {
        const std::string file = folder + "/" + c.name;
        if (c.content) std::ofstream(file) << header << c.content;
        const child_result r = run_child(run_dir, {program, "--replay-input", file, "--no-launcher"});
        EXPECT_EQ(r.exit_code, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(folder + "/" + c.says), std::string::npos) << c.name << ": " << r.output;
    }
    const child_result r = run_child(run_dir, {program, "--record-input", "/proc/no/such/folder/run.txt"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("/proc/no/such/folder/run.txt"), std::string::npos) << r.output;
    fs::remove_all(folder);
}

TEST(game_sound, without_a_sound_device_the_game_ends_with_1_after_the_message) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    const child_result r = run_child(run_dir, {"env", "SDL_AUDIODRIVER=no_such_audio_driver", "TALVERA_UNATTENDED=1",
                                               program, "--game", "--no-launcher", "--size", "160x90"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("Talvera: The sound device could not be opened ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("); --mute plays without sound.\n"), std::string::npos) << r.output;
}

// In real time with sound: the game outlives the show's 401 s (the clock runs 200 times fast)
// and ends with 0 when its window is closed.
TEST(game_live, runs_past_the_show_end_until_the_window_is_closed) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    // A run directory of links to the build's, with the game's music, for the process's files.
    const fs::path dir = make_temp_folder("game_live");
    ASSERT_FALSE(dir.empty());
    for (const auto& entry : fs::directory_iterator(run_dir))
        if (entry.path().filename() != "talvera") fs::create_symlink(entry.path(), dir / entry.path().filename());
    const std::string trace = (dir / "trace.txt").string();
    e2e::show_process game(dir, {"--game", "--no-launcher", "--size", "320x180", "--speed", "200",
                                 "--game-trace", trace});
    const unsigned long window = game.find_window(120);
    ASSERT_NE(window, 0ul) << game.error_output();
    // The steps summed are the clock; wait until it is well past the show's end.
    double clock = 0;
    for (int i = 0; i < 600 && clock <= 450 && game.running(); ++i) {
        e2e::sleep_seconds(0.1);
        clock = 0;
        for (const trace_line& t : trace_read(trace)) clock += t.step;
    }
    EXPECT_GT(clock, 450);
    ASSERT_TRUE(game.running()) << game.error_output();
    ASSERT_TRUE(e2e::send_close_request(window));
    EXPECT_EQ(game.wait(60), 0) << game.error_output();
    fs::remove_all(dir);
}

}  // namespace
