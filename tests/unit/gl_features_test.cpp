// The feature check names the first thing the renderer needs that a context lacks.
#include <gtest/gtest.h>

#include "platform/gl_api.h"

namespace {

// Builds a capability record from a version, extension names, GLSL version and profile flag. The
// defaults are version 45, GLSL 450, no extensions and a compatibility profile, so each case
// states only what it changes. Per the case descriptions, 33 stands for 3.3.
gl_capabilities context(int version, std::vector<std::string> extensions = {}, int glsl = 450,
                        bool compatibility = true) {
    gl_capabilities caps;
    caps.version = version;
    caps.glsl_version = glsl;
    caps.compatibility = compatibility;
    caps.extensions = std::move(extensions);
    return caps;
}

TEST(gl_features, the_first_missing_feature_is_named) {
    const struct {
        const char* what;
        gl_capabilities caps;
        const char* missing;  // a word of the message; "" when nothing is missing
    } cases[] = {
        {"Mesa 4.5 compatibility", context(45), ""},
        {"3.3 with the extension", context(33, {"GL_ARB_separate_shader_objects"}), ""},
        {"3.3 without it", context(33), "separate shader objects"},
        {"2.1 with every extension",
         context(21, {"GL_ARB_framebuffer_object", "GL_ARB_separate_shader_objects"}, 130), ""},
        {"2.1 with old framebuffer extensions only",
         context(21, {"GL_EXT_framebuffer_object", "GL_ARB_separate_shader_objects"}, 120),
         "multisampled render targets"},
        {"2.1 without framebuffers", context(21, {"GL_ARB_separate_shader_objects"}, 120),
         "framebuffer objects"},
        {"1.5 without draw buffers",
         context(15, {"GL_ARB_framebuffer_object", "GL_ARB_separate_shader_objects"}, 110),
         "multiple draw buffers"},
        {"GLSL too old",
         context(20, {"GL_ARB_framebuffer_object", "GL_ARB_separate_shader_objects"}, 120), "GLSL 1.30"},
        {"core profile", context(45, {}, 450, false), "compatibility-profile"},
    };
    // Each case is traced by its description, so a failed expectation names the context it came
    // from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string missing = gl_missing_feature(c.caps);
        // An empty expected word requires an empty result. Otherwise the test only checks that the
        // word appears in the message, so the rest of the wording can change freely.
        if (c.missing[0] == 0)
            EXPECT_EQ(missing, "");
        else
            EXPECT_NE(missing.find(c.missing), std::string::npos) << missing;
    }
}

}  // namespace
