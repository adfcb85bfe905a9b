// What the scene GL tests share: the chain's three render targets at a test's size, a scene
// loaded from the generated run directory, and the compositor's final picture read back (and
// written as a PNG file for a person to look at when an environment variable names a folder).
#pragma once

#include "platform/gl_api.h"
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/show_config.h"
#include "png_io.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "sequence/sequence_scene.h"

namespace scene_gl {

// The compositor's final picture: RGBA, bottom row first.
struct picture {
    std::vector<unsigned char> rgba;
    // Mean grey level, 0..255.
    double mean() const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return rgba.empty() ? 0 : sum / double(rgba.size() / 4);
    }
    // Mean absolute difference per channel, 0..255.
    double difference(const picture& other) const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
        return sum / double(rgba.size());
    }
};

// The render size and the full, quarter and half-size targets a scene's frame draws through.
inline void targets_create(int width, int height) {
    g_screen.render_width = width;
    g_screen.render_height = height;
    compositor_targets_create(g_render, width, height, 4);
}

// Loads a scene from the run directory (its files are opened by relative path).
template <class scene_type>
bool scene_load(scene_type& scene) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(TALVERA_RUN_DIR) != 0) return false;
    frame_state loading{};
    loading.sequence_mode = 0;  // also makes the scene create the targets' textures
    g_render.current_frame_state = &loading;
    scene.load_scene(g_render);
    g_render.current_frame_state = nullptr;
    // Loading leaves a target's resolve framebuffer bound; a frame starts on the window.
    bind_screen(g_render);
    return chdir(previous) == 0;
}

// The final picture of the last frame: what the window shows.
inline picture picture_read(int width, int height) {
    picture out;
    out.rgba = window_rgba(width, height);
    return out;
}

// Writes the picture to FOLDER/name.png when the variable `folder_variable` names a folder.
inline void picture_write(const char* folder_variable, const std::string& name, const picture& pic,
                          int width, int height) {
    const char* dir = std::getenv(folder_variable);
    if (!dir) return;
    png_io::write(std::string(dir) + "/" + name + ".png", png_io::from_gl(pic.rgba.data(), width, height, 4));
}

}  // namespace scene_gl
