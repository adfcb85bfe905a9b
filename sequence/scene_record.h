// Object and sprite records: what one block of a scene's drawing says, as plain data, and the
// one kit function that draws it, submit. A scene's drawing functions build records (no GL, so
// they can be checked in tables); its draw() submits them, one by one, as they are built.
//
//   object_record r = room_record(t, j);   // effect, culling, parameters, transform, colour, shape
//   submit(ctx, r);                        // primes, sets the state, places, draws, resets
//
// An object record is drawn with its effect (the program pair p, p + 1 of the render context):
// its transform steps go onto the texture matrix, which is handed to the vertex program as
// "ModelViewObject", and the geometry is drawn in its own coordinates. With `fixed_function`
// the programs are off and the render state reset, and the steps go onto the modelview matrix
// under the viewer's look-at instead (points, lines, sparks, stars). A record may carry a
// second part (a second placement of the same object, with parameters changed between).
//
// Random numbers: a builder reseeds and draws from the generator (base/random15.h) itself, in
// the order the block draws them, and keeps its seed in the record; submit draws only what its
// shape draws (the star dome), so records must be submitted in the order they are built and
// never sorted.
//
// Failure: a list that would grow past its capacity keeps its first entries and marks itself
// full; submit then prints the record's name on standard error once and draws nothing of it.
// Main thread only, with the GL context current (submit); building records needs no context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/vec_math.h"

struct render_context;
struct mesh;
struct spline_path;
struct grey_image_view;
struct debris_piece;
struct star_dome;

// One step of a transform, issued as the block issued it: glTranslatef, glRotatef (degrees about
// an axis), glScalef or glLoadIdentity.
struct transform_step {
    enum class kind : uint8_t { translate, rotate, scale, identity };
    kind op = kind::identity;
    float a = 0, b = 0, c = 0, d = 0;  // translate, scale: x y z; rotate: degrees, then the axis
};

struct transform_list {
    static constexpr int capacity = 16;
    transform_step steps[capacity];
    int count = 0;
    bool full = false;

    transform_list& translate(float x, float y, float z);
    transform_list& rotate(float degrees, float x, float y, float z);
    transform_list& scale(float x, float y, float z);
    transform_list& identity();
    // A turn about the point (px, py, pz): there, turned, and back.
    transform_list& turn_about(float px, float py, float pz, float degrees, float x, float y, float z);
};

// One effect parameter: a float looked up by name (set_param_float), a three-float cell
// (set_param_vec3), looked up first when a name is given, or a cell only looked up (for the
// objects that follow to set).
struct param_step {
    enum class kind : uint8_t { value, cell, lookup };
    kind op = kind::value;
    int slot = 0;
    int cell = 0;
    const char* name = nullptr;
    double value = 0;
    float x = 0, y = 0, z = 0;
};

struct param_list {
    static constexpr int capacity = 8;
    param_step steps[capacity];
    int count = 0;
    bool full = false;

    param_list& value(int slot, const char* name, double v);
    param_list& cell(int slot, int cell, const char* name, float x, float y, float z);
    param_list& lookup(int slot, int cell, const char* name);
};

// What face culling is left as for the draw: as it stands, off, on, or on for back faces.
enum class culling : uint8_t { keep, off, on, back };
// A capability switched on or off for the draw (and left so), or left as it stands.
enum class gl_switch : uint8_t { keep, on, off };

// A point or a line end in fixed function: its colour, then its place.
struct coloured_vertex {
    float r = 0, g = 0, b = 0;
    float x = 0, y = 0, z = 0;
};

// A tetrahedral shard of a debris mesh as a frame draws it: its four faces (wound as the batch
// says, less those whose bit is set in `hidden`), in a colour of its own when `coloured`,
// with face culling switched on or off for it when `cull` is 1 or 0 (-1: as it stands). In a
// batch with rest coordinates, `outward` winds its faces counter-clockwise seen from outside
// instead of in the file's order, so that culling its back faces leaves the picture of the
// closed shard drawn without culling.
struct shard_draw {
    const debris_piece* piece = nullptr;
    bool coloured = false;
    float r = 0, g = 0, b = 0;
    unsigned hidden = 0;
    int8_t cull = -1;
    bool outward = false;
};

// How a batch of shards is wound: every face counter-clockwise seen from outside (back faces
// may be culled), or in the file's corner order with the rest-pose corners as texture
// coordinates (w = 1), so that an effect keeps what is painted on a shard while it flies.
enum class shard_winding : uint8_t { outward, file_with_rest_coordinates };

// What a record draws. A mesh draws whole (its display list) or one face group; ribbons are the
// path ribbons of geometry/path_ribbon.h.
enum class shape_kind : uint8_t {
    none, mesh, mesh_copies, face_group, list, ribbon, height_field, shards, sparks, stars, points, lines
};
enum class ribbon_kind : uint8_t { boat_track, truck_track, rail_track, wide_road, motor_road, truck_road };

struct object_shape {
    shape_kind kind = shape_kind::none;
    mesh* source = nullptr;                       // mesh, mesh_copies, face_group
    // mesh_copies: the mesh once at each of these placements, in one draw (see submit).
    const std::vector<transform_list>* placements = nullptr;
    int group = 0;                                // face_group: drawn only when the mesh has it
    int32_t list = 0;                             // list: a display list's number
    ribbon_kind ribbon = ribbon_kind::boat_track;
    spline_path* path = nullptr;                  // ribbon
    double depth = 0;                             // ribbon: depth or width (as its function says)
    const grey_image_view* image = nullptr;       // height_field
    const std::vector<shard_draw>* shards = nullptr;
    shard_winding winding = shard_winding::outward;
    // Shards in one batch each (else in as few as their culling allows): the rasteriser may
    // round an edge differently when it is handed other triangles with it.
    bool batch_per_shard = false;
    vec3 origin = vec3_make(0, 0, 0), direction = vec3_make(1, 0, 0);  // sparks
    double time = 0, fraction = 0;                                       // sparks
    const star_dome* dome = nullptr;              // stars
    const std::vector<coloured_vertex>* vertices = nullptr;  // points, lines (two a line)
};

