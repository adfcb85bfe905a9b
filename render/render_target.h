// Off-screen render targets: each slot 0..15 of the render context is a pair of framebuffers, a
// drawing framebuffer built from two RGBA8 colour renderbuffers and a DEPTH_COMPONENT24
// renderbuffer (all with the target's sample count), and a resolve framebuffer whose colour
// attachments are textures that later passes sample. Full-screen post-processing passes draw
// into those textures directly (a quad that covers every pixel gains nothing from samples or a
// copy), through a third framebuffer that holds a spare texture for passes that read their own
// target (see begin_pass_target).
//
// Use: create_render_target once per slot at start-up, attach_target_texture for the textures
// (made by create_noise_texture at the target's size), then per frame bind_render_target, draw,
// resolve_render_target into the textures and bind_screen to return to the window.
//
// Slots outside 0..15 address the nearest end (negative -> 0, 16 and above -> 15); draw-buffer
// and colour counts are clamped to 1..3 and attachments to 0..2. Framebuffer completeness is
// queried but not acted on: an incomplete target renders nothing useful. Needs a current GL
// context with framebuffer objects, multisample renderbuffers and blits. Main thread only.
#pragma once

#include <cstdint>

struct render_context;

int32_t render_target_clamp_slot(int32_t slot);

// Creates the renderbuffers and both framebuffers of the slot; the resolve framebuffer is left
// bound. The slot's old objects are abandoned, not deleted.
void create_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                          int32_t samples);
// Attaches level 0 of the texture in texture_slot (resolved by the slot rule) to colour
// attachment 0..2 of the target's resolve framebuffer, which is left bound. Returns the
// framebuffer status.
uint32_t attach_target_texture(render_context& ctx, int32_t target_slot, int32_t attachment,
                               int32_t texture_slot);
// The textures every scene gives the three targets when it loads, each filled with noise like a
// fresh buffer: outputs 0 and 1 of the full-size target 0, the quarter-size target 1 and the
// half-size target 2, for a render size of width x height.
void attach_scene_target_textures(render_context& ctx, int32_t width, int32_t height,
                                  int32_t full_slot, int32_t full_b_slot, int32_t quarter_slot,
                                  int32_t half_slot);
// Binds the drawing framebuffer with 1, 2 or 3 draw buffers (colour attachments 0, 1, 2).
void bind_render_target(render_context& ctx, int32_t slot, int32_t buffer_count);
// Blits colour attachments 0..count-1 of the drawing framebuffer into the same attachments of
// the resolve framebuffer, rectangle (0, 0, width, height), nearest filtering; depth is never
// resolved. Leaves the two framebuffers bound for reading and drawing.
void resolve_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                           int32_t colour_count);
// Whether texture_slot is the texture attached as colour attachment 0 of the target.
bool target_texture_is(const render_context& ctx, int32_t target_slot, int32_t texture_slot);
// A full-screen pass draws straight into the target's attachment-0 texture (one draw buffer, no
// depth). A pass that also samples that texture draws into a spare texture of the same size
// instead, and end_pass_target then swaps the two: the texture slot and the resolve framebuffer
// name the pass's picture from then on, and the old texture becomes the spare.
void begin_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture);
void end_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture);
// Returns drawing to the window (framebuffer 0).
void bind_screen(render_context& ctx);
