/*
 * Renders each note event sample by sample into a shared stereo mix bus, with one synthesis
 * routine per instrument kind, and builds a side-chain ducking curve from kick events.
 * voice_render wraps the event in voice_out and dispatches on its kind. voice_out turns the
 * event's start time into a frame offset, applies constant-power pan scaled by velocity, and
 * applies ducking from the curve. It adds each frame into the interleaved dry buffer and mixes a
 * mono mid signal into the reverb and echo sends. The curve passed in must be at least as long as
 * the bus, since put reads it at every written frame. voice_cost gives a relative per-event
 * estimate that grows with note length and weights the many-oscillator voices higher.
 */
#include "tools/musicgen/voices.h"

#include <algorithm>
#include <cmath>

#include "tools/musicgen/dsp.h"

namespace {

// Where a voice's samples go: the event's pan, sends and side-chain depth applied per sample.
struct voice_out {
    // Held by reference, so the bus and the duck curve must outlive this object, which lives only
    // for one voice_render call.
    mix_bus& bus;
    const std::vector<float>& duck;
    int64_t start;
    // Per-event constants fixed in the constructor; every frame the voice writes is scaled by the
    // same pan gains and send levels.
    float gain_left, gain_right, reverb, echo, duck_amount;

    // The start frame is rounded to nearest with llround, the same rounding duck_curve_build uses,
    // so a kick's dip lines up with its first frame.
    voice_out(const note_event& e, mix_bus& b, const std::vector<float>& d)
        : bus(b), duck(d), start(int64_t(std::llround(e.start * sample_rate))) {
        // Pan -1..1 maps to an angle of 0..pi/2. With pan 0 the angle is pi/4, and cos and sin are
        // about 0.707; times 1.414 that gives unity gain on both sides at velocity 1. With pan -1,
        // left is 1.414 and right is 0.
        const float angle = (std::clamp(e.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * pi_f;
        gain_left = std::cos(angle) * 1.41421356f * e.velocity;
        gain_right = std::sin(angle) * 1.41421356f * e.velocity;
        reverb = e.reverb;
        echo = e.echo;
        duck_amount = e.duck;
    }
    // False once the frame lies past the end of the bus.
    bool put(int64_t i, float left, float right) {
        // i counts frames from the voice's own start; n is the absolute bus frame.
        const int64_t n = start + i;
        // Returning false lets every render loop stop as soon as the bus is full. A frame before
        // the start of the bus (negative n) is skipped but the voice goes on.
        if (n >= bus.frames) return false;
        if (n < 0) return true;
        float g = 1.0f;
        // The duck curve is blended by the event's depth: with duck_amount 0.5 and curve 0.2, g =
        // 1 - 0.5 * 0.8 = 0.6. A depth of 0 leaves the voice unducked.
        if (duck_amount > 0) g = 1.0f - duck_amount * (1.0f - duck[size_t(n)]);
        left *= g * gain_left;
        right *= g * gain_right;
        // dry is interleaved stereo (two floats per frame), while reverb and echo hold one float
        // per frame.
        bus.dry[size_t(2 * n)] += left;
        bus.dry[size_t(2 * n + 1)] += right;
        // Sends take the average of the panned, ducked channels, so pan and duck affect what
        // reaches the reverb and echo.
        const float mid = 0.5f * (left + right);
        bus.reverb[size_t(n)] += mid * reverb;
        bus.echo[size_t(n)] += mid * echo;
        return true;
    }
    // Mono voices go through the stereo path, so pan still places them.
    bool put(int64_t i, float mono) { return put(i, mono, mono); }
};

// Truncates toward zero, unlike voice_out's rounded start; it is used only for lengths and grain
// offsets.
int64_t frames_of(double seconds) { return int64_t(seconds * sample_rate); }

// exp(-t * rate) by one multiplication per sample.
struct decay {
    // The first next() returns 1, then each call multiplies by factor.
    float value = 1, factor = 1;
    // factor is the per-sample ratio of exp(-rate * t). With rate 30 the value falls to about
    // e^-30 after one second of frames.
    explicit decay(float rate) : factor(std::exp(-rate / sample_rate)) {}
    float next() { const float v = value; value *= factor; return v; }
};

// A short linear fade at the very end of a voice whose own decay has not reached silence.
float tail_fade(int64_t i, int64_t total, int64_t fade) {
    // Returns 1 until the last fade frames. With fade 1500, i = total - 750 gives 0.5, and the
    // last frame gives 1/1500, never exactly 0.
    const int64_t left = total - i;
    return left >= fade ? 1.0f : float(left) / float(fade);
}

// progress is clamped to 0..1. Example: cutoff 200, cutoff_end 3200, progress 0.5 gives 200 *
// sqrt(16) = 800.
float cutoff_at(const note_event& e, float progress) {
    // A negative cutoff_end marks an event with no sweep.
    if (e.cutoff_end < 0) return e.cutoff;
    // Sweeps are exponential so they sound even across the range.
    return e.cutoff * std::pow(e.cutoff_end / e.cutoff, clamp01(progress));
}

// The six square waves of a metallic cymbal, ratios of an old drum machine's oscillator bank.
struct metal_bank {
    square_osc osc[6];
    explicit metal_bank(float base) {
        // Fixed inharmonic ratios; the base frequency sets the pitch of the whole cluster.
        const float ratio[6] = {1.0f, 1.4826f, 1.8003f, 2.546f, 2.6303f, 3.8967f};
        for (int i = 0; i < 6; ++i) osc[i].set(base * ratio[i]);
    }
    float next() {
        float s = 0;
        for (auto& o : osc) s += o.next();
        // Averaging keeps the six-oscillator sum at the scale of a single oscillator.
        return s * (1.0f / 6.0f);
    }
};

// The body is a sine whose frequency falls through two decays. With p1 = p2 = 0 it starts at 46 +
// 120 + 260 = 426 Hz and settles toward 46 Hz. A differentiated-noise click is laid on top, and
// the two are soft-clipped together.
void render_kick(const note_event& e, voice_out& out) {
    noise_source noise(e.seed);
    const int64_t total = frames_of(0.75);
    double phase = 0;
    float click_prev = 0;
    // p1: extra punch in the pitch drop; the body settles near 46 Hz (plus p2).
    const float base = 46.0f + e.p2, drop = 120.0f + 80.0f * e.p1;
    // Rates are per second: the 160 snap is gone within a few milliseconds, while the 30 sweep
    // carries the slower drop.
    decay sweep(30.0f), snap(160.0f), body_env(5.0f), click_env(700.0f);
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        const float f = base + drop * sweep.next() + 260.0f * snap.next();
        phase += f / sample_rate;
        // The phase is kept in [0, 1) so its float conversion stays accurate over the 0.75 s.
        if (phase >= 1.0) phase -= 1.0;
        float amp = body_env.next();
        // A 0.6 ms linear ramp avoids a step at the onset.
        if (t < 0.0006f) amp *= t / 0.0006f;
        const float body = std::sin(float(two_pi * phase)) * amp;
        const float n = noise.next();
        // The difference of successive noise samples brightens the noise; click_env (700 per
        // second) limits it to the first few milliseconds.
        float click = (n - click_prev) * click_env.next() * 0.18f;
        click_prev = n;
        if (t < 0.0006f) click *= t / 0.0006f;  // the beater's click ramps in too
        // Both parts are driven by 1.7 into soft_clip, and the tail fade covers the last 1500
        // frames, because the 5-per-second body decay has not reached silence at 0.75 s.
        const float s = soft_clip(1.7f * (body + click)) * 0.85f * tail_fade(i, total, 1500);
        if (!out.put(i, s)) return;
    }
}

// Two decaying sines form the drum tone, and noise through a high pass then a low pass forms the
// band-limited snare wires. Both share a 0.5 ms attack.
void render_snare(const note_event& e, voice_out& out) {
    noise_source noise(e.seed);
    svf high;
    high.set(1100.0f, 0.6f);
    svf low;
    low.set(9000.0f, 0.5f);
    const int64_t total = frames_of(0.45);
    sine_osc a, b;
    a.set(185.0 + e.p1 * 20.0);
    b.set(330.0);
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        float attack = t < 0.0005f ? t / 0.0005f : 1.0f;
        // The tone dies at 28 per second. p1 raises the lower sine by 20 Hz per unit.
        const float tone = (a.next() * 0.7f + b.next() * 0.35f) * std::exp(-t * 28.0f);
        // p2 lengthens the wires: its decay rate is 13 - 5 * p2, so p2 = 1 gives 8 per second.
        const float hiss = low.process(high.process(noise.next()).high).low *
                           std::exp(-t * (13.0f - 5.0f * e.p2));
        const float s = attack * (0.55f * tone + 0.9f * hiss) * tail_fade(i, total, 800);
        if (!out.put(i, s)) return;
    }
}

// Band-passed noise shaped by three quick bursts and a longer tail, with separate noise and
// slightly different band centres per side for width.
void render_clap(const note_event& e, voice_out& out) {
    // The seeds differ so the two sides are uncorrelated noise.
    noise_source left(e.seed), right(e.seed + 77);
    svf band_left, band_right;
    band_left.set(1300.0f, 1.4f);
    band_right.set(1450.0f, 1.4f);
    const int64_t total = frames_of(0.5);
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        float env = 0;
        // Bursts start 11 ms apart, each decaying at 260 per second. The envelope takes their
        // maximum, so overlaps never add up to more than 1.
        for (int k = 0; k < 3; ++k) {
            const float dt = t - 0.011f * k;
            if (dt >= 0) env = std::max(env, std::exp(-dt * 260.0f));
        }
        // After 22 ms a 0.55 tail decaying at 13 per second takes over wherever it is louder than
        // the bursts.
        if (t > 0.022f) env = std::max(env, 0.55f * std::exp(-(t - 0.022f) * 13.0f));
        if (t < 0.0004f) env *= t / 0.0004f;
        env *= tail_fade(i, total, 800) * 1.6f;
        const float l = band_left.process(left.next()).band * env;
        const float r = band_right.process(right.next()).band * env;
        if (!out.put(i, l, r)) return;
    }
}

