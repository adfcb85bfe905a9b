/*
 * Builds scene_asset entries and consumes lists of them. Each helper fills a default entry with
 * its loader, kind, files and slots; the derived helpers start from texture or effect and override
 * fields. scene_assets_load sends each entry to its loader in list order, so slots and targets are
 * filled in that order. scene_asset_files flattens the same list into one file-and-kind pair per
 * file for the asset check, expanding numbered patterns.
 */
#include "sequence/scene_assets.h"

#include <cstdio>

#include "geometry/mesh.h"
#include "geometry/recorded_path.h"
#include "render/shader_effects.h"
#include "render/texture_loader.h"

scene_asset texture(const char* file, int32_t slot) {
    scene_asset a;
    a.how = asset_load::jpeg_texture;
    a.kind = asset_kind::jpeg;
    a.file = file;
    a.slot = slot;
    return a;
}

scene_asset alpha_texture(const char* colour_file, const char* mask_file, int32_t slot) {
    // Starting from texture keeps kind jpeg and sets the slot; only the loader and the mask
    // change.
    scene_asset a = texture(colour_file, slot);
    a.how = asset_load::jpeg_alpha_texture;
    a.file2 = mask_file;
    return a;
}

scene_asset mesh_file(mesh& target, const char* file, int32_t display_list) {
    scene_asset a;
    a.how = asset_load::mesh_obj;
    a.kind = asset_kind::mesh_obj;
    a.file = file;
    a.slot = display_list;
    a.target_mesh = &target;
    return a;
}

scene_asset effect(const char* vertex_file, const char* fragment_file, int32_t program) {
    scene_asset a;
    a.how = asset_load::effect;
    a.kind = asset_kind::effect;
    a.file = vertex_file;
    a.file2 = fragment_file;
    a.slot = program;
    return a;
}

scene_asset effect_variant(const char* vertex_file, const char* fragment_file, int32_t program,
                           const char* variant) {
    scene_asset a = effect(vertex_file, fragment_file, program);
    a.variant = variant;
    return a;
}

scene_asset fragment_effect(const char* file, int32_t program) {
    scene_asset a;
    a.how = asset_load::fragment_effect;
    a.kind = asset_kind::effect;
    a.file = file;
    a.slot = program;
    return a;
}

scene_asset model_effect(const char* vertex_file, const char* fragment_file, const char* model_file,
                         int32_t model_slot, int32_t texture_slot, int32_t program) {
    // Passes model_slot as the effect's slot, so slot holds the model slot, slot2 the texture and
    // slot3 the program, which is how the loader call reads them.
    scene_asset a = effect(vertex_file, fragment_file, model_slot);
    a.how = asset_load::model_effect;
    a.file3 = model_file;
    a.slot2 = texture_slot;
    a.slot3 = program;
    return a;
}

scene_asset recorded_path_file(recorded_path& target, const char* file) {
    scene_asset a;
    a.how = asset_load::recorded_path;
    a.kind = asset_kind::recorded_path;
    a.file = file;
    a.target_path = &target;
    return a;
}

scene_asset checked_file(asset_kind kind, const char* file, int32_t count) {
    scene_asset a;
    a.how = asset_load::checked_only;
    a.kind = kind;
    a.file = file;
    // count defaults to 1, and only above 1 is file read as a pattern.
    a.count = count;
    return a;
}

void scene_assets_load(render_context& ctx, const std::vector<scene_asset>& assets) {
    for (const scene_asset& a : assets) {
        switch (a.how) {
        case asset_load::jpeg_texture:
            load_jpeg_texture(ctx, a.file, a.slot);
            break;
        case asset_load::jpeg_alpha_texture:
            load_jpeg_alpha_texture(ctx, a.file, a.file2, a.slot);
            break;
        case asset_load::mesh_obj:
            // Only mesh_file sets target_mesh, so a mesh_obj entry must come from it.
            mesh_load(*a.target_mesh, a.file.c_str(), a.slot);
            break;
        case asset_load::effect:
            load_effect(ctx, a.file.c_str(), a.file2.c_str(), a.slot,
                        a.variant.empty() ? nullptr : a.variant.c_str());
            break;
        case asset_load::fragment_effect:
            load_fragment_effect(ctx, a.file.c_str(), a.slot);
            break;
        case asset_load::model_effect:
            load_model_effect(ctx, a.file.c_str(), a.file2.c_str(), a.file3.c_str(), a.slot, a.slot2,
                              a.slot3);
            break;
        case asset_load::recorded_path:
            recorded_path_load(*a.target_path, a.file.c_str());
            break;
        // These are read by the scene's own after_load and are listed for the check only.
        case asset_load::checked_only:
            break;
        }
    }
}

std::vector<asset_entry> scene_asset_files(const std::vector<scene_asset>& assets) {
    std::vector<asset_entry> files;
    for (const scene_asset& a : assets) {
        switch (a.how) {
        // The mask counts as a second jpeg.
        case asset_load::jpeg_alpha_texture:
            files.push_back({a.file, asset_kind::jpeg});
            files.push_back({a.file2, asset_kind::jpeg});
            break;
        case asset_load::effect:
        // Both program files are tagged effect, and a model effect adds its 3DS file as a third
        // entry.
        case asset_load::model_effect:
            files.push_back({a.file, asset_kind::effect});
            files.push_back({a.file2, asset_kind::effect});
            if (a.how == asset_load::model_effect) files.push_back({a.file3, asset_kind::model_3ds});
            break;
        case asset_load::checked_only:
            // A count of 1, 0 or less lists file as written, without expanding it.
            if (a.count <= 1) {
                files.push_back({a.file, a.kind});
                break;
            }
            for (int32_t i = 1; i <= a.count; ++i) {
                char name[256];
                // A pattern such as "frames/f%d.jpg" with count 3 gives f1, f2 and f3; a name
                // longer than 255 characters is cut.
                std::snprintf(name, sizeof name, a.file.c_str(), int(i));
                files.push_back({name, a.kind});
            }
            break;
        // Plain textures, meshes, fragment effects and recorded paths each give one file with the
        // entry's kind, so a fragment effect's file is tagged effect.
        default:
            files.push_back({a.file, a.kind});
        }
    }
    return files;
}
