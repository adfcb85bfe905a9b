// GLSL in place of a vendor shader runtime: one separable program object per source file and
// stage, a single program pipeline, parameters looked up by name.
//
// Use: shader_program_create compiles and links the source of one file (read by the caller) for
// one stage and returns the program handle (the GL program object name) that the render context
// keeps in its numbered program slots. shader_program_bind puts a program into its stage;
// shader_stage_enable/_disable switch a stage between that program and fixed-function processing
// (the compositor's full-screen quad draws with the vertex stage disabled). Parameters are found
// by name and set through typed setters; state-matrix parameters copy the GL matrix current at the
// moment of the call; sampler parameters get a texture unit of their own per program (declaration
// order from unit 0) and their texture is bound to that unit when the parameter is enabled.
//
// Source files are GLSL for the compatibility profile (#version 120, 130 or "#version 4xx
// compatibility"; gl_Vertex, gl_MultiTexCoord0, gl_TexCoord[] and gl_FragData[] are available).
// Between a vertex and a fragment program use the built-in varyings (gl_TexCoord[n], gl_FrontColor)
// or explicit layout locations: separately linked stages do not match user varyings reliably.
//
// Failure: compile and link logs go to standard output with the file name. A source that does not
// compile or does not link never ends the program: the handle returned is a stand-in program of
// the same stage that draws nothing (its fragments are discarded, its vertices fall outside the
// clip volume) and declares no parameters. A parameter name the program does not declare gives a
// null handle; every setter ignores null handles and parameters of another type, without raising a
// GL error.
//
// Needs a current OpenGL context (the pipeline is created on first use).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// A parameter handle: the program object it belongs to and its uniform location.
// A null handle (program 0 or location -1) makes every setter a no-op.
struct shader_param {
    uint32_t program = 0;
    int32_t location = -1;
    explicit operator bool() const { return program != 0 && location >= 0; }
};

// The two programmable stages. Their values are the GL shader-type enumerants; the render
// context stores them as its vertex and fragment "profiles".
enum class shader_stage : int32_t { vertex = 0x8B31, fragment = 0x8B30 };

// Which GL matrix a state-matrix parameter receives.
enum class shader_state_matrix { modelview_projection, texture };

// Compiles and links the source as a separable program of the stage; prints the logs under
// `name` (the file's). Never returns 0 once a GL context exists: on any failure it returns a
// stand-in that draws nothing.
uint32_t shader_program_create(const char* name, const std::string& source, shader_stage stage);
// True when the program was built from its source (false for stand-ins and unknown names).
bool shader_program_valid(uint32_t program);

// Binds the program into its own stage (a fragment program never disturbs the vertex stage).
// Program 0 or an unknown name does nothing.
void shader_program_bind(uint32_t program);
void shader_stage_unbind(shader_stage stage);
// An enabled stage runs its bound program; a disabled stage (or one with nothing bound) falls
// back to fixed-function processing. Both stages start disabled.
void shader_stage_enable(shader_stage stage);
void shader_stage_disable(shader_stage stage);
// The program that a draw would use for the stage now: the bound one when enabled, else 0.
uint32_t shader_stage_active_program(shader_stage stage);

shader_param shader_param_find(uint32_t program, const char* name);
void shader_param_set_float(shader_param param, float value);
void shader_param_set_float3(shader_param param, float x, float y, float z);
// Copies projection x modelview, or the texture matrix of the active texture unit, as it is now.
void shader_param_set_state_matrix(shader_param param, shader_state_matrix matrix);
// Records the texture for a sampler parameter; shader_param_enable_texture binds it to the
// sampler's own unit (the active texture unit is left as it was).
void shader_param_set_texture(shader_param param, uint32_t texture_name);
void shader_param_enable_texture(shader_param param);
// The texture unit a sampler parameter reads, or -1 when param is not a sampler.
int shader_param_texture_unit(shader_param param);
