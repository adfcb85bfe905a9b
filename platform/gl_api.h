// The OpenGL entry points the whole program draws with: the core and extension functions through
// the loader, and GLU. Every file that calls GL includes this header and no other GL header, so
// the loader is chosen in one place. Functions are usable once a context is current and
// the window layer (platform/window.h) or the off-screen context (platform/offscreen_gl.h) has
// initialised the loader for it.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>
