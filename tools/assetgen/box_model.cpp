// "meshes/box.3ds": the small model that every scene loads with its projection effect and draws
// with a draw fraction of 0 to prime the effect. It is a real model all the same: a riveted
// crate of 2 x 2 x 2 units around the origin, one material whose first map is a colour texture
// and whose second map is the height image of its panels (the program turns it into a normal
// map), and a five-key track on which the crate bobs and turns once.
//
// The 3DS format stores map names in upper case 8.3 form, and the program opens them beside the
// model as "meshes/" + name on a case-sensitive file system, so the textures are written here
// under exactly those names.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/tracks.h>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generator_registry.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/procedural.h"
#include "tools/generated_files.h"

namespace {

constexpr const char* colour_map_name = "BOXCOL.JPG";
constexpr const char* height_map_name = "BOXHGT.JPG";
constexpr const char* material_name = "CRATE";
constexpr const char* mesh_name = "BOX";
constexpr int map_size = 256;
constexpr int key_count = 5;
constexpr int frames_per_key = 25;

// Height of the crate face at texture position (u, v) in 0..1: a raised frame around a sunken
// panel with a diagonal brace, rivets along the frame, and fine dents.
double crate_height(double u, double v) {
    const double border = 0.11;
    const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    double h = 0.35;
    // Frame: a bevelled step up from the panel.
    h += 0.4 * std::clamp((border - edge) / 0.015 + 0.5, 0.0, 1.0);
    // Brace from corner to corner, bevelled the same way.
    const double brace = std::fabs(u - v) / std::sqrt(2.0);
    if (edge > border) h += 0.3 * std::clamp((0.045 - brace) / 0.012 + 0.5, 0.0, 1.0);
    // Rivets: small domes on the frame, eight per side.
    const double rivet_step = 1.0 / 8.0;
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 8; ++k) {
            const double along = (k + 0.5) * rivet_step;
            const double along_other = border * 0.5;
            double rx = 0, ry = 0;
            if (side == 0) rx = along, ry = along_other;
            if (side == 1) rx = along, ry = 1 - along_other;
            if (side == 2) rx = along_other, ry = along;
            if (side == 3) rx = 1 - along_other, ry = along;
            const double d = std::hypot(u - rx, v - ry) / 0.018;
            if (d < 1) h = std::max(h, 0.75 + 0.25 * std::sqrt(1 - d * d));
        }
    }
    // Dents and wear.
    h += 0.06 * (fbm2_tiled(u * 8, v * 8, 8, 8, 4, 51) - 0.5);
    return std::clamp(h, 0.0, 1.0);
}

bool crate_textures_write(const std::string& dir) {
    canvas colour(map_size, map_size, 3);
    image8 height(map_size, map_size, 1);
    for (int y = 0; y < map_size; ++y)
        for (int x = 0; x < map_size; ++x) {
            const double u = (x + 0.5) / map_size, v = (y + 0.5) / map_size;
            const double h = crate_height(u, v);
            height.at(x, y)[0] = unit_to_byte(h);
            // Painted steel: blue-grey paint worn to bare metal where the height is high, with
            // rust streaks running down from the rivets.
            const double grime = fbm2_tiled(u * 6, v * 6, 6, 6, 5, 61);
            const double wear = std::clamp((h - 0.68) * 4.0 + (grime - 0.5) * 1.5, 0.0, 1.0);
            const double streak = std::pow(fbm2_tiled(u * 40, v * 3, 40, 3, 3, 71), 3.0) * (0.4 + v);
            const rgb paint = {0.23 + 0.1 * grime, 0.30 + 0.1 * grime, 0.36 + 0.08 * grime};
            const rgb metal = {0.62, 0.60, 0.56};
            float* p = colour.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = float(paint[c] + (metal[c] - paint[c]) * wear);
            const rgb rust = {0.45, 0.22, 0.08};
            for (int c = 0; c < 3; ++c) p[c] = float(p[c] + (rust[c] - p[c]) * std::clamp(streak * 0.9, 0.0, 0.7));
            // Shade with the height so the texture reads as relief even without the normal map.
            const double shade = 0.75 + 0.35 * h;
            for (int c = 0; c < 3; ++c) p[c] = float(p[c] * shade);
        }
    return jpeg_write(dir + "/" + colour_map_name, colour.to_image(), 90) &&
           jpeg_write(dir + "/" + height_map_name, height, 95);
}

void map_name_set(Lib3dsTextureMap& map, const char* name) {
    std::strncpy(map.name, name, sizeof map.name - 1);
    map.percent = 1.0f;
    map.scale[0] = map.scale[1] = 1.0f;
}

