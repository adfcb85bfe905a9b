// The keyboard and mouse state that the window procedure writes and the dispatcher, the scenes
// and the game read: which keys are held, which were pressed since their reader last looked, the
// mouse flags and clicks, the closing-fade flag, and the middle-button records that go to the
// clipboard when the show is left with escape.
//
// Held state and presses are kept apart because a frame can be slow: a key pressed and released
// between two frames is no longer held when the next frame looks, but its press is still counted
// here until the reader takes it. Readers that act once per press (escape, the seek keys, the
// player's keys, the game's fire and refill) take the presses; readers that act while a key is
// down (steering, rapid fire) read the held state.
//
// Use: only the window procedure (app/shell.cpp) and the dispatcher's closing fade write it;
// everyone else reads, and the reader of a press takes it. Plain values, nothing fails. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

// Indexed by virtual-key code: 1 while the key is held. Escape is 0x1B, F1 0x70.
extern uint8_t key_down[256];
// Indexed by virtual-key code: presses not yet taken by their reader (at most 255).
extern uint8_t key_presses[256];
constexpr int vk_return = 0x0D;
constexpr int vk_control = 0x11;
constexpr int vk_escape = 0x1B;
constexpr int vk_space = 0x20;
constexpr int vk_page_up = 0x21;
constexpr int vk_page_down = 0x22;
constexpr int vk_left = 0x25;
constexpr int vk_up = 0x26;
constexpr int vk_right = 0x27;
constexpr int vk_down = 0x28;
constexpr int vk_f1 = 0x70;
constexpr int vk_f11 = 0x7A;
constexpr int vk_f12 = 0x7B;
constexpr int vk_comma = 0xBC;
constexpr int vk_period = 0xBE;

// Counts one press of a key (saturating).
void key_press_note(int key);
// The presses of a key since the last call, and forgets them.
int key_presses_take(int key);

// Middle-button records, three lines per click; put on the clipboard when the closing fade ends.
extern std::string debug_text;

struct shell_state {
    bool window_active = true;   // false while the window is minimised
    bool right_button = false;   // true while the right mouse button is held
    bool left_button = false;    // true while the left mouse button is held
    int left_presses = 0;        // left-button presses not yet taken by the game's controls
    int right_presses = 0;       // right-button presses not yet taken by the game's controls
    double mouse_x = 0.5, mouse_y = 0.5;  // the pointer over the window, fractions 0..1
    bool mouse_moved = false;    // set by each move; the game's controls clear it when read
    bool closing = false;        // set once when the closing fade starts
    double fade_start = 0;       // demo_clock when the closing fade started
};
extern shell_state g_shell;

// A count of presses taken: returns it and sets it to 0.
int presses_take(int& count);
