// The information overlay's content: the clock, the running scene, the frame rate over the last
// second, and the render size with the scale the scenes are drawn at. app/player.cpp shows it in
// the window's corner when F1 is pressed (render/overlay_panel.h draws it); it is drawn after
// the frame has been kept, so it never reaches a capture or a screenshot.
//
// Use: fps_meter_add at each shown frame, fps_meter_rate when the overlay is drawn, and
// info_overlay_lines for the text. Pure functions; nothing fails. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

// When the frames of the last second were shown, in seconds of a steady clock.
struct fps_meter {
    std::deque<double> shown;
};
// Notes a frame shown at `now`; frames older than a second are dropped.
void fps_meter_add(fps_meter& meter, double now);
// Frames shown in the second up to `now`.
double fps_meter_rate(const fps_meter& meter, double now);

struct info_overlay_values {
    double clock = 0;            // seconds
    std::string scene;           // the running scene's short name
    double fps = 0;              // frames in the last second
    int render_width = 0, render_height = 0;
    double render_scale = 1;     // fraction of the render size the scenes are drawn at
};
std::vector<std::string> info_overlay_lines(const info_overlay_values& values);
