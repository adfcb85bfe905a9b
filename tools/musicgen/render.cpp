#include "tools/musicgen/render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <thread>

#include "tools/musicgen/dsp.h"

std::vector<float> score_mix(const score& whole, double from_seconds, double seconds, int threads) {
    const int64_t frames = int64_t(std::llround(seconds * sample_rate));
    // Notes are moved so the buffer starts at `from_seconds`; a note that ends long before
    // (its tails included) is left out.
    score s;
    for (note_event e : whole.events) {
        e.start -= from_seconds;
        if (e.start + e.length + 12.0 < 0) continue;
        s.events.push_back(e);
    }
    const std::vector<float> duck = duck_curve_build(s.events, frames);
    threads = std::max(1, threads);

    // Split the voices by cost, heaviest first onto the lighter thread; ties by event order.
    std::vector<size_t> order(s.events.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return voice_cost(s.events[a]) > voice_cost(s.events[b]);
    });
    std::vector<std::vector<size_t>> share(static_cast<size_t>(threads));
    std::vector<double> load(size_t(threads), 0.0);
    for (size_t i : order) {
        const size_t t = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        share[t].push_back(i);
        load[t] += voice_cost(s.events[i]);
    }
    std::vector<mix_bus> buses;
    buses.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) buses.emplace_back(frames);
    auto work = [&](int t) {
        auto& mine = share[size_t(t)];
        std::sort(mine.begin(), mine.end());
        for (size_t i : mine) voice_render(s.events[i], buses[size_t(t)], duck);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (auto& th : pool) th.join();

    mix_bus& sum = buses[0];
    for (int t = 1; t < threads; ++t) {
        const mix_bus& b = buses[size_t(t)];
        for (size_t i = 0; i < sum.dry.size(); ++i) sum.dry[i] += b.dry[i];
        for (size_t i = 0; i < sum.reverb.size(); ++i) sum.reverb[i] += b.reverb[i];
        for (size_t i = 0; i < sum.echo.size(); ++i) sum.echo[i] += b.echo[i];
    }
    // Dotted-eighth echoes at about 120 beats per minute; they feed the reverb a little.
    echo_process(sum.echo, sum.dry, sum.reverb, 0.375f, 0.42f, 0.25f);
    reverb_process(sum.reverb, sum.dry, reverb_settings{});
    return std::move(sum.dry);
}

namespace {

// Second-order high pass at 28 Hz: rumble below the music costs headroom and nothing else.
void low_cut(std::vector<float>& stereo) {
    for (int c = 0; c < 2; ++c) {
        svf f;
        f.set(28.0f, 0.7071f);
        for (size_t n = c; n < stereo.size(); n += 2) stereo[n] = f.process(stereo[n]).high;
    }
}

}  // namespace

master_report master_loudness(std::vector<float>& stereo, double target_lufs, float ceiling_db,
                              size_t measure_from, size_t measure_to) {
    low_cut(stereo);
    const float ceiling = db_gain(ceiling_db);
    if (measure_to == 0) measure_to = stereo.size() / 2;
    auto measure = [&](const std::vector<float>& v) {
        return loudness_integrated(v.data() + 2 * measure_from, measure_to - measure_from);
    };
    // The limiter takes some loudness away, so the gain is found in a few rounds.
    double gain_db = target_lufs - measure(stereo);
    std::vector<float> trial;
    for (int round = 0; round < 3; ++round) {
        trial = stereo;
        const float g = db_gain(float(gain_db));
        for (float& x : trial) x *= g;
        limiter_process(trial, ceiling, 0.12f);
        const double got = measure(trial);
        if (std::fabs(got - target_lufs) < 0.1) break;
        gain_db += target_lufs - got;
    }
    stereo.swap(trial);
    return {measure(stereo), peak_abs(stereo)};
}

master_report master_peak(std::vector<float>& stereo, float peak_db) {
    low_cut(stereo);
    const float p = peak_abs(stereo);
    if (p > 0) {
        const float g = db_gain(peak_db) / p;
        for (float& x : stereo) x *= g;
    }
    return {loudness_integrated(stereo), peak_abs(stereo)};
}
