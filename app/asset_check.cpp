/*
 * Checks that every file the show and the game read is present and decodes. show_asset_files
 * builds the list: each scene's assets, the soundtrack, then the game's files, keeping only the
 * first entry for each file name. check_asset reads one file with the program's own reader for its
 * kind and writes a one-line detail. check_asset_files runs check_asset over the list, compares
 * each file the manifest names, and then compares the manifest entries that no listed file used.
 * Every effect in one run shares the hidden GL context in g_asset_check: it is opened at the first
 * effect, then closed and reset when check_asset_files ends.
 */
#include "app/asset_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "base/file_read.h"
#include "base/run_manifest.h"
#include "game/part_game.h"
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

// The kind's column in the listing; the return after the switch covers a value outside the
// enumerators.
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

// A path that names nothing is "missing"; one that names something unreadable is refused later
// by its reader, with the reason.
bool file_missing(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) != 0 && errno == ENOENT;
}

// The vertex programs of effect pairs are named vertex_*, v_* ; everything else in the effect
// folder is a fragment program.
shader_stage effect_stage(const std::string& file) {
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so a bare name is taken
    // whole: "fx/v_blur.glsl" gives "v_blur.glsl", a vertex program, and rfind(prefix, 0) == 0
    // tests only the start of the name.
    const std::string name = file.substr(file.rfind('/') + 1);
    return name.rfind("vertex_", 0) == 0 || name.rfind("v_", 0) == 0 ? shader_stage::vertex
                                                                      : shader_stage::fragment;
}

// The hidden GL context of one check, opened for the first effect.
struct asset_check_state {
    bool gl_tried = false;  // an attempt to open it was made
    bool gl_open = false;   // it is open (closed at the end of the check)
};
// One state for the process; check_asset_files resets it after closing the context, so a later
// check starts over.
asset_check_state g_asset_check;

}  // namespace

// Repeats are dropped by file name alone, so a file listed by two scenes keeps the kind its first
// scene gave it.
std::vector<asset_entry> show_asset_files() {
    std::vector<asset_entry> files;
    std::set<std::string> seen;
    // Each scene is built only to ask for its asset list, and add_scene deletes it at once; it
    // takes ownership of the pointer.
    auto add_scene = [&](parts* scene) {
        for (const asset_entry& e : scene_asset_files(scene->assets()))
            if (seen.insert(e.file).second) files.push_back(e);
        delete scene;
    };
    add_scene(make_loading_screen());
    for (const scene_table_row& row : scene_table) add_scene(row.make());
    // The soundtrack goes after every scene's files and before the game's.
    files.push_back({soundtrack_file_name, asset_kind::sound});
    // The game's files, after the show's: those both read are listed once, with the show.
    add_scene(new part_game());
    return files;
}

