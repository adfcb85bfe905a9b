// Stand-in for the rail scene (chain index 3): keeps its time rules, clears the window to its
// own colour. Replaced by the real scene.
#pragma once

#include "scenes/placeholder_scene.h"

class part_rail : public placeholder_scene {
public:
    part_rail();

protected:
    double sequence_time(double local) const override;
};
