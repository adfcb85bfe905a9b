// The railway's layout, kept in one place for everything that needs it: the truck scene (whose
// road the railway crosses, with the bridge and the train), the rail scene (whose train runs
// along it and whose close-up shows the running gear) and the rail generator (which builds the
// crankshaft the running gear turns).
//
// Units are world units; the railway runs along z. The crankshaft's own frame has its axis on z
// (tools/assetgen/rail_meshes.cpp). Pure data: any thread.
#pragma once

namespace rail_layout {

// World x of the railway, where it crosses the truck scene's road.
constexpr double track_x = 1386.2;

// The crank throws of the running gear: throw b (crank_first_throw <= b <= crank_last_throw)
// sits crank_spacing * b along the shaft, crank_radius off its axis at the angle
// crank_phase + b pi (radians) while the shaft stands at rest.
constexpr double crank_radius = 0.4;
constexpr double crank_spacing = 0.6;
constexpr double crank_phase = 1.4;
constexpr int crank_first_throw = -2, crank_last_throw = 4;

}  // namespace rail_layout