bool check_asset(const std::string& root, const asset_entry& entry, std::string& detail) {
    // An empty root keeps the stored relative name, read from the working directory; root "run"
    // turns "a.obj" into "run/a.obj".
    const std::string file = root.empty() ? entry.file : root + "/" + entry.file;
    // Holds the one-line summary; snprintf cuts it at 159 characters.
    char text[160];
    // Checked before the kind, so every kind reports the same word, which check_asset_files
    // matches exactly to skip the manifest comparison.
    if (file_missing(file)) {
        detail = "missing";
        return false;
    }
    switch (entry.kind) {
    case asset_kind::mesh_obj: {
        std::string source;
        if (!file_read_text(file, file_kind_mesh, source, detail)) return false;
        std::vector<face_group> groups;
        const obj_parse_report report = obj_parse(source, groups);
        size_t faces = 0;
        for (const face_group& g : groups) faces += g.size();
        // A parse that stopped early fails with the parser's own report; a complete parse with no
        // groups is refused next.
        if (report.result != obj_read_result::complete) {
            detail = obj_report_text(report);
            return false;
        }
        if (groups.empty()) {
            detail = obj_no_objects_text;
            return false;
        }
        std::snprintf(text, sizeof text, "%zu groups, %zu faces", groups.size(), faces);
        // Skipped faces fail the mesh, with the counts kept in front: "2 groups, 120 faces, but 3
        // faces with indices out of range".
        if (report.skipped_faces > 0) {
            detail = text + std::string(", but ") + std::to_string(report.skipped_faces) +
                     " faces with indices out of range";
            return false;
        }
        detail = text;
        return true;
    }
    case asset_kind::model_3ds: {
        model_3ds model;
        std::string problem;
        if (!model_import_read(file, 1.0, model, problem)) {
            detail = "unreadable: " + problem;
            return false;
        }
        std::snprintf(text, sizeof text, "%zu meshes, %zu materials", model.meshes.size(),
                      model.materials.size());
        detail = text;
        // The maps the show loads for the model, from beside it, under the names it stores.
        std::string bad;
        // Joins the problems with commas, so every bad map of every material ends up in one
        // detail.
        auto add = [&](const std::string& what) { bad += (bad.empty() ? "" : ", ") + what; };
        for (const model_texture_load& load : model_texture_loads(model)) {
            // A material whose maps were refused is reported once, and its map names are not
            // tried.
            if (!load.refused.empty()) {
                add("material \"" + load.material + "\": " + load.refused);
                continue;
            }
            // Each of the three maps is decoded as JPEG under the same root prefix as the model;
            // an empty name means the material has no such map.
            for (const std::string* map : {&load.colour_file, &load.mask_file, &load.normal_file}) {
                if (map->empty()) continue;
                int32_t w = 0, h = 0;
                std::vector<uint8_t> rgb;
                if (jpeg_decode_file((root.empty() ? "" : root + "/") + *map, w, h, rgb, problem) !=
                    jpeg_status::ok)
                    add(*map + ": " + problem);
            }
        }
        // The counts stay at the front of detail, so a failing model still shows its meshes and
        // materials.
        if (!bad.empty()) {
            detail += "; its textures cannot be loaded: " + bad;
            return false;
        }
        return true;
    }
    case asset_kind::recorded_path: {
        std::vector<uint8_t> bytes;
        if (!file_read(file, file_kind_recorded_path, bytes, detail)) return false;
        recorded_path path;
        recorded_path_load_bytes(path, bytes.data(), bytes.size());
        // The loader's result is not inspected; recorded_path_fault judges the file by its byte
        // count alone, and an empty string accepts it.
        const std::string fault = recorded_path_fault(bytes.size());
        if (!fault.empty()) {
            detail = fault;
            return false;
        }
        std::snprintf(text, sizeof text, "%zu samples", path.samples.size());
        detail = text;
        return true;
    }
    case asset_kind::jpeg: {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgb;
        // On failure the decoder writes its reason straight into detail.
        if (jpeg_decode_file(file, w, h, rgb, detail) != jpeg_status::ok) return false;
        std::snprintf(text, sizeof text, "%d x %d", w, h);
        detail = text;
        return true;
    }
    case asset_kind::png_grey:
    case asset_kind::png_frame: {
        decoded_image image;
        std::string problem;
        // Grey images and video frames are decoded the same way, in grey mode; only the listing
        // treats frames differently.
        if (png_decode_file(file, png_mode::grey, image, problem) != png_status::ok) {
            detail = problem;
            return false;
        }
        std::snprintf(text, sizeof text, "%d x %d", image.width, image.height);
        detail = text;
        return true;
    }
    case asset_kind::effect: {
        std::string source;
        if (!file_read_text(file, file_kind_effect, source, detail)) return false;
        // gl_tried keeps a failed open from being tried again for every later effect.
        if (!g_asset_check.gl_tried) {
            g_asset_check.gl_tried = true;
            g_asset_check.gl_open = offscreen_gl_open(64, 64);
        }
        // The effect still passes here, because its text was read; the manifest comparison can
        // fail it afterwards.
        if (!g_asset_check.gl_open) {
            detail = "present, not compiled (no display)";
            return true;
        }
        // The compiler's log goes to standard output; keep the listing readable.
        std::fflush(stdout);
        // The file's path doubles as the program's name, and its stage comes from the file name.
        const uint32_t program = shader_program_create(file.c_str(), source, effect_stage(file));
        if (!shader_program_valid(program)) {
            detail = "does not compile";
            return false;
        }
        detail = effect_stage(file) == shader_stage::vertex ? "vertex program compiles"
                                                            : "fragment program compiles";
        return true;
    }
    case asset_kind::sound: {
        std::vector<uint8_t> bytes;
        if (!file_read(file, file_kind_sound, bytes, detail)) return false;
        std::string problem, note;
        const sound_sample* sample = sound_sample_decode(bytes.data(), bytes.size(), problem, note);
        if (!sample) {
            detail = problem;
            return false;
        }
        int rate = 0;
        // Only the rate is fetched; the data pointer is not wanted.
        sound_sample_data(sample, nullptr, &rate);
        // Lengths at the file's own rate: a 48 kHz copy of a 405 s file lasts 405 s.
        std::snprintf(text, sizeof text, "%.2f s at %d Hz", double(sound_sample_get_length(sample)) / rate,
                      rate);
        detail = text;
        // The decoder's note is appended and does not fail the file.
        if (!note.empty()) detail += "; " + note;
        return true;
    }
    }
    // Reached only for a kind outside the enumerators; detail is left as it was.
    return false;
}

