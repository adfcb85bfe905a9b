/*
 * Loads GLSL vertex and fragment programs into the context's program slots and sets their
 * parameters through the shader runtime. A "profile" here is a shader_stage value that init_cg
 * stores in the context, and the profile helpers map it to that stage or do nothing for 0, so
 * init_cg must run before any profile is enabled. An effect takes two consecutive slots, the
 * vertex program at p and the fragment program at p + 1. Parameter handles are cached per slot in
 * numbered cells by get_param and then set by cell number. Fragment sources get #define lines
 * inserted after their #version line before compiling.
 */
#include "render/shader_effects.h"

#include "platform/gl_api.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file_read.h"
#include "base/load_timing.h"
#include "base/process_end.h"
#include "platform/message_box.h"
#include "render/model_import.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/target_slots.h"

namespace {

// The caption of the fatal message for an effect file that is not there.
const char* const missing_file_caption = "= Brisel. Okrim 2007 = - File is missing !";

// A file that cannot be read (missing, a folder, a pipe, empty, oversized: base/file_read.h)
// ends the program once start-up returns (base/process_end.h), after a line that says why; one
// that is read but does not compile is not fatal.
bool read_effect_file(const char* file, std::string& source) {
    std::string problem;
    if (file_read_text(file, file_kind_effect, source, problem)) return true;
    // The line and the message box come only when process_end_request returns true.
    if (process_end_request(exit_code_failure)) {
        std::fprintf(stderr, "%s\n", file_problem_line(file, problem).c_str());
        show_message_box(missing_file_caption, file, message_icon::information);
    }
    return false;
}

// A profile names a stage; 0 (before init_cg) and unknown values name none.
bool stage_of_profile(int32_t profile, shader_stage& stage) {
    if (profile == int32_t(shader_stage::vertex)) stage = shader_stage::vertex;
    else if (profile == int32_t(shader_stage::fragment)) stage = shader_stage::fragment;
    else return false;
    return true;
}

// Four lines per program: kind, file, status code and status text.
void report_load(const char* kind, const char* file, uint32_t program) {
    bool ok = shader_program_valid(program);
    // A valid program prints status 0, any other prints 1.
    std::printf(" %s -- \n%s\n%d\n%s\n", kind, file, ok ? 0 : 1,
                ok ? "no error" : "compile error (the slot draws nothing)");
    std::fflush(stdout);
}

}  // namespace

void init_cg(render_context& ctx) {
    // Every vendor gets the same two GLSL stages; see the header for what became of the
    // vendor-specific profiles.
    ctx.vertex_profile = int32_t(shader_stage::vertex);
    ctx.fragment_profile = int32_t(shader_stage::fragment);
}

void load_vertex_program(render_context& ctx, const char* file, int slot) {
    const load_phase_timer timer(load_phase::effects);
    std::string source;
    // An unreadable file leaves the slot's previous handle in place, 0 if it was never loaded.
    if (!read_effect_file(file, source)) return;
    ctx.programs[slot] = shader_program_create(file, source, shader_stage::vertex);
    report_load("VP", file, ctx.programs[slot]);
}

// The defines must follow #version, which GLSL requires to come first. The scan finds the first
// line whose first non-blank text is "#version" and splits the source after it; with no such line
// they go at the very start. Example: "#version 120\nvoid main()..." with {"SCENE_SAMPLES 4"}
// becomes "#version 120\n#define SCENE_SAMPLES 4\nvoid main()...".
std::string effect_source_with_defines(const std::string& source, const std::vector<std::string>& defines) {
    std::string lines;
    for (const std::string& d : defines) lines += "#define " + d + "\n";
    size_t at = 0;
    for (size_t line = 0; line < source.size();) {
        const size_t end = source.find('\n', line);
        const size_t next = end == std::string::npos ? source.size() : end + 1;
        // The first non-blank character may lie on a later line or be npos, so only a position
        // before `next` counts as this line's text.
        const size_t text = source.find_first_not_of(" \t", line);
        if (text < next && source.compare(text, 8, "#version") == 0) {
            at = next;
            break;
        }
        line = next;
    }
    std::string out = source.substr(0, at);
    // A #version line that ends the source without a newline gets one, so the defines start on
    // their own line.
    if (at > 0 && out.back() != '\n') out += '\n';
    return out + lines + source.substr(at);
}

void load_fragment_program(render_context& ctx, const char* file, int slot, const char* variant) {
    const load_phase_timer timer(load_phase::effects);
    std::string source;
    if (!read_effect_file(file, source)) return;
    std::vector<std::string> defines;
    // A nonzero drawing framebuffer means that target has been created; its sample count is passed
    // to the shader as SCENE_SAMPLES.
    if (ctx.rt_draw_fbo[full_target])
        defines.push_back("SCENE_SAMPLES " + std::to_string(render_target_samples(ctx, full_target)));
    // A variant name X becomes "#define X 1".
    if (variant) defines.push_back(std::string(variant) + " 1");
    ctx.programs[slot] = shader_program_create(file, effect_source_with_defines(source, defines), shader_stage::fragment);
    report_load("FP", file, ctx.programs[slot]);
}

