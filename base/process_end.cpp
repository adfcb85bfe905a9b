#include "base/process_end.h"

#include <csignal>

process_end_state g_process_end;

namespace {

// The first signal's number, written by the handler and read by the loops.
volatile std::sig_atomic_t g_signal = 0;

void note_signal(int signal) {
    if (g_signal == 0) g_signal = signal;
}

}  // namespace

bool process_end_request(int exit_code) {
    if (g_process_end.requested) return false;
    g_process_end.requested = true;
    g_process_end.exit_code = exit_code;
    return true;
}

void process_end_watch_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the loops look at the note, nothing waits for EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int process_end_signal_code() { return g_signal ? 128 + int(g_signal) : 0; }
