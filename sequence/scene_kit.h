// The drawing idioms that the scenes share, each written once:
//   - priming an effect before a group of objects (effect_prime),
//   - an object's transform handed to the vertex program through the texture matrix
//     (object_matrix_begin / object_matrix_hand_over / object_matrix_end),
//   - the projection (projection_set at the render size's aspect), the sky's own pass
//     (sky_pass_begin), the dome of grey star points (star_dome_draw, star_field_draw), the one
//     sky sprite (sky_sprite_draw), the drifting clouds (clouds_draw), the sparks that trail a
//     vehicle (sparks_draw),
//   - the hand-held tremor's sample (tremor_sample).
// Use: inside a scene's draw(), with target 0 bound and the viewer rig in the render context.
// Nothing here fails; a recorded path with fewer than two samples gives no tremor sample.
// Main thread only, context current.
#pragma once

#include <cstdint>

#include "base/vec_math.h"

struct render_context;
struct recorded_path;

// Loads the camera, light and projection into effect p by drawing the 3DS model in model_slot
// with a draw fraction of 0 (nothing is drawn; texture_a and texture_b go to its samplers),
// then binds p and p + 1 and enables both stages. Programs are disabled first, the modelview
// matrix is kept, and face culling is left as it was.
void effect_prime(render_context& ctx, int model_slot, int32_t texture_a, int32_t texture_b, int p);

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
// Starts a scene's main pass into both colour outputs of the bound target: depth test on, the
// modelview matrix pushed (the caller pops it at the end of the pass) and set to identity, the
// viewport at the render size, a perspective of ctx.fov_offset + field_of_view degrees over the
// near and far planes of ctx, programs off, culling and blending off.
void main_pass_begin(render_context& ctx, double field_of_view);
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
// Starts a scene's sky on the bound target: clears it (black, and the depth), resets the render
// state with programs off, and sets the sky's own projection (65 degrees, from 1 to 1000) under
// the viewer's look-at, with depth testing off and the viewport over the whole render size.
void sky_pass_begin(render_context& ctx);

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
void star_dome_draw(const star_dome& dome);
// A dome of stars in a view of its own over whatever the scene drew: programs off, the render
// state reset, the sky's projection under the viewer's look-at, depth tested, points 2 pixels
// wide (left so). The matrices are as they were afterwards, the projection is the sky's.
void star_field_draw(render_context& ctx, const star_dome& dome);

// A direction on the sphere of radius 400 (the upper half when upper_half), from three draws.
vec3 random_sky_direction(bool upper_half);

// Drifting clouds: `count` additive sprites of the cloud texture at `base`, cloud i swaying by
// 11 sin(4i + phase) + 30i + shift (along x, or along z) and turned by 40i - 48 degrees plus
// `turn`, coloured (0.03, 0.05, 0.08) times `brightness`; a third cloud is warmer,
// (0.05, 0.04, 0.04), and turned to -40. Either inside the caller's view (the sky pass), or
// with own_view each cloud as a sky sprite (sky_sprite_draw). Blending and texturing end off.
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
    bool own_view = false;
};
void clouds_draw(render_context& ctx, const cloud_layer& layer);
// The sky's light over the viewer's shoulder: at the eye plus (20, 30, -150) the glow (size ×
// size, colour (0.4, 0.3, 0.3)) and two clouds of cloud_size swaying with phase `drift`, each a
// sky sprite. Programs end disabled.
void sky_glow_and_clouds(render_context& ctx, int32_t glow_texture, int32_t cloud_texture, double size,
                         double drift, double cloud_size);

// Sparks trailing behind a vehicle: `count_full`·fraction untextured squares that start bright
// orange at `origin` and drift back along -direction, fall, shrink and darken; each cycles with
// its own phase and speed. Reseeds with 4234234.
void sparks_draw(const vec3& origin, const vec3& direction, double t, double fraction,
                 int count_full = 600);

// The recorded hand-held motion at `raw` samples (35 per second of scene time plus the scene's
// offset): the sample p and its first value d. False with fewer than two samples.
struct tremor_point {
    vec3 p = vec3_make(0, 0, 0);
    double d = 0;
};
bool tremor_sample(const recorded_path& path, double raw, tremor_point& out);

// A column of thirty additive glow sprites running from the current position towards -z (a lamp
// or a flare seen along a track): the first one three times as bright, the rest fading and
// growing to 2.4 times `size` along the column. Without depth writes; leaves texturing and
// blending on (GL_ONE, GL_ONE).
void flare_column_draw(render_context& ctx, int32_t texture_slot, double size);

struct debris_piece;
// The four faces of a posed shard, each with its posed normal, the corners offset by the
// piece's position: twelve vertices for an open glBegin(GL_TRIANGLES). Face k lies opposite
// corner 3 - k, wound as its normal was built; with `outward` every face is wound
// counter-clockwise seen from outside the shard instead, so that back faces can be culled (a
// closed shard then looks the same with culling on, at half the cost).
void debris_piece_triangles(const debris_piece& piece, bool outward = false);

// The sky sprite: an additive sprite (a glow or a cloud) at `position` in world space, seen
// from the context's camera with the render state reset: turned by `angle` degrees in the
// picture plane, size × size, colour (r, g, b), without depth writes. Leaves blending and
// texturing off and the matrices as they were.
void sky_sprite_draw(render_context& ctx, int32_t texture_slot, const vec3& position, double angle,
                     double size, float r, float g, float b);

struct camera_rig;

// Whether any part of the sphere (centre, radius) can fall inside the view of `camera` through
// gluPerspective(fovy_degrees, aspect, z_near, z_far) and its look-at: a conservative test that
// scenes use to skip objects that could not draw a pixel. Drawing what it rejects would change
// nothing in the picture.
bool view_sphere_visible(const camera_rig& camera, double fovy_degrees, double aspect, double z_near,
                         double z_far, const vec3& centre, double radius);
