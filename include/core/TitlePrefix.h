// TitlePrefix.h: the fixed start of every window title of the player and
// the IDE, followed by the demo's or project's name.
#pragma once

inline constexpr const char* kWindowTitlePrefix = "Moxelrig's Quorvalin - Shaders on the Beat - ";
