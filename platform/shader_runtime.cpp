#include "platform/shader_runtime.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// There is one slot per sampler array element; unit is the slot's index after describe_program
// sorts the slots by location.
struct sampler_slot {
    GLint location = -1;
    GLenum target = GL_TEXTURE_2D;
    int unit = 0;
    GLuint texture = 0;  // recorded by set_texture, bound to the unit by enable_texture
};

struct program_info {
    shader_stage stage = shader_stage::vertex;
    bool valid = false;
    std::unordered_map<GLint, GLenum> uniform_types;  // location -> GL type, every array element
    std::vector<sampler_slot> samplers;               // in location order, units 0, 1, ...
};

struct runtime_state {
    GLuint pipeline = 0;                       // the one program pipeline, bound while a stage runs
    GLuint bound[2] = {0, 0};                  // per stage: vertex, fragment
    bool enabled[2] = {false, false};
    GLuint stand_in[2] = {0, 0};               // the programs that draw nothing, per stage
    std::unordered_map<GLuint, program_info> programs;
};

runtime_state g_runtime;

int stage_index(shader_stage stage) { return stage == shader_stage::vertex ? 0 : 1; }

GLbitfield stage_bit(shader_stage stage) {
    return stage == shader_stage::vertex ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT;
}

const char* stage_name(shader_stage stage) {
    return stage == shader_stage::vertex ? "vertex" : "fragment";
}

// The pipeline is created lazily and needs GL 4.1 (epoxy reports 41) or the extension. When
// neither is present nothing is created and pipeline stays 0, so every later call repeats the
// check and the message.
bool ensure_pipeline() {
    if (g_runtime.pipeline) return true;
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_separate_shader_objects")) {
        std::printf("shader runtime: this OpenGL has no separate shader objects\n");
        return false;
    }
    glGenProgramPipelines(1, &g_runtime.pipeline);
    // A program made current with glUseProgram would hide the pipeline; nobody here uses one.
    glUseProgram(0);
    return g_runtime.pipeline != 0;
}

// What a draw sees in one stage: the bound program while the stage is enabled, else fixed function.
void apply_stage(shader_stage stage) {
    if (!ensure_pipeline()) return;
    int i = stage_index(stage);
    // For example, with the fragment stage enabled and program 7 bound, and the vertex stage
    // disabled: the vertex bit gets 0, the fragment bit gets 7, any is true and the pipeline is
    // bound.
    GLuint program = g_runtime.enabled[i] ? g_runtime.bound[i] : 0;
    glUseProgramStages(g_runtime.pipeline, stage_bit(stage), program);
    // A bound pipeline with no program in any stage is refused at draw time by some drivers
    // (Mesa reports GL_INVALID_OPERATION); with nothing to run, no pipeline is bound at all.
    bool any = (g_runtime.enabled[0] && g_runtime.bound[0]) || (g_runtime.enabled[1] && g_runtime.bound[1]);
    glBindProgramPipeline(any ? g_runtime.pipeline : 0);
}

