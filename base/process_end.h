// How the program ends. Nothing calls exit from inside a frame or a loader: whoever decides that
// the program is over records the exit code here and returns, and every loop above it (start-up,
// the message loop, a capture) stops at its next check and returns to main, which releases the
// window and exits with the code.
//
// Codes: 0 for an orderly end (the end of the show, the end of the closing fade after escape,
// the close box), 1 for a fatal failure (a missing or corrupt asset, effect or soundtrack, no
// sound device, no usable GL context), 128 + the signal's number when SIGINT or SIGTERM ended
// it (130, 143). The first request wins: a failure reported while the program is already ending
// changes nothing, and its caller shows no second message box.
//
// Signals: process_end_watch_signals installs handlers for SIGINT and SIGTERM that only note the
// signal (a handler may do nothing more); the loops that run frames (the message loop, a capture)
// ask process_end_signal_code at their next check and leave as the user's own request does.
// Main thread only, but for the handlers, which run on whichever thread the signal reaches.
#pragma once

struct process_end_state {
    bool requested = false;  // the program is over; loops stop at their next check
    int exit_code = 0;       // what main returns
};
extern process_end_state g_process_end;

constexpr int exit_code_done = 0;
constexpr int exit_code_failure = 1;

// Records the end with its exit code. Returns true for the first request (the caller then shows
// its message), false when the program was already ending.
bool process_end_request(int exit_code);

// From now on SIGINT and SIGTERM are noted instead of ending the process at once. Installed
// before any library sets handlers of its own (SDL leaves a handler that is already there).
void process_end_watch_signals();
// 128 + the number of the first SIGINT or SIGTERM that has arrived (130 or 143), or 0.
int process_end_signal_code();
