#include "app/gl_window.h"

#include "platform/gl_api.h"

#include <string>

#include "app/start_up.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "sequence/diagnostics.h"

gl_capabilities (*gl_capabilities_source)() = gl_capabilities_read;

namespace {

// Checks that the context has what the renderer needs (the name of what is missing goes into
// `missing`), then sets the basic state.
bool initialise_gl(std::string& missing) {
    missing = gl_missing_feature(gl_capabilities_source());
    if (!missing.empty()) return false;
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return true;
}

}  // namespace

void resize_gl_view(int width, int height) {
    if (height == 0) height = 1;
    // The window's drawable is its client size (the window is not HiDPI-aware), so the client
    // size is the viewport in pixels.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / double(height), double(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool create_gl_window(const char* title, int width, int height, int colour_bits, bool full_screen) {
    // The window layer has shown its own message when it could not open.
    if (!window_open(title, width, height, colour_bits, full_screen)) {
        process_end_request(exit_code_failure);
        return false;
    }
    g_screen.fullscreen = window_full_screen();
    resize_gl_view(width, height);
    init_cg(g_render);
    std::string missing;
    if (!initialise_gl(missing)) {
        release_gl_window();
        const std::string text = "Initialization Failed.\nThis OpenGL lacks " + missing + ".";
        if (process_end_request(exit_code_failure))
            show_message_box("ERROR", text.c_str(), message_icon::exclamation);
        return false;
    }
    // A failed start-up has shown its message and recorded the end.
    if (!run_start_up()) {
        release_gl_window();
        return false;
    }
    if (g_config.font) build_outline_font(g_render);
    return true;
}

void release_gl_window() {
    if (g_config.frame_log) finish_frame_log();
    window_close();
}
