// The display list names the program keeps for its own stores of lists. Meshes and their face
// groups compile into names their scene fixes (asset slots, small numbers, and blocks at 1000
// and 2000), while glGenLists hands out names above the highest one in use when it is called: a
// block taken from it before the meshes compile can be the very names they compile into later,
// and the mesh then replaces the list that was there. The stores below take their names here
// instead, far above any a scene fixes; a test keeps the scenes' names below them.
#pragma once

#include <cstdint>

// Everything from here up belongs to the stores below; a scene's list names stay under it.
constexpr uint32_t kept_list_names_start = 1u << 29;

// The outline font's 256 glyph lists, one per character code.
constexpr uint32_t font_list_names = kept_list_names_start;
// The game's helicopter: one list for each of its three parts (tail rotor, main rotor, body).
constexpr uint32_t game_helicopter_list_names = font_list_names + 256;
// The ribbon replay's lists, one per slot.
constexpr uint32_t ribbon_list_names = kept_list_names_start + 4096;

static_assert(game_helicopter_list_names + 3 <= ribbon_list_names, "the helicopter's lists run into the ribbons'");
