// --check-assets: checks every file that the show and the game read, from the working directory
// (the run directory), in two ways. Each file is loaded and decoded through the program's own
// loaders, and one line says its kind and what was found in it (a mesh's groups and faces, an
// image's size, the 3DS model's meshes and materials, the recorded path's samples, whether an
// effect compiles, a sound's length). When the run directory has a manifest of what the
// generators wrote (base/run_manifest.h), every file it lists is also compared with its
// generated size and SHA-256, which finds the damage that still decodes (a mesh cut between two
// face lines, an MP3 cut between frames). Without a manifest the files are checked by decoding
// alone. The check goes on past failures, lists every missing, unreadable or changed file at the
// end and fails if there is one (exit code 1).
//
// Effect files are compiled in a hidden GL context; without a display they are reported as not
// compiled (not as failures; the manifest still compares them). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "sequence/scene_assets.h"

// The files the program reads, in the order the loaders open them: every scene's asset list
// (each file once), the soundtrack, then the game's files that the show does not read.
std::vector<asset_entry> show_asset_files();

// Decodes one file of the run directory `root` ("" for the working directory); `detail`
// describes what was found or what is wrong. Effects need a GL context (opened here on first use
// and closed by check_asset_files).
bool check_asset(const std::string& root, const asset_entry& entry, std::string& detail);

struct asset_check_outcome {
    std::vector<std::string> failures;  // "file: what is wrong", one line per bad file
    bool has_manifest = false;          // the run directory had a manifest folder
};

// Checks `files` in `root` by decoding and, with a manifest, every file it lists against it;
// prints the listing on standard output.
asset_check_outcome check_asset_files(const std::string& root, const std::vector<asset_entry>& files);

// check_asset_files on the working directory and the show's files; true when nothing failed.
bool check_assets();
