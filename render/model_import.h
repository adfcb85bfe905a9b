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
// Failure: lib3ds 1.3 trusts its input, so the file is checked first (render/model_check.h).
// A missing, unreadable or malformed file leaves the slot with an empty model (no meshes,
// nothing drawn) and prints a line naming the file and the fault to standard error; it never
// ends the program.
// Missing texture files end the program in the texture loaders, as for every texture.
// Texture loads need a current GL context. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "render/model_check.h"

struct render_context;

void import_3ds_model(render_context& ctx, int32_t slot, double scale,
                      const std::string& file_name);
