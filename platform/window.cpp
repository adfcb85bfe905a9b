#include "platform/window.h"

#include "platform/gl_api.h"
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clipboard_keeper.h"
#include "platform/message_box.h"

namespace {

// The one window and everything created for it; null fields were never created or are gone.
struct window_state {
    bool video_started = false;   // SDL video subsystem (the "window class")
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool full_screen = false;     // the display runs in the requested mode, or the desktop's
    bool desktop_full_screen = false;  // full screen over the desktop's mode (window_set_full_screen)
    int cursor_before = SDL_ENABLE;    // the pointer's state before full screen hid it
    bool clipboard_video = false; // video started only for clipboard access
    bool controller_tried = false;   // the controller subsystem was asked for once
    bool controller_started = false;
    SDL_GameController* controller = nullptr;
    bool clipboard_set = false;   // this process put clipboard_text on the clipboard
    std::string clipboard_text;   // what it put there last
};

window_state g_win;

void error_box(const char* text) {
    show_message_box("ERROR", text, message_icon::exclamation);
}
void shutdown_box(const char* text) {
    show_message_box("SHUTDOWN ERROR", text, message_icon::information);
}

// Whether the display offers a mode of exactly this size (any depth and refresh rate).
bool display_mode_available(int width, int height, int bits) {
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    want.format = bits >= 24 ? SDL_PIXELFORMAT_RGB888 : 0;
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(0, &want, &closest)) return false;
    return closest.w == width && closest.h == height;
}

// Switches a created window to full screen in the mode of its size; false when refused.
bool enter_full_screen(int width, int height) {
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(0, &want, &closest)) return false;
    if (SDL_SetWindowDisplayMode(g_win.window, &closest) != 0) return false;
    return SDL_SetWindowFullscreen(g_win.window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool ask_windowed_fallback() {
    if (show_message_box("Okrim GL ;-)",
                         "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                         "Use Windowed Mode Instead?",
                         message_icon::exclamation, message_buttons::yes_no))
        return true;
    show_message_box("ERROR", "Program Will Now Close.", message_icon::stop);
    return false;
}

void release_and_report(const char* text) {
    window_close();
    error_box(text);
}

// The context must give what the program draws with: double buffering, a 24-bit depth buffer
// and destination alpha.
bool context_format_acceptable() {
    int double_buffer = 0, depth = 0, alpha = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffer);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    return double_buffer == 1 && depth >= 24 && alpha >= 1;
}

struct key_pair {
    SDL_Keycode sdl;
    int vk;
};

// SDL key code -> the program's virtual-key code. Letters and digits are handled by range.
const key_pair key_table[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},       {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},  {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},     {SDLK_RCTRL, 0x11},     {SDLK_LALT, 0x12},
    {SDLK_RALT, 0x12},      {SDLK_PAUSE, 0x13},     {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},  {SDLK_END, 0x23},       {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},        {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},      {SDLK_INSERT, 0x2D},    {SDLK_DELETE, 0x2E},
    {SDLK_KP_0, 0x60},      {SDLK_KP_1, 0x61},      {SDLK_KP_2, 0x62},
    {SDLK_KP_3, 0x63},      {SDLK_KP_4, 0x64},      {SDLK_KP_5, 0x65},
    {SDLK_KP_6, 0x66},      {SDLK_KP_7, 0x67},      {SDLK_KP_8, 0x68},
    {SDLK_KP_9, 0x69},      {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},  {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_F1, 0x70},        {SDLK_F2, 0x71},        {SDLK_F3, 0x72},
    {SDLK_F4, 0x73},        {SDLK_F5, 0x74},        {SDLK_F6, 0x75},
    {SDLK_F7, 0x76},        {SDLK_F8, 0x77},        {SDLK_F9, 0x78},
    {SDLK_F10, 0x79},       {SDLK_F11, 0x7A},       {SDLK_F12, 0x7B},
    {SDLK_COMMA, 0xBC},     {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},
    {SDLK_PLUS, 0xBB},      {SDLK_EQUALS, 0xBB},
};

}  // namespace

int virtual_key_from_sdl(int32_t sdl_key) {
    if (sdl_key >= SDLK_a && sdl_key <= SDLK_z) return 0x41 + (sdl_key - SDLK_a);
    if (sdl_key >= SDLK_0 && sdl_key <= SDLK_9) return 0x30 + (sdl_key - SDLK_0);
    for (const key_pair& k : key_table)
        if (k.sdl == sdl_key) return k.vk;
    return 0;
}