// p1: decay time in seconds (closed about 0.04, open about 0.3).
void render_hat(const note_event& e, voice_out& out) {
    // A metallic square cluster plus noise, high-passed at 7800 Hz, under an exponential decay
    // whose time constant is p1.
    noise_source noise(e.seed);
    metal_bank metal(330.0f + 40.0f * e.p2);
    svf high;
    high.set(7800.0f, 0.9f);
    // The 0.01 floor keeps 1/time bounded when p1 is zero or negative.
    const float time = std::max(0.01f, e.p1);
    decay env(1.0f / time);
    // It lasts five time constants: p1 = 0.04 gives 0.21 s, where the decay has reached about
    // e^-5.
    const int64_t total = frames_of(time * 5.0f + 0.01f);
    for (int64_t i = 0; i < total; ++i) {
        float g = env.next();
        // A 44-frame linear ramp softens the onset.
        if (i < 44) g *= float(i) / 44.0f;
        const float src = 0.6f * metal.next() + 0.5f * noise.next();
        const float s = high.process(src).high * g * tail_fade(i, total, 400);
        if (!out.put(i, s)) return;
    }
}

// p1: decay in seconds; cymbal crash or ride, wide. Filtered noise with a pair of detuned
// squares ring-modulated for the metal.
void render_crash(const note_event& e, voice_out& out) {
    // The right seed is derived differently from the left so the sides decorrelate.
    noise_source left(e.seed), right(e.seed * 31 + 7);
    square_osc ring_a, ring_b;
    ring_a.set(1047.0f);
    ring_b.set(1597.0f);
    svf high_left, high_right;
    high_left.set(4200.0f, 0.7f);
    high_right.set(4400.0f, 0.7f);
    // p1 at or below 0 falls back to a 1.6 s decay; the voice lasts 3.5 of those.
    const float time = e.p1 > 0 ? e.p1 : 1.6f;
    decay slow(1.0f / time), fast(12.0f);
    // At 3.5 time constants the slow decay is still near e^-3.5, so the 4000-frame tail fade below
    // brings it to zero.
    const int64_t total = frames_of(time * 3.5f);
    for (int64_t i = 0; i < total; ++i) {
        float env = slow.next() * 0.8f + 0.4f * fast.next();
        if (i < 88) env *= float(i) / 88.0f;
        env *= tail_fade(i, total, 4000);
        // Multiplying the two squares ring-modulates them into sum and difference tones.
        const float metal = 0.25f * ring_a.next() * ring_b.next();
        const float l = high_left.process(0.7f * left.next() + metal).high;
        // The metal part is subtracted on the right, so it is in opposite polarity on the two
        // sides.
        const float r = high_right.process(0.7f * right.next() - metal).high;
        if (!out.put(i, l * env, r * env)) return;
    }
}

