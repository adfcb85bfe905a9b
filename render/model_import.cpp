#include "render/model_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "base/asset_list.h"
#include "base/file_read.h"
#include "base/load_timing.h"
#include "render/model_3ds.h"
#include "render/model_check.h"
#include "render/render_context.h"
#include "render/texture_loader.h"

namespace {

// Per-vertex normals: the average of the corner normals lib3ds computes with smoothing groups.
void fill_normals(Lib3dsMesh* m, model_mesh& out) {
    const size_t np = m->points;
    out.normals.assign(np * 3, 0.0f);
    if (m->faces == 0) return;
    std::vector<Lib3dsVector> corner(size_t(m->faces) * 3);
    lib3ds_mesh_calculate_normals(m, corner.data());
    for (size_t f = 0; f < m->faces; ++f)
        for (int k = 0; k < 3; ++k) {
            const size_t v = m->faceL[f].points[k];
            for (int c = 0; c < 3; ++c) out.normals[v * 3 + c] += corner[f * 3 + k][c];
        }
    for (size_t v = 0; v < np; ++v) {
        float* n = &out.normals[v * 3];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 1e-12f) {
            n[0] /= len;
            n[1] /= len;
            n[2] /= len;
        }
    }
}

// Any unit vector perpendicular to n (used where texture coordinates give no direction).
void perpendicular(const float* n, float* t) {
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    float other[3] = {0, 0, 0};
    if (ax <= ay && ax <= az) other[0] = 1;
    else if (ay <= az) other[1] = 1;
    else other[2] = 1;
    t[0] = n[1] * other[2] - n[2] * other[1];
    t[1] = n[2] * other[0] - n[0] * other[2];
    t[2] = n[0] * other[1] - n[1] * other[0];
    const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (len > 1e-12f) {
        t[0] /= len;
        t[1] /= len;
        t[2] /= len;
    } else {
        t[0] = 1;
        t[1] = t[2] = 0;
    }
}

// Per-vertex tangents: the direction of increasing u on each triangle, summed per vertex and
// made perpendicular to the vertex normal.
void fill_tangents(model_mesh& out) {
    const size_t np = out.positions.size() / 3;
    out.tangents.assign(np * 3, 0.0f);
    for (size_t tri = 0; tri + 2 < out.indices.size(); tri += 3) {
        const size_t i0 = out.indices[tri], i1 = out.indices[tri + 1], i2 = out.indices[tri + 2];
        const float* p0 = &out.positions[i0 * 3];
        const float* p1 = &out.positions[i1 * 3];
        const float* p2 = &out.positions[i2 * 3];
        const float* t0 = &out.texcoords[i0 * 2];
        const float* t1 = &out.texcoords[i1 * 2];
        const float* t2 = &out.texcoords[i2 * 2];
        const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const float du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1];
        const float du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-20f) continue;
        const float r = 1.0f / det;
        const float tan[3] = {(e1[0] * dv2 - e2[0] * dv1) * r, (e1[1] * dv2 - e2[1] * dv1) * r,
                              (e1[2] * dv2 - e2[2] * dv1) * r};
        for (size_t v : {i0, i1, i2})
            for (int c = 0; c < 3; ++c) out.tangents[v * 3 + c] += tan[c];
    }
    for (size_t v = 0; v < np; ++v) {
        float* t = &out.tangents[v * 3];
        const float* n = &out.normals[v * 3];
        const float d = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
        t[0] -= n[0] * d;
        t[1] -= n[1] * d;
        t[2] -= n[2] * d;
        const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (len > 1e-12f) {
            t[0] /= len;
            t[1] /= len;
            t[2] /= len;
        } else {
            perpendicular(n, t);
        }
    }
}

// Every object node of the hierarchy, parents before children. Iterative: a file may chain
// thousands of nodes.
void collect_object_nodes(Lib3dsNode* first, std::vector<Lib3dsNode*>& out) {
    std::vector<Lib3dsNode*> pending;
    for (Lib3dsNode* p = first; p; p = p->next) pending.push_back(p);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        Lib3dsNode* node = pending.back();
        pending.pop_back();
        if (node->type == LIB3DS_OBJECT_NODE) out.push_back(node);
        const size_t mark = pending.size();
        for (Lib3dsNode* c = node->childs; c; c = c->next) pending.push_back(c);
        std::reverse(pending.begin() + std::ptrdiff_t(mark), pending.end());
    }
}

