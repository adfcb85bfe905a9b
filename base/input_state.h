// The keyboard and mouse state that the window procedure writes and the dispatcher, the scenes
// and the game read: which keys are held, the mouse flags, the closing-fade flag, and the
// middle-button records that go to the clipboard when the show is left with escape.
//
// Use: only the window procedure (app/shell.cpp) and the dispatcher's closing fade write it;
// everyone else reads. Plain values, nothing fails. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Indexed by virtual-key code: 1 while the key is held. Escape is 0x1B, F1 0x70.
extern uint8_t key_down[256];
constexpr int vk_escape = 0x1B;
constexpr int vk_f1 = 0x70;
constexpr int vk_page_up = 0x21;
constexpr int vk_page_down = 0x22;
constexpr int vk_left = 0x25;
constexpr int vk_right = 0x27;

// Middle-button records, three lines per click; put on the clipboard when the closing fade ends.
extern std::string debug_text;

struct shell_state {
    bool window_active = true;   // false while the window is minimised
    bool right_button = false;   // true while the right mouse button is held
    bool left_button = false;    // true while the left mouse button is held
    double mouse_x = 0.5, mouse_y = 0.5;  // the pointer over the window, fractions 0..1
    bool mouse_moved = false;    // set by each move; the game's controls clear it when read
    bool closing = false;        // set once when the closing fade starts
    double fade_start = 0;       // demo_clock when the closing fade started
};
extern shell_state g_shell;
