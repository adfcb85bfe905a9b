// The program's build switches in one record, with the shipped values, and the screen settings
// that the launcher (or the command line) chooses before the window opens.
//
// Use: g_config is read everywhere the show asks "is this switched on"; only the entry point
// changes it, from the command line (app/options.h) and from the defaults switch, before the
// window opens. The music-sync switch is the one exception: the clock clears it for good near
// the end of the music. g_screen is written by the launcher or the entry point and read by
// start-up, the scenes and the compositor. Main thread only.
#pragma once

#include <cstdint>

// What the rest of the program reads once the launcher has run.
struct launcher_settings {
    int32_t window_width = 0, window_height = 0;  // client size, and the full-screen mode's size
    int32_t render_width = 0, render_height = 0;  // size of the render targets and the viewport
    bool fullscreen = false;
    bool antialias = true;
    bool force_16_9 = true;
};

struct show_config {
    bool show_dialog = true;       // the launcher dialog is shown before the window opens
    bool defaults = false;         // forces dialog, soundtrack, sync and sequence on; fade 0.8/s
    bool soundtrack = true;        // the soundtrack is loaded, played and followed
    bool music_sync = true;        // the time step is nudged towards the music; cleared near its end
    int32_t mode_word = 1;         // 1 = the show, -1 = the game
    int32_t start_jump = -4;       // 1..5 move the clock at the first frame; -4 = no jump
    double fade_rate = 2.5;        // closing fade level per second
    bool state_recording = false;  // records the chain flags per frame into "state.txt"
    bool state_loading = false;    // reads "state.txt" at start-up and enables the seek keys
    bool asset_report = false;     // writes the asset report after loading
    bool frame_log = false;        // keeps and writes the frame-rate log
    bool font = true;              // builds the outline font once the context is ready
    bool loop = false;             // the show starts again from 0 at its end (--loop)

    // Development overrides from the command line; none is set in the shipped program.
    double clock_speed = 1.0;      // the counter runs this many times faster (--speed)
};

extern show_config g_config;
// The window and render sizes and the launcher's options (the launcher or --no-launcher fill
// it, the command line may override it).
extern launcher_settings g_screen;
