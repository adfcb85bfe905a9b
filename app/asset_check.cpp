#include "app/asset_check.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "geometry/obj_reader.h"
#include "geometry/recorded_path.h"
#include "platform/offscreen_gl.h"
#include "platform/shader_runtime.h"
#include "platform/sound.h"
#include "render/model_import.h"
#include "render/texture_loader.h"
#include "scenes/scene_table.h"
#include "sequence/clock.h"

namespace {

const char* kind_name(asset_kind kind) {
    switch (kind) {
    case asset_kind::mesh_obj: return "mesh";
    case asset_kind::model_3ds: return "3ds model";
    case asset_kind::recorded_path: return "recorded path";
    case asset_kind::jpeg: return "jpeg image";
    case asset_kind::png_grey: return "grey image";
    case asset_kind::png_frame: return "video frame";
    case asset_kind::effect: return "effect";
    case asset_kind::sound: return "sound";
    }
    return "file";
}

bool read_bytes(const std::string& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool file_exists(const std::string& file) { return std::ifstream(file).good(); }

// The vertex programs of effect pairs are named vertex_*, v_* ; everything else in the effect
// folder is a fragment program.
shader_stage effect_stage(const std::string& file) {
    const std::string name = file.substr(file.rfind('/') + 1);
    return name.rfind("vertex_", 0) == 0 || name.rfind("v_", 0) == 0 ? shader_stage::vertex
                                                                      : shader_stage::fragment;
}

bool gl_available = false;
bool gl_tried = false;

}  // namespace

std::vector<asset_entry> show_asset_files() {
    std::vector<asset_entry> files;
    std::set<std::string> seen;
    auto add_scene = [&](parts* scene) {
        for (const asset_entry& e : scene_asset_files(scene->assets()))
            if (seen.insert(e.file).second) files.push_back(e);
        delete scene;
    };
    add_scene(make_loading_screen());
    for (const scene_table_row& row : scene_table) add_scene(row.make());
    files.push_back({soundtrack_file_name, asset_kind::sound});
    return files;
}

bool check_asset(const asset_entry& entry, std::string& detail) {
    const std::string& file = entry.file;
    char text[160];
    if (!file_exists(file)) {
        detail = "missing";
        return false;
    }
    switch (entry.kind) {
    case asset_kind::mesh_obj: {
        std::vector<face_group> groups;
        const obj_parse_report report = [&] {
            std::vector<uint8_t> bytes;
            read_bytes(file, bytes);
            return obj_parse(std::string(bytes.begin(), bytes.end()), groups);
        }();
        size_t faces = 0;
        for (const face_group& g : groups) faces += g.size();
        if (report.result != obj_read_result::complete || groups.empty()) {
            std::snprintf(text, sizeof text, "unreadable at line %d column %d: %s", report.stop_line,
                          report.stop_column, report.problem.empty() ? "no objects" : report.problem.c_str());
            detail = text;
            return false;
        }
        std::snprintf(text, sizeof text, "%zu groups, %zu faces", groups.size(), faces);
        if (report.skipped_faces > 0) {
            detail = text + std::string(", but ") + std::to_string(report.skipped_faces) +
                     " faces with indices out of range";
            return false;
        }
        detail = text;
        return true;
    }
    case asset_kind::model_3ds: {
        std::vector<uint8_t> bytes;
        read_bytes(file, bytes);
        const std::string fault = model_file_fault(bytes.data(), bytes.size());
        if (!fault.empty()) {
            detail = "unreadable: " + fault;
            return false;
        }
        Lib3dsFile* model = lib3ds_file_load(file.c_str());
        if (!model) {
            detail = "unreadable by the 3DS reader";
            return false;
        }
        int meshes = 0, materials = 0;
        for (Lib3dsMesh* m = model->meshes; m; m = m->next) ++meshes;
        // Every material's maps are read from beside the model, under the names it stores.
        std::string missing;
        for (Lib3dsMaterial* m = model->materials; m; m = m->next) {
            ++materials;
            for (const char* map : {m->texture1_map.name, m->texture2_map.name}) {
                int32_t w = 0, h = 0;
                std::vector<uint8_t> rgb;
                if (map[0] && jpeg_decode_file(std::string("meshes/") + map, w, h, rgb) != jpeg_status::ok)
                    missing += std::string(missing.empty() ? "" : ", ") + "meshes/" + map;
            }
        }
        lib3ds_file_free(model);
        std::snprintf(text, sizeof text, "%d meshes, %d materials", meshes, materials);
        detail = text;
        if (!missing.empty()) {
            detail += "; its textures are missing or unreadable: " + missing;
            return false;
        }
        return true;
    }
    case asset_kind::recorded_path: {
        recorded_path path;
        if (!recorded_path_load(path, file.c_str())) {
            detail = "cannot be read";
            return false;
        }
        std::snprintf(text, sizeof text, "%zu samples", path.samples.size());
        detail = text;
        if (path.samples.size() < 2) {
            detail += " (fewer than two: no camera tremor)";
            return false;
        }
        return true;
    }
    case asset_kind::jpeg: {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgb;
        const jpeg_status status = jpeg_decode_file(file, w, h, rgb);
        if (status != jpeg_status::ok) {
            detail = status == jpeg_status::open_failed ? "cannot be opened" : "not a decodable JPEG";
            return false;
        }
        std::snprintf(text, sizeof text, "%d x %d", w, h);
        detail = text;
        return true;
    }
    case asset_kind::png_grey:
    case asset_kind::png_frame: {
        decoded_image image;
        std::string problem;
        if (png_decode_file(file, png_mode::grey, image, problem) != png_status::ok) {
            detail = problem;
            return false;
        }
        std::snprintf(text, sizeof text, "%d x %d", image.width, image.height);
        detail = text;
        return true;
    }
    case asset_kind::effect: {
        if (!gl_tried) {
            gl_tried = true;
            gl_available = offscreen_gl_open(64, 64);
        }
        if (!gl_available) {
            detail = "present, not compiled (no display)";
            return true;
        }
        // The compiler's log goes to standard output; keep the listing readable.
        std::fflush(stdout);
        const uint32_t program = shader_program_create(file.c_str(), effect_stage(file));
        if (!shader_program_valid(program)) {
            detail = "does not compile";
            return false;
        }
        detail = effect_stage(file) == shader_stage::vertex ? "vertex program compiles"
                                                            : "fragment program compiles";
        return true;
    }
    case asset_kind::sound: {
        sound_sample* sample = sound_sample_load(-1, file.c_str(), 0x130, 0, 0);
        if (!sample) {
            detail = "not a decodable MP3";
            return false;
        }
        const uint32_t frames = sound_sample_get_length(sample);
        std::snprintf(text, sizeof text, "%.2f s", double(frames) / 44100.0);
        detail = text;
        return true;
    }
    }
    return false;
}

bool check_assets() {
    std::vector<std::string> bad;
    int frames_ok = 0;
    const std::vector<asset_entry> files = show_asset_files();
    for (const asset_entry& entry : files) {
        std::string detail;
        const bool ok = check_asset(entry, detail);
        if (!ok) bad.push_back(entry.file + ": " + detail);
        // 838 video frames would drown the listing: the good ones are counted, not listed.
        if (entry.kind == asset_kind::png_frame && ok) {
            ++frames_ok;
            continue;
        }
        std::printf("%-8s %-14s %-50s %s\n", ok ? "ok" : "FAILED", kind_name(entry.kind),
                    entry.file.c_str(), detail.c_str());
    }
    std::printf("ok       video frames   %d of 838 decoded\n", frames_ok);
    if (gl_available) offscreen_gl_close();
    if (bad.empty()) {
        std::printf("all %zu files are present and readable\n", files.size());
        return true;
    }
    std::printf("\n%zu missing or unreadable:\n", bad.size());
    for (const std::string& b : bad) std::printf("  %s\n", b.c_str());
    return false;
}
