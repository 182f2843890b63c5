// PlayerUi.h: the interface library's platform and renderer backends of the
// player's overlay, one implementation per platform.
//
// Windows: Dear ImGui's Win32 backend (fed through the window's native
// message hook) and its Direct3D 12 backend. Linux: a headless context whose
// platform side reads the headless window (client size, cursor, the mouse
// buttons' physical state) and whose renderer side draws nothing, since the
// headless runtime produces no pixels. The caller creates and destroys the
// context, starts and ends its frames and builds the windows. Main thread only.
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

// The backends' part of a new frame, renderer first: the window's client
// size as the display size, the frame time, and the mouse in client
// coordinates. ImGui::NewFrame is the caller's.
void BeginPlayerUiBackendFrame(platform::AppWindow* window);

// Records the draw data of the last ImGui::Render into `list`, whose render
// target and descriptor heap the caller has set.
void RenderPlayerUiDrawData(ID3D12GraphicsCommandList* list);
