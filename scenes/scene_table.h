// The scene table: every scene of the show's chain in chain order, with its name, how it is
// made and when it comes on screen. Start-up creates the scenes from it, the capture names the
// running scene with it, the asset check reads every scene's asset list through it, and the
// tests walk it. Adding a scene is one file and one row here.
//
// Making a scene allocates it and touches no GL and no file; load_scene does the loading.
// Main thread only.
#pragma once

#include "sequence/parts.h"

struct scene_table_row {
    int chain;              // index in the chain and in the flag arrays
    const char* name;       // short name, as the capture's frame-times file prints it
    parts* (*make)();       // a new scene object, not loaded yet
    double on_screen_from;  // nominal clock second at which it comes on screen
};

extern const scene_table_row scene_table[chain_count];

// The short name of what is on screen: "game" in game mode, else the last scene of the chain
// that is active and not finished (g_frame_state), "-" before the first.
const char* running_scene_name();

// The loading screen, outside the chain.
parts* make_loading_screen();
