// Small fixture files for the texture-loader and 3DS-import tests, written by the tests
// themselves: JPEG pictures through libjpeg, 3DS models through lib3ds, and a scratch folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <unistd.h>

// A fresh folder under /tmp, removed with its files when the object goes.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        char templ[] = "/tmp/talvera_test_XXXXXX";
        const char* made = mkdtemp(templ);
        path = made ? made : "/tmp";
    }
    ~scratch_dir() {
        const std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Makes `dir` the working directory for the lifetime of the object (the loaders open relative
// paths such as "meshes/NAME").
struct working_dir {
    std::string old;
    explicit working_dir(const std::string& dir) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : "/";
        if (chdir(dir.c_str()) != 0) std::abort();
    }
    ~working_dir() {
        if (chdir(old.c_str()) != 0) {
        }
    }
};

// Writes packed RGB (rows top-down) as a baseline JPEG of quality 100.
inline void write_jpeg(const std::string& path, int width, int height,
                       const std::vector<unsigned char>& rgb_top_down) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // No chroma subsampling, so small flat colour areas survive.
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&rgb_top_down[size_t(cinfo.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// A picture of flat colour bands, one colour per band of rows, top band first.
inline std::vector<unsigned char> banded_rgb(int width, int height,
                                             const std::vector<std::vector<unsigned char>>& bands) {
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    const int band_rows = height / int(bands.size());
    for (int y = 0; y < height; ++y) {
        const auto& c = bands[size_t(std::min(int(bands.size()) - 1, y / band_rows))];
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)] = c[size_t(k)];
    }
    return rgb;
}

// A picture of pseudo-random pixels: its compressed data is mostly scan data, so cutting the
// file short cuts into the scan rather than into the header.
inline std::vector<unsigned char> noisy_rgb(int width, int height) {
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    uint32_t state = 12345;
    for (unsigned char& b : rgb) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return rgb;
}

inline std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds 3DS files through lib3ds.
struct model_fixture {
    Lib3dsFile* file = lib3ds_file_new();
    ~model_fixture() { lib3ds_file_free(file); }

    Lib3dsMaterial* add_material(const char* name, const char* map, const char* second = "") {
        Lib3dsMaterial* m = lib3ds_material_new();
        std::strcpy(m->name, name);
        std::strcpy(m->texture1_map.name, map);
        std::strcpy(m->texture2_map.name, second);
        lib3ds_file_insert_material(file, m);
        return m;
    }

    // A unit quad (two triangles, four points with texture coordinates) in the z = 0 plane,
    // moved by (dx, 0, 0), all faces in `material` ("" for none).
    Lib3dsMesh* add_quad(const char* name, const char* material, float dx = 0) {
        Lib3dsMesh* m = lib3ds_mesh_new(name);
        lib3ds_mesh_new_point_list(m, 4);
        lib3ds_mesh_new_texel_list(m, 4);
        const float p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            m->pointL[i].pos[0] = p[i][0] + dx;
            m->pointL[i].pos[1] = p[i][1];
            m->pointL[i].pos[2] = 0;
            m->texelL[i][0] = p[i][0];
            m->texelL[i][1] = p[i][1];
        }
        lib3ds_mesh_new_face_list(m, 2);
        const unsigned short f[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k) m->faceL[i].points[k] = f[i][k];
            std::strcpy(m->faceL[i].material, material);
            m->faceL[i].smoothing = 1;
        }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m->matrix[r][c] = r == c ? 1.0f : 0.0f;
        lib3ds_file_insert_mesh(file, m);
        return m;
    }

    // An object node for mesh `name` with position keys at frames 0, 10, 20, ...
    Lib3dsNode* add_node(const char* name, const std::vector<std::vector<float>>& positions,
                         const std::vector<std::vector<float>>& rotations = {}) {
        Lib3dsNode* n = lib3ds_node_new_object();
        std::strcpy(n->name, name);
        n->parent_id = LIB3DS_NO_PARENT;
        int frame = 0;
        for (const auto& p : positions) {
            Lib3dsLin3Key* k = lib3ds_lin3_key_new();
            k->tcb.frame = frame;
            frame += 10;
            for (int c = 0; c < 3; ++c) k->value[c] = p[size_t(c)];
            lib3ds_lin3_track_insert(&n->data.object.pos_track, k);
        }
        frame = 0;
        for (const auto& r : rotations) {  // angle, axis x, y, z
            Lib3dsQuatKey* k = lib3ds_quat_key_new();
            k->tcb.frame = frame;
            frame += 10;
            k->angle = r[0];
            for (int c = 0; c < 3; ++c) k->axis[c] = r[size_t(c) + 1];
            lib3ds_quat_track_insert(&n->data.object.rot_track, k);
        }
        n->node_id = 0;
        for (Lib3dsNode* p = file->nodes; p; p = p->next) ++n->node_id;
        lib3ds_file_insert_node(file, n);
        return n;
    }

    void save(const std::string& path) {
        if (!lib3ds_file_save(file, path.c_str())) std::abort();
    }
};
