// The game's controls: devices to controls, controls through the frame record to the lane and
// pull-back the game computes, and the recording's text form with its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/game_input.h"
#include "game/game_rules.h"
#include "sequence/parts.h"

namespace {

// The round trip from controls through the frame record and frame input into the game state must
// not depend on the window size. For each of four sizes the lane must equal steer within 1e-12 and
// the pull-back must be 20 times pull, so pull 0.5 gives 10.
TEST(game_input, controls_reach_the_full_lane_and_pull_back_whatever_the_window) {
    struct window_case {
        int w, h;
    };
    for (const window_case& win : {window_case{1280, 720}, window_case{1920, 1080}, window_case{640, 360},
                                   window_case{1366, 768}}) {
        for (double steer : {0.0, 0.25, 0.5, 1.0}) {
            for (double pull : {0.0, 0.5, 1.0}) {
                game_controls c;
                c.steer = steer;
                c.pull = pull;
                // Fire and refill are derived from steer and pull so that each flag takes both
                // values across the loop: steer 0.5 and 1.0 fire, and only pull 1.0 refills.
                c.fire = steer > 0.3;
                c.refill = pull > 0.7;
                frame_state fs;
                game_controls_to_frame(c, win.w, win.h, fs);
                // The same record is passed as both frame_state arguments.
                const game_frame_input in = game_frame_input_from(fs, fs, win.w, win.h);
                EXPECT_EQ(in.fire, c.fire);
                EXPECT_EQ(in.right_button, c.refill);
                game_state s;
                double dt = 1.0 / 60;
                // Only the lane and pull-back that game_frame_begin takes from the input are
                // checked here, not what the rest of a frame would do with them.
                game_frame_begin(s, in, &dt);
                EXPECT_NEAR(s.lane, steer, 1e-12) << win.w << "x" << win.h;
                EXPECT_NEAR(s.pull_back, 20 * pull, 1e-9) << win.w << "x" << win.h;
            }
        }
    }
}

TEST(game_input, the_device_that_moved_last_steers) {
    // The steering state carries over from call to call, so each sample starts from the steer and
    // pull the previous one left.
    game_steering steering;
    game_devices d;
    // The mouse sets the lane and the pull-back where it stands.
    d.mouse_moved = true;
    d.mouse_x = 0.8;
    d.mouse_y = 0.25;
    game_controls c = game_controls_sample(steering, d, 0.1);
    EXPECT_DOUBLE_EQ(c.steer, 0.8);
    EXPECT_DOUBLE_EQ(c.pull, 0.25);
    // A resting mouse leaves the keys in charge: one range per second.
    d.mouse_moved = false;
    d.key_left = true;
    d.key_down = true;
    // Starting from the mouse's 0.8 and 0.25, 0.1 s of key_left lowers steer by 0.1 to 0.7, and
    // key_down raises pull by 0.1 to 0.35.
    c = game_controls_sample(steering, d, 0.1);
    EXPECT_NEAR(c.steer, 0.7, 1e-12);
    EXPECT_NEAR(c.pull, 0.35, 1e-12);
    // Held at the ends.
    for (int i = 0; i < 20; ++i) c = game_controls_sample(steering, d, 0.1);
    EXPECT_EQ(c.steer, 0);
    EXPECT_EQ(c.pull, 1);
    // A stick inside its dead zone does nothing; a full one moves as fast as a key.
    d = game_devices{};
    d.stick_x = 0.15;
    c = game_controls_sample(steering, d, 0.1);
    EXPECT_EQ(c.steer, 0);
    // A full stick_x for 0.1 s raises steer by the key's full 0.1. The stick_y of -0.6 lowers pull
    // by only 0.05 in the same time, which is less than 0.6 of a key's rate.
    d.stick_x = 1;
    d.stick_y = -0.6;
    c = game_controls_sample(steering, d, 0.1);
    EXPECT_NEAR(c.steer, 0.1, 1e-12);
    EXPECT_NEAR(c.pull, 1 - 0.05, 1e-12);
    // The mouse moving again takes over at once.
    d.mouse_moved = true;
    d.mouse_x = 0.5;
    d.mouse_y = 0;
    // The stick is zeroed as well, so the new values can only come from the mouse.
    d.stick_x = d.stick_y = 0;
    c = game_controls_sample(steering, d, 0.1);
    EXPECT_DOUBLE_EQ(c.steer, 0.5);
    EXPECT_DOUBLE_EQ(c.pull, 0);
}

// Any of the mouse's left button, the fire key, the pad button or a deeply pressed trigger fires,
// while a trigger at 0.4 does not and one at 0.9 does.
TEST(game_input, every_fire_control_fires_and_the_right_button_refills) {
    struct fire_case {
        const char* name;
        game_devices d;
        bool fire;
    };
    game_devices none, left, key, pad, trigger_half, trigger_deep;
    left.mouse_left = true;
    key.key_fire = true;
    pad.pad_fire = true;
    trigger_half.trigger = 0.4;
    trigger_deep.trigger = 0.9;
    const fire_case cases[] = {
        {"nothing", none, false},      {"left button", left, true},        {"space or ctrl", key, true},
        {"south button", pad, true},   {"a light touch of a trigger", trigger_half, false},
        {"a trigger pressed", trigger_deep, true},
    };
    for (const fire_case& c : cases) {
        // Each case gets a fresh steering state, so no case's sample can affect the next.
        game_steering steering;
        EXPECT_EQ(game_controls_sample(steering, c.d, 0.01).fire, c.fire) << c.name;
    }
    game_steering steering;
    game_devices right;
    right.mouse_right = true;
    // The right button only refills and is not a fire control. Both samples use the same steering
    // state.
    EXPECT_TRUE(game_controls_sample(steering, right, 0.01).refill);
    EXPECT_FALSE(game_controls_sample(steering, right, 0.01).fire);
}

// Presses are counted between frames by the window procedure; the frame sees how many there
// were and whether the button is still down.
TEST(game_input, every_press_fires_even_when_it_ends_between_two_frames) {
    struct frame_devices {
        bool held;
        int presses;
    };
    struct press_case {
        const char* name;
        std::vector<frame_devices> frames;
        const char* fire;  // the fire control per frame
    };
    // In "two taps between the same two frames", two presses reported in frame 0 give 1010: the
    // first fires at once, an off frame follows, and the second fires in frame 2. "A tap, then a
    // hold" gives 1011: the extra press inserts one off frame, then the hold fires on. "Let go and
    // pressed again while held" likewise shows 0 in frame 2.
    const press_case cases[] = {
        {"a held button fires from its press until its release", {{true, 1}, {true, 0}, {true, 0}, {false, 0}}, "1110"},
        {"a tap between two frames", {{false, 1}, {false, 0}}, "10"},
        {"two taps between the same two frames", {{false, 2}, {false, 0}, {false, 0}, {false, 0}}, "1010"},
        {"taps in two frames in a row", {{false, 1}, {false, 1}, {false, 0}}, "101"},
        {"let go and pressed again while held", {{true, 1}, {true, 0}, {true, 1}, {true, 0}}, "1101"},
        {"a tap, then a hold", {{true, 2}, {true, 0}, {true, 0}, {true, 0}}, "1011"},
    };
    for (const press_case& c : cases) {
        game_steering steering;
        std::string fire;
        // Devices are rebuilt for every frame, so pending presses must live in the steering state:
        // the frame after a count of 2 reports 0, yet the second press still fires.
        for (const frame_devices& f : c.frames) {
            game_devices d;
            d.mouse_left = f.held;
            d.fire_presses = f.presses;
            fire += game_controls_sample(steering, d, 0.1).fire ? '1' : '0';
        }
        EXPECT_EQ(fire, c.fire) << c.name;
    }
}

// Six clicks that all land between the same two frames: the rules shoot six times.
TEST(game_input, six_clicks_between_two_frames_shoot_six_volleys) {
    game_steering steering;
    game_state state;
    game_sounds sounds;
    int volleys = 0;
    // Sixty frames of 1/30 s cover two seconds. The six presses arrive only in frame 30 and the
    // button is never held, so each press must still become its own volley in a later frame.
    for (int k = 0; k < 60; ++k) {
        game_devices d;
        if (k == 30) d.fire_presses = 6;  // after a second, when the first shot is ready
        const game_controls c = game_controls_sample(steering, d, 1.0 / 30);
        frame_state fs;
        // Each frame's controls pass through the frame record and game_frame as they would in
        // play.
        game_controls_to_frame(c, 1280, 720, fs);
        double dt = 1.0 / 30;
        game_frame(state, game_frame_input_from(fs, fs, 1280, 720), &dt, sounds);
        // fired is read once per frame, so a count of six means six separate frames fired within
        // the 30 frames after the presses.
        if (state.fired) ++volleys;
    }
    EXPECT_EQ(volleys, 6);
}

TEST(game_input, a_right_click_between_two_frames_refills) {
    game_steering steering;
    game_devices d;
    // A press counted since the last frame refills even though mouse_right is not held. The next
    // sample, with no press and nothing held, does not refill.
    d.refill_presses = 1;
    EXPECT_TRUE(game_controls_sample(steering, d, 0.01).refill);
    d.refill_presses = 0;
    EXPECT_FALSE(game_controls_sample(steering, d, 0.01).refill);
}

TEST(game_input, a_recording_reads_back_the_exact_steps_and_controls) {
    std::string text = game_input_header_line();
    std::vector<game_input_frame> written;
    // The step has more digits than a double keeps and changes slightly every frame. The read
    // values are compared with EXPECT_EQ, so the text must carry every bit of each double.
    double step = 0.0123456789012345678;
    for (int i = 0; i < 50; ++i) {
        game_input_frame f;
        f.step = step;
        // The fractional part of i times 0.137 spreads steer over [0, 1), and 1/(i+3) gives pull
        // values in (0, 1/3] that are not short decimals.
        f.controls.steer = (i * 0.137) - int(i * 0.137);
        f.controls.pull = 1.0 / (i + 3);
        f.controls.fire = i % 3 == 0;
        f.controls.refill = i % 7 == 0;
        written.push_back(f);
        text += game_input_line(f);
        step = step * 1.0000001 + 1e-9;
    }
    std::vector<game_input_frame> read;
    std::string error;
    // The file name only prefixes error messages, as the refusal test shows.
    ASSERT_TRUE(game_input_parse(text, "run.txt", read, error)) << error;
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].step, written[i].step) << i;
        EXPECT_EQ(read[i].controls.steer, written[i].controls.steer) << i;
        EXPECT_EQ(read[i].controls.pull, written[i].controls.pull) << i;
        EXPECT_EQ(read[i].controls.fire, written[i].controls.fire) << i;
        EXPECT_EQ(read[i].controls.refill, written[i].controls.refill) << i;
    }
}

