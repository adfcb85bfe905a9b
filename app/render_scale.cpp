/*
 * Reads the render-scale option, sizes the drawing surface for a scale and picks the automatic
 * scale from frame times. The player keeps one render_scale_auto record and hands it to
 * render_scale_auto_step with each frame, along with the budget render_scale_budget_ms gives. The
 * step moves one place at a time through render_scale_steps.
 */
#include "app/render_scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double measurement_lifetime = 10;  // seconds a step's measured mean is trusted
constexpr double headroom = 0.8;             // a larger step must be expected under 80 % of the budget

}  // namespace

bool render_scale_parse(const std::string& text, render_scale_choice& out) {
    if (text == "auto") {
        out.automatic = true;
        out.scale = render_scale_steps[0];
        return true;
    }
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number, and the negated test also rejects NaN: "0.5" passes, while
    // "0.2", "1.5" and "0.5x" fail.
    if (*end != '\0' || !(v >= render_scale_min) || v > 1.0) return false;
    out.automatic = false;
    out.scale = v;
    return true;
}

void render_scale_size(int render_w, int render_h, double scale, int* w, int* h) {
    *w = std::max(16, static_cast<int>(std::lround(render_w * scale)));
    *h = std::max(16, static_cast<int>(std::lround(render_h * scale)));
}

double render_scale_budget_ms(double refresh_hz) {
    // At 60 Hz the budget is 33.3 ms, not 16.7; at 24 Hz it is 41.7 ms.
    const double floor_ms = 1000.0 / 30.0;
    return refresh_hz > 0 ? std::max(floor_ms, 1000.0 / refresh_hz) : floor_ms;
}

double render_scale_auto_step(render_scale_auto& s, double now, double frame_ms, double budget_ms) {
    if (s.window_start < 0) s.window_start = now;
    s.sum_ms += frame_ms;
    ++s.frames;
    if (now - s.window_start < 1.0) return render_scale_steps[s.step];

    const double mean = s.sum_ms / s.frames;
    s.measured_ms[s.step] = mean;
    s.measured_at[s.step] = now;
    s.window_start = now;
    s.sum_ms = 0;
    s.frames = 0;

    if (mean > budget_ms && s.step + 1 < render_scale_step_count) {
        ++s.step;
    } else if (s.step > 0) {
        // The cost is taken as proportional to the pixels. At 0.5 with a 10 ms mean, 0.75 is
        // expected at 10 x 1.5 x 1.5 = 22.5 ms, under 0.8 x 33.3 = 26.7, so the scale rises; 30 ms
        // measured at 0.75 within the last 10 s would hold it.
        const double ratio = render_scale_steps[s.step - 1] / render_scale_steps[s.step];
        double expected = mean * ratio * ratio;
        if (now - s.measured_at[s.step - 1] < measurement_lifetime)
            expected = std::max(expected, s.measured_ms[s.step - 1]);
        if (expected < budget_ms * headroom) --s.step;
    }
    return render_scale_steps[s.step];
}

bool renderer_is_software(const std::string& renderer) {
    // Each byte goes to tolower as an unsigned char, so bytes above 127 are valid arguments; any
    // of the words found anywhere in the lowered name counts.
    std::string name(renderer.size(), ' ');
    std::transform(renderer.begin(), renderer.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}
