/*
 * Drives the frame dispatcher against a fake platform, with every scene slot holding a
 * recording_scene that logs each call into the fixture's calls vector. frame() advances the fake
 * time, runs one dispatch and reports the exit code once the process has been asked to end. The
 * tests cover chain order and per-frame resets, the end of the show past 401 s, the escape fade
 * with its falling volume and clipboard write, start jumps, leaving at once with a signal code,
 * and closing the window. Globals such as demo_clock, g_shell and g_config are set directly before
 * each frame.
 */
#include <vector>

#include "fake_platform.h"
#include "platform/window.h"
#include "render/render_context.h"

namespace {

// Records every call the dispatcher makes.
struct call_record {
    int slot;
    // Pointer identity shows that every scene receives the same frame_dt and g_frame_state;
    // dt_value snapshots the step at call time.
    double* dt;
    frame_state* state;
    double dt_value;
};
// run_frame's signature is fixed by parts, so the log is reached through this global. It is set in
// SetUp and nulled in TearDown; a scene running outside a test would dereference null.
std::vector<call_record>* g_calls = nullptr;

class recording_scene : public parts {
public:
    explicit recording_scene(int slot) : slot_(slot) {}
    void run_frame(double* dt, render_context&, frame_state* state) override {
        g_calls->push_back({slot_, dt, state, *dt});
    }
    void load_scene(render_context&) override {}

private:
    int slot_;
};

class dispatcher_test : public fake_platform_test {
protected:
    std::vector<call_record> calls;

