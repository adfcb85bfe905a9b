// Stand-in scenes for the chain slots whose real scenes are not built yet: the scene skeleton
// with its slot's time rules (start, bound, repeated stretch, end, hand-over with scene_carry)
// and a plain draw that clears the window to a colour of its own, so a run shows which scene
// is on. They read no files and need no render targets. Main thread only.
#pragma once

#include "sequence/sequence_scene.h"

// The clear colour of each chain slot's stand-in (red, green, blue), chosen far from black and
// from one another.
extern const float placeholder_colours[chain_count][3];

class placeholder_scene : public sequence_scene {
public:
    explicit placeholder_scene(const scene_timing& timing);
    // Only the clock is set: a stand-in loads nothing.
    void load_scene(render_context& ctx) override;

protected:
    void frame(render_context& ctx, double t) override;
    frame_finish draw(render_context& ctx, double t) override { return {}; }
};
