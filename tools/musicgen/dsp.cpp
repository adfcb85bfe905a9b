/*
 * Audio effects and a loudness meter for the music generator, working on float buffers at
 * sample_rate. reverb_process feeds a predelay and four allpass diffusers into eight damped delay
 * lines mixed through shared feedback. echo_process is a two-line echo that crosses sides and also
 * fills a reverb send. Both add into their outputs, so callers must size them (two entries per
 * input frame for stereo) and clear them first. loudness_integrated gates 400 ms blocks of
 * weighted energy, and limiter_process holds stereo peaks under a ceiling in place.
 */
#include "tools/musicgen/dsp.h"


namespace {

// Delay line with a power-of-two ring buffer.
struct delay_line {
    std::vector<float> buffer;
    uint32_t mask = 0, write = 0;
    explicit delay_line(int max_samples) {
        // Rounds up to the smallest power of two holding max_samples + 2, e.g. 1931 → 2048, so a
        // mask can replace the modulo.
        uint32_t size = 1;
        while (size < uint32_t(max_samples) + 2) size <<= 1;
        buffer.assign(size, 0.0f);
        mask = size - 1;
    }
    // write wraps freely around 2^32, and masking stays correct because the buffer size divides
    // 2^32.
    void push(float x) { buffer[write++ & mask] = x; }
    // tap(0) is the newest sample; tap(k) is the one pushed k pushes earlier.
    float tap(int samples_ago) const { return buffer[(write - 1 - uint32_t(samples_ago)) & mask]; }
};

struct allpass {
    delay_line line;
    int length;
    float gain;
    allpass(int n, float g) : line(n), length(n), gain(g) {}
    float process(float x) {
        // Read before this sample's push, so the loop delays by exactly `length` samples.
        float delayed = line.tap(length - 1);
        float v = x + gain * delayed;
        line.push(v);
        return delayed - gain * v;
    }
};

}  // namespace

void reverb_process(const std::vector<float>& mono_in, std::vector<float>& stereo_out,
                    const reverb_settings& settings) {
    constexpr int lines = 8;
    const int base[lines] = {1931, 2213, 2503, 2767, 3049, 3331, 3593, 3877};
    int length[lines];
    float gain[lines];
    std::vector<delay_line> taps;
    one_pole_lp damp[lines];
    for (int i = 0; i < lines; ++i) {
        // The gain makes a line fall by 60 dB over decay_seconds: each trip multiplies by
        // 10^(-3·L/(T·rate)), and T·rate/L trips give 10^-3.
        length[i] = int(base[i] * settings.size);
        gain[i] = std::pow(10.0f, -3.0f * length[i] / (settings.decay_seconds * sample_rate));
        taps.emplace_back(length[i]);
        damp[i].set(settings.damping_hz);
    }
    // At least one sample, so tap(predelay - 1) stays in range. It is read after the push, so a
    // predelay of 1 passes input straight through.
    const int predelay = std::max(1, int(settings.predelay_seconds * sample_rate));
    delay_line pre(predelay);
    allpass diffusers[4] = {allpass(142, 0.7f), allpass(107, 0.7f), allpass(379, 0.6f),
                            allpass(277, 0.6f)};
    // Input and output sign patterns are orthogonal so the two channels decorrelate.
    const float in_sign[lines] = {1, -1, 1, -1, 1, -1, 1, -1};
    const float left_sign[lines] = {1, 1, -1, -1, 1, 1, -1, -1};
    const float right_sign[lines] = {1, -1, -1, 1, 1, -1, -1, 1};
    const float out_scale = 0.35f;
    const size_t frames = mono_in.size();
    float x[lines];
    for (size_t n = 0; n < frames; ++n) {
        pre.push(mono_in[n]);
        float in = pre.tap(predelay - 1);
        for (auto& d : diffusers) in = d.process(in);
        float sum = 0;
        for (int i = 0; i < lines; ++i) {
            // Line outputs are read before this sample's pushes, so line i delays by length[i]
            // samples.
            x[i] = damp[i].process(taps[i].tap(length[i] - 1)) * gain[i];
            sum += x[i];
        }
        float left = 0, right = 0;
        // Subtracting 2/N of the sum from every line is an orthogonal (Householder) mix. Feedback
        // then neither grows nor loses energy by mixing, only through gain[i] and the damping.
        const float house = sum * (2.0f / lines);
        for (int i = 0; i < lines; ++i) {
            left += left_sign[i] * x[i];
            right += right_sign[i] * x[i];
            // The input enters every line at half level with alternating sign.
            taps[i].push(x[i] - house + in_sign[i] * in * 0.5f);
        }
        stereo_out[2 * n] += left * out_scale;
        stereo_out[2 * n + 1] += right * out_scale;
    }
}

void echo_process(const std::vector<float>& mono_in, std::vector<float>& stereo_out,
                  std::vector<float>& reverb_send, float delay_seconds, float feedback,
                  float reverb_amount) {
    const int length = std::max(1, int(delay_seconds * sample_rate));
    delay_line left(length), right(length);
    one_pole_lp tone_left, tone_right, low_left, low_right;
    tone_left.set(4500.0f);
    tone_right.set(4500.0f);
    low_left.set(250.0f);
    low_right.set(250.0f);
    for (size_t n = 0; n < mono_in.size(); ++n) {
        float out_left = left.tap(length - 1);
        float out_right = right.tap(length - 1);
        // The first echo starts on the left and every repeat crosses over.
        float fb_left = tone_left.process(out_right);
        // Subtracting a low-passed copy keeps what lies above 250 Hz. With the 4500 Hz filter
        // before it, each repeat is band-limited further.
        fb_left -= low_left.process(fb_left);
        float fb_right = tone_right.process(out_left);
        fb_right -= low_right.process(fb_right);
        // Only the left line takes the dry input, and each line is fed by the other's output, so
        // repeats alternate sides.
        left.push(mono_in[n] + feedback * fb_left);
        right.push(feedback * fb_right);
        stereo_out[2 * n] += out_left;
        stereo_out[2 * n + 1] += out_right;
        // Both sides' echoes go to the send, added to what is already there.
        reverb_send[n] += (out_left + out_right) * reverb_amount;
    }
}

