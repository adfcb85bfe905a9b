// The program's window with its OpenGL context: creation (which runs the whole start-up
// sequence once the context is current), release, and the default view set on every resize.
//
// Use: the entry point calls create_gl_window once and release_gl_window when the program ends.
// Each failure of create_gl_window (no window, no usable context, a failed start-up) has shown
// its message box, recorded the end of the program with exit code 1 (base/process_end.h) and
// released what existed when it returns false. Main thread only.
#pragma once

struct gl_capabilities;

// Where create_gl_window reads the context's capabilities from before the feature check; tests
// put a context without a feature here. The program reads the context itself.
extern gl_capabilities (*gl_capabilities_source)();

bool create_gl_window(const char* title, int width, int height, int colour_bits, bool full_screen);
void release_gl_window();
// Viewport over the client area, width x height pixels (a height of 0 counts as 1: the window
// has no HiDPI scaling, see platform/window.h), and a 45-degree perspective
// projection with aspect width / height, near 0.1, far 100; leaves the modelview matrix selected.
void resize_gl_view(int width, int height);
