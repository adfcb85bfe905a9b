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
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>

#include "render/model_check.h"

namespace {

struct memory_file {
    const uint8_t* data;
    long size;
    long at;
};

Lib3dsBool memory_error(void*) { return LIB3DS_FALSE; }
long memory_seek(void* self, long offset, Lib3dsIoSeek origin) {
    auto* f = static_cast<memory_file*>(self);
    const long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? f->at : f->size;
    if (base + offset < 0) return -1;
    f->at = base + offset;
    return 0;
}
long memory_tell(void* self) { return static_cast<memory_file*>(self)->at; }
size_t memory_read(void* self, void* buffer, size_t n) {
    auto* f = static_cast<memory_file*>(self);
    if (f->at >= f->size) return 0;
    const size_t left = size_t(f->size - f->at);
    const size_t got = n < left ? n : left;
    std::memcpy(buffer, f->data + f->at, got);
    f->at += long(got);
    return got;
}
size_t memory_write(void*, const void*, size_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fault;
    std::vector<model_face_groups> meshes;
    if (!model_file_check(data, size, fault, meshes)) return 0;
    memory_file mem{data, long(size), 0};
    Lib3dsIo* io = lib3ds_io_new(&mem, memory_error, memory_seek, memory_tell, memory_read, memory_write);
    Lib3dsFile* file = lib3ds_file_new();
    if (!lib3ds_file_read(file, io)) std::abort();
    {
        for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
            std::vector<Lib3dsVector> corners(size_t(m->faces) * 3 + 1);
            lib3ds_mesh_calculate_normals(m, corners.data());
        }
    }
    lib3ds_file_free(file);
    lib3ds_io_free(io);
    return 0;
}
