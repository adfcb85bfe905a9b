#include "render/model_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "render/model_3ds.h"
#include "render/render_context.h"
#include "render/texture_loader.h"
#include "sequence/asset_list.h"

namespace {

// Chunk identifiers of the 3DS format that the check needs.
enum : uint16_t {
    id_m3dmagic = 0x4D4D,
    id_mlibmagic = 0x3DAA,
    id_cmagic = 0xC23D,
    id_mdata = 0x3D3D,
    id_kfdata = 0xB000,
    id_named_object = 0x4000,
    id_tri_object = 0x4100,
    id_point_array = 0x4110,
    id_point_flag_array = 0x4111,
    id_face_array = 0x4120,
    id_mat_group = 0x4130,
    id_tex_verts = 0x4140,
    id_direct_light = 0x4600,
    id_spotlight = 0x4610,
    id_camera = 0x4700,
    id_mat_entry = 0xAFFF,
    id_ambient_light = 0x2100,
    id_solid_bgnd = 0x1200,
    id_v_gradient = 0x1300,
    id_fog = 0x2200,
    id_distance_cue = 0x2300,
    id_layer_fog = 0x2302,
    id_default_view = 0x3000,
    id_viewport_layout = 0x7001,
    id_node_id = 0xB030,
    id_node_hdr = 0xB010,
};

constexpr uint32_t no_parent = 0xFFFF;
// Deeper node hierarchies would exhaust the stack in lib3ds's recursive node searches.
constexpr size_t max_node_depth = 1024;

constexpr int max_chunk_depth = 32;

uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool is_material_container(uint16_t id) {
    switch (id) {
    // colours and percentages
    case 0xA010: case 0xA020: case 0xA030:
    case 0xA040: case 0xA041: case 0xA042: case 0xA050: case 0xA052: case 0xA053: case 0xA084:
    // texture maps and masks
    case 0xA200: case 0xA204: case 0xA210: case 0xA220: case 0xA230: case 0xA33A: case 0xA33C:
    case 0xA33D: case 0xA33E: case 0xA340: case 0xA342: case 0xA344: case 0xA346: case 0xA348:
    case 0xA34A: case 0xA34C:
        return true;
    default:
        return false;
    }
}

// Minimum bytes of one key's value in a keyframe track (the key header is 6 more bytes).
int track_value_bytes(uint16_t id) {
    switch (id) {
    case 0xB020: return 12;  // position
    case 0xB021: return 16;  // rotation: angle, axis
    case 0xB022: return 12;  // scale
    case 0xB023: return 4;   // field of view
    case 0xB024: return 4;   // roll
    case 0xB025: return 12;  // colour
    case 0xB026: return 1;   // morph: object name
    case 0xB027: return 4;   // hotspot
    case 0xB028: return 4;   // falloff
    case 0xB029: return 0;   // hide
    default: return -1;
    }
}

struct walked_mesh {
    std::string name;
    std::vector<std::string> groups;  // material names of the face groups, in file order
};

// Walks the chunk tree the way lib3ds descends it: only the chunks that lib3ds reads as lists of
// sub-chunks are entered (some after a fixed or string lead), everything else is data.
struct chunk_checker {
    chunk_checker(const uint8_t* d, size_t n) : data(d), size(n) {}

    const uint8_t* data;
    size_t size;
    std::string fault;
    std::vector<walked_mesh> meshes;

    // Per triangle object being walked.
    int64_t points = -1;
    int64_t faces = 0;
    int64_t texels = 0;
    int max_face_index = -1;

    bool fail(const std::string& what, size_t at) {
        if (fault.empty()) fault = what + " at byte " + std::to_string(at);
        return false;
    }

    // Length of a zero-terminated string starting at `at` before `end` (including the zero), or
    // 0 when it is not terminated.
    size_t string_bytes(size_t at, size_t end) const {
        for (size_t i = at; i < end; ++i)
            if (data[i] == 0) return i - at + 1;
        return 0;
    }

    // Checks the list of chunks from `begin` to `end` inside a chunk with id `parent`.
    bool walk_list(uint16_t parent, size_t begin, size_t end, int depth) {
        if (depth > max_chunk_depth) return fail("chunks nested too deep", begin);
        size_t at = begin;
        while (at < end) {
            if (end - at < 6) return fail("chunk header cut short", at);
            const uint16_t id = read_u16(data + at);
            const uint32_t length = read_u32(data + at + 2);
            if (length < 6) return fail("chunk shorter than its header", at);
            if (length > end - at) return fail("chunk runs past its parent or the file", at);
            if (!check_chunk(parent, id, at + 6, at + length, depth + 1)) return false;
            at += length;
        }
        return true;
    }

