// What a generator wrote, for the run directory's manifest (base/run_manifest.h): every writer
// notes each file once it is complete, and the generator's main writes the manifest from the
// notes at the end, so a new mesh or picture is listed without a list kept by hand.
//
//   generated_file_note(path);                                   // in each writer, after fclose
//   generated_files_manifest(run_dir, "assetgen", error);       // in main, after every writer
//
// Paths are noted as the writer opened them (run_dir + "/meshes/x.obj"); the manifest lists them
// relative to run_dir. A noted path outside run_dir, or a file that cannot be read back, makes
// generated_files_manifest return false with `error` naming it. Noting is safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/run_manifest.h"

struct generated_file_notes {
    std::mutex lock;                 // writers run on several threads
    std::vector<std::string> paths;  // in the order the files were completed
};

inline generated_file_notes& generated_files() {
    static generated_file_notes notes;
    return notes;
}

inline void generated_file_note(const std::string& path) {
    generated_file_notes& notes = generated_files();
    const std::lock_guard<std::mutex> hold(notes.lock);
    notes.paths.push_back(path);
}

inline bool generated_files_manifest(const std::string& run_dir, const std::string& name, std::string& error) {
    std::string root = manifest_path(run_dir);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::vector<std::string> relative;
    generated_file_notes& notes = generated_files();
    const std::lock_guard<std::mutex> hold(notes.lock);
    for (const std::string& noted : notes.paths) {
        const std::string path = manifest_path(noted);
        if (root == "." || root.empty()) {
            relative.push_back(path);
            continue;
        }
        if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/') {
            error = noted + ": written outside the run directory " + run_dir;
            return false;
        }
        relative.push_back(path.substr(root.size() + 1));
    }
    return manifest_write(run_dir, name, relative, error);
}