std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte keeps &log[0] valid when the reported length is 0. The resize cuts at the
    // first NUL, so an empty log becomes "" and the caller prints nothing.
    std::string log(std::max(length, 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

std::string program_log(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::max(length, 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, &log[0]);
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

GLenum sampler_target(GLenum type) {
    switch (type) {
    case GL_SAMPLER_1D: return GL_TEXTURE_1D;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return GL_TEXTURE_2D;
    case GL_SAMPLER_3D: return GL_TEXTURE_3D;
    case GL_SAMPLER_CUBE: return GL_TEXTURE_CUBE_MAP;
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW: return GL_TEXTURE_RECTANGLE;
    case GL_SAMPLER_2D_MULTISAMPLE: return GL_TEXTURE_2D_MULTISAMPLE;
    default: return 0;
    }
}

// Records every active uniform's type and gives each sampler a unit of its own.
program_info describe_program(GLuint program, shader_stage stage) {
    program_info info;
    info.stage = stage;
    info.valid = true;
    GLint count = 0, max_name = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_name);
    // The buffer holds the longest active uniform name plus a spare byte, so no name is cut short.
    std::vector<char> name(std::max(max_name, 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), nullptr, &size, &type,
                           name.data());
        GLint location = glGetUniformLocation(program, name.data());
        if (location < 0) continue;  // block members and built-ins
        // An array uniform of size n is recorded at location through location + n - 1. For
        // example, sampler2D t[3] at location 5 gives types at 5, 6 and 7 and three sampler slots.
        for (GLint k = 0; k < size; ++k) {
            info.uniform_types[location + k] = type;
            if (GLenum target = sampler_target(type)) {
                sampler_slot s;
                s.location = location + k;
                s.target = target;
                info.samplers.push_back(s);
            }
        }
    }
    // Sorting makes the unit numbers follow location order rather than the order in which
    // glGetActiveUniform lists uniforms. For example, samplers at locations 4 and 2 get units 1
    // and 0.
    std::sort(info.samplers.begin(), info.samplers.end(),
              [](const sampler_slot& a, const sampler_slot& b) { return a.location < b.location; });
    for (size_t i = 0; i < info.samplers.size(); ++i) {
        info.samplers[i].unit = int(i);
        // glProgramUniform sets the sampler's unit without making the program current, so this
        // runs once at creation.
        glProgramUniform1i(program, info.samplers[i].location, GLint(i));
    }
    return info;
}

// Compiles and links one stage; returns 0 (after printing why) when it fails.
GLuint build_program(const std::string& source, shader_stage stage, const char* label) {
    // The shader_stage values are the GL shader-type enumerants, so the cast gives the shader type
    // directly.
    GLuint shader = glCreateShader(GLenum(stage));
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    std::string log = shader_log(shader);
    if (!log.empty()) std::printf("%s: %s compile log:\n%s\n", label, stage_name(stage), log.c_str());
    if (!ok) {
        std::printf("%s: %s program does not compile; it will draw nothing\n", label,
                    stage_name(stage));
        glDeleteShader(shader);
        std::fflush(stdout);
        return 0;
    }
    GLuint program = glCreateProgram();
    // The separable flag must be set before linking, otherwise the program cannot be used in a
    // pipeline stage.
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program, shader);
    glLinkProgram(program);
    // Once the program is linked it no longer needs the shader object, so the shader is detached
    // and deleted here on both the success and failure paths.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    log = program_log(program);
    if (!log.empty()) std::printf("%s: %s link log:\n%s\n", label, stage_name(stage), log.c_str());
    if (!ok) {
        std::printf("%s: %s program does not link; it will draw nothing\n", label,
                    stage_name(stage));
        glDeleteProgram(program);
        std::fflush(stdout);
        return 0;
    }
    return program;
}

// A program that draws nothing: vertices outside the clip volume, or every fragment discarded.
GLuint stand_in_program(shader_stage stage) {
    GLuint& p = g_runtime.stand_in[stage_index(stage)];
    if (p) return p;
    // A position of 2 in x, y and z with w = 1 lies outside the range -w to w, so every primitive
    // is clipped away.
    const char* source = stage == shader_stage::vertex
                             ? "#version 120\nvoid main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n"
                             : "#version 120\nvoid main() { discard; }\n";
    p = build_program(source, stage, "(stand-in)");
    program_info info;
    info.stage = stage;
    info.valid = false;
    if (p) g_runtime.programs[p] = info;
    return p;
}

const program_info* find_info(GLuint program) {
    auto it = g_runtime.programs.find(program);
    return it == g_runtime.programs.end() ? nullptr : &it->second;
}

// The uniform's type when param names an active uniform of a known program, else 0.
GLenum param_type(shader_param param) {
    if (!param) return 0;
    const program_info* info = find_info(param.program);
    if (!info) return 0;
    auto it = info->uniform_types.find(param.location);
    return it == info->uniform_types.end() ? 0 : it->second;
}

sampler_slot* find_sampler(shader_param param) {
    if (!param) return nullptr;
    auto it = g_runtime.programs.find(param.program);
    if (it == g_runtime.programs.end()) return nullptr;
    for (sampler_slot& s : it->second.samplers)
        if (s.location == param.location) return &s;
    return nullptr;
}

}  // namespace