    bool check_chunk(uint16_t parent, uint16_t id, size_t begin, size_t end, int depth) {
        const size_t payload = end - begin;
        switch (parent) {
        case id_m3dmagic:
        case id_mlibmagic:
        case id_cmagic:
            if (id == id_mdata) return walk_list(id, begin, end, depth);
            if (id == id_kfdata) {
                node_number = 0;
                return walk_list(id, begin, end, depth);
            }
            return true;
        case id_mdata:
            switch (id) {
            case id_mat_entry:
            case id_ambient_light:
            case id_solid_bgnd:
            case id_default_view:
                return walk_list(id, begin, end, depth);
            case id_v_gradient: return walk_after(id, begin, end, 4, depth);
            case id_fog:
            case id_layer_fog:
            case id_distance_cue: return walk_after(id, begin, end, 16, depth);
            case id_viewport_layout: return walk_after(id, begin, end, 14, depth);
            case id_named_object: {
                const size_t name = string_bytes(begin, end);
                if (name == 0) return fail("object name not terminated", begin);
                if (name > 64) return fail("object name longer than 63 bytes", begin);
                meshes_name = std::string(reinterpret_cast<const char*>(data + begin));
                return walk_list(id, begin + name, end, depth);
            }
            default: return true;
            }
        case id_kfdata:
            switch (id) {
            case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006:
            case 0xB007:
                // lib3ds numbers the nodes of each keyframe section from 0; a node's own id chunk
                // overrides the number, and a node without a header has parent 0.
                nodes.push_back(key_node{node_number++, 0, begin});
                return walk_list(id, begin, end, depth);
            case id_default_view:
                return walk_list(id, begin, end, depth);
            case id_viewport_layout: return walk_after(id, begin, end, 14, depth);
            default: return true;
            }
        case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
            if (id == id_node_id) {
                if (payload < 2) return fail("node id cut short", begin);
                nodes.back().id = read_u16(data + begin);
                return true;
            }
            if (id == id_node_hdr) {
                const size_t name = string_bytes(begin, end);
                if (name == 0 || end - begin - name < 6) return fail("node header cut short", begin);
                nodes.back().parent = read_u16(data + begin + name + 4);
                return true;
            }
            return check_track(id, begin, payload);
        case id_mat_entry:
            if (is_material_container(id)) return walk_list(id, begin, end, depth);
            return true;
        case id_named_object:
            switch (id) {
            case id_tri_object: return check_tri_object(begin, end, depth);
            case id_direct_light: return walk_after(id, begin, end, 12, depth);
            case id_camera: return walk_after(id, begin, end, 32, depth);
            default: return true;
            }
        case id_direct_light:
            if (id == id_spotlight) return walk_after(id, begin, end, 20, depth);
            return true;
        case id_tri_object:
            return check_mesh_chunk(id, begin, end, depth);
        case id_face_array:
            if (id == id_mat_group) return check_mat_group(begin, end);
            return true;
        default:
            // Every other list holds data chunks only.
            return true;
        }
    }

    bool walk_after(uint16_t id, size_t begin, size_t end, size_t lead, int depth) {
        if (end - begin < lead) return fail("chunk shorter than its fixed data", begin);
        return walk_list(id, begin + lead, end, depth);
    }

    std::string meshes_name;

    struct key_node {
        uint32_t id;
        uint32_t parent;
        size_t at;
    };
    std::vector<key_node> nodes;
    uint32_t node_number = 0;

