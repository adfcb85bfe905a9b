// The render scale's option, sizes, budget and automatic choice, and the software renderer's
// names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render_scale.h"

namespace {

TEST(render_scale, option_values) {
    const struct {
        const char* text;
        bool ok, automatic;
        double scale;
    } cases[] = {
        {"auto", true, true, 1.0}, {"1", true, false, 1.0},    {"0.25", true, false, 0.25},
        {"0.6", true, false, 0.6}, {"0.2", false, false, 0},   {"1.5", false, false, 0},
        {"", false, false, 0},     {"0.5x", false, false, 0},  {"nan", false, false, 0},
        {"Auto", false, false, 0}, {"-0.5", false, false, 0},
    };
    for (const auto& c : cases) {
        render_scale_choice choice;
        EXPECT_EQ(render_scale_parse(c.text, choice), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(choice.automatic, c.automatic) << c.text;
        EXPECT_DOUBLE_EQ(choice.scale, c.scale) << c.text;
    }
}

TEST(render_scale, sizes_round_and_keep_a_floor) {
    int w = 0, h = 0;
    render_scale_size(1280, 720, 0.5, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    render_scale_size(1366, 768, 0.375, &w, &h);
    EXPECT_EQ(w, 512);  // 512.25
    EXPECT_EQ(h, 288);
    render_scale_size(40, 30, 0.25, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST(render_scale, budget_is_the_refresh_interval_or_33_ms) {
    EXPECT_NEAR(render_scale_budget_ms(60), 1000.0 / 30, 1e-9);
    EXPECT_NEAR(render_scale_budget_ms(0), 1000.0 / 30, 1e-9);
    EXPECT_NEAR(render_scale_budget_ms(24), 1000.0 / 24, 1e-9);
}

// Frames of `ms` each, shown back to back for `seconds`; the scale after each second.
struct auto_run {
    render_scale_auto state;
    double now = 0;
    std::vector<double> scales;  // the scale after each frame
    double run(double seconds, double ms, double budget = 1000.0 / 30) {
        double scale = 0;
        for (double end = now + seconds; now < end;) {
            now += ms / 1000.0;
            scale = render_scale_auto_step(state, now, ms, budget);
            scales.push_back(scale);
        }
        return scale;
    }
};

TEST(render_scale, auto_steps_down_once_a_second_until_the_frames_fit) {
    // A frame whose cost is all pixels: 80 ms at full size.
    render_scale_auto state;
    double now = 0, scale = 1, last_change = 0;
    int changes = 0;
    while (now < 8) {
        const double ms = 80 * scale * scale;
        now += ms / 1000;
        const double next = render_scale_auto_step(state, now, ms, 1000.0 / 30);
        if (next != scale) {
            EXPECT_GE(now - last_change, 1.0) << "changed to " << next << " at " << now << " s";
            last_change = now;
            ++changes;
        }
        scale = next;
    }
    EXPECT_EQ(scale, 0.5);  // 20 ms; 0.75 would take 45 ms
    EXPECT_EQ(changes, 2);
}

TEST(render_scale, auto_steps_up_when_the_larger_scale_fits_and_does_not_swing) {
    auto_run r;
    r.run(2.5, 60);  // down to 0.75, then 0.5
    ASSERT_EQ(r.state.step, 2);
    // Now a frame at 0.5 is cheap enough that 0.75 would be expected to fit by its pixels, but
    // 0.75 was measured over the budget in the last 10 s: the choice stays at 0.5.
    double scale = 0.5;
    std::vector<double> seen;
    for (int second = 0; second < 8; ++second) {
        scale = r.run(1.0, (scale == 0.75 ? 36 : 11));
        seen.push_back(scale);
    }
    for (double s : seen) EXPECT_EQ(s, 0.5);
    // A cheap stretch: back up to 1, one step a second.
    double last = 0.5;
    int steps = 0;
    for (int second = 0; second < 15 && last < 1; ++second) {
        const double s = r.run(1.0, 5);
        if (s != last) ++steps;
        last = s;
    }
    EXPECT_EQ(last, 1.0);
    EXPECT_EQ(steps, 2);
}

TEST(render_scale, auto_stays_within_its_steps) {
    auto_run r;
    EXPECT_EQ(r.run(10.0, 500), render_scale_steps[render_scale_step_count - 1]);
    auto_run fast;
    EXPECT_EQ(fast.run(10.0, 2), 1.0);
}

TEST(render_scale, software_renderers_by_name) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(renderer_is_software(c.name), c.software) << c.name;
}

}  // namespace
