// A 3DS model as the lit mesh renderer draws it: per mesh, packed vertex arrays and 16-bit
// triangle indices, the keyframe samples of its animation, and the model's material numbers.
// Filled by import_3ds_model (render/model_import.h); an empty model (no meshes) is valid and
// draws nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct model_mesh {
    std::vector<float> positions;    // 3 per vertex, already scaled
    std::vector<float> normals;      // 3 per vertex
    std::vector<float> texcoords;    // 2 per vertex
    std::vector<float> tangents;     // 3 per vertex, fed to the normal-map programs on unit 1
    std::vector<uint16_t> indices;   // 3 per triangle
    int32_t triangle_count = 0;
    std::vector<int32_t> material_refs;  // index of the material each face group uses

    // N keyframe samples each (N = model_3ds::frame_count).
    std::vector<float> key_positions;  // x, y, z per frame
    std::vector<float> key_rotations;  // axis x, y, z, angle (radians) per frame
    float fixed_rotation[4] = {0, 0, 1, 0};  // axis x, y, z, angle (radians)
    float pivot[3] = {0, 0, 0};
};

struct model_material {
    std::string name;
    std::string colour_map;  // first texture map's file name, as stored (upper case)
    std::string second_map;  // second map, used as a height image for a normal map
};

struct model_3ds {
    std::vector<model_mesh> meshes;
    std::vector<model_material> materials;
    std::vector<int32_t> material_numbers;  // t(k) per entry; the renderer reads entry i for mesh i
    int32_t frame_count = 1;                // N >= 1
};

// Animation queries at t, a fraction of the whole animation that loops with period 1.
void model_key_position(const model_3ds& model, int mesh, float t, float out[3]);
void model_key_rotation(const model_3ds& model, int mesh, float t, float out[4]);
