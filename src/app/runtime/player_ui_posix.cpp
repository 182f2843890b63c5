// player_ui_posix.cpp: the overlay's backends on the Linux build: a headless
// context (Win32 key codes, the font atlas built), nothing drawn.
#include "PlayerUi.h"

#include "platform/ImGuiCompat.h"

bool StartPlayerUiBackends(platform::AppWindow* window, ID3D12Device* device, ID3D12DescriptorHeap* srvHeap) {
    if (window == nullptr || device == nullptr || srvHeap == nullptr) {
        return false;
    }
    ImGuiCompat::ConfigureHeadlessContext(ImGui::GetIO());
    return true;
}

void StopPlayerUiBackends(platform::AppWindow*) {}
