// The program's one window with its OpenGL context, its events, the clipboard and the
// high-resolution counter. Built on SDL2.
//
// Use: window_open creates the window and a current compatibility-profile context (double
// buffered, at least 24 depth bits and 1 alpha bit), windowed at (50, 50) with a title bar and a
// close box and no sizing border, or full screen in the requested mode. window_poll takes the
// next event as one of the window messages below; window_swap presents the back buffer;
// window_close releases everything in order.
//
// Failures: window_open shows the failure's message box itself (caption "ERROR"), releases what
// it created and returns false. A refused full-screen mode asks whether to go on windowed.
// Release failures show a message with the caption "SHUTDOWN ERROR" and do not stop the release.
// While the window is open the screen saver and monitor power-down are inhibited.
//
// The mouse arrives as its position over the window (mouse_move, with the window's client size)
// and the left, right and middle buttons. A game controller is read by polling its state.
//
// Keys arrive as the program's virtual-key codes (escape 0x1B, F1..F12 0x70..0x7B,
// '0'..'9' 0x30..0x39, 'A'..'Z' 0x41..0x5A, ...), mapped from SDL key codes in one table; keys
// without a code are dropped. A key held down long enough repeats: its further key_down messages
// say so (repeat). Every message arrives in the order the events happened, so a key pressed and
// released between two polls gives both messages.
//
// Full screen at run time (window_set_full_screen) is the desktop's full screen: the display
// keeps its mode and the window covers it; the drawable then has the screen's size, not the
// size the window was opened with.
//
// Main thread only. The counter functions work before and without a window.
#pragma once

#include <cstdint>
#include <vector>

enum class window_message_kind {
    activate,       // minimized: the window was minimised (true) or restored (false)
    close,          // the user asked to close the window
    key_down,       // key: virtual-key code; repeat: an auto-repeat; alt: an Alt key is held
    key_up,         // key: virtual-key code
    size,           // width, height: the new client size
    right_down,
    right_up,
    middle_down,
    left_down,
    left_up,
    mouse_move,     // x, y: the pointer in the client area; width, height: the client size
};

struct window_message {
    window_message_kind kind = window_message_kind::close;
    int key = 0;
    bool repeat = false;
    bool alt = false;
    bool minimized = false;
    int width = 0, height = 0;
    int x = 0, y = 0;
};

// The first connected game controller (opened on first use, dropped when unplugged).
struct game_controller_state {
    bool connected = false;
    double left_x = 0, left_y = 0;  // left stick, -1..1, y positive downwards
    double trigger = 0;             // the further pressed of the two triggers, 0..1
    bool south = false;             // the bottom face button (A, cross)
};

struct window_display_mode {
    int width = 0, height = 0, bits = 0;
};

// The primary display's modes in the system's order (several per size: depths and refresh
// rates); empty when no display can be opened. Called before any window exists.
std::vector<window_display_mode> window_display_modes();

// Creates the window and makes its context current.
bool window_open(const char* title, int width, int height, int colour_bits, bool full_screen);
// True while the window runs full screen (false after the user chose the windowed fallback).
bool window_full_screen();
// Switches between the window as opened and the desktop's full screen; false (and the window as
// it was) when the system refuses. The pointer is hidden while full screen.
bool window_set_full_screen(bool full_screen);
// Releases the context, the window and the full-screen mode; safe after a partial open.
void window_close();

// The drawable size in pixels, which is the client size (the window is not HiDPI-aware); 0 x 0
// without a window.
void window_drawable_size(int* width, int* height);
void window_swap();
// Shows or hides the pointer while it is over the window.
void window_cursor_show(bool show);
// The controller's state now; connected is false without one (or without controller support).
game_controller_state window_game_controller();
// Takes the next pending message without waiting; false when none is pending.
bool window_poll(window_message* message);

// Plain text on the system clipboard; false on failure. This process serves it while its video
// subsystem runs (a window is open, or the clipboard started it).
bool clipboard_set_text(const char* text);
// Keeps the text this process last put on the clipboard there after the process has ended, by
// handing it to a helper process (platform/clipboard_keeper.h: this program's own binary, so
// only the program calls this), if the text is still on the clipboard and the display is X11.
// Call before window_close. A helper that cannot take over is reported on standard error.
void clipboard_keep_after_exit();
// The clipboard's text ("" when empty or unavailable); needs the video subsystem, which it
// starts when no window is open.
const char* clipboard_get_text();

// The monotonic high-resolution counter and its ticks per second.
int64_t performance_counter();
int64_t performance_frequency();

// The virtual-key code of an SDL key code, or 0.
int virtual_key_from_sdl(int32_t sdl_key);
