// The drawing idioms that the scenes share, each written once, on the object and sprite records
// of sequence/scene_record.h (which submit draws):
//   - the passes a scene draws in: the sky's own pass (sky_pass_begin), the main pass of the
//     scenes that draw a sky first (main_pass_begin / main_pass_end), the single pass of the
//     others (scene_pass_begin), the projection (projection_set at the render aspect);
//   - the sky: the dome of grey star points (stars, star_field), the one sky sprite
//     (sky_sprite), the drifting clouds (cloud_sprites), the glow with clouds over the viewer's
//     shoulder (sky_glow_and_clouds);
//   - the sparks that trail a vehicle (sparks), a posed shard's faces (debris_piece_triangles);
//   - what submit builds on: priming an effect (effect_prime) and handing an object's transform
//     to the vertex program through the texture matrix (object_matrix_begin / hand_over / end);
//   - the hand-held tremor's sample (tremor_sample), the conservative view test
//     (view_sphere_visible), and what scenes set up once at load (face_group_list_compile,
//     texture_clamp_edges) or draw on the loading screen (loading_picture_draw).
// Use: inside a scene's draw(), with target 0 bound and the viewer rig in the render context.
// Nothing here fails; a recorded path with fewer than two samples gives no tremor sample.
// Main thread only, context current (the record builders need no context).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vec_math.h"
#include "sequence/scene_record.h"

struct render_context;
struct recorded_path;
struct camera_rig;
struct debris_piece;
struct mesh;

// Loads the camera, light and projection into effect p by drawing the 3DS model in model_slot
// with a draw fraction of 0 (nothing is drawn; texture_a and texture_b go to its samplers),
// then binds p and p + 1 and enables both stages. Programs are disabled first, the modelview
// matrix is kept, and face culling is left as it was.
void effect_prime(render_context& ctx, int model_slot, int32_t texture_a, int32_t texture_b, int p);

// A record that only primes `effect` and leaves face culling as `cull` says: the head of a
// group of objects drawn with the same effect.
object_record effect_use(int effect, const effect_priming& priming, culling cull = culling::keep);
// A record that only leaves face culling as `cull` says.
object_record culling_set(culling cull);

// Pushes the modelview matrix and starts an identity texture matrix: the transforms that follow
// are the object's own.
void object_matrix_begin();
// Hands the object's transform to program p as "ModelViewObject" and returns to the modelview
// matrix, ready for the object's geometry in world coordinates.
void object_matrix_hand_over(render_context& ctx, int p);
// Pops what object_matrix_begin pushed.
void object_matrix_end();
// Texture and modelview matrices to identity, then the viewer's look-at.
void camera_look(const render_context& ctx);

// Width over height of a picture; 1 for an empty one. render_aspect is the render size's.
inline double aspect_of(int width, int height) { return height > 0 ? double(width) / height : 1.0; }
double render_aspect();
// A perspective of fovy degrees at the render aspect from z_near to z_far replaces the projection
// matrix; the modelview matrix is current afterwards.
void projection_set(double fovy, double z_near, double z_far);
// The sky's own view: 65 degrees from 1 to 1000, far beyond every scene's stars.
constexpr double sky_field_of_view = 65, sky_z_near = 1, sky_z_far = 1000;
// The sky's projection and the viewer's look-at on an identity modelview matrix; leaves the
// modelview matrix current.
void sky_projection_apply(const render_context& ctx);

// Starts a scene's sky on the bound target, into both colour outputs: clears it (black, and the
// depth), resets the render state with programs off, and sets the sky's own projection under
// the viewer's look-at, with depth testing off and the viewport over the whole render size.
void sky_pass_begin(render_context& ctx);
// Starts a scene's main pass into both colour outputs of the bound target: depth test on, the
// modelview matrix pushed (main_pass_end pops it) and set to identity, the viewport at the
// render size, a perspective of ctx.fov_offset + field_of_view degrees over the near and far
// planes of ctx, programs off, culling and blending off.
void main_pass_begin(render_context& ctx, double field_of_view);
void main_pass_end();
// Starts the picture of a scene drawn in one pass: the viewport at the render size, depth
// testing on, a perspective of fovy degrees over ctx's planes, an identity modelview matrix,
// programs, culling and blending off, and the target cleared to (r, g, b, a).
void scene_pass_begin(render_context& ctx, double fovy, float r, float g, float b, float a = 1);
// A frame of the show or the game draws between these: the render state saved and restored
// (with blending off and the drawing flushed afterwards).
void frame_gl_state_push();
void frame_gl_state_pop();
// The composited picture of a frame: the modelview matrix pushed, the window cleared (the
// finished picture is added onto it) and the full target bound with both colour outputs for the
// scene to draw into; picture_end pops the matrix once the compositor has presented it.
void picture_begin(render_context& ctx);
void picture_end();
// A view of its own for text over the picture (the game's score): programs off, the render state
// reset, no depth testing or culling, a perspective of fovy degrees from z_near to z_far, looking
// down -z from `distance` units away; overlay_pass_end switches depth testing back on.
void overlay_pass_begin(render_context& ctx, double fovy, double z_near, double z_far, double distance);
void overlay_pass_end();