    // lib3ds links each node under the node whose id is its parent id and then moves every
    // top-level node that names it as parent under it; a node that is its own parent, a cycle
    // or two nodes with one id make that recursion endless. Ids must be unique and every parent
    // chain must end.
    bool check_node_hierarchy() {
        std::vector<size_t> order(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return nodes[a].id < nodes[b].id; });
        for (size_t i = 1; i < order.size(); ++i)
            if (nodes[order[i]].id == nodes[order[i - 1]].id)
                return fail("two keyframe nodes with id " + std::to_string(nodes[order[i]].id),
                            nodes[order[i]].at);
        auto find = [&](uint32_t id) -> const key_node* {
            size_t lo = 0, hi = order.size();
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (nodes[order[mid]].id < id) lo = mid + 1;
                else hi = mid;
            }
            return lo < order.size() && nodes[order[lo]].id == id ? &nodes[order[lo]] : nullptr;
        };
        for (const key_node& n : nodes) {
            const key_node* p = &n;
            size_t depth = 0;
            while (p->parent != no_parent) {
                p = find(p->parent);
                if (!p) break;
                if (p == &n || ++depth > max_node_depth)
                    return fail("keyframe node " + std::to_string(n.id) +
                                    " is its own ancestor or nested too deep",
                                n.at);
            }
        }
        return true;
    }

    bool check_tri_object(size_t begin, size_t end, int depth) {
        points = -1;
        faces = 0;
        texels = 0;
        max_face_index = -1;
        meshes.push_back(walked_mesh{meshes_name, {}});
        if (!walk_list(id_tri_object, begin, end, depth)) return false;
        const int64_t point_count = points < 0 ? 0 : points;
        if (max_face_index >= point_count)
            return fail("face index " + std::to_string(max_face_index) + " beyond the " +
                            std::to_string(point_count) + " points of mesh \"" + meshes_name + "\"",
                        begin);
        if (texels != 0 && texels != point_count)
            return fail(std::to_string(texels) + " texture coordinates for " +
                            std::to_string(point_count) + " points in mesh \"" + meshes_name + "\"",
                        begin);
        return true;
    }

    bool check_mesh_chunk(uint16_t id, size_t begin, size_t end, int depth) {
        const size_t payload = end - begin;
        switch (id) {
        case id_point_array: {
            if (payload < 2) return fail("point array without a count", begin);
            const size_t n = read_u16(data + begin);
            if (2 + 12 * n > payload) return fail("point array cut short", begin);
            points = int64_t(n);
            return true;
        }
        case id_point_flag_array: {
            if (payload < 2) return fail("point flags without a count", begin);
            const size_t n = read_u16(data + begin);
            if (2 + 2 * n > payload) return fail("point flags cut short", begin);
            return true;
        }
        case id_tex_verts: {
            if (payload < 2) return fail("texture coordinates without a count", begin);
            const size_t n = read_u16(data + begin);
            if (2 + 8 * n > payload) return fail("texture coordinates cut short", begin);
            texels = int64_t(n);
            return true;
        }
        case id_face_array: {
            if (payload < 2) return fail("face array without a count", begin);
            const size_t n = read_u16(data + begin);
            if (2 + 8 * n > payload) return fail("face array cut short", begin);
            faces = int64_t(n);
            for (size_t f = 0; f < n; ++f) {
                const uint8_t* face = data + begin + 2 + 8 * f;
                for (int k = 0; k < 3; ++k) {
                    const int index = read_u16(face + 2 * k);
                    if (index > max_face_index) max_face_index = index;
                }
            }
            return walk_list(id_face_array, begin + 2 + 8 * n, end, depth);
        }
        default:
            return true;
        }
    }

    bool check_mat_group(size_t begin, size_t end) {
        const size_t name = string_bytes(begin, end);
        if (name == 0) return fail("material group name not terminated", begin);
        if (name > 64) return fail("material group name longer than 63 bytes", begin);
        const size_t count_at = begin + name;
        if (end - count_at < 2) return fail("material group without a count", count_at);
        const size_t n = read_u16(data + count_at);
        if (2 + 2 * n > end - count_at) return fail("material group cut short", count_at);
        for (size_t i = 0; i < n; ++i) {
            const int64_t index = read_u16(data + count_at + 2 + 2 * i);
            if (index >= faces)
                return fail("material group face " + std::to_string(index) + " beyond the " +
                                std::to_string(faces) + " faces of mesh \"" + meshes_name + "\"",
                            count_at);
        }
        meshes.back().groups.emplace_back(reinterpret_cast<const char*>(data + begin));
        return true;
    }

    // A key track: flags word, two unused words of four bytes, key count, then the keys. A count
    // larger than the chunk can hold would make lib3ds allocate and read keys for a very long time.
    bool check_track(uint16_t id, size_t begin, size_t payload) {
        const int value = track_value_bytes(id);
        if (value < 0) return true;
        if (payload < 14) return fail("key track header cut short", begin);
        const uint64_t keys = read_u32(data + begin + 10);
        if (keys * uint64_t(6 + value) > payload - 14) return fail("key track cut short", begin);
        return true;
    }

    bool check_file() {
        if (size < 6) return fail("file shorter than a chunk header", 0);
        const uint16_t id = read_u16(data);
        const uint32_t length = read_u32(data + 2);
        if (id != id_m3dmagic && id != id_mlibmagic && id != id_cmagic && id != id_mdata)
            return fail("not a 3DS file", 0);
        if (length < 6) return fail("chunk shorter than its header", 0);
        if (length > size) return fail("chunk runs past its parent or the file", 0);
        if (id == id_mdata) return check_chunk(id_m3dmagic, id, 6, length, 1);
        return walk_list(id, 6, length, 1) && check_node_hierarchy();
    }
};

