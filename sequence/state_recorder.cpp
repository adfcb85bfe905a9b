/*
 * Keeps a frame-by-frame history of the chain flags and each scene slot's saved time, stamped with
 * demo_clock, in g_state_recorder, and turns it to and from the text of the state file.
 * record_state only appends and, late in the show, rewrites the file from the whole history.
 * read_state_file clears the history and refills it only through parse_state, which builds into a
 * local vector and hands it over only when the whole stream parses. seek_keys reads that history,
 * so it restores flags only after a recording has been read or taken.
 */
#include "sequence/state_recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/file_read.h"
#include "base/input_state.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"

state_recorder g_state_recorder;

namespace {

// Once demo_clock passes this, each record_state call rewrites the whole file from every snapshot
// taken so far.
constexpr double state_write_clock = 450.0;

// One whole number of at most `limit` from the stream; false on anything else.
bool read_count(std::istream& in, uint64_t limit, uint64_t& out) {
    std::string word;
    if (!(in >> word)) return false;
    // Checking n against the limit after each digit keeps it from overflowing; with limit 100,
    // "123" goes 1, 12, 123 and fails at the third digit, and a sign or decimal point fails as a
    // non-digit.
    if (word.empty() || word.size() > 20) return false;
    uint64_t n = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + uint64_t(c - '0');
        if (n > limit) return false;
    }
    out = n;
    return true;
}

bool read_flag(std::istream& in, bool& out) {
    int v = -1;
    // Only the integers 0 and 1 pass; "2" or "true" fails.
    if (!(in >> v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}

bool read_time(std::istream& in, double& out) { return bool(in >> out) && std::isfinite(out); }

}  // namespace

void record_state() {
    state_snapshot s;
    s.snapshot_time = demo_clock;
    // A slot with no scene records a time of 0.0, and seek_keys leaves such a slot's time alone.
    for (int i = 0; i < chain_count; ++i)
        s.slot_entries.push_back({scene_slots[i] ? scene_slots[i]->saved_time : 0.0,
                                  g_frame_state.active[i] != 0, g_frame_state.finished[i] != 0});
    g_state_recorder.snapshots.push_back(std::move(s));
    if (demo_clock > state_write_clock) write_state_file(state_file_name);
}

bool write_state_file(const std::string& file_name) {
    std::ofstream out(file_name, std::ios::trunc);
    out << g_state_recorder.snapshots.size() << "\n";
    for (const state_snapshot& s : g_state_recorder.snapshots) {
        out << "\n\n" << s.snapshot_time << "\n" << s.slot_entries.size() << "\n";
        for (const state_entry& e : s.slot_entries)
            out << e.time << " " << (e.active ? 1 : 0) << " " << (e.finished ? 1 : 0) << " ";
    }
    // The stream's state is sticky, so a failed open or any failed write above also makes this
    // false.
    return bool(out.flush());
}

bool parse_state(std::istream& in, std::vector<state_snapshot>& out, std::string& problem) {
    out.clear();
    std::vector<state_snapshot> read;
    uint64_t count = 0;
    if (!read_count(in, state_snapshot_limit, count)) {
        problem = "the snapshot count is missing or not a count up to " + std::to_string(state_snapshot_limit);
        return false;
    }
    for (uint64_t k = 0; k < count; ++k) {
        state_snapshot s;
        uint64_t entries = 0;
        // One-based, as in "snapshot 3 of 10".
        const std::string where = "snapshot " + std::to_string(k + 1) + " of " + std::to_string(count);
        if (!read_time(in, s.snapshot_time)) {
            problem = where + ": its clock is missing or not a number";
            return false;
        }
        if (!read_count(in, state_entry_limit, entries)) {
            problem = where + ": its entry count is missing or above " + std::to_string(state_entry_limit);
            return false;
        }
        for (uint64_t e = 0; e < entries; ++e) {
            state_entry entry;
            if (!read_time(in, entry.time) || !read_flag(in, entry.active) || !read_flag(in, entry.finished)) {
                problem = where + ", entry " + std::to_string(e + 1) + ": expected a time and two flags (0 or 1)";
                return false;
            }
            s.slot_entries.push_back(entry);
        }
        read.push_back(std::move(s));
    }
    std::string rest;
    // Any word left after the counted snapshots rejects the whole file rather than accepting its
    // first part.
    if (in >> rest) {
        problem = "more data after the last snapshot (\"" + rest.substr(0, 20) + "\")";
        return false;
    }
    out = std::move(read);
    return true;
}

void read_state_file(const std::string& file_name) {
    g_state_recorder.snapshots.clear();
    // No recording yet is not a problem; anything else that cannot be read is.
    struct stat st {};
    // Only a failed stat with ENOENT counts as no recording; other stat errors fall through to
    // file_read_text, which reports them.
    if (::stat(file_name.c_str(), &st) != 0 && errno == ENOENT) return;
    std::string text, problem;
    if (!file_read_text(file_name, file_kind_state, text, problem)) {
        std::fprintf(stderr, "talvera: %s: %s; the recording is left empty\n", file_name.c_str(),
                     problem.c_str());
        return;
    }
    std::istringstream in(text);
    if (!parse_state(in, g_state_recorder.snapshots, problem))
        std::fprintf(stderr, "talvera: %s: %s; the recording is left empty\n", file_name.c_str(),
                     problem.c_str());
}

const state_snapshot* nearest_snapshot(double t) {
    const state_snapshot* best = nullptr;
    double best_distance = 1e14;
    for (const state_snapshot& s : g_state_recorder.snapshots) {
        const double d = std::fabs(s.snapshot_time - t);
        // The strict comparison keeps the earlier snapshot on a tie: with snapshots at 24 and 26
        // and t = 25, both are 1 away and 24 is chosen.
        if (d < best_distance) {
            best_distance = d;
            best = &s;
        }
    }
    return best;
}

void seek_keys() {
    // Every held key is applied in turn, so when several are down the highest one's restore and
    // music position are what remain.
    for (int key = 0; key < 8; ++key) {
        if (!key_down['0' + key]) continue;
        const double t = seek_key_times[key];
        if (const state_snapshot* s = nearest_snapshot(t)) {
            // Bounded by both counts: a snapshot with fewer entries than the chain leaves the
            // later slots unchanged, and extra entries are ignored.
            for (size_t i = 0; i < s->slot_entries.size() && i < size_t(chain_count); ++i) {
                const state_entry& e = s->slot_entries[i];
                g_frame_state.active[i] = e.active ? 1 : 0;
                g_frame_state.finished[i] = e.finished ? 1 : 0;
                if (scene_slots[i]) scene_slots[i]->saved_time = e.time;
            }
        }
        // The music moves even when there is no snapshot to restore.
        set_music_position(t);
    }
}
