// The synthesizer's building blocks: noise, band-limited oscillators, envelopes, filters, and
// the offline effects and master stage (reverb, delay, limiter, loudness meter).
//
//   saw_osc osc; osc.set(220.0f); float s = osc.next();
//   svf f; f.set(1200.0f, 0.9f); svf_out o = f.process(s);
//
// Everything runs at `sample_rate` and is deterministic: noise comes from seeded generators,
// never from the clock. Nothing here allocates per sample or can fail; the offline stages take
// whole buffers. Each object is used by one thread at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

constexpr int sample_rate = 44100;
constexpr float pi_f = 3.14159265358979f;
constexpr double two_pi = 6.283185307179586;

inline float midi_hz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float db_gain(float db) { return std::pow(10.0f, db / 20.0f); }
inline float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
inline float soft_clip(float x) { return std::tanh(x); }

// xorshift32 white noise in [-1, 1); a zero seed would stick at zero, so it is replaced.
struct noise_source {
    uint32_t state = 0x9E3779B9u;
    explicit noise_source(uint32_t seed = 1) : state(seed ? seed * 2654435761u + 1u : 0x9E3779B9u) {}
    uint32_t next_u32() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float next() { return int32_t(next_u32()) * (1.0f / 2147483648.0f); }
    float unit() { return (next_u32() >> 8) * (1.0f / 16777216.0f); }
};

// The polynomial correction that removes most of the aliasing of a hard edge at phase 0.
inline float poly_blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct saw_osc {
    float phase = 0, dt = 0;
    void set(float hz) { dt = hz / sample_rate; if (dt > 0.45f) dt = 0.45f; }
    float next() {
        float v = 2.0f * phase - 1.0f - poly_blep(phase, dt);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

struct square_osc {
    float phase = 0, dt = 0, width = 0.5f;
    void set(float hz) { dt = hz / sample_rate; if (dt > 0.45f) dt = 0.45f; }
    float next() {
        float v = phase < width ? 1.0f : -1.0f;
        v += poly_blep(phase, dt);
        float t2 = phase - width;
        if (t2 < 0) t2 += 1.0f;
        v -= poly_blep(t2, dt);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

// Sine by phase accumulation in double so long notes keep their pitch exactly.
struct sine_osc {
    double phase = 0, dt = 0;
    void set(double hz) { dt = hz / sample_rate; }
    float next() {
        float v = float(std::sin(two_pi * phase));
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Topology-preserving state-variable filter (trapezoidal integration): stable under fast
// cutoff changes, which the filter sweeps rely on.
struct svf_out { float low, band, high; };
struct svf {
    float ic1 = 0, ic2 = 0, a1 = 1, a2 = 0, a3 = 0, k = 1.4f;
    void set(float hz, float q) {
        if (hz < 10.0f) hz = 10.0f;
        if (hz > 0.45f * sample_rate) hz = 0.45f * sample_rate;
        float g = std::tan(pi_f * hz / sample_rate);
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    svf_out process(float v0) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

struct one_pole_lp {
    float z = 0, a = 0;
    void set(float hz) { a = std::exp(-2.0f * pi_f * hz / sample_rate); }
    float process(float x) { z = x + a * (z - x); return z; }
};

// Attack is linear (no click however short), decay and release are exponential; the gate
// length is fixed at note start because the score knows every note's length. Decay and
// release times are the times to fall by 60 dB; a released voice stops 80 dB down.
struct adsr {
    float attack = 0.005f, decay = 1.0f, sustain = 0.7f, release = 1.0f;
};
struct env_gen {
    float value = 0, attack_step = 1, decay_coef = 0, sustain = 1, release_coef = 0;
    int64_t pos = 0, gate = 0;
    int stage = 0;  // 0 attack, 1 decay/sustain, 2 release
    void start(const adsr& e, double gate_seconds) {
        attack_step = 1.0f / std::max(1.0f, e.attack * sample_rate);
        decay_coef = std::exp(-6.9078f / std::max(1.0f, e.decay * sample_rate));
        release_coef = std::exp(-6.9078f / std::max(1.0f, e.release * sample_rate));
        sustain = e.sustain;
        gate = int64_t(gate_seconds * sample_rate);
        value = 0;
        pos = 0;
        stage = 0;
    }
    float next() {
        if (pos++ >= gate) stage = 2;
        if (stage == 0) {
            value += attack_step;
            if (value >= 1.0f) { value = 1.0f; stage = 1; }
        } else if (stage == 1) {
            value = sustain + (value - sustain) * decay_coef;
        } else {
            value *= release_coef;
        }
        return value;
    }
    bool finished() const { return stage == 2 && value < 1e-4f; }
};

// Feedback-delay-network reverb: a mono send in, a wide stereo tail out.
struct reverb_settings {
    float decay_seconds = 2.8f, damping_hz = 6500.0f, predelay_seconds = 0.025f, size = 1.0f;
};
void reverb_process(const std::vector<float>& mono_in, std::vector<float>& stereo_out,
                    const reverb_settings& settings);

// Ping-pong echo from a mono send into a stereo buffer (added to what is there); the delay time
// is in seconds. `reverb_send` receives a part of the echoes so they sit in the same room.
void echo_process(const std::vector<float>& mono_in, std::vector<float>& stereo_out,
                  std::vector<float>& reverb_send, float delay_seconds, float feedback,
                  float reverb_amount);

// Integrated loudness of an interleaved stereo buffer (K-weighted, gated), in LUFS.
double loudness_integrated(const std::vector<float>& stereo);
double loudness_integrated(const float* stereo, size_t frames);

// Look-ahead peak limiter over an interleaved stereo buffer: no sample leaves above `ceiling`.
void limiter_process(std::vector<float>& stereo, float ceiling, float release_seconds);

inline float peak_abs(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::fabs(x) > p ? std::fabs(x) : p;
    return p;
}
