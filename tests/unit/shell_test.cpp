/*
 * Drives window_procedure with built window_message values and checks the global state it changes:
 * the key_down table, the key_presses counts, g_shell's buttons, press counters and activity flag,
 * and the debug_text record that a middle click appends from g_frame_state and g_render.camera. It
 * also checks virtual_key_from_sdl's translation table, and options_parse feeding
 * options_apply_switches into a show_config and options_apply_screen into launcher settings. These
 * globals outlive each test, so the tests that depend on a clean start reset g_shell, key_presses,
 * g_frame_state or debug_text before or after their checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launcher.h"
#include "app/options.h"
#include "app/shell.h"
#include "base/input_state.h"
#include "base/show_config.h"
#include "platform/window.h"
#include "render/render_context.h"
#include "sequence/parts.h"

namespace {

// One middle click: the camera and mark positions as doubles, the eye as floats, and the exact
// text that the click appends.
struct record_case {
    const char* name;
    double cam[3], mark[3];
    float eye[3];
    const char* text;
};

const record_case record_cases[] = {
    {"all zero", {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
     "Cam :0,0,0  \nPnt :0,0,0  \n \nMCr :0,0,0  \n \n"},
    {"six significant digits",
     {1.5, -0.000123456789, 1234567.0},
     {100, 2.25, -7},
     {0.5f, -3.0f, 1.0f / 3.0f},
     "Cam :1.5,-0.000123457,1.23457e+06  \nPnt :100,2.25,-7  \n \nMCr :0.5,-3,0.333333  \n \n"},
};

TEST(middle_button_record, three_lines_in_gcvt_form) {
    for (const record_case& c : record_cases) {
        SCOPED_TRACE(c.name);
        debug_text.clear();
        for (int i = 0; i < 3; ++i) {
            g_frame_state.cam_pos[i] = c.cam[i];
            g_frame_state.mark_pos[i] = c.mark[i];
        }
        // The first of vec3's four values is set to 1, and the eye's three coordinates follow it;
        // only those three appear after "MCr :".
        g_render.camera.eye = vec3{1, c.eye[0], c.eye[1], c.eye[2]};
        window_message m;
        m.kind = window_message_kind::middle_down;
        window_procedure(m);
        EXPECT_EQ(debug_text, c.text);
        // The second click comes without clearing debug_text, and the expected text holds the
        // record twice, so the handler appends.
        window_procedure(m);
        EXPECT_EQ(debug_text, std::string(c.text) + c.text);  // records accumulate
    }
    debug_text.clear();
    g_frame_state = frame_state{};
}

TEST(window_procedure, keys_buttons_and_activation) {
    window_message m;
    m.kind = window_message_kind::key_down;
    m.key = 0x41;
    window_procedure(m);
    EXPECT_EQ(key_down[0x41], 1);
    m.kind = window_message_kind::key_up;
    window_procedure(m);
    EXPECT_EQ(key_down[0x41], 0);

    m.kind = window_message_kind::right_down;
    window_procedure(m);
    EXPECT_TRUE(g_shell.right_button);
    m.kind = window_message_kind::right_up;
    window_procedure(m);
    EXPECT_FALSE(g_shell.right_button);

    m.kind = window_message_kind::activate;
    // An activate message with minimized set leaves the window inactive; the same message without
    // it makes the window active again.
    m.minimized = true;
    window_procedure(m);
    EXPECT_FALSE(g_shell.window_active);
    m.minimized = false;
    window_procedure(m);
    EXPECT_TRUE(g_shell.window_active);
}

// A press is counted for its reader even when the release follows before anybody looked;
// auto-repeats count only for the keys that move through the show.
TEST(window_procedure, presses_are_counted_until_taken) {
    // Counts left by earlier tests are cleared, because each case below expects exactly one or
    // zero.
    for (auto& k : key_presses) k = 0;
    g_shell = shell_state{};
    struct press_case {
        const char* name;
        int key;
        bool repeat, alt;
        int counted_key;  // the key whose press it counts as, 0 for none
    };
    const press_case cases[] = {
        {"escape", vk_escape, false, false, vk_escape},
        {"space", vk_space, false, false, vk_space},
        {"space repeating", vk_space, true, false, 0},
        {"F12 repeating", vk_f12, true, false, 0},
        {"right arrow repeating", vk_right, true, false, vk_right},
        {"'.' repeating", vk_period, true, false, vk_period},
        {"Alt+Enter", vk_return, false, true, vk_f11},
        {"Enter", vk_return, false, false, vk_return},
    };
    for (const press_case& c : cases) {
        SCOPED_TRACE(c.name);
        window_message m;
        m.kind = window_message_kind::key_down;
        m.key = c.key;
        m.repeat = c.repeat;
        m.alt = c.alt;
        window_procedure(m);
        m.kind = window_message_kind::key_up;
        window_procedure(m);
        // The release has already cleared the held state, but the press must still be waiting in
        // the count below.
        EXPECT_EQ(key_down[c.key], 0);
        // Every one of the 256 keys is taken. Taking empties a count, so any stray count from an
        // earlier case would fail here. Alt+Enter counts as F11, not Return, and repeats of space
        // or F12 count for nothing.
        for (int key = 0; key < 256; ++key) EXPECT_EQ(key_presses_take(key), c.counted_key != 0 && key == c.counted_key ? 1 : 0) << key;
    }
    window_message m;
    // Three full left clicks, each released before anything reads the counter.
    for (int i = 0; i < 3; ++i) {
        m.kind = window_message_kind::left_down;
        window_procedure(m);
        m.kind = window_message_kind::left_up;
        window_procedure(m);
    }
    m.kind = window_message_kind::right_down;
    window_procedure(m);
    EXPECT_FALSE(g_shell.left_button);
    // presses_take returns the count and resets it: 3 the first time, 0 the second.
    EXPECT_EQ(presses_take(g_shell.left_presses), 3);
    EXPECT_EQ(presses_take(g_shell.left_presses), 0);
    EXPECT_EQ(presses_take(g_shell.right_presses), 1);
    g_shell = shell_state{};
}

TEST(virtual_keys, sdl_keys_map_to_the_program_codes) {
    // SDL key codes: letters and digits are their ASCII characters, escape 27, F1 0x4000003A.
    struct key_case {
        int32_t sdl;
        int vk;
    };
    // The backquote has no program code and maps to 0, the same value virtual_key_from_sdl returns
    // for an unmapped key.
    const key_case cases[] = {{27, 0x1B},  {'a', 0x41}, {'z', 0x5A},         {'0', 0x30},
                              {'9', 0x39}, {' ', 0x20}, {0x4000003A, 0x70},  {0x40000045, 0x7B},
                              {0x40000050, 0x25},       {0x40000052, 0x26},  {'`', 0}};
    for (const key_case& c : cases) EXPECT_EQ(virtual_key_from_sdl(c.sdl), c.vk) << c.sdl;
}

struct options_case {
    std::vector<const char*> args;
    bool ok;
};

TEST(options, parse_and_apply) {
    const char* argv[] = {"talvera", "--no-launcher", "--size", "800x450", "--jump", "3",
                          "--mute", "--game", "--fullscreen", "--speed", "4", "--no-antialias", "--loop"};
    command_line cl;
    std::string error;
    // 13 is the length of argv above, counting the program name.
    ASSERT_TRUE(options_parse(13, argv, cl, error)) << error;
    show_config config;
    options_apply_switches(cl, config);
    EXPECT_FALSE(config.show_dialog);
    EXPECT_EQ(config.start_jump, 3);
    EXPECT_FALSE(config.soundtrack);
    // --game makes mode_word -1; with no options it is 1.
    EXPECT_EQ(config.mode_word, -1);
    EXPECT_EQ(config.clock_speed, 4.0);
    EXPECT_TRUE(config.loop);
    launcher_settings screen = launcher_default_settings();
    options_apply_screen(cl, screen);
    EXPECT_EQ(screen.window_width, 800);
    EXPECT_EQ(screen.window_height, 450);
    // --size sets the render size as well as the window size.
    EXPECT_EQ(screen.render_width, 800);
    EXPECT_EQ(screen.render_height, 450);
    EXPECT_TRUE(screen.fullscreen);
    EXPECT_FALSE(screen.antialias);

    // No options: everything as shipped.
    const char* bare[] = {"talvera"};
    ASSERT_TRUE(options_parse(1, bare, cl, error));
    show_config shipped;
    options_apply_switches(cl, shipped);
    EXPECT_TRUE(shipped.show_dialog);
    EXPECT_TRUE(shipped.soundtrack);
    EXPECT_TRUE(shipped.music_sync);
    EXPECT_EQ(shipped.mode_word, 1);
    EXPECT_EQ(shipped.start_jump, -4);
    EXPECT_EQ(shipped.fade_rate, 2.5);
    EXPECT_FALSE(shipped.state_recording || shipped.state_loading || shipped.asset_report ||
                 shipped.frame_log || shipped.defaults || shipped.loop);
}

TEST(options, malformed_options_are_refused_by_name) {
    // Each list breaks one rule: --size with no value, a size without "x", a zero width, three
    // dimensions, a jump that is not a number, a negative speed, and an unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {"talvera", "--size"},          {"talvera", "--size", "800"},
        {"talvera", "--size", "0x600"}, {"talvera", "--size", "800x600x2"},
        {"talvera", "--jump", "two"},   {"talvera", "--speed", "-1"},
        {"talvera", "--frobnicate"},
    };
    for (const auto& args : bad) {
        command_line cl;
        std::string error;
        EXPECT_FALSE(options_parse(int(args.size()), args.data(), cl, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
