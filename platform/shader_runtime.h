// GLSL in place of a vendor shader runtime: numbered program slots, one separable program per
// slot and stage, parameters looked up by name.
//
// This header is completed by the shader-runtime work; the handle types below are what the render
// context stores and must stay.
#pragma once

#include <cstdint>

// A parameter handle: the program object it belongs to and its uniform location.
// A null handle (program 0 or location -1) makes every setter a no-op.
struct shader_param {
    uint32_t program = 0;
    int32_t location = -1;
    explicit operator bool() const { return program != 0 && location >= 0; }
};
