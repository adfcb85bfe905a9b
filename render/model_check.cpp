/*
 * Checks a 3DS file image in memory, before lib3ds reads it, for structures that would make lib3ds
 * read past a chunk, overrun its name buffers, allocate endless keys or recurse without end. It
 * also lists each triangle mesh's face-group material names. model_file_check runs one
 * chunk_checker. check_file starts a mutual recursion of walk_list and check_chunk, whose leaf
 * checks update per-mesh and per-node state; after the whole tree has been walked,
 * check_node_hierarchy tests the keyframe parent links. Separately, model_file_read feeds an
 * in-memory image to lib3ds through read-only I/O callbacks.
 */
#include "render/model_check.h"

#include <lib3ds/io.h>

#include <algorithm>
#include <cstring>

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
    id_instance_name = 0xB011,
    id_kf_header = 0xB00A,
    id_bit_map = 0x1100,
    id_mat_name = 0xA000,
    id_map_name = 0xA300,
    id_box_map = 0x4190,
    id_projector = 0x4653,
    id_node_hdr = 0xB010,
};

// A parent id equal to this value ends a node's parent chain.
constexpr uint32_t no_parent = 0xFFFF;
// Deeper node hierarchies would exhaust the stack in lib3ds's recursive node searches.
constexpr size_t max_node_depth = 1024;

// walk_list fails once depth exceeds this, which bounds the recursion of walk_list and check_chunk
// on deeply nested or crafted files.
constexpr int max_chunk_depth = 32;

// Reads little-endian; bytes 0x00 then 0x41 give 0x4100.
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Chunk ids inside a material entry that are entered as lists of sub-chunks; the default case of
// check_chunk checks map file names inside them.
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

// Built while walking; model_file_check moves these into its output.
struct walked_mesh {
    std::string name;
    std::vector<std::string> groups;  // material names of the face groups, in file order
};

// Walks the chunk tree the way lib3ds descends it: only the chunks that lib3ds reads as lists of
// sub-chunks are entered (some after a fixed or string lead), everything else is data.
struct chunk_checker {
    // Keeps only the pointer, so the image must outlive the checker.
    chunk_checker(const uint8_t* d, size_t n) : data(d), size(n) {}

    const uint8_t* data;
    size_t size;
    std::string fault;
    std::vector<walked_mesh> meshes;

    // Per triangle object being walked.
    int64_t points = -1;
    int64_t faces = 0;
    int64_t texels = 0;
    // -1 while no face has been seen, so a mesh with no faces passes even with no points.
    int max_face_index = -1;

    // Only the first fault is kept, and it always returns false, so each caller returns fail(...)
    // to abandon the walk.
    bool fail(const std::string& what, size_t at) {
        if (fault.empty()) fault = what + " at byte " + std::to_string(at);
        return false;
    }

    // Length of a zero-terminated string starting at `at` before `end` (including the zero), or
    // 0 when it is not terminated.
    size_t string_bytes(size_t at, size_t end) const {
        // Example: bytes 'a', 'b', 0 starting at `at` give 3.
        for (size_t i = at; i < end; ++i)
            if (data[i] == 0) return i - at + 1;
        return 0;
    }

