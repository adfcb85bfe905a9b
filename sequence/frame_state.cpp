/*
 * Defines the shared frame record, the scene overshoot and the skip-drawing flag, all starting at
 * zero or false.
 */
#include "sequence/parts.h"

frame_state g_frame_state;
double scene_carry = 0;
bool scene_drawing_skipped = false;
