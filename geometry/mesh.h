// Polygon models read from OBJ text files at load time and drawn with flat per-face normals
// through fixed-function OpenGL. A mesh is a list of face groups, one per object of the file;
// scenes draw the whole mesh (compiled into a display list on first use) or pick single groups.
// Debris pieces built from the groups live in the same record.
//
// Use: mesh_load once in load_scene (a second load of a loaded record does nothing, so meshes
// shared by scenes are global records filled by whichever scene loads first), then mesh_draw or
// draw_face_group inside the scene's own transform and shader state; neither sets colour,
// texture or matrix. Failure: reading problems are reported by the OBJ reader on standard error;
// whatever groups it produced stay, and an empty mesh draws nothing (its list compiles empty).
// Main thread only (drawing needs the GL context; quad_face_normal is pure).
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec_math.h"
#include "geometry/debris.h"

// Four corners copied from the file's vertex list; a triangle repeats its third corner as p3.
struct quad_face {
    vec3 p0, p1, p2, p3;
};

// The faces of one object of the file, in file order.
using face_group = std::vector<quad_face>;

struct mesh {
    int32_t list_id = -1;         // display list used by mesh_draw; -1 or less: never a list
    uint8_t compile_pending = 0;  // 1 after mesh_load, cleared once the list is compiled
    std::vector<face_group> groups;
    std::vector<debris_piece> pieces;  // empty until debris_build
    uint8_t loaded = 0;                // set by the first mesh_load
};

// Reads the OBJ file into groups and remembers list_name for mesh_draw; does nothing at all
// when the record is already loaded.
void mesh_load(mesh& m, const char* file_name, int32_t list_name);
// Draws every group; with list_id >= 0 the first call compiles the list (and draws), later
// calls replay it. With a negative list_id every call re-issues the geometry.
void mesh_draw(mesh& m);
// One glBegin(GL_QUADS)/glEnd bracket around the whole group, one normal per face.
void draw_face_group(const face_group& group);

// The normal drawn for a face: from the edges p1->p2 and p1->p0, the largest component (if it
// is strictly the largest in magnitude) weighted by 1.4, normalised and negated.
vec3 quad_face_normal(const quad_face& face);

// Meshes two scenes share, filled by whichever scene loads first.
extern mesh motorcycle_mesh;
extern mesh truck_mesh;
extern mesh boat_mesh;
extern mesh room_mesh_global;
