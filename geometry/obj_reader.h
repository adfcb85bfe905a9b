// Reads the narrow form of Wavefront OBJ that our meshes use: per object an "o" line (optional
// before the first), a block of "v x y z" lines, at least one other line (normals, texture
// coordinates, a material), then an unbroken block of "f" lines with three or four corners,
// each corner an index followed by exactly two non-blank characters ("12/7"). Every object
// becomes one face_group; indices count from the first vertex of the file. Everything else
// (texture coordinates, normals, materials) is skipped.
//
// Failure: a file that cannot be read (base/file_read.h: a folder, a pipe, an empty or oversized
// file), or holds no "v", gives no groups, with one line on standard error naming the file. A file that ends
// inside an object (after its object line or its vertices and before its first face, or in the
// middle of a face) is truncated: the objects completed so far are kept (and the faces of the
// last object before a cut face), the object being read is dropped, and one line on standard
// error names the file, the line where it ended and where in the object that was. A cut
// between two whole face lines, or between two objects, cannot be told from a shorter file;
// the run directory's manifest catches those (base/run_manifest.h). Input that breaks the form
// (a stray line inside a face block, a corner without its two characters, a number that does
// not parse) stops the reader the same way, with the line and column and the problem. A face
// with a corner index outside 1..(vertices read so far) is skipped, the rest of the file is
// read, and standard error says how many faces were skipped and where the first one was. The
// reader always ends. Main thread (load time); obj_parse and obj_report_text are pure.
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
    truncated,    // the file ended inside an object; groups completed before the end were kept
};

struct obj_parse_report {
    obj_read_result result = obj_read_result::complete;
    size_t stop_offset = 0;      // byte offset where reading stopped (stopped, truncated)
    int32_t stop_line = 0;       // 1-based line and column of stop_offset; for a truncated
    int32_t stop_column = 0;     // file, the last line and the column past its last character
    std::string problem;         // stopped: what was expected there; truncated: where in the
                                 // object the file ended
    int32_t skipped_faces = 0;   // faces with a corner index out of range
    int32_t first_skipped_line = 0;
};

// Parses OBJ text and appends its objects to groups. Pure: prints nothing.
obj_parse_report obj_parse(const std::string& text, std::vector<face_group>& groups);

// What the report says, without the file name: "truncated: the file ends at line 12 inside an
// object, after its vertices, before its first face", "stopped reading at line 7, column 2:
// expected ...".
std::string obj_report_text(const obj_parse_report& report);

// What a file that parses to the end without a single object is: empty of vertices, or text
// in another encoding (UTF-16). The show and the check say the same.
extern const char* const obj_no_objects_text;

// Reads the file and appends its objects to groups, reporting problems on standard error.
obj_read_result obj_read(const char* file_name, std::vector<face_group>& groups);