TEST(game_input, a_bad_recording_is_refused_naming_the_file_and_line) {
    const std::string header = game_input_header_line();
    const struct bad_case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "run.txt: the file is empty"},
        {"another file", "hello\n0.1 0.5 0 0 0\n", "run.txt line 1: not a recording"},
        {"header only", header, "run.txt line 2: the recording holds no frames"},
        {"cut short", header + "0.1 0.5 0 0 0\n0.1 0.5 0", "run.txt line 3: the line has no end"},
        {"too few fields", header + "0.1 0.5 0 0 0\n0.1 0.5 0 1\n", "run.txt line 3: expected 5 fields"},
        {"too many fields", header + "0.1 0.5 0 0 0 7\n", "run.txt line 2: expected 5 fields"},
        {"not a number", header + "0.1 half 0 0 0\n", "run.txt line 2: \"half\" is not a number"},
        {"a step backwards", header + "-0.1 0.5 0 0 0\n", "run.txt line 2: the step must be"},
        {"a step that is no number", header + "nan 0.5 0 0 0\n", "run.txt line 2: \"nan\" is not a number"},
        {"steer beyond the track", header + "0.1 1.5 0 0 0\n", "run.txt line 2: steer and pull"},
        {"fire neither 0 nor 1", header + "0.1 0.5 0 2 0\n", "run.txt line 2: fire and refill"},
        {"an empty line", header + "0.1 0.5 0 0 0\n\n", "run.txt line 3: expected 5 fields"},
    };
    for (const bad_case& c : cases) {
        std::vector<game_input_frame> frames;
        std::string error;
        EXPECT_FALSE(game_input_parse(c.text, "run.txt", frames, error)) << c.name;
        // rfind at position 0 checks that the message begins with the expected text, so any detail
        // after it is free to vary.
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.name << ": " << error;
    }
    std::vector<game_input_frame> frames;
    std::string error;
    // For a path that cannot be opened, the message is the path followed by the system's error
    // text.
    EXPECT_FALSE(game_input_read("/nonexistent/run.txt", frames, error));
    EXPECT_EQ(error, "/nonexistent/run.txt: cannot be opened: No such file or directory");
    // Windows line ends are read like Unix ones.
    EXPECT_TRUE(game_input_parse(std::string(game_input_header) + "\r\n0.1 0.5 0 1 0\r\n", "run.txt", frames, error))
        << error;
}

}  // namespace
