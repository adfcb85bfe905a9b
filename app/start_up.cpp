#include "app/start_up.h"

#include "platform/gl_api.h"

#include <malloc.h>

#include <cstring>

#include "base/input_state.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "game/part_game.h"
#include "platform/window.h"
#include "render/render_context.h"
#include "render/compositor.h"
#include "render/render_target.h"
#include "scenes/scene_table.h"
#include "sequence/clock.h"
#include "sequence/diagnostics.h"
#include "sequence/dispatcher.h"
#include "sequence/state_recorder.h"

parts* loading_slot = nullptr;
double load_time_seconds = 0;
void (*start_up_loading_shown)() = nullptr;

namespace {

// Blocks of this size and more come from mmap and go back to the system when freed.
constexpr int mmap_threshold_bytes = 1 << 20;

// Redraws the loading screen while the loaders report progress (only with the defaults switch).
void draw_loading_progress(double fraction) {
    if (!loading_slot) return;
    double step = fraction * 0.567;
    loading_slot->run_frame(&step, g_render, &g_frame_state);
    window_swap();
}

}  // namespace

bool run_start_up() {
    // A show that loops for days keeps the size of its first pass. glibc raises its threshold
    // for blocks taken from mmap to the largest such block freed so far (up to 32 MB), so the
    // large passing blocks of a frame (the software renderer's among them) that the first pass
    // took from mmap come from the heap later and leave it fragmented: the peak resident size
    // of a looping show grew by 5 to 10 % after its first pass (by 0 to 4 % with this fixed
    // threshold, in three passes at 160x90 on Mesa's software renderer). Only a looping show
    // pays the system calls for those blocks.
    if (g_config.loop) mallopt(M_MMAP_THRESHOLD, mmap_threshold_bytes);
    if (g_config.state_loading) read_state_file(state_file_name);
    scene_carry = 0;
    g_render.progress_hook = g_config.defaults ? draw_loading_progress : nullptr;

    glGetError();

    const int32_t w = g_screen.render_width, h = g_screen.render_height;
    // The scenes draw into target 0: four samples a pixel when the launcher's "Antialiased" is
    // ticked (the default), one when it is not.
    compositor_targets_create(g_render, w, h, g_screen.antialias ? 4 : 0);
    // Creating a target leaves its resolve framebuffer bound; the loading screen draws on the window.
    bind_screen(g_render);

    debug_text.clear();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const double load_start = timer_seconds();

    // The loads read sequence_mode from this record; the first scene frame replaces it.
    static frame_state loading_state;
    loading_state = frame_state{};
    loading_state.sequence_mode = g_config.mode_word == -1 ? 0 : 1;
    g_render.current_frame_state = &loading_state;

    // The loading picture goes on screen before any scene loads.
    loading_slot = make_loading_screen();
    loading_slot->load_scene(g_render);
    if (g_process_end.requested) return false;
    double no_step = 0;
    loading_slot->run_frame(&no_step, g_render, &loading_state);
    window_swap();
    if (start_up_loading_shown) start_up_loading_shown();

    if (g_config.mode_word != -1) {
        for (const scene_table_row& row : scene_table) {
            scene_slots[row.chain] = row.make();
            scene_slots[row.chain]->load_scene(g_render);
            // A fatal failure has shown its message: load nothing more.
            if (g_process_end.requested) return false;
        }
    } else {
        glClearColor(0, 0, 0, 0);
        window_swap();
        scene_slots[0] = new part_game();
        scene_slots[0]->load_scene(g_render);
        if (g_process_end.requested) return false;
        // The game plays its own music, which the clock does not follow; the pointer steers.
        g_config.music_sync = false;
        window_cursor_show(false);
    }

    // A capture's clock is its frame number: it neither plays nor follows the music.
    if (g_config.mode_word != -1 && g_config.soundtrack && g_clock.fixed_fps == 0) start_soundtrack();
    if (g_process_end.requested) return false;
    if (g_config.asset_report) write_asset_report(timer_seconds() - load_start);
    load_time_seconds = timer_seconds() - load_start;

    // The loads leave a render target's resolve framebuffer bound; the first scene frame saves
    // and restores its draw buffer, which is only valid on the window.
    bind_screen(g_render);

    // The loaders' decoding buffers, freed on the heap, go back to the system.
    malloc_trim(0);
    clock_start();
    if (g_config.frame_log) open_frame_log(frame_log_file_name, frame_log_seconds);

    frame_state& fs = g_frame_state;
    fs.mark_pos[0] = fs.mark_pos[1] = fs.mark_pos[2] = 0;
    std::memset(fs.active, 0, sizeof fs.active);
    std::memset(fs.finished, 0, sizeof fs.finished);
    fs.active[chain_video] = 1;
    return true;
}
