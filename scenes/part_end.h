// Stand-in for the end scene (chain index 6): keeps its time rules, clears the window to its
// own colour. Replaced by the real scene.
#pragma once

#include "scenes/placeholder_scene.h"

class part_end : public placeholder_scene {
public:
    part_end();

protected:
    double advance(double* frame_dt) override;
};
