// Meshes compile into display list names their scene fixes; the outline font, the game's
// helicopter and the ribbon replay keep lists under names of their own from
// kept_list_names_start up. A scene's name in
// that range would replace a glyph or a kept road with a mesh, or the other way round.
#include <gtest/gtest.h>

#include <memory>

#include "base/display_list_names.h"
#include "game/part_game.h"
#include "scenes/scene_table.h"
#include "sequence/scene_assets.h"
#include "sequence/sequence_scene.h"

namespace {

void expect_mesh_lists_below_the_kept_ones(const char* scene,
                                           const std::vector<scene_asset>& assets) {
    for (const scene_asset& a : assets)
        if (a.how == asset_load::mesh_obj) {
            EXPECT_GE(a.slot, 0) << scene << ": " << a.file;
            EXPECT_LT(uint32_t(a.slot), kept_list_names_start) << scene << ": " << a.file;
        }
}

TEST(display_list_names, scenes_and_the_game_compile_their_meshes_below_the_kept_lists) {
    for (const scene_table_row& row : scene_table) {
        std::unique_ptr<parts> made(row.make());
        auto* scene = dynamic_cast<sequence_scene*>(made.get());
        ASSERT_NE(scene, nullptr) << row.name;
        expect_mesh_lists_below_the_kept_ones(row.name, scene->assets());
    }
    part_game game;
    expect_mesh_lists_below_the_kept_ones("game", game.assets());
}

}  // namespace