std::vector<window_display_mode> window_display_modes() {
    std::vector<window_display_mode> modes;
    const bool started_here = !g_win.video_started && !g_win.clipboard_video;
    if (started_here && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) break;
        modes.push_back({m.w, m.h, int(SDL_BITSPERPIXEL(m.format))});
    }
    if (started_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

bool window_open(const char* title, int width, int height, int colour_bits, bool full_screen) {
    if (g_win.window) return true;
    if (g_win.clipboard_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_win.clipboard_video = false;
    }
    // A click that also gives the window the focus still counts (SDL drops a press that comes
    // within 10 ms of the focus by default): a middle-button record or a first shot is never lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_box("Failed To Register The Window Class.");
        return false;
    }
    g_win.video_started = true;

    if (full_screen && !display_mode_available(width, height, colour_bits)) {
        if (!ask_windowed_fallback()) {
            window_close();
            return false;
        }
        full_screen = false;
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, colour_bits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);

    // Not resizable: a title bar with a close box and no sizing border. Hidden until the context
    // is ready, like a window that is shown only once everything is in place. Not HiDPI-aware:
    // the drawable has exactly the size asked for, which is the render size every viewport and
    // render target uses, and a scaled desktop scales the whole picture.
    const int x = full_screen ? 0 : 50, y = full_screen ? 0 : 50;
    g_win.window = SDL_CreateWindow(title ? title : "", x, y, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_win.window) {
        // Tell a missing GL driver or an unmatched pixel format from a window that cannot exist.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            release_and_report("Can't Create A GL Device Context.");
            return false;
        }
        SDL_Window* plain = SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_HIDDEN);
        if (plain) {
            SDL_DestroyWindow(plain);
            release_and_report("Can't Find A Suitable PixelFormat (1).");
        } else {
            release_and_report("Window Creation Error.");
        }
        return false;
    }
    if (full_screen) {
        if (enter_full_screen(width, height)) {
            g_win.full_screen = true;
            SDL_ShowCursor(SDL_DISABLE);
        } else if (!ask_windowed_fallback()) {
            window_close();
            return false;
        } else {
            SDL_SetWindowFullscreen(g_win.window, 0);
            SDL_SetWindowSize(g_win.window, width, height);
            SDL_SetWindowPosition(g_win.window, 50, 50);
        }
    }

    g_win.context = SDL_GL_CreateContext(g_win.window);
    if (!g_win.context) {
        release_and_report("Can't Create A GL Rendering Context.");
        return false;
    }
    if (SDL_GL_MakeCurrent(g_win.window, g_win.context) != 0) {
        release_and_report("Can't Activate The GL Rendering Context.");
        return false;
    }
    gl_context_made();
    if (!context_format_acceptable()) {
        release_and_report("Can't Set The PixelFormat(2).");
        return false;
    }

    // Frames run back to back: the swap must not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    SDL_DisableScreenSaver();
    SDL_ShowWindow(g_win.window);
    SDL_RaiseWindow(g_win.window);
    return true;
}

bool window_full_screen() { return g_win.full_screen; }

