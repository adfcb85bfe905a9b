// The city's layout, kept in one place for the scene (which parks the helicopter, stands the
// tablets on the towers and breaks the block around the impact) and the city generator (which
// builds the towers with their roofs at exactly those places and the block around the impact).
//
// Units are world units of the city scene; +y up, the water at y = 0. Pure data: any thread.
#pragma once

namespace city_layout {

// Where the diving helicopter strikes the block that collapses.
constexpr double impact_x = -121, impact_y = 109.1, impact_z = -404.32;

// The helipad roof the helicopter stands on (its origin, under the skids).
constexpr double helipad_x = 129, helipad_y = 268.6, helipad_z = -73;

// The tablets: each stands with the middle of its base at (x, y, z) on its tower's roof, turned
// by `turn` degrees about y.
struct tablet_place {
    double x, y, z, turn;
};
constexpr int tablet_count = 5;
constexpr tablet_place tablets[tablet_count] = {
    {104, 295.4, -106.2, -128}, {-51, 108.8, -561, -90}, {52.8, 104.4, -484.8, 0},
    {-125, 266, 157, 50},       {140.2, 162.4, 12.6, 0},
};

}  // namespace city_layout
