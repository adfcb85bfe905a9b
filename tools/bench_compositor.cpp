// The floor under every scene's frame time: the compositor chain alone over an empty scene, at
// the capture's size, timed the way a capture times its frames (drawing plus the read-back of
// the finished picture, finished on the GPU). scripts/bench prints it beside the scenes.
//
// Usage, from the run directory (it reads cgeffects/):
//   bench_compositor [frames] [WxH] [out-file] [samples]
// samples is the scene target's sample count: 4 as with antialiasing (the default), 0 without.
// Writes one line per frame, "frame clock floor milliseconds", like --frame-times; the first
// few frames (shader warm-up) are run but not written.
#include "platform/gl_api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/offscreen_gl.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/target_slots.h"
#include "render/shader_effects.h"
#include "render/texture_loader.h"

namespace {

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr int warm_up_frames = 5;

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 180;
    int w = 1280, h = 720;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "bench_compositor: size like 1280x720, not %s\n", argv[2]);
        return 2;
    }
    const int samples = argc > 4 ? std::atoi(argv[4]) : 4;
    FILE* out = argc > 3 ? std::fopen(argv[3], "w") : stdout;
    if (!out) {
        std::fprintf(stderr, "bench_compositor: cannot write %s\n", argv[3]);
        return 1;
    }
    if (frames <= 0 || w <= 0 || h <= 0 || !offscreen_gl_open(w, h)) return 1;

    // The targets and attachments a scene sets up, and the motor scene's three chain programs.
    render_context& ctx = g_render;
    init_cg(ctx);
    compositor_targets_create(ctx, w, h, samples);
    attach_scene_target_textures(ctx, w, h, picture_slot, second_output_slot, glow_slot, blur_slot);
    const compositor_programs fx{1023, 1027, 1031, 1025, 1033};
    load_fragment_effect(ctx, "cgeffects/fragment_blur256.cpp", fx.blur);
    load_fragment_effect(ctx, "cgeffects/fragment_wireframe.cpp", fx.combine);
    load_fragment_effect(ctx, "cgeffects/fragment_bend3.cpp", fx.final_pass);
    load_fragment_effect(ctx, "cgeffects/fragment_reduce.cpp", fx.reduce);
    load_fragment_effect(ctx, "cgeffects/fragment_glow.cpp", fx.glow);

    std::fprintf(out, "# frame clock scene milliseconds\n");
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int k = 1 - warm_up_frames; k <= frames; ++k) {
        const double started = wall_seconds();
        bind_screen(ctx);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The empty scene: target 0 cleared, both outputs, nothing drawn.
        bind_render_target(ctx, full_target, 2);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        compositor_blur_combine(ctx, fx, w, h);
        set_param_float(ctx, fx.final_pass, "alpha", 0.0);
        set_param_float(ctx, fx.final_pass, "RightV", 0.0);
        set_param_float(ctx, fx.final_pass, "UpV", 0.0);
        compositor_finish(ctx, fx, w, h, 1, 1, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glFinish();
        const double ms = (wall_seconds() - started) * 1000.0;
        if (k >= 1) std::fprintf(out, "%d %.6f floor %.3f\n", k, k / 60.0, ms);
    }
    if (out != stdout) std::fclose(out);
    offscreen_gl_close();
    return 0;
}
