// A hidden window with a compatibility-profile OpenGL context, current on the calling thread,
// (functions resolved by the loader, the feature check passed): for tests of GL code and for tools that draw without showing anything.
// Returns false (and prints why) when no display or no context is available.
#pragma once

bool offscreen_gl_open(int width, int height);
void offscreen_gl_close();
