/*
 * Keeps one copy of the last drawn frame in a texture-backed framebuffer held by a single
 * file-level state, then blits it back into the window or reads it out as RGB. window_picture_keep
 * builds or reuses that framebuffer at the requested size through picture_make and blits the back
 * buffer's lower-left corner into it. Show and read act only once kept is set.
 * window_picture_release deletes both GL objects and resets the state, so the next keep builds
 * them again.
 */
#include "render/window_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl_api.h"

namespace {

// The kept picture: a texture of the render size attached to a framebuffer of its own.
struct window_picture_state {
    // GL name of the RGBA8 colour attachment; 0 while none exists.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0, height = 0;  // size of the texture
    bool kept = false;          // a frame has been copied in
};

// The one picture every function here shares; window_picture_release resets it to these defaults.
window_picture_state g_picture;

// Keeps the objects when the size is unchanged. Any other size releases them first, which also
// clears kept, so a picture at a new size is always filled by the blit before it can be shown.
void picture_make(int width, int height) {
    if (g_picture.framebuffer && g_picture.width == width && g_picture.height == height) return;
    window_picture_release();
    glGenTextures(1, &g_picture.texture);
    glBindTexture(GL_TEXTURE_2D, g_picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Storage only (null data); the blit in window_picture_keep fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &g_picture.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g_picture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_picture.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g_picture.width = width;
    g_picture.height = height;
}

}  // namespace

// Scales by the smaller of the two ratios so both sides fit, and clamps the rounded size to the
// window. Example: 1280x720 in 1920x1200 gives scale min(1.5, 1.667) = 1.5, so 1920x1080 at x 0, y
// 60. Any non-positive size returns the all-zero rect.
window_fit_rect window_fit(int picture_w, int picture_h, int window_w, int window_h) {
    window_fit_rect r;
    if (picture_w <= 0 || picture_h <= 0 || window_w <= 0 || window_h <= 0) return r;
    const double scale = std::min(double(window_w) / picture_w, double(window_h) / picture_h);
    r.width = std::min(window_w, int(std::lround(picture_w * scale)));
    r.height = std::min(window_h, int(std::lround(picture_h * scale)));
    r.x = (window_w - r.width) / 2;
    r.y = (window_h - r.height) / 2;
    return r;
}

void window_picture_keep(int width, int height) {
    if (width <= 0 || height <= 0) return;
    picture_make(width, height);
    // Saves the read-buffer, scissor and enable state so the caller's settings survive the blit;
    // with scissor off, the whole rectangle is copied.
    glPushAttrib(GL_PIXEL_MODE_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_picture.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    // Source and destination have the same size, so nearest filtering copies pixels exactly.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopAttrib();
    g_picture.kept = true;
}

bool window_picture_kept(int* width, int* height) {
    if (width) *width = g_picture.kept ? g_picture.width : 0;
    if (height) *height = g_picture.kept ? g_picture.height : 0;
    return g_picture.kept;
}

void window_picture_show(int window_w, int window_h) {
    if (!g_picture.kept || window_w <= 0 || window_h <= 0) return;
    const window_fit_rect r = window_fit(g_picture.width, g_picture.height, window_w, window_h);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Clearing first leaves black bars wherever the fitted rectangle does not reach.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_picture.framebuffer);
    // At its own size the picture is copied pixel for pixel; scaled, it is filtered.
    const bool same = r.width == g_picture.width && r.height == g_picture.height;
    glBlitFramebuffer(0, 0, g_picture.width, g_picture.height, r.x, r.y, r.x + r.width, r.y + r.height,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopAttrib();
}

bool window_picture_read(std::vector<uint8_t>& rgb, int* width, int* height) {
    if (!g_picture.kept) return false;
    const int w = g_picture.width, h = g_picture.height;
    rgb.resize(size_t(w) * size_t(h) * 3);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_picture.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows must be packed to match the buffer's size. With the default alignment of 4, a width of
    // 5 (15-byte rows) would be padded to 16 bytes a row and overrun rgb. The pushed client state
    // restores the caller's alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopClientAttrib();
    // OpenGL's rows run bottom-up.
    const size_t row = size_t(w) * 3;
    std::vector<uint8_t> tmp(row);
    // Swaps row y with row h-1-y through tmp; with an odd h the middle row stays in place.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = rgb.data() + size_t(y) * row;
        uint8_t* b = rgb.data() + size_t(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void window_picture_release() {
    if (g_picture.framebuffer) glDeleteFramebuffers(1, &g_picture.framebuffer);
    if (g_picture.texture) glDeleteTextures(1, &g_picture.texture);
    // Also resets the size and kept, so show and read do nothing until the next keep.
    g_picture = window_picture_state{};
}
