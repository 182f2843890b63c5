// IdeUiBackend.h: the interface library's platform and renderer backends of
// the IDE, one implementation per platform (ide_ui_win32.cpp,
// ide_ui_posix.cpp).
//
// Windows: Dear ImGui's Win32 backend (fed from the IDE's window procedure)
// and its Direct3D 12 backend. Linux: a headless context whose display size
// is the headless window's client area, whose frame time is the main loop's,
// and whose input comes from the window messages (a click or key press lasts
// one frame; held keys from the headless window's key state); it draws
// nothing, since the headless runtime has no pixels. Main thread only.
#pragma once

#include "platform/D3D12Api.h"
#include "platform/IdeWindow.h"

// Starts both backends for the current context: the window's input, and
// drawing with `device` into R8G8B8A8 targets, two frames in flight, the font
// texture's view in slot 0 of `heap`. False when a backend refuses (nothing
// then needs stopping).
bool StartIdeUiBackends(HWND window, ID3D12Device* device, ID3D12DescriptorHeap* heap);

// Shuts down the renderer backend, then the platform backend.
void StopIdeUiBackends();

// The backends' part of a new frame; `deltaSeconds` is the main loop's frame time.
void BeginIdeUiBackendFrame(HWND window, float deltaSeconds);

// Records the draw data of the last ImGui::Render into `list`, whose render
// target and descriptor heap the caller has set.
void RenderIdeUiDrawData(ID3D12GraphicsCommandList* list);

// The interface library's look at a window message; true when it used it.
bool ForwardMessageToUi(HWND window, unsigned message, platform::MessageWParam wParam,
                        platform::MessageLParam lParam);
