// The boat scene's field of hexagonal tiles, kept in one place for the scene (which lays the
// tiles out and leaves out those that cannot reach the view) and the generator (which builds
// the tile to fit the grid).
//
// Units are world units; y up. A tile's own frame has its top face at y = 0 and its corners on
// the x axis. Pure data: any thread.
#pragma once

namespace boat_layout {

// The tile: corners at this radius from its axis, this deep below its top face.
constexpr double tile_radius = 1.0;
constexpr double tile_depth = 1.2;
// The grid: row i lies at x = row_spacing i, column j at z = column_spacing j (odd rows are
// shifted by one more unit along z).
constexpr double row_spacing = 1.7;
constexpr double column_spacing = 1.9;
// How far a tile can reach from its place before it rises: its farthest corner, grown by the
// largest scale the field effect gives a tile ("Reduction" down to -0.2, 1.2 times its size),
// with room to spare.
constexpr double tile_reach = 2.0;

}  // namespace boat_layout
