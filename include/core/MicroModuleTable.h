// MicroModuleTable.h: the shader modules of a micro build and which module
// serves each scene, post pass and transition slot.
//
// The build pipeline builds the table (build/MicroModules.h); the compact
// track writer (core/CompactTrack.h) takes it as an argument and reads only
// the id fields, so the core never depends on the build pipeline. A module's
// id is its index in the three parallel text lists; 0xFFFF means none.
#pragma once

#include "core/Transitions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Module number meaning "no module".
inline constexpr std::uint16_t kNoModule = 0xFFFF;
// Module ids run from 0 to 0x7FFF (the player reads them as signed 16-bit
// numbers), so a table holds at most this many modules.
inline constexpr std::size_t kMaxMicroModules = 0x8000;

struct MicroModuleTable {
    // Parallel lists, one element per module: its final HLSL text, its entry
    // function ("t", "s" or "p" and a number) and its label for people.
    std::vector<std::string> sources;
    std::vector<std::string> entryPoints;
    std::vector<std::string> displayNames;
    // One per project scene, in scene order.
    std::vector<std::uint16_t> sceneModuleIds;
    // One list per project scene; one number per post pass, in pass order.
    std::vector<std::vector<std::uint16_t>> postFxModuleIds;
    // One per transition slot, in the order of kTransitionNames.
    std::array<std::uint16_t, kTransitionCount> transitionModuleIds = {
        kNoModule, kNoModule, kNoModule, kNoModule, kNoModule, kNoModule};
};
static_assert(kTransitionCount == 6, "transitionModuleIds lists one initialiser per slot");