// Band-passed noise with a 12 ms linear rise, then a decay at 45 per second, over 0.12 s.
void render_shaker(const note_event& e, voice_out& out) {
    noise_source noise(e.seed);
    svf band;
    band.set(6500.0f, 1.2f);
    const int64_t total = frames_of(0.12);
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        // The tail fade covers the last 300 frames, since the decay is not yet silent at 0.12 s.
        const float env = (t < 0.012f ? t / 0.012f : std::exp(-(t - 0.012f) * 45.0f)) *
                          tail_fade(i, total, 300);
        if (!out.put(i, band.process(noise.next()).band * env * 1.5f)) return;
    }
}

// A sine at the event's pitch plus a short noise burst, soft-clipped.
void render_tom(const note_event& e, voice_out& out) {
    noise_source noise(e.seed);
    const float f0 = midi_hz(e.pitch);
    const int64_t total = frames_of(0.6);
    double phase = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        // The frequency starts at 1.7 times f0 and falls back to f0 at 18 per second, giving the
        // drum's downward bend.
        phase += f0 * (1.0f + 0.7f * std::exp(-t * 18.0f)) / sample_rate;
        float env = std::exp(-t * 7.0f);
        if (t < 0.0008f) env *= t / 0.0008f;
        // The noise decays at 50 per second, so it only colours the attack.
        const float s = (std::sin(float(two_pi * phase)) + noise.next() * 0.15f * std::exp(-t * 50.0f)) *
                        env * tail_fade(i, total, 1000);
        if (!out.put(i, soft_clip(1.3f * s))) return;
    }
}

// Bass: a saw through a resonant low pass with its own envelope, and a sine for weight.
// p1: filter envelope amount (multiples of the cutoff); p2 > 0: two detuned saws (a wider,
// darker growl) instead of one.
void render_bass(const note_event& e, voice_out& out) {
    // A saw through a low pass whose cutoff gets a decaying boost, plus a sine at the fundamental,
    // under an envelope started with the note length.
    const float f = midi_hz(e.pitch);
    saw_osc saw_a, saw_b;
    sine_osc deep;
    // Wide mode detunes saw_a 0.4% up and saw_b 0.4% down. In narrow mode saw_a stays at pitch and
    // saw_b is never read.
    const bool wide = e.p2 > 0;
    saw_a.set(f * (wide ? 1.004f : 1.0f));
    saw_b.set(f * 0.996f);
    deep.set(f);
    svf filter;
    env_gen amp;
    amp.start({0.003f, 1.5f, 0.75f, 0.3f}, e.length);
    decay sweep(14.0f);
    // No fixed length: the loop ends when put reports the bus end or amp reports it has finished.
    // Because put comes first, the final envelope frame is still written.
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        const float env = sweep.next();
        // The filter is retuned every 16 frames, including frame 0, so it is set before its first
        // use. The boost starts at 1 + p1 times the cutoff (p1 = 3 gives 4 times) and falls at 14
        // per second.
        if ((i & 15) == 0) filter.set(cutoff_at(e, t / float(e.length)) * (1.0f + e.p1 * env), e.resonance);
        float osc = saw_a.next();
        // The 0.6 keeps the sum of two saws near the level of one.
        if (wide) osc = 0.6f * (osc + saw_b.next());
        const float a = amp.next();
        const float s = soft_clip(1.4f * filter.process(osc).low) * 0.75f + 0.4f * deep.next();
        // The saw path is soft-clipped before the sine is added, so the low sine is never
        // distorted.
        if (!out.put(i, s * a) || amp.finished()) return;
    }
}

// Pad: six detuned saws spread left and right, a slowly breathing low pass.
// p1: detune spread in semitones (default 0.16); p2: attack in seconds.
void render_pad(const note_event& e, voice_out& out) {
    // Six detuned saws, three to each side through filters 5% apart, with an LFO on the cutoff and
    // an envelope started with the note length.
    const float f = midi_hz(e.pitch);
    const float spread = e.p1 > 0 ? e.p1 : 0.16f;
    saw_osc saw[6];
    noise_source start_phase(e.seed);
    for (int k = 0; k < 6; ++k) {
        // Offsets run from -1 to +1 times spread in steps of 0.4: -1, -0.6, -0.2, 0.2, 0.6, 1 (in
        // semitones once multiplied by spread).
        const float detune = spread * (float(k) / 2.5f - 1.0f);
        saw[k].set(f * std::exp2(detune / 12.0f));
        // Start phases, then the LFO rate and phase, are all drawn from one seeded source. The
        // order of draws decides each value, so the same seed always gives the same pad.
        saw[k].phase = start_phase.unit();
    }
    svf filter_left, filter_right;
    env_gen amp;
    const float attack = e.p2 > 0 ? e.p2 : 0.6f;
    amp.start({attack, 6.0f, 0.8f, 3.5f}, e.length);
    // The LFO rate lies between 0.13 and 0.18 (0.13 plus 0.05 times the draw).
    const float lfo_rate = 0.13f + 0.05f * start_phase.unit();
    const float lfo_phase = start_phase.unit() * 6.28f;
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        // Retuned every 32 frames: the sweep and the ±18% LFO move slowly enough for that.
        if ((i & 31) == 0) {
            const float c = cutoff_at(e, t / float(e.length)) *
                            (1.0f + 0.18f * std::sin(lfo_phase + 6.2832f * lfo_rate * t));
            filter_left.set(c, e.resonance);
            filter_right.set(c * 1.05f, e.resonance);
        }
        float l = 0, r = 0;
        // Even-index saws go left and odd-index saws right, so each side gets interleaved
        // detunings (-1, -0.2, 0.6 against -0.6, 0.2, 1).
        for (int k = 0; k < 6; k += 2) {
            l += saw[k].next();
            r += saw[k + 1].next();
        }
        const float a = amp.next() * 0.3f;
        if (!out.put(i, filter_left.process(l).low * a, filter_right.process(r).low * a) ||
            amp.finished())
            return;
    }
}

