// The lit mesh renderer: draws a loaded 3DS model (a model slot of the render context) through a
// vertex and fragment program pair p, p + 1 with client vertex arrays. The camera view goes to
// the vertex program as "ModelViewProj", the light projection as "ModelViewLightProj" and each
// mesh's animated transform, built on the texture-matrix stack, as "ModelViewObject".
//
// A model in slot 0 is never drawn (its parameters are still set), draw_fraction of the context
// draws only the first part of each index array, and "CameraPos" always comes from the context's
// own camera. An empty model slot draws nothing. Main thread only.
#pragma once

#include <cstdint>

struct render_context;
struct camera_rig;

// Flag bits of draw_model_arrays.
constexpr int lit_mesh_normals = 1;          // normal array and lighting
constexpr int lit_mesh_fixed_textures = 2;   // "decal" = a, "light" = b, both texcoord arrays
constexpr int lit_mesh_materials = 4;        // per-mesh "texture" (normal map) and "texture2"

// Running totals of the draws this renderer has issued, for the frame log and the tests.
struct lit_mesh_counters {
    int64_t draw_calls = 0;      // glDrawElements calls
    int64_t indices_issued = 0;  // sum of their index counts
};
extern lit_mesh_counters g_lit_mesh;

void draw_lit_mesh(render_context& ctx, int model_slot, int32_t texture_a, int32_t texture_b,
                   int program, const camera_rig* viewer, const camera_rig* light,
                   double anim_time);
// texture_a and texture_b are GL texture names, already resolved.
void draw_model_arrays(render_context& ctx, int model_slot, int flags, double anim_time,
                       uint32_t texture_a, uint32_t texture_b, int program);
