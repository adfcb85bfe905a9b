/*
 * Reads the current context's version, profile, GLSL version and extension list into
 * gl_capabilities, and checks them against a fixed table of required features, each met by a core
 * version or by one of up to two extensions. gl_missing_feature walks the table in order and
 * returns the first unmet name, then checks the GLSL floor. It reads only the struct, so it can
 * judge capabilities built by hand. A file-scope serial counts the contexts made.
 */
#include "platform/gl_api.h"

#include <algorithm>
#include <cstdio>

namespace {

// Exact string comparison against each listed name, so a name that is only a prefix of an
// extension does not match.
bool has(const gl_capabilities& caps, const char* extension) {
    return std::find(caps.extensions.begin(), caps.extensions.end(), extension) != caps.extensions.end();
}

struct required_feature {
    const char* name;
    int core_version;          // the version that has it in core; 0 = only by extension
    const char* extension_a;   // or either of these extensions
    const char* extension_b;
};

// In the order the renderer meets them at start-up.
const required_feature required[] = {
    {"framebuffer objects (OpenGL 3.0 or GL_ARB_framebuffer_object)", 30,
     "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object"},
    {"multisampled render targets (OpenGL 3.0 or GL_EXT_framebuffer_multisample)", 30,
     "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_multisample"},
    {"framebuffer blits (OpenGL 3.0 or GL_EXT_framebuffer_blit)", 30, "GL_ARB_framebuffer_object",
     "GL_EXT_framebuffer_blit"},
    {"multiple draw buffers (OpenGL 2.0 or GL_ARB_draw_buffers)", 20, "GL_ARB_draw_buffers", nullptr},
    {"separate shader objects (OpenGL 4.1 or GL_ARB_separate_shader_objects)", 41,
     "GL_ARB_separate_shader_objects", nullptr},
};

constexpr int effect_glsl_version = 130;  // the newest "#version" of the effect files

}  // namespace

gl_capabilities gl_capabilities_read() {
    gl_capabilities caps;
    caps.version = epoxy_gl_version();
    // Contexts before 3.2 have no profiles and count as compatibility; from 3.2 on only a set core
    // bit makes it false. A context that is not desktop GL is never compatibility.
    caps.compatibility = epoxy_is_desktop_gl() && (caps.version < 32 || [] {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        return (mask & GL_CONTEXT_CORE_PROFILE_BIT) == 0;
    }());
    caps.glsl_version = epoxy_glsl_version();
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (const GLubyte* e = glGetStringi(GL_EXTENSIONS, GLuint(i)))
            caps.extensions.emplace_back(reinterpret_cast<const char*>(e));
    // Clears the error flag so that an error these queries raised, such as GL_NUM_EXTENSIONS on a
    // context older than 3.0 (count then stays 0), is not left for the next glGetError.
    glGetError();
    return caps;
}

std::string gl_missing_feature(const gl_capabilities& caps) {
    if (!caps.compatibility)
        return "a compatibility-profile OpenGL context (immediate mode and display lists)";
    for (const required_feature& f : required) {
        // A feature passes on its core version or on either extension. E.g. OpenGL 3.3 without
        // GL_ARB_separate_shader_objects passes the first four rows by version and stops at the
        // fifth, returning its name.
        if (f.core_version && caps.version >= f.core_version) continue;
        if (f.extension_a && has(caps, f.extension_a)) continue;
        if (f.extension_b && has(caps, f.extension_b)) continue;
        return f.name;
    }
    if (caps.glsl_version < effect_glsl_version) {
        char text[96];
        // GLSL 120 prints as 1.20: 120 / 100 = 1 and 120 % 100 = 20.
        std::snprintf(text, sizeof text, "GLSL 1.30 for the effect files (this context has %d.%02d)",
                      caps.glsl_version / 100, caps.glsl_version % 100);
        return text;
    }
    return {};
}

namespace {
// 0 until the first context is made, so that context gets serial 1.
uint64_t g_context_serial = 0;
}

uint64_t gl_context_serial() { return g_context_serial; }

void gl_context_made() { ++g_context_serial; }
