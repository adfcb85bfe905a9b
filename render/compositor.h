// The post-processing compositor: full-screen passes of a fragment program from one or more
// texture slots into a render target, and the fixed chain that ends every scene frame (blur at
// half size, combine with the sharp picture and the second colour output, blur six times into
// the glow, the final bend-and-fade pass, whose picture is added onto the window).
//
// Texture slots of the chain: A = 0 (picture, target 0 attachment 0), C = 11 (second output,
// target 0 attachment 1), B = 3 (blur, target 2 attachment 0), G = 2 (glow, target 1 attachment
// 0). Render targets 0 (W x H, two colour outputs), 1 (W/4 x H/4) and 2 (W/2 x H/2) must exist
// (render/render_target.h).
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

// The end-of-frame chain for the scene's three compositor programs. The final program's float
// parameters ("RightV", "UpV", "alpha" ...) are set by the caller between compositor_blur_combine
// and compositor_finish, exactly as a scene frame does; compositor_chain does all of it for
// callers that only need the tremor offsets and the fade.
struct compositor_programs {
    int blur = 0;
    int combine = 0;
    int final_pass = 0;
};
// Resolve target 0 (two colours), window bound, depth test off, blur A into B, combine into A,
// then the glow: A blurred into B, and B blurred five times at quarter size into G.
void compositor_blur_combine(render_context& ctx, const compositor_programs& fx, int width,
                             int height);
// The final pass (A and the glow G), drawn onto the window with its picture multiplied by
// (r, g, b) and added to what is there (the window is black unless the scene drew on it);
// blending off, the blend function left at (ONE, ONE), and glFlush at the end. Texture A keeps
// the combined picture.
void compositor_finish(render_context& ctx, const compositor_programs& fx, int width, int height,
                       float r = 1, float g = 1, float b = 1);
void compositor_chain(render_context& ctx, const compositor_programs& fx, int width, int height,
                      double right_v, double up_v, double alpha);
