// TransitionState.h: a running transition between two scenes, as the
// player's scheduler and the IDE's track playback keep it, with the pipeline
// state that draws it.
//
// The scheduling fields are plain values; the pipeline state, its input heap
// and the stem it was built for are working state that no file carries.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>
#include <string>

struct TransitionState {
    bool active = false;
    double startBeat = 0.0;      // the row at which it started
    double durationBeats = 1.0;
    std::int32_t fromScene = -1;  // the scene shown before it, -1 none
    std::int32_t toScene = -1;    // the scene it leads to, -1 black
    double fromStartBeat = 0.0;
    double toStartBeat = 0.0;
    float fromOffset = 0.0f;
    float toOffset = 0.0f;
    std::string stem;                  // the name as written in the track
    std::int32_t pendingScene = -2;    // the switch at its end: -2 none, -1 no scene
    std::int32_t completedRow = -1;    // the row at which one ended during this frame, else -1
    ComRef<ID3D12PipelineState> pipelineState;
    ComRef<ID3D12DescriptorHeap> srvHeap;  // its 8 input descriptors, shader-visible
    std::string builtStem;                 // the name `pipelineState` was built for
};
