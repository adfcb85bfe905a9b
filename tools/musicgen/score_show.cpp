// The show's soundtrack, "Calvenrode": about 405 s in seven sections that follow the scenes.
//
// Bars are four beats; the tempo map pins bar lines to the scene changes, so each section
// starts on a downbeat and the big moments fall on beats:
//   bar   0   0.0 s  opening (video)          D minor, ambient into a first groove
//   bar  12  24.0 s  the shard wall bursts    first beat
//   bar  19  38.1 s  motor scene              build over the waiting motorcycle
//   bar  32  64.1 s  the motorcycle starts    engine, drums return
//   bar  34  68.1 s  the ride                 full groove, main theme
//   bar  51 102.1 s  truck scene              darker, harmonic minor
//   bar  86 171.7 s  the train crash          three impacts, 173.7 and 175.7 s the replays
//   bar  90 180.1 s  rail scene               E minor, fastest and brightest
//   bar 122 245.1 s  boat scene               F major colours, half time, calm
//   bar 152 306.0 s  city scene               D minor again, rotors, flight
//   bar 168 338.0 s  the helicopter dives     impact, collapse, climax
//   bar 178 358.0 s  fade to black, epilogue
//   bar 180 365.0 s  closing titles           warm outro resolving to D major, fade by 394 s
#include <algorithm>

#include "tools/musicgen/score.h"

