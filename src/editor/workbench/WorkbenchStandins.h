// WorkbenchStandins.h: the test side of the workbench's stand-ins (the
// *Standin.cpp files of this folder), until the workbench lands: what the
// shell called, and a hook a test can give the preview frame.
#pragma once

#include "platform/D3D12Api.h"

#include <functional>
#include <string>
#include <vector>

namespace workbench_standin {

struct Record {
    int playbackUpdates = 0;
    double lastClockSeconds = 0.0;
    float lastDeltaSeconds = 0.0f;
    int exportSteps = 0;
    int previewFrames = 0;
    int exportCaptures = 0;
    std::vector<std::string> windows;  // titles drawn, in order
    // The three compiles (PreviewCompileStandin.cpp): calls, and a switch that
    // makes the pipeline step fail after a successful compile.
    int sceneCompiles = 0;
    int postFxCompiles = 0;
    int computeCompiles = 0;
    bool failPipelines = false;
};

Record& Calls();

// Called by RenderPreviewFrame with the frame's list; its answer is the
// frame's result (no hook: false, nothing recorded).
void SetPreviewFrameHook(std::function<bool(ID3D12GraphicsCommandList*)> hook);

}  // namespace workbench_standin