namespace {

struct biquad {
    // Transposed direct form II with coefficients already divided by a0, so a0 is taken as 1.
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double process(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf, then a high pass) for this sample rate.
void k_weighting(biquad& shelf, biquad& high_pass) {
    double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    // The bilinear transform's prewarped frequency for this sample rate.
    double k = std::tan(M_PI * f0 / sample_rate);
    double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / sample_rate);
    a0 = 1.0 + k / q + k * k;
    high_pass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

double loudness_integrated(const std::vector<float>& stereo) {
    return loudness_integrated(stereo.data(), stereo.size() / 2);
}

double loudness_integrated(const float* stereo, size_t frames) {
    const size_t step = sample_rate / 10;  // 100 ms; a block is four steps (400 ms)
    // One extra slot takes the partial last step.
    std::vector<double> step_energy(frames / step + 1, 0.0);
    biquad shelf[2], high_pass[2];
    for (int c = 0; c < 2; ++c) k_weighting(shelf[c], high_pass[c]);
    for (size_t n = 0; n < frames; ++n) {
        double e = 0;
        for (int c = 0; c < 2; ++c) {
            double y = high_pass[c].process(shelf[c].process(stereo[2 * n + c]));
            e += y * y;
        }
        step_energy[n / step] += e;
    }
    std::vector<double> blocks;
    // Blocks start every step and so overlap by three steps, and only whole blocks count. With 350
    // ms of audio, frames / step is 3, no block exists, and the result is -70.
    for (size_t i = 0; i + 4 <= frames / step; ++i) {
        double e = step_energy[i] + step_energy[i + 1] + step_energy[i + 2] + step_energy[i + 3];
        // Mean square per frame, with both channels' energy summed.
        blocks.push_back(e / double(4 * step));
    }
    auto lufs = [](double mean_square) { return -0.691 + 10.0 * std::log10(mean_square + 1e-30); };
    double sum = 0;
    size_t count = 0;
    for (double b : blocks)
        if (lufs(b) > -70.0) { sum += b; ++count; }
    if (count == 0) return -70.0;
    // The relative gate sits 10 LU under the mean of the blocks that passed; the second pass
    // averages the blocks above both gates.
    const double relative_gate = lufs(sum / count) - 10.0;
    sum = 0;
    count = 0;
    for (double b : blocks)
        if (lufs(b) > -70.0 && lufs(b) > relative_gate) { sum += b; ++count; }
    return count ? lufs(sum / count) : -70.0;
}

void limiter_process(std::vector<float>& stereo, float ceiling, float release_seconds) {
    const size_t frames = stereo.size() / 2;
    const size_t window = size_t(0.003 * sample_rate);
    std::vector<float> need(frames);
    for (size_t n = 0; n < frames; ++n) {
        float p = std::max(std::fabs(stereo[2 * n]), std::fabs(stereo[2 * n + 1]));
        // This gain brings the louder channel exactly to the ceiling: a peak of 1.2 under a 0.9
        // ceiling needs 0.75.
        need[n] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Minimum of the needed gain over the next `window` samples, by running minima within
    // blocks of `window` samples from both ends (van Herk / Gil-Werman): three passes, no search.
    std::vector<float> from_start(frames), to_end(frames), ahead(frames);
    for (size_t b = 0; b < frames; b += window) {
        const size_t e = std::min(frames, b + window);
        float m = 1.0f;
        for (size_t n = b; n < e; ++n) from_start[n] = m = std::min(m, need[n]);
        m = 1.0f;
        for (size_t n = e; n-- > b;) to_end[n] = m = std::min(m, need[n]);
    }
    for (size_t n = 0; n < frames; ++n) {
        const size_t last = std::min(frames - 1, n + window - 1);
        // The window n…n+window-1 spans at most two blocks. to_end covers its part in n's block
        // and from_start[last] the rest, so two lookups suffice.
        ahead[n] = std::min(to_end[n], from_start[last]);
    }
    // Slow recovery, then a moving average over the same window: every sample of the average
    // covers the sample it is applied to, so the ceiling holds exactly.
    const float recover = 1.0f - std::exp(-1.0f / (release_seconds * sample_rate));
    float held = 1.0f;
    for (size_t n = 0; n < frames; ++n) {
        // The gain drops at once to what is needed ahead, then climbs back toward 1 with a time
        // constant of release_seconds.
        held = std::min(ahead[n], held + (1.0f - held) * recover);
        ahead[n] = held;
    }
    double running = 0;
    for (size_t n = 0; n < frames; ++n) {
        running += ahead[n];
        if (n >= window) running -= ahead[n - window];
        // The first window - 1 samples are averaged over fewer entries.
        const double count = double(std::min(n + 1, window));
        float g = float(running / count);
        // The min with need[n] guarantees this frame reaches the ceiling even where the average
        // lags.
        g = std::min(g, need[n]);
        // The clamp only catches the last rounding of the product.
        stereo[2 * n] = std::clamp(stereo[2 * n] * g, -ceiling, ceiling);
        stereo[2 * n + 1] = std::clamp(stereo[2 * n + 1] * g, -ceiling, ceiling);
    }
}