// Pluck: two saws and a square with a fast filter decay, for arpeggios.
// p1: decay of the filter in seconds (default 0.12).
void render_pluck(const note_event& e, voice_out& out) {
    // Two slightly detuned saws and a square through a low pass whose cutoff falls fast, under an
    // envelope with zero sustain.
    const float f = midi_hz(e.pitch);
    saw_osc a, b;
    square_osc c;
    a.set(f * 1.003f);
    b.set(f * 0.997f);
    c.set(f);
    svf filter;
    env_gen amp;
    // With zero sustain the level dies away even while the note is held.
    amp.start({0.002f, 2.0f, 0.0f, 0.5f}, e.length);
    const float fdecay = e.p1 > 0 ? e.p1 : 0.12f;
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        // cutoff_at at progress 0 always gives the start cutoff, so cutoff_end has no effect here.
        // The cutoff goes from 200 + 2.15c down toward 200 + 0.15c, with a decay time of fdecay.
        if ((i & 15) == 0)
            filter.set(200.0f + cutoff_at(e, 0) * (0.15f + 2.0f * std::exp(-t / fdecay)), e.resonance);
        const float osc = 0.5f * (a.next() + b.next()) + 0.3f * c.next();
        const float env = amp.next();
        if (!out.put(i, filter.process(osc).low * env * 0.6f) || amp.finished()) return;
    }
}

// Lead: three detuned saws with delayed vibrato. p1: glide from this many semitones below.
void render_lead(const note_event& e, voice_out& out) {
    // Three detuned saws and a square an octave down, all retuned every 16 frames for glide and
    // vibrato, through a low pass with a decaying boost.
    saw_osc saw[3];
    square_osc sub;
    svf filter;
    env_gen amp;
    // The envelope gets the note length, and its finished() report ends the loop below.
    amp.start({0.012f, 2.0f, 0.75f, 1.2f}, e.length);
    const float detune[3] = {-0.09f, 0.0f, 0.1f};
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        if ((i & 15) == 0) {
            float pitch = e.pitch;
            // The glide closes at 30 per second, so most of it is over within about 0.1 s.
            if (e.p1 > 0) pitch -= e.p1 * std::exp(-t * 30.0f);
            // Vibrato of 0.14 semitone at 5.4 Hz, faded in from 0.25 s and full from about 0.58 s,
            // when (t - 0.25) * 3 reaches 1.
            const float vib = 0.14f * clamp01((t - 0.25f) * 3.0f) * std::sin(6.2832f * 5.4f * t);
            const float hz = midi_hz(pitch + vib);
            for (int k = 0; k < 3; ++k) saw[k].set(hz * std::exp2(detune[k] / 12.0f));
            sub.set(hz * 0.5f);
            // The cutoff starts 2.5 times higher and falls back at 8 per second.
            filter.set(cutoff_at(e, t / float(e.length)) * (1.0f + 1.5f * std::exp(-t * 8.0f)),
                       e.resonance);
        }
        const float osc = (saw[0].next() + saw[1].next() + saw[2].next()) * 0.33f + 0.25f * sub.next();
        const float env = amp.next();
        if (!out.put(i, filter.process(osc).low * env * 0.7f) || amp.finished()) return;
    }
}

// Bell: two-operator FM. p1: modulator ratio (default 3.5); p2: decay in seconds (default 1.8).
void render_bell(const note_event& e, voice_out& out) {
    // A carrier phase-modulated by a second sine at ratio times the pitch, plus a plain partial at
    // twice the pitch. Each phase is wrapped to stay below 1.
    const double f = midi_hz(e.pitch);
    const double ratio = e.p1 > 0 ? e.p1 : 3.5;
    const float time = e.p2 > 0 ? e.p2 : 1.8f;
    // The voice lasts the note length or 3.5 decay times, whichever is longer.
    const int64_t total = frames_of(std::max<double>(e.length, time * 3.5));
    decay index_env(5.0f), body(1.0f / time), partial(2.0f / time);
    double pc = 0, pm = 0, pc2 = 0;
    for (int64_t i = 0; i < total; ++i) {
        // The modulation index starts at 2.55 and falls at 5 per second toward 0.35, so the tone
        // darkens quickly.
        const float index = 2.2f * index_env.next() + 0.35f;
        const float mod = std::sin(float(two_pi * pm));
        float s = std::sin(float(two_pi * pc) + index * mod) * body.next();
        // The partial decays at twice the rate of the body.
        s += 0.25f * std::sin(float(two_pi * pc2)) * partial.next();
        // Phases advance after they are read, so the first frame uses phase 0.
        pc += f / sample_rate;
        pm += f * ratio / sample_rate;
        pc2 += f * 2.0 / sample_rate;
        if (pc > 1) pc -= 1;
        if (pm > 1) pm -= 1;
        if (pc2 > 1) pc2 -= 1;
        // An 88-frame rise at the start, and a 2000-frame fade at the end.
        float env = i < 88 ? float(i) / 88.0f : 1.0f;
        env *= tail_fade(i, total, 2000);
        if (!out.put(i, s * env * 0.5f)) return;
    }
}

// Stab: a bright brassy saw chord tone whose filter closes quickly; cinematic accents.
void render_stab(const note_event& e, voice_out& out) {
    // Four saws through a low pass that closes from 300 + cutoff toward 300 Hz at 5 per second,
    // soft-clipped, under an envelope started with the note length.
    const float f = midi_hz(e.pitch);
    saw_osc saw[4];
    for (int k = 0; k < 4; ++k) {
        // Offsets of -0.09, -0.03, 0.03 and 0.09 semitone.
        saw[k].set(f * std::exp2((k - 1.5f) * 0.06f / 12.0f));
        // Start phases of 0, 0.25, 0.5 and 0.75 keep the saws from lining up at onset.
        saw[k].phase = 0.25f * k;
    }
    svf filter;
    env_gen amp;
    amp.start({0.004f, 3.0f, 0.35f, 1.5f}, e.length);
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        // The filter uses e.cutoff directly, so cutoff_end has no effect on this voice.
        if ((i & 15) == 0) filter.set(300.0f + e.cutoff * std::exp(-t * 5.0f), e.resonance);
        float osc = 0;
        for (auto& s : saw) osc += s.next();
        const float env = amp.next();
        if (!out.put(i, soft_clip(filter.process(osc * 0.3f).low * 1.5f) * env * 0.6f) ||
            amp.finished())
            return;
    }
}

