// What a scene reads from the run directory, declared once: the list that its load works through
// and that --check-assets checks. Each entry names its file(s), how it is loaded and where it
// goes (texture, program, model or display-list slot, or the scene's own record).
//
// Use: a scene's assets() returns its list in load order, built with the helpers below
//   return {texture("textures/bg08.jpg", image_base + 12),
//           mesh_file(room_mesh, "meshes/room.obj", 5),
//           effect("cgeffects/v_motor.cpp", "cgeffects/f_motor.cpp", fx_bike), ...};
// The scene skeleton (sequence/sequence_scene.h) calls scene_assets_load with it before the
// scene's own after_load; the asset check calls scene_asset_files on it. Failures are the
// loaders' own (a missing texture or effect ends the program after its message, a missing mesh
// loads empty, base/process_end.h). Main thread only; loading needs a current GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct render_context;
struct mesh;
struct recorded_path;

// The kinds of file the program reads, for the asset check.
enum class asset_kind { mesh_obj, model_3ds, recorded_path, jpeg, png_grey, png_frame, effect, sound };

struct asset_entry {
    std::string file;
    asset_kind kind;
};

enum class asset_load {
    jpeg_texture,        // file -> texture slot
    jpeg_alpha_texture,  // colour file, mask file -> texture slot
    mesh_obj,            // file -> *target_mesh with display list `slot`
    effect,              // vertex file, fragment file -> program slots slot, slot + 1
    fragment_effect,     // fragment file -> program slot
    model_effect,        // vertex file, fragment file, 3DS file -> model slot, texture slot, program slot
    recorded_path,       // file -> *target_path
    checked_only,        // read by the scene's own after_load (a height image, video frames)
};

struct scene_asset {
    asset_load how = asset_load::checked_only;
    asset_kind kind = asset_kind::jpeg;  // of `file`, for checked_only entries
    std::string file;
    std::string file2;  // mask, fragment program
    std::string file3;  // the 3DS model of a model effect
    std::string variant;  // an effect's fragment variant (render/shader_effects.h), empty: none
    int32_t slot = 0;   // texture slot, program slot, display list or model slot
    int32_t slot2 = 0;  // a model effect's texture slot
    int32_t slot3 = 0;  // a model effect's program slot
    mesh* target_mesh = nullptr;
    recorded_path* target_path = nullptr;
    int32_t count = 1;  // checked_only: numbered files "pattern" 1..count (printf pattern in file)
};

scene_asset texture(const char* file, int32_t slot);
scene_asset alpha_texture(const char* colour_file, const char* mask_file, int32_t slot);
scene_asset mesh_file(mesh& target, const char* file, int32_t display_list);
scene_asset effect(const char* vertex_file, const char* fragment_file, int32_t program);
// The same effect files compiled as a variant: the fragment program with `variant` defined, for
// the draws that never take the paths it leaves out.
scene_asset effect_variant(const char* vertex_file, const char* fragment_file, int32_t program,
                           const char* variant);
scene_asset fragment_effect(const char* file, int32_t program);
scene_asset model_effect(const char* vertex_file, const char* fragment_file, const char* model_file,
                         int32_t model_slot, int32_t texture_slot, int32_t program);
scene_asset recorded_path_file(recorded_path& target, const char* file);
// A file the scene reads itself; with count > 1, `file` is a printf pattern for 1..count.
scene_asset checked_file(asset_kind kind, const char* file, int32_t count = 1);

// Loads every entry in order (checked_only entries are left to the scene).
void scene_assets_load(render_context& ctx, const std::vector<scene_asset>& assets);
// The files of the entries, each with its kind, in order.
std::vector<asset_entry> scene_asset_files(const std::vector<scene_asset>& assets);
