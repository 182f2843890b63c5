// PlayerUi.h: the interface library's platform and renderer backends of the
// player's overlay, one implementation per platform.
//
// Windows: Dear ImGui's Win32 backend (fed through the window's native
// message hook) and its Direct3D 12 backend. Linux: a headless context with
// no backend: the window posts no native messages and the overlay's draw data
// is not drawn, since the headless runtime produces no pixels. The caller
// creates and destroys the context itself. Main thread only.
#pragma once

#include "platform/D3D12Api.h"

namespace platform {
class AppWindow;
}

// Starts both backends for the current context: the window's input, and
// drawing with `device` into R8G8B8A8 targets, two frames in flight, the
// font texture's view in the first descriptor of `srvHeap`. False when a
// backend refuses; the caller then shuts down nothing.
bool StartPlayerUiBackends(platform::AppWindow* window, ID3D12Device* device, ID3D12DescriptorHeap* srvHeap);

// Unhooks the window, then shuts down the renderer backend and the platform
// backend.
void StopPlayerUiBackends(platform::AppWindow* window);
