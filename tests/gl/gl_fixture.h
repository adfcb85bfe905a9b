// Shared fixture for tests that need an OpenGL context (run under xvfb-run by the test command).
#pragma once

#include "platform/gl_api.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/offscreen_gl.h"

// Opens the hidden context or ends the test program. A fatal assertion in a suite's set-up would
// only mark its tests skipped, and a test run must never pass over a missing context.
inline void require_gl_context(int width, int height) {
    if (offscreen_gl_open(width, height)) return;
    std::fprintf(stderr, "no GL context: the GL tests need a display (the test command runs them "
                         "under xvfb-run)\n");
    std::abort();
}

// What the window's back buffer holds over width x height from its corner (the finished frame
// of a scene): RGBA, bottom row first.
inline std::vector<unsigned char> window_rgba(int width, int height) {
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

class gl_test : public ::testing::Test {
protected:
    // The window holds every test's render size: the compositor's final pass draws onto it.
    static void SetUpTestSuite() { require_gl_context(1280, 720); }
};