bool box_model_write(const std::string& run_dir) {
    const std::string dir = run_dir + "/meshes";
    if (!directory_make(dir) || !crate_textures_write(dir)) return false;

    Lib3dsFile* file = lib3ds_file_new();
    file->frames = key_count * frames_per_key;
    file->segment_from = 0;
    file->segment_to = file->frames;

    Lib3dsMaterial* material = lib3ds_material_new();
    std::strncpy(material->name, material_name, sizeof material->name - 1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0.4f, 0.4f, 0.4f, 1};
    std::memcpy(material->ambient, ambient, sizeof ambient);
    std::memcpy(material->diffuse, diffuse, sizeof diffuse);
    std::memcpy(material->specular, specular, sizeof specular);
    material->shininess = 0.3f;
    map_name_set(material->texture1_map, colour_map_name);
    map_name_set(material->texture2_map, height_map_name);
    lib3ds_file_insert_material(file, material);

    // Six faces with four corners each, so every face gets the whole texture.
    Lib3dsMesh* mesh = lib3ds_mesh_new(mesh_name);
    lib3ds_mesh_new_point_list(mesh, 24);
    lib3ds_mesh_new_texel_list(mesh, 24);
    lib3ds_mesh_new_face_list(mesh, 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) mesh->matrix[r][c] = r == c ? 1.0f : 0.0f;
    // Each face: outward axis, then two in-plane axes (u and v directions).
    const int axes[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float corner_uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const float su = corner_uv[k][0] * 2 - 1, sv = corner_uv[k][1] * 2 - 1;
            for (int a = 0; a < 3; ++a)
                mesh->pointL[f * 4 + k].pos[a] = float(axes[f][0][a]) + su * float(axes[f][1][a]) + sv * float(axes[f][2][a]);
            mesh->texelL[f * 4 + k][0] = corner_uv[k][0];
            mesh->texelL[f * 4 + k][1] = corner_uv[k][1];
        }
        // Counter-clockwise seen from outside: (u x v) points along the outward axis.
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < 2; ++t) {
            Lib3dsFace& face = mesh->faceL[f * 2 + t];
            std::strncpy(face.material, material_name, sizeof face.material - 1);
            for (int c = 0; c < 3; ++c) face.points[c] = Lib3dsWord(f * 4 + tris[t][c]);
            face.flags = 0x7;  // all three edges visible
            face.smoothing = 1u << f;
        }
    }
    lib3ds_file_insert_mesh(file, mesh);

    Lib3dsNode* node = lib3ds_node_new_object();
    std::strncpy(node->name, mesh_name, sizeof node->name - 1);
    node->node_id = 0;
    node->parent_id = LIB3DS_NO_PARENT;
    Lib3dsObjectData& object = node->data.object;
    object.pivot[0] = object.pivot[1] = object.pivot[2] = 0;
    for (int k = 0; k < key_count; ++k) {
        const double phase = 6.283185307179586 * k / (key_count - 1);
        Lib3dsLin3Key* position = lib3ds_lin3_key_new();
        position->tcb.frame = k * frames_per_key;
        position->value[0] = float(0.3 * std::sin(phase));
        position->value[1] = float(0.15 * std::cos(2 * phase));
        position->value[2] = float(0.25 * (1 - std::cos(phase)));
        lib3ds_lin3_track_insert(&object.pos_track, position);
        // Rotation keys are relative to the previous key: a quarter turn about z per key.
        Lib3dsQuatKey* rotation = lib3ds_quat_key_new();
        rotation->tcb.frame = k * frames_per_key;
        rotation->axis[0] = 0;
        rotation->axis[1] = 0;
        rotation->axis[2] = 1;
        rotation->angle = k == 0 ? 0.0f : float(6.283185307179586 / (key_count - 1));
        lib3ds_quat_track_insert(&object.rot_track, rotation);
    }
    Lib3dsLin3Key* scale = lib3ds_lin3_key_new();
    scale->tcb.frame = 0;
    scale->value[0] = scale->value[1] = scale->value[2] = 1;
    lib3ds_lin3_track_insert(&object.scl_track, scale);
    lib3ds_file_insert_node(file, node);

    const std::string path = dir + "/box.3ds";
    const bool saved = lib3ds_file_save(file, path.c_str()) != 0;
    lib3ds_file_free(file);
    if (!saved) {
        std::fprintf(stderr, "%s: lib3ds could not write the model\n", path.c_str());
        return false;
    }
    generated_file_note(path);
    return true;
}

asset_generator box_model_generator("box model", box_model_write);

}  // namespace