bool window_set_full_screen(bool full_screen) {
    if (!g_win.window) return false;
    if (full_screen == g_win.full_screen) return true;
    if (full_screen) {
        if (SDL_SetWindowFullscreen(g_win.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        g_win.cursor_before = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(SDL_DISABLE);
        g_win.desktop_full_screen = true;
    } else {
        if (SDL_SetWindowFullscreen(g_win.window, 0) != 0) return false;
        // A window opened full screen in a mode of its own comes back as a window of that size.
        if (!g_win.desktop_full_screen) SDL_SetWindowPosition(g_win.window, 50, 50);
        SDL_ShowCursor(g_win.desktop_full_screen ? g_win.cursor_before : SDL_ENABLE);
        g_win.desktop_full_screen = false;
    }
    g_win.full_screen = full_screen;
    return true;
}

void window_cursor_show(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

game_controller_state window_game_controller() {
    game_controller_state state;
    if (!g_win.controller_tried) {
        g_win.controller_tried = true;
        g_win.controller_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    if (!g_win.controller_started) return state;
    if (g_win.controller && !SDL_GameControllerGetAttached(g_win.controller)) {
        SDL_GameControllerClose(g_win.controller);
        g_win.controller = nullptr;
    }
    if (!g_win.controller) {
        for (int i = 0; i < SDL_NumJoysticks() && !g_win.controller; ++i)
            if (SDL_IsGameController(i)) g_win.controller = SDL_GameControllerOpen(i);
        if (!g_win.controller) return state;
    }
    SDL_GameController* c = g_win.controller;
    auto axis = [c](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a) / 32767.0; };
    state.connected = true;
    state.left_x = std::max(-1.0, axis(SDL_CONTROLLER_AXIS_LEFTX));
    state.left_y = std::max(-1.0, axis(SDL_CONTROLLER_AXIS_LEFTY));
    state.trigger = std::max(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.south = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
    return state;
}

void window_close() {
    if (g_win.full_screen && g_win.window) {
        SDL_SetWindowFullscreen(g_win.window, 0);  // back to the desktop's mode
        SDL_ShowCursor(SDL_ENABLE);
    }
    g_win.full_screen = false;
    g_win.desktop_full_screen = false;
    if (g_win.context) {
        if (SDL_GL_MakeCurrent(g_win.window, nullptr) != 0) shutdown_box("Release Of DC And RC Failed.");
        SDL_GL_DeleteContext(g_win.context);
        g_win.context = nullptr;
    }
    if (g_win.window) {
        SDL_DestroyWindow(g_win.window);
        g_win.window = nullptr;
    }
    if (g_win.controller) {
        SDL_GameControllerClose(g_win.controller);
        g_win.controller = nullptr;
    }
    if (g_win.controller_started) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        g_win.controller_started = false;
        g_win.controller_tried = false;
    }
    if (g_win.video_started) {
        SDL_EnableScreenSaver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_win.video_started = false;
    }
}

void window_drawable_size(int* width, int* height) {
    int w = 0, h = 0;
    if (g_win.window) SDL_GL_GetDrawableSize(g_win.window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

double window_refresh_hz() {
    SDL_DisplayMode mode;
    if (!g_win.window || SDL_GetWindowDisplayMode(g_win.window, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void window_swap() {
    if (g_win.window) SDL_GL_SwapWindow(g_win.window);
}

bool window_poll(window_message* message) {
    if (!g_win.video_started) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        window_message m;
        switch (e.type) {
        case SDL_QUIT:
            m.kind = window_message_kind::close;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                m.kind = window_message_kind::close;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                m.kind = window_message_kind::activate;
                m.minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                m.kind = window_message_kind::activate;
                m.minimized = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                m.kind = window_message_kind::size;
                m.width = e.window.data1;
                m.height = e.window.data2;
                break;
            default:
                continue;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m.key = virtual_key_from_sdl(e.key.keysym.sym);
            if (m.key == 0) continue;
            m.kind = e.type == SDL_KEYDOWN ? window_message_kind::key_down
                                           : window_message_kind::key_up;
            m.repeat = e.key.repeat != 0;
            m.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            break;
        case SDL_MOUSEMOTION:
            m.kind = window_message_kind::mouse_move;
            m.x = e.motion.x;
            m.y = e.motion.y;
            if (g_win.window) SDL_GetWindowSize(g_win.window, &m.width, &m.height);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                m.kind = e.type == SDL_MOUSEBUTTONDOWN ? window_message_kind::left_down
                                                       : window_message_kind::left_up;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m.kind = e.type == SDL_MOUSEBUTTONDOWN ? window_message_kind::right_down
                                                       : window_message_kind::right_up;
            else if (e.button.button == SDL_BUTTON_MIDDLE && e.type == SDL_MOUSEBUTTONDOWN)
                m.kind = window_message_kind::middle_down;
            else
                continue;
            break;
        default:
            continue;
        }
        *message = m;
        return true;
    }
    return false;
}

bool clipboard_set_text(const char* text) {
    if (!g_win.video_started && !g_win.clipboard_video) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        g_win.clipboard_video = true;
    }
    if (SDL_SetClipboardText(text ? text : "") != 0) return false;
    g_win.clipboard_set = true;
    g_win.clipboard_text = text ? text : "";
    return true;
}

void clipboard_keep_after_exit() {
    if (!g_win.clipboard_set) return;
    g_win.clipboard_set = false;
    // Only X11 has a selection that a helper can take over; other drivers keep their own ways.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // Only while our text is still there: another program may have copied something since.
    char* now = SDL_GetClipboardText();
    const bool still_ours = now && g_win.clipboard_text == now;
    SDL_free(now);
    if (!still_ours) return;
    std::string problem;
    if (!clipboard_keeper_start("/proc/self/exe", g_win.clipboard_text, clipboard_keep_seconds,
                                keeper_answer_timeout, problem))
        std::fprintf(stderr, "talvera: the clipboard's text is not kept after the end: %s\n",
                     problem.c_str());
}

const char* clipboard_get_text() {
    static std::string text;
    text.clear();
    if (!g_win.video_started && !g_win.clipboard_video) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return text.c_str();
        g_win.clipboard_video = true;
    }
    if (char* t = SDL_GetClipboardText()) {
        text = t;
        SDL_free(t);
    }
    return text.c_str();
}

int64_t performance_counter() { return int64_t(SDL_GetPerformanceCounter()); }
int64_t performance_frequency() { return int64_t(SDL_GetPerformanceFrequency()); }
