// Instruments: each note of the score is one `note_event`, rendered on its own into a mix bus
// (dry stereo plus mono reverb and echo sends), so independent notes can be spread over threads.
//
//   mix_bus bus(frames);
//   voice_render(event, bus, duck);   // adds the note; notes past the end are cut off there
//
// Every voice starts and ends at zero level (a linear attack of at least a fraction of a
// millisecond, a release that runs out before the voice stops), so note boundaries never click.
// A bus belongs to one thread while voices are rendered into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class instrument {
    kick, snare, clap, hat, crash, shaker, tom,
    bass, pad, pluck, lead, bell, stab, horn, drone, wind,
    riser, reverse_swell, downlifter, impact, sub_drop, engine, dive, rotor, shatter, zap, siren,
};

struct note_event {
    instrument kind = instrument::kick;
    double start = 0;          // seconds
    double length = 0.1;       // seconds the note is held (tails ring on after it)
    float pitch = 60;          // MIDI note number, fractional allowed
    float velocity = 1;        // linear gain of the voice
    float pan = 0;             // -1 left .. 1 right
    float reverb = 0, echo = 0;  // send amounts
    float duck = 0;            // how deeply the kick's side-chain ducks this note, 0..1
    float cutoff = 2000, cutoff_end = -1, resonance = 0.7f;  // cutoff_end < 0: no sweep
    float p1 = 0, p2 = 0;      // instrument-specific shape values (documented per voice)
    uint32_t seed = 1;
};

struct mix_bus {
    int64_t frames = 0;
    std::vector<float> dry;     // interleaved stereo
    std::vector<float> reverb;  // mono send
    std::vector<float> echo;    // mono send
    explicit mix_bus(int64_t n) : frames(n), dry(std::size_t(2 * n), 0.0f), reverb(std::size_t(n), 0.0f),
                                  echo(std::size_t(n), 0.0f) {}
};

// Side-chain gain per frame: 1 away from kicks, dipping to 0 right after each one.
std::vector<float> duck_curve_build(const std::vector<note_event>& events, int64_t frames);

void voice_render(const note_event& event, mix_bus& bus, const std::vector<float>& duck);

// Rough cost of a voice, used only to balance the voices over threads.
double voice_cost(const note_event& event);
