// The game's music, "Morvane" (90 s at 128 beats per minute, A minor, made to loop), and its
// four effects: 1 a missile leaving, 2 a hit, 3 a pickup chime, 4 the boss warning.
#include "tools/musicgen/score.h"

namespace {

// One pass lasts 48 bars: a 24-bar groove, an 8-bar breakdown from bar 24, and a 16-bar full
// section from bar 32.
constexpr int loop_bars = 48;
// 48 bars × 4 beats = 192 beats; at 60/128 s per beat that gives 90 s.
constexpr double loop_seconds = loop_bars * 4 * 60.0 / 128.0;  // 90 s

// Four chords, one per bar, so the progression repeats every 4 bars.
const char* const prog = "Am F C G";
// Each half adds up to 32 sixteenths, so the tune spans 4 bars and lines up with one turn of
// `prog`.
const char* const tune =
    "a4:2 a4:2 c5:2 a4:2 e5:4 d5:2 c5:2  f5:4 e5:2 c5:2 a4:4 c5:4"
    "  g4:2 g4:2 c5:2 g4:2 e5:4 d5:2 c5:2  d5:4 b4:4 g4:4 b4:4";

// Positional braces fill the style fields in declaration order: kind, velocity, pan, reverb, echo,
// duck, cutoff, cutoff_end, resonance, p1, p2. Here, for example, 0.03 is the kick's reverb.
const style kick{instrument::kick, 0.85f, 0, 0.03f};
const style clap{instrument::clap, 0.5f, 0, 0.2f};
const style snare{instrument::snare, 0.5f, 0.05f, 0.15f};
const style hat{instrument::hat, 0.26f, 0.25f, 0.04f, 0, 0, 2000, -1, 0.7f, 0.03f};
const style open_hat{instrument::hat, 0.17f, -0.2f, 0.06f, 0, 0, 2000, -1, 0.7f, 0.2f};
const style crash{instrument::crash, 0.28f, -0.1f, 0.2f, 0, 0, 2000, -1, 0.7f, 1.6f};
const style bass{instrument::bass, 0.4f, 0, 0, 0, 0.75f, 420, -1, 1.1f, 4.5f};
const style pad{instrument::pad, 0.24f, 0, 0.35f, 0, 0.6f, 2000, -1, 0.8f};
const style pluck{instrument::pluck, 0.26f, -0.2f, 0.2f, 0.3f, 0.5f, 2600, -1, 1.3f, 0.09f};
const style lead{instrument::lead, 0.32f, 0.05f, 0.25f, 0.2f, 0.25f, 3000, -1, 0.9f};
const style stab{instrument::stab, 0.26f, 0, 0.3f, 0.1f, 0.4f, 4500, -1, 0.9f};
const style bell{instrument::bell, 0.24f, 0.2f, 0.4f, 0.3f};
// cutoff 300 with cutoff_end 8000 sweeps the filter open over the riser's length.
const style riser{instrument::riser, 0.18f, 0, 0.3f, 0, 0, 300, 8000, 0.7f, 24.0f, 1.0f};

// `o` is the pass's first bar; bar positions given to note() are multiplied by 4 to turn them into
// beats.
void one_pass(score& s, int o) {
    s.note(crash, o * 4.0, 1, 60, 0.8f);
    s.grid(kick, o, o + 24, "x...x...x...x...");
    s.grid(hat, o, o + 24, ",,x,,,x,,,x,,,x,");
    s.grid(clap, o + 4, o + 24, "....x.......x...");
    // Each step lasts one sixteenth; the closing 'o' plays the root an octave up.
    s.bass(bass, o, o + 24, prog, "x.xx.xx.x.xx.xxo", 1);
    s.chords(pad, o, o + 24, prog, 57);
    s.line(lead, o + 8, o + 24, tune);
    s.arp(pluck, o + 16, o + 24, prog, "0123432101234321", 64, 0, 0.8f);
    // Breakdown: the tune on bells over the pads, a half-time pulse, a build.
    s.note(crash, (o + 24) * 4.0, 1, 60, 0.6f);
    s.chords(pad, o + 24, o + 32, prog, 57);
    s.line(bell, o + 24, o + 32, tune, 12, 0.8f);
    s.arp(pluck, o + 24, o + 32, prog, "0.2.1.3.0.2.1.3.", 64, 0, 0.7f);
    // The kick stops one bar early, which leaves bar o+31 to the snare fill alone.
    s.grid(kick, o + 24, o + 31, "x.......x.......", 0.7f);
    s.bass(bass, o + 24, o + 32, prog, "x.......x.......", 6, 0, 0.8f);
    // 16 beats is 4 bars, so the riser ends exactly on the crash at bar o+32.
    s.note(riser, (o + 28) * 4.0, 16, 52, 0.8f);
    s.grid(snare, o + 30, o + 31, "x...x...x...x...", 0.5f);
    s.grid(snare, o + 31, o + 32, "x.x.x.x.xxxxxxxx", 0.65f);
    // Full again: the tune an octave up with stabs.
    s.note(crash, (o + 32) * 4.0, 1, 60, 0.8f);
    s.grid(kick, o + 32, o + 48, "x...x...x...x...");
    s.grid(clap, o + 32, o + 48, "....x.......x...");
    s.grid(hat, o + 32, o + 48, ",,x,,,x,,,x,,,x,");
    s.grid(open_hat, o + 32, o + 48, "..x...x...x...x.");
    s.bass(bass, o + 32, o + 48, prog, "x.xx.xx.x.xx.xxo", 1);
    s.chords(pad, o + 32, o + 48, prog, 57);
    s.line(lead, o + 32, o + 48, tune, 12, 0.85f);
    // The rests and notes add up to 16 sixteenths, giving one bar of off-beat stabs that repeats.
    s.line(stab, o + 32, o + 48, "r:2 a4:2 r:4 r:2 a4:2 r:4", 0, 0.5f);
    s.arp(pluck, o + 40, o + 48, prog, "0123432101234321", 64, 0, 0.7f);
}

}  // namespace

