// The shell's input state and the window procedure: which keys are held, the mouse flags, the
// closing-fade flag, and the middle-button records that go to the clipboard when the show is
// left with escape.
//
// Use: the message loop (app/program.cpp) hands every window message to window_procedure; the
// frame dispatcher reads key_down, g_shell and debug_text between messages. Nothing here fails.
// Main thread only.
#pragma once

#include "base/input_state.h"

struct window_message;


// One idle pass of the message loop: the seek keys (arrows, Page Up, Page Down) and the player's
// keys (app/player.h), a frame while the window is active and the show is not paused, the escape
// check (the closing fade starts once, at the clock of the first pass that sees an escape press
// or a held escape; a paused show resumes for it), the player's end of frame, and the buffer
// swap (also while minimised, with no frame drawn). Each key press acts once, also a press and
// release that came between two passes.
void idle_pass();
// Acts on one window message (activation, close, keys, size, mouse buttons). A key press is
// counted for its reader (base/input_state.h); an auto-repeat counts only for the keys that
// move through the show (arrows, Page Up and Down, '.' and ','). Alt+Enter counts as F11.
void window_procedure(const window_message& message);
// Appends the three lines of a middle-button record: the game's steering inputs, the mark
// position and the viewer's eye, each number in gcvt's 6-digit form.
void append_middle_button_record();