    // Checks the list of chunks from `begin` to `end` inside a chunk with id `parent`.
    bool walk_list(uint16_t parent, size_t begin, size_t end, int depth) {
        // Each chunk has a 6-byte header: a u16 id, then a u32 length that includes the header. A
        // chunk of length 20 at offset 100 has payload 106..120, and the next one starts at 120.
        // The length check keeps every child inside its parent.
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

    // The same id means different things in different containers, so dispatch is on the parent
    // first.
    bool check_chunk(uint16_t parent, uint16_t id, size_t begin, size_t end, int depth) {
        const size_t payload = end - begin;
        switch (parent) {
        case id_m3dmagic:
        case id_mlibmagic:
        case id_cmagic:
            if (id == id_mdata) return walk_list(id, begin, end, depth);
            if (id == id_kfdata) {
                // Node numbering restarts in each keyframe section.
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
                if (!check_strings(begin, end, 0, 1, 64, "object name")) return false;
                // check_strings has just shown the name is terminated before end, so this read
                // stays in bounds. Every triangle object walked inside takes this name.
                meshes_name = std::string(reinterpret_cast<const char*>(data + begin));
                return walk_list(id, begin + meshes_name.size() + 1, end, depth);
            }
            case id_bit_map: return check_strings(begin, end, 0, 1, 64, "background picture name");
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
            case id_kf_header: return check_strings(begin, end, 2, 1, 13, "keyframe header name");
            default: return true;
            }
        case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
            if (id == id_node_id) {
                if (payload < 2) return fail("node id cut short", begin);
                // Node chunks are reached only through the keyframe case, which has just pushed
                // this node, so back() is always the node being walked.
                nodes.back().id = read_u16(data + begin);
                return true;
            }
            if (id == id_node_hdr) {
                if (!check_strings(begin, end, 0, 1, 64, "node name")) return false;
                const size_t name = string_bytes(begin, end);
                // The parent id is the u16 lying four bytes after the name's terminator, so six
                // bytes must follow the name.
                if (end - begin - name < 6) return fail("node header cut short", begin);
                nodes.back().parent = read_u16(data + begin + name + 4);
                return true;
            }
            if (id == id_instance_name) return check_strings(begin, end, 0, 1, 64, "instance name");
            // Any other chunk in a node is treated as a key track; ids that are not tracks pass
            // unchecked.
            return check_track(id, begin, payload);
        case id_mat_entry:
            if (id == id_mat_name) return check_strings(begin, end, 0, 1, 64, "material name");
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
        case id_spotlight:
            if (id == id_projector) return check_strings(begin, end, 0, 1, 64, "projector name");
            return true;
        case id_tri_object:
            return check_mesh_chunk(id, begin, end, depth);
        case id_face_array:
            if (id == id_mat_group) return check_mat_group(begin, end);
            if (id == id_box_map) return check_strings(begin, end, 0, 6, 64, "box map name");
            return true;
        default:
            if (is_material_container(parent) && id == id_map_name)
                return check_strings(begin, end, 0, 1, 64, "map file name");
            // Every other list holds data chunks only.
            return true;
        }
    }

    // `count` zero-terminated strings after `lead` bytes, each at most `limit` bytes with its
    // terminator: lib3ds gives up on a file with a longer one, part-way through its reading.
    bool check_strings(size_t begin, size_t end, size_t lead, int count, size_t limit,
                       const char* what) {
        // Example: a limit of 64 allows 63 characters plus the terminator. The box map case needs
        // six such names in a row.
        if (end - begin < lead) return fail(std::string(what) + " cut short", begin);
        size_t at = begin + lead;
        for (int i = 0; i < count; ++i) {
            const size_t n = string_bytes(at, end);
            if (n == 0) return fail(std::string(what) + " not terminated", at);
            if (n > limit)
                return fail(std::string(what) + " longer than " + std::to_string(limit - 1) +
                                " bytes",
                            at);
            at += n;
        }
        return true;
    }

    // Skips a fixed-size lead that lib3ds reads before the sub-chunks; a chunk shorter than that
    // lead fails.
    bool walk_after(uint16_t id, size_t begin, size_t end, size_t lead, int depth) {
        if (end - begin < lead) return fail("chunk shorter than its fixed data", begin);
        return walk_list(id, begin + lead, end, depth);
    }

