// player_ui_posix.cpp: the overlay's backends on the Linux build: a headless
// context (Win32 key codes, the font atlas built) whose input comes from the
// headless window, and no drawing: the runtime has no pixels to draw into.
#include "PlayerUi.h"

#include "platform/ImGuiCompat.h"
#include "platform/Window.h"

#include <algorithm>
#include <cfloat>
#include <chrono>

namespace {

// The mouse buttons' virtual-key codes, in ImGui's button order (left,
// right, middle): the headless window keeps their physical state like any key.
constexpr int kMouseButtonKeys[] = {0x01, 0x02, 0x04};

// The frame time is measured on the real clock: the virtual frame clock of
// the headless build moves at every reading and belongs to the frame loop.
std::chrono::steady_clock::time_point lastFrame;

}  // namespace

bool StartPlayerUiBackends(platform::AppWindow* window, ID3D12Device* device, ID3D12DescriptorHeap* srvHeap) {
    if (window == nullptr || device == nullptr || srvHeap == nullptr) {
        return false;
    }
    ImGuiCompat::ConfigureHeadlessContext(ImGui::GetIO());
    lastFrame = std::chrono::steady_clock::now();
    return true;
}

void StopPlayerUiBackends(platform::AppWindow*) {}

void BeginPlayerUiBackendFrame(platform::AppWindow* window) {
    ImGuiIO& io = ImGui::GetIO();
    int width = 0;
    int height = 0;
    platform::ClientAreaSize(window, width, height);
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));

    const auto now = std::chrono::steady_clock::now();
    // The library needs a positive step; two frames within one clock tick get a microsecond.
    io.DeltaTime = std::max(std::chrono::duration<float>(now - lastFrame).count(), 1e-6f);
    lastFrame = now;

    int x = 0;
    int y = 0;
    ImGuiCompat::PostMousePosition(platform::CursorClientPosition(window, x, y)
                                       ? ImVec2(static_cast<float>(x), static_cast<float>(y))
                                       : ImVec2(-FLT_MAX, -FLT_MAX));
    for (int button = 0; button < 3; ++button) {
        ImGuiCompat::PostMouseButton(button, platform::IsKeyHeld(kMouseButtonKeys[button]));
    }
}

void RenderPlayerUiDrawData(ID3D12GraphicsCommandList*) {}
