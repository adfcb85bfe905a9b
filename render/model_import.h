// Import of a 3DS model into a model slot of the render context, through lib3ds: positions
// scaled, packed vertex arrays (positions, normals averaged per vertex, texture coordinates,
// tangents) with 16-bit triangle indices per mesh, keyframe samples, and the material entry list
// whose textures are loaded into slots 100000 + 100 * slot + k (colour) and + 50 (normal map).
//
// Meshes come in lib3ds's order (sorted by name), and so do materials. A mesh's material
// references are its face groups in file order, each naming a material by index. Per mesh the
// keyframe samples come from the object node of the same name: sample j is the node's j-th key
// (the last key repeats beyond its own count; no key gives position 0 and no rotation), rotation
// keys stored as (-axis, angle). The mesh's own matrix M (object to world; the file's points are
// in world space) and the node's pivot p give the fixed rotation, the rotation part of M inverted,
// and the pivot offset -M.translation - M.rotation * p, so that drawing with the key position,
// key rotation, fixed rotation and pivot offset in that order reproduces the file's placement.
//
// The textures: per distinct colour map of a referenced material whose name holds "JPG", the
// colour map (with "BLEND" in its name, with the mask "alpha" + name), and its second map as a
// normal map. A map name comes from inside the file, so it is taken as a name, never as a path:
// it names a file in meshes/, and a name with a '/' or '\\', or "." or "..", is refused.
//
// Failure: lib3ds 1.3 trusts its input, so the file is checked first (render/model_check.h).
// A missing, unreadable or malformed file leaves the slot with an empty model (no meshes,
// nothing drawn) and prints a line naming the file and the fault to standard error; it never
// ends the program. A map that cannot be loaded ends the program, as every texture does: a
// missing or damaged one in the texture loaders, a refused name here, with the model, the
// material and the name on standard error and the loaders' message box.
// Texture loads need a current GL context; model_import_read and model_texture_loads do not.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/model_3ds.h"
#include "render/model_check.h"

struct render_context;

void import_3ds_model(render_context& ctx, int32_t slot, double scale,
                      const std::string& file_name);

// Reads, checks and converts the file into `model` (meshes, materials, animation, material
// numbers), loading no texture. False with the problem (without the file name) and an empty
// model when the file cannot be read or is not a usable 3DS file.
bool model_import_read(const std::string& file_name, double scale, model_3ds& model,
                       std::string& problem);

// The texture files import_3ds_model loads for the model, in load order.
struct model_texture_load {
    int32_t entry = 0;        // texture slot 100000 + 100 * model slot + entry; normal map + 50
    std::string material;     // the material's name, for messages
    std::string colour_file;  // "meshes/" + the colour map's name
    std::string mask_file;    // "meshes/alpha" + the name for a BLEND map, else empty
    std::string normal_file;  // "meshes/" + the second map's name, or empty
    std::string refused;      // a map name that names no file in meshes/, and why; the files
                              // are then empty and nothing is loaded
};
std::vector<model_texture_load> model_texture_loads(const model_3ds& model);

// The file in meshes/ that a map name stored in a model names: "meshes/" + name, or empty for
// an empty name. False, with the problem, for a name that is not a plain file name.
bool model_map_file(const std::string& name, std::string& file, std::string& problem);
