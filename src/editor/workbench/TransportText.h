// TransportText.h: the texts of the transport's readout (time, bar and beat,
// row count, tempo) and the demo's compiled size summed over the scenes the
// track uses. Free of the IDE object; TransportWindow.cpp draws them.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <string>
#include <vector>

struct TransportReadout {
    std::string time;  // "9.60"
    std::string beat;  // "05:04": bar and beat from 1
    std::string rows;  // "64", empty for a track without rows
    std::string bpm;   // "120.0"
};

TransportReadout MakeTransportReadout(const TransportState& transport, int trackLength);

// The bytecode sizes of the compiled scenes any track entry names (valid
// indices, each once) and of their enabled compiled post effects.
std::uint64_t DemoCompiledSize(const std::vector<Scene>& scenes, const Track& track);