void compile_and_load(render_context& ctx, int slot, int32_t profile) {
    // Programs are compiled and linked when they are created; loading is enabling the stage.
    enable_profile(profile);
}

void load_effect(render_context& ctx, const char* vertex_file, const char* fragment_file, int p,
                 const char* variant) {
    load_vertex_program(ctx, vertex_file, p);
    load_fragment_program(ctx, fragment_file, p + 1, variant);
    // These enable the stages only when init_cg has run, because profiles of 0 name no stage.
    compile_and_load(ctx, p, ctx.vertex_profile);
    compile_and_load(ctx, p + 1, ctx.fragment_profile);
    // The matrix handles come from the vertex program at slot p only, into cells 5, 6 and 14.
    get_param(ctx, p, 5, "ModelViewProj");
    get_param(ctx, p, 6, "ModelViewLightProj");
    get_param(ctx, p, 14, "ModelViewObject");
    disable_programs(ctx);
}

void load_model_effect(render_context& ctx, const char* vertex_file, const char* fragment_file,
                       const char* model_file, int model_slot, int32_t texture_slot, int p) {
    import_3ds_model(ctx, model_slot, 1.0, model_file);
    glActiveTexture(GL_TEXTURE0);
    GLuint name = 0;
    // A fresh texture name with no image is stored in texture_slot and left bound on unit 0.
    glGenTextures(1, &name);
    ctx.texture_names[texture_slot_index(ctx, texture_slot)] = name;
    glBindTexture(GL_TEXTURE_2D, name);
    init_cg(ctx);
    load_vertex_program(ctx, vertex_file, p);
    load_fragment_program(ctx, fragment_file, p + 1);
    get_param(ctx, p, 5, "ModelViewProj");
    get_param(ctx, p, 6, "ModelViewLightProj");
    get_param(ctx, p, 14, "ModelViewObject");
    compile_and_load(ctx, p, ctx.vertex_profile);
    compile_and_load(ctx, p + 1, ctx.fragment_profile);
    disable_programs(ctx);
}

void load_fragment_effect(render_context& ctx, const char* file, int p) {
    init_cg(ctx);
    enable_profile(ctx.fragment_profile);
    load_fragment_program(ctx, file, p);
    compile_and_load(ctx, p, ctx.fragment_profile);
    disable_programs(ctx);
}

// The handle is cached in the cell and also returned, so callers can set it at once.
shader_param get_param(render_context& ctx, int slot, int cell, const char* name) {
    ctx.param_cells[slot][cell] = shader_param_find(ctx.programs[slot], name);
    return ctx.param_cells[slot][cell];
}

void set_param_float(render_context& ctx, int slot, const char* name, double value) {
    // The lookup is by name on every call, and its result replaces cell 14 of the slot, the cell
    // load_effect fills with ModelViewObject.
    shader_param_set_float(get_param(ctx, slot, 14, name), float(value));
}

// The cell must already hold a handle fetched by get_param for this slot.
void set_param_vec3(render_context& ctx, int slot, int cell, float x, float y, float z) {
    shader_param_set_float3(ctx.param_cells[slot][cell], x, y, z);
}

void set_param_mvp(render_context& ctx, int slot, int cell) {
    shader_param_set_state_matrix(ctx.param_cells[slot][cell],
                                  shader_state_matrix::modelview_projection);
}

void set_param_texture_matrix(render_context& ctx, int slot, int cell) {
    shader_param_set_state_matrix(ctx.param_cells[slot][cell], shader_state_matrix::texture);
}

void set_param_texture(render_context& ctx, int slot, int cell, const char* name,
                       int32_t texture_slot) {
    set_param_gl_texture(ctx, slot, cell, name, texture_name(ctx, texture_slot));
}

void set_param_gl_texture(render_context& ctx, int slot, int cell, const char* name,
                          uint32_t texture) {
    shader_param param = get_param(ctx, slot, cell, name);
    shader_param_set_texture(param, texture);
    shader_param_enable_texture(param);
}

void bind_program(render_context& ctx, int slot) { shader_program_bind(ctx.programs[slot]); }

void enable_programs(render_context& ctx) {
    // Enabling runs fragment first, then vertex; disabling also unbinds the fragment stage but not
    // the vertex stage.
    enable_profile(ctx.fragment_profile);
    enable_profile(ctx.vertex_profile);
}

void disable_programs(render_context& ctx) {
    disable_profile(ctx.fragment_profile);
    unbind_profile(ctx.fragment_profile);
    disable_profile(ctx.vertex_profile);
}

void enable_profile(int32_t profile) {
    shader_stage stage;
    if (stage_of_profile(profile, stage)) shader_stage_enable(stage);
}

void disable_profile(int32_t profile) {
    shader_stage stage;
    if (stage_of_profile(profile, stage)) shader_stage_disable(stage);
}

void unbind_profile(int32_t profile) {
    shader_stage stage;
    if (stage_of_profile(profile, stage)) shader_stage_unbind(stage);
}

// Resets only these fixed-function switches and the colour, giving an opaque white, unlit,
// untextured, fog-free baseline.
void reset_render_state() {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_FOG);
}