int count_position_keys(Lib3dsNode* node) {
    int n = 0;
    for (Lib3dsLin3Key* k = node->data.object.pos_track.keyL; k; k = k->next) ++n;
    return n;
}

// Rotation about a unit axis by an angle, from the 3x3 rotation block of a lib3ds matrix
// (column vectors m[0..2]; rows of the transposed block are taken, which inverts it).
void axis_angle_of_inverse(const Lib3dsMatrix m, float out[4]) {
    // R = M's rotation (R[r][c] = m[c][r]); inverse = transpose: I[r][c] = m[r][c].
    const float i00 = m[0][0], i01 = m[0][1], i02 = m[0][2];
    const float i10 = m[1][0], i11 = m[1][1], i12 = m[1][2];
    const float i20 = m[2][0], i21 = m[2][1], i22 = m[2][2];
    float c = (i00 + i11 + i22 - 1.0f) * 0.5f;
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    const float angle = std::acos(c);
    float ax = i21 - i12, ay = i02 - i20, az = i10 - i01;
    float len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-6f) {
        if (angle < 1e-3f) {
            out[0] = 0; out[1] = 0; out[2] = 1; out[3] = 0;
            return;
        }
        // A half turn: the axis is the column of (I + R) / 2 with the largest diagonal entry.
        const float xx = (i00 + 1) * 0.5f, yy = (i11 + 1) * 0.5f, zz = (i22 + 1) * 0.5f;
        if (xx >= yy && xx >= zz) {
            ax = std::sqrt(xx); ay = (i01 + i10) / (4 * ax); az = (i02 + i20) / (4 * ax);
        } else if (yy >= zz) {
            ay = std::sqrt(yy); ax = (i01 + i10) / (4 * ay); az = (i12 + i21) / (4 * ay);
        } else {
            az = std::sqrt(zz); ax = (i02 + i20) / (4 * az); ay = (i12 + i21) / (4 * az);
        }
        len = std::sqrt(ax * ax + ay * ay + az * az);
    }
    out[0] = ax / len;
    out[1] = ay / len;
    out[2] = az / len;
    out[3] = angle;
}

void fill_animation(Lib3dsMesh* m, Lib3dsNode* node, int32_t frames, model_mesh& out) {
    out.key_positions.assign(size_t(frames) * 3, 0.0f);
    out.key_rotations.assign(size_t(frames) * 4, 0.0f);
    for (int32_t j = 0; j < frames; ++j) out.key_rotations[size_t(j) * 4 + 2] = 1.0f;
    float pivot[3] = {0, 0, 0};
    if (node) {
        Lib3dsLin3Key* pk = node->data.object.pos_track.keyL;
        Lib3dsQuatKey* rk = node->data.object.rot_track.keyL;
        for (int32_t j = 0; j < frames; ++j) {
            if (pk) {
                for (int c = 0; c < 3; ++c) out.key_positions[size_t(j) * 3 + c] = pk->value[c];
                if (pk->next) pk = pk->next;
            }
            if (rk) {
                float* r = &out.key_rotations[size_t(j) * 4];
                r[0] = -rk->axis[0];
                r[1] = -rk->axis[1];
                r[2] = -rk->axis[2];
                r[3] = rk->angle;
                if (rk->next) rk = rk->next;
            }
        }
        for (int c = 0; c < 3; ++c) pivot[c] = node->data.object.pivot[c];
    }
    axis_angle_of_inverse(m->matrix, out.fixed_rotation);
    // offset = -translation - R * pivot, R's columns being m->matrix[0..2].
    for (int r = 0; r < 3; ++r) {
        float rp = 0;
        for (int c = 0; c < 3; ++c) rp += m->matrix[c][r] * pivot[c];
        out.pivot[r] = -m->matrix[3][r] - rp;
    }
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

}  // namespace

bool model_map_file(const std::string& name, std::string& file, std::string& problem) {
    file.clear();
    problem.clear();
    if (name.empty()) return true;
    // The name was written by whoever made the model: it names a file beside the model, never a
    // path that could leave the folder or reach any other.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        problem = "the map name \"" + name + "\" is a path, not a file name in meshes/";
        return false;
    }
    if (name == "." || name == "..") {
        problem = "the map name \"" + name + "\" is not a file name";
        return false;
    }
    file = "meshes/" + name;
    return true;
}

