#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <string>
#include <thread>

#include "app/options.h"
#include "base/load_timing.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void busy_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A texture read inside the 3DS import counts as texture time only, and no second is counted
// twice: the phases together never exceed the time that passed.
TEST(load_timing, nested_phases_count_exclusively) {
    g_load_timing = load_timing{};
    const auto start = std::chrono::steady_clock::now();
    {
        const load_phase_timer model(load_phase::model_3ds);
        busy_for(0.02);
        {
            const load_phase_timer texture(load_phase::textures);
            busy_for(0.03);
        }
        busy_for(0.02);
    }
    {
        const load_phase_timer effect(load_phase::effects);
        busy_for(0.01);
    }
    const double elapsed = seconds_since(start);
    const double model = g_load_timing.seconds[int(load_phase::model_3ds)];
    const double texture = g_load_timing.seconds[int(load_phase::textures)];
    const double effect = g_load_timing.seconds[int(load_phase::effects)];
    EXPECT_GE(model, 0.04);
    EXPECT_GE(texture, 0.03);
    EXPECT_GE(effect, 0.01);
    // Counting the texture inside the model too would add its time a second time.
    EXPECT_LE(model + texture + effect, elapsed);
    EXPECT_EQ(g_load_timing.calls[int(load_phase::model_3ds)], 1);
    EXPECT_EQ(g_load_timing.calls[int(load_phase::textures)], 1);
    EXPECT_EQ(g_load_timing.calls[int(load_phase::effects)], 1);
    EXPECT_EQ(g_load_timing.calls[int(load_phase::meshes)], 0);
    EXPECT_EQ(g_load_timing.seconds[int(load_phase::meshes)], 0.0);
}

TEST(load_timing, report_and_frame_times_options) {
    const char* argv[] = {"talvera", "--capture", "out", "--frame-times", "times.txt", "--load-report"};
    command_line cl;
    std::string error;
    ASSERT_TRUE(options_parse(6, argv, cl, error)) << error;
    EXPECT_TRUE(cl.load_report);
    // A path of the user's is taken from where the program was started.
    EXPECT_EQ(cl.frame_times, (std::filesystem::current_path() / "times.txt").string());
    const char* missing[] = {"talvera", "--frame-times"};
    EXPECT_FALSE(options_parse(2, missing, cl, error));
    EXPECT_NE(error.find("--frame-times"), std::string::npos) << error;
}

}  // namespace