// The whole mesh m as a shape.
inline object_shape mesh_shape(mesh& m) {
    object_shape s;
    s.kind = shape_kind::mesh;
    s.source = &m;
    return s;
}

// The mesh m once at each placement, as one shape: the same picture as a record per copy with
// the placement as its transform, in one draw instead of one a copy (for hundreds of small
// copies: one draw and one object matrix instead of hundreds; the vertices are as many). The
// record's own transform applies over the placements; its effect must place and normalise
// normals as the projector-lit effects do.
inline object_shape mesh_copies_shape(mesh& m, const std::vector<transform_list>& placements) {
    object_shape s;
    s.kind = shape_kind::mesh_copies;
    s.source = &m;
    s.placements = &placements;
    return s;
}

// One placement of an object: the parameters set first, the transform steps (the first part's
// start from identity, a later part's continue from the part before), the colour and the shape.
struct object_part {
    param_list params;
    transform_list transform;
    bool coloured = false;
    float colour[4] = {1, 1, 1, 1};
    object_shape shape;

    object_part& colour_set(float r, float g, float b, float a = 1);
};

// The projection a fixed-function record sets first (and leaves): as it stands, the sky's, or
// the scene's 65-degree view (the context's offset added) over the context's planes.
enum class record_projection : uint8_t { keep, sky, scene };

// The model and the two textures an effect is primed with (effect_prime in scene_kit.h).
struct effect_priming {
    int model_slot = 0;
    int32_t texture_a = 0, texture_b = 0;
};

struct object_record {
    const char* name = "";        // for the message of a record that overflowed
    int effect = -1;              // program pair p, p + 1; -1 with fixed_function
    bool primed = false;          // prime `effect` with `priming` first
    effect_priming priming;
    uint32_t seed = 0;            // the seed the builder drew its numbers from (0: none)
    param_list params;            // set right after priming, before anything is placed
    bool fixed_function = false;  // programs off, render state reset, under the viewer's look-at
    culling cull = culling::keep;
    culling cull_after = culling::keep;  // what culling is left as afterwards
    bool mirrored = false;        // front faces wound clockwise while it is drawn (a mirror image)
    bool texcoord_set = false;    // the current texture coordinate, for shapes that send none
    float texcoord[4] = {0, 0, 0, 0};
    record_projection projection = record_projection::keep;  // fixed function
    float point_size = 0;         // fixed function: points this wide (0: as they stand)
    bool point_size_reset = false;  // back to 1 afterwards
    bool additive = false;        // fixed function: blended (ONE, ONE), blending off afterwards
    gl_switch depth_test = gl_switch::keep;
    bool draw_buffers_reset = false;  // both colour outputs bound again afterwards
    object_part parts[2];
    int part_count = 1;           // 0: the record only primes its effect, sets its parameters and culling
    param_list params_after;      // set once the object is drawn, for the objects that follow

    object_part& part() { return parts[0]; }
    const object_part& part() const { return parts[0]; }
    object_part& second_part() {
        part_count = 2;
        return parts[1];
    }
};

// The billboards and glows: a quad facing the camera (or lying in its frame) with a texture, in
// one of three views: under the viewer's look-at with the render state reset, inside the
// caller's matrix, or over the whole window (titles).
enum class sprite_view : uint8_t { look, current, screen };
enum class sprite_shape : uint8_t { billboard, ground_quad, flare_column };

struct sprite_record {
    sprite_view view = sprite_view::look;
    bool programs_off = false;    // the programs disabled first
    int32_t texture = -1;         // texture slot; -1: untextured
    bool glow_blend = false;      // blended (SRC_ALPHA, ONE) instead of (ONE, ONE)
    float colour[4] = {1, 1, 1, 1};
    bool depth_writes = true;     // false: none while it is drawn
    gl_switch depth_test = gl_switch::keep;
    bool cull_off = false;        // face culling switched off (and left so)
    transform_list place;         // on the modelview matrix, after the view
    sprite_shape shape = sprite_shape::billboard;
    double angle = 0;             // billboard: degrees in the picture plane
    double width = 1, height = 1; // billboard: half sizes; flare_column: the glows' size
    bool facing = true;           // billboard: turned to face the camera

    sprite_record& colour_set(float r, float g, float b, float a = 1);
};

// Text in the outline font: centred where its placing steps put it on the modelview matrix (which
// is pushed and popped around it), in `colour`; or, spinning, letters turning one by one through
// the program pair `program` at (x, y, z) with the effect primed with `model_slot` and `texture`
// (draw_spinning_text in render/text_billboard.h, the game's signs).
struct text_record {
    bool spinning = false;
    float colour[3] = {1, 1, 1};
    transform_list place;
    std::string text;
    int model_slot = 0, program = 0;
    int32_t texture = 0;
    double time = 0, x = 0, y = 0, z = 0;
};

// Draws the record as its block drew it and leaves the state the block left: matrices as they
// were, the texture matrix holding the object's last transform (object records), blending and
// texturing off (sprites and additive batches).
void submit(render_context& ctx, const object_record& record);
void submit(render_context& ctx, const sprite_record& record);
void submit(render_context& ctx, const text_record& record);
