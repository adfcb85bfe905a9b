/*
 * Creates every chain scene through its table row, and names the scene on screen from the
 * per-frame active and finished flags.
 */
#include "scenes/scene_table.h"

#include "base/show_config.h"

#include "scenes/part_boat.h"
#include "scenes/part_city.h"
#include "scenes/part_end.h"
#include "scenes/part_motor.h"
#include "scenes/part_rail.h"
#include "scenes/part_start.h"
#include "scenes/part_truck.h"
#include "scenes/part_video.h"

namespace {

// One instantiation per scene type; each call allocates a new object that the caller then owns.
template <class scene>
parts* make() {
    return new scene();
}

}  // namespace

const scene_table_row scene_table[chain_count] = {
    {chain_video, "video", make<part_video>, 0.0},
    {chain_motor, "motor", make<part_motor>, 38.1},
    {chain_truck, "truck", make<part_truck>, 102.1},
    {chain_rail, "rail", make<part_rail>, 180.1},
    {chain_boat, "boat", make<part_boat>, 245.1},
    {chain_city, "city", make<part_city>, 306.0},
    {chain_end, "end", make<part_end>, 365.0},
};

parts* make_loading_screen() { return make<part_start>(); }

const char* running_scene_name() {
    // Game mode is checked before the flags. The walk then runs from the last chain slot down, so
    // when several scenes are active at once, the later one in the chain is named.
    if (g_config.mode_word == -1) return "game";
    for (int i = chain_count - 1; i >= 0; --i)
        if (g_frame_state.active[i] && !g_frame_state.finished[i]) return scene_table[i].name;
    return "-";
}
