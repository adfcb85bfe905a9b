// A panel of text lines in the window's top-left corner, drawn over the finished picture: the
// information overlay of the running show. The letters are the outline font's (built at
// start-up, render/text_billboard.h) seen flat, white on a half-transparent dark panel, sized
// to the window's height.
//
// Use: after the frame is in the window's back buffer and before the swap, with the window's
// drawable size. Restores the GL state it changes, apart from the framebuffer binding (the
// window's stays bound). Without a built font the panel is drawn without letters. Main thread,
// context current.
#pragma once

#include <string>
#include <vector>

struct render_context;

void overlay_panel_draw(render_context& ctx, const std::vector<std::string>& lines, int window_w,
                        int window_h);
