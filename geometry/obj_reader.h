// Reads the narrow form of Wavefront OBJ that our meshes use: per object an "o" line (optional
// before the first), a block of "v x y z" lines, at least one other line (normals, texture
// coordinates, a material), then an unbroken block of "f" lines with three or four corners,
// each corner an index followed by exactly two non-blank characters ("12/7"). Every object
// becomes one face_group; indices count from the first vertex of the file. Everything else
// (texture coordinates, normals, materials) is skipped.
//
// Failure: a file that cannot be opened, or holds no "v", gives no groups. Input that breaks
// the form (a stray line inside a face block, a corner without its two characters, a number
// that does not parse) stops the reader: the objects completed so far are kept, the object
// being read is dropped, and one line on standard error names the file, the line and column
// and the problem. A face with a corner index outside 1..(vertices read so far) is skipped,
// the rest of the file is read, and standard error says how many faces were skipped and where
// the first one was. The reader always ends. Main thread (load time); obj_parse is pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/mesh.h"

enum class obj_read_result {
    complete,     // read to the end of the file
    cannot_open,  // the file could not be opened
    stopped,      // the input broke the form; groups completed before the stop were kept
};

struct obj_parse_report {
    obj_read_result result = obj_read_result::complete;
    size_t stop_offset = 0;      // byte offset where reading stopped (result stopped)
    int32_t stop_line = 0;       // 1-based line and column of stop_offset
    int32_t stop_column = 0;
    std::string problem;         // what was expected there
    int32_t skipped_faces = 0;   // faces with a corner index out of range
    int32_t first_skipped_line = 0;
};

// Parses OBJ text and appends its objects to groups. Pure: prints nothing.
obj_parse_report obj_parse(const std::string& text, std::vector<face_group>& groups);

// Reads the file and appends its objects to groups, reporting problems on standard error.
obj_read_result obj_read(const char* file_name, std::vector<face_group>& groups);