// Horn: a brass-like swell that bends up into pitch (the train's horn, long warnings).
void render_horn(const note_event& e, voice_out& out) {
    // Two saws bent up into pitch through an opening low pass, soft-clipped and shaped by an
    // envelope started with the note length.
    saw_osc saw[2];
    svf filter;
    env_gen amp;
    amp.start({0.09f, 3.0f, 0.85f, 1.5f}, e.length);
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        if ((i & 15) == 0) {
            // The pitch starts 0.7 semitone flat and closes at 9 per second.
            const float hz = midi_hz(e.pitch - 0.7f * std::exp(-t * 9.0f));
            saw[0].set(hz * 1.002f);
            saw[1].set(hz * 0.998f);
            // The cutoff opens from 60% to 100% of e.cutoff over the first 0.25 s.
            filter.set(e.cutoff * (0.6f + 0.4f * clamp01(t * 4.0f)), e.resonance);
        }
        const float osc = 0.5f * (saw[0].next() + saw[1].next());
        const float env = amp.next();
        if (!out.put(i, soft_clip(2.0f * filter.process(osc).low) * env * 0.5f) || amp.finished())
            return;
    }
}

// Drone: a sine with a soft saw an octave up, slow to rise and fall.
void render_drone(const note_event& e, voice_out& out) {
    // A sine plus a low-passed saw, under an envelope with full sustain, started with the note
    // length.
    const float f = midi_hz(e.pitch);
    sine_osc s1;
    s1.set(f);
    saw_osc saw;
    // Slightly more than an octave up, so the saw slowly beats against the sine's second harmonic.
    saw.set(f * 2.003f);
    svf filter;
    filter.set(e.cutoff, 0.6f);
    env_gen amp;
    // Attack defaults to 3 s and is held to at least 0.05 s; release defaults to 4 s.
    amp.start({std::max(0.05f, e.p1 > 0 ? e.p1 : 3.0f), 1.0f, 1.0f, e.p2 > 0 ? e.p2 : 4.0f},
              e.length);
    for (int64_t i = 0;; ++i) {
        const float env = amp.next();
        const float s = 0.8f * s1.next() + 0.25f * filter.process(saw.next()).low;
        if (!out.put(i, s * env) || amp.finished()) return;
    }
}

// Wind: band-passed noise whose centre wanders; p1 attack, p2 release in seconds.
void render_wind(const note_event& e, voice_out& out) {
    // Two independent noise sources, each band-passed, with centres that drift in opposite
    // directions, under an envelope started with the note length.
    noise_source left(e.seed), right(e.seed + 101);
    svf band_left, band_right;
    env_gen amp;
    amp.start({e.p1 > 0 ? e.p1 : 2.0f, 1.0f, 1.0f, e.p2 > 0 ? e.p2 : 2.0f}, e.length);
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        // Retuned every 64 frames, because the drift is very slow.
        if ((i & 63) == 0) {
            // wander stays within 0 to 1. Its sines run at 0.31 and 0.17 radians per second, which
            // are periods of roughly 20 s and 37 s.
            const float wander = 0.5f + 0.3f * std::sin(0.31f * t) + 0.2f * std::sin(0.17f * t + 1.0f);
            // Left centre moves between 0.6 and 1.6 times the cutoff, and right between 0.8 and
            // 1.4 in the opposite direction.
            band_left.set(cutoff_at(e, t / float(e.length)) * (0.6f + wander), 1.8f);
            band_right.set(cutoff_at(e, t / float(e.length)) * (1.4f - wander * 0.6f), 1.8f);
        }
        const float env = amp.next();
        if (!out.put(i, band_left.process(left.next()).band * env,
                     band_right.process(right.next()).band * env) ||
            amp.finished())
            return;
    }
}

// Riser: noise through a band pass sweeping up from `cutoff` to `cutoff_end`, a saw rising p1
// semitones from `pitch`, both swelling to the end; it stops dead (with a short fade) there.
void render_riser(const note_event& e, voice_out& out) {
    // Band-passed noise and a pair of saws grow together over exactly the note length.
    noise_source left(e.seed), right(e.seed + 5);
    svf band_left, band_right, tone_filter;
    saw_osc saw_a, saw_b;
    // A zero length gives no frames, so nothing is written.
    const int64_t total = frames_of(e.length);
    for (int64_t i = 0; i < total; ++i) {
        const float progress = float(i) / float(total);
        if ((i & 15) == 0) {
            const float c = cutoff_at(e, progress);
            band_left.set(c, 2.0f);
            band_right.set(c * 1.08f, 2.0f);
            // The rise is quadratic: halfway through the note the saw is up p1/4 semitones.
            const float hz = midi_hz(e.pitch + e.p1 * progress * progress);
            saw_a.set(hz * 1.005f);
            saw_b.set(hz * 0.995f);
            tone_filter.set(400.0f + 3000.0f * progress, 0.8f);
        }
        // A quadratic swell, cut off by a 600-frame fade at the end.
        const float env = progress * progress * tail_fade(i, total, 600);
        // p2 sets the tone's level, so p2 = 0 leaves only noise.
        const float tone = tone_filter.process(saw_a.next() + saw_b.next()).low * 0.2f * e.p2;
        if (!out.put(i, (band_left.process(left.next()).band + tone) * env,
                     (band_right.process(right.next()).band + tone) * env))
            return;
    }
}

// Reverse swell: high noise rising steeply to the end of the note, a breath before a downbeat.
void render_reverse_swell(const note_event& e, voice_out& out) {
    // High-passed noise under a cubic swell: halfway through the note the level is only 0.125.
    noise_source left(e.seed), right(e.seed + 9);
    svf high_left, high_right;
    high_left.set(e.cutoff, 0.7f);
    high_right.set(e.cutoff * 1.1f, 0.7f);
    const int64_t total = frames_of(e.length);
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        // The cubic rise ends in a 300-frame fade to zero.
        const float env = p * p * p * tail_fade(i, total, 300);
        if (!out.put(i, high_left.process(left.next()).high * env, high_right.process(right.next()).high * env))
            return;
    }
}

