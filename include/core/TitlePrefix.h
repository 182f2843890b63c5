// TitlePrefix.h: the fixed start of every window title of the player and
// the IDE, followed by the demo's or project's name.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kWindowTitlePrefix = "Moxelrig's Quorvalin - Shaders on the Beat - ";

// The prefix followed by <name>. Built in steps: GCC 12 warns falsely of an
// out-of-bounds copy in an inlined "prefix + name" (and, inlined into a large
// enough file, in moving this result into another string).
inline std::string WindowTitle(std::string_view name) {
    std::string title = kWindowTitlePrefix;
    title.append(name);
    return title;
}
