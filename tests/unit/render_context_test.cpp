/*
 * Checks how a render_context turns texture slots into table indices and GL names, and what a
 * freshly made context holds. Slots below 85000 are shifted by texture_base and slots from 85000
 * are not; every slot never written reads name 0. Each test starts from its own context made with
 * std::make_unique.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/render_context.h"

TEST(render_context, slots_below_85000_add_the_base_and_slots_from_85000_do_not) {
    auto ctx = std::make_unique<render_context>();
    ctx->texture_base = 7;
    // With base 7, slot 84999 reads index 85006, so 11 goes there; 33 at 85007 would only be read
    // if 85000 were shifted too.
    ctx->texture_names[84999 + 7] = 11;
    ctx->texture_names[85000] = 22;
    ctx->texture_names[85007] = 33;
    EXPECT_EQ(texture_slot_index(*ctx, 84999), 84999 + 7);
    EXPECT_EQ(texture_name(*ctx, 84999), 11u);
    EXPECT_EQ(texture_slot_index(*ctx, 85000), 85000);
    EXPECT_EQ(texture_name(*ctx, 85000), 22u);

    // With base 0 both sides of the boundary map to themselves.
    ctx->texture_base = 0;
    EXPECT_EQ(texture_slot_index(*ctx, 84999), 84999);
    EXPECT_EQ(texture_slot_index(*ctx, 85000), 85000);
}

TEST(render_context, never_loaded_slots_resolve_to_name_0_up_to_the_material_slots_of_model_9999) {
    auto ctx = std::make_unique<render_context>();
    // The last colour and normal-map slots of model slot 9999, and slots of every table region.
    const int32_t last_normal_map = 100050 + 100 * 9999 + 49;
    for (int32_t slot : {0, 11, 10837, 99999, 100000, 400000, 500049, last_normal_map})
        EXPECT_EQ(texture_name(*ctx, slot), 0u) << slot;

    // Material slots of models beyond the 400,000 entries the scenes' lowest models use.
    ctx->texture_names[100000 + 100 * 7000 + 3] = 41;
    // Writing then reading back shows these high entries are kept, not dropped.
    ctx->texture_names[last_normal_map] = 42;
    EXPECT_EQ(texture_name(*ctx, 100000 + 100 * 7000 + 3), 41u);
    EXPECT_EQ(texture_name(*ctx, last_normal_map), 42u);
}

TEST(render_context, defaults) {
    auto ctx = std::make_unique<render_context>();
    EXPECT_EQ(ctx->progress_hook, nullptr);
    EXPECT_EQ(ctx->camera.eye.y, 2.0f);
    EXPECT_EQ(ctx->camera.up.z, 1.0f);
    EXPECT_EQ(ctx->model_scale.x, 1.0f);
    EXPECT_EQ(ctx->draw_fraction, 1.0f);
    EXPECT_EQ(ctx->z_near, 1.5);
    EXPECT_EQ(ctx->z_far, 100.0);
    EXPECT_EQ(ctx->light_aspect, 1.0);
    EXPECT_EQ(ctx->texture_base, 0);
    EXPECT_EQ(ctx->models.size(), size_t(model_slot_count));
    EXPECT_TRUE(ctx->models[9999].meshes.empty());
}
