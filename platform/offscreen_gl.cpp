/*
 * Keeps one hidden SDL window and its GL context in file-scope globals. Open creates them once,
 * counts the new context for gl_context_serial and drops a context that fails gl_missing_feature.
 * Close tears both down and resets the globals, so open can run again afterwards.
 */
#include "platform/offscreen_gl.h"

#include "platform/gl_api.h"
#include <SDL2/SDL.h>

#include <cstdio>

namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
}

bool offscreen_gl_open(int width, int height) {
    // A second open while one is live returns true at once and ignores the new width and height.
    if (g_window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "offscreen GL: no video: %s\n", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when the window and context are created, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 1);
    g_window = SDL_CreateWindow("talvera test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_window) {
        std::fprintf(stderr, "offscreen GL: no window: %s\n", SDL_GetError());
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        std::fprintf(stderr, "offscreen GL: no context: %s\n", SDL_GetError());
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    // Counted before the feature check, so the serial moves even for a context that is then closed
    // for lacking a feature.
    gl_context_made();
    const std::string missing = gl_missing_feature(gl_capabilities_read());
    if (!missing.empty()) {
        std::fprintf(stderr, "offscreen GL: the context lacks %s\n", missing.c_str());
        offscreen_gl_close();
        return false;
    }
    return true;
}

void offscreen_gl_close() {
    // The context goes before its window; the nulled globals make a second close do nothing.
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
}
