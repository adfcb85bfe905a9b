#include "base/process_end.h"

process_end_state g_process_end;

bool process_end_request(int exit_code) {
    if (g_process_end.requested) return false;
    g_process_end.requested = true;
    g_process_end.exit_code = exit_code;
    return true;
}
