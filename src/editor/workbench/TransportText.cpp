// TransportText.cpp: the transport readout's texts and the demo's compiled size.
#include "editor/workbench/TransportText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TransportReadout MakeTransportReadout(const TransportState& transport, int trackLength) {
    char text[64];
    TransportReadout readout;
    // A time of 9.6 s reads "9.60".
    std::snprintf(text, sizeof text, "%.2f", transport.time);
    readout.time = text;
    const float beats = transport.bpm / 60.0f * static_cast<float>(transport.time);
    // A beat the int range cannot hold reads as beat 0 rather than overflowing.
    const int beat = std::isfinite(beats) && std::fabs(beats) < 2147483520.0f ? static_cast<int>(beats) : 0;
    // The beat is truncated, then split into 4-beat bars counted from 1. At 120 bpm and 9.6 s,
    // beat 19.2 becomes 19, which reads "05:04".
    std::snprintf(text, sizeof text, "%02d:%02d", beat / 4 + 1, beat % 4 + 1);
    readout.beat = text;
    // A length of zero or less leaves rows empty, so the window hides the "/ rows" part.
    if (trackLength > 0) {
        readout.rows = std::to_string(trackLength);
    }
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(transport.bpm));
    readout.bpm = text;
    return readout;
}

std::uint64_t DemoCompiledSize(const std::vector<Scene>& scenes, const Track& track) {
    // Each valid scene index is counted once, however many entries name it.
    std::vector<int> used;
    for (const TrackEntry& entry : track.rows) {
        if (entry.scene >= 0 && entry.scene < static_cast<int>(scenes.size()) &&
            std::find(used.begin(), used.end(), entry.scene) == used.end()) {
            used.push_back(entry.scene);
        }
    }
    std::uint64_t total = 0;
    for (const int index : used) {
        const Scene& scene = scenes[static_cast<std::size_t>(index)];
        // A scene without a pipeline state adds nothing, and neither do its post effects.
        if (!scene.pipelineState) {
            continue;
        }
        total += scene.compiledSize;
        for (const PostFxPass& pass : scene.postfx) {
            if (pass.enabled && pass.pipelineState) {
                total += pass.compiledSize;
            }
        }
    }
    return total;
}
