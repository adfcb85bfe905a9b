// The truck's layout, kept in one place for everything that needs it: the truck scene (which
// flings the shards near the point where the train strikes), the truck generator (which breaks
// the trailer into shards around that point), and the closing scene with its emblem generator
// (the emblem is built, and its shards gathered, around the same point).
//
// Units are the truck frame's (tools/assetgen/truck_meshes.cpp): +x forward, +y up, z across with the
// truck centred on z = 0, the origin on the road under the front bumper. Pure data: any thread.
#pragma once

namespace truck_layout {

// Half the trailer's width: its side walls stand at z = -+trailer_half_width.
constexpr double trailer_half_width = 1.32;
// Where the train strikes the trailer: 14 behind the front, on its -z side wall.
constexpr double impact_x = -14, impact_y = 3.1, impact_z = -trailer_half_width;
// The shards within this distance of the impact fly off and glow; the others stay put.
constexpr double impact_radius = 3.5;
// The stretch of trailer built as shards reaches this far either way along x from the impact.
constexpr double shard_reach = 4.4;

}  // namespace truck_layout
