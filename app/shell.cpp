/*
 * Turns window messages into the input state that the frame dispatcher and player read, and runs
 * each idle pass of the message loop. window_procedure only records: held keys in key_down,
 * counted presses through key_press_note, buttons, press counts and the mouse position in g_shell,
 * and middle-button records in debug_text. idle_pass then consumes that state in a fixed order:
 * seek keys, player keys, a frame, the escape check, the player's frame end and the swap.
 */
#include "app/shell.h"

#include <algorithm>
#include <cstdlib>

#include "app/gl_window.h"
#include "app/player.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/window.h"
#include "render/render_context.h"
#include "scenes/scene_table.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"
#include "sequence/show_seek.h"


namespace {

// gcvt's form with 6 significant digits, as the records have always been written.
std::string number_text(double v) {
    char buffer[64];
    gcvt(v, 6, buffer);
    return buffer;
}

std::string triple_text(double x, double y, double z) {
    return number_text(x) + "," + number_text(y) + "," + number_text(z);
}

// Keys whose auto-repeat moves on through the show while they are held.
bool key_repeats(int key) {
    switch (key) {
    case vk_left:
    case vk_right:
    case vk_page_up:
    case vk_page_down:
    case vk_period:
    case vk_comma:
        return true;
    default:
        return false;
    }
}

void count_press(int& presses) {
    // The count stops at 255, so further clicks before the reader takes the count are dropped.
    if (presses < 255) ++presses;
}

}  // namespace

void append_middle_button_record() {
    const frame_state& fs = g_frame_state;
    const vec3& eye = g_render.camera.eye;
    // Each line reads like "Cam :1.5,0,-2  ", and the extra " \n" after the second and third lines
    // leaves a near-empty line between records on the clipboard.
    debug_text += "Cam :" + triple_text(fs.cam_pos[0], fs.cam_pos[1], fs.cam_pos[2]) + "  \n";
    debug_text += "Pnt :" + triple_text(fs.mark_pos[0], fs.mark_pos[1], fs.mark_pos[2]) + "  \n \n";
    debug_text += "MCr :" + triple_text(eye.x, eye.y, eye.z) + "  \n \n";
}

// The seek keys of the running show: the presses since the last pass make one jump (a seek
// reruns the show from its start, so presses that pile up meanwhile do not queue more), exactly
// as a capture from 0 would show the new time.
void seek_key_pass() {
    int presses[4];
    const int keys[4] = {vk_left, vk_right, vk_page_up, vk_page_down};
    // All four counts are taken before the early return, so presses made in game mode or during
    // the closing fade are discarded rather than saved for later.
    for (int i = 0; i < 4; ++i) presses[i] = key_presses_take(keys[i]);
    if (g_config.mode_word == -1 || g_shell.closing) return;
    double starts[chain_count];
    for (int i = 0; i < chain_count; ++i) starts[i] = scene_table[i].on_screen_from;
    double target = -1;
    // Later tests overwrite earlier ones, so with several keys pressed in one pass Page Down wins
    // over Page Up, then right, then left.
    if (presses[0]) target = seek_target_back(demo_clock);
    if (presses[1]) target = seek_target_forward(demo_clock);
    if (presses[2]) target = seek_target_previous_scene(demo_clock, starts, chain_count);
    if (presses[3]) target = seek_target_next_scene(demo_clock, starts, chain_count);
    if (target >= 0) player_seek(target);
}

void idle_pass() {
    seek_key_pass();
    player_keys();
    bool go_on = true;
    const bool drawing = g_shell.window_active && !g_player.paused;
    if (drawing) go_on = dispatch_frame();
    const bool escape = key_presses_take(vk_escape) > 0 || key_down[vk_escape];
    if ((escape || !go_on) && !g_shell.closing) {
        g_shell.closing = true;
        g_shell.fade_start = demo_clock;
        // The fade runs on the clock.
        player_pause(false);
    }
    player_frame_end(drawing);
    window_swap();
}

void window_procedure(const window_message& message) {
    switch (message.kind) {
    case window_message_kind::activate:
        g_shell.window_active = !message.minimized;
        break;
    case window_message_kind::close:
        process_end_request(exit_code_done);
        break;
    case window_message_kind::key_down:
        // Masking to the low byte keeps any key code inside the 256 entries of key_down.
        key_down[message.key & 0xFF] = 1;
        // Return's own key_down entry is still set; only the press is counted as F11. A repeated
        // Alt+Enter counts nothing, since Return is not a repeating key.
        if (message.key == vk_return && message.alt && !message.repeat)
            key_press_note(vk_f11);
        else if (!message.repeat || key_repeats(message.key))
            key_press_note(message.key);
        break;
    case window_message_kind::key_up:
        key_down[message.key & 0xFF] = 0;
        break;
    case window_message_kind::size:
        resize_gl_view(message.width, message.height);
        break;
    case window_message_kind::right_down:
        g_shell.right_button = true;
        count_press(g_shell.right_presses);
        break;
    case window_message_kind::right_up:
        g_shell.right_button = false;
        break;
    case window_message_kind::middle_down:
        append_middle_button_record();
        break;
    case window_message_kind::left_down:
        g_shell.left_button = true;
        count_press(g_shell.left_presses);
        break;
    case window_message_kind::left_up:
        g_shell.left_button = false;
        break;
    case window_message_kind::mouse_move:
        // A zero-sized window would divide by zero, so the move is ignored then. Otherwise x 960
        // in a width of 1920 gives 0.5, and positions outside the window clamp to 0 or 1.
        if (message.width > 0 && message.height > 0) {
            g_shell.mouse_x = std::min(std::max(double(message.x) / message.width, 0.0), 1.0);
            g_shell.mouse_y = std::min(std::max(double(message.y) / message.height, 0.0), 1.0);
            g_shell.mouse_moved = true;
        }
        break;
    }
}

