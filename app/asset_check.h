// --check-assets: loads and decodes every file that the show and the game read, through the
// program's own loaders, from the working directory (the run directory), and prints one line
// per file: its kind and what was found in it (a mesh's groups and faces, an image's size, the
// 3DS model's meshes and materials, the recorded path's samples, whether an effect compiles, a
// sound's length). It goes on past failures, lists every missing or unreadable file at the end
// and returns false if there is one.
//
// Effect files are compiled in a hidden GL context; without a display they are reported as not
// checked (not as failures). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "sequence/scene_assets.h"

// The files the program reads, in the order the loaders open them: every scene's asset list
// (each file once), the soundtrack, then the game's files that the show does not read.
std::vector<asset_entry> show_asset_files();

// Checks one file; detail describes what was found or what is wrong. Effects need a GL context.
bool check_asset(const asset_entry& entry, std::string& detail);

bool check_assets();
