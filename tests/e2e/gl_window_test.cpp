// A context without a feature the renderer needs: the window's "Initialization Failed." message
// names the feature, nothing is loaded, and the program ends with exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/gl_window.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/gl_api.h"

namespace {

// Keeps everything the running context reports but sets the version to 33 and erases the
// separate-shader-objects extension name, so the window sees a context that lacks just that one
// feature; erase after remove drops every copy of the name.
gl_capabilities without_separate_shaders() {
    gl_capabilities caps = gl_capabilities_read();
    caps.version = 33;
    caps.extensions.erase(std::remove(caps.extensions.begin(), caps.extensions.end(),
                                      "GL_ARB_separate_shader_objects"),
                          caps.extensions.end());
    return caps;
}

TEST(gl_window, a_missing_feature_fails_with_its_name_and_code_1) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the GL tests run under a virtual display";
    setenv("TALVERA_UNATTENDED", "1", 1);
    g_screen.window_width = g_screen.render_width = 320;
    g_screen.window_height = g_screen.render_height = 180;
    // The window reads its capabilities through this hook; it is put back before any expectation
    // runs, so later tests in this process see the real context again.
    gl_capabilities_source = without_separate_shaders;
    testing::internal::CaptureStderr();
    const bool opened = create_gl_window("talvera feature test", 320, 180, 32, false);
    const std::string printed = testing::internal::GetCapturedStderr();
    gl_capabilities_source = gl_capabilities_read;
    EXPECT_FALSE(opened);
    EXPECT_TRUE(g_process_end.requested);
    EXPECT_EQ(g_process_end.exit_code, 1);
    EXPECT_NE(printed.find("ERROR: Initialization Failed.\nThis OpenGL lacks separate shader objects"),
              std::string::npos)
        << printed;
}

}  // namespace
