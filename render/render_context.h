// The single render context: every GPU object the program creates lives in a numbered slot of it
// (textures, shader programs with their parameter cells, render targets, 3DS models), and it
// carries the viewer, light and model-transform state that the lit mesh renderer reads.
//
// Slots are chosen by the calling code; creating into an occupied slot replaces the entry and
// abandons the old object. There is no bounds checking: callers keep to the table sizes below.
// Never-loaded slots hold 0, OpenGL's default object. Main thread only.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "base/camera_rig.h"
#include "base/vec_math.h"
#include "platform/shader_runtime.h"
#include "render/model_3ds.h"

struct frame_state;

// Metrics of one outline-font glyph, in the units of the font's cell (em = 1).
struct glyph_metrics_record {
    float blackbox_x = 0, blackbox_y = 0;
    float origin_x = 0, origin_y = 0;
    float cell_inc_x = 0, cell_inc_y = 0;
};

constexpr int program_slot_count = 10000;
constexpr int param_cells_per_program = 16;
constexpr int render_target_slot_count = 16;
constexpr int model_slot_count = 10000;
// Slots from this one up address the texture table directly; slots below add texture_base.
constexpr int32_t texture_direct_slot = 85000;
// The texture table is dense and sized for the material slots of model slot 9999
// (100050 + 100 * 9999 + 49 < 1,100,100): one array lookup per bind, 4.4 MB of names.
constexpr int32_t texture_slot_count = 1100100;

struct render_context {
    void (*progress_hook)(double fraction) = nullptr;  // loaders report progress here (never set)
    frame_state* current_frame_state = nullptr;       // set by start-up and at every scene frame head

    glyph_metrics_record glyph_metrics[256];  // filled by build_outline_font for codes 0..122
    uint32_t font_list_base = 0;              // first of 256 display lists, one per code

    camera_rig camera{vec3{1, 0, 2, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 1}};  // the viewer
    camera_rig light{};                  // the light's position, aim point and up vector
    vec3 model_translate{1, 0, 0, 0};    // global transform applied by the lit mesh renderer
    double model_angle = 0;              // degrees
    vec3 model_axis{1, 0, 0, 0};
    vec3 model_scale{1, 1, 1, 1};
    double anim_time = 0;                // 3DS keyframe time (fraction of the animation)
    float draw_fraction = 1.0f;          // fraction of each mesh's triangles drawn

    std::ofstream diagnostic;            // diagnostic stream (closed: writes go nowhere)

    uint32_t programs[program_slot_count] = {};  // shader-runtime program handle per slot
    shader_param param_cells[program_slot_count][param_cells_per_program];
    int32_t vertex_profile = 0, fragment_profile = 0;

    std::vector<uint32_t> texture_names = std::vector<uint32_t>(texture_slot_count, 0);

    // Render targets, per slot 0..15 (see render/render_target.h).
    uint32_t rt_colour0[render_target_slot_count] = {};  // textures the scenes draw into
    uint32_t rt_colour1[render_target_slot_count] = {};
    uint32_t rt_depth[render_target_slot_count] = {};    // renderbuffer
    int32_t rt_samples[render_target_slot_count] = {};   // 0: plain 2D textures, else multisampled
    uint32_t rt_draw_fbo[render_target_slot_count] = {};  // the drawing textures and depth
    uint32_t rt_slot_fbo[render_target_slot_count] = {};  // the slot textures passes draw into
    // A pass that samples its own slot texture draws into the spare, of the size of attachment 0,
    // which then trades places with it.
    uint32_t rt_spare_texture[render_target_slot_count] = {};
    uint32_t rt_spare_fbo[render_target_slot_count] = {};
    int32_t rt_attached_slot[render_target_slot_count] = {};  // attachment 0's table index, -1 none
    int32_t rt_width[render_target_slot_count] = {};
    int32_t rt_height[render_target_slot_count] = {};

    int32_t texture_base = 0;

    std::vector<model_3ds> models = std::vector<model_3ds>(model_slot_count);

    double fov_offset = 0;   // degrees added to every scene's field of view and the light's 75
    double z_near = 1.5;
    double z_far = 100.0;
    double light_aspect = 1.0;
};

// The one render context of the program.
extern render_context g_render;

// Table index of a texture slot: direct from 85000 up, else offset by texture_base.
inline int32_t texture_slot_index(const render_context& ctx, int32_t slot) {
    return slot >= texture_direct_slot ? slot : slot + ctx.texture_base;
}
inline uint32_t texture_name(const render_context& ctx, int32_t slot) {
    return ctx.texture_names[texture_slot_index(ctx, slot)];
}
// glBindTexture(GL_TEXTURE_2D, resolved name); does not enable texturing.
void bind_texture(const render_context& ctx, int32_t slot);

// Sets the viewer rig from doubles (stored as floats).
void camera_set(render_context& ctx, const double& ex, const double& ey, const double& ez,
                const double& tx, const double& ty, const double& tz,
                const double& ux, const double& uy, const double& uz);
// gluLookAt with the context's camera; multiplies the current matrix (no identity first).
void camera_apply(const render_context& ctx);
