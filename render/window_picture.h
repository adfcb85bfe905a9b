// The finished frame as the window shows it: a copy of the picture the last frame drew at the
// render size, shown in the window scaled to fit with its aspect kept (black bars, no
// stretching), and read back for a screenshot. The running show keeps every frame it draws, so
// a paused show, a window of another size than the render size (full screen) and a screenshot
// all show the frame the scenes drew, without drawing it again.
//
// Use: after a frame has been drawn onto the window (the compositor's final pass leaves it in
// the lower-left render-size corner of the back buffer), window_picture_keep copies it; then
// window_picture_show puts the kept picture into the window's back buffer at whatever size the
// window has, and window_picture_read gives it back as top-down RGB rows. Nothing here touches
// the scenes' render targets, and a capture never calls it.
//
// Failures: none at run time; without a kept picture show and read do nothing (read returns
// false). Needs a current GL context with framebuffer objects and blits. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// Where a picture of picture_w x picture_h goes in a window of window_w x window_h: as large as
// fits with its aspect kept, centred, in whole pixels (x, y from the lower-left corner).
struct window_fit_rect {
    int x = 0, y = 0, width = 0, height = 0;
};
window_fit_rect window_fit(int picture_w, int picture_h, int window_w, int window_h);

// Copies the lower-left width x height of the window's back buffer into the kept picture.
void window_picture_keep(int width, int height);
// Whether a picture has been kept, and its size.
bool window_picture_kept(int* width = nullptr, int* height = nullptr);
// Clears the window's back buffer (window_w x window_h) to black and draws the kept picture
// into it as window_fit places it; leaves the window framebuffer bound.
void window_picture_show(int window_w, int window_h);
// The kept picture as RGB rows from the top; false when none is kept.
bool window_picture_read(std::vector<uint8_t>& rgb, int* width, int* height);
// Deletes the GL objects (the context must still be current); safe when none exist.
void window_picture_release();
