/*
 * Parses the score's text notation (note names, chord names, progressions with bar counts, step
 * patterns and melodies) into timed note events. Positions are bars of four beats split into
 * sixteen steps. score::note turns beats into seconds through time_map, and score::at stamps each
 * event with the style's settings and the next seed. Each of the pattern helpers (grid, line,
 * chords, bass, arp) ends in note, and cutoff_ramp afterwards rewrites the cutoffs of events
 * already added. Malformed text throws std::invalid_argument, or whatever std::stoi throws.
 */
#include "tools/musicgen/score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

double time_map::seconds(double beat) const {
    // With fewer than two anchors the tempo is a fixed half second per beat.
    if (anchors.size() < 2) return beat * 0.5;
    size_t i = 1;
    while (i + 1 < anchors.size() && beat > anchors[i].first) ++i;
    const auto& a = anchors[i - 1];
    const auto& b = anchors[i];
    return a.second + (beat - a.first) * (b.second - a.second) / (b.first - a.first);
}

namespace {

int pitch_class(const std::string& text, size_t& pos) {
    // Semitones above C for each letter from a to g.
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (pos >= text.size()) throw std::invalid_argument("empty note name");
    const char c = char(std::tolower(static_cast<unsigned char>(text[pos])));
    if (c < 'a' || c > 'g') throw std::invalid_argument("bad note name: " + text);
    int pc = letters[c - 'a'];
    ++pos;
    // The letter is case-insensitive, but a flat must be a lowercase 'b', so "bb" is B flat (11 -
    // 1 = 10).
    if (pos < text.size() && text[pos] == '#') { ++pc; ++pos; }
    else if (pos < text.size() && text[pos] == 'b') { --pc; ++pos; }
    return (pc + 12) % 12;
}

std::vector<std::string> tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

struct timed_chord {
    chord_shape shape;
    int bars = 1;
};

std::vector<timed_chord> progression_parse(const std::string& text) {
    std::vector<timed_chord> out;
    for (const auto& t : tokens(text)) {
        timed_chord c;
        const size_t colon = t.find(':');
        c.shape = chord_parse(t.substr(0, colon));
        // A token such as "Am:2" lasts two bars, and a token without a colon lasts one. Counts
        // below 1 become 1, which guarantees that progression_walk advances.
        if (colon != std::string::npos) c.bars = std::max(1, std::stoi(t.substr(colon + 1)));
        out.push_back(c);
    }
    if (out.empty()) throw std::invalid_argument("empty chord progression");
    return out;
}

// Calls fn(bar, chord) for every chord start within [bar0, bar1), repeating the progression.
template <class Fn>
void progression_walk(const std::string& text, int bar0, int bar1, Fn fn) {
    const auto prog = progression_parse(text);
    int bar = bar0;
    for (size_t i = 0; bar < bar1; i = (i + 1) % prog.size()) {
        // The last chord is cut at bar1. Example: "C:2 G" over bars [0, 4) calls (0,2,C), (2,1,G),
        // (3,1,C).
        fn(bar, std::min(prog[i].bars, bar1 - bar), prog[i].shape);
        bar += prog[i].bars;
    }
}

float grid_level(char c) {
    switch (c) {
        case 'x': return 1.0f;
        case 'o': return 0.65f;
        case ',': return 0.35f;
        // Any other character, including '.', is a silent step.
        default: return 0.0f;
    }
}

}  // namespace

chord_shape chord_parse(const std::string& name) {
    size_t pos = 0;
    chord_shape c;
    c.root = pitch_class(name, pos);
    const std::string q = name.substr(pos);
    if (q.empty()) c.intervals = {0, 4, 7};
    else if (q == "m") c.intervals = {0, 3, 7};
    else if (q == "m7") c.intervals = {0, 3, 7, 10};
    else if (q == "maj7") c.intervals = {0, 4, 7, 11};
    else if (q == "7") c.intervals = {0, 4, 7, 10};
    else if (q == "sus4") c.intervals = {0, 5, 7};
    else if (q == "sus2") c.intervals = {0, 2, 7};
    else if (q == "add9") c.intervals = {0, 4, 7, 14};
    else if (q == "madd9") c.intervals = {0, 3, 7, 14};
    else throw std::invalid_argument("bad chord name: " + name);
    return c;
}

int note_parse(const std::string& name) {
    size_t pos = 0;
    const int pc = pitch_class(name, pos);
    if (pos >= name.size()) throw std::invalid_argument("note without octave: " + name);
    const int octave = std::stoi(name.substr(pos));
    // Octave numbering puts C4 at 60 and A4 at 12 * 5 + 9 = 69.
    return 12 * (octave + 1) + pc;
}

note_event& score::note(const style& st, double beat, double beats, float pitch, float velocity) {
    const double start = map.seconds(beat);
    // The length is the difference of two mapped times, so a tempo change inside the note is
    // respected.
    return at(st, start, map.seconds(beat + beats) - start, pitch, velocity);
}

note_event& score::at(const style& st, double seconds, double length, float pitch, float velocity) {
    note_event e;
    e.kind = st.kind;
    e.start = seconds;
    e.length = length;
    e.pitch = pitch;
    e.velocity = st.velocity * velocity;
    e.pan = st.pan;
    e.reverb = st.reverb;
    e.echo = st.echo;
    e.duck = st.duck;
    e.cutoff = st.cutoff;
    e.cutoff_end = st.cutoff_end;
    e.resonance = st.resonance;
    e.p1 = st.p1;
    e.p2 = st.p2;
    // Seeds increase in the order notes are created, so the same score code gives the same
    // per-note noise.
    e.seed = next_seed++;
    events.push_back(e);
    return events.back();
}

