// Keeps the clipboard's text alive after the program has ended. On X11 the clipboard is a
// promise, not a copy: the program that set the text must answer every request for it, and when
// it exits the text is gone. The keeper is a small helper process, this same program started
// again with `--keep-clipboard SECONDS`, that takes the CLIPBOARD selection over and serves the
// text until another program takes the selection, the display closes or SECONDS pass, as the
// X11 clipboard tools do.
//
// Use: the program calls clipboard_keep_after_exit (platform/window.h) once its show is over;
// that hands the text it put on the clipboard to clipboard_keeper_start. The entry point sends
// the helper's command line to clipboard_keeper_main before anything else.
//
// The helper reads the text from standard input, opens $DISPLAY, takes the selection and writes
// "ok" (or what went wrong) on one line to standard output before it serves; its standard output
// and error then go to /dev/null, and it keeps no other file of its parent open. It answers
// TARGETS, TIMESTAMP, UTF8_STRING, STRING, TEXT and text/plain;charset=utf-8 with the whole text
// in one property (texts beyond the display's largest request are refused at the start).
//
// Failures: clipboard_keeper_start returns false with `problem` set when the helper cannot be
// started, cannot open the display or take the selection, or has not said "ok" within
// `answer_timeout` seconds (it is then killed); the caller's text is simply not kept.
// Main thread only.
#pragma once

#include <string>

constexpr const char* clipboard_keeper_option = "--keep-clipboard";
constexpr double clipboard_keep_seconds = 60;   // how long the text outlives the program
constexpr double keeper_answer_timeout = 20;    // from start to "ok", on a loaded machine

// Starts `program` (this program's own binary) as the keeper of `text` for `seconds` and waits
// until it owns the selection. The helper is not waited for: once this program has ended, init
// reaps it. Its process id goes to *helper_pid when given (a failed helper has been reaped).
bool clipboard_keeper_start(const char* program, const std::string& text, double seconds,
                            double answer_timeout, std::string& problem, int* helper_pid = nullptr);

// The helper's whole life; `seconds_text` is the argument after the option. Returns the exit
// code: 0 after serving (until the selection was taken, the display closed or the time passed),
// 1 when it could not start serving, 2 for a bad argument.
int clipboard_keeper_main(const char* seconds_text);
