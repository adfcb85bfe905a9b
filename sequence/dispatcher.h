// The frame dispatcher: one call per idle pass of the message loop while the window is active.
// It advances the clock, refreshes the shared frame_state, runs every scene of the chain (or
// the game) with the frame's arguments, applies the start jump on the first frame, ends the
// process once the clock passes the end of the show, and runs the closing fade after escape.
//
// Use: dispatch_frame from the message loop; it does not swap buffers. It never returns false.
// It ends the process itself (exit code 0) at the end of the show and at the end of the fade,
// after closing the sound, releasing the window and freeing the scene in slot 0; those three
// and the clipboard go through g_dispatcher_outputs, which tests replace. Main thread only.
#pragma once

#include <cstdint>

constexpr double show_end_clock = 401.0;
constexpr float fade_out_threshold = 0.999f;

struct dispatcher_state {
    int32_t frame_counter = 0;  // 1 during the first frame
};
extern dispatcher_state g_dispatch;

struct dispatcher_outputs {
    void (*release_window)();        // release_gl_window
    bool (*copy_text)(const char*);  // copy_to_clipboard
    void (*end_process)(int code);   // std::exit; never returns in the program
};
extern dispatcher_outputs g_dispatcher_outputs;
dispatcher_outputs platform_dispatcher_outputs();

// The clock of start-jump words 1..5; any other word leaves the clock where it is (returns false).
bool start_jump_clock(int32_t word, double* clock);
// Closing fade level: clamp(rate * (clock - fade start), 0, 1).
double closing_fade_level(double clock, double fade_start, double rate);

bool dispatch_frame();