uint32_t shader_program_create(const char* name, const std::string& source, shader_stage stage) {
    if (!ensure_pipeline()) return 0;
    GLuint program = build_program(source, stage, name ? name : "(unnamed)");
    if (!program) return stand_in_program(stage);
    g_runtime.programs[program] = describe_program(program, stage);
    return program;
}

bool shader_program_valid(uint32_t program) {
    const program_info* info = find_info(program);
    return info && info->valid;
}

void shader_program_bind(uint32_t program) {
    const program_info* info = find_info(program);
    if (!info) return;
    // Only the slot of the program's own stage changes; the other stage keeps its binding.
    g_runtime.bound[stage_index(info->stage)] = program;
    apply_stage(info->stage);
}

void shader_stage_unbind(shader_stage stage) {
    g_runtime.bound[stage_index(stage)] = 0;
    apply_stage(stage);
}

void shader_stage_enable(shader_stage stage) {
    g_runtime.enabled[stage_index(stage)] = true;
    apply_stage(stage);
}

void shader_stage_disable(shader_stage stage) {
    g_runtime.enabled[stage_index(stage)] = false;
    apply_stage(stage);
}

uint32_t shader_stage_active_program(shader_stage stage) {
    int i = stage_index(stage);
    return g_runtime.enabled[i] ? g_runtime.bound[i] : 0;
}

shader_param shader_param_find(uint32_t program, const char* name) {
    shader_param param;
    // The find_info check refuses program names not created here, so glGetUniformLocation only
    // ever sees known programs.
    if (!program || !name || !find_info(program)) return param;
    GLint location = glGetUniformLocation(program, name);
    if (location < 0) return param;
    param.program = program;
    param.location = location;
    return param;
}

void shader_param_set_float(shader_param param, float value) {
    // param_type gives 0 for null or unknown handles, so those and any type mismatch (for example
    // a vec3 passed to the float setter) return before any GL call.
    if (param_type(param) != GL_FLOAT) return;
    glProgramUniform1f(param.program, param.location, value);
}

void shader_param_set_float3(shader_param param, float x, float y, float z) {
    if (param_type(param) != GL_FLOAT_VEC3) return;
    glProgramUniform3f(param.program, param.location, x, y, z);
}

void shader_param_set_state_matrix(shader_param param, shader_state_matrix matrix) {
    if (param_type(param) != GL_FLOAT_MAT4) return;
    GLfloat m[16];
    if (matrix == shader_state_matrix::texture) {
        // This reads the fixed-function texture matrix of whichever texture unit is active at the
        // time of the call.
        glGetFloatv(GL_TEXTURE_MATRIX, m);
    } else {
        GLfloat p[16], mv[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        // Column-major product projection x modelview.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float sum = 0;
                // In column-major order, element (r, c) is stored at c*4 + r, so this sums P[r][k]
                // * MV[k][c] over k, giving projection times modelview.
                for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * mv[c * 4 + k];
                m[c * 4 + r] = sum;
            }
    }
    glProgramUniformMatrix4fv(param.program, param.location, 1, GL_FALSE, m);
}

void shader_param_set_texture(shader_param param, uint32_t texture_name) {
    // Only the slot is updated here and no GL call is made; the texture has no effect until
    // shader_param_enable_texture.
    if (sampler_slot* s = find_sampler(param)) s->texture = texture_name;
}

void shader_param_enable_texture(shader_param param) {
    sampler_slot* s = find_sampler(param);
    if (!s) return;
    GLint active = GL_TEXTURE0;
    // The active texture unit is saved and restored so that the caller's fixed-function texture
    // state is untouched. For example, a sampler on unit 2 is bound through GL_TEXTURE2, after
    // which the previous unit is active again.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GLenum(GL_TEXTURE0 + s->unit));
    glBindTexture(s->target, s->texture);
    glActiveTexture(GLenum(active));
}

int shader_param_texture_unit(shader_param param) {
    sampler_slot* s = find_sampler(param);
    // This returns -1 for null handles, unknown programs and uniforms that are not samplers.
    return s ? s->unit : -1;
}
