// The OpenGL entry points the whole program draws with, and the check that a context has what
// the renderer relies on. Every file that calls GL includes this header and no other GL header.
//
// Functions are resolved by libepoxy on first use, per context, for GLX and EGL alike: there is
// no initialisation step that can fail. Before drawing, the window layer (and the off-screen
// context of the tests) reads the context's capabilities and gl_missing_feature names the first
// feature the renderer needs and does not have. Main thread, with a current context.
#pragma once

#include <epoxy/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <string>
#include <vector>

// What a context offers, as the feature check reads it.
struct gl_capabilities {
    int version = 0;                      // 10 * major + minor: 45 for OpenGL 4.5
    int glsl_version = 0;                 // 100 * major + minor: 120 for GLSL 1.20
    bool compatibility = true;            // immediate mode, display lists and matrix stacks
    std::vector<std::string> extensions;  // "GL_ARB_separate_shader_objects", ...
};

// The current context's capabilities.
gl_capabilities gl_capabilities_read();
// The first feature the renderer needs that `caps` lacks, by name ("separate shader objects
// (OpenGL 4.1 or GL_ARB_separate_shader_objects)"); empty when nothing is missing.
std::string gl_missing_feature(const gl_capabilities& caps);

// A number that changes each time a GL context is made (the window's, or the tests' off-screen
// one): a store of GL objects (display lists) compares it with the number it made them under to
// know that they went with an earlier context. The code that makes a context calls
// gl_context_made once it is current.
uint64_t gl_context_serial();
void gl_context_made();