std::vector<model_texture_load> model_texture_loads(const model_3ds& model) {
    // Entry i is the i-th material reference with a colour map; an entry whose number is its own
    // index is the first of its map and loads it.
    std::vector<model_texture_load> loads;
    size_t i = 0;
    for (const model_mesh& mesh : model.meshes)
        for (int32_t ref : mesh.material_refs) {
            const model_material& mat = model.materials[size_t(ref)];
            if (mat.colour_map.empty()) continue;
            const size_t entry = i++;
            if (entry >= model.material_numbers.size() || model.material_numbers[entry] != int32_t(entry))
                continue;
            if (!contains(mat.colour_map, "JPG")) continue;
            model_texture_load load;
            load.entry = int32_t(entry);
            load.material = mat.name;
            std::string problem;
            if (!model_map_file(mat.colour_map, load.colour_file, problem) ||
                !model_map_file(mat.second_map, load.normal_file, problem)) {
                load.colour_file.clear();
                load.normal_file.clear();
                load.refused = problem;
            } else if (contains(mat.colour_map, "BLEND")) {
                // The mask's name is the colour map's with "alpha" before it, in the same folder.
                load.mask_file = "meshes/alpha" + mat.colour_map;
            }
            loads.push_back(load);
        }
    return loads;
}

bool model_import_read(const std::string& file_name, double scale, model_3ds& model,
                       std::string& problem) {
    model = model_3ds{};
    // lib3ds reads only files whose chunk tree has been checked here.
    std::vector<model_face_groups> walked;
    std::vector<uint8_t> bytes;
    if (!file_read(file_name, file_kind_model, bytes, problem)) return false;
    std::string fault;
    if (!model_file_check(bytes.data(), bytes.size(), fault, walked)) {
        problem = "not a usable 3DS file: " + fault;
        return false;
    }
    Lib3dsFile* file = model_file_read(bytes.data(), bytes.size());
    if (!file) {
        problem = "lib3ds could not read the model file";
        return false;
    }

    std::vector<Lib3dsMaterial*> materials;
    for (Lib3dsMaterial* p = file->materials; p; p = p->next) {
        materials.push_back(p);
        model.materials.push_back(
            model_material{p->name, p->texture1_map.name, p->texture2_map.name});
    }
    std::vector<Lib3dsNode*> nodes;
    collect_object_nodes(file->nodes, nodes);
    int32_t frames = 1;
    for (Lib3dsNode* n : nodes) frames = std::max(frames, int32_t(count_position_keys(n)));
    model.frame_count = frames;

    std::vector<bool> walked_used(walked.size(), false);
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        model_mesh mesh;
        const size_t np = m->points;
        mesh.positions.resize(np * 3);
        for (size_t v = 0; v < np; ++v)
            for (int c = 0; c < 3; ++c) {
                // Scaled in the library's own points too, as the model object keeps them.
                m->pointL[v].pos[c] = float(m->pointL[v].pos[c] * scale);
                mesh.positions[v * 3 + c] = m->pointL[v].pos[c];
            }
        mesh.texcoords.assign(np * 2, 0.0f);
        if (m->texels == np)
            for (size_t v = 0; v < np; ++v) {
                mesh.texcoords[v * 2] = m->texelL[v][0];
                mesh.texcoords[v * 2 + 1] = m->texelL[v][1];
            }
        mesh.indices.resize(size_t(m->faces) * 3);
        for (size_t f = 0; f < m->faces; ++f)
            for (int k = 0; k < 3; ++k) mesh.indices[f * 3 + k] = m->faceL[f].points[k];
        mesh.triangle_count = int32_t(m->faces);
        fill_normals(m, mesh);
        fill_tangents(mesh);

        // Material references: the face groups the check saw for the first unused object of
        // this name; a group naming no material refers to nothing.
        for (size_t w = 0; w < walked.size(); ++w) {
            if (walked_used[w] || walked[w].name != m->name) continue;
            walked_used[w] = true;
            for (const std::string& group : walked[w].groups)
                for (size_t i = 0; i < materials.size(); ++i)
                    if (group == materials[i]->name) {
                        mesh.material_refs.push_back(int32_t(i));
                        break;
                    }
            break;
        }

        Lib3dsNode* node = nullptr;
        for (Lib3dsNode* n : nodes)
            if (std::strcmp(n->name, m->name) == 0) {
                node = n;
                break;
            }
        fill_animation(m, node, frames, mesh);
        model.meshes.push_back(std::move(mesh));
    }
    lib3ds_file_free(file);

    // The entry list: one entry per material reference whose material has a colour map, each
    // with the index of the first entry that has the same map.
    std::vector<const std::string*> entry_maps;
    for (const model_mesh& mesh : model.meshes)
        for (int32_t ref : mesh.material_refs) {
            const std::string& map = model.materials[size_t(ref)].colour_map;
            if (map.empty()) continue;
            int32_t first = int32_t(entry_maps.size());
            for (size_t i = 0; i < entry_maps.size(); ++i)
                if (*entry_maps[i] == map) {
                    first = int32_t(i);
                    break;
                }
            entry_maps.push_back(&map);
            model.material_numbers.push_back(first);
        }
    return true;
}

