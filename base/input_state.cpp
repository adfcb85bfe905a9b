#include "base/input_state.h"

uint8_t key_down[256];
std::string debug_text;
shell_state g_shell;
