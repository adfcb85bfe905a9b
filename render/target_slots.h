// The render targets and texture slots of the compositor chain, named once for everything that
// sets the chain up or reads its pictures: start-up creates the three targets, every scene
// attaches the four textures when it loads (render/render_target.h), draws its picture into
// the full target, and the compositor (render/compositor.h) blurs, combines and presents.
//
//   target          size           colour attachment 0      colour attachment 1
//   full_target     W x H          picture_slot (A)         second_output_slot (C)
//   quarter_target  W/4 x H/4      glow_slot (G)
//   half_target     W/2 x H/2      blur_slot (B)
//
// Pure constants; any thread.
#pragma once

#include <cstdint>

constexpr int full_target = 0;
constexpr int quarter_target = 1;
constexpr int half_target = 2;

constexpr int32_t picture_slot = 0;
constexpr int32_t second_output_slot = 11;
constexpr int32_t glow_slot = 2;
constexpr int32_t blur_slot = 3;