void import_3ds_model(render_context& ctx, int32_t slot, double scale,
                      const std::string& file_name) {
    const load_phase_timer timer(load_phase::model_3ds);
    if (ctx.progress_hook) ctx.progress_hook(0.2);
    model_3ds& model = ctx.models[slot];
    std::string problem;
    const bool read = model_import_read(file_name, scale, model, problem);
    if (!read) std::cerr << file_name << ": " << problem << "\n";
    asset_list_append(file_name, slot, 0, 0, asset_kind_model);
    int32_t references = 0;
    for (const model_mesh& mesh : model.meshes) references += int32_t(mesh.material_refs.size());
    ctx.diagnostic << references << "\n";
    if (!read) return;

    if (ctx.progress_hook) ctx.progress_hook(0.03);
    for (const model_texture_load& load : model_texture_loads(model)) {
        if (!load.refused.empty()) {
            // A map the show cannot load ends it, as a missing one does; the message names the
            // model, the material and the name.
            texture_file_fatal("Jpg", file_name, "material \"" + load.material + "\": " + load.refused);
            return;
        }
        const int32_t texture_slot = 100000 + 100 * slot + load.entry;
        if (!load.mask_file.empty())
            load_jpeg_alpha_texture(ctx, load.colour_file, load.mask_file, texture_slot);
        else
            load_jpeg_texture(ctx, load.colour_file, texture_slot);
        if (!load.normal_file.empty()) load_normal_map(ctx, load.normal_file, texture_slot + 50);
    }
}

namespace {

// Sample index and weight of time t for N frames: the animation loops with period 1 in t and
// the last frame blends into frame 0.
void key_blend(int32_t frames, float t, size_t& i0, size_t& i1, float& w) {
    const int32_t n = frames < 1 ? 1 : frames;
    const float f = float(n) * t;
    const float whole = std::trunc(f);
    w = f - whole;
    const int64_t k = int64_t(whole);
    i0 = size_t(((k % n) + n) % n);
    i1 = size_t((((k + 1) % n) + n) % n);
}

}  // namespace

void model_key_position(const model_3ds& model, int mesh, float t, float out[3]) {
    const std::vector<float>& s = model.meshes[size_t(mesh)].key_positions;
    size_t i0, i1;
    float w;
    key_blend(model.frame_count, t, i0, i1, w);
    if (s.size() < (std::max(i0, i1) + 1) * 3) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c) out[c] = s[i0 * 3 + c] + (s[i1 * 3 + c] - s[i0 * 3 + c]) * w;
}

void model_key_rotation(const model_3ds& model, int mesh, float t, float out[4]) {
    const std::vector<float>& s = model.meshes[size_t(mesh)].key_rotations;
    size_t i0, i1;
    float w;
    key_blend(model.frame_count, t, i0, i1, w);
    if (s.size() < (std::max(i0, i1) + 1) * 4) {
        out[0] = out[1] = 0;
        out[2] = 1;
        out[3] = 0;
        return;
    }
    for (int c = 0; c < 4; ++c) out[c] = s[i0 * 4 + c] + (s[i1 * 4 + c] - s[i0 * 4 + c]) * w;
}
