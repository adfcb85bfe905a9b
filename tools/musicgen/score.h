// The score as data: a tempo map from beats to seconds, note styles, and helpers that turn
// drum grids, melody lines and chord progressions into note events.
//
//   score s;
//   s.map.anchors = {{0, 0}, {76, 38.1}};          // beat 76 falls at 38.1 s
//   style hat = {instrument::hat, 0.3f};
//   s.grid(hat, 8, 16, "..x...x...x...x.");        // bars 8..15, sixteenth steps
//   s.line(lead, 16, 24, "a4:3 d5:3 f5:2 e5:4 d5:2 c5:2");
//   s.chords(pad, 16, 24, "Dm Bb F C");
//
// Bad pattern text (an unknown note or chord name) is a programming error of the score: the
// helpers throw std::invalid_argument naming the text, and the generator reports it and fails.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/musicgen/voices.h"

// Piecewise-linear beats-to-seconds map; beyond the last anchor it keeps the last tempo.
struct time_map {
    std::vector<std::pair<double, double>> anchors;  // (beat, seconds), increasing
    double seconds(double beat) const;
};

// Everything about a note but when and which pitch; copied into each event.
struct style {
    instrument kind = instrument::kick;
    float velocity = 1;
    float pan = 0, reverb = 0, echo = 0, duck = 0;
    float cutoff = 2000, cutoff_end = -1, resonance = 0.7f;
    float p1 = 0, p2 = 0;
};

struct chord_shape {
    int root = 0;                // pitch class of the root, C = 0
    std::vector<int> intervals;  // semitones above the root
};
// "Dm", "Bb", "F#m7", "Cmaj7", "Asus4", "Gm7", "E7", "D" (major).
chord_shape chord_parse(const std::string& name);
// Note name with octave ("a4", "bb3", "f#5") to a MIDI number.
int note_parse(const std::string& name);

struct score {
    time_map map;
    std::vector<note_event> events;
    uint32_t next_seed = 1;

    // One note; beat and length are in beats.
    note_event& note(const style& st, double beat, double beats, float pitch, float velocity = 1);
    // One note placed by clock time instead of beats (sound effects tied to a picture).
    note_event& at(const style& st, double seconds, double length, float pitch, float velocity = 1);

    // A 16-step-per-bar drum grid repeated over bars [bar0, bar1): 'x' full, 'o' 0.65, ','
    // 0.35 (ghost), '.' rest. The pattern may span several bars (its length / 16).
    void grid(const style& st, int bar0, int bar1, const std::string& pattern, float gain = 1);
    // A melody of "note:sixteenths" tokens ("r:4" rests), repeated over [bar0, bar1).
    void line(const style& st, int bar0, int bar1, const std::string& melody, int transpose = 0,
              float gain = 1);
    // Chords, one per bar unless written "Dm:2"; the progression repeats over [bar0, bar1).
    // Voiced close around `low` (the lowest note of the voicing).
    void chords(const style& st, int bar0, int bar1, const std::string& progression, int low = 55,
                int transpose = 0, float gain = 1);
    // The progression's roots as a bass pattern: the grid marks where the root sounds, each
    // note lasting `sixteenths` steps; 'o' in the grid plays the octave above.
    void bass(const style& st, int bar0, int bar1, const std::string& progression,
              const std::string& pattern, int sixteenths, int transpose = 0, float gain = 1);
    // Arpeggio over the chord tones: `order` indexes the chord's tones going up (0-9), one per
    // sixteenth, '.' rests.
    void arp(const style& st, int bar0, int bar1, const std::string& progression,
             const std::string& order, int low = 62, int transpose = 0, float gain = 1);
    // Filter automation: every event from index `first` on gets the cutoff that an exponential
    // ramp from c0 at bar0 to c1 at bar1 has at its start (and at its end, for voices that sweep).
    void cutoff_ramp(size_t first, double bar0, double bar1, float c0, float c1);
};

// The show's soundtrack and the game's music and effects.
score score_show();
double score_show_length();  // seconds
score score_game_loop(int repeats);
double score_game_loop_length();
score score_game_effect(int number);  // 1 to 4
double score_game_effect_length(int number);