// Downlifter: noise falling from `cutoff` to `cutoff_end` while it fades.
void render_downlifter(const note_event& e, voice_out& out) {
    // Band-passed noise with a cutoff swept by cutoff_at, under a falling envelope.
    noise_source left(e.seed), right(e.seed + 3);
    svf band_left, band_right;
    const int64_t total = frames_of(e.length);
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        if ((i & 15) == 0) {
            // With a negative cutoff_end the centre stays fixed and only the level falls.
            band_left.set(cutoff_at(e, p), 1.5f);
            band_right.set(cutoff_at(e, p) * 1.1f, 1.5f);
        }
        // The level falls as (1 - p)^2, e.g. 0.25 at the midpoint, after a 200-frame rise.
        float env = (1.0f - p) * (1.0f - p);
        if (i < 200) env *= float(i) / 200.0f;
        if (!out.put(i, band_left.process(left.next()).band * env, band_right.process(right.next()).band * env))
            return;
    }
}

// Impact: a falling sub thump, a noise body whose brightness closes, and a crack on top.
// pitch: the note the sub settles on; p1: size (stretches every decay).
void render_impact(const note_event& e, voice_out& out) {
    // A sub sine, a low-passed noise body and a differentiated-noise crack are summed per side.
    // The sub is shared, the noise is separate for each side, and the sum is soft-clipped.
    noise_source left(e.seed), right(e.seed + 17);
    svf body_left, body_right;
    const float size = e.p1 > 0 ? e.p1 : 1.0f;
    const float f0 = midi_hz(e.pitch);
    // The whole voice lasts 3.5 s times size.
    const int64_t total = frames_of(3.5f * size);
    double phase = 0;
    float prev_l = 0, prev_r = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        // The sub starts at 2.8 times f0 and settles to f0. Its decay rates are divided by size,
        // so a larger size makes everything slower.
        phase += f0 * (1.0f + 1.8f * std::exp(-t * 10.0f / size)) / sample_rate;
        const float sub = std::sin(float(two_pi * phase)) * std::exp(-t * 1.2f / size);
        if ((i & 15) == 0) {
            // The body cutoff falls from 7120 Hz toward 120 Hz.
            const float c = 120.0f + 7000.0f * std::exp(-t * 5.0f / size);
            body_left.set(c, 0.8f);
            body_right.set(c * 1.1f, 0.8f);
        }
        const float nl = left.next(), nr = right.next();
        const float body_env = std::exp(-t * 3.0f / size);
        // The crack's decay is not scaled by size, so it stays a short transient at any size.
        const float crack_env = std::exp(-t * 45.0f);
        float l = sub + 0.8f * body_left.process(nl).low * body_env + 0.5f * (nl - prev_l) * crack_env;
        float r = sub + 0.8f * body_right.process(nr).low * body_env + 0.5f * (nr - prev_r) * crack_env;
        prev_l = nl;
        prev_r = nr;
        float env = t < 0.0008f ? t / 0.0008f : 1.0f;
        env *= tail_fade(i, total, 6000);
        if (!out.put(i, soft_clip(1.3f * l) * env, soft_clip(1.3f * r) * env)) return;
    }
}

// Sub drop: a sine gliding down an octave and a half over the note.
void render_sub_drop(const note_event& e, voice_out& out) {
    // A sine that falls 18 semitones linearly in pitch across the note while its level falls
    // linearly to near zero.
    const int64_t total = frames_of(e.length);
    double phase = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        // The frequency is recomputed every frame from the progress, and the phase integrates it
        // so the glide has no jumps.
        phase += midi_hz(e.pitch - 18.0f * p) / sample_rate;
        // The level already nears zero at the end, so no tail fade is applied; instead a 300-frame
        // ramp covers the onset.
        float env = (1.0f - p);
        if (i < 300) env *= float(i) / 300.0f;
        if (!out.put(i, std::sin(float(two_pi * phase)) * env)) return;
    }
}

// Engine: a single-cylinder growl. The firing rate follows a rev curve: p1 = 0 a short blip of
// the throttle, p1 = 1 the start (roar, two gear changes, fading into the music).
float engine_rev(float t, float length, bool roar) {
    // Returns a rev level from 0.15 to 1.0. The blip rises from 0.15 to 0.65 over 0.18 s, then
    // falls back at 4 per second.
    if (!roar) {
        if (t < 0.18f) return 0.15f + 0.5f * (t / 0.18f);
        return 0.15f + 0.5f * std::exp(-(t - 0.18f) * 4.0f);
    }
    // The first gear rises to 1.0 by 0.7 s along a square-root curve.
    if (t < 0.7f) return 0.3f + 0.7f * std::sqrt(t / 0.7f);
    // Gear changes are 0.1 s linear drops: to 0.6 here, and to 0.7 at 1.9 s.
    if (t < 0.8f) return 1.0f - 0.4f * ((t - 0.7f) / 0.1f);
    if (t < 1.8f) return 0.6f + 0.4f * std::sqrt((t - 0.8f) / 1.0f);
    if (t < 1.9f) return 1.0f - 0.3f * ((t - 1.8f) / 0.1f);
    // After the last shift the level climbs linearly to 1.0 at the note's end. The 0.1 floor keeps
    // the divisor positive for notes shorter than 2 s.
    return 0.7f + 0.3f * clamp01((t - 1.9f) / std::max(0.1f, length - 1.9f));
}

