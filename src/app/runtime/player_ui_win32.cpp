// player_ui_win32.cpp: Dear ImGui's Win32 and Direct3D 12 backends for the
// player's overlay.
#include "PlayerUi.h"

#include "platform/Window.h"

#include <imgui.h>
#include <imgui_impl_dx12.h>
#include <imgui_impl_win32.h>

// Declared by the backend's header only in a comment, so that the header
// does not need <windows.h>.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT message, WPARAM wParam,
                                                             LPARAM lParam);

namespace {

// Adapts the window hook's integer types to Win32's WPARAM and LPARAM; the result is true whenever
// the backend's handler returns nonzero.
bool ForwardToImGui(HWND hwnd, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return ImGui_ImplWin32_WndProcHandler(hwnd, message, static_cast<WPARAM>(wParam),
                                          static_cast<LPARAM>(lParam)) != 0;
}

}  // namespace

// The Win32 backend starts first. If the Direct3D 12 backend then refuses, the Win32 one is shut
// down again, so a false return leaves neither backend running.
bool StartPlayerUiBackends(platform::AppWindow* window, ID3D12Device* device, ID3D12DescriptorHeap* srvHeap) {
    if (window == nullptr || device == nullptr || srvHeap == nullptr ||
        !ImGui_ImplWin32_Init(platform::NativeWindowHandle(window))) {
        return false;
    }
    // The frame count and format must match the player's targets, and the font texture's view
    // takes descriptor 0 of `srvHeap`, so that slot is reserved for the overlay.
    if (!ImGui_ImplDX12_Init(device, 2, DXGI_FORMAT_R8G8B8A8_UNORM, srvHeap,
                             srvHeap->GetCPUDescriptorHandleForHeapStart(),
                             srvHeap->GetGPUDescriptorHandleForHeapStart())) {
        ImGui_ImplWin32_Shutdown();
        return false;
    }
    // The hook goes in last, so window messages reach the library only once both backends are up.
    platform::SetNativeMessageHook(window, ForwardToImGui);
    return true;
}

// This is the reverse of start-up order: removing the hook first keeps messages from reaching a
// backend that is shutting down.
void StopPlayerUiBackends(platform::AppWindow* window) {
    platform::SetNativeMessageHook(window, nullptr);
    ImGui_ImplDX12_Shutdown();
    ImGui_ImplWin32_Shutdown();
}

void BeginPlayerUiBackendFrame(platform::AppWindow*) {
    ImGui_ImplDX12_NewFrame();
    ImGui_ImplWin32_NewFrame();
}

void RenderPlayerUiDrawData(ID3D12GraphicsCommandList* list) {
    ImGui_ImplDX12_RenderDrawData(ImGui::GetDrawData(), list);
}
