// The loading screen: one still picture shown while the scenes load. Start-up creates it first,
// calls load_scene, calls run_frame once and swaps the buffers; the picture stays on screen
// until the first frame of the show replaces it. It is outside the scene chain (no gate, no
// local time) and draws straight into the window, without render targets or the compositor.
// A missing "textures/theloader.jpg" ends the program after the texture loader's message.
// Main thread only, context current.
#pragma once

#include <cstdint>

#include "geometry/recorded_path.h"
#include "sequence/parts.h"

class part_start : public parts {
public:
    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) override;
    void load_scene(render_context& ctx) override;
    std::vector<scene_asset> assets() override;

    recorded_path tremor;  // left empty: the loading screen does not tremble
    static constexpr int32_t image_base = 0;  // the picture lives in slot image_base + 10
};