namespace {

const char* const theme =
    "a4:3 d5:3 f5:2 e5:4 d5:2 c5:2  d5:6 f4:2 bb4:4 a4:4  a4:3 c5:3 f5:2 e5:4 c5:2 a4:2"
    "  g4:6 e5:2 d5:4 c5:2 e5:2  a4:3 d5:3 f5:2 a5:4 g5:2 f5:2  f5:6 d5:2 f5:4 g5:4"
    "  a5:6 g5:2 f5:4 e5:4  e5:8 d5:4 c5:2 e5:2";
const char* const theme_prog = "Dm Bb F C";

const char* const counter =
    "d5:2 f5:2 a5:4 g5:2 f5:2 e5:4  d5:6 c5:2 a4:8  bb4:2 d5:2 f5:4 e5:2 d5:2 c5:4"
    "  c#5:8 e5:4 a4:4";
const char* const dark_prog = "Dm Dm Bb A";

const char* const bells_intro =
    "d5:4 a4:4 f5:6 e5:2  d5:12 r:4  bb4:4 f4:4 d5:6 c5:2  bb4:12 r:4"
    "  a4:4 c5:4 f5:6 e5:2  c5:12 r:4  g4:4 c5:4 e5:6 d5:2  c5:8 e5:8";
const char* const slow_prog = "Dm:2 Bb:2 F:2 C:2";

const char* const boat_melody =
    "f5:8 d5:4 c5:4  a4:16  c5:8 a4:4 f4:4  c5:16  d5:8 bb4:4 g4:4  f5:12 e5:4  d5:16  a4:16";
const char* const boat_prog = "Bbmaj7:2 F:2 Gm7:2 Dm:2";

// Styles: level, place in the stereo field, sends and tone of each part.
const style kick{instrument::kick, 0.8f, 0, 0.03f};
const style snare{instrument::snare, 0.55f, 0.05f, 0.16f};
const style clap{instrument::clap, 0.5f, 0, 0.2f};
const style hat{instrument::hat, 0.26f, 0.25f, 0.04f, 0, 0, 2000, -1, 0.7f, 0.035f};
const style open_hat{instrument::hat, 0.18f, -0.2f, 0.06f, 0, 0, 2000, -1, 0.7f, 0.22f};
const style ride{instrument::crash, 0.09f, 0.35f, 0.05f, 0, 0, 2000, -1, 0.7f, 0.45f};
const style crash{instrument::crash, 0.3f, -0.1f, 0.2f, 0, 0, 2000, -1, 0.7f, 1.8f};
const style shaker{instrument::shaker, 0.18f, -0.35f, 0.05f};
const style tom{instrument::tom, 0.45f, 0, 0.18f};
const style bass{instrument::bass, 0.4f, 0, 0, 0, 0.75f, 380, -1, 1.1f, 4.0f};
const style reese{instrument::bass, 0.4f, 0, 0, 0, 0.7f, 320, -1, 1.2f, 5.0f, 1.0f};
const style long_bass{instrument::bass, 0.4f, 0, 0.05f, 0, 0.3f, 260, -1, 0.8f, 1.0f};
const style pad{instrument::pad, 0.26f, 0, 0.35f, 0, 0.55f, 1600, -1, 0.8f};
const style soft_pad{instrument::pad, 0.25f, 0, 0.45f, 0, 0.2f, 900, -1, 0.7f, 0.2f, 1.5f};
const style pluck{instrument::pluck, 0.28f, 0.15f, 0.2f, 0.3f, 0.5f, 2200, -1, 1.3f};
const style lead{instrument::lead, 0.34f, -0.05f, 0.28f, 0.22f, 0.25f, 2600, -1, 0.9f};
const style soft_lead{instrument::lead, 0.28f, 0.05f, 0.38f, 0.3f, 0.1f, 1300, -1, 0.7f};
const style bell{instrument::bell, 0.26f, 0.2f, 0.45f, 0.32f};
const style stab{instrument::stab, 0.28f, 0, 0.35f, 0.1f, 0.3f, 5000, -1, 0.9f};
const style horn{instrument::horn, 0.22f, 0.1f, 0.35f, 0, 0, 1600, -1, 0.8f};
const style drone{instrument::drone, 0.26f, 0, 0.2f, 0, 0, 320, -1, 0.7f, 5.0f, 5.0f};
const style wind{instrument::wind, 0.16f, 0, 0.3f, 0, 0, 700, -1, 0.7f, 4.0f, 4.0f};
const style riser{instrument::riser, 0.2f, 0, 0.3f, 0, 0, 300, 9000, 0.7f, 24.0f, 1.0f};
const style swell{instrument::reverse_swell, 0.2f, 0, 0.3f, 0, 0, 3000};
const style downlifter{instrument::downlifter, 0.22f, 0, 0.35f, 0, 0, 6000, 150};
const style impact{instrument::impact, 0.8f, 0, 0.45f, 0, 0, 2000, -1, 0.7f, 1.0f};
const style sub_drop{instrument::sub_drop, 0.45f};
const style engine{instrument::engine, 0.5f, 0.1f, 0.22f};
const style dive{instrument::dive, 0.4f, 0, 0.35f};
const style rotor{instrument::rotor, 0.3f, -0.1f, 0.1f, 0, 0, 700};
const style shatter{instrument::shatter, 0.35f, 0, 0.4f};

// A big moment: impact, cymbal and (optionally) a low chord stab.
void hit(score& s, double beat, float size, float level = 1, bool with_stab = false,
         int transpose = 0) {
    style im = impact;
    im.p1 = size;
    s.note(im, beat, 1, float(26 + transpose), level);
    s.note(crash, beat, 1, 60, level);
    if (with_stab)
        for (int n : {38, 50, 53, 57, 62}) s.note(stab, beat, 2, float(n + transpose), level);
}

// A build into `bar`: a riser over `bars` bars and a snare roll doubling in speed; with `breath`
// the roll stops a beat early so the downbeat lands out of a moment of near silence.
void build(score& s, int bar, int bars, bool breath = false) {
    s.note(riser, (bar - bars) * 4.0, bars * 4.0, 50);
    const int half = std::max(1, bars / 2);
    s.grid(snare, bar - bars, bar - half, "x...x...x...x...", 0.5f);
    s.grid(snare, bar - half, bar - 1, "x.x.x.x.x.x.x.x.", 0.65f);
    s.grid(snare, bar - 1, bar, breath ? "xxxxxxxxxxxx...." : "xxxxxxxxxxxxxxxx", 0.8f);
}

void section_opening(score& s) {
    s.at(wind, 0.0, 26.0, 60, 1.0f);
    s.cutoff_ramp(s.events.size() - 1, 0, 13, 500, 1500);
    s.note(drone, 0, 48, 38);
    s.note(drone, 0, 48, 26, 0.7f);
    size_t first = s.events.size();
    s.chords(soft_pad, 2, 12, slow_prog, 55);
    s.cutoff_ramp(first, 2, 12, 350, 1400);
    s.line(bell, 4, 12, bells_intro, 0, 0.9f);
    first = s.events.size();
    s.arp(pluck, 8, 18, slow_prog, "0121312101213121", 62);
    s.arp(pluck, 18, 19, slow_prog, "01213121", 62);
    s.cutoff_ramp(first, 8, 19, 500, 4500);
    s.grid(kick, 8, 12, "x.......x.......", 0.55f);
    s.note(swell, 44, 4, 60);  // the wall changes at 22 s, the shards burst at 24 s
    hit(s, 48, 0.8f, 0.8f);
    first = s.events.size();
    s.chords(pad, 12, 19, slow_prog, 55);
    s.cutoff_ramp(first, 12, 19, 900, 2600);
    s.grid(kick, 12, 18, "x...x...x...x...", 0.85f);
    s.grid(kick, 18, 19, "x...x...........", 0.85f);
    s.grid(hat, 12, 19, "..x...x...x...x.");
    s.grid(shaker, 14, 19, "x,x,x,x,x,x,x,x,", 0.8f);
    first = s.events.size();
    s.bass(bass, 12, 18, slow_prog, "..x...x...x...x.", 2);
    s.cutoff_ramp(first, 12, 18, 300, 700);
    build(s, 19, 4);  // from 29 s the picture speeds up and pulls back
}

void section_motor(score& s) {
    hit(s, 76, 1.1f, 0.9f);
    s.note(sub_drop, 76, 4, 38);
    size_t first = s.events.size();
    s.chords(pad, 19, 31, theme_prog, 55);
    s.cutoff_ramp(first, 19, 31, 500, 2400);
    first = s.events.size();
    s.bass(bass, 19, 31, theme_prog, "xxxxxxxxxxxxxxxx", 1, 0, 0.7f);
    s.cutoff_ramp(first, 19, 31, 180, 800);
    s.grid(kick, 23, 27, "x.......x.......", 0.8f);
    s.grid(kick, 27, 31, "x...x...x...x...", 0.9f);
    s.grid(hat, 27, 31, "..x...x...x...x.");
    s.line(bell, 23, 31, theme, 0, 0.8f);
    // The motorcycle rears up at 63.3 s and starts at 64.1 s.
    s.note(riser, 31 * 4.0, 4, 50, 0.8f);
    s.grid(snare, 31, 32, "x.x.x.x.xxxxxxxx", 0.6f);
    s.chords(soft_pad, 31, 32, "C", 55);
    s.at(engine, 63.3, 0.8, 0, 0.8f);
    note_event& roar = s.at(engine, 64.14, 4.0, 0, 1.0f);
    roar.p1 = 1.0f;
    hit(s, 128, 0.9f, 0.75f);
    s.grid(kick, 32, 34, "x...x...x...x...", 0.9f);
    s.grid(hat, 32, 34, "..x...x...x...x.");
    first = s.events.size();
    s.bass(bass, 32, 34, "Dm", "xxxxxxxxxxxxxxxx", 1);
    s.cutoff_ramp(first, 32, 34, 250, 1200);
    s.grid(snare, 33, 34, "x.x.x.x.xxxxxxxx", 0.55f);
    s.note(swell, 33 * 4.0 + 2, 2, 60);
    // The ride: full groove and the main theme.
    hit(s, 136, 0.8f, 0.8f, true);
    s.grid(kick, 34, 50, "x...x...x...x...");
    s.grid(clap, 34, 50, "....x.......x...");
    s.grid(hat, 34, 50, ",,x,,,x,,,x,,,x,");
    s.grid(open_hat, 42, 50, "..x...x...x...x.");
    s.grid(ride, 42, 50, "x.x.x.x.x.x.x.x.");
    s.bass(bass, 34, 50, theme_prog, ".xxx.xxx.xxx.xxo", 1);
    first = s.events.size();
    s.chords(pad, 34, 50, theme_prog, 55);
    s.cutoff_ramp(first, 34, 50, 1800, 3000);
    s.line(lead, 34, 42, theme);
    s.line(lead, 42, 50, theme, 12, 0.85f);
    s.arp(pluck, 42, 50, theme_prog, "0123432101234321", 62, 0, 0.8f);
    s.note(crash, 42 * 4.0, 1, 60, 0.7f);
    // Fill into the truck scene.
    s.grid(kick, 50, 51, "x...x...x.......");
    s.grid(tom, 50, 51, "........x.x.xxxx", 0.8f);
    for (int i = 0; i < 8; ++i) s.note(tom, 50 * 4.0 + 2 + i * 0.25, 0.25, float(50 - i * 2), 0.75f);
    s.note(swell, 50 * 4.0, 4, 60);
    s.chords(pad, 50, 51, "C", 55);
}

void section_truck(score& s) {
    hit(s, 204, 1.0f, 0.9f, true);
    size_t first = s.events.size();
    s.chords(pad, 51, 83, dark_prog, 55);
    s.cutoff_ramp(first, 51, 83, 700, 2200);
    s.bass(reese, 51, 67, dark_prog, "x..x..x.x..x..x.", 2);
    s.grid(kick, 51, 67, "x...x...x...x...");
    s.grid(hat, 51, 67, "..x...x...x...x.");
    s.grid(clap, 55, 67, "....x.......x...");
    s.grid(shaker, 59, 67, "x,x,x,x,x,x,x,x,");
    s.arp(pluck, 59, 67, dark_prog, "0213021302130213", 62, 0, 0.8f);
    s.line(lead, 59, 67, counter, 0, 0.9f);
    // Half-time interlude while the pieces tumble past the sign and the temples.
    s.note(crash, 67 * 4.0, 1, 60, 0.6f);
    s.grid(kick, 67, 75, "x.........x.....", 0.9f);
    s.grid(snare, 67, 75, "........x.......", 0.9f);
    s.grid(hat, 67, 75, "x.x.x.x.x.x.x.x.", 0.7f);
    s.bass(long_bass, 67, 75, dark_prog, "x...............", 16);
    s.line(bell, 67, 75, counter, 0, 0.9f);
    s.arp(pluck, 71, 75, dark_prog, "0.2.1.3.0.2.1.3.", 62, 0, 0.7f);
    s.grid(snare, 74, 75, "....x.x.xxxxxxxx", 0.6f);
    // Full power towards the crossing.
    hit(s, 75 * 4.0, 0.7f, 0.7f);
    s.grid(kick, 75, 83, "x...x...x...x...");
    s.grid(clap, 75, 83, "....x.......x...");
    s.grid(hat, 75, 83, ",,x,,,x,,,x,,,x,");
    s.grid(open_hat, 75, 83, "..x...x...x...x.");
    s.bass(reese, 75, 83, dark_prog, "x.xxx.xxx.xxx.xx", 1);
    s.line(lead, 75, 83, counter, 12, 0.85f);
    s.line(stab, 75, 83, "r:2 d5:2 r:4 r:2 d5:2 r:4", 0, 0.5f);
    s.arp(pluck, 75, 83, dark_prog, "0123432101234321", 62, 0, 0.7f);
    s.note(crash, 79 * 4.0, 1, 60, 0.6f);
    // The train appears (163.1 s), the truck brakes, its lights die (168.3 s).
    s.at(horn, 163.1, 2.6, 57, 0.9f);
    s.at(horn, 163.1, 2.6, 61, 0.8f);
    s.at(horn, 163.1, 2.6, 64, 0.7f);
    s.at(horn, 168.3, 1.8, 58, 0.9f);
    s.at(horn, 168.3, 1.8, 61, 0.8f);
    s.grid(kick, 83, 85, "x.x.x.x.x.x.x.x.", 0.8f);
    s.grid(kick, 85, 86, "x.x.x.x.x.x.....", 0.8f);
    first = s.events.size();
    s.bass(bass, 83, 85, "Dm", "xxxxxxxxxxxxxxxx", 1, 0, 0.8f);
    s.bass(bass, 85, 86, "A", "xxxxxxxxxxxx....", 1, 0, 0.8f);
    s.cutoff_ramp(first, 83, 86, 300, 1500);
    s.chords(pad, 83, 85, "Dm:2", 55);
    s.note(pad, 85 * 4.0, 3, 57);
    s.note(pad, 85 * 4.0, 3, 61);
    s.note(pad, 85 * 4.0, 3, 64);
    build(s, 86, 3, true);
    // The crash, then its two replays from other cameras (each replay starts 0.6 s before).
    hit(s, 344, 1.5f, 1.0f, true);
    s.note(sub_drop, 344, 4, 38);
    s.note(shatter, 344, 3, 60);
    s.at(swell, 173.1, 0.6, 60, 0.8f);
    hit(s, 348, 1.2f, 0.85f, true);
    s.note(shatter, 348, 3, 60, 0.7f);
    s.at(swell, 175.1, 0.6, 60, 0.8f);
    hit(s, 352, 1.7f, 1.0f, true);
    s.note(shatter, 352, 3, 60);
    s.note(sub_drop, 352, 4, 38);
    s.note(downlifter, 352, 4, 60);
    s.chords(soft_pad, 88, 90, "Dm:2", 50);
    s.note(swell, 358, 2, 60);
    s.note(riser, 356, 4, 52, 0.7f);
}

void section_rail(score& s) {
    const int up = 2;  // E minor: the same progression a tone higher
    hit(s, 360, 1.1f, 0.95f, true, up);
    s.grid(kick, 90, 114, "x...x...x...x...");
    s.grid(shaker, 90, 114, "x,x,x,x,x,x,x,x,");
    s.grid(hat, 90, 114, "..x...x...x...x.");
    s.grid(snare, 90, 98, ",..x,..x,..x,..x", 0.35f);
    s.bass(bass, 90, 114, theme_prog, "x.xxx.xxx.xxx.xo", 1, up);
    size_t first = s.events.size();
    s.chords(pad, 98, 114, theme_prog, 55, up);
    s.cutoff_ramp(first, 98, 114, 1500, 3200);
    s.grid(clap, 98, 114, "....x.......x...");
    s.arp(pluck, 98, 114, theme_prog, "0123012301230123", 62, up, 0.8f);
    s.line(lead, 102, 106, theme, up);
    s.note(crash, 98 * 4.0, 1, 60, 0.7f);
    // The streaks of light: the theme an octave up, stabs on the off-beats.
    hit(s, 106 * 4.0, 0.8f, 0.8f);
    s.line(lead, 106, 114, theme, up + 12, 0.85f);
    s.grid(open_hat, 106, 114, "..x...x...x...x.");
    s.grid(ride, 106, 114, "x.x.x.x.x.x.x.x.");
    for (int b = 106; b < 114; b += 4) s.note(crash, b * 4.0, 1, 60, 0.55f);
    // The wagons pitch, roll over and burn: heavy half time.
    hit(s, 114 * 4.0, 1.2f, 0.9f, true, up);
    s.grid(kick, 114, 118, "x.........x.x...");
    s.grid(snare, 114, 118, "........x.......");
    s.grid(hat, 114, 118, "x,x,x,x,x,x,x,x,", 0.8f);
    s.bass(reese, 114, 118, theme_prog, "x.......x..x....", 4, up);
    s.chords(stab, 114, 118, theme_prog, 55, up, 0.6f);
    s.at(impact, 231.1, 0.0, 28, 0.6f).p1 = 0.8f;
    // Shaken apart: the last run to the boat scene.
    s.grid(kick, 118, 122, "x...x...x...x...");
    s.grid(hat, 118, 122, ",,x,,,x,,,x,,,x,");
    s.bass(bass, 118, 122, theme_prog, "xxxxxxxxxxxxxxxx", 1, up);
    s.chords(pad, 118, 122, theme_prog, 55, up);
    s.grid(tom, 120, 121, "x..x..x.x..x..x.", 0.7f);
    build(s, 122, 4);
}

void section_boat(score& s) {
    hit(s, 488, 1.4f, 0.8f);
    s.at(wind, 245.1, 60.0, 60, 0.8f);
    s.cutoff_ramp(s.events.size() - 1, 122, 152, 600, 1400);
    s.chords(soft_pad, 122, 150, boat_prog, 55);
    s.chords(soft_pad, 150, 152, "Dm:2", 55, 0, 0.8f);
    s.line(bell, 122, 130, boat_melody, 0, 0.8f);
    s.arp(pluck, 126, 146, boat_prog, "0.2.1.3.4.3.1.2.", 62, 0, 0.6f);
    s.grid(kick, 130, 146, "x.........x.....", 0.7f);
    s.grid(snare, 130, 146, "........x.......", 0.45f);
    s.grid(shaker, 130, 146, "x,x,x,x,x,x,x,x,", 0.7f);
    s.bass(long_bass, 130, 146, boat_prog, "x...............", 16);
    s.line(soft_lead, 138, 146, boat_melody);
    s.line(bell, 146, 150, "d5:4 a4:4 f5:8  e5:16 d5:16 a4:16", 0, 0.6f);
    s.note(riser, 148 * 4.0, 16, 45, 0.6f);
}

void section_city(score& s) {
    hit(s, 608, 1.2f, 0.75f);
    s.note(downlifter, 608, 6, 60);  // the boat falls out of the sky
    s.note(drone, 608, 28, 38, 0.8f);
    size_t first = s.events.size();
    s.chords(pad, 152, 163, "Dm:2 F:2 C:2 Gm:2", 55);
    s.cutoff_ramp(first, 152, 163, 600, 2200);
    s.line(bell, 153, 155, "d5:4 f5:4 a5:8 g5:8 f5:8", 0, 0.8f);
    // Rotors spin up at 311.5 s; lift-off at 312 s.
    note_event& blades = s.at(rotor, 311.5, 26.5, 0, 1.0f);
    blades.p1 = 1.5f;
    blades.p2 = 8.0f;
    s.grid(kick, 155, 163, "x...x...x...x...");
    s.grid(hat, 155, 163, "..x...x...x...x.");
    s.grid(clap, 159, 163, "....x.......x...");
    s.bass(bass, 155, 163, "Dm:2 F:2 C:2 Gm:2", ".xxx.xxx.xxx.xxx", 1);
    s.line(lead, 155, 163, "a4:3 d5:3 f5:2 e5:4 d5:2 c5:2  a4:16  a4:3 c5:3 f5:2 e5:4 c5:2 a4:2"
                           "  g4:16  a4:3 d5:3 f5:2 a5:4 g5:2 f5:2  f5:16  d5:3 f5:3 g5:2 a5:8  bb5:8 a5:8");
    // The damaged helicopter sheds pieces: tension towards the dive.
    hit(s, 652, 0.7f, 0.7f);
    s.grid(kick, 163, 166, "x...x...x...x...");
    s.grid(hat, 163, 166, ",,x,,,x,,,x,,,x,");
    s.grid(clap, 163, 166, "....x.......x...");
    s.bass(reese, 163, 167, "Bb A Gm A", "x.xxx.xxx.xxx.xx", 1);
    s.bass(reese, 167, 168, "A", "x.xxx.xxx.xx....", 1);
    s.chords(pad, 163, 168, "Bb A Gm A", 55);
    s.line(horn, 163, 166, "d5:12 c#5:4 bb4:16 a4:16", 0, 0.7f);
    s.grid(kick, 166, 167, "x.x.x.x.x.x.x.x.", 0.9f);
    s.grid(kick, 167, 168, "x.x.x.x.x.x.....", 0.9f);
    build(s, 168, 2, true);
    // The dive (338 s) and the block bursting (from 338.5 s).
    hit(s, 672, 1.8f, 1.0f, true);
    s.note(sub_drop, 672, 4, 40);
    s.at(dive, 338.0, 2.2, 88, 1.0f).p1 = 40.0f;
    s.at(shatter, 338.5, 4.0, 60, 1.0f).p1 = 2.0f;
    s.chords(soft_pad, 168, 169, "Dm", 50);
    // The collapse from above: the climax.
    hit(s, 676, 1.0f, 0.85f, true);
    s.grid(kick, 169, 177, "x...x...x...x...");
    s.grid(clap, 169, 177, "....x.......x...");
    s.grid(hat, 169, 177, ",,x,,,x,,,x,,,x,");
    s.grid(open_hat, 169, 177, "..x...x...x...x.");
    s.grid(ride, 169, 177, "x.x.x.x.x.x.x.x.");
    s.bass(bass, 169, 177, theme_prog, ".xxx.xxx.xxx.xxo", 1);
    first = s.events.size();
    s.chords(pad, 169, 177, theme_prog, 55);
    s.cutoff_ramp(first, 169, 177, 2200, 3400);
    s.line(lead, 169, 177, theme, 12, 0.85f);
    s.line(lead, 169, 177, theme, 0, 0.5f);
    s.arp(pluck, 169, 177, theme_prog, "0123432101234321", 62, 0, 0.7f);
    s.line(stab, 169, 177, "r:2 d4:2 r:4 r:2 d4:2 r:4", 0, 0.4f);
    // The collapse plays again from the two later camera positions.
    s.at(shatter, 348.0, 3.0, 60, 0.6f);
    s.note(crash, 680, 1, 60, 0.6f);
    s.at(shatter, 351.0, 3.0, 60, 0.5f);
    s.note(crash, 686, 1, 60, 0.6f);
    // The picture fades to black (357 s), a dim epilogue (360 to 364 s).
    s.grid(kick, 177, 178, "x...x...x.......", 0.8f);
    first = s.events.size();
    s.chords(pad, 177, 178, "Dm", 55);
    s.cutoff_ramp(first, 177, 178, 1500, 300);
    s.note(downlifter, 708, 4, 60, 0.8f);
    s.at(soft_pad, 359.5, 4.5, 57, 0.7f).p2 = 2.0f;
    s.at(soft_pad, 359.5, 4.5, 62, 0.7f).p2 = 2.0f;
    s.at(soft_pad, 359.5, 4.5, 64, 0.6f).p2 = 2.0f;
    s.at(soft_pad, 359.5, 4.5, 69, 0.6f).p2 = 2.0f;
    s.at(bell, 360.0, 1.0, 74, 0.5f);
    s.at(bell, 361.5, 1.0, 69, 0.4f);
    s.at(drone, 359.0, 6.0, 26, 0.6f);
}

void section_closing(score& s) {
    const char* const prog = "Bb F C Dm";
    hit(s, 720, 0.9f, 0.55f);
    s.chords(soft_pad, 180, 192, prog, 55);
    s.bass(long_bass, 180, 192, prog, "x...............", 16);
    // The two titles: 368 s and 372 s.
    s.at(swell, 366.6, 1.4, 60, 0.8f);
    s.at(bell, 368.0, 2.0, 74, 0.8f);
    s.at(bell, 368.0, 2.0, 69, 0.6f);
    s.at(swell, 370.6, 1.4, 60, 0.8f);
    s.at(bell, 372.03, 2.0, 77, 0.8f);
    s.at(bell, 372.03, 2.0, 72, 0.6f);
    s.line(bell, 182, 190, bells_intro, 0, 0.55f);
    s.grid(kick, 184, 192, "x.......x.......", 0.6f);
    s.grid(shaker, 184, 192, "x,x,x,x,x,x,x,x,", 0.6f);
    s.grid(snare, 184, 192, "........x.......", 0.35f);
    s.arp(pluck, 184, 192, prog, "0.2.1.3.4.3.1.2.", 62, 0, 0.55f);
    s.line(soft_lead, 184, 192, "d5:8 c5:4 a4:4  f5:8 e5:4 c5:4  e5:8 d5:4 c5:4  d5:16", 0, 0.9f);
    // The picture fades out between 389 and 394 s: the music resolves to D major and rings out.
    s.note(impact, 768, 1, 26, 0.4f);
    for (int n : {50, 57, 62, 66, 69}) {
        note_event& e = s.note(soft_pad, 768, 14, float(n), 0.9f);
        e.p2 = 1.0f;
    }
    s.note(long_bass, 768, 12, 38, 0.9f);
    s.note(bell, 768, 4, 74, 0.5f);
    s.note(bell, 770, 4, 78, 0.4f);
    s.note(bell, 772, 4, 81, 0.35f);
    s.note(drone, 768, 12, 26, 0.5f);
}

}  // namespace

double score_show_length() { return 405.0; }

score score_show() {
    score s;
    s.map.anchors = {{0, 0.0},     {48, 24.0},    {76, 38.1},    {204, 102.1}, {344, 171.7},
                     {352, 175.7}, {360, 180.1},  {488, 245.1},  {608, 306.0}, {672, 338.0},
                     {712, 358.0}, {720, 365.0},  {800, 405.0}};
    section_opening(s);
    section_motor(s);
    section_truck(s);
    section_rail(s);
    section_boat(s);
    section_city(s);
    section_closing(s);
    return s;
}
