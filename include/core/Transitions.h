// Transitions.h: the built-in transition names in their fixed order.
//
// A name's position is its index in the compact track and the slot of its
// shader module in a micro build, so the order never changes. Used by the
// compact track writer and reader and by the build pipeline. The transition
// shaders themselves live elsewhere.
#pragma once

#include <array>
#include <string_view>

inline constexpr int kTransitionCount = 6;

inline constexpr std::array<std::string_view, kTransitionCount> kTransitionNames = {
    "crossfade",     // 0
    "dip_to_black",  // 1
    "fade_out",      // 2
    "fade_in",       // 3
    "glitch",        // 4
    "pixelate",      // 5
};
static_assert(kTransitionNames.size() == 6, "the compact track stores exactly six transition slots");

// The index (0 to 5) of the name whose text equals `name` once ASCII letters
// are lower-cased; -1 for any other name, the empty one included.
int TransitionIndex(std::string_view name);
