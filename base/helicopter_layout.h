// The helicopter's layout, kept in one place for the scenes that turn its rotors and cut it
// (the city, the closing scene, the game) and the generator that builds it.
//
// Units are the helicopter frame's (tools/assetgen/helicopter_meshes.cpp): the origin on the
// ground under the main rotor mast, +y up, the nose towards -x. Pure data: any thread.
#pragma once

namespace helicopter_layout {

// The tail rotor turns about the z axis through this hub.
constexpr double tail_hub_x = 9.07, tail_hub_y = 2.82, tail_hub_z = -0.44;
// The main rotor turns about the y axis through the origin, its blades at this height.
constexpr double rotor_hub_y = 3.42;
// The tip of the nose, and the fin's trailing edge: the game cuts the machine away from there
// towards the nose as its energy drops.
constexpr double nose_x = -4.25;
constexpr double fin_x = 9.6;

}  // namespace helicopter_layout