void score::grid(const style& st, int bar0, int bar1, const std::string& pattern, float gain) {
    const int steps = int(pattern.size());
    // An empty pattern returns before the modulo by zero.
    if (steps == 0) return;
    for (int bar = bar0; bar < bar1; ++bar)
        for (int s = 0; s < 16; ++s) {
            // The pattern runs on across bar lines instead of restarting each bar, so a 12-step
            // pattern shifts against the bar.
            const int index = ((bar - bar0) * 16 + s) % steps;
            const float level = grid_level(pattern[size_t(index)]);
            if (level > 0) note(st, bar * 4.0 + s * 0.25, 0.25, 60, level * gain);
        }
}

void score::line(const style& st, int bar0, int bar1, const std::string& melody, int transpose,
                 float gain) {
    struct step { int pitch, length; };
    std::vector<step> steps;
    int total = 0;
    for (const auto& t : tokens(melody)) {
        const size_t colon = t.find(':');
        // Lengths are in sixteenths, and "r" is a rest.
        if (colon == std::string::npos) throw std::invalid_argument("melody token without length: " + t);
        const std::string name = t.substr(0, colon);
        const int length = std::stoi(t.substr(colon + 1));
        steps.push_back({name == "r" ? -1 : note_parse(name), length});
        total += length;
    }
    // A zero total would keep pos from ever advancing.
    if (total == 0) return;
    const int end = (bar1 - bar0) * 16;
    // The melody repeats until the span ends, and the last note is shortened to fit.
    for (int pos = 0; pos < end;)
        for (const auto& s : steps) {
            if (pos >= end) break;
            if (s.pitch >= 0)
                note(st, bar0 * 4.0 + pos * 0.25, std::min(s.length, end - pos) * 0.25,
                     float(s.pitch + transpose), gain);
            pos += s.length;
        }
}

void score::chords(const style& st, int bar0, int bar1, const std::string& progression, int low,
                   int transpose, float gain) {
    progression_walk(progression, bar0, bar1, [&](int bar, int bars, const chord_shape& c) {
        std::vector<int> voicing;
        for (int iv : c.intervals) {
            int n = ((c.root + iv + transpose) % 12 + 12) % 12;
            while (n < low) n += 12;
            voicing.push_back(n);
        }
        std::sort(voicing.begin(), voicing.end());
        // The root on top as well: a fuller, more open sound.
        int top = voicing.front();
        for (int n : voicing)
            if ((n - c.root - transpose) % 12 == 0) top = n;
        // Example with low 48: C major gives 48 52 55, and 60 <= 67 adds 60. A minor gives 48 52
        // 57, and 69 > 67 adds nothing.
        if (top + 12 <= low + 19) voicing.push_back(top + 12);
        for (int n : voicing) note(st, bar * 4.0, bars * 4.0, float(n), gain);
    });
}

void score::bass(const style& st, int bar0, int bar1, const std::string& progression,
                 const std::string& pattern, int sixteenths, int transpose, float gain) {
    progression_walk(progression, bar0, bar1, [&](int bar, int bars, const chord_shape& c) {
        int root = ((c.root + transpose) % 12 + 12) % 12;
        // Pitch classes 9 to 11 go to 33 to 35, and the rest to 36 to 44.
        root += root >= 9 ? 24 : 36;  // A1 .. G#2
        for (int b = 0; b < bars; ++b)
            for (int s = 0; s < 16; ++s) {
                // The pattern restarts every bar. A 'o' plays an octave up, a ',' plays at 0.6 of
                // the gain, and any other mark except '.' plays the root.
                const char mark = pattern[size_t(s % int(pattern.size()))];
                if (mark == '.') continue;
                const float pitch = float(root + (mark == 'o' ? 12 : 0));
                note(st, (bar + b) * 4.0 + s * 0.25, sixteenths * 0.25, pitch,
                     gain * (mark == ',' ? 0.6f : 1.0f));
            }
    });
}

void score::arp(const style& st, int bar0, int bar1, const std::string& progression,
                const std::string& order, int low, int transpose, float gain) {
    progression_walk(progression, bar0, bar1, [&](int bar, int bars, const chord_shape& c) {
        std::vector<int> tones;
        // Collects the ten lowest chord tones at or above low. Example: C major from 60 gives 60
        // 64 67 72 76 79 84 88 91 96.
        for (int n = low; tones.size() < 10; ++n)
            for (int iv : c.intervals)
                if (((n - c.root - transpose - iv) % 12 + 12) % 12 == 0) {
                    tones.push_back(n);
                    break;
                }
        for (int s = 0; s < bars * 16; ++s) {
            const char k = order[size_t(s % int(order.size()))];
            // Digits index into those tones, and any other character is a rest. The order restarts
            // at each chord.
            if (k < '0' || k > '9') continue;
            note(st, bar * 4.0 + s * 0.25, 0.25, float(tones[size_t(k - '0')]), gain);
        }
    });
}

// first is an event index, so passing the event count taken before a group of calls ramps only
// that group.
void score::cutoff_ramp(size_t first, double bar0, double bar1, float c0, float c1) {
    const double t0 = map.seconds(bar0 * 4.0), t1 = map.seconds(bar1 * 4.0);
    auto at_time = [&](double t) {
        const double u = std::clamp((t - t0) / (t1 - t0), 0.0, 1.0);
        // The interpolation is geometric. Example: from 200 to 3200, halfway gives 200 * 16^0.5 =
        // 800. Times outside [t0, t1] stay at c0 or c1.
        return float(c0 * std::pow(double(c1) / c0, u));
    };
    for (size_t i = first; i < events.size(); ++i) {
        events[i].cutoff = at_time(events[i].start);
        // The end of a long note gets its own value, so the cutoff can sweep within the note.
        events[i].cutoff_end = at_time(events[i].start + events[i].length);
    }
}
