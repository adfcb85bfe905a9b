/*
 * Storage for the shared input state, and per-key press counters that stop at 255 and reset when
 * taken.
 */
#include "base/input_state.h"

uint8_t key_down[256];
uint8_t key_presses[256];
std::string debug_text;
shell_state g_shell;

void key_press_note(int key) {
    uint8_t& n = key_presses[key & 0xFF];
    if (n < 255) ++n;
}

int key_presses_take(int key) {
    uint8_t& n = key_presses[key & 0xFF];
    const int taken = n;
    n = 0;
    return taken;
}

int presses_take(int& count) {
    const int taken = count;
    count = 0;
    return taken;
}
