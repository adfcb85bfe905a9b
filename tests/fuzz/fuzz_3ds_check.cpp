// libFuzzer harness: any bytes as a 3DS file. The check must end on every input, and every file
// it accepts must go through lib3ds (read, corner normals, free) without a crash or a hang, and
// be read successfully: lib3ds keeps a fixed-size nesting buffer that every failed read leaves
// longer, so a few failures in one process would overflow it.
// lib3ds leaks what it had read when it gives up on a file, so run with -detect_leaks=0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include "render/model_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fault;
    std::vector<model_face_groups> meshes;
    if (!model_file_check(data, size, fault, meshes)) return 0;
    Lib3dsFile* file = model_file_read(data, size);
    // The check accepted it, so lib3ds must read it.
    if (!file) std::abort();
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        std::vector<Lib3dsVector> corners(size_t(m->faces) * 3 + 1);
        lib3ds_mesh_calculate_normals(m, corners.data());
    }
    lib3ds_file_free(file);
    return 0;
}
