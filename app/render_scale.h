// The render scale: the fraction of the render size the scenes are drawn at in a real-time run,
// the finished picture then scaled up to the window (render/window_picture.h). A fixed scale
// comes from --render-scale F; with --render-scale auto the scale follows the frame times, so
// that a slow renderer (a software one, say) still keeps the pace, at the price of a softer
// picture. A capture always draws at scale 1.
//
// Use: render_scale_parse reads the option's value; render_scale_size gives the drawing size for
// a scale; the player feeds render_scale_auto_step with every shown frame and applies the scale
// it returns. renderer_is_software classifies the renderer's name (GL_RENDERER).
//
// The automatic choice: the frames of one second are averaged; when their mean is over the
// budget the next smaller scale is taken, and when the next larger one is expected to stay well
// inside the budget (its cost taken as proportional to its pixels, or as last measured there
// within the last 10 s, whichever is larger) that one is taken. So the scale changes at most
// once a second and does not swing between two scales whose cost lies around the budget.
//
// Pure functions; nothing fails. Main thread only.
#pragma once

#include <string>

// The scales the automatic choice takes, largest first.
constexpr double render_scale_steps[] = {1.0, 0.75, 0.5, 0.375, 0.25};
constexpr int render_scale_step_count = sizeof render_scale_steps / sizeof render_scale_steps[0];
constexpr double render_scale_min = 0.25;

struct render_scale_choice {
    bool automatic = false;
    double scale = 1;  // the fixed scale, or the automatic choice's first
};

// "auto" or a number from 0.25 to 1; false for anything else.
bool render_scale_parse(const std::string& text, render_scale_choice& out);

// The drawing size for a render size at a scale: each side rounded, at least 16 pixels.
void render_scale_size(int render_w, int render_h, double scale, int* w, int* h);

// The frame budget in milliseconds: the display's refresh interval or 33 ms, whichever is
// longer (refresh_hz 0 or less when unknown).
double render_scale_budget_ms(double refresh_hz);

struct render_scale_auto {
    int step = 0;                 // index into render_scale_steps
    double window_start = -1;     // steady seconds when the current second began
    double sum_ms = 0;            // frame times of the current second
    int frames = 0;
    double measured_ms[render_scale_step_count] = {};  // last mean seen at each step, 0 = none
    double measured_at[render_scale_step_count] = {};  // when it was seen
};

// Notes a frame that took frame_ms, shown at `now` (steady seconds); returns the scale to draw
// the next frames at (render_scale_steps[state.step]).
double render_scale_auto_step(render_scale_auto& state, double now, double frame_ms, double budget_ms);

// Whether a GL_RENDERER name is a software rasterizer (Mesa's llvmpipe, softpipe, swrast, or
// the classic "Software Rasterizer").
bool renderer_is_software(const std::string& renderer);
