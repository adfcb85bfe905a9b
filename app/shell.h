// The shell's input state and the window procedure: which keys are held, the mouse flags, the
// closing-fade flag, and the middle-button records that go to the clipboard when the show is
// left with escape.
//
// Use: the message loop (app/program.cpp) hands every window message to window_procedure; the
// frame dispatcher reads key_down, g_shell and debug_text between messages. Nothing here fails
// except copy_to_clipboard, which returns false. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct window_message;

// Indexed by virtual-key code: 1 while the key is held. Escape is 0x1B, F1 0x70.
extern uint8_t key_down[256];
constexpr int vk_escape = 0x1B;
constexpr int vk_f1 = 0x70;

// Middle-button records, three lines per click; put on the clipboard when the closing fade ends.
extern std::string debug_text;

struct shell_state {
    bool window_active = true;   // false while the window is minimised
    bool right_button = false;   // true while the right mouse button is held
    bool closing = false;        // set once when the closing fade starts
    double fade_start = 0;       // demo_clock when the closing fade started
    bool quit_posted = false;    // the window asked to close: the message loop ends
    int quit_code = 0;           // the exit code that goes with it
};
extern shell_state g_shell;

// One idle pass of the message loop: a frame while the window is active, the escape check
// (the closing fade starts once, at the clock of the first pass that sees escape), the buffer
// swap (also while minimised, with no frame drawn) and F1 cleared after one pass.
void idle_pass();
// Acts on one window message (activation, close, keys, size, mouse buttons).
void window_procedure(const window_message& message);
// Appends the three lines of a middle-button record: the game's steering inputs, the mark
// position and the viewer's eye, each number in gcvt's 6-digit form.
void append_middle_button_record();
// Puts the text on the system clipboard as plain text.
bool copy_to_clipboard(const char* text);
