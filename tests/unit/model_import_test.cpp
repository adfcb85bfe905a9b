/*
 * Tests 3DS model handling in two layers. The first is a byte-level structure check,
 * `model_file_fault`, run on corrupted copies of files that the fixture writes through lib3ds. The
 * second is `import_3ds_model`, which fills a model slot of a `render_context` with meshes,
 * material numbers and key tracks, and appends an `asset_list` record. Corruptions are made by
 * locating chunks with `find_chunk` and patching little-endian fields with `put16`/`put32`. SetUp
 * gives each test a fresh context and an empty `asset_list`, so slots and records never carry over
 * between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/asset_check.h"
#include "base/asset_list.h"
#include "base/process_end.h"
#include "render/model_import.h"
#include "render/render_context.h"
#include "render_fixtures.h"

namespace {

// 3DS stores integers little-endian; byte `at` is the low byte.
uint16_t u16(const std::vector<unsigned char>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Only the low 16 bits of `v` are written; higher bits are dropped.
void put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offset of the first chunk with `id` in a lib3ds-written file, descending into the chunks that
// hold sub-chunks (after the lead of named objects and face arrays).
size_t find_chunk(const std::vector<unsigned char>& b, uint16_t id, size_t begin, size_t end) {
    // A chunk header is a 2-byte id plus a 4-byte length that includes the header, so at least 6
    // bytes must remain before reading one.
    for (size_t at = begin; at + 6 <= end;) {
        const uint16_t cid = u16(b, at);
        const uint32_t len = u32(b, at + 2);
        if (cid == id) return at;
        size_t lead = 0;
        bool container = true;
        switch (cid) {
        // These ids hold sub-chunks right after the header, so `lead` stays 0.
        case 0x4D4D: case 0x3D3D: case 0xB000: case 0xB002: case 0x4100: case 0xAFFF: case 0xA200: break;
        // A named object's sub-chunks follow its zero-terminated name. For "BOX", `lead` becomes 3
        // name bytes plus the terminator, which is 4.
        case 0x4000: while (b[at + 6 + lead] != 0) ++lead; ++lead; break;
        // A face array's sub-chunks follow a 2-byte count and 8 bytes per face. Two faces give a
        // lead of 2 + 16 = 18.
        case 0x4120: lead = 2 + 8 * size_t(u16(b, at + 6)); break;
        default: container = false;
        }
        if (container) {
            // The search is bounded by this chunk's end, so a nested match is never taken from
            // bytes belonging to a sibling.
            const size_t found = find_chunk(b, id, at + 6 + lead, at + len);
            if (found != size_t(-1)) return found;
        }
        // A length under 6 would not move past the header, so the scan stops instead of looping
        // forever.
        if (len < 6) break;
        at += len;
    }
    // `size_t(-1)` means "not found", and every caller compares against it.
    return size_t(-1);
}
size_t find_chunk(const std::vector<unsigned char>& b, uint16_t id) { return find_chunk(b, id, 0, b.size()); }

// An empty string means the check found no fault.
std::string fault_of(const std::vector<unsigned char>& b) { return model_file_fault(b.data(), b.size()); }

class model_import : public ::testing::Test {
protected:
    // A fresh context and a cleared global asset list per test keep every count below exact.
    void SetUp() override {
        ctx = std::make_unique<render_context>();
        asset_list.clear();
    }
    scratch_dir dir;
    std::unique_ptr<render_context> ctx;

    // One quad "BOX" in material "PLAIN" (map name without JPG), with a two-key position track.
    std::string write_basic(const std::string& name = "basic.3ds") {
        model_fixture f;
        f.add_material("PLAIN", "WOOD.PNG");
        f.add_quad("BOX", "PLAIN");
        // Two position keys at x = 0 and x = 10. Rotation keys are given as angle then axis: 0.5
        // about z, then 1.5 about y.
        f.add_node("BOX", {{0, 0, 0}, {10, 0, 0}}, {{0.5f, 0, 0, 1}, {1.5f, 0, 1, 0}});
        const std::string path = dir.file(name);
        f.save(path);
        return path;
    }
};

// A file with no objects at all must pass too.
TEST_F(model_import, the_check_accepts_files_lib3ds_writes) {
    EXPECT_EQ(fault_of(read_bytes(write_basic())), "");
    model_fixture empty;
    empty.save(dir.file("empty.3ds"));
    EXPECT_EQ(fault_of(read_bytes(dir.file("empty.3ds"))), "");
}

TEST_F(model_import, the_check_refuses_chunk_trees_that_lib3ds_would_crash_or_hang_on) {
    const std::vector<unsigned char> good = read_bytes(write_basic());
    ASSERT_EQ(fault_of(good), "");
    // All offsets come from the unmodified file. Every corruption patches relative to them, so
    // they must all be found first.
    const size_t points = find_chunk(good, 0x4110);
    const size_t faces = find_chunk(good, 0x4120);
    const size_t group = find_chunk(good, 0x4130);
    const size_t texels = find_chunk(good, 0x4140);
    const size_t object = find_chunk(good, 0x4100);
    const size_t pos_track = find_chunk(good, 0xB020);
    const size_t material = find_chunk(good, 0xAFFF);
    const size_t node_id = find_chunk(good, 0xB030);
    const size_t node_header = find_chunk(good, 0xB010);
    for (size_t at : {points, faces, group, texels, object, pos_track, material, node_id, node_header})
        ASSERT_NE(at, size_t(-1));
    // Offset of the material group's face-count field, which follows the zero-terminated "PLAIN"
    // (5 + 1 bytes) after the 6-byte header.
    const size_t group_count = group + 6 + std::string("PLAIN").size() + 1;

    struct corruption {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> apply;
        const char* fault;
    };
    // The basic quad has 4 points and 2 faces. `faces+6+2+8+2` is the second index of the second
    // face, so writing 4 there points one past the last valid point, 3.
    const corruption cases[] = {
        {"zero-sized sub-chunk", [&](auto& b) { put32(b, points + 2, 0); }, "chunk shorter than its header"},
        {"five-byte sub-chunk", [&](auto& b) { put32(b, material + 6 + 2, 5); }, "chunk shorter than its header"},
        {"chunk past its parent", [&](auto& b) { put32(b, object + 2, u32(b, object + 2) + 64); },
         "runs past its parent"},
        {"truncated file", [&](auto& b) { b.resize(b.size() - 30); }, "runs past its parent or the file"},
        {"face index beyond the points", [&](auto& b) { put16(b, faces + 6 + 2 + 8 + 2, 4); },
         "face index 4 beyond the 4 points"},
        {"face-group index beyond the faces", [&](auto& b) { put16(b, group_count + 2, 2); },
         "material group face 2 beyond the 2 faces"},
        {"texture coordinates for some points", [&](auto& b) { put16(b, texels + 6, 3); },
         "3 texture coordinates for 4 points"},
        {"point count beyond its chunk", [&](auto& b) { put16(b, points + 6, 5); }, "point array cut short"},
        {"face count beyond its chunk", [&](auto& b) { put16(b, faces + 6, 200); }, "face array cut short"},
        {"key count beyond its chunk", [&](auto& b) { put32(b, pos_track + 6 + 10, 0x7FFFFFFF); },
         "key track cut short"},
        {"keyframe node that is its own parent",
         [&](auto& b) { put16(b, node_header + 6 + std::string("BOX").size() + 1 + 4, u16(b, node_id + 6)); },
         "is its own ancestor"},
        {"unterminated material name",
         [&](auto& b) { b[material + 6 + 6 + std::string("PLAIN").size()] = 'X'; }, "material name not terminated"},
        {"not a 3DS file", [&](auto& b) { put16(b, 0, 0x1234); }, "not a 3DS file"},
        {"shorter than a header", [&](auto& b) { b.resize(4); }, "file shorter than a chunk header"},
    };
    // Each case patches its own copy of the good bytes, so faults never stack and each expected
    // message is tied to one corruption.
    for (const corruption& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.apply(bytes);
        EXPECT_NE(fault_of(bytes).find(c.fault), std::string::npos)
            << c.what << ": got \"" << fault_of(bytes) << "\"";
    }
}

TEST_F(model_import, a_refused_or_missing_file_leaves_an_empty_model_and_says_why) {
    std::vector<unsigned char> bytes = read_bytes(write_basic());
    // Halving the file cuts through the chunk tree, so the check refuses it before lib3ds reads
    // it.
    bytes.resize(bytes.size() / 2);
    const std::string truncated = dir.file("truncated.3ds");
    write_bytes(truncated, bytes);

    // Two meshes already in slot 3 show that a failed import clears the slot instead of leaving
    // the old model.
    ctx->models[3].meshes.resize(2);  // an earlier model in the slot is replaced
    for (const std::string& path : {truncated, dir.file("missing.3ds")}) {
        testing::internal::CaptureStderr();
        import_3ds_model(*ctx, 3, 1.0, path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_TRUE(ctx->models[3].meshes.empty());
        EXPECT_TRUE(ctx->models[3].material_numbers.empty());
        // An empty model still reports one frame.
        EXPECT_EQ(ctx->models[3].frame_count, 1);
    }
    // Each attempt, failed or missing, adds one record, so two paths give two entries.
    ASSERT_EQ(asset_list.size(), 2u);
    EXPECT_EQ(asset_list[0].file_name, truncated);
    EXPECT_EQ(asset_list[0].asset_kind, asset_kind_model);
}

TEST_F(model_import, meshes_get_scaled_arrays_normals_tangents_and_a_model_record) {
    const std::string path = write_basic();
    const std::string diag = dir.file("diag.txt");
    ctx->diagnostic.open(diag);
    // The scale of 2.0 multiplies positions only: unit-quad corners become 0 or 2 while texture
    // coordinates stay in 0..1.
    import_3ds_model(*ctx, 4000, 2.0, path);
    ctx->diagnostic.close();

    const model_3ds& model = ctx->models[4000];
    ASSERT_EQ(model.meshes.size(), 1u);
    const model_mesh& m = model.meshes[0];
    EXPECT_EQ(m.triangle_count, 2);
    // The quad becomes two triangles sharing corners 0 and 2.
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.positions, (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}));
    EXPECT_EQ(m.texcoords, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_NEAR(m.normals[v * 3 + 2], 1.0f, 1e-6) << v;
        EXPECT_NEAR(m.tangents[v * 3 + 0], 1.0f, 1e-6) << v;  // u grows along x
        EXPECT_NEAR(m.tangents[v * 3 + 1], 0.0f, 1e-6) << v;
    }
    ASSERT_EQ(asset_list.size(), 1u);
    EXPECT_EQ(asset_list[0].file_name, path);
    EXPECT_EQ(asset_list[0].slot, 4000);
    // Model records carry zero width and height.
    EXPECT_EQ(asset_list[0].width, 0);
    EXPECT_EQ(asset_list[0].height, 0);
    EXPECT_EQ(asset_list[0].asset_kind, asset_kind_model);
    // The number of material references goes to the diagnostic stream.
    std::ifstream in(diag);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1");
}

TEST_F(model_import, entries_share_the_first_index_of_a_map_name_and_maps_without_jpg_load_nothing) {
    model_fixture f;
    f.add_material("M1", "ROCK.PNG");
    f.add_material("M2", "ROCK.PNG");   // another material with the same map name
    f.add_material("M3", "");           // no map: no entry
    f.add_material("M4", "SAND.TGA");
    f.add_quad("A", "M1");
    f.add_quad("B", "M2");
    f.add_quad("C", "M3");
    f.add_quad("D", "M4");
    f.add_quad("E", "M1");
    f.save(dir.file("shared.3ds"));
    import_3ds_model(*ctx, 1000, 1.0, dir.file("shared.3ds"));
    const model_3ds& model = ctx->models[1000];
    ASSERT_EQ(model.meshes.size(), 5u);
    // Mesh C uses the third material, M3, so its only reference is index 2.
    EXPECT_EQ(model.meshes[2].material_refs, (std::vector<int32_t>{2}));
    // M2 has the same map name as M1 and so takes M1's first index, 0, instead of its own.
    EXPECT_EQ(model.material_numbers, (std::vector<int32_t>{0, 0, 2, 0}));
    // No texture was loaded (no GL context here, and none of the names holds "JPG").
    for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(texture_name(*ctx, 100000 + 100 * 1000 + k), 0u);
    // Only the model file itself is recorded.
    EXPECT_EQ(asset_list.size(), 1u);
}

// Names a model stores for its maps, written by whoever made it: each must name a file in
// meshes/. A path is refused by name, in the show (which then ends, as for a missing map) and in
// the asset check, before anything is opened: the pictures put where the paths lead would decode
// if they were read. A name in meshes/ that is a pipe is refused by the reader, without a hang.
TEST_F(model_import, map_names_that_are_paths_are_refused_by_name_and_nothing_outside_is_read) {
    ::setenv("TALVERA_UNATTENDED", "1", 1);
    // `run` acts as the program's starting directory, with meshes/ below it.
    const std::string run = dir.file("run");
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((run + "/meshes").c_str(), 0755), 0);
    // Every picture is a valid JPEG, so reading any of them would succeed. Only refusing the name
    // keeps them unread.
    const std::vector<unsigned char> picture = noisy_rgb(8, 8);
    write_jpeg(run + "/OUTSIDE.JPG", 8, 8, picture);
    write_jpeg(dir.file("ABS.JPG"), 8, 8, picture);
    write_jpeg(run + "/meshes/GOOD.JPG", 8, 8, picture);
    // Opening a FIFO for reading blocks until a writer appears, so reading it would hang the test.
    ASSERT_EQ(::mkfifo((run + "/meshes/PIPE.JPG").c_str(), 0644), 0);
    const std::string absolute = dir.file("ABS.JPG");
    ASSERT_LT(absolute.size(), 64u) << "a 3DS map name holds at most 63 characters";

    const struct {
        const char* what;
        std::string colour, second;
        std::string says;  // in the show's line and in the check's
    } cases[] = {
        {"climbs out of meshes/", "../OUTSIDE.JPG", "", "\"../OUTSIDE.JPG\" is a path"},
        {"an absolute path", absolute, "", "\"" + absolute + "\" is a path"},
        {"a Windows path", "..\\OUTSIDE.JPG", "", "\"..\\OUTSIDE.JPG\" is a path"},
        {"a second map that climbs out", "GOOD.JPG", "../OUTSIDE.JPG", "\"../OUTSIDE.JPG\" is a path"},
        {"a pipe in meshes/", "PIPE.JPG", "", "meshes/PIPE.JPG: is a named pipe, not a file"},
    };
    // Every case overwrites the same hostile.3ds with a different material.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model_fixture f;
        f.add_material("HOSTILE", c.colour.c_str(), c.second.c_str());
        f.add_quad("BOX", "HOSTILE");
        f.save(run + "/meshes/hostile.3ds");

        std::string detail;
        // The asset check must refuse the file by itself, before any import.
        EXPECT_FALSE(check_asset(run, asset_entry{"meshes/hostile.3ds", asset_kind::model_3ds}, detail));
        EXPECT_NE(detail.find(c.says), std::string::npos) << detail;

        // For this scope the current directory becomes `run`, so the relative "meshes/hostile.3ds"
        // resolves inside it.
        const working_dir inside(run);
        // The end request and the asset list are reset so each case checks only its own outcome.
        g_process_end = process_end_state{};
        asset_list.clear();
        testing::internal::CaptureStderr();
        import_3ds_model(*ctx, 9, 1.0, "meshes/hostile.3ds");
        const std::string err = testing::internal::GetCapturedStderr();
        // A refused map name ends the show with the failure code, just like a missing map.
        EXPECT_TRUE(g_process_end.requested);
        EXPECT_EQ(g_process_end.exit_code, exit_code_failure);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(asset_list.size(), 1u) << "only the model itself was loaded";
        // Slot 9's texture numbers start at 100000 + 900; none may hold a GL name.
        for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(texture_name(*ctx, 100000 + 100 * 9 + k), 0u);
    }
    // Clears the requested end so later tests do not see it.
    g_process_end = process_end_state{};
}

TEST_F(model_import, a_two_key_track_interpolates_and_loops) {
    import_3ds_model(*ctx, 0, 1.0, write_basic());
    const model_3ds& model = ctx->models[0];
    // Two position keys give two frames.
    ASSERT_EQ(model.frame_count, 2);
    // One unit of t covers the whole looping track. At t = 0.5 the track reaches key 1 (x = 10).
    // At 0.75 it is halfway back toward key 0, giving x = 5. At 1.0 it wraps to key 0, and 2.5
    // behaves like 0.5.
    const struct { float t, x; } positions[] = {
        {0, 0}, {0.25f, 5}, {0.5f, 10}, {0.75f, 5}, {1.0f, 0}, {1.25f, 5}, {2.5f, 10}};
    for (const auto& p : positions) {
        float out[3];
        model_key_position(model, 0, p.t, out);
        EXPECT_NEAR(out[0], p.x, 1e-4) << "t = " << p.t;
        EXPECT_EQ(out[1], 0.0f);
    }
    // Rotation keys keep the angle and negate the axis; all four numbers interpolate.
    float r[4];
    // The first key (angle 0.5 about z) comes out as axis (0, 0, -1) in r[0..2] with the angle in
    // r[3].
    model_key_rotation(model, 0, 0, r);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[2], -1.0f);
    EXPECT_FLOAT_EQ(r[3], 0.5f);
    // Halfway between the keys each number is averaged: the axis becomes (0, -0.5, -0.5), left
    // unnormalised, and the angle becomes (0.5 + 1.5) / 2 = 1.
    model_key_rotation(model, 0, 0.25f, r);
    EXPECT_FLOAT_EQ(r[1], -0.5f);
    EXPECT_FLOAT_EQ(r[2], -0.5f);
    EXPECT_FLOAT_EQ(r[3], 1.0f);
}

TEST_F(model_import, the_frame_count_is_the_longest_position_track_and_shorter_tracks_hold_their_last_key) {
    model_fixture f;
    f.add_material("M", "X.PNG");
    f.add_quad("LONG", "M");
    f.add_quad("SHORT", "M");
    f.add_quad("STILL", "M");  // no node at all
    f.add_node("LONG", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    f.add_node("SHORT", {{0, 5, 0}, {0, 7, 0}});
    f.save(dir.file("tracks.3ds"));
    import_3ds_model(*ctx, 0, 1.0, dir.file("tracks.3ds"));
    const model_3ds& model = ctx->models[0];
    // LONG's three keys set the frame count; SHORT's two do not.
    ASSERT_EQ(model.frame_count, 3);
    ASSERT_EQ(model.meshes.size(), 3u);  // LONG, SHORT, STILL by name
    // SHORT's last key (0, 7, 0) is repeated to fill the third frame.
    EXPECT_EQ(model.meshes[1].key_positions, (std::vector<float>{0, 5, 0, 0, 7, 0, 0, 7, 0}));
    // STILL, with no node, gets zero positions for all three frames.
    EXPECT_EQ(model.meshes[2].key_positions, std::vector<float>(9, 0.0f));
    float r[4];
    model_key_rotation(model, 2, 0.4f, r);
    EXPECT_EQ(r[3], 0.0f);  // no rotation keys: no rotation
}

// Rotates v about a unit axis by an angle (radians), as glRotate does.
void rotate(const float axis[3], float angle, const float v[3], float out[3]) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const float cr[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                         axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + cr[i] * s + axis[i] * d * (1 - c);
}

TEST_F(model_import, the_fixed_rotation_and_pivot_offset_undo_the_mesh_matrix_around_the_pivot) {
    model_fixture f;
    f.add_material("M", "X.PNG");
    Lib3dsMesh* m = f.add_quad("TURNED", "M");
    // Object to world: a quarter turn about z, then a move by (5, 0, 2).
    m->matrix[0][0] = 0; m->matrix[0][1] = 1;
    m->matrix[1][0] = -1; m->matrix[1][1] = 0;
    m->matrix[3][0] = 5; m->matrix[3][2] = 2;
    // A single position key at the mesh's translation, and a pivot of 1 along x.
    Lib3dsNode* n = f.add_node("TURNED", {{5, 0, 2}});
    n->data.object.pivot[0] = 1;
    f.save(dir.file("turned.3ds"));
    import_3ds_model(*ctx, 0, 1.0, dir.file("turned.3ds"));
    const model_mesh& mesh = ctx->models[0].meshes.at(0);

    // A world point w = M * o must come back as o - pivot: R_fixed * (w + offset).
    const float object_point[3] = {2, 3, 4};
    // o = (2, 3, 4) turned a quarter about z gives (-3, 2, 4), and the move adds (5, 0, 2), so w =
    // (2, 2, 6).
    const float world[3] = {-3 + 5, 2, 4 + 2};  // quarter turn: (x, y) -> (-y, x)
    const float shifted[3] = {world[0] + mesh.pivot[0], world[1] + mesh.pivot[1], world[2] + mesh.pivot[2]};
    float back[3];
    // `fixed_rotation` holds the axis in [0..2] and the angle in [3].
    rotate(mesh.fixed_rotation, mesh.fixed_rotation[3], shifted, back);
    // The expected point is o minus the pivot (1, 0, 0), so only x changes.
    EXPECT_NEAR(back[0], object_point[0] - 1, 1e-5);
    EXPECT_NEAR(back[1], object_point[1], 1e-5);
    EXPECT_NEAR(back[2], object_point[2], 1e-5);
}

}  // namespace
