// Shared fixture for tests that need an OpenGL context (run under xvfb-run by the test command).
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "platform/offscreen_gl.h"

class gl_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(offscreen_gl_open(256, 256)) << "no GL context"; }
};
