// Every scene loads its effects into program slots of its own choosing (a pair p, p + 1 for a
// vertex and fragment program, one slot for a compositor program). Two effects in one slot
// would leave the first drawing with the second's program: each scene's and the game's list
// must give every program a slot of its own, and the compositor's programs must be among them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/part_game.h"
#include "scenes/scene_table.h"
#include "sequence/scene_assets.h"
#include "sequence/sequence_scene.h"

namespace {

// The slot of every program a list loads, with the file that goes there.
std::multimap<int32_t, std::string> program_slots(const std::vector<scene_asset>& assets) {
    std::multimap<int32_t, std::string> slots;
    for (const scene_asset& a : assets) {
        switch (a.how) {
        case asset_load::effect:
            slots.emplace(a.slot, a.file);
            slots.emplace(a.slot + 1, a.file2);
            break;
        case asset_load::fragment_effect:
            slots.emplace(a.slot, a.file);
            break;
        case asset_load::model_effect:
            slots.emplace(a.slot3, a.file);
            slots.emplace(a.slot3 + 1, a.file2);
            break;
        default:
            break;
        }
    }
    return slots;
}

void expect_one_program_per_slot(const char* scene, const std::vector<scene_asset>& assets,
                                  const compositor_programs& chain) {
    const std::multimap<int32_t, std::string> slots = program_slots(assets);
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        const auto next = std::next(it);
        if (next != slots.end() && next->first == it->first)
            ADD_FAILURE() << scene << ": slot " << it->first << " holds both " << it->second << " and "
                          << next->second;
    }
    for (int32_t slot : {chain.blur, chain.combine, chain.final_pass, chain.reduce, chain.glow})
        EXPECT_EQ(slots.count(slot), 1u) << scene << ": the compositor's slot " << slot << " is not loaded";
}

TEST(program_slots, every_scene_and_the_game_give_each_program_a_slot_of_its_own) {
    for (const scene_table_row& row : scene_table) {
        std::unique_ptr<parts> made(row.make());
        auto* scene = dynamic_cast<sequence_scene*>(made.get());
        ASSERT_NE(scene, nullptr) << row.name;
        expect_one_program_per_slot(row.name, scene->assets(), scene->compositor);
    }
    part_game game;
    expect_one_program_per_slot("game", game.assets(), part_game::compositor);
}

}  // namespace