double score_game_loop_length() { return loop_seconds; }

score score_game_loop(int repeats) {
    score s;
    // Beat 192 lands at 90 s, which sets 128 bpm. Later passes lie past the last anchor and keep
    // that same tempo.
    s.map.anchors = {{0, 0.0}, {loop_bars * 4.0, loop_seconds}};
    // Pass k starts at bar 48k; if repeats is 0 or less, the score has no events.
    for (int k = 0; k < repeats; ++k) one_pass(s, k * loop_bars);
    return s;
}

// The default case covers effect 4 and any other number, the same as the default branch of
// score_game_effect.
double score_game_effect_length(int number) {
    switch (number) {
        case 1: return 0.8;
        case 2: return 0.7;
        case 3: return 1.4;
        default: return 5.0;
    }
}

score score_game_effect(int number) {
    score s;
    s.map.anchors = {{0, 0.0}, {4, 2.0}};
    switch (number) {
        case 1: {  // a missile leaves the helicopter
            // Every effect note is placed in seconds with at(), so effect timing does not depend
            // on the tempo map.
            s.at({instrument::zap, 0.7f, 0.1f, 0.1f}, 0.0, 0.45, 98);
            s.at({instrument::tom, 0.5f}, 0.0, 0.2, 40);
            // The filter falls from cutoff 5000 to cutoff_end 500.
            s.at({instrument::downlifter, 0.4f, 0, 0.1f, 0, 0, 5000, 500}, 0.0, 0.55, 60);
            break;
        }
        case 2: {  // a hit on an enemy
            style im{instrument::impact, 0.8f, 0, 0.1f, 0, 0, 2000, -1, 0.7f, 0.18f};
            s.at(im, 0.0, 0.3, 40);
            s.at({instrument::snare, 0.5f, 0, 0.1f}, 0.0, 0.2, 60);
            style glass{instrument::shatter, 0.4f, 0, 0.1f, 0, 0, 2000, -1, 0.7f, 0.15f};
            s.at(glass, 0.0, 0.25, 60);
            break;
        }
        case 3: {  // a pickup chime
            // The four chime notes start 70 ms apart and rise through 88, 91, 95 and 100.
            style chime{instrument::bell, 0.6f, 0, 0.3f, 0.2f, 0, 2000, -1, 0.7f, 2.0f, 0.25f};
            s.at(chime, 0.0, 0.2, 88);
            s.at(chime, 0.07, 0.2, 91);
            s.at(chime, 0.14, 0.2, 95);
            s.at(chime, 0.21, 0.3, 100);
            break;
        }
        default: {  // the boss is coming
            style im{instrument::impact, 0.9f, 0, 0.4f, 0, 0, 2000, -1, 0.7f, 1.2f};
            s.at(im, 0.0, 1.0, 33);
            style warn{instrument::horn, 0.25f, 0, 0.35f, 0, 0, 1400, -1, 0.8f};
            // The horn plays all four pitches at once, as a held chord.
            for (int n : {45, 48, 51, 57}) s.at(warn, 0.0, 2.8, float(n));
            style alarm{instrument::siren, 0.18f, 0.2f, 0.3f, 0, 0, 2500, -1, 0.8f, 3.0f, 2.0f};
            // The siren starts 0.4 s in and ends at 3.4 s, which leaves a tail inside the 5 s
            // length.
            s.at(alarm, 0.4, 3.0, 69);
            s.at({instrument::sub_drop, 0.5f}, 0.0, 2.0, 45);
            break;
        }
    }
    return s;
}
