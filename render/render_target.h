// Off-screen render targets: each slot 0..15 of the render context is a drawing framebuffer the
// scenes draw into (two RGBA8 colour textures and a DEPTH_COMPONENT24 renderbuffer, all with the
// target's sample count) and a framebuffer of slot textures that full-screen passes draw into.
// The compositor reads the drawing textures directly (render_target_colour_texture), a
// multisampled one sample by sample, so no separate resolve is needed. A pass that also samples
// its own slot texture draws into a spare texture of the same size instead (see
// begin_pass_target).
//
// Use: create_render_target once per slot at start-up, attach_target_texture for the slot
// textures (made by create_noise_texture at the target's size), then per frame bind_render_target,
// draw, and let the compositor's passes turn the drawing into the slot textures; bind_screen
// returns to the window.
//
// Slots outside 0..15 address the nearest end (negative -> 0, 16 and above -> 15); draw-buffer
// and colour counts are clamped to 1..3 and attachments to 0..2. Framebuffer completeness is
// queried but not acted on: an incomplete target renders nothing useful. Needs a current GL
// context with framebuffer objects and multisample textures. Main thread only.
#pragma once

#include <cstdint>

struct render_context;

int32_t render_target_clamp_slot(int32_t slot);

// Creates the drawing textures, the depth buffer and the framebuffers of the slot; samples 0
// makes plain 2D textures, more makes multisample textures of that many samples. The slot
// framebuffer is left bound. The slot's old objects are abandoned, not deleted.
void create_render_target(render_context& ctx, int32_t slot, int32_t width, int32_t height,
                          int32_t samples);
// Attaches level 0 of the texture in texture_slot (resolved by the slot rule) to colour
// attachment 0..2 of the target's slot framebuffer, which is left bound. Returns the framebuffer
// status.
uint32_t attach_target_texture(render_context& ctx, int32_t target_slot, int32_t attachment,
                               int32_t texture_slot);
// Binds the drawing framebuffer with 1, 2 or 3 draw buffers (colour attachments 0, 1, 2; the
// third has no texture and draws nothing).
void bind_render_target(render_context& ctx, int32_t slot, int32_t buffer_count);
// The GL texture a scene drew colour output 0 or 1 into, and its sample count (0: a plain 2D
// texture, else a multisample texture).
uint32_t render_target_colour_texture(const render_context& ctx, int32_t slot, int32_t output);
int32_t render_target_samples(const render_context& ctx, int32_t slot);
// Whether texture_slot is the texture attached as colour attachment 0 of the target.
bool target_texture_is(const render_context& ctx, int32_t target_slot, int32_t texture_slot);
// A full-screen pass draws straight into the target's attachment-0 texture (one draw buffer, no
// depth). A pass that also samples that texture draws into a spare texture of the same size
// instead, and end_pass_target then swaps the two: the texture slot and the slot framebuffer
// name the pass's picture from then on, and the old texture becomes the spare.
void begin_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture);
void end_pass_target(render_context& ctx, int32_t slot, bool samples_own_texture);
// Returns drawing to the window (framebuffer 0).
void bind_screen(render_context& ctx);
