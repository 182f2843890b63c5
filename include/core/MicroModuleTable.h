// MicroModuleTable.h: which shader module of a micro build serves each
// scene, post pass and transition slot.
//
// The build pipeline builds the table; the compact track writer
// (core/CompactTrack.h) takes it as an argument and stores these numbers, so
// the core never depends on the build pipeline. Only the fields the track
// needs are here; the module texts and names belong to the build pipeline.
#pragma once

#include "core/Transitions.h"

#include <array>
#include <cstdint>
#include <vector>

// Module number meaning "no module".
inline constexpr std::uint16_t kNoModule = 0xFFFF;

struct MicroModuleTable {
    // One per project scene, in scene order.
    std::vector<std::uint16_t> sceneModuleIds;
    // One list per project scene; one number per post pass, in pass order.
    std::vector<std::vector<std::uint16_t>> postFxModuleIds;
    // One per transition slot, in the order of kTransitionNames.
    std::array<std::uint16_t, kTransitionCount> transitionModuleIds = {
        kNoModule, kNoModule, kNoModule, kNoModule, kNoModule, kNoModule};
};
static_assert(kTransitionCount == 6, "transitionModuleIds lists one initialiser per slot");
