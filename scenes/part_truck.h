// Stand-in for the truck scene (chain index 2): keeps its time rules, clears the window to its
// own colour. Replaced by the real scene.
#pragma once

#include "scenes/placeholder_scene.h"

class part_truck : public placeholder_scene {
public:
    part_truck();

protected:
    double advance(double* frame_dt) override;
};