    // Holds the most recent named object's name and stays set until the next one.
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
        // Indices are sorted by id, leaving nodes unchanged; duplicate ids then sit next to each
        // other, and find can binary-search.
        std::vector<size_t> order(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return nodes[a].id < nodes[b].id; });
        for (size_t i = 1; i < order.size(); ++i)
            if (nodes[order[i]].id == nodes[order[i - 1]].id)
                return fail("two keyframe nodes with id " + std::to_string(nodes[order[i]].id),
                            nodes[order[i]].at);
        // A lower-bound search that returns the node with this id, or nullptr.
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
            // A parent id with no matching node ends the chain as accepted. A chain that comes
            // back to n fails at once. A chain that enters a cycle not containing n is stopped by
            // the depth limit; for example, with A under B and B under A, starting from A finds B,
            // then finds A again and fails.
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
        // Resets the per-object counts and pushes the mesh first, so material groups walked inside
        // append to this entry.
        points = -1;
        faces = 0;
        texels = 0;
        max_face_index = -1;
        meshes.push_back(walked_mesh{meshes_name, {}});
        if (!walk_list(id_tri_object, begin, end, depth)) return false;
        const int64_t point_count = points < 0 ? 0 : points;
        // Example: 4 points and a face index of 4 fail. Without a point array, any face fails.
        if (max_face_index >= point_count)
            return fail("face index " + std::to_string(max_face_index) + " beyond the " +
                            std::to_string(point_count) + " points of mesh \"" + meshes_name + "\"",
                        begin);
        // No texture coordinates is allowed; otherwise there must be exactly one per point.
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
            // 12 bytes per point, three floats. n is at most 65535, so the size_t arithmetic
            // cannot overflow.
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
            // Each 8-byte face record begins with three u16 vertex indices; its last two bytes are
            // not read here.
            if (2 + 8 * n > payload) return fail("face array cut short", begin);
            faces = int64_t(n);
            for (size_t f = 0; f < n; ++f) {
                const uint8_t* face = data + begin + 2 + 8 * f;
                for (int k = 0; k < 3; ++k) {
                    const int index = read_u16(face + 2 * k);
                    if (index > max_face_index) max_face_index = index;
                }
            }
            // Sub-chunks such as material groups follow the face records.
            return walk_list(id_face_array, begin + 2 + 8 * n, end, depth);
        }
        default:
            return true;
        }
    }

    // A name, a u16 count, then that many u16 face indices, each below this mesh's face count. The
    // group is reached only as a child of the face array, so faces is already set.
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
        // The header is a u16 flags word, two u32 words, then the u32 key count at offset 10, 14
        // bytes in all. A position track of 10 keys needs 10 × 18 = 180 more bytes. The 64-bit
        // product cannot overflow.
        const int value = track_value_bytes(id);
        if (value < 0) return true;
        if (payload < 14) return fail("key track header cut short", begin);
        const uint64_t keys = read_u32(data + begin + 10);
        if (keys * uint64_t(6 + value) > payload - 14) return fail("key track cut short", begin);
        return true;
    }

    // Bytes after the top chunk's length are ignored. A file rooted at the mesh-data chunk is
    // checked as if it sat inside the main chunk, without the node-hierarchy check.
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

}  // namespace

// fault is empty when the check passes. On failure, meshes still holds the ones walked before the
// fault.
bool model_file_check(const uint8_t* data, size_t size, std::string& fault,
                      std::vector<model_face_groups>& meshes) {
    chunk_checker checker(data, size);
    const bool ok = checker.check_file();
    fault = checker.fault;
    meshes.clear();
    for (walked_mesh& m : checker.meshes)
        meshes.push_back(model_face_groups{m.name, std::move(m.groups)});
    return ok;
}

// Returns an empty string when the image passes.
std::string model_file_fault(const uint8_t* data, size_t size) {
    std::string fault;
    std::vector<model_face_groups> meshes;
    model_file_check(data, size, fault, meshes);
    return fault;
}

namespace {

// lib3ds's input callbacks over a file image in memory.
struct memory_file {
    const uint8_t* data;
    long size;
    long at;
};

// Reports no error state to lib3ds.
Lib3dsBool memory_error(void*) { return LIB3DS_FALSE; }
// Positions are taken from the start, the cursor or the end, depending on origin. A negative
// result returns -1 and leaves the cursor unchanged.
long memory_seek(void* self, long offset, Lib3dsIoSeek origin) {
    auto* f = static_cast<memory_file*>(self);
    const long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? f->at : f->size;
    if (base + offset < 0) return -1;
    f->at = base + offset;
    return 0;
}
long memory_tell(void* self) { return static_cast<memory_file*>(self)->at; }
// Copies at most what remains, so a read near the end comes back short rather than past the image.
size_t memory_read(void* self, void* buffer, size_t n) {
    auto* f = static_cast<memory_file*>(self);
    if (f->at >= f->size) return 0;
    const size_t left = size_t(f->size - f->at);
    const size_t got = n < left ? n : left;
    std::memcpy(buffer, f->data + f->at, got);
    f->at += long(got);
    return got;
}
// Writing always moves 0 bytes, so this I/O is read-only.
size_t memory_write(void*, const void*, size_t) { return 0; }

}  // namespace

// Returns nullptr when the I/O object cannot be made or lib3ds fails to read; otherwise the caller
// owns the file. mem lives on this stack frame only, and the I/O object is freed before returning.
// This does not run model_file_check itself.
Lib3dsFile* model_file_read(const uint8_t* data, size_t size) {
    memory_file mem{data, long(size), 0};
    Lib3dsIo* io = lib3ds_io_new(&mem, memory_error, memory_seek, memory_tell, memory_read,
                                 memory_write);
    if (!io) return nullptr;
    Lib3dsFile* file = lib3ds_file_new();
    if (file && !lib3ds_file_read(file, io)) {
        lib3ds_file_free(file);
        file = nullptr;
    }
    lib3ds_io_free(io);
    return file;
}
