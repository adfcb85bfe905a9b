// Writing meshes as OBJ text in the narrow form that the program's OBJ reader accepts.
//
// A scene generator builds one `obj_object` per object (the reader turns each into one face
// group), adding vertices and faces with 0-based indices local to that object, and calls
// `obj_write`. The writer turns the indices into the file's global 1-based numbering and lays
// each object out the way the reader needs it:
//
//   o <name>
//   v x y z            (one line per vertex)
//   s off              (a line must stand between the vertex and the face blocks)
//   f a// b// c//      (triangle)  or  f a// b// c// d//  (quad)
//
// Every corner is an index followed by exactly two non-blank characters ("//"): the reader
// skips two characters after each index. Faces should wind counter-clockwise when seen from
// the side they face: the program computes each face's normal from its first three corners as
// (p2 - p1) x (p0 - p1).
//
// An object needs at least one vertex and one face, and its name must be a single word other
// than "v" or "f" (empty names become "object<N>"). Coordinates are written with 6 significant
// digits ("%g"), so the bytes are the same on every run.
//
// `obj_write` returns false after printing the file name and the reason to standard error when
// an object breaks these rules or the file cannot be written. Safe from any thread.
#pragma once

#include <array>
#include <string>
#include <vector>

struct obj_vertex {
    float x = 0, y = 0, z = 0;
};

struct obj_object {
    std::string name;
    std::vector<obj_vertex> vertices;
    std::vector<std::array<int, 4>> faces;  // local 0-based indices; [3] = -1 for a triangle

    int vertex_add(float x, float y, float z) {
        vertices.push_back({x, y, z});
        return int(vertices.size()) - 1;
    }
    void triangle_add(int a, int b, int c) { faces.push_back({a, b, c, -1}); }
    void quad_add(int a, int b, int c, int d) { faces.push_back({a, b, c, d}); }
};

// The file's text; empty (with a message on standard error naming `what`) if an object is invalid.
std::string obj_text(const std::vector<obj_object>& objects, const std::string& what = "OBJ");

bool obj_write(const std::string& path, const std::vector<obj_object>& objects);
