// Stand-in for the boat scene (chain index 4): keeps its time rules, clears the window to its
// own colour. Replaced by the real scene.
#pragma once

#include "scenes/placeholder_scene.h"

class part_boat : public placeholder_scene {
public:
    part_boat();

protected:
    double advance(double* frame_dt) override;
};