// Grey points on a sphere (or its upper half) around `centre`, reseeded with `seed` so every
// frame draws the same sky. Each star draws `discards` unused numbers, then its grey level
// 0.2·(r + 0.2)·brightness, then its direction.
struct star_dome {
    uint32_t seed = 423423423u;
    int count = 2500;
    int discards = 2;
    bool upper_half = true;
    vec3 centre = vec3_make(0, -160, 0);
    float radius = 400;
    double brightness = 1;
};
// Draws the dome's points (submit does, for a record whose shape is its stars).
void star_dome_draw(const star_dome& dome);
// The dome as a fixed-function record in the current projection (a sky pass's), and as a field
// of its own over whatever the scene drew: the sky's projection (left so), depth tested, points
// 2 pixels wide (left so). The dome must outlive the record's submit.
object_record stars(const star_dome& dome);
object_record star_field(const star_dome& dome);

// A direction on the sphere of radius 400 (the upper half when upper_half), from three draws.
vec3 random_sky_direction(bool upper_half);

// The sky sprite: an additive sprite (a glow or a cloud) at `position` in world space, seen from
// the context's camera with the render state reset: turned by `angle` degrees in the picture
// plane, size × size, colour (r, g, b), without depth writes.
sprite_record sky_sprite(int32_t texture_slot, const vec3& position, double angle, double size, float r,
                         float g, float b);

// Drifting clouds: `count` additive sprites of the cloud texture at `base`, cloud i swaying by
// 11 sin(4i + phase) + 30i + shift (along x, or along z) and turned by 40i - 48 degrees plus
// `turn`, coloured (0.03, 0.05, 0.08) times `brightness`; a third cloud is warmer,
// (0.05, 0.04, 0.04), and turned to -40. Each is seen from the context's camera with the render
// state reset; clouds of a sky pass write depth as the pass does, clouds over a drawn scene are
// sky sprites (programs off first, no depth writes).
struct cloud_layer {
    int32_t texture = 0;
    vec3 base = vec3_make(0, 0, 0);
    int count = 2;
    bool along_z = false;
    double phase = 0;
    double shift = 0;
    // Base and sway as one translation, summed in double precision (else the base, then the sway).
    bool one_translation = false;
    double size = 110;
    double turn = 0;
    double brightness = 1;
    bool facing = true;  // false: the sprites lie in the world's xy plane
    bool over_scene = false;
};
std::vector<sprite_record> cloud_sprites(const cloud_layer& layer);
// The sky's light over the viewer's shoulder: at `eye` plus (20, 30, -150) the glow (size ×
// size, colour (0.4, 0.3, 0.3)) and two clouds of cloud_size swaying with phase `drift`, all
// sky sprites with the programs off.
std::vector<sprite_record> sky_glow_and_clouds(const vec3& eye, int32_t glow_texture, int32_t cloud_texture,
                                               double size, double drift, double cloud_size);

// Sparks trailing behind a vehicle: 600·fraction untextured squares that start bright orange at
// `origin` and drift back along -direction, fall, shrink and darken; each cycles with its own
// phase and speed. Reseeds with 4234234 when drawn. sparks is the fixed-function record that
// draws them under the viewer's look-at; sparks_draw draws them in the current modelview.
object_record sparks(const vec3& origin, const vec3& direction, double t, double fraction);
void sparks_draw(const vec3& origin, const vec3& direction, double t, double fraction,
                 int count_full = 600);

// The recorded hand-held motion at `raw` samples (35 per second of scene time plus the scene's
// offset): the sample p and its first value d. False with fewer than two samples.
struct tremor_point {
    vec3 p = vec3_make(0, 0, 0);
    double d = 0;
};
bool tremor_sample(const recorded_path& path, double raw, tremor_point& out);

// The four faces of a posed shard, each with its posed normal, the corners offset by the
// piece's position: twelve vertices for an open glBegin(GL_TRIANGLES). Face k lies opposite
// corner 3 - k, wound as its normal was built; with `outward` every face is wound
// counter-clockwise seen from outside the shard instead, so that back faces can be culled (a
// closed shard then looks the same with culling on, at half the cost). Faces whose bit is set
// in `hidden` are left out.
void debris_piece_triangles(const debris_piece& piece, bool outward = false, unsigned hidden = 0);

// Whether any part of the sphere (centre, radius) can fall inside the view of `camera` through
// gluPerspective(fovy_degrees, aspect, z_near, z_far) and its look-at: a conservative test that
// scenes use to skip objects that could not draw a pixel. Drawing what it rejects would change
// nothing in the picture.
bool view_sphere_visible(const camera_rig& camera, double fovy_degrees, double aspect, double z_near,
                         double z_far, const vec3& centre, double radius);

// Compiles face group k of `source` into display list `list` (an empty list when the mesh has
// fewer groups), so that single parts of a mesh can be drawn by number.
void face_group_list_compile(const mesh& source, size_t k, int32_t list);
// The texture of `slot` stops at its edges instead of repeating (a projected picture).
void texture_clamp_edges(const render_context& ctx, int32_t slot);
// The loading screen's picture on the window: a 6.6-unit square 5 units away under a
// 65-degree view (the context's offset added), which slightly overfills the screen's height,
// on black. The render state is saved and restored around it.
void loading_picture_draw(render_context& ctx, int32_t texture_slot);
