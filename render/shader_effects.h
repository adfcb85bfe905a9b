// Shader effects: loading effect files from cgeffects/ into the render context's program slots,
// parameter cells filled by name, and binding and enabling the two programmable stages around
// drawing. Built on platform/shader_runtime.h (GLSL).
//
// Effects come in pairs, a vertex program in slot p and its fragment program in slot p + 1;
// compositor effects are a single fragment program. Cell numbers used across the program:
// 1 "CameraPos", 2 "LightPos", 5 "ModelViewProj", 6 "ModelViewLightProj", 7..9 samplers,
// 14 "ModelViewObject" after load_effect and then whatever set_param_float looked up last (so a
// float set on a model effect's vertex slot takes cell 14 away from the per-mesh object matrix).
//
// Failure: an effect file that is missing or cannot be read (base/file_read.h: a folder, a pipe,
// an empty or oversized file) is named with the reason on standard error, then the message box
// "= Brisel. Okrim 2007 = - File is missing !" shows the file name, the slot stays empty and the
// program ends with exit code 1 once start-up returns (base/process_end.h). A file that does not
// compile only prints its log; its slot then draws nothing. Main thread only, with a current GL
// context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shader_runtime.h"

struct render_context;

// Chooses the profiles (the GLSL stage of each) and starts a fresh set of loads. GLSL has one
// profile per stage on every vendor, so the vendor test that once picked other profiles (and
// asked for multiple fragment outputs) has nothing left to choose: every fragment program may
// write gl_FragData[0] and [1] everywhere.
void init_cg(render_context& ctx);
void load_vertex_program(render_context& ctx, const char* file, int slot);
// A fragment program is compiled with SCENE_SAMPLES defined as the scene target's sample count
// once that target is made (see effect_source_with_defines; the count stays as it was made for
// the whole run, a resize included), and with `variant` defined as 1
// when one is named: an effect may leave out, by #ifdef, what the draws of one variant never
// show. The software renderer runs both sides of every branch, so a path decided per draw costs
// every fragment of every draw unless it is decided when compiling.
void load_fragment_program(render_context& ctx, const char* file, int slot,
                           const char* variant = nullptr);
// Enables the stage of profile (a program is compiled and ready when it is created).
void compile_and_load(render_context& ctx, int slot, int32_t profile);
// Vertex program into p, fragment program (of variant, when named) into p + 1, cells 5, 6 and
// 14 of p looked up.
void load_effect(render_context& ctx, const char* vertex_file, const char* fragment_file, int p,
                 const char* variant = nullptr);
// As load_effect, after importing model_file into model_slot (scale 1) and reserving an empty
// texture name in texture_slot.
void load_model_effect(render_context& ctx, const char* vertex_file, const char* fragment_file,
                       const char* model_file, int model_slot, int32_t texture_slot, int p);
// A single fragment program (compositor effects) into slot p.
void load_fragment_effect(render_context& ctx, const char* file, int p);

// source with a line "#define D" for each D of defines ("NAME VALUE") just after its #version
// line, which must stay first, or at the top when it has none.
std::string effect_source_with_defines(const std::string& source, const std::vector<std::string>& defines);

// Looks name up in the program of slot and stores the handle in cell; null when not declared.
shader_param get_param(render_context& ctx, int slot, int cell, const char* name);
// Looks name up into cell 14 of slot, then sets it.
void set_param_float(render_context& ctx, int slot, const char* name, double value);
void set_param_vec3(render_context& ctx, int slot, int cell, float x, float y, float z);
// The modelview-projection or the texture matrix as it is at the moment of the call.
void set_param_mvp(render_context& ctx, int slot, int cell);
void set_param_texture_matrix(render_context& ctx, int slot, int cell);
// Looks name up into cell, gives it the texture of texture_slot (slot rule of the context) and
// binds that texture to the sampler's unit.
void set_param_texture(render_context& ctx, int slot, int cell, const char* name,
                       int32_t texture_slot);
// The same with a GL texture name that is in no slot (a render target's drawing texture, bound
// to the target its sampler's type asks for: a plain or a multisample 2D texture).
void set_param_gl_texture(render_context& ctx, int slot, int cell, const char* name,
                          uint32_t texture);

void bind_program(render_context& ctx, int slot);
// Fragment stage, then vertex stage.
void enable_programs(render_context& ctx);
// Disables the fragment stage and unbinds its program, then disables the vertex stage.
void disable_programs(render_context& ctx);
// One stage alone, by profile (ctx.vertex_profile or ctx.fragment_profile).
void enable_profile(int32_t profile);
void disable_profile(int32_t profile);
void unbind_profile(int32_t profile);

// Fixed-function defaults for untextured drawing: blending, lighting, colour material, light 0,
// texturing and fog off, colour opaque white.
void reset_render_state();
