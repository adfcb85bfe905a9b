// Tetrahedral shards that fall, tumble and bounce on a floor at y = -12000. Each object of an
// OBJ mesh whose objects are tetrahedra becomes one piece in the mesh's `pieces`; the motion is
// simulated once at load time and baked into two tracks per piece, and at draw time each piece
// is posed from its tracks. Scenes draw the four triangles themselves from position +
// posed_corners with posed_normals.
//
// Use in load_scene: mesh_load, debris_build, debris_bake; per frame debris_pose per piece with
// u = 10 + samples_per_second * seconds (the tracks begin with eleven rest samples).
// Failure: the last object of the mesh is never a piece, and an object with fewer than two
// faces cannot supply a fourth corner and is skipped. Random draws go through the program's
// 15-bit generator, so the caller's seed fixes the spin axes. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vec_math.h"
#include "geometry/spline_path.h"

struct mesh;

struct debris_piece {
    vec3 corners[4]{vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}};  // relative to the centre
    vec3 position{1, 0, 0, 0};       // current centre in the world
    vec3 rest_position{1, 0, 0, 0};  // centre at build time
    vec3 spin_axis{1, 0, 0, 0};      // unit axis of the tumbling rotation
    vec3 velocity{1, 0, 0, 0};
    vec3 acceleration{1, 0, 0, 0};
    float angle = 0;      // current tumbling angle, radians
    float spin_rate = 0;  // angle gained per unit of distance travelled
    vec3 posed_corners[4]{vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}};
    vec3 normals[4]{vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}};  // at rest
    vec3 posed_normals[4]{vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}, vec3{1, 0, 0, 0}};
    spline_path position_track;  // one baked position per sample
    spline_path angle_track;     // one baked (angle, 0, 0) per sample
    float pose_param = 0;        // u of the latest debris_pose
};

// Creates the mesh's pieces from all its groups but the last: corners 0, 1, 2 of a group's
// first face and corner 1 of its second face. spin_scale scales the random spin rates.
void debris_build(mesh& m, double spin_scale);
// One simulation step of dt seconds (gravity, damping, floor bounce, tumbling).
void debris_step(debris_piece& piece, double dt);
// Simulates every piece for seconds * samples_per_second samples at two steps each and records
// its tracks: seconds * samples_per_second + 10 samples, the first eleven the rest pose.
void debris_bake(mesh& m, int32_t seconds, int32_t samples_per_second);
// Poses the piece at track parameter u (sets position, angle, the posed vectors, pose_param).
void debris_pose(debris_piece& piece, double u);

// Face k of a piece, the face opposite corner 3 - k, as three corner indices. debris_file_face
// lists them in the file's order ({0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}), which turns faces
// 1 and 3 the other way from 0 and 2. debris_face_corners turns all four one way, the way face 0
// is built: counter-clockwise seen from outside when the piece's normals point outwards, as the
// file's winding of face 0 decides. debris_outward_face turns face k counter-clockwise seen from
// outside whichever way that is.
struct debris_face {
    int corners[3];
};
debris_face debris_file_face(int k);
debris_face debris_face_corners(int k);
debris_face debris_outward_face(const debris_piece& piece, int k);

// A piece posed at a track parameter below this stands exactly where it was built: the track
// between its rest samples.
constexpr double debris_rest_param = 9;

// Face k of piece i has the index 4 i + k. Pieces cut from one block share their inner faces:
// for each face, the index of the other piece's face with the same three corners at rest (to a
// thousandth of a unit), or -1. Pairs are found both ways; a pair that rounding splits is
// simply not paired.
std::vector<int32_t> debris_face_twins(const std::vector<debris_piece>& pieces);
// The faces of piece i that lie inside the block while it stands in one piece: bit k for each
// face k whose twin's piece rests as piece i does. Nothing when piece i does not rest or the
// twins are not of these pieces (resting holds one flag per piece, twins four per piece).
unsigned debris_hidden_faces(const std::vector<int32_t>& twins, const std::vector<uint8_t>& resting,
                             size_t i);
