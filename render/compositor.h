// The post-processing compositor: full-screen passes of a fragment program from one or more
// texture slots into a render target, and the fixed chain that ends every scene frame: the
// scene's picture reduced and blurred, combined at full size with the sharp picture and the second
// colour output, blurred into the glow in three passes, and the final bend-and-fade pass onto the
// window.
//
// The chain reads the scene's two colour outputs straight from target 0's drawing textures (a
// multisampled picture sample by sample: no separate resolve) and leaves its results in texture
// slots: A = 0 (the combined picture, target 0 attachment 0), B = 3 (the blur of A, target 2
// attachment 0), G = 2 (the glow, target 1 attachment 0). Render targets 0 (W x H, two colour
// outputs), 1 and 2 (the sizes below) must exist (render/render_target.h).
//
// Leaves the window framebuffer bound, both programmable stages disabled, depth test and
// blending off. Nothing here fails at run time: a program slot that did not compile draws
// nothing. Main thread only.
#pragma once

#include <cstdint>

struct render_context;

// pass_count passes of program into target's attachment-0 texture (the slot names each pass's
// result as soon as it is drawn, see begin_pass_target); pass 0 reads first_source, later passes
// repeat_source. second and third are texture slots for "decal2" and "decal3", -1 for none.
// A pass count of 0 draws nothing but still disables the programs.
void post_process(render_context& ctx, int program, int target, int pass_count, int width,
                  int height, int32_t first_source, int32_t repeat_source, int32_t second,
                  int32_t third);

// The chain's two smaller targets, as divisors of the picture's size: the blurs of the picture and
// of the combined picture (target 2, texture slot B) and the glow (target 1, texture slot G).
constexpr int compositor_blur_divisor = 4;
constexpr int compositor_glow_divisor = 8;

// The chain's three render targets for a picture of width x height: target 0 at full size with
// the scenes' sample count (0 draws without antialiasing), targets 1 and 2 at the sizes above.
// Start-up makes them once.
void compositor_targets_create(render_context& ctx, int32_t width, int32_t height, int32_t samples);
// The slot textures every scene gives the three targets when it loads, each filled with noise
// like a fresh buffer: attachments 0 and 1 of target 0 (full_slot is A), the glow's (quarter_slot
// is G) and the blur's (half_slot is B), for a picture of width x height.
void attach_scene_target_textures(render_context& ctx, int32_t width, int32_t height,
                                  int32_t full_slot, int32_t full_b_slot, int32_t quarter_slot,
                                  int32_t half_slot);

// The end-of-frame chain for the scene's five compositor programs. The final program's float
// parameters ("RightV", "UpV", "alpha" ...) are set by the caller between compositor_blur_combine
// and compositor_finish, exactly as a scene frame does; compositor_chain does all of it for
// callers that only need the tremor offsets and the fade.
struct compositor_programs {
    int blur = 0;
    int combine = 0;
    int final_pass = 0;
    int reduce = 0;
    int glow = 0;
};
// Window bound, depth test off; the scene's picture reduced into B and blurred there, combined
// with B and the second output into A, then the glow: A blurred into B, spread across from B into
// G and then up in G.
void compositor_blur_combine(render_context& ctx, const compositor_programs& fx, int width,
                             int height);
// The final pass (A and the glow G), drawn onto the window over whatever is there, its picture
// multiplied by (r, g, b); blending off, the blend function left at (ONE, ONE), and glFlush at
// the end. Texture A keeps the combined picture.
void compositor_finish(render_context& ctx, const compositor_programs& fx, int width, int height,
                       float r = 1, float g = 1, float b = 1);
void compositor_chain(render_context& ctx, const compositor_programs& fx, int width, int height,
                      double right_v, double up_v, double alpha);
