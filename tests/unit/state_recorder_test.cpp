// The state recorder and the seek keys: nearest snapshots, what a seek restores, and state files
// that are malformed, truncated or absurd.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "fake_platform.h"
#include "sequence/state_recorder.h"

namespace {

// Builds a snapshot at clock t; entry i applies to slot i, with fields {time, active, finished},
// the order in which the state file writes them.
state_snapshot snapshot(double t, std::vector<state_entry> entries) {
    state_snapshot s;
    s.snapshot_time = t;
    s.slot_entries = std::move(entries);
    return s;
}

class state_recorder_test : public fake_platform_test {
protected:
    void SetUp() override {
        fake_platform_test::SetUp();
        // Resets the global recorder on both sides of each test, so snapshots set by one test
        // never reach another.
        g_state_recorder = state_recorder{};
    }
    void TearDown() override {
        g_state_recorder = state_recorder{};
        fake_platform_test::TearDown();
    }
};

TEST_F(state_recorder_test, nearest_snapshot_prefers_the_earlier_on_a_tie) {
    // With no snapshots there is nothing to pick, so nullptr comes back.
    EXPECT_EQ(nearest_snapshot(10), nullptr);
    g_state_recorder.snapshots = {snapshot(9, {}), snapshot(11, {}), snapshot(11.5, {})};
    const struct {
        double t, want;
    } cases[] = {{10, 9}, {11.2, 11}, {11.25, 11}, {11.3, 11.5}, {-5, 9}, {500, 11.5}};
    for (const auto& c : cases) EXPECT_EQ(nearest_snapshot(c.t)->snapshot_time, c.want) << c.t;
}

TEST_F(state_recorder_test, key_2_restores_the_nearest_flags_and_moves_the_music_to_165_s) {
    // Key 2 seeks to 165 s. The snapshot at 164.9 is 0.1 s away and the one at 165.2 is 0.2 s
    // away, so the 164.9 flags are expected below.
    g_state_recorder.snapshots = {
        snapshot(164.9, {{1, 1, 1}, {2, 1, 0}, {3, 0, 0}}),
        snapshot(165.2, {{1, 1, 1}, {2, 1, 1}, {3, 1, 0}}),
    };
    g_frame_state.active[5] = 1;  // beyond the snapshot's three entries: left alone
    key_down['2'] = 1;
    seek_keys();
    EXPECT_EQ(g_frame_state.active[0], 1);
    EXPECT_EQ(g_frame_state.finished[0], 1);
    EXPECT_EQ(g_frame_state.active[1], 1);
    EXPECT_EQ(g_frame_state.finished[1], 0);
    EXPECT_EQ(g_frame_state.active[2], 0);
    EXPECT_EQ(g_frame_state.active[5], 1);
    ASSERT_EQ(fake.positions_set.size(), 1u);
    // The music position is in samples at 44100 per second: 165 × 44100 = 7276500.
    EXPECT_EQ(fake.positions_set[0].second, uint32_t(165 * 44100));
}

TEST_F(state_recorder_test, keys_8_and_9_do_nothing) {
    // A snapshot exists, yet neither key seeks the music or restores flags.
    g_state_recorder.snapshots = {snapshot(300, {{1, 1, 1}})};
    key_down['8'] = key_down['9'] = 1;
    seek_keys();
    EXPECT_TRUE(fake.positions_set.empty());
    EXPECT_EQ(g_frame_state.finished[0], 0);
}

TEST_F(state_recorder_test, an_empty_recording_only_moves_the_music) {
    key_down['0'] = 1;
    seek_keys();
    ASSERT_EQ(fake.positions_set.size(), 1u);
    // Key 0 targets 25 s, so 25 × 44100 = 1102500 samples, even with no snapshot to restore.
    EXPECT_EQ(fake.positions_set[0].second, uint32_t(25 * 44100));
}

TEST(state_file, a_written_recording_reads_back_the_same) {
    // Clocks such as 0.016667 are compared exactly after the round trip, so the text form must
    // keep these doubles unchanged.
    g_state_recorder.snapshots = {snapshot(0.016667, {{-35, 1, 0}, {0, 0, 0}}),
                                  snapshot(38.2, {{39.1, 1, 1}, {-34.9, 1, 0}})};
    const std::string file = testing::TempDir() + "/talvera_state.txt";
    ASSERT_TRUE(write_state_file(file));
    const auto written = g_state_recorder.snapshots;
    read_state_file(file);
    ASSERT_EQ(g_state_recorder.snapshots.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(g_state_recorder.snapshots[i].snapshot_time, written[i].snapshot_time);
        ASSERT_EQ(g_state_recorder.snapshots[i].slot_entries.size(), written[i].slot_entries.size());
        for (size_t e = 0; e < written[i].slot_entries.size(); ++e) {
            EXPECT_EQ(g_state_recorder.snapshots[i].slot_entries[e].time, written[i].slot_entries[e].time);
            EXPECT_EQ(g_state_recorder.snapshots[i].slot_entries[e].finished,
                      written[i].slot_entries[e].finished);
        }
    }
    std::remove(file.c_str());
    // These tests are not fixtures, so each one clears the global recorder itself.
    g_state_recorder = state_recorder{};
}

TEST(state_file, the_written_form_is_the_documented_one) {
    g_state_recorder.snapshots = {snapshot(1.5, {{2, 1, 0}})};
    const std::string file = testing::TempDir() + "/talvera_state_form.txt";
    ASSERT_TRUE(write_state_file(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The form is the snapshot count, two empty lines, then for each snapshot its clock, its entry
    // count and "time active finished " entries, each with a trailing space.
    EXPECT_EQ(text, "1\n\n\n1.5\n1\n2 1 0 ");
    std::remove(file.c_str());
    g_state_recorder = state_recorder{};
}

TEST(state_file, bad_files_give_an_empty_recording_and_say_why) {
    const struct {
        const char* what;
        const char* text;
        const char* says;
    } cases[] = {
        {"an empty file", "", "is empty"},
        {"a count that is not one", "two\n", "snapshot count"},
        {"an absurd count", "1000000000000\n\n\n1\n1\n0 1 0 ", "snapshot count"},
        {"a negative count", "-1\n", "snapshot count"},
        {"truncated in a snapshot", "2\n\n\n1.5\n1\n2 1 0 \n\n\n3.5\n1\n2 1", "snapshot 2 of 2, entry 1"},
        {"a flag that is not 0 or 1", "1\n\n\n1.5\n1\n2 7 0 ", "two flags"},
        {"too many entries", "1\n\n\n1.5\n40\n", "entry count"},
        {"a clock that is not a number", "1\n\n\nsoon\n1\n2 1 0 ", "its clock"},
        {"data after the end", "1\n\n\n1.5\n1\n2 1 0 junk", "more data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = testing::TempDir() + "/talvera_bad_state.txt";
        std::ofstream(file) << c.text;
        // Seeds a non-empty recording, so each case shows that a bad file clears what was there
        // before.
        g_state_recorder.snapshots = {snapshot(1, {})};
        testing::internal::CaptureStderr();
        read_state_file(file);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_state_recorder.snapshots.empty());
        // Each message must name the file's path as well as the reason.
        EXPECT_NE(printed.find(file), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
        std::remove(file.c_str());
    }
    // A missing file is an empty recording, without a message.
    testing::internal::CaptureStderr();
    // Unlike the malformed files, a missing file prints nothing and still leaves the recording
    // empty.
    read_state_file(testing::TempDir() + "/talvera_no_such_state.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(g_state_recorder.snapshots.empty());
}

}  // namespace