    void SetUp() override {
        fake_platform_test::SetUp();
        g_calls = &calls;
        for (int i = 0; i < chain_count; ++i) scene_slots[i] = new recording_scene(i);
        fake.set_music(0.0, 500.0);
        clock_start();
    }
    void TearDown() override {
        fake_platform_test::TearDown();
        g_calls = nullptr;
    }
    // One frame whose raw step is dt; returns the exit code if the process ended, else -1.
    int frame(double dt) {
        fake.advance(dt);
        EXPECT_TRUE(dispatch_frame());
        return ended_code();
    }
};

TEST_F(dispatcher_test, scenes_run_in_chain_order_with_the_shared_arguments) {
    // With music_sync off, demo_clock advances by the raw step, 0.02 here.
    g_config.music_sync = false;
    g_shell.right_button = true;
    g_frame_state.cam_pos[1] = 3;
    g_frame_state.fire = 1;
    ASSERT_EQ(frame(0.02), -1);
    ASSERT_EQ(calls.size(), size_t(chain_count));
    for (int i = 0; i < chain_count; ++i) {
        EXPECT_EQ(calls[i].slot, i);
        EXPECT_EQ(calls[i].dt, &frame_dt);
        EXPECT_EQ(calls[i].state, &g_frame_state);
    }
    EXPECT_EQ(g_dispatch.frame_counter, 1);
    // Inputs set before the frame come back reset: cam_pos[1] goes from 3 and fire from 1 to 0.
    // The right button is copied from the shell.
    EXPECT_EQ(g_frame_state.sequence_mode, 1);
    EXPECT_EQ(g_frame_state.right_button, 1);
    EXPECT_EQ(g_frame_state.cam_pos[1], 0.0);
    EXPECT_EQ(g_frame_state.fire, 0);
    EXPECT_NEAR(demo_clock, 0.02, 1e-9);
}

TEST_F(dispatcher_test, show_ends_only_above_401_s) {
    g_config.music_sync = false;
    demo_clock = 400.99;
    // 401.0 exactly continues.
    ASSERT_EQ(frame(0.01), -1);
    EXPECT_DOUBLE_EQ(demo_clock, 400.99 + 0.01);
    EXPECT_LE(demo_clock, 401.0 + 1e-12);
    demo_clock = 401.0;
    ASSERT_EQ(frame(0.0), -1);

    EXPECT_EQ(frame(0.001), 0);
    EXPECT_EQ(fake.calls.back(), "close");
    EXPECT_TRUE(fake.clipboard.empty());  // no fade, no clipboard
    // Once the show has ended, a further call runs no scene and leaves the clock alone.
    const size_t scene_calls = calls.size();
    const double clock = demo_clock;
    EXPECT_EQ(frame(0.5), 0);
    EXPECT_EQ(calls.size(), scene_calls);
    EXPECT_EQ(demo_clock, clock);
}

TEST_F(dispatcher_test, escape_at_100_s_fades_the_volume_and_ends_past_100_3996) {
    g_config.music_sync = false;
    debug_text = "Cam :0,0,0  \n";
    demo_clock = 100.0;
    key_down[vk_escape] = 1;
    // Escape starts the fade at the clock of this pass, 100.0. Later passes with the key still
    // held must leave fade_start unchanged.
    idle_pass();  // the first pass that sees escape starts the fade at this frame's clock
    const double start = g_shell.fade_start;
    ASSERT_TRUE(g_shell.closing);

    int code = -1;
    double clock_at_end = 0;
    // Up to 5000 steps of 0.0001 s (0.5 s in all). The end must fall within one step after 0.3996
    // s of fade.
    for (int i = 0; i < 5000 && code < 0; ++i) {
        fake.advance(0.0001);
        idle_pass();  // escape still held: the fade must not restart
        if (g_process_end.requested) {
            code = ended_code();
            clock_at_end = demo_clock;
        }
        EXPECT_EQ(g_shell.fade_start, start);
    }
    ASSERT_EQ(code, 0);
    EXPECT_GT(clock_at_end - start, 0.3996);
    EXPECT_LT(clock_at_end - start, 0.3996 + 0.00011);
    // Volume fell from 255 to 0 without ever rising.
    ASSERT_FALSE(fake.volumes.empty());
    EXPECT_GE(fake.volumes.front(), 254);
    EXPECT_EQ(fake.volumes.back(), 0);
    for (size_t i = 1; i < fake.volumes.size(); ++i) EXPECT_LE(fake.volumes[i], fake.volumes[i - 1]);
    ASSERT_EQ(fake.clipboard.size(), 1u);
    EXPECT_EQ(fake.clipboard[0], "Cam :0,0,0  \n");
    EXPECT_EQ(fake.calls.back(), "close");
}

TEST_F(dispatcher_test, fade_level_threshold) {
    struct fade_case {
        double clock;
        bool ends;
    };
    // With fade_start at 100, a clock of 100.3996 continues and 100.39961 ends. The show ends only
    // once the elapsed fade exceeds 0.3996 s.
    const fade_case cases[] = {{100.2, false}, {100.3996, false}, {100.39961, true}, {100.5, true}};
    g_config.music_sync = false;
    for (const fade_case& c : cases) {
        SCOPED_TRACE(c.clock);
        g_process_end = process_end_state{};
        g_shell.closing = true;
        g_shell.fade_start = 100.0;
        demo_clock = c.clock;
        EXPECT_EQ(frame(0.0), c.ends ? 0 : -1);
        // Slots found null after a case are refilled, so the next case again runs a full chain.
        for (int i = 0; i < chain_count; ++i)
            if (!scene_slots[i]) scene_slots[i] = new recording_scene(i);
    }
    // The third argument scales the elapsed time and the result is clamped to 0..1. One second at
    // 0.8 gives 0.8, two seconds at 2.5 give 5, clamped to 1, and a clock before the start gives
    // 0.
    EXPECT_EQ(closing_fade_level(100.0, 100.0, 0.8), 0.0);
    EXPECT_NEAR(closing_fade_level(101.0, 100.0, 0.8), 0.8, 1e-12);
    EXPECT_EQ(closing_fade_level(99.0, 100.0, 2.5), 0.0);
    EXPECT_EQ(closing_fade_level(102.0, 100.0, 2.5), 1.0);
}

TEST_F(dispatcher_test, fade_without_soundtrack_makes_no_sound_call) {
    g_config.soundtrack = false;
    g_shell.closing = true;
    g_shell.fade_start = 0.0;
    // With no soundtrack the fade ends on this frame without touching sound. The clipboard is
    // still written once.
    EXPECT_EQ(frame(0.5), 0);
    EXPECT_EQ(fake.sound_calls, 0);
    EXPECT_EQ(fake.clipboard.size(), 1u);  // written even when empty
}

TEST_F(dispatcher_test, escape_while_minimised_starts_the_fade_without_advancing) {
    g_shell.window_active = false;
    demo_clock = 50.0;
    key_down[vk_escape] = 1;
    fake.advance(0.5);
    idle_pass();
    // While the window is inactive, escape starts the fade at 50.0. The fake's 0.5 s advance
    // neither moves the clock nor runs a scene.
    EXPECT_TRUE(g_shell.closing);
    EXPECT_EQ(g_shell.fade_start, 50.0);
    EXPECT_EQ(demo_clock, 50.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(dispatcher_test, start_jump_moves_clock_and_music_on_the_first_frame_only) {
    struct jump_case {
        int word;
        double clock;  // after the first frame, whose raw step is 0
        bool music_moved;
    };
    // Words 1 to 5 jump to fixed start times. Words 0 and 7 keep the clock at 0 but still set the
    // music position, and negative words do neither.
    const jump_case cases[] = {{1, 32.2, true},  {2, 74.1, true}, {3, 130.0, true},
                               {4, 209.0, true}, {5, 296.88, true}, {0, 0.0, true},
                               {7, 0.0, true},   {-1, 0.0, false}, {-4, 0.0, false}};
    for (const jump_case& c : cases) {
        SCOPED_TRACE(c.word);
        g_config.start_jump = c.word;
        g_config.music_sync = false;
        g_dispatch.frame_counter = 0;
        demo_clock = 0;
        fake.positions_set.clear();
        calls.clear();
        ASSERT_EQ(frame(0.0), -1);
        EXPECT_DOUBLE_EQ(demo_clock, c.clock);
        EXPECT_EQ(fake.positions_set.size(), c.music_moved ? 1u : 0u);
        if (c.music_moved) {
            // Music position is the clock in samples at 44100 per second; for 32.2 s that is
            // 1420020.
            EXPECT_EQ(fake.positions_set[0].second, uint32_t(int64_t(c.clock * 44100)));
        }
        // The chain flags are not touched: the scenes still run from the first one.
        EXPECT_EQ(calls.size(), size_t(chain_count));
        // A second zero-step frame neither jumps again nor sets the music position again.
        ASSERT_EQ(frame(0.0), -1);
        EXPECT_DOUBLE_EQ(demo_clock, c.clock);
        EXPECT_EQ(fake.positions_set.size(), c.music_moved ? 1u : 0u);
    }
}

// What SIGINT and SIGTERM do to a show: leave as the end of the fade does (records to the
// clipboard, the sound closed) at once, with the signal's exit code; nothing once it is ending.
TEST_F(dispatcher_test, leaving_at_once_is_the_end_of_the_fade_without_the_fade) {
    debug_text = "Cam :1,2,3  \n";
    demo_clock = 100.0;
    // Ends at once with the given code: the debug text goes to the clipboard, the sound is closed
    // and no volume fade is made.
    leave_show(143);
    EXPECT_EQ(ended_code(), 143);
    ASSERT_EQ(fake.clipboard.size(), 1u);
    EXPECT_EQ(fake.clipboard[0], "Cam :1,2,3  \n");
    EXPECT_EQ(fake.calls.back(), "close");
    EXPECT_TRUE(fake.volumes.empty()) << "no fade";
    // Once the show is ending, a second request keeps the first code, 143, and writes no second
    // clipboard entry.
    leave_show(130);
    EXPECT_EQ(ended_code(), 143);
    EXPECT_EQ(fake.clipboard.size(), 1u);
}

TEST_F(dispatcher_test, closing_the_window_posts_quit_without_clipboard) {
    window_message close;
    close.kind = window_message_kind::close;
    // A close message ends with code 0 and, unlike escape or leave_show, writes nothing to the
    // clipboard.
    window_procedure(close);
    EXPECT_EQ(ended_code(), 0);
    EXPECT_TRUE(fake.clipboard.empty());
}

}  // namespace