bool read_whole_file(const std::string& file_name, std::vector<uint8_t>& bytes) {
    std::ifstream in(file_name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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

std::string model_file_fault(const uint8_t* data, size_t size) {
    chunk_checker checker(data, size);
    checker.check_file();
    return checker.fault;
}

void import_3ds_model(render_context& ctx, int32_t slot, double scale,
                      const std::string& file_name) {
    if (ctx.progress_hook) ctx.progress_hook(0.2);
    model_3ds& model = ctx.models[slot];
    model = model_3ds{};

    // lib3ds reads only files whose chunk tree has been checked here.
    Lib3dsFile* file = nullptr;
    std::vector<walked_mesh> walked;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(file_name, bytes)) {
        std::cerr << file_name << ": cannot open the model file\n";
    } else {
        chunk_checker checker(bytes.data(), bytes.size());
        if (!checker.check_file()) {
            std::cerr << file_name << ": not a usable 3DS file: " << checker.fault << "\n";
        } else {
            file = lib3ds_file_load(file_name.c_str());
            if (!file) std::cerr << file_name << ": lib3ds could not read the model file\n";
            walked = std::move(checker.meshes);
        }
    }
    asset_list_append(file_name, slot, 0, 0, asset_kind_model);
    if (!file) {
        ctx.diagnostic << 0 << "\n";
        return;
    }

    std::vector<Lib3dsMaterial*> materials;
    for (Lib3dsMaterial* p = file->materials; p; p = p->next) {
        materials.push_back(p);
        model.materials.push_back(model_material{p->name, p->texture1_map.name, p->texture2_map.name});
    }
    std::vector<Lib3dsNode*> nodes;
    collect_object_nodes(file->nodes, nodes);
    int32_t frames = 1;
    for (Lib3dsNode* n : nodes) frames = std::max(frames, int32_t(count_position_keys(n)));
    model.frame_count = frames;

    std::vector<bool> walked_used(walked.size(), false);
    int32_t references = 0;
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
        references += int32_t(mesh.material_refs.size());

        Lib3dsNode* node = nullptr;
        for (Lib3dsNode* n : nodes)
            if (std::strcmp(n->name, m->name) == 0) {
                node = n;
                break;
            }
        fill_animation(m, node, frames, mesh);
        model.meshes.push_back(std::move(mesh));
    }
    ctx.diagnostic << references << "\n";

    // The entry list: one entry per material reference whose material has a colour map.
    struct entry {
        std::string name, second;
        int32_t texture = 0;
    };
    std::vector<entry> entries;
    for (const model_mesh& mesh : model.meshes)
        for (int32_t ref : mesh.material_refs) {
            const model_material& mat = model.materials[size_t(ref)];
            if (mat.colour_map.empty()) continue;
            entries.push_back(entry{mat.colour_map, mat.second_map, int32_t(entries.size())});
        }
    // Entries with the same colour map share the first one's texture.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].name == entries[i].name) entries[j].texture = entries[i].texture;
    for (const entry& e : entries) model.material_numbers.push_back(e.texture);

    if (ctx.progress_hook) ctx.progress_hook(0.03);
    std::vector<bool> loaded(entries.size(), false);
    for (const entry& e : entries) {
        const size_t j = size_t(e.texture);
        if (loaded[j]) continue;
        loaded[j] = true;
        const entry& first = entries[j];
        if (first.name.empty() || !contains(first.name, "JPG")) continue;
        const int32_t texture_slot = 100000 + 100 * slot + int32_t(j);
        if (contains(first.name, "BLEND"))
            load_jpeg_alpha_texture(ctx, "meshes/" + first.name, "meshes/alpha" + first.name,
                                    texture_slot);
        else
            load_jpeg_texture(ctx, "meshes/" + first.name, texture_slot);
        if (!first.second.empty())
            load_normal_map(ctx, "meshes/" + first.second, texture_slot + 50);
    }
    lib3ds_file_free(file);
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
