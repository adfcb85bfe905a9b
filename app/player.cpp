#include "app/player.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/frame_times.h"
#include "app/screenshot.h"
#include "app/shell.h"
#include "base/input_state.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/window.h"
#include "render/compositor.h"
#include "render/overlay_panel.h"
#include "render/render_context.h"
#include "render/target_slots.h"
#include "render/window_picture.h"
#include "scenes/scene_table.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/show_seek.h"

player_state g_player;

namespace {

// A paused show draws nothing new; this keeps its idle passes from spinning a core.
constexpr std::chrono::milliseconds paused_pass_rest{10};

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool show_mode() { return g_config.mode_word != -1; }

// Whether a window is open to draw in (the unit tests run the idle pass without one).
bool window_open_now() {
    int w = 0, h = 0;
    window_drawable_size(&w, &h);
    return w > 0 && h > 0;
}

// Draws the next frames at `scale` of the full render size: the render size changes and the
// compositor's targets are made again at it.
void render_scale_apply(double scale) {
    int w = 0, h = 0;
    render_scale_size(g_player.full_width, g_player.full_height, scale, &w, &h);
    g_player.render_scale = scale;
    if (w == g_screen.render_width && h == g_screen.render_height) return;
    g_screen.render_width = w;
    g_screen.render_height = h;
    compositor_targets_resize(g_render, w, h, g_screen.antialias ? 4 : 0, picture_slot,
                              second_output_slot, glow_slot, blur_slot);
}

// A frame has been drawn onto the window at the render size: keep it, count it, note it.
void frame_drawn() {
    if (window_open_now()) window_picture_keep(g_screen.render_width, g_screen.render_height);
    const double now = steady_seconds();
    fps_meter_add(g_player.fps, now);
    ++g_player.frames_shown;
    double music = -1, music_end = 0;
    if (!g_config.soundtrack || !music_times(&music, &music_end)) music = -1;
    const double interval = g_player.last_shown < 0 ? 0 : (now - g_player.last_shown) * 1000.0;
    frame_times_note_shown(g_player.frames_shown, demo_clock, running_scene_name(), interval, music,
                           g_player.render_scale);
    g_player.last_shown = now;
    // The frame after a pause or a first frame says nothing about the pace.
    if (g_player.scale_choice.automatic && interval > 0 && !g_player.paused && window_open_now()) {
        const double budget = render_scale_budget_ms(window_refresh_hz());
        const double scale = render_scale_auto_step(g_player.scale_auto, now, interval, budget);
        if (scale != g_player.render_scale) render_scale_apply(scale);
    }
}

// Shows frame k of the 60-per-second grid while paused.
void show_paused_frame(long long k) {
    const long long last = first_frame_at(show_end_clock - 1.0 / seek_fps, seek_fps);
    if (k < 1) k = 1;
    if (k > last) k = last;
    if (show_frame_at(k)) frame_drawn();
}

void full_screen_toggle() {
    const bool want = !window_full_screen();
    if (!window_set_full_screen(want))
        std::fprintf(stderr, "talvera: the window could not switch %s\n",
                     want ? "to full screen" : "back from full screen");
    g_screen.fullscreen = window_full_screen();
}

void screenshot_take() {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!window_picture_read(rgb, &width, &height)) return;
    std::string path, error;
    if (screenshot_save(pictures_folder(), demo_clock, rgb.data(), width, height, path, error)) {
        std::printf("talvera: screenshot %s\n", path.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "talvera: cannot write the screenshot %s\n", error.c_str());
    }
}

void overlay_draw(int window_w, int window_h) {
    info_overlay_values v;
    v.clock = demo_clock;
    v.scene = running_scene_name();
    v.fps = fps_meter_rate(g_player.fps, steady_seconds());
    v.render_width = g_player.full_width ? g_player.full_width : g_screen.render_width;
    v.render_height = g_player.full_height ? g_player.full_height : g_screen.render_height;
    v.render_scale = g_player.render_scale;
    overlay_panel_draw(g_render, info_overlay_lines(v), window_w, window_h);
}

}  // namespace

bool player_open(const std::string& frame_times_file) {
    g_player = player_state{};
    return frame_times_file.empty() || frame_times_open(frame_times_file, true);
}

void player_render_scale_start(const render_scale_choice& choice) {
    g_player.scale_choice = choice;
    g_player.scale_auto = render_scale_auto{};
    g_player.full_width = g_screen.render_width;
    g_player.full_height = g_screen.render_height;
    int w = 0, h = 0;
    render_scale_size(g_player.full_width, g_player.full_height, choice.scale, &w, &h);
    g_player.render_scale = choice.scale;
    g_screen.render_width = w;
    g_screen.render_height = h;
}

void player_close() {
    frame_times_close();
    window_picture_release();
}

void player_pause(bool paused) {
    if (paused == g_player.paused) return;
    g_player.paused = paused;
    // The time spent paused is not a frame's.
    g_player.last_shown = -1;
    clock_hold(paused);
}

void player_seek(double t) {
    if (g_player.paused)
        show_paused_frame(first_frame_at(t, seek_fps));
    else
        show_seek_to(t);
}

void player_keys() {
    // Two presses between frames toggle twice: the state is as before.
    if (key_presses_take(vk_f1) % 2) g_player.overlay = !g_player.overlay;
    if (key_presses_take(vk_f11) % 2) full_screen_toggle();
    if (key_presses_take(vk_f12)) g_player.screenshot_wanted = true;
    if (!show_mode()) return;
    // Space is the game's fire; only the show pauses.
    if (key_presses_take(vk_space) % 2 && !g_shell.closing) player_pause(!g_player.paused);
    const int forward = key_presses_take(vk_period), back = key_presses_take(vk_comma);
    if (g_player.paused && forward != back)
        show_paused_frame(show_frame_nearest(demo_clock) + forward - back);
}

void player_frame_end(bool drew) {
    if (drew && !g_process_end.requested) frame_drawn();
    if (g_player.paused) std::this_thread::sleep_for(paused_pass_rest);
    int window_w = 0, window_h = 0;
    window_drawable_size(&window_w, &window_h);
    if (window_w <= 0 || window_h <= 0 || g_process_end.requested) return;
    if (g_player.screenshot_wanted) {
        g_player.screenshot_wanted = false;
        screenshot_take();
    }
    // The frame drawn at the render size fills a window of that size as it is.
    if (!drew || window_w != g_screen.render_width || window_h != g_screen.render_height)
        window_picture_show(window_w, window_h);
    if (g_player.overlay) overlay_draw(window_w, window_h);
}