// Runs the rev curve each frame into a saw, a square an octave below and gated noise, then
// distorts and filters the sum. Oscillators and filter are retuned every 16 frames.
void render_engine(const note_event& e, voice_out& out) {
    noise_source noise(e.seed);
    saw_osc saw;
    square_osc half;
    svf filter;
    // p1 above 0.5 selects the roar curve; anything else gives the blip.
    const bool roar = e.p1 > 0.5f;
    const int64_t total = frames_of(e.length);
    for (int64_t i = 0; i < total; ++i) {
        const float t = float(i) / sample_rate;
        const float rev = engine_rev(t, float(e.length), roar);
        if ((i & 15) == 0) {
            // Rev 0.15 gives 40.25 Hz and rev 1 gives 121 Hz.
            const float hz = 26.0f + 95.0f * rev;
            saw.set(hz);
            half.set(hz * 0.5f);
            filter.set(250.0f + 2600.0f * rev * rev, 1.6f);
        }
        const float firing = saw.next();
        // The noise is scaled by the saw's own value, so it is loudest where the firing waveform
        // is high.
        float s = firing + 0.7f * half.next() + 0.35f * noise.next() * (0.5f + 0.5f * firing);
        s = filter.process(soft_clip(3.0f * s)).low;
        float env = clamp01(t / 0.02f);
        // The roar fades over the last 1.6 s of the note and the blip over the last 0.3 s, after a
        // 20 ms rise.
        if (roar) env *= 1.0f - clamp01((t - (float(e.length) - 1.6f)) / 1.6f);
        else env *= 1.0f - clamp01((t - (float(e.length) - 0.3f)) / 0.3f);
        if (!out.put(i, soft_clip(1.5f * s) * env * 0.7f)) return;
    }
}

// Dive: a rotor-chopped howl plunging p1 semitones over the note, with a rushing wind.
void render_dive(const note_event& e, voice_out& out) {
    // A pair of saws with a falling low pass, modulated by a speeding chop, plus band-passed noise
    // rising in pitch, all growing toward the end.
    noise_source left(e.seed), right(e.seed + 2);
    saw_osc saw_a, saw_b;
    svf tone, wind_left, wind_right;
    const int64_t total = frames_of(e.length);
    double chop_phase = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        if ((i & 15) == 0) {
            // The drop follows 1 - (1 - p)^2: halfway through the note it has already fallen 0.75
            // of p1.
            const float hz = midi_hz(e.pitch - e.p1 * (1.0f - (1.0f - p) * (1.0f - p)));
            saw_a.set(hz);
            saw_b.set(hz * 1.01f);
            tone.set(5000.0f * (1.0f - 0.9f * p) + 200.0f, 1.2f);
            wind_left.set(300.0f + 4000.0f * p, 1.5f);
            wind_right.set(330.0f + 4200.0f * p, 1.5f);
        }
        // The chop rate rises from 11 to 20 per second. Accumulating the phase keeps the chop
        // continuous while its rate changes.
        chop_phase += (11.0f + 9.0f * p) / sample_rate;
        const float chop = 0.6f + 0.4f * std::cos(float(two_pi * chop_phase));
        const float howl = tone.process(saw_a.next() + saw_b.next()).low * 0.35f * chop;
        // The level rises from 30% to 100% over the note, after a 2000-frame ramp, with a
        // 1500-frame fade at the end.
        float env = clamp01(float(i) / 2000.0f) * (0.3f + 0.7f * p) * tail_fade(i, total, 1500);
        if (!out.put(i, (howl + wind_left.process(left.next()).band) * env,
                     (howl + wind_right.process(right.next()).band) * env))
            return;
    }
}

// Rotor: the chop of helicopter blades, its rate rising from p1 to p2 beats per second.
void render_rotor(const note_event& e, voice_out& out) {
    // Low-passed noise struck by a pulse that repeats at a rising rate.
    noise_source noise(e.seed);
    svf low;
    low.set(e.cutoff, 0.9f);
    const int64_t total = frames_of(e.length);
    double phase = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        // The square root makes most of the change from p1 to p2 happen early.
        const float rate = e.p1 + (e.p2 - e.p1) * std::sqrt(p);
        phase += rate / sample_rate;
        // The fractional part of the accumulated phase is the position within the current beat.
        const float frac = float(phase - std::floor(phase));
        // Each beat starts at 1 and decays to e^-9 by the next.
        const float pulse = std::exp(-frac * 9.0f);
        // The level rises over the first quarter of the note, and a 4000-frame fade covers the
        // end.
        float env = clamp01(p * 4.0f) * tail_fade(i, total, 4000);
        if (!out.put(i, low.process(noise.next()).low * pulse * env * 2.0f)) return;
    }
}

// Shatter: a shower of small glassy grains, dense at first and thinning out.
void render_shatter(const note_event& e, voice_out& out) {
    // Each grain draws five values in a fixed order from one seeded source, so a seed always gives
    // the same shower, and reordering the draws changes every grain.
    noise_source rng(e.seed);
    // The grain count is 180 times p1, or 180 when p1 is not positive.
    const int grains = int(180 * (e.p1 > 0 ? e.p1 : 1.0f));
    for (int g = 0; g < grains; ++g) {
        const float u = rng.unit();
        // Squaring bunches the onsets early: u = 0.5 starts at a quarter of the note.
        const double at = e.length * u * u;
        const float hz = 1800.0f + 5200.0f * rng.unit();
        const float decay = 0.015f + 0.05f * rng.unit();
        // Later grains are quieter: the factor falls from 1 at u = 0 to 0.3 at u = 1.
        const float gain = (0.25f + 0.75f * rng.unit()) * (1.0f - 0.7f * u);
        const float pan = 2.0f * rng.unit() - 1.0f;
        // Constant-power pan: pan 0 gives about 0.707 on each side.
        const float gl = std::sqrt(0.5f * (1.0f - pan)), gr = std::sqrt(0.5f * (1.0f + pan));
        const int64_t offset = frames_of(at);
        const int64_t total = frames_of(decay * 6.0f);
        sine_osc ring;
        ring.set(hz);
        // Each grain gets its own hiss seed, so grains do not share one noise sequence.
        noise_source hiss(e.seed + 1000 + uint32_t(g));
        for (int64_t i = 0; i < total; ++i) {
            const float t = float(i) / sample_rate;
            float env = std::exp(-t / decay) * gain * tail_fade(i, total, 100);
            if (i < 64) env *= float(i) / 64.0f;
            const float s = (ring.next() * 0.6f + hiss.next() * 0.25f) * env;
            // Grains can last up to about 0.39 s past their onset, beyond the note length. break
            // ends only this grain once it reaches the bus end; the next grain still renders.
            if (!out.put(offset + i, s * gl, s * gr)) break;
        }
    }
}

