#include "app/shell.h"

#include <algorithm>
#include <cstdlib>

#include "app/frame_times.h"
#include "app/gl_window.h"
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

}  // namespace

void append_middle_button_record() {
    const frame_state& fs = g_frame_state;
    const vec3& eye = g_render.camera.eye;
    debug_text += "Cam :" + triple_text(fs.cam_pos[0], fs.cam_pos[1], fs.cam_pos[2]) + "  \n";
    debug_text += "Pnt :" + triple_text(fs.mark_pos[0], fs.mark_pos[1], fs.mark_pos[2]) + "  \n \n";
    debug_text += "MCr :" + triple_text(eye.x, eye.y, eye.z) + "  \n \n";
}

// The seek keys of the running show: each press jumps once (the key is taken back), exactly as a
// capture from 0 would show the new time.
void seek_key_pass() {
    if (g_config.mode_word == -1 || g_shell.closing) return;
    double starts[chain_count];
    for (int i = 0; i < chain_count; ++i) starts[i] = scene_table[i].on_screen_from;
    double target = -1;
    if (key_down[vk_left]) target = seek_target_back(demo_clock);
    if (key_down[vk_right]) target = seek_target_forward(demo_clock);
    if (key_down[vk_page_up]) target = seek_target_previous_scene(demo_clock, starts, chain_count);
    if (key_down[vk_page_down]) target = seek_target_next_scene(demo_clock, starts, chain_count);
    for (int key : {vk_left, vk_right, vk_page_up, vk_page_down}) key_down[key] = 0;
    if (target >= 0) show_seek_to(target);
}

void idle_pass() {
    seek_key_pass();
    bool go_on = true;
    if (g_shell.window_active) go_on = dispatch_frame();
    if ((key_down[vk_escape] || !go_on) && !g_shell.closing) {
        g_shell.closing = true;
        g_shell.fade_start = demo_clock;
    }
    window_swap();
    frame_times_swapped(demo_clock, running_scene_name());
    if (key_down[vk_f1]) key_down[vk_f1] = 0;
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
        key_down[message.key & 0xFF] = 1;
        break;
    case window_message_kind::key_up:
        key_down[message.key & 0xFF] = 0;
        break;
    case window_message_kind::size:
        resize_gl_view(message.width, message.height);
        break;
    case window_message_kind::right_down:
        g_shell.right_button = true;
        break;
    case window_message_kind::right_up:
        g_shell.right_button = false;
        break;
    case window_message_kind::middle_down:
        append_middle_button_record();
        break;
    case window_message_kind::left_down:
        g_shell.left_button = true;
        break;
    case window_message_kind::left_up:
        g_shell.left_button = false;
        break;
    case window_message_kind::mouse_move:
        if (message.width > 0 && message.height > 0) {
            g_shell.mouse_x = std::min(std::max(double(message.x) / message.width, 0.0), 1.0);
            g_shell.mouse_y = std::min(std::max(double(message.y) / message.height, 0.0), 1.0);
            g_shell.mouse_moved = true;
        }
        break;
    }
}