asset_check_outcome check_asset_files(const std::string& root, const std::vector<asset_entry>& files) {
    asset_check_outcome outcome;
    std::vector<manifest_entry> manifest;
    std::vector<std::string> manifest_problems;
    // Each problem in the manifest counts as a failure, but the decoding of the files goes on
    // regardless.
    outcome.has_manifest = manifest_read(root, manifest, manifest_problems);
    for (const std::string& p : manifest_problems) outcome.failures.push_back(p);
    std::map<std::string, const manifest_entry*> generated;
    // Keyed by manifest path; the pointers point into manifest, which lives until the function
    // returns.
    for (const manifest_entry& e : manifest) generated[e.path] = &e;

    int frames = 0, frames_ok = 0;
    for (const asset_entry& entry : files) {
        std::string detail;
        bool ok = check_asset(root, entry, detail);
        // A file that decodes may still not be the one that was generated; a missing file is
        // reported once.
        const auto listed = generated.find(manifest_path(entry.file));
        if (listed != generated.end()) {
            // A missing file is not compared, so its line says only "missing".
            const std::string change = detail == "missing" ? "" : manifest_compare(root, *listed->second);
            if (!change.empty()) {
                detail += "; not the generated file: " + change;
                ok = false;
            }
            // Erasing leaves only the entries that no listed file matched, which the loop after
            // the listing compares.
            generated.erase(listed);
        }
        if (!ok) outcome.failures.push_back(entry.file + ": " + detail);
        // 838 video frames would drown the listing: the good ones are counted, not listed.
        if (entry.kind == asset_kind::png_frame) {
            ++frames;
            if (ok) {
                ++frames_ok;
                continue;
            }
        }
        std::printf("%-8s %-14s %-50s %s\n", ok ? "ok" : "FAILED", kind_name(entry.kind),
                    entry.file.c_str(), detail.c_str());
    }
    if (frames > 0) std::printf("%-8s %-14s %d of %d decoded\n", "ok", "video frames", frames_ok, frames);

    // The generated files that no loader reads directly (the model's maps, the game's meshes
    // before the game exists) are compared only.
    if (outcome.has_manifest) {
        int matching = 0;
        // Map order, so these lines come out sorted by path.
        for (const auto& [path, entry] : generated) {
            const std::string change = manifest_compare(root, *entry);
            if (change.empty()) {
                ++matching;
                continue;
            }
            outcome.failures.push_back(path + ": " + change);
            std::printf("%-8s %-14s %-50s %s\n", "FAILED", "generated file", path.c_str(), change.c_str());
        }
        // generated.size() counts only the entries left over, so the line reads like "5 of 6 more
        // generated files".
        std::printf("%-8s %-14s %d of %zu more generated files match the manifest\n", "ok",
                    "manifest", matching, generated.size());
    } else {
        std::printf("no manifest in the run directory: the files are checked by decoding alone\n");
    }

    // Closing and resetting here lets a second check in the same process open a fresh context.
    if (g_asset_check.gl_open) offscreen_gl_close();
    g_asset_check = asset_check_state{};
    // The outcome is returned either way; only the closing listing differs.
    if (outcome.failures.empty()) {
        std::printf("all %zu files are present and readable%s\n", files.size(),
                    outcome.has_manifest ? ", and every generated file is as it was generated" : "");
        return outcome;
    }
    std::printf("\n%zu missing, unreadable or changed:\n", outcome.failures.size());
    for (const std::string& b : outcome.failures) std::printf("  %s\n", b.c_str());
    std::fflush(stdout);
    return outcome;
}

// An empty root means the working directory; true only when neither decoding nor the manifest
// found a failure.
bool check_assets() { return check_asset_files("", show_asset_files()).failures.empty(); }
