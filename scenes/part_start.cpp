/*
 * Lists one picture as the scene's only asset, loads it, and draws it from slot image_base + 10 on
 * each frame.
 */
#include "scenes/part_start.h"

#include "sequence/scene_kit.h"

std::vector<scene_asset> part_start::assets() { return {texture("textures/theloader.jpg", image_base + 10)}; }

void part_start::load_scene(render_context& ctx) { scene_assets_load(ctx, assets()); }

void part_start::run_frame(double*, render_context& ctx, frame_state*) { loading_picture_draw(ctx, image_base + 10); }
