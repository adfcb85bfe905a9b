// The check a 3DS file passes before lib3ds reads it. lib3ds 1.3 trusts its input: a face
// index beyond the point count or a face-group index beyond the face count crashes it, a chunk
// shorter than its header makes it loop for ever, a truncated array reads as zeros, and a
// keyframe node that is its own ancestor makes it recurse without end. The check walks the
// chunk tree the way lib3ds descends it and refuses all of these.
//
// Pure functions on a file image in memory (model_file_read aside, which has lib3ds read it);
// any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <lib3ds/file.h>

// The face groups of one triangle object, as the file lists them.
struct model_face_groups {
    std::string name;                 // the object's name
    std::vector<std::string> groups;  // material name of each face group, in file order
};

// Checks a whole 3DS file image: every chunk at least 6 bytes and inside its parent and the
// file; point, face, texture-coordinate, face-group, node and key arrays inside their chunks;
// face indices below the point count; face-group indices below the face count; texture-
// coordinate count 0 or the point count; keyframe node ids unique and every parent chain
// ending. Returns true for a sound file; otherwise false with the fault and the byte offset in
// `fault`. `meshes` receives the triangle objects seen, in file order.
bool model_file_check(const uint8_t* data, size_t size, std::string& fault,
                      std::vector<model_face_groups>& meshes);

// The fault of model_file_check, "" for a sound file.
std::string model_file_fault(const uint8_t* data, size_t size);

// Has lib3ds read a file image from memory, so that it reads exactly the bytes that were
// checked. Only for images model_file_check accepted. Null when lib3ds refuses it; the caller
// frees the result with lib3ds_file_free.
Lib3dsFile* model_file_read(const uint8_t* data, size_t size);
