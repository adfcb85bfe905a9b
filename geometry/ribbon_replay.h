// Roads and tracks drawn from what their generator sent the last time, while the path and the
// depth stay what they were. Most paths of the show are laid once when their scene loads, yet
// their ribbons were generated every frame, point by point, and sent vertex by vertex: on a
// software renderer that work sits on the main thread, in series with the rasteriser. A replay
// calls a display list of the same vertices, normals and primitives, which the driver keeps in
// its own buffers, ready to draw.
//
// Use: ribbon_replay(member, path, depth, generate) draws what generate(sink) sends, running it
// now (into a new list) when the member, path and depth are not among the kept ones or the
// path's points have changed since, and calling the kept list otherwise. A generator must depend
// on nothing but the path's points and the depth. At most ribbon_replay_slots lists are kept,
// the least recently drawn giving way; the lists of a context that has gone are forgotten when a
// new one is made. Nothing here fails. Main thread only, with the context current.
#pragma once

#include <cstddef>
#include <functional>

#include "geometry/path_ribbon.h"
#include "geometry/spline_path.h"

// Which generator made a kept list: with the path and the depth, the key of the store.
enum class ribbon_member { boat_track, truck_track, rail_track, wide_road, motor_road, truck_road };

constexpr size_t ribbon_replay_slots = 16;

void ribbon_replay(ribbon_member member, const spline_path& path, double depth,
                   const std::function<void(ribbon_sink&)>& generate);

// How many times a generator has run since the store was last emptied.
size_t ribbon_replay_generated();

// Deletes every kept list (the context must be the one they were made in).
void ribbon_replay_forget();
