// The render targets and texture slots of the compositor chain, named once for everything that
// sets the chain up or reads its pictures: start-up creates the three targets
// (compositor_targets_create), every scene attaches the slot textures when it loads and draws its
// picture into the full target, and the compositor (render/compositor.h) reduces, blurs, combines
// and presents.
//
//   target        size                 slot texture 0        slot texture 1
//   full_target   W x H                picture_slot (A)      second_output_slot
//   glow_target   W/8 x H/8            glow_slot (G)
//   blur_target   W/4 x H/4            blur_slot (B)
//
// Pure constants; any thread.
#pragma once

#include <cstdint>

constexpr int full_target = 0;
constexpr int glow_target = 1;
constexpr int blur_target = 2;

constexpr int32_t picture_slot = 0;
constexpr int32_t second_output_slot = 11;
constexpr int32_t glow_slot = 2;
constexpr int32_t blur_slot = 3;
