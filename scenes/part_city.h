// Stand-in for the city scene (chain index 5): keeps its time rules, clears the window to its
// own colour. Replaced by the real scene.
#pragma once

#include "scenes/placeholder_scene.h"

class part_city : public placeholder_scene {
public:
    part_city();

protected:
    double advance(double* frame_dt) override;
};
