#include "app/program.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/asset_check.h"
#include "app/capture.h"
#include "app/data_dir.h"
#include "app/game_session.h"
#include "app/gl_window.h"
#include "app/launcher.h"
#include "app/options.h"
#include "app/player.h"
#include "app/shell.h"
#include "app/start_up.h"
#include "base/load_timing.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/clipboard_keeper.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/show_seek.h"

#ifndef TALVERA_VERSION
#define TALVERA_VERSION "0"
#endif

namespace {

const char* const window_title = " =       Talvera - Okrim 2009 = ";

// Takes the pending messages one by one; with none pending, one idle pass. Returns the quit code.
int message_loop() {
    for (;;) {
        window_message message;
        if (g_process_end.requested) return g_process_end.exit_code;
        if (window_poll(&message)) {
            window_procedure(message);
            continue;
        }
        // SIGINT or SIGTERM leaves as escape does, without the fade, in place of the next frame.
        if (const int signalled = process_end_signal_code()) leave_show(signalled);
        else idle_pass();
    }
}

// The launcher's choice, or 1280 x 720 windowed when the dialog is off. An unattended run has
// nobody to answer the dialog, so it takes the defaults instead of waiting for ever.
// Returns -1 to go on, or the exit code when the user quit (0) or no dialog could be shown (1).
int choose_screen() {
    if (!g_config.show_dialog || running_unattended()) {
        if (g_config.show_dialog)
            std::fprintf(stderr, "talvera: unattended run: no settings dialog, 1280x720 windowed\n");
        g_screen = launcher_default_settings();
        return -1;
    }
    std::vector<display_mode> system_modes;
    for (const window_display_mode& m : window_display_modes())
        system_modes.push_back(display_mode{m.width, m.height});
    const std::vector<display_mode> modes = display_modes_filter(system_modes);
    switch (run_launcher(modes, g_screen)) {
    case launcher_outcome::quit:
        return 0;
    case launcher_outcome::no_display:
        // The dialog has said why; without a display there is no window for the show either.
        return 1;
    case launcher_outcome::run:
        return -1;
    }
    return -1;
}

}  // namespace

int talvera_main(int argc, char** argv) {
    // The clipboard's helper (platform/clipboard_keeper.h) is this program started again.
    if (argc >= 2 && std::strcmp(argv[1], clipboard_keeper_option) == 0)
        return clipboard_keeper_main(argc >= 3 ? argv[2] : nullptr);
    command_line options;
    std::string error;
    if (!options_parse(argc, argv, options, error)) {
        std::fprintf(stderr, "talvera: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(options_help_text(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("talvera %s\n", TALVERA_VERSION);
        return 0;
    }

    if (g_config.defaults) {
        g_config.show_dialog = true;
        g_config.fade_rate = 0.8;
        g_config.soundtrack = true;
        g_config.mode_word = 1;
        g_config.music_sync = true;
    }
    options_apply_switches(options, g_config);
    if (!data_dir_enter(options.data_dir)) return 1;
    if (options.check_assets) return check_assets() ? 0 : 1;
    if (g_config.mode_word == -1 &&
        !game_session_open({options.record_input, options.replay_input, options.game_trace}))
        return 1;
    if (options.capture) {
        // A capture runs in a window of its own size, without the launcher and without real
        // time: the clock is the frame number, so the music is neither played nor followed.
        g_config.show_dialog = false;
        g_clock.fixed_fps = options.fps;
        capture_request request;
        request.output = options.capture_output;
        if (!capture_prepare_output(request)) return 1;
    }

    // A real-time run writes its frame times through the player; a capture writes its own.
    if (!options.capture && !player_open(options.frame_times)) {
        game_session_close();
        return 1;
    }

    const int launcher_code = choose_screen();
    if (launcher_code >= 0) {
        player_close();
        return launcher_code;
    }
    // From the window on, a signal ends the show or the capture the orderly way (the launcher's
    // dialog before it still ends at once).
    process_end_watch_signals();
    options_apply_screen(options, g_screen);
    if (options.capture) g_screen.fullscreen = false;

    if (!create_gl_window(window_title, g_screen.window_width, g_screen.window_height, 32,
                          g_screen.fullscreen)) {
        game_session_close();
        player_close();
        return g_process_end.exit_code;
    }
    game_session_start();
    if (options.load_report) load_report_print(stdout, load_time_seconds);
    if (options.capture) {
        capture_request request;
        request.output = options.capture_output;
        request.fps = options.fps;
        request.from = options.from;
        request.to = options.to;
        request.frame_times = options.frame_times;
        const int code = run_capture(request);
        game_session_close();
        release_gl_window();
        return code;
    }
    if (options.has_start && !show_seek_to(options.start)) {
        game_session_close();
        player_close();
        release_gl_window();
        return 2;
    }
    const int code = message_loop();
    game_session_close();
    player_close();
    // The middle-button records put on the clipboard at the end of the closing fade stay there
    // after the program has ended.
    clipboard_keep_after_exit();
    release_gl_window();
    return code;
}
