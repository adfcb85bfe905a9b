// The start-up sequence: everything between the moment the window's context is current and the
// first frame. Prepares the render context and the three render targets, puts the loading
// picture on screen, creates every scene and loads its assets in chain order, starts the
// soundtrack and then the clock, so that loading time never counts on the clock.
//
// Use: run_start_up once, from the OpenGL initialisation of the window (app/gl_window.cpp).
// The scenes come from the scene table (scenes/scene_table.h) into the dispatcher's slots.
// Returns false after a fatal failure (a missing asset or soundtrack, no sound device: the
// loaders and start_soundtrack have shown their messages and recorded the end of the program,
// base/process_end.h); nothing more is loaded then. Main thread, context current.
#pragma once

#include "sequence/parts.h"

// The loading screen, outside the chain.
extern parts* loading_slot;
// Seconds spent loading (kept for diagnostics).
extern double load_time_seconds;

// Called once the loading picture has been swapped onto the screen and before the first scene
// loads; tests read the screen here. Never set in the program.
extern void (*start_up_loading_shown)();

bool run_start_up();
