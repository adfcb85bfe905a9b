// The state recorder and the seek keys, two development aids (--record-state, --seek-keys; off
// in the shipped program). The recorder keeps, frame by frame, which scene of the chain was
// running at which clock time and saves the history to "state.txt"; with the seek keys that
// file is read at start-up and keys '0' to '7' jump the show to eight fixed times by restoring
// the chain flags recorded nearest to that time and moving the music there. Scenes' own local
// times are not restored: a scene made current by a seek goes on from where its clock stands.
//
// "state.txt": the snapshot count and a line break; per snapshot two line breaks, its clock, a
// line break, its entry count, a line break, then per entry "time active finished " on one
// line. Numbers in the stream's default formatting; white space of any kind separates them.
//
// Failure: a missing file gives an empty recording; one that cannot be read (base/file_read.h: a
// folder, a pipe, an empty or oversized file), a malformed or a truncated one gives an empty
// recording and one line on standard error naming the file and what was wrong (never a partly
// filled recording). Main thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct state_entry {
    double time = 0;        // the scene's saved_time
    bool active = false;    // its chain index's flags
    bool finished = false;
};

struct state_snapshot {
    double snapshot_time = 0;         // demo_clock when it was taken
    std::vector<state_entry> slot_entries;  // scene slots 0.. in order
};

struct state_recorder {
    std::vector<state_snapshot> snapshots;  // in recording order, never trimmed
};
extern state_recorder g_state_recorder;

constexpr const char* state_file_name = "state.txt";
// The clock each seek key '0'..'7' jumps to.
constexpr double seek_key_times[8] = {25, 146, 165, 200, 302, 265, 287, 293};
// Snapshots or entries beyond these counts make a state file malformed: a real recording has
// one snapshot a frame (under ten million in a day) and one entry per chain slot.
constexpr uint64_t state_snapshot_limit = 10000000;
constexpr uint64_t state_entry_limit = 32;

// Appends a snapshot of the chain flags and the scenes' saved times at demo_clock; past 450 s
// also writes "state.txt".
void record_state();
// Writes the whole recording, replacing the file. False when it cannot be written.
bool write_state_file(const std::string& file_name);
// Replaces the recording with the file's contents (see above for failures).
void read_state_file(const std::string& file_name);
// Parses a recording; on failure returns false with `problem` saying what was wrong and where,
// and leaves `out` empty.
bool parse_state(std::istream& in, std::vector<state_snapshot>& out, std::string& problem);
// The snapshot nearest to t, the earlier one on equal distances; null when there is none.
const state_snapshot* nearest_snapshot(double t);
// For every seek key held: restores the flags and saved times of the nearest snapshot and moves
// the music to the key's time.
void seek_keys();
