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
// Failure: lib3ds 1.3 trusts its input, so the file's chunk tree is checked first. A missing,
// unreadable or malformed file leaves the slot with an empty model (no meshes, nothing drawn) and
// prints a line naming the file and the fault to standard error; it never ends the program.
// Missing texture files end the program in the texture loaders, as for every texture.
// Texture loads need a current GL context. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct render_context;

void import_3ds_model(render_context& ctx, int32_t slot, double scale,
                      const std::string& file_name);

// Checks a whole 3DS file image before lib3ds reads it: every chunk at least 6 bytes and inside
// its parent and the file; point, face, texture-coordinate, face-group and key arrays inside
// their chunks; face indices below the point count; face-group indices below the face count;
// texture-coordinate count 0 or the point count; keyframe node ids unique and every parent chain
// ending (lib3ds recurses without end on a node that is its own ancestor). Returns "" for a
// sound file, else the fault.
std::string model_file_fault(const uint8_t* data, size_t size);