// Zap: the "pew" of a fired missile: a square falling from `pitch`, with a hiss.
void render_zap(const note_event& e, voice_out& out) {
    // A square falling 30 semitones along a square-root curve, low-passed and fading fast, plus
    // band-passed noise that falls in centre. The whole is shaped by (1 - p)^2.
    noise_source noise(e.seed);
    square_osc sq;
    svf band, tone;
    const int64_t total = frames_of(e.length);
    for (int64_t i = 0; i < total; ++i) {
        const float p = float(i) / float(total);
        if ((i & 15) == 0) {
            // Because of the square root, most of the fall happens near the start.
            sq.set(midi_hz(e.pitch - 30.0f * std::sqrt(p)));
            band.set(4000.0f * (1.0f - 0.8f * p) + 300.0f, 1.2f);
            tone.set(3000.0f, 0.7f);
        }
        float env = (1.0f - p) * (1.0f - p);
        if (i < 100) env *= float(i) / 100.0f;
        // exp(-p * 6) makes the tone fade out faster than the noise.
        const float s = tone.process(sq.next()).low * 0.4f * std::exp(-p * 6.0f) +
                        band.process(noise.next()).band * 0.9f;
        if (!out.put(i, s * env)) return;
    }
}

// Siren: two alternating tones (pitch and pitch + p1), p2 alternations per second.
void render_siren(const note_event& e, voice_out& out) {
    // Two saws that switch between two pitches, through a fixed low pass, under an envelope
    // started with the note length.
    saw_osc saw_a, saw_b;
    svf filter;
    filter.set(e.cutoff, 1.0f);
    env_gen amp;
    amp.start({0.05f, 1.0f, 1.0f, 1.0f}, e.length);
    for (int64_t i = 0;; ++i) {
        const float t = float(i) / sample_rate;
        if ((i & 15) == 0) {
            const float cycle = t * e.p2;
            // Each cycle spends its first half at pitch and its second half at pitch + p1. With p2
            // = 2, the tone changes every 0.25 s.
            const float step = (cycle - std::floor(cycle)) < 0.5f ? 0.0f : e.p1;
            const float hz = midi_hz(e.pitch + step);
            saw_a.set(hz);
            saw_b.set(hz * 1.006f);
        }
        const float env = amp.next();
        if (!out.put(i, filter.process(0.5f * (saw_a.next() + saw_b.next())).low * env * 0.6f) ||
            amp.finished())
            return;
    }
}

}  // namespace

// Returns one gain per frame, starting at 1. Each kick lowers the curve, and where kicks overlap
// the deepest dip wins.
std::vector<float> duck_curve_build(const std::vector<note_event>& events, int64_t frames) {
    std::vector<float> curve(size_t(frames), 1.0f);
    // After each kick the gain falls linearly over 4 ms, then recovers exponentially over 0.45 s.
    const int64_t fall = int64_t(0.004 * sample_rate);
    const int64_t span = int64_t(0.45 * sample_rate);
    for (const auto& e : events) {
        if (e.kind != instrument::kick) continue;
        // Uses the same rounding as voice_out, so the dip starts on the kick's first frame.
        const int64_t start = int64_t(std::llround(e.start * sample_rate));
        for (int64_t i = 0; i < span + fall; ++i) {
            const int64_t n = start + i;
            if (n < 0) continue;
            if (n >= frames) break;
            float g;
            // The gain reaches 0 at i = fall. Recovery has a 0.1 s time constant, so by the end of
            // span the gain is about 0.989.
            if (i < fall) g = 1.0f - float(i) / float(fall);
            else g = 1.0f - std::exp(-float(i - fall) / (0.1f * sample_rate));
            // Depth scales with velocity, capped at 1. Velocity 0.5 gives depth 0.55, so the
            // lowest gain is 0.45.
            g = 1.0f - (1.0f - g) * std::min(1.0f, e.velocity * 1.1f);
            // Taking the minimum makes overlapping kicks keep the deepest dip rather than
            // multiply.
            curve[size_t(n)] = std::min(curve[size_t(n)], g);
        }
    }
    return curve;
}

// Builds the output wrapper once per event, then dispatches to the renderer for the event's kind.
// A kind with no case writes nothing.
void voice_render(const note_event& e, mix_bus& bus, const std::vector<float>& duck) {
    voice_out out(e, bus, duck);
    switch (e.kind) {
        case instrument::kick: render_kick(e, out); break;
        case instrument::snare: render_snare(e, out); break;
        case instrument::clap: render_clap(e, out); break;
        case instrument::hat: render_hat(e, out); break;
        case instrument::crash: render_crash(e, out); break;
        case instrument::shaker: render_shaker(e, out); break;
        case instrument::tom: render_tom(e, out); break;
        case instrument::bass: render_bass(e, out); break;
        case instrument::pad: render_pad(e, out); break;
        case instrument::pluck: render_pluck(e, out); break;
        case instrument::lead: render_lead(e, out); break;
        case instrument::bell: render_bell(e, out); break;
        case instrument::stab: render_stab(e, out); break;
        case instrument::horn: render_horn(e, out); break;
        case instrument::drone: render_drone(e, out); break;
        case instrument::wind: render_wind(e, out); break;
        case instrument::riser: render_riser(e, out); break;
        case instrument::reverse_swell: render_reverse_swell(e, out); break;
        case instrument::downlifter: render_downlifter(e, out); break;
        case instrument::impact: render_impact(e, out); break;
        case instrument::sub_drop: render_sub_drop(e, out); break;
        case instrument::engine: render_engine(e, out); break;
        case instrument::dive: render_dive(e, out); break;
        case instrument::rotor: render_rotor(e, out); break;
        case instrument::shatter: render_shatter(e, out); break;
        case instrument::zap: render_zap(e, out); break;
        case instrument::siren: render_siren(e, out); break;
    }
}

// A relative estimate: a per-second weight times the length plus one second. A pad of length 3
// gives 8 * 4 = 32.
double voice_cost(const note_event& e) {
    double per_second = 1.0;
    switch (e.kind) {
        case instrument::pad: per_second = 8.0; break;
        case instrument::lead: case instrument::stab: per_second = 4.0; break;
        case instrument::bass: case instrument::pluck: case instrument::horn: per_second = 3.0; break;
        case instrument::hat: case instrument::crash: per_second = 3.0; break;
        default: break;
    }
    // The added second gives zero-length events (such as fixed-length drums) a nonzero cost equal
    // to their weight.
    return per_second * (e.length + 1.0);
}
